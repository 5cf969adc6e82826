// Sessions on kivo-server: an account that is deleted, or whose password is cleared, loses
// its open sessions; failed log-ons are answered ever later, per user and per address,
// while the other sessions are served.

#include "protocol/Frame.h"
#include "protocol/Messages.h"
#include "protocol/ProtocolError.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "tests/fixtures/FixtureRows.h"
#include "tests/fixtures/TestServer.h"

#include <QTcpSocket>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Module = u"AstaDataModule"_s;
const QString Password = u"carol-pw"_s;
constexpr int WaitMs = 15000;

void Fixture(TDatabase& db)
{
    for (const QString& user : {u"Carol"_s, u"Dave"_s})
        FixtureRows::AddUser(db, user, Password);
    // "slow-pw" hashed with half a million rounds: its check takes a second or more.
    TStatement slow(db, u"insert into SysUserList (UserName, Password) values ('Slow', ?)"_s);
    slow.Bind(1, TValue::Text(u"pbkdf2-sha256$500000$c2xvdy11c2VyLXNhbHQxNg==$"
                              "sruf/JwFmyG+y+Fov1FKVdEwWv/k0NJ2jJJj+w0dCTc="_s));
    slow.Execute();
}

// A log-on sent without waiting for its answer.
class TPendingLogon {
public:
    TPendingLogon(quint16 port, const QString& user, const QString& password)
    {
        FSocket.connectToHost(u"127.0.0.1"_s, port);
        if (!FSocket.waitForConnected(WaitMs))
            return;
        QCborMap login;
        login.insert(Msg::Type, Msg::Login);
        login.insert(Msg::Id, 1);
        login.insert(Msg::User, user);
        login.insert(Msg::Password, password);
        login.insert(Msg::Protocol, Msg::ProtocolVersion);
        FSocket.write(Frame::Encode(login));
        FSocket.flush();
    }

    // The answer once it has reached this end.
    std::optional<QCborMap> Answer()
    {
        FSocket.waitForReadyRead(0);
        FReader.Append(FSocket.readAll());
        return FReader.Next();
    }

    // Waits (bounded) for the answer; whether it verified the log-on.
    bool Verified()
    {
        QDeadlineTimer deadline(WaitMs);
        while (!deadline.hasExpired()) {
            if (const auto answer = Answer())
                return answer->value(Msg::Verified).toBool();
            FSocket.waitForReadyRead(100);
        }
        return false;
    }

private:
    QTcpSocket FSocket;
    TFrameReader FReader;
};

TParamList Texts(const QStringList& texts)
{
    TParamList params;
    for (qsizetype i = 0; i < texts.size(); ++i)
        params.append(TParam{QString::number(i), TValue::Text(texts.at(i))});
    return params;
}

// The terminate order the session got, once the server has closed the session too.
QString TerminateText(TProtocolClient& client)
{
    QString text;
    const bool ended = QTest::qWaitFor(
        [&] {
            for (const QCborMap& frame : client.TakeUnsolicited())
                if (frame.value(Msg::Type).toString() == Msg::Terminate)
                    text = frame.value(Msg::Text).toString();
            if (text.isEmpty() && client.IsConnected())
                ServerErrorOf([&] { client.Ping(); });
            return !text.isEmpty() && !client.IsConnected();
        },
        WaitMs);
    return ended ? text : u"still open; told: "_s + text;
}

} // namespace

class TSessionsTest : public QObject {
    Q_OBJECT
private slots:
    void accountChangeEndsSessions_data();
    void accountChangeEndsSessions();
    void failedLogOnsThrottled();
    void throttleCountsPerAddress();
    void passwordCheckDoesNotHoldOthers();
    void logOnsTakeTurns();
};

void TSessionsTest::accountChangeEndsSessions_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("text");
    QTest::newRow("user deleted") << u"DeleteUser"_s
                                  << u"Your user account has been deleted. The program ends."_s;
    QTest::newRow("password cleared")
        << u"ClearPassword"_s
        << u"Your password has been cleared by an administrator. The program ends."_s;
}

