/*
 * Owns one store connection and forwards the script, schema, version and change-count calls to it.
 * Open first drops any current store, then keeps the new store's name and, on SQLite only, its raw
 * handle. TTransaction begins a transaction through the store when constructed and sends ROLLBACK
 * from its destructor unless Commit finished first.
 */
#include "server/db/Database.h"

#include "server/db/DbError.h"
#include "server/db/SqliteStore.h"

using namespace Qt::Literals::StringLiterals;

TDatabase::TDatabase() = default;

TDatabase::~TDatabase()
{
    Close();
}

void TDatabase::Open(const QString& address)
{
    Close();
    FStore = OpenStore(address);
    FFileName = FStore->Name();
    if (FStore->Kind() == TStoreKind::Sqlite)
        FSqlite = static_cast<TSqliteConnection&>(*FStore).Handle();
}

void TDatabase::Close()
{
    FStore.reset();
    FSqlite = nullptr;
}

void TDatabase::ExecScript(const QString& sql)
{
    FStore->ExecScript(sql);
}

void TDatabase::ExecSchema(const QString& sql)
{
    FStore->ExecSchema(sql);
}

int TDatabase::SchemaVersion()
{
    return FStore->SchemaVersion();
}

void TDatabase::SetSchemaVersion(int version)
{
    FStore->SetSchemaVersion(version);
}

qint64 TDatabase::Changes() const
{
    return FStore->Changes();
}

bool TDatabase::InTransaction() const
{
    return FStore && FStore->InTransaction();
}

TTransaction::TTransaction(TDatabase& db)
    : FDb(db)
{
    FDb.Store().Begin();
}

TTransaction::~TTransaction()
{
    if (!FDone) {
        try {
            FDb.ExecScript(u"ROLLBACK"_s);
        } catch (const TDbError&) {
            // The failed statement may already have ended the transaction.
        }
    }
}

void TTransaction::Commit()
{
    FDb.ExecScript(u"COMMIT"_s);
    // Set only after COMMIT returns, so a COMMIT that throws still leaves the destructor to
    // attempt ROLLBACK.
    FDone = true;
}
