/*
 * Drives a running server through its client protocol. initTestCase seeds the database with two
 * customers, a clerk with a hashed password and a group membership, and a user whose stored
 * password is empty, then starts the server and opens one Admin session that most slots share.
 * Each slot sends logins, queries or posts and compares the answers, or the error text that
 * ServerErrorOf returns. QtTest runs the slots in declaration order against one database and one
 * Admin session, so later checks depend on what earlier slots left behind. Examples are the
 * customer count of 2 in OneStatementOnly, the membership count of 2 in SecurityTables, and the
 * empty unsolicited queue in NonAdminCannotBroadcast.
 */
#include "protocol/Messages.h"
#include "protocol/ProtocolError.h"
#include "server/db/Database.h"
#include "server/db/PasswordHash.h"
#include "server/db/Statement.h"
#include "tests/fixtures/TestServer.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// Binds id and name instead of splicing them into the SQL, so a name with a quote such as O'Brien
// needs no escaping; Active is always stored as -1.
void AddCustomer(TDatabase& db, const QString& id, const QString& name)
{
    TStatement insert(
        db, u"insert into Customer (CustomerID, CustomerName, Active) values (?, ?, -1)"_s);
    insert.Bind(1, TValue::Text(id));
    insert.Bind(2, TValue::Text(name));
    insert.Execute();
}

} // namespace

class TestServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void Login_data();
    void Login();
    void OldProtocolRefused();
    void RequestBeforeLoginRefused();
    void QueryParameters();
    void MissingParameterIsAnError();
    void OneStatementOnly();
    void PostInsertUpdateDelete();
    void PostDuplicateKeyWritesNothing();
    void PostOfVanishedRowFails();
    void PostNullToYesNoStoresFalse();
    void PostRefusals_data();
    void PostRefusals();
    void SecurityTables_data();
    void SecurityTables();
    void MemoKeepsText();
    void MetaNamesTheDatabase();
    void BroadcastAndTerminateReachOtherSessions();
    void NonAdminCannotBroadcast();
    void UnknownRequestsAnswered();

private:
    // Server process and database, prepared and started once in initTestCase and shared by every
    // slot.
    TTestServer FServer;
    // Admin session opened once the server is up; rows it posts stay in the shared database for
    // the slots that follow.
    std::unique_ptr<TProtocolClient> FAdmin;
};

// Seeding runs inside Prepare's callback before Start, so every row exists before the first client
// connects; if Start fails, the server log becomes the failure message.
void TestServer::initTestCase()
{
    FServer.Prepare([](TDatabase& db) {
        AddCustomer(db, u"ACME"_s, u"Acme Freight"_s);
        AddCustomer(db, u"OBRIEN"_s, u"O'Brien Legal"_s);
        TStatement user(db, u"insert into SysUserList (UserName, Password) values (?, ?)"_s);
        user.Bind(1, TValue::Text(u"clerk"_s));
        // The clerk's password is stored through PasswordHash::Make, so the "other user" login row
        // checks a real hash.
        user.Bind(2, TValue::Text(PasswordHash::Make(u"clerk-pw"_s)));
        user.Execute();
        // The broken user gets an empty Password, which is not a hash; the last Login row expects
        // it never to verify, not even with an empty password.
        db.ExecScript(u"insert into sysusergroup values ('clerk', 'Clerks');"
                      "insert into SysUserList (UserName, Password) values ('broken', '');"_s);
    });
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
    FAdmin = FServer.ConnectAdmin();
}

// The rows check that user names match without regard to case (ADMIN logs on as Admin), that a
// password differing by the case of one letter fails, and that an empty password fails.
void TestServer::Login_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("verified");
    QTest::newRow("right password") << u"Admin"_s << u"admin-secret"_s << true;
    QTest::newRow("user name in other case") << u"ADMIN"_s << u"admin-secret"_s << true;
    QTest::newRow("wrong password") << u"Admin"_s << u"admin-secreT"_s << false;
    QTest::newRow("empty password") << u"Admin"_s << u""_s << false;
    QTest::newRow("unknown user") << u"nobody"_s << u"admin-secret"_s << false;
    QTest::newRow("other user") << u"clerk"_s << u"clerk-pw"_s << true;
    QTest::newRow("stored text that is no hash") << u"broken"_s << u""_s << false;
}