void TSessionsTest::accountChangeEndsSessions()
{
    QFETCH(QString, method);
    QFETCH(QString, text);
    TTestServer server;
    server.Prepare(Fixture);
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    auto admin = server.ConnectAdmin();
    auto carol = server.Connect(u"Carol"_s, Password);
    auto carolAgain = server.Connect(u"carol"_s, Password);
    auto dave = server.Connect(u"Dave"_s, Password);

    admin->CallMethod(Module + u'.' + method, Texts({u"Carol"_s}));
    QCOMPARE(TerminateText(*carol), text);
    QCOMPARE(TerminateText(*carolAgain), text);
    QVERIFY(!ServerErrorOf([&] { carol->Query({u"select 1"_s}); }).isEmpty());
    // Other users and the caller go on.
    QCOMPARE(dave->Query({u"select 1"_s}).Rows.size(), 1);
    QCOMPARE(admin->Query({u"select 1"_s}).Rows.size(), 1);
    QVERIFY(!dave->HasUnsolicited());
}

// Per user: the third failure is answered late, others are served meanwhile, the right
// password still works afterwards, and the log names the failures but never a password.
void TSessionsTest::failedLogOnsThrottled()
{
    TTestServer::TOptions options;
    options.LogonDelays = u"0,0,3"_s;
    TTestServer server(options);
    server.Prepare(Fixture);
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    auto admin = server.ConnectAdmin();
    const QString guess = u"guess-%1"_s;

    for (int attempt = 1; attempt <= 2; ++attempt)
        QVERIFY(!TPendingLogon(server.Port(), u"Carol"_s, guess.arg(attempt)).Verified());
    TPendingLogon third(server.Port(), u"carol"_s, guess.arg(3));
    // The answer waits on a timer, not in the event loop: another session is served now.
    QCOMPARE(admin->Query({u"select 1"_s}).Rows.size(), 1);
    QVERIFY(!third.Answer());
    QVERIFY(!third.Verified());
    // The right password is checked once the delay has passed, and clears the count.
    QVERIFY(TPendingLogon(server.Port(), u"Carol"_s, Password).Verified());
    QCOMPARE(server.Connect(u"Carol"_s, Password)->Query({u"select 1"_s}).Rows.size(), 1);

    admin.reset();
    QVERIFY(server.Stop());
    const QString log = server.Log();
    QVERIFY2(log.contains(u"Failed log-on 3 for 'carol' from 127.0.0.1"_s), qPrintable(log));
    QVERIFY2(log.contains(u"answered after 3000 ms"_s), qPrintable(log));
    QVERIFY2(!log.contains(u"guess-"_s), qPrintable(log));
}

// Guessing across user names from one address is slowed as well.
void TSessionsTest::throttleCountsPerAddress()
{
    TTestServer::TOptions options;
    options.LogonDelays = u"0,3"_s;
    TTestServer server(options);
    server.Prepare(Fixture);
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    auto admin = server.ConnectAdmin();
    QVERIFY(!TPendingLogon(server.Port(), u"Carol"_s, u"x"_s).Verified());
    TPendingLogon other(server.Port(), u"Dave"_s, u"y"_s);
    QCOMPARE(admin->Query({u"select 1"_s}).Rows.size(), 1);
    QVERIFY(!other.Answer());
    QVERIFY(!other.Verified());
    admin.reset();
    QVERIFY(server.Stop());
    QVERIFY2(server.Log().contains(u"Failed log-on 2 for 'Dave'"_s), qPrintable(server.Log()));
}

// The password hash is worked out off the server's thread: a long one holds nobody else.
void TSessionsTest::passwordCheckDoesNotHoldOthers()
{
    TTestServer server;
    server.Prepare(Fixture);
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    auto admin = server.ConnectAdmin();
    TPendingLogon slow(server.Port(), u"Slow"_s, u"slow-pw"_s);
    QTest::qWait(50);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(admin->Query({u"select 1"_s}).Rows.size(), 1);
    QVERIFY(!slow.Answer());
    QVERIFY(slow.Verified());
}

// Checks still run one after another: a right password sent straight after two wrong ones
// waits out the delay the second failure set, as if each had been checked in turn.
void TSessionsTest::logOnsTakeTurns()
{
    TTestServer::TOptions options;
    options.LogonDelays = u"0,3"_s;
    TTestServer server(options);
    server.Prepare(Fixture);
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    TPendingLogon first(server.Port(), u"Carol"_s, u"guess-1"_s);
    TPendingLogon second(server.Port(), u"Carol"_s, u"guess-2"_s);
    TPendingLogon right(server.Port(), u"Carol"_s, Password);
    QVERIFY(!first.Verified());
    QTest::qWait(1000);
    QVERIFY(!second.Answer());
    QVERIFY(!right.Answer());
    QVERIFY(!second.Verified());
    QVERIFY(right.Verified());
}

QTEST_GUILESS_MAIN(TSessionsTest)
#include "tst_sessions.moc"
