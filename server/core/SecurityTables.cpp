#include "SecurityTables.h"

#include "Database.h"
#include "StatementKinds.h"

#include <QStringList>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace SecurityTables {

namespace {
bool In(const QStringList& names, const QString& table)
{
    return names.contains(table, Qt::CaseInsensitive);
}
} // namespace

bool IsReadProtected(const QString& table)
{
    static const QStringList names = {u"SysUserList"_s, u"SysPermission"_s, u"SysSetting"_s};
    return In(names, table);
}

bool IsWriteProtected(const QString& table)
{
    static const QStringList names = {u"SysUserList"_s, u"SysPermission"_s, u"SysGroupList"_s,
                                      u"sysusergroup"_s, u"SysSetting"_s};
    return In(names, table);
}

QString RefusalMessage(const QString& table)
{
    return u"Access to the security table %1 is refused; users, groups and rights are changed "
           "through the security functions"_s.arg(table);
}

} // namespace SecurityTables

namespace {
int Authorize(void* data, int action, const char* arg1, const char* arg2, const char*, const char*)
{
    auto* guard = static_cast<TClientStatementGuard*>(data);
    const auto table = [](const char* name) { return QString::fromUtf8(name ? name : ""); };
    const QString kindRefusal = StatementKinds::Refusal(action, arg1, arg2);
    if (!kindRefusal.isEmpty()) {
        guard->Refuse(kindRefusal);
        return SQLITE_DENY;
    }
    switch (action) {
    case SQLITE_READ:
        if (SecurityTables::IsReadProtected(table(arg1))) {
            guard->Refuse(SecurityTables::RefusalMessage(table(arg1)));
            return SQLITE_DENY;
        }
        break;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_DROP_TABLE:
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_DROP_TRIGGER:
        // arg1 is the table, or the index/trigger with its table in arg2.
        for (const char* name : {arg1, arg2}) {
            if (SecurityTables::IsWriteProtected(table(name))) {
                guard->Refuse(SecurityTables::RefusalMessage(table(name)));
                return SQLITE_DENY;
            }
        }
        break;
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        // A file name from the client must not choose where the server writes.
        guard->Refuse(u"Attaching databases is not allowed"_s);
        return SQLITE_DENY;
    default:
        break;
    }
    return SQLITE_OK;
}
} // namespace

TClientStatementGuard::TClientStatementGuard(TDatabase& db)
    : FDb(db)
{
    sqlite3_set_authorizer(FDb.Handle(), &Authorize, this);
}

TClientStatementGuard::~TClientStatementGuard()
{
    sqlite3_set_authorizer(FDb.Handle(), nullptr, nullptr);
}

void TClientStatementGuard::Refuse(const QString& message)
{
    if (FRefusal.isEmpty())
        FRefusal = message;
}
