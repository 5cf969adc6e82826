// TDBConnection against a real kivo-server: login, socket errors, a lost server, unasked
// frames from another session, coded messages and the keep-alive ping.
#include "client/data/DBConnection.h"
#include "client/data/DBQuery.h"
#include "tests/fixtures/TestServer.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// The time allowed for each round trip to the real server.
constexpr int WaitMs = 10000;
// The TDBError message expected from any request made without a live connection.
const QString NotConnected = u"No Socket! or Socket Not Active"_s;

// Returns the TDBError message the request throws, or an empty string if it throws none; other
// exceptions pass through.
template <typename F>
QString DBErrorOf(F&& request)
{
    try {
        request();
    } catch (const TDBError& error) {
        return error.Message();
    }
    return {};
}

// A port nothing listens on.
quint16 ClosedPort()
{
    // Unlike DeadPort in the events test, the probe is closed explicitly before the port is
    // returned.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// The signals of a connection in the order they came.
QStringList* Record(TDBConnection& connection)
{
    // The list is on the heap and is deleted when the connection is destroyed, so the pointer is
    // good only while the connection lives. Using the connection as context also cuts the lambdas
    // when it goes.
    auto* events = new QStringList;
    QObject::connect(&connection, &TDBConnection::LoginResult, &connection,
                     [events](bool verified) { events->append(u"login %1"_s.arg(verified)); });
    QObject::connect(
        &connection, &TDBConnection::SocketError, &connection,
        [events](int code, const QString&) { events->append(u"error %1"_s.arg(code)); });
    QObject::connect(&connection, &TDBConnection::Disconnected, &connection,
                     [events] { events->append(u"disconnected"_s); });
    QObject::connect(&connection, &QObject::destroyed, [events] { delete events; });
    return events;
}
} // namespace

class TestDBConnection : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void LoginResultArrivesFromTheEventLoop_data();
    void LoginResultArrivesFromTheEventLoop();
    void ActivateWhileActiveKeepsTheConnection();
    void RefusedConnection();
    void ServersTriedInOrder_data();
    void ServersTriedInOrder();
    void SocketErrorCodes_data();
    void SocketErrorCodes();
    void KilledServer();
    void BroadcastDeliveredAfterTheRequest();
    void Terminate_data();
    void Terminate();
    void CodedMessages_data();
    void CodedMessages();
    void CodedMessagesNeedAConnection();
    void KeepAlivePingKeepsWorking();

private:
    std::unique_ptr<TDBConnection> Connected(quint16 port, const QString& password);
    TTestServer FServer;
};

void TestDBConnection::initTestCase()
{
    FServer.Prepare(nullptr);
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
}

std::unique_ptr<TDBConnection> TestDBConnection::Connected(quint16 port, const QString& password)
{
    auto connection = std::make_unique<TDBConnection>();
    connection->SetHost(u"127.0.0.1"_s);
    connection->SetPort(port);
    connection->SetUserName(u"Admin"_s);
    connection->SetPassword(password);
    QSignalSpy login(connection.get(), &TDBConnection::LoginResult);
    connection->Activate();
    if (!login.wait(WaitMs) || !login.first().first().toBool())
        return nullptr;
    return connection;
}

void TestDBConnection::LoginResultArrivesFromTheEventLoop_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("verified");
    QTest::newRow("accepted") << u"Admin"_s << u"admin-secret"_s << true;
    QTest::newRow("wrong password") << u"Admin"_s << u"admin-wrong"_s << false;
    QTest::newRow("unknown user") << u"nobody"_s << u"admin-secret"_s << false;
}

void TestDBConnection::LoginResultArrivesFromTheEventLoop()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, verified);
    TDBConnection connection;
    connection.SetPort(FServer.Port());
    connection.SetUserName(user);
    connection.SetPassword(password);
    QSignalSpy login(&connection, &TDBConnection::LoginResult);
    QSignalSpy disconnected(&connection, &TDBConnection::Disconnected);
    connection.Activate();
    // Activate does not report the result itself; it arrives later from the event loop.
    QCOMPARE(login.count(), 0);
    QVERIFY(login.wait(WaitMs));
    QCOMPARE(login.count(), 1);
    QCOMPARE(login.first().first().toBool(), verified);
    QCOMPARE(connection.Active(), verified);
    // A rejection leaves the connection inactive with a login message, emits no Disconnected, and
    // makes Client() throw NotConnected.
    QCOMPARE(connection.LoginMessage().isEmpty(), verified);
    QCOMPARE(disconnected.count(), 0);
    if (verified)
        QVERIFY(connection.Client().IsConnected());
    else
        QCOMPARE(DBErrorOf([&] { connection.Client(); }), NotConnected);
}

