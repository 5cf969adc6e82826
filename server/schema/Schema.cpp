/*
 * Sets up the first user of a new database. HasNoUsers reports whether SysUserList is still empty.
 * CreateAdministrator then writes the Admin user with a hashed password, a group of the same name
 * and the membership linking them. It also writes one SysPermission row for each ItemID from 1 to
 * PermissionObjectCount, holding the value AllowedRights gives that item. Every insert either
 * updates or skips an existing row, so a second call on a filled database resets the password and
 * the rights instead of failing on a duplicate key.
 */
#include "server/schema/Schema.h"

#include "server/db/Database.h"
#include "server/db/PasswordHash.h"
#include "server/db/Statement.h"

using namespace Qt::Literals::StringLiterals;

namespace Schema {

// Gives the Permission value that CreateAdministrator stores for an item. Items 11 and 13 get 1,
// item 14 gets 3, and any other id, including ids outside 1..14, falls to the default.
int AllowedRights(int itemId)
{
    switch (itemId) {
    case 11: // View All Customers
    case 13: // Driver Redemptions
        return 1;
    case 14: // Customer Rates
        return 3;
    default:
        return 15;
    }
}

bool HasNoUsers(TDatabase& db)
{
    // count(*) always yields exactly one row, so one Step is enough and column 0 is read without
    // checking for an empty result.
    TStatement count(db, u"select count(*) from SysUserList"_s);
    count.Step();
    return count.Int(0) == 0;
}

void CreateAdministrator(TDatabase& db, const QString& password)
{
    // Commit is the last step, so the user, group, membership and rights rows are all written
    // under this one transaction.
    TTransaction transaction(db);
    TStatement user(db, u"insert into SysUserList (UserName, Password) values (?, ?)"
                        " on conflict (UserName) do update set Password = excluded.Password"_s);
    user.Bind(1, TValue::Text(AdminName));
    // Only the hash of the password is stored; when Admin already exists, the conflict clause
    // replaces the old hash with this one.
    user.Bind(2, TValue::Text(PasswordHash::Make(password)));
    user.Execute();
    TStatement group(db,
                     u"insert into SysGroupList (GroupName) values (?) on conflict do nothing"_s);
    // The group takes the same name as the user, so both binds of the membership insert below use
    // AdminName.
    group.Bind(1, TValue::Text(AdminName));
    group.Execute();
    TStatement member(db, u"insert into sysusergroup (username, groupname) values (?, ?)"
                          " on conflict do nothing"_s);
    member.Bind(1, TValue::Text(AdminName));
    member.Bind(2, TValue::Text(AdminName));
    member.Execute();
    TStatement right(
        db, u"insert into SysPermission (Name, ItemID, Permission) values (?, ?, ?)"
            " on conflict (Name, ItemID) do update set Permission = excluded.Permission"_s);
    for (int item = 1; item <= PermissionObjectCount; ++item) {
        // One prepared statement serves every item; Reset before rebinding lets it execute again.
        // For item 14 the row written is (Admin, 14, 3).
        right.Reset();
        right.Bind(1, TValue::Text(AdminName));
        right.Bind(2, TValue::Int(item));
        right.Bind(3, TValue::Int(AllowedRights(item)));
        right.Execute();
    }
    // Without this call none of the inserts above is committed.
    transaction.Commit();
}

} // namespace Schema
