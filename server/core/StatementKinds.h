#pragma once

#include <QString>

struct sqlite3_stmt;

// The schema and the database settings belong to the server: client SQL may only read and
// write rows (SELECT, INSERT, UPDATE, DELETE) and begin, commit or roll back a transaction.
namespace StatementKinds {

// Called by the authorizer for every action of a client statement while it is prepared: the
// refusal for an action no client statement may take, or empty when the action is a
// row-level one.
QString Refusal(int action, const char* arg1, const char* arg2);
// Checks what the authorizer cannot see (VACUUM reports no action, EXPLAIN wraps another
// statement); the refusal, or empty.
QString PreparedRefusal(sqlite3_stmt* statement);
// The same check on the text of a statement no authorizer watches (PostgreSQL), whose
// rights its database role holds.
QString KindRefusal(const QString& sql);

} // namespace StatementKinds