void TestDBConnection::ServersTriedInOrder_data()
{
    QTest::addColumn<QStringList>("servers"); // "refused", "server"
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("events");
    // "refused" stands for a held port with nothing listening on it, "server" for the shared
    // server.
    QTest::addColumn<int>("reached"); // the index of the server Host and Port name at the end
    // A refused server is passed over without any event; a rejected login stands and does not move
    // on to the next server.
    QTest::newRow("one refused, the next logs on")
        << QStringList{u"refused"_s, u"server"_s} << u"admin-secret"_s << QStringList{u"login 1"_s}
        << 1;
    QTest::newRow("the first answers") << QStringList{u"server"_s, u"refused"_s}
                                       << u"admin-secret"_s << QStringList{u"login 1"_s} << 0;
    QTest::newRow("a rejection stands") << QStringList{u"server"_s, u"refused"_s}
                                        << u"admin-wrong"_s << QStringList{u"login 0"_s} << 0;
    // When no server answers, only the last server's error and disconnect are reported, and Port
    // ends at that server.
    QTest::newRow("none reached: the last one's failure only")
        << QStringList{u"refused"_s, u"refused"_s} << u"admin-secret"_s
        << QStringList{u"error 10061"_s, u"disconnected"_s} << 1;
}

void TestDBConnection::ServersTriedInOrder()
{
    QFETCH(QStringList, servers);
    QFETCH(QString, password);
    QFETCH(QStringList, events);
    QFETCH(int, reached);
    // One held port serves every "refused" entry.
    TPortHold refusing;
    QList<TDBConnection::TServer> list;
    for (const QString& server : servers)
        list.append({u"127.0.0.1"_s, server == u"server"_s ? FServer.Port() : refusing.Port(), {}});
    TDBConnection connection;
    const QStringList* seen = Record(connection);
    connection.SetServers(list);
    // SetServers sets Port to the first server's port before any attempt.
    QCOMPARE(connection.Port(), list.first().Port);
    connection.SetUserName(u"Admin"_s);
    connection.SetPassword(password);
    connection.Activate();
    QTRY_COMPARE_WITH_TIMEOUT(seen->size(), events.size(), WaitMs);
    // After the expected count is reached, a short wait catches any extra late event before the
    // comparison.
    QTest::qWait(50);
    QCOMPARE(*seen, events);
    QCOMPARE(connection.Port(), list.at(reached).Port);
    QCOMPARE(connection.Servers().size(), servers.size());
    // An address set alone is one server again.
    connection.SetHost(u"127.0.0.1"_s);
    QVERIFY(connection.Servers().isEmpty());
}

void TestDBConnection::ActivateWhileActiveKeepsTheConnection()
{
    auto connection = Connected(FServer.Port(), FServer.Options().AdminPassword);
    QVERIFY(connection);
    TDBQuery query(connection.get());
    query.SetSql({u"select 1 as One"_s});
    QSignalSpy login(connection.get(), &TDBConnection::LoginResult);
    QSignalSpy disconnected(connection.get(), &TDBConnection::Disconnected);
    TProtocolClient* client = &connection->Client();
    // Activate on an active connection emits nothing and keeps the same client, and the query
    // still runs.
    connection->Activate();
    QCoreApplication::processEvents();
    QCOMPARE(login.count(), 0);
    QCOMPARE(disconnected.count(), 0);
    QCOMPARE(&connection->Client(), client);
    query.Open();
    QCOMPARE(query.FieldByName(u"one"_s).AsInteger(), 1);
}

