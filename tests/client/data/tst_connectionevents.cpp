// How the data module answers the connection's events: login results, lost connections,
// socket errors, broadcasts and terminate orders, against a real kivo-server.
#include "client/data/ConnectionHost.h"
#include "client/data/MainData.h"
#include "tests/client/data/AdminLogOn.h"
#include "tests/fixtures/ScriptedPrompts.h"
#include "tests/fixtures/TestServer.h"

#include <QTcpServer>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The time allowed for a real server to answer; each wait ends as soon as its condition holds.
constexpr int WaitMs = 30000;

// The main window's side of the connection events, as a record of the calls made.
class TRecordingHost : public IConnectionHost {
public:
    // When a test sets IsConnecting, the module is expected neither to show an error box nor to
    // retry (noBoxDuringLogon, noRetryDuringLogon).
    bool Connecting() const override { return IsConnecting; }
    // Always reports success and first runs DuringLogon, so a test can pump events while the
    // module is still inside this call.
    bool ConnectAndLogon() override
    {
        Calls << u"ConnectAndLogon"_s;
        if (DuringLogon)
            DuringLogon();
        return true;
    }
    void SetConnectionState(bool offline) override
    {
        Calls << (offline ? u"Offline"_s : u"Online"_s);
    }
    void ShowMainWindow() override { Calls << u"ShowMainWindow"_s; }
    void EndProgram() override { Calls << u"EndProgram"_s; }

    bool IsConnecting = false;
    QStringList Calls;
    // Runs inside ConnectAndLogon, as the modal logon dialog would.
    std::function<void()> DuringLogon;
};

// The exact error box text for a refused connection to loopback on the given port.
QString RefusedText(quint16 port)
{
    return u"Error 10061: Connection refused. Verify that a server is available at 127.0.0.1 on "
           "Port: %1"_s.arg(port);
}

// A loopback port nobody listens on.
quint16 DeadPort()
{
    // Listening on port 0 takes a free port; the probe is closed when it goes out of scope, so
    // nothing listens on the port returned.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class TestConnectionEvents : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loginResults_data();
    void loginResults();
    void serverLogin_data();
    void serverLogin();
    void refusedConnectionShowsBoxThenLogon();
    void socketErrorText_data();
    void socketErrorText();
    void noBoxDuringLogon();
    void twoErrorsInQuickSuccessionShowOneBox();
    void broadcast_data();
    void broadcast();
    void terminateShowsTextAndEndsProgram();
    void reconnectsWhenServerReturns();
    void retriesAreBoundedThenFreshLogon();
    void retryLeavesWorkingConnectionAlone();
    void noRetryDuringLogon();

private:
    void PointAtDeadPort();
    // For tests whose number of boxes depends on timing: prompts are recorded, not scripted.
    void UseUnscriptedPrompts();

    TTestServer FServer;
    std::unique_ptr<TScriptedPrompts> FPrompts;
    std::unique_ptr<TMainData> FData;
    TRecordingHost FHost;
    QStringList FUnscripted;
};

void TestConnectionEvents::initTestCase()
{
    // One server is shared by every test in this class.
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
}

void TestConnectionEvents::init()
{
    // The prompts are made before TMainData, which is given them; FHost is reset so each test's
    // Calls start empty.
    FPrompts = std::make_unique<TScriptedPrompts>();
    FData = std::make_unique<TMainData>(*FPrompts);
    FHost = {};
    FData->SetHost(&FHost);
}

void TestConnectionEvents::cleanup()
{
    // FData goes first because it was built on *FPrompts.
    FData.reset();
    FPrompts.reset();
}

void TestConnectionEvents::UseUnscriptedPrompts()
{
    // FData is dropped before its prompts are replaced, for the same reason. The new prompts hand
    // each message to the lambda without needing an Expect, so any number of boxes is accepted.
    FData.reset();
    FPrompts = std::make_unique<TScriptedPrompts>(
        [this](const QString& message) { FUnscripted << message; });
    FData = std::make_unique<TMainData>(*FPrompts);
    FData->SetHost(&FHost);
}

void TestConnectionEvents::PointAtDeadPort()
{
    // No password is set; the connection is refused before any login could be checked.
    FData->DBConnection.SetHost(u"127.0.0.1"_s);
    FData->DBConnection.SetPort(DeadPort());
    FData->DBConnection.SetUserName(u"Admin"_s);
}

