/*
 * Opens a PostgreSQL connection when IsPostgresAddress accepts the address, and otherwise treats
 * the address as an SQLite file name.
 */
#include "server/db/Store.h"

#include "server/db/PgStore.h"
#include "server/db/SqliteStore.h"

std::unique_ptr<TStoreConnection> OpenStore(const QString& address)
{
    if (IsPostgresAddress(address))
        return std::make_unique<TPgConnection>(address);
    return std::make_unique<TSqliteConnection>(address);
}
