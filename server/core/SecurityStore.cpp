/*
 * Wraps the security tables SysUserList, SysGroupList, sysusergroup and SysPermission in prepared
 * statements whose parameters are bound in order from text lists. Queries go through Column, which
 * collects the first column of every row, or RightRows, which collects ItemID/Permission pairs.
 * Changes go through Run. The delete operations remove the dependent rows before the user or group
 * row itself.
 */
#include "server/core/SecurityStore.h"

#include "server/db/Database.h"
#include "server/db/Statement.h"

using namespace Qt::Literals::StringLiterals;

namespace {
void BindTexts(TStatement& statement, const QStringList& binds)
{
    // Parameters are numbered from 1, so the list's first entry fills the first ?.
    for (qsizetype i = 0; i < binds.size(); ++i)
        statement.Bind(static_cast<int>(i + 1), TValue::Text(binds.at(i)));
}

QString FirstOrEmpty(const QStringList& list)
{
    // An empty result, such as an unknown name, gives a null QString.
    return list.isEmpty() ? QString() : list.first();
}
} // namespace

QStringList TSecurityStore::Column(const QString& sql, const QStringList& binds)
{
    TStatement statement(FDb, sql);
    BindTexts(statement, binds);
    QStringList values;
    while (statement.Step())
        values.append(statement.Text(0));
    return values;
}

void TSecurityStore::Run(const QString& sql, const QStringList& binds)
{
    TStatement statement(FDb, sql);
    BindTexts(statement, binds);
    statement.Execute();
}

QStringList TSecurityStore::Users()
{
    return Column(u"select UserName from SysUserList order by UserName"_s, {});
}

QStringList TSecurityStore::Groups()
{
    return Column(u"select GroupName from SysGroupList order by GroupName"_s, {});
}

QStringList TSecurityStore::UserGroups(const QString& user)
{
    return Column(u"select groupname from sysusergroup where username=? order by groupname"_s,
                  {user});
}

QString TSecurityStore::FindUser(const QString& name)
{
    return FirstOrEmpty(Column(u"select UserName from SysUserList where UserName=?"_s, {name}));
}

QString TSecurityStore::FindGroup(const QString& name)
{
    return FirstOrEmpty(Column(u"select GroupName from SysGroupList where GroupName=?"_s, {name}));
}

bool TSecurityStore::IsMember(const QString& user, const QString& group)
{
    // Any row at all means the membership exists; the selected value itself is ignored.
    return !Column(u"select 1 from sysusergroup where username=? and groupname=?"_s, {user, group})
                .isEmpty();
}

void TSecurityStore::InsertUser(const QString& user, const QString& passwordHash)
{
    Run(u"insert into SysUserList (UserName, Password) values (?, ?)"_s, {user, passwordHash});
}

void TSecurityStore::SetPasswordHash(const QString& user, const QString& passwordHash)
{
    Run(u"update SysUserList set Password=? where UserName=?"_s, {passwordHash, user});
}

void TSecurityStore::InsertGroup(const QString& group)
{
    Run(u"insert into SysGroupList (GroupName) values (?)"_s, {group});
}

void TSecurityStore::InsertMember(const QString& user, const QString& group)
{
    // Adding a membership that already exists is no error: the conflict clause leaves the existing
    // row alone.
    Run(u"insert into sysusergroup (username, groupname) values (?, ?) on conflict do nothing"_s,
        {user, group});
}

void TSecurityStore::DeleteMember(const QString& user, const QString& group)
{
    Run(u"delete from sysusergroup where username=? and groupname=?"_s, {user, group});
}

void TSecurityStore::DeleteMemberships(const QString& user, const QString& keepGroup)
{
    // With an empty keepGroup every membership goes. Otherwise only the named group's row stays;
    // for example, keepGroup "Sales" leaves just the Sales membership.
    if (keepGroup.isEmpty())
        Run(u"delete from sysusergroup where username=?"_s, {user});
    else
        Run(u"delete from sysusergroup where username=? and groupname<>?"_s, {user, keepGroup});
}

void TSecurityStore::DeleteUser(const QString& user)
{
    // Memberships and rights go before the user row; the empty keep group clears every membership.
    DeleteMemberships(user, {});
    Run(u"delete from SysPermission where Name=?"_s, {user});
    Run(u"delete from SysUserList where UserName=?"_s, {user});
}

void TSecurityStore::DeleteGroup(const QString& group)
{
    Run(u"delete from sysusergroup where groupname=?"_s, {group});
    Run(u"delete from SysPermission where Name=?"_s, {group});
    // The group's customer links in CustomerUser are removed too, before the group row.
    Run(u"delete from CustomerUser where UserGroup=?"_s, {group});
    Run(u"delete from SysGroupList where GroupName=?"_s, {group});
}

QList<QPair<int, int>> TSecurityStore::RightRows(const QString& sql, const QString& name)
{
    TStatement statement(FDb, sql);
    statement.Bind(1, TValue::Text(name));
    QList<QPair<int, int>> rows;
    while (statement.Step())
        rows.append({static_cast<int>(statement.Int(0)), static_cast<int>(statement.Int(1))});
    return rows;
}

TSecurityStore::TRights TSecurityStore::Rights(const QString& name)
{
    TRights rights;
    for (const auto& [item, value] :
         RightRows(u"select ItemID, Permission from SysPermission where Name=?"_s, name))
        rights.insert(item, value);
    return rights;
}

TSecurityStore::TRights TSecurityStore::EffectiveRights(const QString& user)
{
    // The user's own value for an item wins outright. Only items he has no row for take the
    // bitwise OR of all his groups' values. Example: own {5: 1}, groups give 5: 2, then 7: 4 and
    // 7: 8. Item 7 becomes 0|4 = 4, then 4|8 = 12. The result is {5: 1, 7: 12}.
    const TRights own = Rights(user);
    TRights rights = own;
    const auto groupRows = RightRows(u"select p.ItemID, p.Permission from SysPermission p "
                                     "join sysusergroup m on p.Name=m.groupname "
                                     "where m.username=?"_s,
                                     user);
    for (const auto& [item, value] : groupRows) {
        if (own.contains(item))
            continue;
        // -1 (not restricted) joined with anything stays -1.
        rights[item] = rights.value(item, 0) | value;
    }
    return rights;
}

void TSecurityStore::SaveRight(const QString& name, int itemId, int rights)
{
    // A second save for the same name and item replaces the stored Permission instead of adding a
    // row.
    TStatement statement(
        FDb, u"insert into SysPermission (Name, ItemID, Permission) values (?, ?, ?)"
             " on conflict (Name, ItemID) do update set Permission = excluded.Permission"_s);
    statement.Bind(1, TValue::Text(name));
    statement.Bind(2, TValue::Int(itemId));
    statement.Bind(3, TValue::Int(rights));
    statement.Execute();
}