void TestConnectionEvents::loginResults_data()
{
    QTest::addColumn<QList<bool>>("results");
    QTest::addColumn<QStringList>("calls");
    // An accepted login leads to Online, then ShowMainWindow; a rejection leads to another
    // ConnectAndLogon, until a rejection at the third attempt or later leads to EndProgram.
    const QStringList online = {u"Online"_s, u"ShowMainWindow"_s};
    const QString logon = u"ConnectAndLogon"_s;
    const QString end = u"EndProgram"_s;
    QTest::newRow("accepted") << QList<bool>{true} << online;
    QTest::newRow("rejected") << QList<bool>{false} << QStringList{logon};
    QTest::newRow("two rejections") << QList<bool>{false, false} << QStringList{logon, logon};
    QTest::newRow("third rejected")
        << QList<bool>{false, false, false} << QStringList{logon, logon, end};
    QTest::newRow("third rejected after two accepted")
        << QList<bool>{true, true, false} << online + online + QStringList{end};
    QTest::newRow("third accepted")
        << QList<bool>{false, false, true} << QStringList{logon, logon} + online;
    // After three accepted logins the fourth result, a rejection, ends the program: the attempt
    // count only grows.
    QTest::newRow("count never reset")
        << QList<bool>{true, true, true, false} << online + online + online + QStringList{end};
}

void TestConnectionEvents::loginResults()
{
    QFETCH(QList<bool>, results);
    QFETCH(QStringList, calls);
    // The results are emitted directly, with no server, and LoginAttempts must equal their number.
    for (bool verified : results)
        emit FData->DBConnection.LoginResult(verified);
    QCOMPARE(FHost.Calls, calls);
    QCOMPARE(FData->LoginAttempts(), results.size());
}

void TestConnectionEvents::serverLogin_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("right password")
        << FServer.Options().AdminPassword << QStringList{u"Online"_s, u"ShowMainWindow"_s};
    QTest::newRow("wrong password") << u"not-the-password"_s << QStringList{u"ConnectAndLogon"_s};
}

void TestConnectionEvents::serverLogin()
{
    QFETCH(QString, password);
    QFETCH(QStringList, calls);
    TDBConnection& connection = FData->DBConnection;
    connection.SetPort(FServer.Port());
    connection.SetUserName(u"Admin"_s);
    connection.SetPassword(password);
    // A wrong password leads to one more logon call and no box; the scripted prompts must stay
    // empty.
    QSignalSpy login(&connection, &TDBConnection::LoginResult);
    connection.Activate();
    QVERIFY(login.wait(WaitMs));
    QCOMPARE(FHost.Calls, calls);
    QCOMPARE(FData->LoginAttempts(), 1);
    QVERIFY(FPrompts->Shown().isEmpty());
}

// A refused connection: the box, then a fresh logon; the loss shows as offline.
void TestConnectionEvents::refusedConnectionShowsBoxThenLogon()
{
    PointAtDeadPort();
    // The box is scripted first; the host then sees ConnectAndLogon from the error report, and
    // Offline once Disconnected arrives.
    FPrompts->Expect(TPromptKind::Error, RefusedText(FData->DBConnection.Port()));
    QSignalSpy lost(&FData->DBConnection, &TDBConnection::Disconnected);
    FData->DBConnection.Activate();
    QVERIFY(lost.wait(WaitMs));
    QCOMPARE(FHost.Calls, (QStringList{u"ConnectAndLogon"_s, u"Offline"_s}));
    // Offline starts Timer1 at one second, and ReportingError is cleared once the report is done.
    QVERIFY(FData->Timer1.isActive());
    QCOMPARE(FData->Timer1.interval(), 1000);
    QVERIFY(!FData->ReportingError());
}

void TestConnectionEvents::socketErrorText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // Only a refusal (10061) has its own wording; the other codes share this text, prefixed with
    // "Error <code>: ". The socket's own text is not shown.
    const QString other = u"Error connecting to server. Verify that a server is available at "
                          "kivo.example on Port: 9100"_s;
    QTest::newRow("refused") << 10061
                             << u"Error 10061: Connection refused. Verify that a server is "
                                "available at kivo.example on Port: 9100"_s;
    QTest::newRow("reset") << 10054 << u"Error 10054: "_s + other;
    QTest::newRow("host not found") << 11001 << u"Error 11001: "_s + other;
}

void TestConnectionEvents::socketErrorText()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    FData->DBConnection.SetHost(u"kivo.example"_s);
    FData->DBConnection.SetPort(9100);
    FPrompts->Expect(TPromptKind::Error, text);
    // Only SocketError is emitted, with no Disconnected, so the host sees the logon call but no
    // Offline.
    emit FData->DBConnection.SocketError(code, u"socket text"_s);
    QCOMPARE(FHost.Calls, QStringList{u"ConnectAndLogon"_s});
}

