#pragma once

#include "server/core/SecurityTables.h"
#include "server/core/TableRights.h"

#include <QString>
#include <QStringList>
#include <optional>

class TDatabase;
class TDbError;
class TSessionRights;

// On PostgreSQL there is no authorizer to watch a client statement, so it runs under a
// database role that holds exactly the session's rights: reads and writes per table by the
// one object-to-table map of TableRights, nothing of the security tables but reading
// sysusergroup, nothing of the server's own tables, no schema rights. Users with the same
// rights share a role, named by a digest of its grants and the database, made on first use.
// Rows of the customers' tables are limited by row-level security for users without
// "View All Customers"; users with it belong to the role kivo_all_customers.
class TClientRoleScope {
public:
    // The client's own text, or the server's statement for a posted row (which may write a
    // restricted user's own customers' rows): the same sources the SQLite guard tells apart.
    using TSource = TClientStatementGuard::TSource;

    // Takes the role, the user the row policies filter by and the request's time left as the
    // statement timeout; gives them back when it ends. A no-op on SQLite.
    TClientRoleScope(TDatabase& db, const TSessionRights& rights, TSource source);
    ~TClientRoleScope();
    TClientRoleScope(const TClientRoleScope&) = delete;
    TClientRoleScope& operator=(const TClientRoleScope&) = delete;

    // A PostgreSQL refusal in the words the authorizer uses on SQLite; empty when the failure
    // is no refusal. tables: the tables the statement names, as written, the one it writes
    // first; write: how it writes (none for a read).
    QString Refusal(const TDbError& failure, const QStringList& tables,
                    std::optional<TableRights::TWrite> write) const;

private:
    TDatabase& FDb;
    const TSessionRights& FRights;
    TSource FSource;
    bool FActive = false;
};

namespace ClientRoles {
// The role's name for these rights; makes it when missing. Outside any transaction the
// made role is remembered; inside one it is looked for again next time, as a rollback
// takes it away.
QString Role(TDatabase& db, const TSessionRights& rights, TClientRoleScope::TSource source);
} // namespace ClientRoles
