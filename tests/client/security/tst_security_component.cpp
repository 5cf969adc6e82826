// The security component against a real kivo-server: user and group questions, account
// changes, password changes, who is logged on, the group-member query and the connection
// list.

#include "client/data/DBConnection.h"
#include "client/security/AstaSecurity.h"
#include "client/security/PermissionObjects.h"
#include "tests/client/security/SecurityFixture.h"
#include "tests/fixtures/ScriptedPrompts.h"
#include "tests/fixtures/TestServer.h"

#include <QListWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

using SecurityFixture::Module;

// Collects the column text of each top-level item in order, so a whole tree can be compared with
// one list; child items are not visited.
QStringList Texts(const QTreeWidget& tree, int column)
{
    QStringList texts;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        texts.append(tree.topLevelItem(i)->text(column));
    return texts;
}

// Collects each item's text in row order.
QStringList Texts(const QListWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts.append(list.item(i)->text());
    return texts;
}

// Reads back each parameter of the request just sent, as strings and in parameter order, so a test
// can check after the call what the component passed to the server method.
QStringList ParamTexts(TDBQuery& request)
{
    QStringList texts;
    for (int i = 0; i < request.ParamCount(); ++i)
        texts.append(request.Param(i).AsString());
    return texts;
}

} // namespace

// One server is started for the whole run, with an administrator connection and component shared
// by tests that need no other user; tests acting as another user log on over their own connection.
// The scripted prompts are shared as well, and init clears what they have shown so that each test
// sees only its own prompts.
class TSecurityComponentTest : public QObject {
    Q_OBJECT

private:
    // A component logged on as the user, addressed as the main window addresses it.
    std::unique_ptr<TAstaSecurity> Attach(TDBConnection& connection, const QString& user)
    {
        return SecurityFixture::Attach<TAstaSecurity>(FPrompts, connection, user);
    }
    // Logs the user on over a fresh connection with the fixture's common password; the caller owns
    // the connection, and it closes when the pointer goes.
    std::unique_ptr<TDBConnection> LogOn(const QString& user)
    {
        return SecurityFixture::LogOn(FServer, user, SecurityFixture::Password);
    }

    // The server's log is printed if starting fails.
    TTestServer FServer;
    TScriptedPrompts FPrompts;
    std::unique_ptr<TDBConnection> FAdminConnection;
    // Works over FAdminConnection, so cleanupTestCase resets it before the connection.
    std::unique_ptr<TAstaSecurity> FAdmin;

private slots:
    void initTestCase()
    {
        // The fixture's rows are loaded before start, so the demo users and groups exist from the
        // first test on.
        FServer.Prepare(SecurityFixture::Rows);
        QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
        FAdminConnection = SecurityFixture::LogOnAdmin(FServer);
        QVERIFY(FAdminConnection);
        FAdmin = Attach(*FAdminConnection, u"Admin"_s);
    }

    void cleanupTestCase()
    {
        // The component goes first, then its connection, then the server: the reverse of the order
        // they were made.
        FAdmin.reset();
        FAdminConnection.reset();
        FServer.Stop();
    }

    // Without this, texts shown by earlier tests would leak into each test's comparison of shown
    // prompts.
    void init() { FPrompts.ClearShown(); }

    // A component built with no connection carries these defaults; ServerModule stays empty until
    // AttachConnection names one.
    void settingsStartAsThisSystemUsesThem()
    {
        TAstaSecurity security(FPrompts);
        QCOMPARE(security.Connection(), u"LocalHost"_s);
        QCOMPARE(security.AdminAccount(), u"Admin"_s);
        QCOMPARE(security.LogonFailureMessage(),
                 u"You have entered an incorrect password 3 times. This application will now "
                 "close."_s);
        QVERIFY(!security.UseDatabaseConnection());
        QVERIFY(security.UseTableConnection());
        QVERIFY(!security.PasswordRequired());
        QVERIFY(!security.CanRemoveAdminUser());
        QVERIFY(security.ShowConnectionList());
        QVERIFY(security.ServerModule().isEmpty());
    }