void TestConnectionEvents::noBoxDuringLogon()
{
    PointAtDeadPort();
    // While the host is connecting, a refused connection shows no box and asks for no logon; only
    // the loss is passed on.
    FHost.IsConnecting = true;
    QSignalSpy lost(&FData->DBConnection, &TDBConnection::Disconnected);
    FData->DBConnection.Activate();
    QVERIFY(lost.wait(WaitMs));
    QCOMPARE(FHost.Calls, QStringList{u"Offline"_s});
    QVERIFY(FPrompts->Shown().isEmpty());
}

// The second error arrives while the first is still being reported (its logon dialog runs
// the event loop) and is dropped.
void TestConnectionEvents::twoErrorsInQuickSuccessionShowOneBox()
{
    PointAtDeadPort();
    // Pumping posted events inside the logon call lets the second refusal arrive while the first
    // is still being reported; ReportingError drops it.
    FHost.DuringLogon = [] { QCoreApplication::sendPostedEvents(); };
    FPrompts->Expect(TPromptKind::Error, RefusedText(FData->DBConnection.Port()));
    QSignalSpy errors(&FData->DBConnection, &TDBConnection::SocketError);
    FData->DBConnection.Activate();
    FData->DBConnection.Activate();
    QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 2, WaitMs);
    QCOMPARE(FHost.Calls.count(u"ConnectAndLogon"_s), 1);
    QCOMPARE(FPrompts->Shown().size(), 1);
}

void TestConnectionEvents::broadcast_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");
    // Exactly the texts Error1 to Error5 are swallowed; a different case, Error6 or a trailing
    // space are shown as information boxes.
    for (int i = 1; i <= 5; ++i)
        QTest::addRow("Error%d", i) << u"Error%1"_s.arg(i) << false;
    QTest::newRow("other case") << u"error3"_s << true;
    QTest::newRow("Error6") << u"Error6"_s << true;
    QTest::newRow("trailing space") << u"Error3 "_s << true;
    QTest::newRow("invoices done") << u"Customer invoices have been generated."_s << true;
}

void TestConnectionEvents::broadcast()
{
    QFETCH(QString, text);
    QFETCH(bool, shown);
    QVERIFY(LogOnAdmin(FData->DBConnection, FServer));
    // Expect is set only for texts that must be shown.
    if (shown)
        FPrompts->Expect(TPromptKind::Information, text);
    QSignalSpy received(&FData->DBConnection, &TDBConnection::Broadcast);
    // Another session's admin sends the broadcast through the server; the host's calls must not
    // change beyond the logon.
    FServer.ConnectAdmin()->Broadcast(text);
    QVERIFY(received.wait(WaitMs));
    QCOMPARE(received.constFirst().constFirst().toString(), text);
    QCOMPARE(FHost.Calls, (QStringList{u"Online"_s, u"ShowMainWindow"_s}));
}

void TestConnectionEvents::terminateShowsTextAndEndsProgram()
{
    QVERIFY(LogOnAdmin(FData->DBConnection, FServer));
    const QString text = u"The server is closing for maintenance"_s;
    FPrompts->Expect(TPromptKind::Information, text);
    QSignalSpy lost(&FData->DBConnection, &TDBConnection::Disconnected);
    // The terminate order shows its text, ends the program and leaves the connection inactive,
    // with no reconnect timer running.
    FServer.ConnectAdmin()->Terminate(u"Admin"_s, text);
    QVERIFY(lost.wait(WaitMs));
    QCOMPARE(FHost.Calls, (QStringList{u"Online"_s, u"ShowMainWindow"_s, u"EndProgram"_s}));
    QVERIFY(!FData->DBConnection.Active());
    QVERIFY(!FData->Timer1.isActive());
}

