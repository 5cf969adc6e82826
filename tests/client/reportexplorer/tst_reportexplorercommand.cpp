// `kivo --report-explorer` as a person starts it: the real program against a real
// kivo-server; members of Admin get the window, everyone else a refusal and status 1.
#include "tests/fixtures/FixtureRows.h"
#include "tests/fixtures/TestServer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Each test runs the client program as its own process, so only its exit status, exit code and
// standard error are observed.
class TestReportExplorerCommand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void refused_data();
    void refused();
    void adminGetsTheWindow();

private:
    void Start(QProcess& kivo, const QString& user, const QString& password);

    // Started once in initTestCase and used by every test, which connects to its port on
    // 127.0.0.1.
    TTestServer FServer;
    // Serves as both the XDG config and runtime directory of the started client, in place of those
    // of the account running the tests.
    QTemporaryDir FDir;
};

void TestReportExplorerCommand::initTestCase()
{
    // Prepare is called before Start so the clerk account, which is not in Admin, is written
    // before the server comes up.
    FServer.Prepare([](TDatabase& db) { FixtureRows::AddUser(db, u"clerk"_s, u"clerk-pw"_s); });
    // On failure the server's log is printed as the message.
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
}

void TestReportExplorerCommand::Start(QProcess& kivo, const QString& user, const QString& password)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The password reaches the client through the environment; the command line carries only the
    // user name.
    environment.insert(u"KIVO_PASSWORD"_s, password);
    // The offscreen platform lets the client open its window with no display.
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"XDG_CONFIG_HOME"_s, FDir.path());
    environment.insert(u"XDG_RUNTIME_DIR"_s, FDir.path());
    kivo.setProcessEnvironment(environment);
    // KIVO_CLIENT_BIN is a macro holding the path of the client program.
    kivo.start(QString::fromUtf8(KIVO_CLIENT_BIN),
               {u"--report-explorer"_s, u"--connection"_s, u"127.0.0.1:%1"_s.arg(FServer.Port()),
                u"--user"_s, user});
}

void TestReportExplorerCommand::refused_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not a member of Admin")
        << u"clerk"_s << u"clerk-pw"_s
        << u"Only members of Admin may open the report explorer; clerk is not one."_s;
    QTest::newRow("wrong password")
        << u"Admin"_s << u"wrong"_s << u"The server refused the logon of Admin"_s;
}

void TestReportExplorerCommand::refused()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, reason);
    QProcess kivo;
    Start(kivo, user, password);
    // A refused start must end the process by itself, within 60 seconds.
    QVERIFY(kivo.waitForFinished(60000));
    QCOMPARE(kivo.exitStatus(), QProcess::NormalExit);
    // Both refusals end with code 1, so only the reason text, matched as a substring of standard
    // error, tells them apart.
    QCOMPARE(kivo.exitCode(), 1);
    const QString errors = QString::fromUtf8(kivo.readAllStandardError());
    QVERIFY2(errors.contains(reason), qPrintable(errors));
}

void TestReportExplorerCommand::adminGetsTheWindow()
{
    QProcess kivo;
    Start(kivo, u"Admin"_s, FServer.Options().AdminPassword);
    // The window stays until it is closed.
    QVERIFY(!kivo.waitForFinished(8000));
    QCOMPARE(kivo.state(), QProcess::Running);
    // Killed, not closed; standard error is read afterwards and must not mention Admin, so neither
    // refusal message was written.
    kivo.kill();
    kivo.waitForFinished(10000);
    const QString errors = QString::fromUtf8(kivo.readAllStandardError());
    QVERIFY2(!errors.contains(u"Admin"_s), qPrintable(errors));
}

QTEST_GUILESS_MAIN(TestReportExplorerCommand)
#include "tst_reportexplorercommand.moc"