// Each row uses a fresh connection. Every refusal must carry the same message whether the user is
// unknown or the password is wrong, and the same connection must then accept a correct Admin
// login.
void TestServer::Login()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, verified);
    TProtocolClient client;
    QVERIFY(client.ConnectToHost(u"127.0.0.1"_s, FServer.Port()));
    const auto result = client.Login(user, password);
    QCOMPARE(result.Verified, verified);
    if (!verified) {
        QCOMPARE(result.Message, u"Invalid user name or password"_s);
        // The connection stays usable for another try.
        QVERIFY(client.Login(u"Admin"_s, u"admin-secret"_s).Verified);
    }
}

// The login map is built by hand so that Protocol can be 0. The answer must be an unverified login
// whose message mentions the protocol.
void TestServer::OldProtocolRefused()
{
    TProtocolClient client;
    QVERIFY(client.ConnectToHost(u"127.0.0.1"_s, FServer.Port()));
    QCborMap login;
    login.insert(Msg::Type, Msg::Login);
    login.insert(Msg::User, u"Admin"_s);
    login.insert(Msg::Password, u"admin-secret"_s);
    login.insert(Msg::Protocol, 0);
    const QCborMap answer = client.Request(login);
    QCOMPARE(answer.value(Msg::Verified).toBool(), false);
    QVERIFY(answer.value(Msg::Message).toString().contains(u"protocol"_s));
}

// A query sent before login must fail with this exact text. Ping is called outside ServerErrorOf,
// so it must succeed on the same unauthenticated connection.
void TestServer::RequestBeforeLoginRefused()
{
    TProtocolClient client;
    QVERIFY(client.ConnectToHost(u"127.0.0.1"_s, FServer.Port()));
    QCOMPARE(ServerErrorOf([&] { client.Query({u"select * from Customer"_s}); }),
             u"Not logged in: log in before sending requests"_s);
    client.Ping(); // allowed before login
}

// The SQL comes as two lines, and the parameter is written :CUSTOMERID but bound as CustomerId, so
// parameter names must match without regard to case. The column must also report its type Text and
// width 50.
void TestServer::QueryParameters()
{
    const TResultSet result =
        FAdmin->Query({u"select CustomerName from Customer"_s, u"where customerid=:CUSTOMERID"_s},
                      {{u"CustomerId"_s, TValue::Text(u"OBRIEN"_s)}});
    QCOMPARE(result.Rows.size(), 1);
    QCOMPARE(result.Rows[0][0].AsString(), u"O'Brien Legal"_s);
    QCOMPARE(result.Columns[0].Type, TFieldType::Text);
    QCOMPARE(result.Columns[0].Width, 50);
}

// A named parameter with no bound value must fail with this exact message rather than run.
void TestServer::MissingParameterIsAnError()
{
    QCOMPARE(ServerErrorOf([&] {
                 FAdmin->Query({u"select * from Customer where CustomerID=:CustomerID"_s});
             }),
             u"Too few parameters. Expected 1."_s);
}

// Two statements joined by a semicolon must be refused. The count of 2 that follows shows the
// delete never ran.
void TestServer::OneStatementOnly()
{
    QVERIFY(!ServerErrorOf([&] {
                 FAdmin->Query({u"select * from Customer; delete from Customer"_s});
             }).isEmpty());
    QCOMPARE(FAdmin->Query({u"select count(*) from Customer"_s}).Rows[0][0].AsInteger(), 2);
}