void TestDBConnection::RefusedConnection()
{
    TDBConnection connection;
    connection.SetPort(ClosedPort());
    connection.SetUserName(u"Admin"_s);
    QStringList* events = Record(connection);
    QSignalSpy errors(&connection, &TDBConnection::SocketError);
    connection.Activate();
    // Nothing is emitted during Activate itself; the error and then the disconnect come from the
    // event loop.
    QVERIFY(events->isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(events->size(), 2, WaitMs);
    QCOMPARE(*events, QStringList({u"error 10061"_s, u"disconnected"_s}));
    QVERIFY(!errors.first().at(1).toString().isEmpty());
    QVERIFY(!connection.Active());
    QCOMPARE(DBErrorOf([&] { connection.Client(); }), NotConnected);
}

void TestDBConnection::SocketErrorCodes_data()
{
    QTest::addColumn<QAbstractSocket::SocketError>("error");
    QTest::addColumn<int>("code");
    QTest::newRow("refused") << QAbstractSocket::ConnectionRefusedError << 10061;
    QTest::newRow("closed by the server") << QAbstractSocket::RemoteHostClosedError << 10054;
    QTest::newRow("timed out") << QAbstractSocket::SocketTimeoutError << 10060;
    QTest::newRow("host not found") << QAbstractSocket::HostNotFoundError << 11001;
    // Any socket error without a code of its own maps to 10000.
    QTest::newRow("anything else") << QAbstractSocket::NetworkError << 10000;
}

void TestDBConnection::SocketErrorCodes()
{
    QFETCH(QAbstractSocket::SocketError, error);
    QFETCH(int, code);
    QCOMPARE(TDBConnection::SocketErrorCode(error), code);
}

void TestDBConnection::KilledServer()
{
    // This test has its own server, so killing it leaves the shared server running.
    TTestServer server;
    server.Prepare(nullptr);
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    auto connection = Connected(server.Port(), server.Options().AdminPassword);
    QVERIFY(connection);
    QStringList* events = Record(*connection);
    server.Kill();
    // A killed server gives only a disconnect, without a socket error.
    QTRY_COMPARE_WITH_TIMEOUT(events->size(), 1, WaitMs);
    QCOMPARE(events->first(), u"disconnected"_s);
    QVERIFY(!connection->Active());

    TDBQuery query(connection.get());
    query.SetSql({u"select 1 as One"_s});
    // Later requests and coded messages throw NotConnected, and no further signal is emitted.
    QCOMPARE(DBErrorOf([&] { query.Open(); }), NotConnected);
    QCOMPARE(DBErrorOf([&] { query.ExecSql(); }), NotConnected);
    QCOMPARE(DBErrorOf([&] { connection->SendCodedMessage(1007, QString()); }), NotConnected);
    QCoreApplication::processEvents();
    QCOMPARE(*events, QStringList{u"disconnected"_s});
}

void TestDBConnection::BroadcastDeliveredAfterTheRequest()
{
    auto connection = Connected(FServer.Port(), FServer.Options().AdminPassword);
    QVERIFY(connection);
    // inRequest is true only while Open blocks, so the handler fails if the broadcast is delivered
    // during the request.
    bool inRequest = false;
    QStringList texts;
    connect(connection.get(), &TDBConnection::Broadcast, this, [&](const QString& text) {
        QVERIFY(!inRequest);
        texts.append(text);
    });
    auto admin = FServer.ConnectAdmin();
    QVERIFY(admin->Broadcast(u"Invoices are ready"_s) >= 1);
    // The broadcast reaches the socket while this request waits for its answer.
    TDBQuery query(connection.get());
    query.SetSql({u"select 1 as One"_s});
    inRequest = true;
    query.Open();
    inRequest = false;
    // The broadcast waits until the request has returned and is then delivered from the event
    // loop.
    QVERIFY(texts.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(texts, QStringList{u"Invoices are ready"_s}, WaitMs);
}

void TestDBConnection::Terminate_data()
{
    QTest::addColumn<bool>("handled");
    QTest::newRow("handled: stays connected") << true;
    QTest::newRow("unhandled: closes") << false;
}

void TestDBConnection::Terminate()
{
    QFETCH(bool, handled);
    auto connection = Connected(FServer.Port(), FServer.Options().AdminPassword);
    QVERIFY(connection);
    QStringList texts;
    connect(connection.get(), &TDBConnection::Terminate, this,
            [&](const QString& text, bool* done) {
                texts.append(text);
                *done = handled;
            });
    QSignalSpy disconnected(connection.get(), &TDBConnection::Disconnected);
    auto admin = FServer.ConnectAdmin();
    QVERIFY(admin->Terminate(u"Admin"_s, u"The office closes now"_s) >= 1);
    QTRY_COMPARE_WITH_TIMEOUT(texts, QStringList{u"The office closes now"_s}, WaitMs);
    QCOMPARE(connection->Active(), handled);
    QCOMPARE(disconnected.count(), handled ? 0 : 1);
    if (!handled)
        QCOMPARE(DBErrorOf([&] { connection->Client(); }), NotConnected);
}

void TestDBConnection::CodedMessages_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("error");
    // With a reply expected, 5001 and 9999 throw their error text and 1007 throws none; in every
    // row reply stays empty.
    QTest::newRow("5001 for a missing report: an error, not an empty reply")
        << 5001 << u"There is no report item 7"_s;
    QTest::newRow("1007 dispatches, nothing to reply") << 1007 << QString();
    QTest::newRow("9999 refused without the password")
        << 9999 << u"Restart refused: the password is not correct"_s;
}

void TestDBConnection::CodedMessages()
{
    QFETCH(int, code);
    QFETCH(QString, error);
    auto connection = Connected(FServer.Port(), FServer.Options().AdminPassword);
    QVERIFY(connection);
    TParamList params;
    TDBConnection::FastAdd(params, TValue::Int(7));
    TDBConnection::FastAdd(params, TValue::Text(u"x"_s));
    // FastAdd names each parameter after its position, starting at 0, so the second is FastAdd1.
    QCOMPARE(params[1].Name, u"FastAdd1"_s);
    TParamList reply;
    QCOMPARE(DBErrorOf([&] { reply = connection->SendCodedParamListWithReply(code, params); }),
             error);
    QVERIFY(reply.isEmpty());
    // Fire and forget: the answers that come later are dropped, the next request unharmed.
    connection->SendCodedMessage(code, QString());
    // These sends do not wait for the answers; the query after them must still get its own result.
    connection->SendCodedParamList(code, params);
    TDBQuery query(connection.get());
    query.SetSql({u"select 2 as Two"_s});
    query.Open();
    QCOMPARE(query.FieldByName(u"Two"_s).AsInteger(), 2);
    QVERIFY(connection->Active());
}

void TestDBConnection::CodedMessagesNeedAConnection()
{
    TDBConnection connection;
    // A connection never activated refuses all three kinds of coded send.
    QCOMPARE(DBErrorOf([&] { connection.SendCodedMessage(1004, QString()); }), NotConnected);
    QCOMPARE(DBErrorOf([&] { connection.SendCodedParamList(1005, {}); }), NotConnected);
    QCOMPARE(DBErrorOf([&] { connection.SendCodedParamListWithReply(5001, {}); }), NotConnected);
}

void TestDBConnection::KeepAlivePingKeepsWorking()
{
    auto connection = Connected(FServer.Port(), FServer.Options().AdminPassword);
    QVERIFY(connection);
    QSignalSpy disconnected(connection.get(), &TDBConnection::Disconnected);
    QSignalSpy broadcasts(connection.get(), &TDBConnection::Broadcast);
    QSignalSpy pings(connection.get(), &TDBConnection::PingAnswered);
    // With a 5 ms keep-alive, pings run between the query reopens of each 10 ms round, and the
    // broadcast at round 10 comes mixed in with them.
    connection->SetKeepAliveMs(5);
    TDBQuery query(connection.get());
    query.SetSql({u"select 3 as Three"_s});
    auto admin = FServer.ConnectAdmin();
    // Pings, requests and an unasked frame interleave without disturbing each other.
    for (int round = 0; round < 20; ++round) {
        QTest::qWait(10);
        query.Close();
        query.Open();
        QCOMPARE(query.FieldByName(u"Three"_s).AsInteger(), 3);
        if (round == 10)
            admin->Broadcast(u"Still there?"_s);
    }
    QTRY_COMPARE_WITH_TIMEOUT(broadcasts.count(), 1, WaitMs);
    // The timer really pinged, more than once, between the requests.
    QTRY_VERIFY_WITH_TIMEOUT(pings.count() >= 2, WaitMs);
    QVERIFY(connection->Active());
    QCOMPARE(disconnected.count(), 0);
}

QTEST_MAIN(TestDBConnection)
#include "tst_dbconnection.moc"