// The server goes away after a good logon and comes back on the same port: the retries
// report the refusal, and the connection is taken up again once the server listens.
void TestConnectionEvents::reconnectsWhenServerReturns()
{
    // The port stays this test's while no server listens on it.
    const TPortHold hold;
    // A port of 0 would mean the hold failed, and the two servers could not share a port.
    const quint16 port = hold.Port();
    QVERIFY(port != 0);
    TTestServer::TOptions samePort;
    samePort.ListenPort = port;
    TTestServer first(samePort);
    QVERIFY2(first.Start(), qPrintable(first.Log()));
    QCOMPARE(first.Port(), port);
    // The number of refusal boxes depends on timing, so the prompts are only recorded; Calls are
    // cleared after the logon so only what follows the loss is checked.
    UseUnscriptedPrompts();
    QVERIFY(LogOnAdmin(FData->DBConnection, first));
    FHost.Calls.clear();

    first.Stop();
    QTRY_VERIFY_WITH_TIMEOUT(FHost.Calls.contains(u"Offline"_s), WaitMs);
    QVERIFY(FData->Timer1.isActive());
    // A failed retry reports the refusal, and that report calls ConnectAndLogon.
    QTRY_VERIFY_WITH_TIMEOUT(FHost.Calls.contains(u"ConnectAndLogon"_s), WaitMs);

    TTestServer second(samePort);
    QVERIFY2(second.Start(), qPrintable(second.Log()));
    // A retry against the second server takes the connection up again: Online and ShowMainWindow
    // come last, Timer1 stops and the try count returns to 0.
    QTRY_VERIFY_WITH_TIMEOUT(FData->DBConnection.Active(), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(FHost.Calls.last(), u"ShowMainWindow"_s, WaitMs);
    QCOMPARE(FHost.Calls.at(FHost.Calls.size() - 2), u"Online"_s);
    QVERIFY(!FData->Timer1.isActive());
    QCOMPARE(FData->ReconnectTries(), 0);
    QVERIFY(!FPrompts->Shown().isEmpty());
    // Every box shown during the outage is the refusal text for this port.
    for (const TShownPrompt& shown : FPrompts->Shown()) {
        QCOMPARE(shown.Kind, TPromptKind::Error);
        QCOMPARE(shown.Text, RefusedText(port));
    }
    // A query against the Area table proves the retaken connection works.
    FData->tbGeneric.SetSql({u"select count(*) as Areas from Area"_s});
    FData->tbGeneric.Open();
    QVERIFY(FData->tbGeneric.Active());
}

// With the server gone for good the retries stop after the limit and a fresh logon runs.
void TestConnectionEvents::retriesAreBoundedThenFreshLogon()
{
    UseUnscriptedPrompts();
    PointAtDeadPort();
    // Quicker ticks; the interval is not what is under test here.
    FData->Timer1.setInterval(10);
    // Emitting Disconnected directly starts the retry timer without any real loss.
    emit FData->DBConnection.Disconnected();
    QVERIFY(FData->Timer1.isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!FData->Timer1.isActive(), WaitMs);
    // Leaves time for late events before counting.
    QTest::qWait(50);
    QCOMPARE(FData->ReconnectTries(), 0);
    // One refusal box per try, each followed by a logon call, plus a final fresh logon once the
    // limit is hit; that logon is the last call.
    QCOMPARE(FPrompts->Shown().size(), TMainData::ReconnectLimit);
    QCOMPARE(FHost.Calls.count(u"ConnectAndLogon"_s), TMainData::ReconnectLimit + 1);
    QCOMPARE(FHost.Calls.last(), u"ConnectAndLogon"_s);
}

void TestConnectionEvents::retryLeavesWorkingConnectionAlone()
{
    QVERIFY(LogOnAdmin(FData->DBConnection, FServer));
    QSignalSpy login(&FData->DBConnection, &TDBConnection::LoginResult);
    QSignalSpy errors(&FData->DBConnection, &TDBConnection::SocketError);
    // A tick on a live connection stops the timer and does nothing else: no login, no socket
    // error, and the try count stays 0.
    FData->Timer1.start();
    FData->OnReconnectTimer();
    QCoreApplication::processEvents();
    QVERIFY(!FData->Timer1.isActive());
    QCOMPARE(login.size(), 0);
    QCOMPARE(errors.size(), 0);
    QCOMPARE(FData->ReconnectTries(), 0);
    QVERIFY(FData->DBConnection.Active());
    FData->tbArea.Open();
    QVERIFY(FData->tbArea.Active());
}

void TestConnectionEvents::noRetryDuringLogon()
{
    PointAtDeadPort();
    FHost.IsConnecting = true;
    QSignalSpy errors(&FData->DBConnection, &TDBConnection::SocketError);
    // While the host is connecting, the tick makes no attempt: no socket error and no host call.
    FData->OnReconnectTimer();
    QCoreApplication::processEvents();
    QCOMPARE(errors.size(), 0);
    QCOMPARE(FData->ReconnectTries(), 0);
    QVERIFY(FHost.Calls.isEmpty());
}

QTEST_MAIN(TestConnectionEvents)
#include "tst_connectionevents.moc"