// Walks one row through insert, update and delete, checking that table names and key values
// compare without regard to case, and that a key containing a quote survives the round trip.
void TestServer::PostInsertUpdateDelete()
{
    const QStringList keys = {u"CustomerID"_s};
    // Looks the id up through a bound parameter, so the quote in NEW'CO needs no escaping.
    auto count = [&](const QString& id) {
        return FAdmin
            ->Query({u"select count(*) from Customer where CustomerID=:id"_s},
                    {{u"id"_s, TValue::Text(id)}})
            .Rows[0][0]
            .AsInteger();
    };
    // The table is named in lower case; RowsAffected must be exactly 1.
    const TResultSet inserted = FAdmin->Post(u"customer"_s, keys, Msg::OpInsert, {},
                                             {{u"CustomerID"_s, TValue::Text(u"NEW'CO"_s)},
                                              {u"CustomerName"_s, TValue::Text(u"New Co"_s)},
                                              {u"ZoneRate"_s, TValue::Float(2.5)}});
    QCOMPARE(inserted.RowsAffected, 1);
    QCOMPARE(count(u"NEW'CO"_s), 1);
    // The old key goes in the fourth argument and the new values in the last, so the key itself
    // can be renamed; the typed Null clears CustomerName.
    FAdmin->Post(u"Customer"_s, keys, Msg::OpUpdate, {{u"CustomerID"_s, TValue::Text(u"NEW'CO"_s)}},
                 {{u"CustomerID"_s, TValue::Text(u"NEWCO"_s)},
                  {u"CustomerName"_s, TValue::Null(TFieldType::Text)}});
    QCOMPARE(count(u"NEW'CO"_s), 0);
    // ZoneRate still reads 2.5, so the update changed only the columns it was given.
    const TResultSet row =
        FAdmin->Query({u"select CustomerName, ZoneRate from Customer where CustomerID='NEWCO'"_s});
    QVERIFY(row.Rows[0][0].IsNull());
    QCOMPARE(row.Rows[0][1].AsFloat(), 2.5);
    // The key is given as newco in lower case, yet NEWCO must be gone afterwards.
    FAdmin->Post(u"Customer"_s, keys, Msg::OpDelete, {{u"CustomerID"_s, TValue::Text(u"newco"_s)}},
                 {});
    QCOMPARE(count(u"NEWCO"_s), 0);
}

void TestServer::PostDuplicateKeyWritesNothing()
{
    // ACME exists, so inserting acme must collide because keys compare without regard to case.
    const QString message = ServerErrorOf([&] {
        FAdmin->Post(u"Customer"_s, {u"CustomerID"_s}, Msg::OpInsert, {},
                     {{u"CustomerID"_s, TValue::Text(u"acme"_s)},
                      {u"CustomerName"_s, TValue::Text(u"Second Acme"_s)}});
    });
    QVERIFY2(message.contains(u"duplicate values"_s), qPrintable(message));
    // The failed insert must leave the original row and its name untouched.
    const TResultSet rows =
        FAdmin->Query({u"select CustomerName from Customer where CustomerID='ACME'"_s});
    QCOMPARE(rows.Rows.size(), 1);
    QCOMPARE(rows.Rows[0][0].AsString(), u"Acme Freight"_s);
    // The session goes on after the failed transaction.
    QVERIFY(FAdmin->Query({u"select 1"_s}).Rows.size() == 1);
}

// Updating a key that has no row must fail with "not found" rather than report success.
void TestServer::PostOfVanishedRowFails()
{
    const QString message = ServerErrorOf([&] {
        FAdmin->Post(u"Customer"_s, {u"CustomerID"_s}, Msg::OpUpdate,
                     {{u"CustomerID"_s, TValue::Text(u"GONE"_s)}},
                     {{u"CustomerName"_s, TValue::Text(u"x"_s)}});
    });
    QVERIFY2(message.contains(u"not found"_s), qPrintable(message));
}

// A typed null posted to the Bool column Cancelled reads back as false, matching JobAcknowledged,
// which was never posted. The null Small column Status reads back as 0.
void TestServer::PostNullToYesNoStoresFalse()
{
    FAdmin->Post(u"DispatchesToday"_s, {u"JobRef"_s}, Msg::OpInsert, {},
                 {{u"JobRef"_s, TValue::Small(501)},
                  {u"DateIn"_s, TValue::DateTime(46000)},
                  {u"CustomerID"_s, TValue::Text(u"ACME"_s)},
                  {u"Cancelled"_s, TValue::Null(TFieldType::Bool)},
                  {u"Status"_s, TValue::Null(TFieldType::Small)}});
    const TResultSet row = FAdmin->Query(
        {u"select Cancelled, Status, JobAcknowledged from DispatchesToday where JobRef=501"_s});
    QCOMPARE(row.Columns[0].Type, TFieldType::Bool);
    QCOMPARE(row.Rows[0][0], TValue::Bool(false));
    QCOMPARE(row.Rows[0][1].AsInteger(), 0);
    QCOMPARE(row.Rows[0][2], TValue::Bool(false));
    // After the update, exactly one row in the whole table has Cancelled=True.
    FAdmin->Post(u"DispatchesToday"_s, {u"JobRef"_s}, Msg::OpUpdate,
                 {{u"JobRef"_s, TValue::Small(501)}}, {{u"Cancelled"_s, TValue::Bool(true)}});
    QCOMPARE(FAdmin->Query({u"select count(*) from DispatchesToday where Cancelled=True"_s})
                 .Rows[0][0]
                 .AsInteger(),
             1);
}

