/*
 * Lists the security tables that client SQL may not read or write. A TClientStatementGuard hooks
 * an SQLite authorizer onto the connection for its lifetime. While a statement is prepared, SQLite
 * calls Authorize for each action. Authorize first asks StatementKinds whether that kind of action
 * is allowed. It then checks reads, inserts, updates and deletes against the protected lists, the
 * session's table rights and the customer limit. The first refusal message is kept on the guard,
 * and SQLITE_DENY makes the prepare fail.
 */
#include "server/core/SecurityTables.h"

#include "server/core/CustomerVisibility.h"
#include "server/core/SessionRights.h"
#include "server/core/StatementKinds.h"
#include "server/core/TableRights.h"
#include "server/db/Database.h"

#include <QStringList>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace SecurityTables {

namespace {
bool In(const QStringList& names, const QString& table)
{
    // Table names match without regard to case, so "sysuserlist" is refused like "SysUserList".
    return names.contains(table, Qt::CaseInsensitive);
}
} // namespace

bool IsReadProtected(const QString& table)
{
    // ServerSessions: who is logged on from where, answered by ActiveUserList.
    static const QStringList names = {u"SysUserList"_s, u"SysPermission"_s, u"SysSetting"_s,
                                      u"ServerSessions"_s};
    return In(names, table);
}

bool IsWriteProtected(const QString& table)
{
    static const QStringList names = {u"SysUserList"_s,  u"SysPermission"_s, u"SysGroupList"_s,
                                      u"sysusergroup"_s, u"SysSetting"_s,    u"ServerSessions"_s};
    return In(names, table);
}

QString RefusalMessage(const QString& table)
{
    return u"Access to the security table %1 is refused; users, groups and rights are changed "
           "through the security functions"_s.arg(table);
}

} // namespace SecurityTables

namespace {
using TableRights::TWrite;

int Deny(TClientStatementGuard* guard, const QString& message)
{
    // Refuse keeps only the first message, so a later denial in the same statement does not
    // replace it.
    guard->Refuse(message);
    return SQLITE_DENY;
}

// view: the view through which the table is read; empty when read directly.
int AuthorizeRead(TClientStatementGuard* guard, const QString& table, const QString& view)
{
    if (SecurityTables::IsReadProtected(table))
        return Deny(guard, SecurityTables::RefusalMessage(table));
    if (const QString refusal = TableRights::ReadRefusal(guard->Rights(), table);
        !refusal.isEmpty())
        return Deny(guard, refusal);
    // Under the customer limit, a customer table passes only when SQLite reports it read through a
    // view that CustomerVisibility recognises; a direct read is refused.
    if (guard->LimitsCustomers() && CustomerVisibility::IsCustomerTable(table) &&
        !CustomerVisibility::IsView(view))
        return Deny(guard, u"You may see only the customers of your groups, and this statement "
                           "reads %1 in a way that cannot be limited to them."_s.arg(table));
    return SQLITE_OK;
}

// SQLite reports the schema tables as written just before the schema action itself, which
// the statement-kind check refuses with its own words; the defensive connection refuses any
// direct write of them.
bool IsSchemaTable(const QString& table)
{
    return table.compare(u"sqlite_master"_s, Qt::CaseInsensitive) == 0 ||
           table.compare(u"sqlite_temp_master"_s, Qt::CaseInsensitive) == 0;
}

int AuthorizeWrite(TClientStatementGuard* guard, TWrite write, const QString& table)
{
    if (IsSchemaTable(table))
        return SQLITE_OK;
    if (SecurityTables::IsWriteProtected(table))
        return Deny(guard, SecurityTables::RefusalMessage(table));
    if (const QString refusal = TableRights::WriteRefusal(guard->Rights(), write, table);
        !refusal.isEmpty())
        return Deny(guard, refusal);
    // Under the customer limit, no insert, update or delete on a customer table passes, whatever
    // its table rights allow.
    if (guard->LimitsCustomers() && CustomerVisibility::IsCustomerTable(table))
        return Deny(guard, u"You may see only the customers of your groups, so rows of %1 are "
                           "changed through their screens, not by a statement."_s.arg(table));
    return SQLITE_OK;
}

int Authorize(void* data, int action, const char* arg1, const char* arg2, const char*,
              const char* view)
{
    auto* guard = static_cast<TClientStatementGuard*>(data);
    // SQLite may pass null for names it has none for; these become empty strings.
    const auto table = [](const char* name) { return QString::fromUtf8(name ? name : ""); };
    // The statement-kind check runs first, for every action code, before any table check.
    const QString kindRefusal = StatementKinds::Refusal(action, arg1, arg2);
    if (!kindRefusal.isEmpty()) {
        guard->Refuse(kindRefusal);
        return SQLITE_DENY;
    }
    switch (action) {
    case SQLITE_READ:
        return AuthorizeRead(guard, table(arg1), table(view));
    case SQLITE_INSERT:
        return AuthorizeWrite(guard, TWrite::Insert, table(arg1));
    case SQLITE_UPDATE:
        return AuthorizeWrite(guard, TWrite::Update, table(arg1));
    case SQLITE_DELETE:
        return AuthorizeWrite(guard, TWrite::Delete, table(arg1));
    // Any other action code passes once the kind check has let it through.
    default:
        break;
    }
    return SQLITE_OK;
}
} // namespace

TClientStatementGuard::TClientStatementGuard(TDatabase& db, const TSessionRights& rights,
                                             TSource source)
    : FDb(db)
    , FRights(rights)
    , FLimitsCustomers(source == TSource::Statement && !rights.SeesAllCustomers())
{
    // With no open SQLite handle, the guard installs nothing.
    if (FDb.Handle())
        sqlite3_set_authorizer(FDb.Handle(), &Authorize, this);
}

TClientStatementGuard::~TClientStatementGuard()
{
    // Removing the authorizer on destruction stops the connection's later statements from being
    // checked through this guard's pointer once the guard is gone.
    if (FDb.Handle())
        sqlite3_set_authorizer(FDb.Handle(), nullptr, nullptr);
}

void TClientStatementGuard::Refuse(const QString& message)
{
    if (FRefusal.isEmpty())
        FRefusal = message;
}
