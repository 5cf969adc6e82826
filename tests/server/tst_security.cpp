// The security module of kivo-server, spoken to over the real protocol: accounts, groups,
// memberships, passwords, who is logged on and rights.

#include "protocol/DateNumber.h"
#include "protocol/ProtocolError.h"
#include "server/db/Database.h"
#include "server/db/PasswordHash.h"
#include "server/db/Statement.h"
#include "tests/fixtures/FixtureRows.h"
#include "tests/fixtures/TestServer.h"

#include <QDateTime>
#include <QTest>
#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace FixtureRows;

namespace {

// Default module name for Call. bothModuleNames shows that the other spellings reach the same
// methods.
const QString Module = u"AstaDataModule"_s;
// Shared by the ordinary accounts made in Fixture.
const QString CarolPassword = u"carol-pw"_s;
// Given only to the Pw accounts. Each changePassword row logs in with its own account, so a row
// that succeeds cannot spoil the login of a later row.
const QString OldPassword = u"old-pw"_s;

// ---- Fixture rows -------------------------------------------------------------------------

void Fixture(TDatabase& db)
{
    // These accounts start with no group. Tests such as memberships and nonAdministratorRefused
    // rely on that.
    for (const QString& user :
         {u"Carol"_s, u"Dave"_s, u"Frank"_s, u"Ivy"_s, u"Paula"_s, u"Quinn"_s, u"Ron"_s, u"Sam"_s})
        AddUser(db, user, CarolPassword);
    for (const QString& user : {u"PwOk"_s, u"PwWrongOld"_s, u"PwOther"_s, u"PwMismatch"_s})
        AddUser(db, user, OldPassword);
    for (const QString& group :
         {u"Sales"_s, u"Drivers"_s, u"Pickers"_s, u"Packers"_s, u"Auditors"_s, u"Temp Group"_s})
        AddGroup(db, group);
    AddMember(db, u"Carol"_s, u"Sales"_s);
    // Paula: her own right on 2 wins over her groups; the rest is the union of the groups.
    AddMember(db, u"Paula"_s, u"Pickers"_s);
    AddMember(db, u"Paula"_s, u"Packers"_s);
    // Worked rights for Paula, checked in userPermission. Item 1 gets 1 from Pickers and 4 from
    // Packers, which combine to 5. Item 2 takes her own 0 over the 15 from Pickers. Item 3 gets 8
    // from Packers alone. Item 5 is -1, unrestricted, from Pickers over the 2 from Packers. Item 6
    // is her own 3. Item 4 has no stored right.
    AddRight(db, u"Pickers"_s, 1, 1);
    AddRight(db, u"Packers"_s, 1, 4);
    AddRight(db, u"Pickers"_s, 2, 15);
    AddRight(db, u"Paula"_s, 2, 0);
    AddRight(db, u"Packers"_s, 3, 8);
    AddRight(db, u"Pickers"_s, 5, -1);
    AddRight(db, u"Packers"_s, 5, 2);
    AddRight(db, u"Paula"_s, 6, 3);
    // Temp Group: everything that goes with the group when it is deleted.
    AddMember(db, u"Ron"_s, u"Temp Group"_s);
    AddRight(db, u"Temp Group"_s, 4, 15);
    // A CustomerUser row that names the group, so that addAndDeleteGroup can check it is deleted
    // with the group.
    Exec(db, u"insert into CustomerUser (CustomerID, UserGroup) values (?, ?)"_s,
         {TValue::Text(u"ACME"_s), TValue::Text(u"Temp Group"_s)});
}

// ---- Calls --------------------------------------------------------------------------------

// Input parameters named by position, as the client sends them.
TParamList Params(const QList<TValue>& values)
{
    // Names each parameter by its position: 0, 1, 2 and so on. Out parameters come back under the
    // next free position, so UserInGroup answers in 2 and ChangePassword in 4.
    TParamList params;
    for (qsizetype i = 0; i < values.size(); ++i)
        params.append(TParam{QString::number(i), values.at(i)});
    return params;
}

// Shorthand for methods whose inputs are all text.
TParamList Texts(const QStringList& texts)
{
    QList<TValue> values;
    for (const QString& text : texts)
        values.append(TValue::Text(text));
    return Params(values);
}

TResultSet Call(TProtocolClient& client, const QString& method, const TParamList& params = {},
                const QString& module = Module)
{
    // The method is addressed as module.method, for example AstaDataModule.GroupList.
    return client.CallMethod(module + u'.' + method, params);
}

// The server's error message, or "no error" when the call succeeded.
QString ErrorOf(const std::function<void()>& call)
{
    // Any TProtocolError that is not of server kind gets a prefix. A dropped connection or a bad
    // frame therefore cannot match an expected server message by chance.
    try {
        call();
    } catch (const TProtocolError& error) {
        if (error.Kind() != TProtocolError::TKind::Server)
            return u"not a server error: "_s + error.Message();
        return error.Message();
    }
    // Returned on success, so a QCOMPARE against an expected error prints a readable mismatch.
    return u"no error"_s;
}

QStringList Column(const TResultSet& result, const QString& name)
{
    // An unknown column gives one empty string per row instead of throwing. A contains check on a
    // wrong column name therefore simply fails.
    const int index = result.ColumnIndex(name);
    QStringList values;
    for (const TRow& row : result.Rows)
        values.append(index < 0 ? QString() : row.at(index).AsString());
    return values;
}

TValue Out(const TResultSet& result, const QString& name)
{
    // An absent out parameter yields a default TValue, which then fails the comparison with the
    // expected Bool.
    const TParam* param = FindParam(result.OutParams, name);
    return param ? param->Value : TValue();
}

QMap<int, int> RightsOf(const TResultSet& result)
{
    QMap<int, int> rights;
    // Maps ItemID to Permission. If the same ItemID appeared twice, the later row would replace
    // the earlier one in the map.
    for (int row = 0; row < result.Rows.size(); ++row)
        rights.insert(static_cast<int>(result.Value(row, u"ItemID"_s).AsInteger()),
                      static_cast<int>(result.Value(row, u"Permission"_s).AsInteger()));
    return rights;
}

} // namespace

class TSecurityTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TProtocolClient> Connect(const QString& user, const QString& password)
    {
        // Throws TProtocolError when the server refuses the login.
        return FServer.Connect(user, password);
    }
    bool CanLogin(const QString& user, const QString& password)
    {
        // Any TProtocolError counts as a refused login. The connection is dropped at once on
        // success.
        try {
            Connect(user, password);
            return true;
        } catch (const TProtocolError&) {
            return false;
        }
    }
    QStringList GroupsOf(const QString& user)
    {
        return Column(Call(*FAdmin, u"UserGroupList"_s, Texts({user})), u"GroupName"_s);
    }
    bool InGroup(const QString& user, const QString& group)
    {
        // The answer comes in out parameter 2, after the two text inputs.
        return Out(Call(*FAdmin, u"UserInGroup"_s, Texts({user, group})), u"2"_s).AsBool();
    }
    QStringList ActiveUsers() { return Column(Call(*FAdmin, u"ActiveUserList"_s), u"UserName"_s); }
    // Rows of the server's database file, read beside the running server.
    qint64 CountRows(const QString& sql, const QString& name)
    {
        // Opens the server's own file while the server keeps running. The SQL must take exactly
        // one ? placeholder, bound to name, and return the count in its first column.
        TDatabase db;
        db.Open(FServer.DatabaseFile());
        TStatement count(db, sql);
        count.Bind(1, TValue::Text(name));
        count.Step();
        return count.Int(0);
    }

    TTestServer FServer;
    std::unique_ptr<TProtocolClient> FAdmin;