// Each row tries an insert whose one column is both the key and the value. Unknown tables and
// columns, including a column name holding a double quote, report "does not exist". The user list,
// the membership table and the permission table are refused for Post.
void TestServer::PostRefusals_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown table") << u"NoSuchTable"_s << u"x"_s << u"does not exist"_s;
    QTest::newRow("unknown column") << u"Customer"_s << u"Nope"_s << u"does not exist"_s;
    QTest::newRow("column with a quote") << u"Customer"_s << u"a\"b"_s << u"does not exist"_s;
    QTest::newRow("password table") << u"SysUserList"_s << u"UserName"_s << u"refused"_s;
    QTest::newRow("memberships") << u"sysusergroup"_s << u"username"_s << u"refused"_s;
    QTest::newRow("rights") << u"SysPermission"_s << u"Name"_s << u"refused"_s;
}

// Only a substring of the error is compared, so the rest of the wording may change.
void TestServer::PostRefusals()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, message);
    const QString error = ServerErrorOf([&] {
        FAdmin->Post(table, {column}, Msg::OpInsert, {}, {{column, TValue::Text(u"x"_s)}});
    });
    QVERIFY2(error.contains(message), qPrintable(error));
}

// Memberships may be read but not written. Passwords and rights are refused even inside brackets
// or a subquery, and so are drop, attach and any use of ServerSessions. The last row is added only
// when the server runs on PostgreSQL.
void TestServer::SecurityTables_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("read passwords") << u"select * from SysUserList"_s << false;
    QTest::newRow("read passwords in brackets") << u"select Password from [sysuserlist]"_s << false;
    QTest::newRow("read passwords in a subquery")
        << u"select * from Customer where CustomerID in (select UserName from SysUserList)"_s
        << false;
    QTest::newRow("read rights") << u"select * from SysPermission"_s << false;
    QTest::newRow("read memberships")
        << u"select username from sysusergroup where groupname='ADMIN'"_s << true;
    QTest::newRow("write memberships")
        << u"insert into sysusergroup values ('x', 'Admin')"_s << false;
    QTest::newRow("delete groups") << u"delete from SysGroupList"_s << false;
    QTest::newRow("update rights") << u"update SysPermission set Permission=15"_s << false;
    QTest::newRow("drop passwords") << u"drop table SysUserList"_s << false;
    QTest::newRow("attach a file") << u"attach database '/tmp/x.db' as x"_s << false;
    QTest::newRow("read who is on") << u"select UserName, Peer from ServerSessions"_s << false;
    QTest::newRow("forget who is on") << u"delete from ServerSessions"_s << false;
    QTest::newRow("ordinary table") << u"select * from Customer"_s << true;
    if (FServer.OnPostgres())
        QTest::newRow("the server's own tables") << u"select * from kivo_schema"_s << false;
}

// Allowed SQL must give no error, and refused SQL must say "refused" or "not allowed".
void TestServer::SecurityTables()
{
    QFETCH(QString, sql);
    QFETCH(bool, allowed);
    const QString error = ServerErrorOf([&] { FAdmin->Query({sql}); });
    if (allowed) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
    } else {
        QVERIFY(!error.isEmpty());
        QVERIFY2(error.contains(u"refused"_s) || error.contains(u"not allowed"_s),
                 qPrintable(error));
    }
    // Whatever the row tried, the membership count stays at 2, so a refused insert wrote nothing.
    QCOMPARE(FAdmin->Query({u"select count(*) from sysusergroup"_s}).Rows[0][0].AsInteger(), 2);
}