    void attachConnectionAddressesTheSecurityModule()
    {
        TAstaSecurity security(FPrompts);
        // AttachConnection after the socket is set fills in the default module name and binds the
        // request to that connection.
        security.SetAstaClientSocket(FAdminConnection.get());
        security.AttachConnection();
        QCOMPARE(security.ServerModule(), u"SecurityDM"_s);
        QCOMPARE(security.Request().Connection(), FAdminConnection.get());
        QStringList groups;
        // The server method name is module, dot, method, so the group list goes out as
        // SecurityDM.GroupList until the module changes.
        security.GetGroupList(groups);
        QCOMPARE(security.Request().ServerMethod(), u"SecurityDM.GroupList"_s);

        // Setting the module later also reaches the permissions object, and the next call uses the
        // new name.
        security.SetServerModule(Module);
        QCOMPARE(static_cast<TAstaPermissions&>(security.Permissions()).ServerModule(), Module);
        security.GetGroupList(groups);
        QCOMPARE(security.Request().ServerMethod(), u"AstaDataModule.GroupList"_s);
    }

    void userListDependsOnWhoAsks_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("everyone");
        QTest::newRow("administrator") << u"Admin"_s << true;
        QTest::newRow("other user") << u"Carol"_s << false;
    }

    // The asking user is sent as the only parameter. The administrator gets every user, while
    // anyone else gets only their own name. The list starts with a stale entry to show that the
    // call replaces its contents rather than appending.
    void userListDependsOnWhoAsks()
    {
        QFETCH(QString, user);
        QFETCH(bool, everyone);
        // The administrator reuses the shared connection; the empty pointer means no extra logon
        // is made.
        auto connection = user == u"Admin"_s ? std::unique_ptr<TDBConnection>() : LogOn(user);
        auto security = Attach(connection ? *connection : *FAdminConnection, user);
        QStringList users = {u"left over"_s};
        security->GetUserList(users);
        QCOMPARE(ParamTexts(security->Request()), QStringList{user});
        if (everyone) {
            for (const QString& name : {u"Admin"_s, u"Carol"_s, u"Dave"_s, u"Paula"_s})
                QVERIFY2(users.contains(name), qPrintable(name));
            QVERIFY(!users.contains(u"left over"_s));
        } else {
            QCOMPARE(users, QStringList{user});
        }
    }

    // The group list is asked with no parameters; the group whose name holds apostrophes must come
    // back intact, and the stale entry must be gone.
    void groupListSendsNothing()
    {
        QStringList groups = {u"left over"_s};
        FAdmin->GetGroupList(groups);
        QCOMPARE(FAdmin->Request().ParamCount(), 0);
        for (const QString& name : {u"Admin"_s, u"Sales"_s, u"Pickers"_s, u"O'Brien's Crew"_s})
            QVERIFY2(groups.contains(name), qPrintable(name));
        QVERIFY(!groups.contains(u"left over"_s));
    }

    // Expected text is day/month/year with a two-digit 12-hour clock and lowercase am or pm. At
    // the edges, 00:30:00 shows as 12:30:00 am and 12:00:00 as 12:00:00 pm, while 14:07:09 shows
    // as 02:07:09 pm.
    void logonDateFormat_data()
    {
        QTest::addColumn<QDateTime>("logon");
        QTest::addColumn<QString>("shown");
        const QDate day(2004, 3, 5);
        QTest::newRow("afternoon")
            << QDateTime(day, QTime(14, 7, 9)) << u"05/03/2004 02:07:09 pm"_s;
        QTest::newRow("morning") << QDateTime(day, QTime(9, 5, 0)) << u"05/03/2004 09:05:00 am"_s;
        QTest::newRow("after midnight")
            << QDateTime(day, QTime(0, 30, 0)) << u"05/03/2004 12:30:00 am"_s;
        QTest::newRow("noon") << QDateTime(day, QTime(12, 0, 0)) << u"05/03/2004 12:00:00 pm"_s;
        QTest::newRow("late") << QDateTime(QDate(2004, 12, 31), QTime(23, 59, 59))
                              << u"31/12/2004 11:59:59 pm"_s;
    }

    void logonDateFormat()
    {
        QFETCH(QDateTime, logon);
        QFETCH(QString, shown);
        QCOMPARE(FormatLogonDate(logon), shown);
    }

    // Dave's logon flag is switched off and on, and the administrator's view of active users is
    // read each time. The tree is reused, so the stale row and earlier rows must be gone after
    // each call.
    void activeUsersFollowLogonAndLogoff()
    {
        auto connection = LogOn(u"Dave"_s);
        auto dave = Attach(*connection, u"Dave"_s);
        QTreeWidget list;
        list.setColumnCount(2);
        new QTreeWidgetItem(&list, {u"left over"_s});

        // With Dave taken off, only the administrator remains, logged on in initTestCase.
        dave->LogonUser(false);
        FAdmin->GetActiveUsers(list);
        QCOMPARE(FAdmin->Request().ParamCount(), 0);
        QCOMPARE(Texts(list, 0), QStringList{u"Admin"_s});

        dave->LogonUser(true);
        FAdmin->GetActiveUsers(list);
        const QStringList users = Texts(list, 0);
        // Compared as sets so that the order of rows does not matter.
        QCOMPARE(QSet<QString>(users.cbegin(), users.cend()),
                 (QSet<QString>{u"Admin"_s, u"Dave"_s}));
        // Column 1 holds the logon time. The pattern pins a two-digit hour up to 12, minutes and
        // seconds below 60, and am or pm.
        const QString shown = list.topLevelItem(int(users.indexOf(u"Dave"_s)))->text(1);
        static const QRegularExpression format(
            u"^\\d\\d/\\d\\d/\\d{4} (0\\d|1[0-2]):[0-5]\\d:[0-5]\\d (am|pm)$"_s);
        QVERIFY2(format.match(shown).hasMatch(), qPrintable(shown));
        // Parsed with the C locale so that am and pm read the same on any machine; the logon just
        // made must fall within an hour of now.
        const QDateTime logon = QLocale::c().toDateTime(shown, u"dd/MM/yyyy hh:mm:ss ap"_s);
        QVERIFY2(qAbs(logon.secsTo(QDateTime::currentDateTime())) < 3600, qPrintable(shown));
    }

    void userInGroup_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("member");
        QTest::newRow("admin in Admin") << u"Admin"_s << u"Admin"_s << true;
        QTest::newRow("admin not in Sales") << u"Admin"_s << u"Sales"_s << false;
        QTest::newRow("Carol in Sales") << u"Carol"_s << u"Sales"_s << true;
        QTest::newRow("Carol not in Admin") << u"Carol"_s << u"Admin"_s << false;
    }

    // The user and group must go out as the first two parameters, and mid(0, 2) ignores any
    // further ones. After the answer arrives, the request must not be left active.
    void userInGroup()
    {
        QFETCH(QString, user);
        QFETCH(QString, group);
        QFETCH(bool, member);
        auto connection = user == u"Admin"_s ? std::unique_ptr<TDBConnection>() : LogOn(user);
        auto security = Attach(connection ? *connection : *FAdminConnection, user);
        QCOMPARE(security->UserInGroup(group), member);
        QCOMPARE(ParamTexts(security->Request()).mid(0, 2), (QStringList{user, group}));
        QVERIFY(!security->Request().Active());
    }

    // Each row uses its own user, so a password changed in one row cannot break another row's
    // logon.
    void changePassword_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("warning");
        const QString old = SecurityFixture::Password;
        QTest::newRow("accepted") << u"PwOk"_s << old << u"new-pw"_s << u"new-pw"_s << true
                                  << QString();
        QTest::newRow("wrong old password")
            << u"PwWrongOld"_s << u"guess"_s << u"new-pw"_s << u"new-pw"_s << false
            << u"The old password is not correct."_s;
        QTest::newRow("confirmation differs")
            << u"PwMismatch"_s << old << u"new-pw"_s << u"other-pw"_s << false
            << u"The new password and its confirmation do not match."_s;
    }

    void changePassword()
    {
        QFETCH(QString, user);
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        QFETCH(bool, changed);
        QFETCH(QString, warning);
        auto connection = LogOn(user);
        QVERIFY(connection);
        auto security = Attach(*connection, user);
        // The warning is expected before the call. The test then checks that it was shown exactly
        // once and that no scripted answer was left unused.
        if (!warning.isEmpty())
            FPrompts.Expect(TPromptKind::Warning, warning);
        QCOMPARE(security->ChangePassword(oldPassword, newPassword, confirmation), changed);
        QCOMPARE(FPrompts.ShownTexts(), warning.isEmpty() ? QStringList() : QStringList{warning});
        QCOMPARE(FPrompts.PendingAnswers(), 0);
        // Logging on again shows what the server holds: the new password after a change, the old
        // one otherwise.
        const QString works = changed ? newPassword : SecurityFixture::Password;
        QVERIFY(SecurityFixture::LogOn(FServer, user, works));
    }

    // With all three fields empty, ChangePassword returns false with no prompt and sets no server
    // method, so nothing reaches the unconnected socket. Once a field is filled it does call, and
    // the TDBError surfaces.
    void changePasswordWithNothingTypedSendsNothing()
    {
        // Not connected: a call would throw.
        TDBConnection down;
        TAstaSecurity security(FPrompts);
        security.SetUsername(u"Carol"_s);
        security.SetAstaClientSocket(&down);
        security.AttachConnection();
        QVERIFY(!security.ChangePassword(QString(), QString(), QString()));
        QVERIFY(FPrompts.Shown().isEmpty());
        QVERIFY(security.Request().ServerMethod().isEmpty());
        QVERIFY_THROWS_EXCEPTION(TDBError, security.ChangePassword(QString(), u"x"_s, u"x"_s));
    }

    // One account is made and then taken apart step by step, with each step checked through the
    // server. Zed's password works after AddUser, and memberships are read back after adding and
    // removing. ClearPassword makes an empty password work, and at the end the user and the group
    // are gone from the lists.
    void accountChanges()
    {
        QStringList list;
        FAdmin->AddGroup(u"Crew"_s);
        FAdmin->AddUser(u"Zed"_s, u"zed-pw"_s, u"zed-pw"_s);
        // AddUser sends the name, password and confirmation as three parameters, each typed as
        // text.
        QCOMPARE(ParamTexts(FAdmin->Request()), (QStringList{u"Zed"_s, u"zed-pw"_s, u"zed-pw"_s}));
        for (int i = 0; i < FAdmin->Request().ParamCount(); ++i)
            QCOMPARE(FAdmin->Request().Param(i).Value().Type(), TFieldType::Text);
        QVERIFY(SecurityFixture::LogOn(FServer, u"Zed"_s, u"zed-pw"_s));

        FAdmin->AddUserToGroup(u"Zed"_s, u"Crew"_s);
        FAdmin->AddUserToGroup(u"Zed"_s, u"Sales"_s);
        FAdmin->GetUserGroups(u"Zed"_s, list);
        QCOMPARE(list, (QStringList{u"Crew"_s, u"Sales"_s}));

        FAdmin->RemoveUserFromGroup(u"Zed"_s, u"Crew"_s);
        QListWidget memberOf;
        // ShowUserGroups must drop this stale row when it fills the widget.
        memberOf.addItem(u"left over"_s);
        FAdmin->ShowUserGroups(u"Zed"_s, memberOf);
        QCOMPARE(Texts(memberOf), QStringList{u"Sales"_s});

        FAdmin->RemoveUserFromAllGroups(u"Zed"_s);
        FAdmin->GetUserGroups(u"Zed"_s, list);
        QVERIFY(list.isEmpty());

        FAdmin->ClearPassword(u"Zed"_s);
        QVERIFY(SecurityFixture::LogOn(FServer, u"Zed"_s, QString()));

        FAdmin->DeleteUser(u"Zed"_s);
        // The list still holds earlier results, so GetUserList must replace them for the contains
        // check to mean anything.
        FAdmin->GetUserList(list);
        QVERIFY(!list.contains(u"Zed"_s));
        FAdmin->DeleteGroup(u"Crew"_s);
        FAdmin->GetGroupList(list);
        QVERIFY(!list.contains(u"Crew"_s));
    }

    // Errors raised by the server reach the caller as TDBError carrying the server's message. A
    // user other than the administrator is refused AddGroup, and the group list confirms that
    // nothing was created.
    void serverRefusalsReachTheCaller()
    {
        try {
            FAdmin->DeleteUser(u"Nobody"_s);
            QFAIL("deleting a user that does not exist was accepted");
        } catch (const TDBError& error) {
            QCOMPARE(error.Message(), u"There is no user called Nobody"_s);
        }
        auto connection = LogOn(u"Carol"_s);
        auto carol = Attach(*connection, u"Carol"_s);
        QVERIFY_THROWS_EXCEPTION(TDBError, carol->AddGroup(u"Mine"_s));
        QStringList groups;
        FAdmin->GetGroupList(groups);
        QVERIFY(!groups.contains(u"Mine"_s));
    }

    // Unlike the other queries, group members are fetched by plain SQL with no parameters. The
    // name is upper-cased and each apostrophe doubled inside the quoted literal, so O'Brien's Crew
    // becomes 'O''BRIEN''S CREW'. A group with no members yields an empty list.
    void groupMembers_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("members");
        QTest::newRow("Sales asked as SALES")
            << u"Sales"_s << u"select username from sysusergroup where groupname='SALES'"_s
            << QStringList{u"Carol"_s, u"Dave"_s};
        QTest::newRow("apostrophes")
            << u"O'Brien's Crew"_s
            << u"select username from sysusergroup where groupname='O''BRIEN''S CREW'"_s
            << QStringList{u"Dave"_s};
        QTest::newRow("empty group") << u"Loaders"_s
                                     << u"select username from sysusergroup where "
                                        "groupname='LOADERS'"_s
                                     << QStringList();
    }

    void groupMembers()
    {
        QFETCH(QString, group);
        QFETCH(QString, sql);
        QFETCH(QStringList, members);
        QStringList list = {u"left over"_s};
        FAdmin->GetGroupMembers(group, list);
        // Sql() must hold exactly this one statement.
        QCOMPARE(FAdmin->Request().Sql(), QStringList{sql});
        QCOMPARE(FAdmin->Request().ParamCount(), 0);
        // Sorted because the expected members are listed in alphabetical order.
        list.sort();
        QCOMPARE(list, members);
        // The next server method call works on the same dataset.
        FAdmin->GetUserGroups(u"Dave"_s, list);
        QVERIFY(list.contains(u"Sales"_s));
    }

    // Three states in which LogonUser cannot reach the server: no socket attached, an unconnected
    // socket, and a module the server does not know. In each, both calls must return quietly with
    // no prompt shown.
    void logonUserIgnoresEveryError_data()
    {
        QTest::addColumn<bool>("attached");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("module");
        QTest::newRow("never attached") << false << false << Module;
        QTest::newRow("connection down") << true << false << Module;
        QTest::newRow("server refuses") << true << true << u"NoSuchModule"_s;
    }

    void logonUserIgnoresEveryError()
    {
        QFETCH(bool, attached);
        QFETCH(bool, connected);
        QFETCH(QString, module);
        TDBConnection down;
        TAstaSecurity security(FPrompts);
        security.SetUsername(u"Admin"_s);
        if (attached) {
            security.SetAstaClientSocket(connected ? FAdminConnection.get() : &down);
            security.AttachConnection();
        }
        security.SetServerModule(module);
        security.LogonUser(true);
        security.LogonUser(false);
        QVERIFY(FPrompts.Shown().isEmpty());
        // The same state makes any other call fail.
        QVERIFY_THROWS_EXCEPTION(TDBError, security.UserInGroup(u"Admin"_s));
    }

    // Both checks return true. CheckTableLogon also raises OnAfterLogon with the component itself
    // when a handler is set, and still succeeds when none is.
    void checksOfTheLogonDialog()
    {
        TAstaSecurity security(FPrompts);
        QVERIFY(security.CheckDatabaseLogon());
        TSecurity* sender = nullptr;
        security.OnAfterLogon = [&](TSecurity& raised) { sender = &raised; };
        QVERIFY(security.CheckTableLogon());
        QCOMPARE(sender, &security);
        security.OnAfterLogon = nullptr;
        QVERIFY(security.CheckTableLogon());
    }

    // One row per item identifier, from 1 to 14, with the name and permission value expected for
    // each registered object.
    void registeredObjects_data()
    {
        QTest::addColumn<int>("itemId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("allowed");
        using namespace PermissionObject;
        QTest::newRow("1") << int(CallLogging) << u"Call Logging"_s << 15;
        QTest::newRow("2") << int(Dispatching) << u"Dispatching"_s << 15;
        QTest::newRow("3") << int(Customers) << u"Customers"_s << 15;
        QTest::newRow("4") << int(Drivers) << u"Drivers"_s << 15;
        QTest::newRow("5") << int(Reporting) << u"Reporting"_s << 15;
        QTest::newRow("6") << int(Regulars) << u"Regulars"_s << 15;
        QTest::newRow("7") << int(Zones) << u"Zones"_s << 15;
        QTest::newRow("8") << int(TimeFrames) << u"Time Frames"_s << 15;
        QTest::newRow("9") << int(CustomerInvoices) << u"Customer Invoices"_s << 15;
        QTest::newRow("10") << int(DriverInvoices) << u"Driver Invoices"_s << 15;
        QTest::newRow("11") << int(ViewAllCustomers) << u"View All Customers"_s << 1;
        QTest::newRow("12") << int(CustomerExceptions) << u"Customer Exceptions"_s << 15;
        QTest::newRow("13") << int(DriverRedemptions) << u"Driver Redemptions"_s << 1;
        QTest::newRow("14") << int(CustomerRates) << u"Customer Rates"_s << 3;
    }

    void registeredObjects()
    {
        QFETCH(int, itemId);
        QFETCH(QString, name);
        QFETCH(int, allowed);
        TAstaSecurity security(FPrompts);
        RegisterPermissionItems(security);
        QCOMPARE(security.RegisteredObjects().size(), 14);
        // Objects are numbered from 1 in registration order, so item n sits at index n − 1.
        const TPermissionItem& object = security.RegisteredObjects().at(itemId - 1);
        QCOMPARE(object.ItemID, itemId);
        QCOMPARE(object.Name, name);
        QCOMPARE(object.Permission, allowed);
        QVERIFY(!object.Assigned);
    }

    // The number given to RegisterObject is kept as the permission, while the identifier comes
    // from registration order, starting at 1.
    void registerObjectNumbersFromOne()
    {
        TAstaSecurity security(FPrompts);
        security.RegisterObject(u"First"_s, 0);
        security.RegisterObject(u"Second"_s, 7);
        QCOMPARE(security.RegisteredObjects().at(0).ItemID, 1);
        QCOMPARE(security.RegisteredObjects().at(1).ItemID, 2);
        QCOMPARE(security.RegisteredObjects().at(1).Permission, 7);
    }

    // Loading a file that does not exist leaves ConnectionFileFound false and adds no names.
    // GetConnectionNames appends to what the caller already has rather than clearing it.
    void connectionList()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"connection.dat"_s);
        TAstaSecurity security(FPrompts);
        security.LoadConnections(file);
        QVERIFY(!security.ConnectionFileFound());
        QStringList names = {u"typed"_s};
        security.GetConnectionNames(names);
        QCOMPARE(names, QStringList{u"typed"_s});

        QFile dat(file);
        QVERIFY(dat.open(QIODevice::WriteOnly));
        // A line holding only a name and a blank line add nothing, extra fields after the port do
        // not stop a line being listed, and a repeated name is kept twice. That gives Main, Test
        // and Main after the typed entry.
        dat.write("Main,10.0.0.5,9010,spare\nTest,127.0.0.1\nBackup\n\nMain,10.0.0.6,9020\n");
        dat.close();
        security.LoadConnections(file);
        QVERIFY(security.ConnectionFileFound());
        security.GetConnectionNames(names);
        QCOMPARE(names, (QStringList{u"typed"_s, u"Main"_s, u"Test"_s, u"Main"_s}));
    }

    // The user's list and the system's make one, the user's entries first.
    void connectionListsJoined()
    {
        QTemporaryDir user;
        QTemporaryDir system;
        const QString userFile = user.filePath(u"connection.dat"_s);
        const QString systemFile = system.filePath(u"connection.dat"_s);
        TAstaSecurity security(FPrompts);
        security.LoadConnections(QStringList{userFile, systemFile});
        // Neither file exists yet, so nothing is found and the list is empty.
        QVERIFY(!security.ConnectionFileFound());
        QCOMPARE(security.Connections().Count(), 0);

        QFile dat(systemFile);
        QVERIFY(dat.open(QIODevice::WriteOnly));
        dat.write("Office,10.0.0.5,9010\nMine,10.0.0.9\n");
        dat.close();
        security.LoadConnections(QStringList{userFile, systemFile});
        // One file present is enough for ConnectionFileFound.
        QVERIFY(security.ConnectionFileFound());
        QCOMPARE(security.Connections().Names(), (QStringList{u"Office"_s, u"Mine"_s}));

        QFile own(userFile);
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.write("Mine,127.0.0.1,9100\n");
        own.close();
        security.LoadConnections(QStringList{userFile, systemFile});
        // The user's file now comes first, and both Mine entries are kept.
        QCOMPARE(security.Connections().Names(), (QStringList{u"Mine"_s, u"Office"_s, u"Mine"_s}));
        // ApplyConnection takes the first entry with the chosen name, so the user's Mine wins over
        // the system's.
        security.SetConnection(u"Mine"_s);
        TDBConnection connection;
        security.ApplyConnection(connection);
        QCOMPARE(connection.Host(), u"127.0.0.1"_s);
        QCOMPARE(int(connection.Port()), 9100);
    }

    // Host and port are what the connection must hold afterwards. A line with no port gets 9000. A
    // name that differs in case, or is not listed, leaves the old host and port in place and adds
    // no servers. Every entry with the chosen name becomes a server to try, in file order.
    void applyConnection_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QStringList>("expectedServers"); // the servers tried, in order
        QTest::newRow("first of two Main") << u"Main"_s << u"10.0.0.5"_s << 9010
                                           << QStringList{u"10.0.0.5:9010"_s, u"10.0.0.6:9020"_s};
        QTest::newRow("default port")
            << u"Test"_s << u"127.0.0.1"_s << 9000 << QStringList{u"127.0.0.1:9000"_s};
        QTest::newRow("case matters") << u"main"_s << u"old-host"_s << 1234 << QStringList();
        QTest::newRow("not listed") << u"Elsewhere"_s << u"old-host"_s << 1234 << QStringList();
    }

    void applyConnection()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QStringList, expectedServers);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"connection.dat"_s);
        QFile dat(file);
        QVERIFY(dat.open(QIODevice::WriteOnly));
        dat.write("Main,10.0.0.5,9010,spare\nTest,127.0.0.1\nMain,10.0.0.6,9020\n");
        dat.close();
        TAstaSecurity security(FPrompts);
        security.LoadConnections(file);
        security.SetConnection(chosen);
        TDBConnection connection;
        // Set beforehand so that the rows which match nothing can show the connection was left
        // untouched.
        connection.SetHost(u"old-host"_s);
        connection.SetPort(1234);
        security.ApplyConnection(connection);
        QCOMPARE(connection.Host(), host);
        QCOMPARE(int(connection.Port()), port);
        QStringList servers;
        for (const TDBConnection::TServer& server : connection.Servers())
            servers.append(u"%1:%2"_s.arg(server.Host).arg(server.Port));
        QCOMPARE(servers, expectedServers);
    }
};

// QTEST_MAIN creates the application object that the widgets here need, then runs the test slots.
QTEST_MAIN(TSecurityComponentTest)
#include "tst_security_component.moc"