private slots:
    void initTestCase()
    {
        // The fixture rows are written before Start, so the server sees them from the first
        // connection.
        FServer.Prepare(Fixture);
        QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
        FAdmin = FServer.ConnectAdmin();
    }

    void cleanupTestCase()
    {
        // The admin connection is closed before the server is stopped.
        FAdmin.reset();
        FServer.Stop();
    }

    void bothModuleNames_data()
    {
        QTest::addColumn<QString>("module");
        QTest::newRow("client name") << u"AstaDataModule"_s;
        QTest::newRow("own name") << u"SecurityDM"_s;
        QTest::newRow("any case") << u"securitydm"_s;
    }

    void bothModuleNames()
    {
        QFETCH(QString, module);
        // The same methods must answer under the client's module name, the security module's own
        // name, and any letter case of it.
        const auto groups = Call(*FAdmin, u"GroupList"_s, {}, module);
        QCOMPARE(groups.Columns.size(), 1);
        QCOMPARE(groups.Columns.at(0).Name, u"GroupName"_s);
        QCOMPARE(groups.Columns.at(0).Type, TFieldType::Text);
        QVERIFY(Column(groups, u"GroupName"_s).contains(u"Admin"_s));
        const auto member =
            Call(*FAdmin, u"UserInGroup"_s, Texts({u"Admin"_s, u"Admin"_s}), module);
        // Admin must be a member of the group of the same name. adminRefusals and
        // nonAdministratorRefused also rely on this.
        QCOMPARE(Out(member, u"2"_s), TValue::Bool(true));
    }

    void userListDependsOnCaller_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("everyone");
        QTest::newRow("administrator")
            << u"Admin"_s << FServer.Options().AdminPassword << u"Admin"_s << true;
        QTest::newRow("other user") << u"Carol"_s << CarolPassword << u"Carol"_s << false;
        QTest::newRow("other user naming Admin")
            << u"Carol"_s << CarolPassword << u"Admin"_s << false;
    }

    void userListDependsOnCaller()
    {
        QFETCH(QString, caller);
        QFETCH(QString, password);
        QFETCH(QString, asked);
        QFETCH(bool, everyone);
        auto client = Connect(caller, password);
        const auto users = Call(*client, u"UserList"_s, Texts({asked}));
        QCOMPARE(users.Columns.at(0).Name, u"UserName"_s);
        const QStringList names = Column(users, u"UserName"_s);
        // The administrator gets every account. Any other caller gets exactly their own name, even
        // when asking for Admin's list.
        if (everyone) {
            for (const QString& user : {u"Admin"_s, u"Carol"_s, u"Dave"_s, u"PwOk"_s})
                QVERIFY2(names.contains(user), qPrintable(user));
        } else {
            QCOMPARE(names, QStringList{caller});
        }
    }

    void addAndDeleteUser()
    {
        Call(*FAdmin, u"AddUser"_s, Texts({u"Erin"_s, u"erin-pw"_s, u"erin-pw"_s}));
        QVERIFY(Column(Call(*FAdmin, u"UserList"_s, Texts({u"Admin"_s})), u"UserName"_s)
                    .contains(u"Erin"_s));
        QVERIFY(CanLogin(u"Erin"_s, u"erin-pw"_s));
        QVERIFY(!CanLogin(u"Erin"_s, u"wrong"_s));
        // The duplicate check ignores case, and the message echoes the spelling that was given.
        QCOMPARE(ErrorOf([&] {
                     Call(*FAdmin, u"AddUser"_s, Texts({u"erin"_s, u"x"_s, u"x"_s}));
                 }),
                 u"The user erin already exists"_s);

        // A membership and a right are added so that DeleteUser can be shown to remove them. Both
        // are checked in the file itself, because the protocol no longer lists them for a deleted
        // account.
        Call(*FAdmin, u"AddUserToGroup"_s, Texts({u"Erin"_s, u"Sales"_s}));
        Call(*FAdmin, u"SaveSecurityPermissions"_s,
             Params({TValue::Text(u"Erin"_s), TValue::Text(u"3"_s), TValue::Int(1)}));
        Call(*FAdmin, u"DeleteUser"_s, Texts({u"Erin"_s}));

        QVERIFY(!Column(Call(*FAdmin, u"UserList"_s, Texts({u"Admin"_s})), u"UserName"_s)
                     .contains(u"Erin"_s));
        QVERIFY(!CanLogin(u"Erin"_s, u"erin-pw"_s));
        QCOMPARE(CountRows(u"select count(*) from sysusergroup where username=?"_s, u"Erin"_s), 0);
        QCOMPARE(CountRows(u"select count(*) from SysPermission where Name=?"_s, u"Erin"_s), 0);
    }

    void addAndDeleteGroup()
    {
        Call(*FAdmin, u"AddGroup"_s, Texts({u"Night Shift"_s}));
        QVERIFY(Column(Call(*FAdmin, u"GroupList"_s), u"GroupName"_s).contains(u"Night Shift"_s));
        // Group names are compared without regard to case, just as user names are.
        QCOMPARE(ErrorOf([&] { Call(*FAdmin, u"AddGroup"_s, Texts({u"NIGHT SHIFT"_s})); }),
                 u"The group NIGHT SHIFT already exists"_s);

        // Temp Group carries a member, a right and a CustomerUser row from Fixture. All three must
        // go with it.
        Call(*FAdmin, u"DeleteGroup"_s, Texts({u"Temp Group"_s}));
        QVERIFY(!Column(Call(*FAdmin, u"GroupList"_s), u"GroupName"_s).contains(u"Temp Group"_s));
        QVERIFY(!GroupsOf(u"Ron"_s).contains(u"Temp Group"_s));
        QCOMPARE(RightsOf(Call(*FAdmin, u"SecurityPermissions"_s, Texts({u"Temp Group"_s}))),
                 (QMap<int, int>{}));
        QCOMPARE(
            CountRows(u"select count(*) from CustomerUser where UserGroup=?"_s, u"Temp Group"_s),
            0);
        // Deleting the group keeps the account of its member.
        QVERIFY(Column(Call(*FAdmin, u"UserList"_s), u"UserName"_s).contains(u"Ron"_s));
    }

    void memberships()
    {
        // Dave starts with no group from Fixture. This slot leaves him with none again.
        QCOMPARE(GroupsOf(u"Dave"_s), QStringList{});
        Call(*FAdmin, u"AddUserToGroup"_s, Texts({u"Dave"_s, u"Drivers"_s}));
        // A second time changes nothing and is no error.
        Call(*FAdmin, u"AddUserToGroup"_s, Texts({u"dave"_s, u"drivers"_s}));
        Call(*FAdmin, u"AddUserToGroup"_s, Texts({u"Dave"_s, u"Sales"_s}));
        // The list must come back in exactly this order.
        QCOMPARE(GroupsOf(u"Dave"_s), (QStringList{u"Drivers"_s, u"Sales"_s}));
        QVERIFY(InGroup(u"Dave"_s, u"Drivers"_s));

        Call(*FAdmin, u"RemoveUserFromGroup"_s, Texts({u"Dave"_s, u"Drivers"_s}));
        // Removing one membership leaves the others untouched.
        QVERIFY(!InGroup(u"Dave"_s, u"Drivers"_s));
        QCOMPARE(GroupsOf(u"Dave"_s), QStringList{u"Sales"_s});

        Call(*FAdmin, u"RemoveUserFromAllGroups"_s, Texts({u"Dave"_s}));
        QCOMPARE(GroupsOf(u"Dave"_s), QStringList{});
    }

    void userInGroup_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("member");
        QTest::newRow("Admin in Admin") << u"Admin"_s << u"Admin"_s << true;
        QTest::newRow("member") << u"Carol"_s << u"Sales"_s << true;
        QTest::newRow("case ignored") << u"carol"_s << u"SALES"_s << true;
        QTest::newRow("not a member") << u"Carol"_s << u"Admin"_s << false;
        QTest::newRow("unknown user") << u"Nobody"_s << u"Sales"_s << false;
        QTest::newRow("unknown group") << u"Carol"_s << u"Nothing"_s << false;
    }

    void userInGroup()
    {
        QFETCH(QString, user);
        QFETCH(QString, group);
        QFETCH(bool, member);
        // Asked by the user himself, as the client does.
        auto carol = Connect(u"Carol"_s, CarolPassword);
        const auto result = Call(*carol, u"UserInGroup"_s, Texts({user, group}));
        const TParam* out = FindParam(result.OutParams, u"2"_s);
        QVERIFY(out);
        QCOMPARE(out->Dir, TParamDir::Out);
        // Unknown users and groups give false rather than an error.
        QCOMPARE(out->Value, TValue::Bool(member));
    }

    void adminRefusals_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<QString>("error");
        const auto row = [](const char* name, const QString& method, const QStringList& params,
                            const QString& error) {
            QTest::newRow(name) << method << params << error;
        };
        // Admin is protected whatever case it is written in.
        row("delete user Admin", u"DeleteUser"_s, {u"Admin"_s},
            u"The Admin user cannot be deleted."_s);
        row("delete user admin", u"DeleteUser"_s, {u"admin"_s},
            u"The Admin user cannot be deleted."_s);
        row("remove Admin from Admin", u"RemoveUserFromGroup"_s, {u"Admin"_s, u"Admin"_s},
            u"You cannot remove the Admin User from the Admin Group."_s);
        row("delete group Admin", u"DeleteGroup"_s, {u"Admin"_s},
            u"The Admin group cannot be deleted."_s);
        row("user named as a group", u"AddUser"_s, {u"sales"_s, u"pw"_s, u"pw"_s},
            u"There is already a group called sales; users and groups cannot share a name"_s);
        row("group named as a user", u"AddGroup"_s, {u"CAROL"_s},
            u"There is already a user called CAROL; users and groups cannot share a name"_s);
        row("existing user", u"AddUser"_s, {u"Carol"_s, u"pw"_s, u"pw"_s},
            u"The user Carol already exists"_s);
        row("existing group", u"AddGroup"_s, {u"Sales"_s}, u"The group Sales already exists"_s);
        row("password mismatch", u"AddUser"_s, {u"Gus"_s, u"one"_s, u"two"_s},
            u"The password and its confirmation do not match"_s);
        row("comma in user name", u"AddUser"_s, {u"Gus,Jr"_s, u"pw"_s, u"pw"_s},
            u"A user name may hold only the letters A to Z, digits and spaces; \",\" is not "
            "allowed"_s);
        row("apostrophe in group name", u"AddGroup"_s, {u"O'Brien"_s},
            u"A group name may hold only the letters A to Z, digits and spaces; \"'\" is not "
            "allowed"_s);
        row("empty user name", u"AddUser"_s, {u""_s, u"pw"_s, u"pw"_s},
            u"The user name cannot be empty"_s);
        row("blank group name", u"AddGroup"_s, {u"   "_s}, u"The group name cannot be empty"_s);
        // The name has 21 letters, one over the limit.
        row("long user name", u"AddUser"_s, {u"ABCDEFGHIJKLMNOPQRSTU"_s, u"pw"_s, u"pw"_s},
            u"A user name has at most 20 characters"_s);
        row("member of a missing group", u"AddUserToGroup"_s, {u"Carol"_s, u"Nothing"_s},
            u"There is no group called Nothing"_s);
        row("missing user into a group", u"AddUserToGroup"_s, {u"Nobody"_s, u"Sales"_s},
            u"There is no user called Nobody"_s);
        row("remove a non-member", u"RemoveUserFromGroup"_s, {u"Carol"_s, u"Drivers"_s},
            u"Carol is not a member of the group Drivers"_s);
        row("delete a missing user", u"DeleteUser"_s, {u"Nobody"_s},
            u"There is no user called Nobody"_s);
        row("delete a missing group", u"DeleteGroup"_s, {u"Nothing"_s},
            u"There is no group called Nothing"_s);
        row("clear a missing password", u"ClearPassword"_s, {u"Nobody"_s},
            u"There is no user called Nobody"_s);
        row("rights of nobody", u"SaveSecurityPermissions"_s, {u"Nobody"_s, u"1"_s, u"1"_s},
            u"There is no user or group called Nobody"_s);
        // Permission objects are numbered 1 to 14, which are the items saveAllPermissions writes,
        // so 15 is unknown.
        row("unknown object", u"SaveSecurityPermissions"_s, {u"Sales"_s, u"15"_s, u"1"_s},
            u"There is no permission object 15"_s);
        // Object 14 accepts only the rights 3 or -1, so 4 is refused.
        row("right not allowed", u"SaveSecurityPermissions"_s, {u"Sales"_s, u"14"_s, u"4"_s},
            u"The rights 4 cannot be granted on permission object 14 (allowed: 3, or -1)"_s);
        row("item id not a number", u"SaveSecurityPermissions"_s, {u"Sales"_s, u"x"_s, u"1"_s},
            u"The item id must be a whole number, not 'x'"_s);
        // Only parameter 0 is given, and the message names the missing parameter by its position.
        row("missing parameter", u"AddUserToGroup"_s, {u"Carol"_s},
            u"Missing parameter 1 (group name)"_s);
    }

    void adminRefusals()
    {
        QFETCH(QString, method);
        QFETCH(QStringList, params);
        QFETCH(QString, error);
        // After each refusal, the lines below check that Admin and its group are intact and that
        // the names from the refused adds, Gus and O'Brien, were not created.
        QCOMPARE(ErrorOf([&] { Call(*FAdmin, method, Texts(params)); }), error);
        // The protected account stays as it was.
        QVERIFY(InGroup(u"Admin"_s, u"Admin"_s));
        QVERIFY(Column(Call(*FAdmin, u"GroupList"_s), u"GroupName"_s).contains(u"Admin"_s));
        QVERIFY(!Column(Call(*FAdmin, u"UserList"_s), u"UserName"_s).contains(u"Gus"_s));
        QVERIFY(!Column(Call(*FAdmin, u"GroupList"_s), u"GroupName"_s).contains(u"O'Brien"_s));
    }

    void clearingAdminGroupsKeepsAdmin()
    {
        Call(*FAdmin, u"AddUserToGroup"_s, Texts({u"Admin"_s, u"Drivers"_s}));
        // Clearing every group of Admin still leaves the Admin group.
        Call(*FAdmin, u"RemoveUserFromAllGroups"_s, Texts({u"Admin"_s}));
        QCOMPARE(GroupsOf(u"Admin"_s), QStringList{u"Admin"_s});
        // What the accounts dialog does next must not fail.
        Call(*FAdmin, u"AddUserToGroup"_s, Texts({u"Admin"_s, u"Admin"_s}));
        QCOMPARE(GroupsOf(u"Admin"_s), QStringList{u"Admin"_s});
    }

    void clearedPasswordIsEmpty()
    {
        // Before the clear, an empty password must not log Frank in, so the later success comes
        // from ClearPassword.
        QVERIFY(!CanLogin(u"Frank"_s, QString()));
        Call(*FAdmin, u"ClearPassword"_s, Texts({u"Frank"_s}));
        QVERIFY(CanLogin(u"Frank"_s, QString()));
        QVERIFY(!CanLogin(u"Frank"_s, CarolPassword));
    }

    void setPasswordOfAnotherUser()
    {
        // An administrator may set another user's password without knowing the old one.
        Call(*FAdmin, u"SetPassword"_s, Texts({u"Ivy"_s, u"ivy-new"_s}));
        QVERIFY(CanLogin(u"Ivy"_s, u"ivy-new"_s));
        QVERIFY(!CanLogin(u"Ivy"_s, CarolPassword));
    }

    void changePassword_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("reason");
        QTest::newRow("accepted") << u"PwOk"_s << u"PwOk"_s << OldPassword << u"new-pw"_s
                                  << QString();
        QTest::newRow("wrong old password") << u"PwWrongOld"_s << u"PwWrongOld"_s << u"guess"_s
                                            << u"new-pw"_s << u"The old password is not correct."_s;
        QTest::newRow("someone else") << u"PwOther"_s << u"Carol"_s << CarolPassword << u"new-pw"_s
                                      << u"You can change only your own password."_s;
        QTest::newRow("confirmation differs")
            << u"PwMismatch"_s << u"PwMismatch"_s << OldPassword << u"other"_s
            << u"The new password and its confirmation do not match."_s;
    }

    void changePassword()
    {
        QFETCH(QString, caller);
        QFETCH(QString, user);
        QFETCH(QString, oldPassword);
        QFETCH(QString, confirmation);
        QFETCH(QString, reason);
        // Every row logs in with OldPassword, because the Pw accounts were made with it.
        auto client = Connect(caller, OldPassword);
        const auto result = Call(*client, u"ChangePassword"_s,
                                 Texts({user, oldPassword, u"new-pw"_s, confirmation}));
        // The outcome comes back as text in out parameter 4, after the four inputs. Empty text
        // means the change was accepted.
        const TParam* out = FindParam(result.OutParams, u"4"_s);
        QVERIFY(out);
        QCOMPARE(out->Value.Type(), TFieldType::Text);
        QCOMPARE(out->Value.AsString(), reason);
        const bool changed = reason.isEmpty();
        // new-pw must work exactly when the change was accepted, and the old password exactly when
        // it was refused.
        QCOMPARE(CanLogin(caller, u"new-pw"_s), changed);
        QCOMPARE(CanLogin(caller, OldPassword), !changed);
        // In the someone else row, Carol's password must be unchanged.
        QVERIFY(CanLogin(u"Carol"_s, CarolPassword));
    }

    void activeUsers()
    {
        // The server reports logon time as a number of days, so one second is 1/86400. The
        // recorded logon must lie between the times taken before and after the two logons, widened
        // by one second on each side.
        const double before = DateNumber::FromDateTime(QDateTime::currentDateTime());
        auto sam = Connect(u"Sam"_s, CarolPassword);
        auto quinn = Connect(u"Quinn"_s, CarolPassword);
        Call(*sam, u"LogonUser"_s, Params({TValue::Text(u"Sam"_s), TValue::Bool(true)}));
        Call(*quinn, u"LogonUser"_s, Params({TValue::Text(u"Quinn"_s), TValue::Bool(true)}));
        const double after = DateNumber::FromDateTime(QDateTime::currentDateTime());

        const auto list = Call(*FAdmin, u"ActiveUserList"_s);
        QCOMPARE(list.Columns.size(), 2);
        QCOMPARE(list.Columns.at(1).Name, u"LogonDate"_s);
        QCOMPARE(list.Columns.at(1).Type, TFieldType::DateTime);
        const QStringList names = Column(list, u"UserName"_s);
        QVERIFY(names.contains(u"Sam"_s));
        QVERIFY(names.contains(u"Quinn"_s));
        const double logon =
            list.Value(static_cast<int>(names.indexOf(u"Sam"_s)), u"LogonDate"_s).AsFloat();
        const double second = 1.0 / 86400;
        QVERIFY(logon >= before - second && logon <= after + second);

        // Logging off with false removes only Quinn. Logging on again with true lists Quinn once
        // more.
        Call(*quinn, u"LogonUser"_s, Params({TValue::Text(u"Quinn"_s), TValue::Bool(false)}));
        QVERIFY(!ActiveUsers().contains(u"Quinn"_s));
        QVERIFY(ActiveUsers().contains(u"Sam"_s));
        Call(*quinn, u"LogonUser"_s, Params({TValue::Text(u"Quinn"_s), TValue::Bool(true)}));
        QVERIFY(ActiveUsers().contains(u"Quinn"_s));
    }

    // The sessions of a server that died are not listed once it runs again; its clients
    // have lost their connections.
    void activeUsersAfterACrash()
    {
        // A separate server is used so that killing it leaves the shared FServer and its
        // connections running.
        TTestServer server;
        server.Prepare([](TDatabase& db) { AddUser(db, u"Sam"_s, CarolPassword); });
        QVERIFY2(server.Start(), qPrintable(server.Log()));
        auto sam = server.Connect(u"Sam"_s, CarolPassword);
        Call(*sam, u"LogonUser"_s, Params({TValue::Text(u"Sam"_s), TValue::Bool(true)}));
        QVERIFY(Column(Call(*sam, u"ActiveUserList"_s), u"UserName"_s).contains(u"Sam"_s));

        server.Kill();
        QVERIFY2(server.Start(), qPrintable(server.Log()));
        auto admin = server.ConnectAdmin();
        // The list must be exactly Admin, the connection made after the restart. Sam's logon from
        // before the kill must not appear.
        QCOMPARE(Column(Call(*admin, u"ActiveUserList"_s), u"UserName"_s), QStringList{u"Admin"_s});
    }

    void userPermission_data()
    {
        QTest::addColumn<int>("item");
        // -2 marks an item with no stored right and is never returned by the server.
        QTest::addColumn<int>("rights"); // -2: absent
        QTest::newRow("union of groups") << 1 << 5;
        QTest::newRow("own denial wins over a group") << 2 << 0;
        QTest::newRow("one group only") << 3 << 8;
        QTest::newRow("unrestricted in a group") << 5 << -1;
        QTest::newRow("own only") << 6 << 3;
        QTest::newRow("nothing stored") << 4 << -2;
    }

    void userPermission()
    {
        QFETCH(int, item);
        QFETCH(int, rights);
        auto paula = Connect(u"Paula"_s, CarolPassword);
        const auto result = Call(*paula, u"UserPermission"_s, Texts({u"Paula"_s}));
        QCOMPARE(result.Columns.at(0).Name, u"ItemID"_s);
        QCOMPARE(result.Columns.at(0).Type, TFieldType::Int);
        QCOMPARE(result.Columns.at(1).Name, u"Permission"_s);
        QCOMPARE(result.Columns.at(1).Type, TFieldType::Int);
        const auto stored = RightsOf(result);
        // Paula ends up with rights on items 1, 2, 3, 5 and 6. Item 4 has nothing, so five rows
        // come back.
        QCOMPARE(stored.size(), 5);
        QCOMPARE(stored.value(item, -2), rights);
    }

    void saveAllPermissions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("user") << u"Quinn"_s;
        QTest::newRow("group") << u"Auditors"_s;
    }

    void saveAllPermissions()
    {
        QFETCH(QString, name);
        // Every object: denied (0), unrestricted (-1) or some allowed rights.
        QMap<int, int> expected;
        for (int item = 1; item <= 14; ++item)
            expected.insert(item, item % 3 == 0 ? 0 : item % 3 == 1 ? -1 : 1);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            Call(*FAdmin, u"SaveSecurityPermissions"_s,
                 Params({TValue::Text(name), TValue::Text(QString::number(it.key())),
                         TValue::Int(it.value())}));
        // Run once for a user and once for a group, so both kinds of name store rights the same
        // way.
        QCOMPARE(RightsOf(Call(*FAdmin, u"SecurityPermissions"_s, Texts({name}))), expected);

        // Saving again replaces.
        Call(*FAdmin, u"SaveSecurityPermissions"_s,
             Params({TValue::Text(name), TValue::Text(u"3"_s), TValue::Int(15)}));
        // Saving item 3 a second time replaces its 0 with 15 instead of adding a second row.
        expected[3] = 15;
        QCOMPARE(RightsOf(Call(*FAdmin, u"SecurityPermissions"_s, Texts({name}))), expected);
    }

    void nonAdministratorRefused_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QStringList>("params");
        QTest::newRow("AddGroup") << u"AddGroup"_s << QStringList{u"Hackers"_s};
        QTest::newRow("AddUser") << u"AddUser"_s << QStringList{u"Mallory"_s, u"x"_s, u"x"_s};
        QTest::newRow("AddUserToGroup")
            << u"AddUserToGroup"_s << QStringList{u"Carol"_s, u"Admin"_s};
        QTest::newRow("ClearPassword") << u"ClearPassword"_s << QStringList{u"Admin"_s};
        QTest::newRow("DeleteGroup") << u"DeleteGroup"_s << QStringList{u"Sales"_s};
        QTest::newRow("DeleteUser") << u"DeleteUser"_s << QStringList{u"Dave"_s};
        QTest::newRow("RemoveUserFromAllGroups")
            << u"RemoveUserFromAllGroups"_s << QStringList{u"Carol"_s};
        QTest::newRow("RemoveUserFromGroup")
            << u"RemoveUserFromGroup"_s << QStringList{u"Carol"_s, u"Sales"_s};
        QTest::newRow("SaveSecurityPermissions")
            << u"SaveSecurityPermissions"_s << QStringList{u"Carol"_s, u"1"_s, u"15"_s};
        QTest::newRow("SetPassword") << u"SetPassword"_s << QStringList{u"Admin"_s, u"mine"_s};
    }

    void nonAdministratorRefused()
    {
        QFETCH(QString, method);
        QFETCH(QStringList, params);
        // Carol is in Sales only, so every change in the data rows must be refused with the same
        // message.
        auto carol = Connect(u"Carol"_s, CarolPassword);
        QCOMPARE(ErrorOf([&] { Call(*carol, method, Texts(params)); }),
                 u"Only members of the group Admin may change users, groups and permissions"_s);
        // Nothing was done.
        QVERIFY(!InGroup(u"Carol"_s, u"Admin"_s));
        QVERIFY(InGroup(u"Carol"_s, u"Sales"_s));
        QVERIFY(CanLogin(u"Admin"_s, FServer.Options().AdminPassword));
        QVERIFY(Column(Call(*FAdmin, u"UserList"_s), u"UserName"_s).contains(u"Dave"_s));
        QVERIFY(Column(Call(*FAdmin, u"GroupList"_s), u"GroupName"_s).contains(u"Sales"_s));
        QCOMPARE(RightsOf(Call(*FAdmin, u"SecurityPermissions"_s, Texts({u"Carol"_s}))),
                 (QMap<int, int>{}));
    }
};

QTEST_GUILESS_MAIN(TSecurityTest)
#include "tst_security.moc"