// A Memo value of 00123 must come back typed Memo with its leading zeros, not turned into a
// number.
void TestServer::MemoKeepsText()
{
    FAdmin->Post(u"rbItem"_s, {u"ItemId"_s}, Msg::OpInsert, {},
                 {{u"ItemId"_s, TValue::Int(1)}, {u"Notes"_s, TValue::Memo(u"00123"_s)}});
    const TResultSet row = FAdmin->Query({u"select Notes from rbItem where ItemId=1"_s});
    QCOMPARE(row.Columns[0].Type, TFieldType::Memo);
    QCOMPARE(row.Rows[0][0].AsString(), u"00123"_s);
}

// Meta answers with a column named Database whose first value starts with the engine name matching
// the backend in use.
void TestServer::MetaNamesTheDatabase()
{
    const TResultSet result = FAdmin->Meta();
    QCOMPARE(result.Columns[0].Name, u"Database"_s);
    QVERIFY(result.Rows[0][0].AsString().startsWith(FServer.OnPostgres() ? u"PostgreSQL "_s
                                                                         : u"SQLite "_s));
}

// Broadcast and Terminate return how many sessions they reached; at least 2 means both this
// session and the other one. Each wait pings the other client and checks its unsolicited queue
// again, for up to 5000 ms.
void TestServer::BroadcastAndTerminateReachOtherSessions()
{
    auto other = FServer.ConnectAdmin();
    QVERIFY(FAdmin->Broadcast(u"Lunch is here"_s) >= 2);
    QTRY_VERIFY_WITH_TIMEOUT((other->Ping(), other->HasUnsolicited()), 5000);
    auto frames = other->TakeUnsolicited();
    // Exactly one frame must arrive, so the broadcast is not delivered twice.
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames[0].value(Msg::Type).toString(), Msg::Broadcast);
    QCOMPARE(frames[0].value(Msg::Text).toString(), u"Lunch is here"_s);
    // Empties the Admin session's own copy, because NonAdminCannotBroadcast expects FAdmin to hold
    // nothing unsolicited.
    FAdmin->TakeUnsolicited();

    // An unknown user reaches no session; the lower-case admin reaches both, so user names match
    // without regard to case.
    QCOMPARE(FAdmin->Terminate(u"nobody"_s, u"Go home"_s), 0);
    QVERIFY(FAdmin->Terminate(u"admin"_s, u"Go home"_s) >= 2);
    QTRY_VERIFY_WITH_TIMEOUT((other->Ping(), other->HasUnsolicited()), 5000);
    frames = other->TakeUnsolicited();
    QCOMPARE(frames[0].value(Msg::Type).toString(), Msg::Terminate);
    QCOMPARE(frames[0].value(Msg::Text).toString(), u"Go home"_s);
    FAdmin->TakeUnsolicited();
}

// The clerk is not a member of Admin, so both calls must give the same refusal, and no frame may
// reach the Admin session.
void TestServer::NonAdminCannotBroadcast()
{
    auto clerk = FServer.Connect(u"clerk"_s, u"clerk-pw"_s);
    const QString refusal = u"Only members of the group Admin may do this"_s;
    QCOMPARE(ServerErrorOf([&] { clerk->Broadcast(u"Hello"_s); }), refusal);
    QCOMPARE(ServerErrorOf([&] { clerk->Terminate(u"Admin"_s, u"Bye"_s); }), refusal);
    QVERIFY(!FAdmin->HasUnsolicited());
}

// An unknown request type, an unknown server method and an unhandled coded message number must
// each get an error answer naming what was not understood.
void TestServer::UnknownRequestsAnswered()
{
    QCborMap request;
    request.insert(Msg::Type, u"dance"_s);
    QVERIFY(ServerErrorOf([&] { FAdmin->Request(request); }).contains(u"Unknown request"_s));
    QVERIFY(ServerErrorOf([&] {
                FAdmin->CallMethod(u"OdbcDM.NoSuchMethod"_s);
            }).contains(u"Unknown server method"_s));
    QCOMPARE(ServerErrorOf([&] { FAdmin->RequestCoded(4242, u""_s); }),
             u"The server does not handle coded message 4242."_s);
}

QTEST_GUILESS_MAIN(TestServer)
#include "tst_server.moc"
