// The main window against a real demo server: the logon sequence, the buttons the rights
// allow, the commands, the quick search and the dialogs of its menus.

#include "client/analysis/AnalysisFrame.h"
#include "client/calllogging/CallLoggingFrame.h"
#include "client/data/MainData.h"
#include "client/dispatch/DispatchingFrame.h"
#include "client/framework/BaseFrame.h"
#include "client/framework/DBGrid.h"
#include "client/framework/DBGridModel.h"
#include "client/framework/GenericMDIChildForm.h"
#include "client/invoicing/DateBox.h"
#include "client/jobs/Job.h"
#include "client/search/SearchResultList.h"
#include "client/security/LogonDlg.h"
#include "client/shell/About.h"
#include "client/shell/ButtonBar.h"
#include "client/shell/CheckUpdate.h"
#include "client/shell/Icons.h"
#include "client/shell/MainShell.h"
#include "client/shell/Options.h"
#include "client/shell/StatusPanel.h"
#include "client/shell/WindowPlacement.h"
#include "protocol/DateNumber.h"
#include "tests/client/shell/ShellRun.h"
#include "tests/client/shell/TestHttpServer.h"
#include "tests/fixtures/ScriptedPrompts.h"
#include "tests/fixtures/TestCertificates.h"
#include "tests/fixtures/TestServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The upper bound, in milliseconds, for every wait on a server, a reconnect or an HTTP check in
// these tests.
constexpr int WaitMs = 30000;

// A work screen with nothing on it.
class TPlainFrame : public TBaseFrame {
    Q_OBJECT
public:
    // Q_INVOKABLE makes the constructor callable through the meta-object. The tests pass
    // TPlainFrame::staticMetaObject to OpenWorkScreen.
    Q_INVOKABLE TPlainFrame(IMainShell& shell, QWidget* parent = nullptr)
        : TBaseFrame(shell, parent)
    {}
    void Initialise() override
    {
        // The base class's Initialise runs first, then the caption is set.
        TBaseFrame::Initialise();
        SetCaption(u"Plain"_s);
    }
};

// Looks up a menu bar entry and then one of its items, both by exact text including the &
// mnemonic. The first match wins, and nullptr comes back if either the menu or the item is
// missing.
QAction* MenuAction(TMainShell& shell, const QString& menuCaption, const QString& itemCaption)
{
    for (QAction* menuAction : shell.menuBar()->actions()) {
        // Bar actions without a submenu are skipped, so a plain action with the same text is never
        // searched.
        if (menuAction->text() != menuCaption || !menuAction->menu())
            continue;
        for (QAction* item : menuAction->menu()->actions()) {
            if (item->text() == itemCaption)
                return item;
        }
    }
    return nullptr;
}

// An information page offering the version, with a setup script and its digest.
QByteArray UpdatePage(const QString& version, const QString& download = {},
                      const QByteArray& setup = {})
{
    // The digest is the SHA-256 of the setup bytes, written as lowercase hex. The checker can
    // compare it with the downloaded file.
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(setup, QCryptographicHash::Sha256).toHex());
    // The page carries product, version, download path and digest in four META tags, filled in by
    // arg in that order.
    return uR"(<META NAME="mxProduct" CONTENT="Kivo">
<META NAME="mxVersion" CONTENT="%1">
<META NAME="mxDownload" CONTENT="%2">
<META NAME="mxSHA256" CONTENT="%3">)"_s.arg(version, download, digest)
        .toUtf8();
}

} // namespace

// Tests of the main window against live test servers. One demo server, started in initTestCase,
// serves most tests, and each test gets a new folder for settings and connection lists. Tests that
// need their own servers start them locally.
class TestMainShell : public QObject {
    Q_OBJECT

private slots:
    // A single demo server for the whole class, so that not every test starts its own server
    // process.
    void initTestCase();
    // A new temporary folder before each test. Replacing the old one deletes it, so settings and
    // connection.dat never carry over from one test to the next.
    void init();

    void logonAccepted();
    void logonRejectedThenAccepted();
    void thirdRejectionEndsTheProgram();
    void cancelledLogonEndsTheProgram();
    void connectionText_data();
    void connectionText();
    void commandLineConnectionFillsTheBox_data();
    void commandLineConnectionFillsTheBox();
    void systemListJoinsTheUsersOwn();
    void tlsConnectionOfTheList_data();
    void tlsConnectionOfTheList();
    void severalServersOfOneName_data();
    void severalServersOfOneName();
    void noServerOfTheNameAnswers_data();
    void noServerOfTheNameAnswers();
    void rejectedLogonIsNotPassedOn();
    void reconnectGoesThroughTheServersAgain();
    void testConnectionTurnsTheStatusRed_data();
    void testConnectionTurnsTheStatusRed();
    void buttons_data();
    void buttons();
    void securityMenu_data();
    void securityMenu();
    void adminEntryWithTheServerGone();
    void quickSearch_data();
    void quickSearch();
    void quickSearchHistoryIgnoresCase();
    void singleCustomerRowOpensNothing();
    void defaultCustomer();
    void oneWindowPerScreenClass();
    void buttonOpensItsScreen_data();
    void buttonOpensItsScreen();
    void newWithNoWindowOpensCallLogging();
    void analysisDoubleClickOpensTheArchivedJob();
    void jobSaveFollowsTheUsersRights_data();
    void jobSaveFollowsTheUsersRights();
    void boardFollowsTheUsersRights_data();
    void boardFollowsTheUsersRights();
    void restartServer_data();
    void restartServer();
    void restartWithThePasswordGoesOfflineAndBack();
    void icons();
    void menuOpensDialog_data();
    void menuOpensDialog();
    void menuCheckForUpdate();
    void startUpUpdateCheckIsSilent();
    void updateStartedEndsTheProgram();
    void helpTopicsOpensTheActiveScreensPage_data();
    void helpTopicsOpensTheActiveScreensPage();
    void f1InADialogOpensItsPage_data();
    void f1InADialogOpensItsPage();
    void f1InTheLogonOpensItsPage();
    void placementSurvivesARestart_data();
    void placementSurvivesARestart();
    void placementOffEveryMonitorIsPulledBack();
    void onScreen_data();
    void onScreen();

private:
    // Address is a host:port text for the shared server, in the form a user would type into the
    // logon box.
    QString Address() const { return u"127.0.0.1:%1"_s.arg(FServer->Port()); }
    // Admin gets the server's admin password. Every other user gets the demo password.
    QString PasswordOf(const QString& user) const;
    // connection.dat of the run's folder.
    bool WriteConnectionList(const QStringList& lines) const;
    // Starts both servers and lists them, in this order, as the connection "Office".
    bool StartOffice(TTestServer& first, TTestServer& second) const;
    // Logs the run on as the user through its logon dialog and waits for the main window.
    bool LogOn(TShellRun& run, const QString& user);
    // A job number the quick search then finds exactly once.
    QString SingleJobRef();

    // FServer outlives every test and is released only when the test object goes.
    std::unique_ptr<TTestServer> FServer;
    // FFolder holds the current test's temporary folder and is replaced by init before each test.
    std::unique_ptr<QTemporaryDir> FFolder;
};

void TestMainShell::initTestCase()
{
    TTestServer::TOptions options;
    options.Demo = true;
    FServer = std::make_unique<TTestServer>(options);
    // On failure, the server's log becomes the test message.
    QVERIFY2(FServer->Start(), qPrintable(FServer->Log()));
}

void TestMainShell::init()
{
    FFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(FFolder->isValid());
}

QString TestMainShell::PasswordOf(const QString& user) const
{
    // Any user name other than Admin is treated as a demo user.
    return user == u"Admin"_s ? FServer->Options().AdminPassword : FServer->Options().DemoPassword;
}

bool TestMainShell::WriteConnectionList(const QStringList& lines) const
{
    QFile list(FFolder->filePath(u"connection.dat"_s));
    // Each entry goes on its own line, with a final newline. The call returns false if the file
    // cannot be opened or nothing was written.
    return list.open(QIODevice::WriteOnly | QIODevice::Text) &&
           list.write((lines.join(u'\n') + u'\n').toUtf8()) > 0;
}

bool TestMainShell::StartOffice(TTestServer& first, TTestServer& second) const
{
    // The servers start in order, and the first failure stops the loop with that server's log
    // written as a warning.
    for (TTestServer* server : {&first, &second}) {
        if (!server->Start()) {
            qWarning("%s", qPrintable(server->Log()));
            return false;
        }
    }
    // Both entries carry the name Office, first then second. The tests below rely on this order to
    // tell which server answered.
    return WriteConnectionList(
        {u"Office,127.0.0.1,%1"_s.arg(first.Port()), u"Office,127.0.0.1,%1"_s.arg(second.Port())});
}

bool TestMainShell::LogOn(TShellRun& run, const QString& user)
{
    // The answer is queued before the wait. The logon dialog opens while the event loop runs and
    // takes it from run.Prompts.
    ScriptLogon(run.Prompts, user, PasswordOf(user), Address());
    // Waiting only for Online is not enough, because the window is shown after the connection is
    // made.
    return QTest::qWaitFor([&] { return run.Shell.Online() && run.Shell.isVisible(); }, WaitMs);
}

QString TestMainShell::SingleJobRef()
{
    // Numbers start again every day: the archive's jobs of today's last number go.
    auto admin = FServer->ConnectAdmin();
    // Reads the highest job number among today's jobs.
    const TResultSet last = admin->Query({u"select max(JobRef) as Last from DispatchesToday"_s});
    const QString ref = last.Rows.at(0).at(0).AsString();
    // The archive can hold a job with the same number from another day. Deleting it leaves the
    // number in only one table.
    admin->Exec({u"delete from DispatchesOld where JobRef = "_s + ref});
    // Runs the same quick search the program uses, by job number and with no user filter, to
    // confirm that the number now finds one row.
    const TResultSet found = admin->CallMethod(
        u"OdbcDM.QuickSearch"_s, {{u"SearchText"_s, TValue::Text(ref), TParamDir::In},
                                  {u"FindType"_s, TValue::Text(u"JobRef"_s), TParamDir::In},
                                  {u"UserName"_s, TValue::Text({}), TParamDir::In}});
    // An empty result makes the caller's check on the text fail instead of searching for the wrong
    // job.
    return found.Rows.size() == 1 ? ref : QString();
}

void TestMainShell::logonAccepted()
{
    TShellRun run(*FFolder);
    // The main window stays hidden until the logon succeeds.
    QVERIFY(!run.Shell.isVisible());
    QVERIFY(LogOn(run, u"Admin"_s));
    TMainShell& shell = run.Shell;
    QCOMPARE(shell.windowTitle(), u"Kivo"_s);
    QVERIFY(shell.windowState().testFlag(Qt::WindowMaximized));
    // The MDI area's background is the colour with red 0x33, green 0x66 and blue 0x99.
    QCOMPARE(shell.MdiArea->background().color(), QColor(0x33, 0x66, 0x99));
    // StatusPanel0 shows the host and the user, and StatusPanel1 shows the online state.
    QCOMPARE(shell.StatusPanel0->Text(), u"Connected to 127.0.0.1 as Admin"_s);
    QCOMPARE(shell.StatusPanel1->Text(), u"Working Online"_s);
    QCOMPARE(shell.ConnectImageName(), u"ONLINE"_s);
    QVERIFY(!shell.Connecting());
    QCOMPARE(shell.LogonDialog().ServerModule(), u"AstaDataModule"_s);
    // One accepted logon counts as exactly one login attempt.
    QCOMPARE(run.Data.LoginAttempts(), 1);
    QVERIFY(!shell.Ended());
}

void TestMainShell::logonRejectedThenAccepted()
{
    TShellRun run(*FFolder);
    // The first queued answer carries a wrong password. LogOn then queues the right one, so the
    // dialog is shown twice.
    ScriptLogon(run.Prompts, u"Admin"_s, u"wrong"_s, Address());
    QVERIFY(LogOn(run, u"Admin"_s));
    QCOMPARE(run.Data.LoginAttempts(), 2);
    QCOMPARE(run.Prompts.Shown().size(), 2);
}

void TestMainShell::thirdRejectionEndsTheProgram()
{
    TShellRun run(*FFolder);
    QSignalSpy ended(&run.Shell, &TMainShell::EndRequested);
    // All three wrong answers are queued up front. After the third rejection, the shell ends by
    // itself, without a fourth dialog.
    for (int attempt = 0; attempt < 3; ++attempt)
        ScriptLogon(run.Prompts, u"Admin"_s, u"wrong"_s, Address());
    QTRY_VERIFY_WITH_TIMEOUT(run.Shell.Ended(), WaitMs);
    // EndRequested must be emitted exactly once, even though ending is reached through the logon
    // failures.
    QCOMPARE(ended.count(), 1);
    QCOMPARE(run.Data.LoginAttempts(), 3);
    QVERIFY(!run.Shell.isVisible());
}

void TestMainShell::cancelledLogonEndsTheProgram()
{
    TShellRun run(*FFolder);
    QSignalSpy ended(&run.Shell, &TMainShell::EndRequested);
    // The last argument false scripts a cancelled dialog, and no password is given.
    ScriptLogon(run.Prompts, u"Admin"_s, {}, Address(), false);
    QTRY_VERIFY_WITH_TIMEOUT(run.Shell.Ended(), WaitMs);
    QCOMPARE(ended.count(), 1);
    // After a cancel, the shell is neither still connecting nor left with an active database
    // connection.
    QVERIFY(!run.Shell.Connecting());
    QVERIFY(!run.Data.DBConnection.Active());
}

void TestMainShell::connectionText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("portSetting");
    // port 0 means the connection is expected on the shared server's port. A non-zero port is the
    // exact port expected.
    QTest::addColumn<int>("port");           // 0: the server's
    QTest::addColumn<QString>("storedPort"); // empty: the server's
    // The typed port wins over the Port setting "1".
    QTest::newRow("host:port") << u"127.0.0.1:%1"_s << u"1"_s << 0 << QString();
    // With no port typed, the port comes from the Port setting, which holds the server's port.
    QTest::newRow("host alone takes the Port setting")
        << u"127.0.0.1"_s << u"%1"_s << 0 << QString();
    // "abc" is not a number, so the connection is set to port 9000 while PortText keeps the typed
    // "abc".
    QTest::newRow("port not a number") << u"127.0.0.1:abc"_s << u"%1"_s << 9000 << u"abc"_s;
}

void TestMainShell::connectionText()
{
    QFETCH(QString, typed);
    QFETCH(QString, portSetting);
    QFETCH(int, port);
    QFETCH(QString, storedPort);
    const QString serverPort = QString::number(FServer->Port());
    // %1 can only be filled in at run time, because the shared server's port is chosen when it
    // starts.
    typed.replace(u"%1"_s, serverPort);
    portSetting.replace(u"%1"_s, serverPort);
    {
        TSettings settings(FFolder->filePath(u"Kivo.ini"_s));
        settings.DatabaseSettings().Port = portSetting;
        settings.Write();
    }
    TShellRun run(*FFolder);
    // With Timer1 stopped, the test makes the connect and logon itself through ConnectAndLogon,
    // and the result can be checked at once.
    run.Shell.Timer1.stop();
    ScriptLogon(run.Prompts, u"Admin"_s, PasswordOf(u"Admin"_s), typed);
    QVERIFY(run.Shell.ConnectAndLogon());
    QCOMPARE(run.Data.DBConnection.Host(), u"127.0.0.1"_s);
    QCOMPARE(run.Data.DBConnection.Port(), port ? port : FServer->Port());
    QCOMPARE(run.Shell.ConnectionName(), u"127.0.0.1"_s);
    // In the "abc" row, nothing is expected to listen on 9000, so the test stops after the stored
    // port text and does not wait for a logon.
    if (port) {
        QCOMPARE(run.Shell.PortText(), storedPort);
        return;
    }
    // The settings file is written only once the logon is through, so the test waits for Online
    // before reading it back.
    QTRY_VERIFY_WITH_TIMEOUT(run.Shell.Online(), WaitMs);
    TSettings stored(FFolder->filePath(u"Kivo.ini"_s));
    stored.Read();
    QCOMPARE(stored.DatabaseSettings().Connection, u"127.0.0.1"_s);
    // The stored port is the one actually used, even when the typed text had none.
    QCOMPARE(stored.DatabaseSettings().Port, serverPort);
    QCOMPARE(stored.DatabaseSettings().UserName, u"Admin"_s);
}

void TestMainShell::commandLineConnectionFillsTheBox_data()
{
    // An empty list means no connection.dat is written at all. The second row lists only an
    // unrelated connection.
    QTest::addColumn<QStringList>("listed"); // lines of connection.dat; none: no file
    QTest::newRow("no connection list") << QStringList();
    QTest::newRow("a list without it") << QStringList{u"Head office,10.0.0.5,9010"_s};
}

void TestMainShell::commandLineConnectionFillsTheBox()
{
    QFETCH(QStringList, listed);
    if (!listed.isEmpty()) {
        QFile list(FFolder->filePath(u"connection.dat"_s));
        QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Text));
        list.write((listed.join(u'\n') + u'\n').toUtf8());
    }
    TShellRun run(*FFolder);
    // As `kivo --connection 127.0.0.1:PORT --user Admin` starts.
    run.Shell.PresetLogon(Address(), u"Admin"_s);
    QString shown;
    QString user;
    run.Prompts.AnswerDialog<TLogonForm>([&](TLogonForm& form) {
        // The box and user field are read inside the handler, while the dialog is open and before
        // the handler accepts it.
        shown = form.Database->currentText();
        user = form.edUserName->text();
        form.edPassword->setText(PasswordOf(u"Admin"_s));
        return int(QDialog::Accepted);
    });
    QTRY_VERIFY_WITH_TIMEOUT(run.Shell.Online(), WaitMs);
    QCOMPARE(shown, Address());
    QCOMPARE(user, u"Admin"_s);
    QCOMPARE(run.Data.DBConnection.Host(), u"127.0.0.1"_s);
    QCOMPARE(run.Data.DBConnection.Port(), FServer->Port());
    // The preset connection is used on the first try, whether or not connection.dat lists it.
    QCOMPARE(run.Data.LoginAttempts(), 1);
}

void TestMainShell::tlsConnectionOfTheList_data()
{
    // authority chooses which certificate the list entry names. "ca" issued the server's
    // certificate and "stranger-ca" did not.
    QTest::addColumn<QString>("authority"); // the one the list names for the connection
    QTest::addColumn<QString>("refusal");   // empty: the logon goes through
    QTest::newRow("the office's authority") << u"ca"_s << QString();
    // With the wrong authority, the verification error is shown in full, after the error number
    // 10900.
    QTest::newRow("an authority that did not issue it")
        << u"stranger-ca"_s
        << u"Error 10900: The certificate of 127.0.0.1 cannot be trusted: The issuer certificate "
           "of a locally looked up certificate could not be found; No certificates could be "
           "verified"_s;
}

void TestMainShell::tlsConnectionOfTheList()
{
    QFETCH(QString, authority);
    QFETCH(QString, refusal);
    TTestCertificates certificates;
    QVERIFY2(certificates.Make(), qPrintable(certificates.Error()));
    TTestServer::TOptions options;
    options.ExtraArguments = certificates.ServerArguments();
    TTestServer server(options);
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    QFile list(FFolder->filePath(u"connection.dat"_s));
    QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Text));
    // The entry's fields are name, host, port, an empty fourth field, the tls marker and the
    // authority's certificate.
    list.write(u"Secure office,127.0.0.1,%1,,tls,%2\n"_s.arg(server.Port())
                   .arg(certificates.Certificate(authority))
                   .toUtf8());
    // The file is closed so its contents are written before the shell reads the list.
    list.close();

    TShellRun run(*FFolder);
    ScriptLogon(run.Prompts, u"Admin"_s, options.AdminPassword, u"Secure office"_s);
    if (refusal.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(run.Shell.Online(), WaitMs);
        // A successful logon through this entry leaves TLS on for the connection.
        QVERIFY(run.Data.DBConnection.Tls().Enabled);
        QCOMPARE(run.Shell.StatusPanel0->Text(), u"Connected to Secure office as Admin"_s);
        QVERIFY(run.Prompts.ShownTexts().filter(u"Error"_s).isEmpty());
        return;
    }
    // Told why, then asked again; the user gives up.
    run.Prompts.Expect(TPromptKind::Error, refusal);
    ScriptLogon(run.Prompts, u"Admin"_s, {}, u"Secure office"_s, false);
    QTRY_VERIFY_WITH_TIMEOUT(run.Shell.Ended(), WaitMs);
    // Zero pending answers shows that both the error and the second dialog were actually shown.
    QCOMPARE(run.Prompts.PendingAnswers(), 0);
    QVERIFY(!run.Shell.Online());
}

void TestMainShell::severalServersOfOneName_data()
{
    // false lists a port where nothing accepts first. true lists a TLS server whose certificate
    // the entry's authority did not issue.
    QTest::addColumn<bool>("untrusted"); // the first server's certificate, else nobody listens
    QTest::newRow("first refuses") << false;
    QTest::newRow("first's certificate not trusted") << true;
}

// The first server cannot be reached: the second is logged on to, and the status bar says so.
void TestMainShell::severalServersOfOneName()
{
    QFETCH(bool, untrusted);
    TPortHold refusing;
    TTestCertificates certificates;
    // optional keeps the TLS server unbuilt in the first row. emplace builds it only when needed,
    // and it lives until the test ends.
    std::optional<TTestServer> secure;
    // first is the entry for the held port. In the untrusted row it is replaced by the TLS entry.
    QString first = u"Office,127.0.0.1,%1"_s.arg(refusing.Port());
    if (untrusted) {
        QVERIFY2(certificates.Make(), qPrintable(certificates.Error()));
        TTestServer::TOptions options;
        options.ExtraArguments = certificates.ServerArguments();
        secure.emplace(options);
        QVERIFY2(secure->Start(), qPrintable(secure->Log()));
        first = u"Office,127.0.0.1,%1,,tls,%2"_s.arg(secure->Port())
                    .arg(certificates.Certificate(u"stranger-ca"_s));
    }
    // The shared demo server is second under the same name and is the one expected to take the
    // logon.
    QVERIFY(WriteConnectionList({first, u"Office,127.0.0.1,%1"_s.arg(FServer->Port())}));

    TShellRun run(*FFolder);
    ScriptLogon(run.Prompts, u"Admin"_s, PasswordOf(u"Admin"_s), u"Office"_s);
    QTRY_VERIFY_WITH_TIMEOUT(run.Shell.Online() && run.Shell.isVisible(), WaitMs);
    // The second entry's port is in use and TLS is off, so the failed first server left no setting
    // behind.
    QCOMPARE(run.Data.DBConnection.Port(), FServer->Port());
    QVERIFY(!run.Data.DBConnection.Tls().Enabled);
    // With several servers under one name, the status bar adds the host:port of the one that
    // answered.
    QCOMPARE(run.Shell.StatusPanel0->Text(),
             u"Connected to Office (127.0.0.1:%1) as Admin"_s.arg(FServer->Port()));
    QCOMPARE(run.Shell.ConnectionName(), u"Office"_s);
    // A server that cannot be reached does not count as a login attempt.
    QCOMPARE(run.Data.LoginAttempts(), 1);
    // No error is shown when a later server of the name succeeds.
    QVERIFY(run.Prompts.ShownTexts().filter(u"Error"_s).isEmpty());
    // The name is kept, not the server that answered.
    TSettings stored(FFolder->filePath(u"Kivo.ini"_s));
    stored.Read();
    QCOMPARE(stored.DatabaseSettings().Connection, u"Office"_s);
}

void TestMainShell::noServerOfTheNameAnswers_data()
{
    QTest::addColumn<int>("servers");
    QTest::newRow("one server") << 1;
    QTest::newRow("two servers") << 2;
}

// Only the last server's failure is told, as it is told of a connection of one server.
void TestMainShell::noServerOfTheNameAnswers()
{
    QFETCH(int, servers);
    // Both held ports have nothing accepting on them. The two-server row lists both under the name
    // Office.
    TPortHold first;
    TPortHold second;
    QStringList lines{u"Office,127.0.0.1,%1"_s.arg(first.Port())};
    if (servers == 2)
        lines.append(u"Office,127.0.0.1,%1"_s.arg(second.Port()));
    QVERIFY(WriteConnectionList(lines));
    // The error names the last server tried: the second in the two-server row, otherwise the only
    // one.
    const quint16 last = servers == 2 ? second.Port() : first.Port();

    TShellRun run(*FFolder);
    ScriptLogon(run.Prompts, u"Admin"_s, PasswordOf(u"Admin"_s), u"Office"_s);
    // Only one error is expected, naming the last port, and PendingAnswers must reach 0.
    run.Prompts.Expect(
        TPromptKind::Error,
        u"Error 10061: Connection refused. Verify that a server is available at 127.0.0.1 on "
        "Port: %1"_s.arg(last));
    ScriptLogon(run.Prompts, u"Admin"_s, {}, u"Office"_s, false);
    QTRY_VERIFY_WITH_TIMEOUT(run.Shell.Ended(), WaitMs);
    QCOMPARE(run.Prompts.PendingAnswers(), 0);
    QVERIFY(!run.Shell.Online());
    // Without a connection, the status bar gives the name and user without a host:port.
    QCOMPARE(run.Shell.StatusPanel0->Text(), u"Connected to Office as Admin"_s);
}

// A server that answers the log-on, even with a rejection, is the one: the next is not tried.
void TestMainShell::rejectedLogonIsNotPassedOn()
{
    // Default-built servers, not demo ones, whose Options supply the admin password used below.
    TTestServer first;
    TTestServer second;
    QVERIFY(StartOffice(first, second));

    TShellRun run(*FFolder);
    // The first answer is wrong, so the first server rejects the logon, and the dialog is answered
    // again below.
    ScriptLogon(run.Prompts, u"Admin"_s, u"wrong"_s, u"Office"_s);
    quint16 rejectedBy = 0;
    run.Prompts.AnswerDialog<TLogonForm>([&](TLogonForm& form) {
        // The connection's port is read when the dialog opens the second time. That port is the
        // server that gave the rejection.
        rejectedBy = run.Data.DBConnection.Port();
        form.edUserName->setText(u"Admin"_s);
        form.edPassword->setText(first.Options().AdminPassword);
        form.Database->setEditText(u"Office"_s);
        return int(QDialog::Accepted);
    });
    QTRY_VERIFY_WITH_TIMEOUT(run.Shell.Online(), WaitMs);
    // The rejection came from the first server, and the second logon went to it as well.
    QCOMPARE(rejectedBy, first.Port());
    QCOMPARE(run.Data.LoginAttempts(), 2);
    QCOMPARE(run.Shell.StatusPanel0->Text(),
             u"Connected to Office (127.0.0.1:%1) as Admin"_s.arg(first.Port()));
    QVERIFY(run.Prompts.ShownTexts().filter(u"Error"_s).isEmpty());
    // The second server is stopped before its log is read.
    second.Stop();
    // No connection was ever made to the second server.
    QVERIFY2(!second.Log().contains(u"Connection from"_s), qPrintable(second.Log()));
}

// A lost connection is taken up again by the first server of the name that answers.
void TestMainShell::reconnectGoesThroughTheServersAgain()
{
    TTestServer first;
    TTestServer second;
    QVERIFY(StartOffice(first, second));

    TShellRun run(*FFolder);
    ScriptLogon(run.Prompts, u"Admin"_s, first.Options().AdminPassword, u"Office"_s);
    QTRY_VERIFY_WITH_TIMEOUT(run.Shell.Online(), WaitMs);
    QCOMPARE(run.Shell.StatusPanel0->Text(),
             u"Connected to Office (127.0.0.1:%1) as Admin"_s.arg(first.Port()));
    QSignalSpy lost(&run.Data.DBConnection, &TDBConnection::Disconnected);
    // Killing the first server ends its process, so the connection is lost without a logoff.
    first.Kill();
    QVERIFY(lost.wait(WaitMs));
    QVERIFY(!run.Shell.Online());
    // While offline, the status bar falls back to the name alone.
    QCOMPARE(run.Shell.StatusPanel0->Text(), u"Connected to Office as Admin"_s);
    // Without a logon dialog: the data module's reconnect finds the second server.
    QTRY_VERIFY_WITH_TIMEOUT(run.Shell.Online(), WaitMs);
    // The reconnect went through the list again and landed on the second server.
    QCOMPARE(run.Data.DBConnection.Port(), second.Port());
    QCOMPARE(run.Shell.StatusPanel0->Text(),
             u"Connected to Office (127.0.0.1:%1) as Admin"_s.arg(second.Port()));
    // No prompt was shown and none was waiting, so the reconnect needed no user action.
    QCOMPARE(run.Prompts.PendingAnswers(), 0);
    QVERIFY(run.Prompts.ShownTexts().filter(u"Error"_s).isEmpty());
}

void TestMainShell::systemListJoinsTheUsersOwn()
{
    QTemporaryDir system;
    QVERIFY(system.isValid());
    // Returns true only when the file opened and something was written to it.
    const auto write = [](const QString& file, const QByteArray& lines) {
        QFile list(file);
        return list.open(QIODevice::WriteOnly | QIODevice::Text) && list.write(lines) > 0;
    };
    // The user's list names Mine as the shared server.
    QVERIFY(write(FFolder->filePath(u"connection.dat"_s),
                  u"Mine,127.0.0.1,%1\n"_s.arg(FServer->Port()).toUtf8()));
    // The system list has an Office and another Mine that points elsewhere.
    QVERIFY(
        write(system.filePath(u"connection.dat"_s), "Office,127.0.0.1,9000\nMine,10.255.0.1,1\n"));
    TScriptedPrompts prompts;
    TMainData data(prompts);
    // The shell is built directly, instead of through TShellRun, so it can be given two list
    // folders: the user's first, then the system's.
    const TMainShell::TPlaces places{PreparedPlaces(*FFolder, {}).SettingsFile,
                                     {FFolder->path(), system.path()}};
    TMainShell shell(data, prompts, places);
    QStringList offered;
    prompts.AnswerDialog<TLogonForm>([&](TLogonForm& form) {
        for (int i = 0; i < form.Database->count(); ++i)
            offered << form.Database->itemText(i);
        form.edUserName->setText(u"Admin"_s);
        form.edPassword->setText(PasswordOf(u"Admin"_s));
        form.Database->setEditText(u"Mine"_s);
        return int(QDialog::Accepted);
    });
    QTRY_VERIFY_WITH_TIMEOUT(shell.Online(), WaitMs);
    // Both lists are offered, user's first, and the duplicate Mine stays in the box.
    QCOMPARE(offered, (QStringList{u"Mine"_s, u"Office"_s, u"Mine"_s}));
    // The user's own entry of a name comes first, so it wins over the system's.
    QCOMPARE(data.DBConnection.Port(), FServer->Port());
    QCOMPARE(shell.ConnectionName(), u"Mine"_s);
}

void TestMainShell::testConnectionTurnsTheStatusRed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isTest");
    // The rows differ only in the case of Test. Only "Test office" marks a test connection.
    QTest::newRow("Test") << u"Test office"_s << true;
    QTest::newRow("test") << u"test office"_s << false;
}

void TestMainShell::testConnectionTurnsTheStatusRed()
{
    QFETCH(QString, name);
    QFETCH(bool, isTest);
    QFile list(FFolder->filePath(u"connection.dat"_s));
    QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Text));
    // Both names are listed, so the logon must pick the one that matches the case typed.
    for (const QString& entry : {u"Test office"_s, u"test office"_s})
        list.write(u"%1,127.0.0.1,%2\n"_s.arg(entry).arg(FServer->Port()).toUtf8());
    list.close();
    TShellRun run(*FFolder);
    ScriptLogon(run.Prompts, u"Admin"_s, PasswordOf(u"Admin"_s), name);
    QTRY_VERIFY_WITH_TIMEOUT(run.Shell.Online(), WaitMs);
    QCOMPARE(run.Shell.ConnectionName(), name);
    QCOMPARE(run.Shell.IsTest(), isTest);
    // Both status panels turn red for a test connection and stay another colour otherwise.
    QCOMPARE(run.Shell.StatusPanel0->TextColour() == QColor(Qt::red), isTest);
    QCOMPARE(run.Shell.StatusPanel1->TextColour() == QColor(Qt::red), isTest);
    QCOMPARE(run.Shell.StatusPanel0->Text(), u"Connected to %1 as Admin"_s.arg(name));
}

void TestMainShell::buttons_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("headers");
    // all lists every tool button of the bar. The rows give each user the buttons and header
    // buttons that should be visible.
    const QStringList all = {u"CallLoggingBtn"_s, u"DispatchingBtn"_s, u"CustomerBtn"_s,
                             u"DriversBtn"_s,     u"ReportingBtn"_s,   u"RegularsBtn"_s,
                             u"ZoneBtn"_s,        u"TimeFrameBtn"_s,   u"InvCustomerBtn"_s,
                             u"InvDriverBtn"_s,   u"btnAnalysis"_s};
    QTest::newRow("Admin") << u"Admin"_s << all
                           << QStringList{u"Header1"_s, u"Header2"_s, u"Header3"_s};
    QTest::newRow("harbour") << u"harbour"_s
                             << QStringList{u"CallLoggingBtn"_s, u"CustomerBtn"_s, u"btnAnalysis"_s}
                             << QStringList{u"Header1"_s};
    QTest::newRow("dispatcher") << u"dispatcher"_s
                                << QStringList{u"CallLoggingBtn"_s, u"DispatchingBtn"_s,
                                               u"CustomerBtn"_s,    u"DriversBtn"_s,
                                               u"RegularsBtn"_s,    u"ZoneBtn"_s,
                                               u"TimeFrameBtn"_s,   u"btnAnalysis"_s}
                                << QStringList{u"Header1"_s, u"Header2"_s};
}

void TestMainShell::buttons()
{
    QFETCH(QString, user);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, headers);
    TShellRun run(*FFolder);
    QVERIFY(LogOn(run, user));
    const auto buttons = run.Shell.ButtonBar->findChildren<QToolButton*>();
    // The bar always has 11 tool buttons, visible or not. The loop checks that each one is hidden
    // exactly when the row does not list it.
    QCOMPARE(buttons.size(), 11);
    for (const QToolButton* button : buttons)
        QVERIFY2(button->isHidden() != shown.contains(button->objectName()),
                 qPrintable(button->objectName()));
    for (const QPushButton* header : {run.Shell.Header1, run.Shell.Header2, run.Shell.Header3})
        QVERIFY2(header->isHidden() != headers.contains(header->objectName()),
                 qPrintable(header->objectName()));
    // The reporting button stays disabled for every user, even Admin, who sees it.
    QVERIFY(!run.Shell.findChild<QToolButton*>(u"ReportingBtn"_s)->isEnabled());
}

// The Sec&urity entries: the two administration dialogs for members of Admin only, the
// other two for everyone.
void TestMainShell::securityMenu_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("item");
    // An empty dialogClass means the entry must show the no-permission warning and no dialog.
    QTest::addColumn<QString>("dialogClass"); // empty: refused with the warning
    QTest::addColumn<QString>("caption");
    const QString accounts = u"User and Group &Accounts"_s;
    const QString permissions = u"User and Group &Permissions"_s;
    QTest::newRow("accounts, Admin")
        << u"Admin"_s << accounts << u"TUserAndGroupAccountsForm"_s << u"Users and Groups"_s;
    QTest::newRow("permissions, Admin")
        << u"Admin"_s << permissions << u"TPermissionsForm"_s << u"User and Group Permissions"_s;
    QTest::newRow("accounts, not a member")
        << u"dispatcher"_s << accounts << QString() << QString();
    QTest::newRow("permissions, not a member")
        << u"dispatcher"_s << permissions << QString() << QString();
    QTest::newRow("change password") << u"dispatcher"_s << u"Change Pa&ssword"_s
                                     << u"TChangePasswordForm"_s << u"Change Password"_s;
    QTest::newRow("who's on") << u"dispatcher"_s << u"&Who's Logged On"_s << u"TWhosOnForm"_s
                              << u"Who's Logged On"_s;
}

void TestMainShell::securityMenu()
{
    QFETCH(QString, user);
    QFETCH(QString, item);
    QFETCH(QString, dialogClass);
    QFETCH(QString, caption);
    TShellRun run(*FFolder);
    QVERIFY(LogOn(run, user));
    QAction* security = MenuAction(run.Shell, u"&Tools"_s, u"Sec&urity"_s);
    QVERIFY(security && security->menu());
    QAction* entry = nullptr;
    // The loop keeps the last action whose text matches the row's item. If none matches, entry
    // stays nullptr and the check below fails.
    for (QAction* action : security->menu()->actions())
        entry = action->text() == item ? action : entry;
    QVERIFY(entry);
    if (dialogClass.isEmpty())
        run.Prompts.Expect(TPromptKind::Warning,
                           u"You don't have permission to access this function."_s);
    else
        run.Prompts.AnswerDialog([](QDialog&) { return int(QDialog::Rejected); });
    entry->trigger();
    // Zero pending answers shows that the expected warning or dialog was actually shown.
    QCOMPARE(run.Prompts.PendingAnswers(), 0);
    if (!dialogClass.isEmpty()) {
        QCOMPARE(run.Prompts.Shown().last().DialogClass, dialogClass);
        QCOMPARE(run.Prompts.Shown().last().Text, caption);
    }
}

// The membership question fails; its error is shown and the program goes on.
void TestMainShell::adminEntryWithTheServerGone()
{
    TTestServer server;
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    TShellRun run(*FFolder);
    ScriptLogon(run.Prompts, u"Admin"_s, server.Options().AdminPassword,
                u"127.0.0.1:%1"_s.arg(server.Port()));
    QTRY_VERIFY_WITH_TIMEOUT(run.Shell.Online(), WaitMs);
    // The spy is made before the kill, so the disconnect cannot be missed.
    QSignalSpy lost(&run.Data.DBConnection, &TDBConnection::Disconnected);
    server.Kill();
    QVERIFY(lost.wait(WaitMs));
    // AdminGate has to ask the server about membership. With the server gone, it shows an error
    // and does not run the callback.
    run.Prompts.Expect(TPromptKind::Error);
    run.Shell.AdminGate([] { QFAIL("the dialog must not open"); });
    QCOMPARE(run.Prompts.PendingAnswers(), 0);
}

void TestMainShell::quickSearch_data()
{
    QTest::addColumn<QString>("text");
    // rows is the number of results expected: 0, 1 or more than one.
    QTest::addColumn<int>("rows"); // 0, 1 or several
    QTest::newRow("nothing found") << u"zzqx-none"_s << 0;
    // The text is left empty here and filled in from SingleJobRef at run time.
    QTest::newRow("one job") << QString() << 1;
    QTest::newRow("several jobs") << u"Harbour"_s << 2;
}

void TestMainShell::quickSearch()
{
    QFETCH(QString, text);
    QFETCH(int, rows);
    if (rows == 1)
        text = SingleJobRef();
    QVERIFY(!text.isEmpty());
    TShellRun run(*FFolder);
    QVERIFY(LogOn(run, u"dispatcher"_s));
    QStringList expected;
    if (rows == 0) {
        // With nothing found, a warning is shown, and no screen opens.
        run.Prompts.Expect(TPromptKind::Warning, TMainShell::NoResultsMessage());
    } else if (rows > 1) {
        run.Prompts.AnswerDialog<TSearchResultForm>([&](TSearchResultForm& form) {
            const TSearchResult& first = form.Results().constFirst();
            // The key pair of the first result is kept. Return then picks that result in the
            // dialog.
            expected = {first.Key1, first.Key2};
            QTest::keyClick(&form, Qt::Key_Return);
            return form.result();
        });
    }
    run.Shell.edQuickSearch->setEditText(text);
    QTest::keyClick(run.Shell.edQuickSearch->lineEdit(), Qt::Key_Return);
    QCOMPARE(run.Prompts.PendingAnswers(), 0);
    // A job number is searched as JobRef, and the other texts as JobCustomer.
    QCOMPARE(run.Data.tbQuickSearch.ParamByName(u"FindType"_s).AsString(),
             rows == 1 ? u"JobRef"_s : u"JobCustomer"_s);
    // A search that finds something is added to the history. One that finds nothing is not.
    QCOMPARE(run.Shell.edQuickSearch->count(), rows == 0 ? 0 : 1);
    if (rows == 0) {
        QVERIFY(run.Shell.MdiArea->subWindowList().isEmpty());
        return;
    }
    // The job found is shown on the call logging screen.
    auto* child = qobject_cast<TGenericMDIChildForm*>(run.Shell.MdiArea->activeSubWindow());
    QVERIFY(child);
    auto* screen = qobject_cast<TCallLoggingFrame*>(&child->Frame());
    QVERIFY(screen);
    // A single hit shows the searched job. Several hits show the first one's Key1.
    QCOMPARE(screen->edJobRef->text(), rows == 1 ? text : expected.first());
    // The job is opened from today's table, not the archive's.
    QVERIFY(!screen->Job().TableName.contains(u"Old"_s));
}

void TestMainShell::quickSearchHistoryIgnoresCase()
{
    TShellRun run(*FFolder);
    QVERIFY(LogOn(run, u"harbour"_s));
    // The three spellings differ only in case.
    for (const QString& text : {u"Harbour"_s, u"HARBOUR"_s, u"harbour"_s}) {
        run.Prompts.AnswerDialog<TSearchResultForm>([](TSearchResultForm& form) {
            QTest::keyClick(&form, Qt::Key_Return);
            return form.result();
        });
        run.Shell.QuickSearch(text);
        // A user without "View All Customers" searches among his own customers only.
        QCOMPARE(run.Data.tbQuickSearch.ParamByName(u"UserName"_s).AsString(), u"harbour"_s);
    }
    // The history keeps one entry, the first spelling. Later spellings that differ only in case
    // are not added.
    QCOMPARE(run.Shell.edQuickSearch->count(), 1);
    QCOMPARE(run.Shell.edQuickSearch->itemText(0), u"Harbour"_s);
}

void TestMainShell::singleCustomerRowOpensNothing()
{
    TShellRun run(*FFolder);
    QVERIFY(LogOn(run, u"Admin"_s));
    TDBQuery& query = run.Data.tbQuickSearch;
    query.Close();
    // Searching this customer with FindType Customer returns exactly one row.
    query.ParamByName(u"SearchText"_s).SetAsString(u"HBRLOG"_s);
    query.ParamByName(u"FindType"_s).SetAsString(u"Customer"_s);
    query.ParamByName(u"UserName"_s).SetAsString({});
    query.Open();
    QCOMPARE(query.RecordCount(), 1);
    // A single customer row yields no keys, so the caller opens no job for it.
    QVERIFY(TMainShell::SingleRowKeys(query).isEmpty());
}

void TestMainShell::defaultCustomer()
{
    const QStringList others = {u"HARBOURO"_s, u"HBRLOG"_s, u"PORTSIDE"_s};
    auto admin = FServer->ConnectAdmin();
    for (int round = 0; round < 2; ++round) {
        TShellRun run(*FFolder);
        QVERIFY(LogOn(run, u"harbour"_s));
        // On the first round the group holds several customers and there is no default. Once it
        // holds only HARBOURC, that one is the default.
        QCOMPARE(run.Shell.DefaultCustomerID(), round == 0 ? QString() : u"HARBOURC"_s);
        QCOMPARE(run.Shell.DefaultCustomerName(),
                 round == 0 ? QString() : u"Harbour Shipping (City)"_s);
        // Then the group keeps one customer.
        admin->Exec({u"delete from CustomerUser where UserGroup='Harbour Group'"_s,
                     u"and CustomerID<>'HARBOURC'"_s});
    }
    // Adds the three customers back to the Harbour Group, so it holds several customers again.
    for (const QString& id : others)
        admin->Exec({u"insert into CustomerUser (CustomerID, UserGroup)"_s,
                     u"values ('%1', 'Harbour Group')"_s.arg(id)});
    TShellRun run(*FFolder);
    QVERIFY(LogOn(run, u"dispatcher"_s));
    // dispatcher gets no default customer after this.
    QCOMPARE(run.Shell.DefaultCustomerID(), QString());
}

void TestMainShell::oneWindowPerScreenClass()
{
    TShellRun run(*FFolder);
    QVERIFY(LogOn(run, u"Admin"_s));
    QSignalSpy ended(&run.Shell, &TMainShell::EndRequested);
    // Opening through the meta-object creates the frame in a new MDI child window.
    TGenericMDIChildForm* first = run.Shell.OpenWorkScreen(TPlainFrame::staticMetaObject);
    QVERIFY(first);
    // A second request for the same class returns the window already open, and no new child is
    // made.
    QCOMPARE(run.Shell.OpenWorkScreen(TPlainFrame::staticMetaObject), first);
    QCOMPARE(run.Shell.MdiArea->subWindowList().size(), 1);
    QVERIFY(first->isMaximized());
    // Close takes the active child window first, then the main window and the program.
    run.Shell.CloseCommand();
    // Closing the child window may finish after the call returns, so the test waits for the list
    // to empty.
    QTRY_VERIFY(run.Shell.MdiArea->subWindowList().isEmpty());
    QCOMPARE(ended.count(), 0);
    run.Shell.CloseCommand();
    // The second Close, with no child window left, ends the program and hides the main window.
    QCOMPARE(ended.count(), 1);
    QVERIFY(!run.Shell.isVisible());
}

void TestMainShell::buttonOpensItsScreen_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("screenClass");
    QTest::addColumn<QString>("caption");
    QTest::newRow("call logging") << u"CallLoggingBtn"_s << u"TCallLoggingFrame"_s
                                  << u"Call Logging"_s;
    QTest::newRow("dispatching") << u"DispatchingBtn"_s << u"TDispatchingFrame"_s
                                 << u"Dispatching"_s;
    QTest::newRow("drivers") << u"DriversBtn"_s << u"TDriverFrame"_s << u"Driver"_s;
    QTest::newRow("customers") << u"CustomerBtn"_s << u"TCustomerFrame"_s << u"Customer"_s;
    QTest::newRow("regulars") << u"RegularsBtn"_s << u"TRegularsFrame"_s << u"Regular Jobs"_s;
    QTest::newRow("zones") << u"ZoneBtn"_s << u"TZoneFrame"_s << u"Zones"_s;
    QTest::newRow("time frames") << u"TimeFrameBtn"_s << u"TTimeFrameFrame"_s
                                 << u"TimeFrame / Area Zones"_s;
    QTest::newRow("analysis") << u"btnAnalysis"_s << u"TAnalysisFrame"_s << u"Data Analysis"_s;
}

void TestMainShell::buttonOpensItsScreen()
{
    QFETCH(QString, button);
    QFETCH(QString, screenClass);
    QFETCH(QString, caption);
    TShellRun run(*FFolder);
    QVERIFY(LogOn(run, u"Admin"_s));
    // The number of prompts is noted before the click, so the test can check that opening the
    // screen showed none.
    const qsizetype shown = run.Prompts.Shown().size();
    run.Shell.findChild<QToolButton*>(button)->click();
    auto* child = qobject_cast<TGenericMDIChildForm*>(run.Shell.MdiArea->activeSubWindow());
    QVERIFY(child);
    // The frame's class name is compared as text, so the check also holds for the frame classes
    // not included here.
    QCOMPARE(QString::fromUtf8(child->Frame().metaObject()->className()), screenClass);
    QCOMPARE(child->windowTitle(), caption);
    QCOMPARE(run.Prompts.Shown().size(), shown);
}

// A double-click on a job of the analysis screen shows that archived job on the call logging
// screen.
void TestMainShell::analysisDoubleClickOpensTheArchivedJob()
{
    TShellRun run(*FFolder);
    // accounts has the analysis button, as the buttons test checks for other users.
    QVERIFY(LogOn(run, u"accounts"_s));
    run.Shell.findChild<QToolButton*>(u"btnAnalysis"_s)->click();
    auto* child = qobject_cast<TGenericMDIChildForm*>(run.Shell.MdiArea->activeSubWindow());
    QVERIFY(child);
    auto* analysis = qobject_cast<TAnalysisFrame*>(&child->Frame());
    QVERIFY(analysis);
    // Clearing both dates and including invoiced jobs widens the filter, so archived jobs come
    // into the grid.
    analysis->edStartDate->Clear();
    analysis->edEndDate->Clear();
    analysis->edIncludeInvoiced->setChecked(true);
    analysis->btnApply->click();
    TJobGrid* grid = analysis->JobGrid(0);
    QVERIFY(grid);
    QVERIFY(grid->Model->rowCount() > 0);
    const int jobRef = int(grid->Model->Value(0, u"JobRef"_s).AsInteger());
    const double dateIn = grid->Model->Value(0, u"DateIn"_s).AsFloat();
    QTRY_VERIFY(grid->tvAnalysis->isVisible());
    // The point is the centre of row 0, column 1, in viewport coordinates.
    const QPoint at = grid->tvAnalysis->visualRect(grid->Model->index(0, 1)).center();
    // A single click first makes row 0 current. The double-click then opens that job.
    QTest::mouseClick(grid->tvAnalysis->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->tvAnalysis->viewport(), Qt::LeftButton, {}, at);
    auto* shown = qobject_cast<TGenericMDIChildForm*>(run.Shell.MdiArea->activeSubWindow());
    QVERIFY(shown);
    auto* calls = qobject_cast<TCallLoggingFrame*>(&shown->Frame());
    QVERIFY(calls);
    // The call logging screen shows the job from the archive table, identified by its number and
    // DateIn.
    QCOMPARE(calls->Job().TableName, u"DispatchesOld"_s);
    QCOMPARE(calls->Job().JobRef, jobRef);
    QCOMPARE(calls->Job().DateIn, dateIn);
}

void TestMainShell::jobSaveFollowsTheUsersRights_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("calltaker edits jobs") << u"calltaker"_s << QString();
    QTest::newRow("accounts only reads them")
        << u"accounts"_s << u"You do not have the right to update rows of DispatchesToday."_s;
}

// A demo user changes the contact of one of today's jobs on the call logging screen: the
// server writes it when his rights allow, else its refusal is shown and the entry stays.
void TestMainShell::jobSaveFollowsTheUsersRights()
{
    QFETCH(QString, user);
    QFETCH(QString, refusal);
    auto admin = FServer->ConnectAdmin();
    // The query picks one of today's uninvoiced, uncancelled jobs that has a customer reference
    // and a destination area.
    const TResultSet job =
        admin->Query({u"select JobRef, DateIn from DispatchesToday where CustomerInvoice is "
                      "null and CustomerRef is not null and Cancelled = 0 and "
                      "CustomerCancelled = 0 and DestinationArea is not null"_s});
    QVERIFY(!job.Rows.isEmpty());
    const QString jobRef = job.Rows[0][0].AsString();
    // DateIn is stored as a number. ToDate turns it into a date, and the day is written as
    // dd/MM/yyyy for ShowJob.
    const QString day = DateNumber::ToDate(job.Rows[0][1].AsFloat()).toString(u"dd/MM/yyyy"_s);
    TShellRun run(*FFolder);
    QVERIFY(LogOn(run, user));
    run.Shell.findChild<QToolButton*>(u"CallLoggingBtn"_s)->click();
    auto* child = qobject_cast<TGenericMDIChildForm*>(run.Shell.MdiArea->activeSubWindow());
    QVERIFY(child);
    auto* screen = qobject_cast<TCallLoggingFrame*>(&child->Frame());
    QVERIFY(screen);
    QVERIFY(screen->ShowJob(jobRef, day, false));
    const QString contact = u"Contact of %1"_s.arg(user);
    screen->edContact->setText(contact);
    // When the user's rights refuse the save, the server's refusal text must be shown as an error.
    if (!refusal.isEmpty())
        run.Prompts.Expect(TPromptKind::Error, refusal);
    // SaveEntry returns true only when the server wrote the row.
    QCOMPARE(screen->SaveEntry(), refusal.isEmpty());
    const TResultSet row =
        admin->Query({u"select CustomerContact from DispatchesToday where JobRef = "_s + jobRef});
    // The stored contact equals the new text only in the allowed row.
    QCOMPARE(row.Rows[0][0].AsString() == contact, refusal.isEmpty());
    if (!refusal.isEmpty())
        QCOMPARE(screen->edContact->text(), contact);
}

void TestMainShell::boardFollowsTheUsersRights_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("dispatcher acknowledges") << u"dispatcher"_s << QString();
    QTest::newRow("accounts only reads")
        << u"accounts"_s << u"You do not have the right to update rows of DispatchesToday."_s;
}

// A demo user ticks Ack on a dispatched job of the demo day: the server writes it when his
// rights allow, else its refusal is shown and the job stays dispatched. The board works out
// the in-progress list's DelStatus in the running program.
void TestMainShell::boardFollowsTheUsersRights()
{
    QFETCH(QString, user);
    QFETCH(QString, refusal);
    auto admin = FServer->ConnectAdmin();
    // The query picks a dispatched job of status 1 that is not acknowledged, has gone out and is
    // not yet delivered.
    const TResultSet job =
        admin->Query({u"select JobRef from DispatchesToday where Status = 1 and Cancelled = 0 and "
                      "JobAcknowledged = 0 and TimeOut is not null and TimeDelivered is null"_s});
    QVERIFY(!job.Rows.isEmpty());
    const int jobRef = static_cast<int>(job.Rows[0][0].AsInteger());
    TShellRun run(*FFolder);
    QVERIFY(LogOn(run, user));
    TGenericMDIChildForm* child = run.Shell.OpenWorkScreen(TDispatchingFrame::staticMetaObject);
    QVERIFY(child);
    auto* board = qobject_cast<TDispatchingFrame*>(&child->Frame());
    QVERIFY(board);
    // DelStatusRule must be set, and every in-progress row must have a non-empty DelStatus.
    QVERIFY(run.Shell.Data().DelStatusRule);
    TDBQuery& progress = run.Shell.Data().tbInProgress;
    QVERIFY(!progress.IsEmpty());
    for (progress.First(); !progress.Eof(); progress.Next())
        QVERIFY(!progress.FieldByName(u"DelStatus"_s).AsString().isEmpty());

    TDBGridModel& model = *board->grdDispatched->Model;
    const int jobColumn = model.ColumnOf(u"JobRef"_s);
    int row = -1;
    // The loop scans the grid for the job's row and stops at the first match. A row of -1 means
    // the job is not on the board.
    for (int r = 0; r < model.rowCount() && row < 0; ++r)
        if (model.index(r, jobColumn).data().toInt() == jobRef)
            row = r;
    QVERIFY(row >= 0);
    if (!refusal.isEmpty())
        run.Prompts.Expect(TPromptKind::Error, refusal);
    // setData must return true in both rows. A refusal shows up in the prompt and the stored
    // status, not in this result.
    QVERIFY(model.setData(model.index(row, model.ColumnOf(u"JobAcknowledged"_s)), Qt::Checked,
                          Qt::CheckStateRole));
    const TResultSet stored =
        admin->Query({u"select Status from DispatchesToday where JobRef = %1"_s.arg(jobRef)});
    // An allowed acknowledgement moves the status from 1 to 2. A refused one leaves it at 1.
    QCOMPARE(stored.Rows[0][0].AsInteger(), refusal.isEmpty() ? 2 : 1);
}

void TestMainShell::newWithNoWindowOpensCallLogging()
{
    TShellRun run(*FFolder);
    QVERIFY(LogOn(run, u"dispatcher"_s));
    const qsizetype shown = run.Prompts.Shown().size();
    // With no child window open, New opens call logging with an empty job in New mode and shows no
    // prompt.
    run.Shell.NewCommand();
    auto* child = qobject_cast<TGenericMDIChildForm*>(run.Shell.MdiArea->activeSubWindow());
    QVERIFY(child);
    auto* screen = qobject_cast<TCallLoggingFrame*>(&child->Frame());
    QVERIFY(screen);
    QCOMPARE(screen->Job().Mode, TRecordMode::New);
    QCOMPARE(run.Prompts.Shown().size(), shown);
}

void TestMainShell::restartServer_data()
{
    QTest::addColumn<bool>("confirm");
    // typed is the password entered in the input box, and an empty optional means the box was
    // cancelled. sent is the number of refusals expected in the server's log.
    QTest::addColumn<std::optional<QString>>("typed");
    QTest::addColumn<int>("sent");
    // When the restart is confirmed, the rows expect one refused request in the server log,
    // whether the password was wrong or the box was cancelled. No request is expected when the
    // question was answered No.
    QTest::newRow("wrong password") << true << std::optional<QString>(u"wrong"_s) << 1;
    QTest::newRow("password box cancelled") << true << std::optional<QString>() << 1;
    QTest::newRow("not confirmed") << false << std::optional<QString>() << 0;
}

void TestMainShell::restartServer()
{
    QFETCH(bool, confirm);
    QFETCH(std::optional<QString>, typed);
    QFETCH(int, sent);
    TTestServer server;
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    TShellRun run(*FFolder);
    ScriptLogon(run.Prompts, u"Admin"_s, server.Options().AdminPassword,
                u"127.0.0.1:%1"_s.arg(server.Port()));
    QTRY_VERIFY_WITH_TIMEOUT(run.Shell.Online(), WaitMs);
    // The Yes/No answer is matched against the restart question's text.
    run.Prompts.Answer(TPromptKind::ConfirmYesNo, confirm ? TPromptAnswer::Yes : TPromptAnswer::No,
                       TMainShell::RestartQuestion());
    if (confirm)
        run.Prompts.AnswerInput(typed, u"Password"_s);
    run.Shell.RestartServer();
    QCOMPARE(run.Prompts.PendingAnswers(), 0);
    if (confirm) {
        // The last prompt is the password box, with the caption "Restart Server" and masked input.
        const TShownPrompt& box = run.Prompts.Shown().last();
        QCOMPARE(box.Caption, u"Restart Server"_s);
        QVERIFY(box.Masked);
    }
    // A request after it: the refusal has come and been dropped, nothing shown.
    run.Data.tbGeneric.Close();
    run.Data.tbGeneric.SetSql({u"select 1 as One"_s});
    // Running a query lets the server's reply to the restart request arrive first. The connection
    // must still be active afterwards.
    run.Data.tbGeneric.Open();
    QVERIFY(run.Data.DBConnection.Active());
    // The server is stopped before its log is counted.
    server.Stop();
    QCOMPARE(server.Log().count(u"Restart refused for"_s), sent);
}

void TestMainShell::restartWithThePasswordGoesOfflineAndBack()
{
    TTestServer server;
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    TShellRun run(*FFolder);
    ScriptLogon(run.Prompts, u"Admin"_s, server.Options().AdminPassword,
                u"127.0.0.1:%1"_s.arg(server.Port()));
    QTRY_VERIFY_WITH_TIMEOUT(run.Shell.Online(), WaitMs);
    run.Prompts.Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes);
    // The right password makes the server restart, and the connection drops.
    run.Prompts.AnswerInput(server.Options().RestartPassword);
    QSignalSpy lost(&run.Data.DBConnection, &TDBConnection::Disconnected);
    run.Shell.RestartServer();
    QVERIFY(lost.wait(WaitMs));
    QVERIFY(!run.Shell.Online());
    // While offline, the connect image is OFFLINE and StatusPanel1 reads Working Offline.
    QCOMPARE(run.Shell.ConnectImageName(), u"OFFLINE"_s);
    QCOMPARE(run.Shell.StatusPanel1->Text(), u"Working Offline"_s);
    // The data module's reconnect brings the window back online without a logon dialog.
    QTRY_VERIFY_WITH_TIMEOUT(run.Shell.Online(), WaitMs);
    QCOMPARE(run.Shell.StatusPanel1->Text(), u"Working Online"_s);
}

void TestMainShell::icons()
{
    // Every name has a picture of its own.
    QList<QImage> pictures;
    // Each name's 32-pixel image must differ from every earlier one.
    for (const QString& name : Icons::Names()) {
        const QImage image = Icons::Pixmap(name, 32).toImage();
        QVERIFY2(!pictures.contains(image), qPrintable(name));
        pictures << image;
    }
    // An unknown name still gives an image, and it is not the first name's picture.
    QVERIFY(Icons::Pixmap(u"no such picture"_s, 32).toImage() != pictures.first());
    // There are exactly 20 names.
    QCOMPARE(Icons::Names().size(), 20);
    // ONLINE and OFFLINE also come in at exactly 16 by 16 pixels, the size used for the connect
    // image.
    for (const QString& name : {u"ONLINE"_s, u"OFFLINE"_s})
        QCOMPARE(Icons::Pixmap(name, 16).size(), QSize(16, 16));
}

void TestMainShell::menuOpensDialog_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    // caption is the dialog's window title, and dialogClass is the class name recorded when it was
    // shown.
    QTest::addColumn<QString>("dialogClass");

    QTest::newRow("options") << u"&Tools"_s << u"&Options"_s << u"Dispatch Options"_s
                             << u"TCOptionsForm"_s;
    QTest::newRow("about") << u"&Help"_s << u"&About..."_s << u"About"_s << u"TAboutForm"_s;
}

void TestMainShell::menuOpensDialog()
{
    QFETCH(QString, menu);
    QFETCH(QString, item);
    QFETCH(QString, caption);
    QFETCH(QString, dialogClass);
    TShellRun run(*FFolder);
    // Timer1 is stopped so that no logon runs during the test and only the menu's dialog is shown.
    run.Shell.Timer1.stop();
    QWidget* parent = nullptr;
    run.Prompts.AnswerDialog([&](QDialog& dialog) {
        // The dialog's parent is read while it is open and compared below with the main window.
        parent = dialog.parentWidget();
        return int(QDialog::Rejected);
    });
    QAction* action = MenuAction(run.Shell, menu, item);
    QVERIFY(action);
    action->trigger();
    QCOMPARE(run.Prompts.PendingAnswers(), 0);
    const TShownPrompt& shown = run.Prompts.Shown().last();
    QCOMPARE(shown.Text, caption);
    QCOMPARE(shown.DialogClass, dialogClass);
    QCOMPARE(parent, &run.Shell);
}

void TestMainShell::menuCheckForUpdate()
{
    TTestHttpServer http;
    QVERIFY(http.Listen());
    http.Serve(u"/update.html"_s, UpdatePage(u"1.0.0.0"_s));
    // The second argument gives the run the test server's page as the place to look for updates.
    TShellRun run(*FFolder, http.Url(u"/update.html"_s));
    run.Shell.Timer1.stop();
    QCOMPARE(run.Shell.UpdateWindow(), nullptr);
    QAction* action = MenuAction(run.Shell, u"&Tools"_s, u"&Check For Update"_s);
    QVERIFY(action);
    for (int round = 0; round < 2; ++round) {
        // Both rounds expect the "latest version" message, so each trigger must really fetch the
        // page.
        run.Prompts.Expect(TPromptKind::Information, u"You have the latest version available."_s);
        action->trigger();
        TCheckUpdateForm* window = run.Shell.UpdateWindow();
        QVERIFY(window);
        QCOMPARE(window->parentWidget(), &run.Shell);
        QCOMPARE(window->RunningVersion(), u"1.0.0.0"_s);
        // The message comes only after the fetch completes, so the test waits until the window is
        // no longer busy.
        QTRY_VERIFY_WITH_TIMEOUT(!window->Busy(), WaitMs);
        QCOMPARE(run.Prompts.PendingAnswers(), 0);
    }
    // Two triggers made two requests, while the same single update window was reused.
    QCOMPARE(http.Requests().size(), 2);
    QCOMPARE(run.Shell.findChildren<TCheckUpdateForm*>().size(), 1);
}

void TestMainShell::startUpUpdateCheckIsSilent()
{
    TTestHttpServer http;
    QVERIFY(http.Listen());
    http.Serve(u"/update.html"_s, UpdatePage(u"1.0.0.0"_s));
    TShellRun run(*FFolder, http.Url(u"/update.html"_s));
    // Timer2 does not run before the logon. After it, the timer is a one-second single shot.
    QVERIFY(!run.Shell.Timer2.isActive());
    QVERIFY(LogOn(run, u"Admin"_s));
    QCOMPARE(run.Shell.Timer2.interval(), 1000);
    QVERIFY(run.Shell.Timer2.isSingleShot());
    // The check itself creates the update window, so the wait is first for the window to exist and
    // then for it to finish.
    QTRY_VERIFY_WITH_TIMEOUT(run.Shell.UpdateWindow() && !run.Shell.UpdateWindow()->Busy(), WaitMs);
    QCOMPARE(http.Requests(), QStringList{u"/update.html"_s});
    // The start-up check is silent and stays hidden, because the running version is the latest.
    QVERIFY(run.Shell.UpdateWindow()->Silent());
    QVERIFY(!run.Shell.UpdateWindow()->isVisible());
    // Only the logon was shown.
    QCOMPARE(run.Prompts.Shown().size(), 1);
}

void TestMainShell::updateStartedEndsTheProgram()
{
    TTestHttpServer http;
    QVERIFY(http.Listen());
    // The setup is a shell script that only exits with 0. Its SHA-256 goes into the page, so the
    // download matches it.
    const QByteArray setup = "#!/bin/sh\nexit 0\n";
    http.Serve(u"/update.html"_s, UpdatePage(u"9.0.0.0"_s, u"/setup.sh"_s, setup));
    http.Serve(u"/setup.sh"_s, setup);
    TShellRun run(*FFolder);
    run.Shell.Timer1.stop();
    // A first check with nowhere to look creates the window, silently.
    run.Shell.CheckForUpdate(true);
    TCheckUpdateForm* window = run.Shell.UpdateWindow();
    QVERIFY(window);
    // The download goes into the test's temporary folder.
    window->SetDownloadFolder(FFolder->path());
    run.Shell.Settings().DatabaseSettings().UpdateLocation = http.Url(u"/update.html"_s);
    // The first confirmation is answered Yes and the second No, in the order the check asks them.
    run.Prompts.Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes);
    run.Prompts.Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::No);
    QSignalSpy ended(&run.Shell, &TMainShell::EndRequested);
    run.Shell.CheckForUpdate(false);
    QTRY_VERIFY_WITH_TIMEOUT(run.Shell.Ended(), WaitMs);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(run.Prompts.PendingAnswers(), 0);
    // The second check reuses the window made by the first one.
    QCOMPARE(run.Shell.UpdateWindow(), window);
}

// Help goes to a list instead of a browser.
QList<QUrl>& RecordHelp(TShellRun& run)
{
    // The list is static so that the lambda needs no capture and the list outlives RecordHelp. It
    // is cleared on every call, so each test sees only its own pages.
    static QList<QUrl> opened;
    opened.clear();
    // Help pages are resolved under /guide, and each URL opened is appended to the list instead of
    // being shown.
    run.Shell.SetHelp(THelpSystem(u"/guide"_s, [](const QUrl& url) { opened.append(url); }));
    return opened;
}

QList<QUrl> GuidePage(const QString& page)
{
    // The expected result is one local file URL under /guide.
    return {QUrl::fromLocalFile(u"/guide/"_s + page)};
}

void TestMainShell::helpTopicsOpensTheActiveScreensPage_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("page");
    // With no work screen open, Help Topics opens the main window's page. Zones and time frames
    // share one page.
    QTest::newRow("no screen") << QString() << u"main-window.html"_s;
    QTest::newRow("call logging") << u"CallLoggingBtn"_s << u"call-logging.html"_s;
    QTest::newRow("dispatching") << u"DispatchingBtn"_s << u"dispatch-board.html"_s;
    QTest::newRow("drivers") << u"DriversBtn"_s << u"drivers.html"_s;
    QTest::newRow("customers") << u"CustomerBtn"_s << u"customers.html"_s;
    QTest::newRow("regulars") << u"RegularsBtn"_s << u"regular-jobs.html"_s;
    QTest::newRow("zones") << u"ZoneBtn"_s << u"zones-and-time-frames.html"_s;
    QTest::newRow("time frames") << u"TimeFrameBtn"_s << u"zones-and-time-frames.html"_s;
    QTest::newRow("analysis") << u"btnAnalysis"_s << u"analysis.html"_s;
}

void TestMainShell::helpTopicsOpensTheActiveScreensPage()
{
    QFETCH(QString, button);
    QFETCH(QString, page);
    TShellRun run(*FFolder);
    QList<QUrl>& opened = RecordHelp(run);
    QVERIFY(LogOn(run, u"Admin"_s));
    if (!button.isEmpty())
        run.Shell.findChild<QToolButton*>(button)->click();
    QAction* action = MenuAction(run.Shell, u"&Help"_s, u"&Help Topics"_s);
    QVERIFY(action);
    // Help Topics is bound to F1.
    QCOMPARE(action->shortcut(), QKeySequence(Qt::Key_F1));
    const qsizetype shown = run.Prompts.Shown().size();
    action->trigger();
    QCOMPARE(opened, GuidePage(page));
    // Opening help shows no prompt.
    QCOMPARE(run.Prompts.Shown().size(), shown);
}

void TestMainShell::f1InADialogOpensItsPage_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("page");
    QTest::newRow("options") << u"&Tools"_s << u"&Options"_s << u"dispatch-options.html"_s;
    QTest::newRow("about") << u"&Help"_s << u"&About..."_s << u"about-and-updates.html"_s;
}

void TestMainShell::f1InADialogOpensItsPage()
{
    QFETCH(QString, menu);
    QFETCH(QString, item);
    QFETCH(QString, page);
    TShellRun run(*FFolder);
    run.Shell.Timer1.stop();
    QList<QUrl>& opened = RecordHelp(run);
    run.Prompts.AnswerDialog([&](QDialog& dialog) {
        // F1 pressed inside the open dialog must open that dialog's page before the dialog is
        // rejected.
        QTest::keyClick(&dialog, Qt::Key_F1);
        return int(QDialog::Rejected);
    });
    // The item is triggered without a null check, so a missing menu item crashes the test.
    MenuAction(run.Shell, menu, item)->trigger();
    QCOMPARE(run.Prompts.PendingAnswers(), 0);
    QCOMPARE(opened, GuidePage(page));
}

void TestMainShell::f1InTheLogonOpensItsPage()
{
    TShellRun run(*FFolder);
    QList<QUrl>& opened = RecordHelp(run);
    run.Prompts.AnswerDialog<TLogonForm>([&](TLogonForm& form) {
        // F1 goes to the user name field. The dialog is then rejected, which ends the program.
        QTest::keyClick(form.edUserName, Qt::Key_F1);
        return int(QDialog::Rejected);
    });
    QVERIFY(QTest::qWaitFor([&] { return run.Shell.Ended(); }, WaitMs));
    QCOMPARE(opened, GuidePage(u"logon.html"_s));
}

void TestMainShell::placementSurvivesARestart_data()
{
    QTest::addColumn<bool>("maximized");
    QTest::newRow("normal") << false;
    QTest::newRow("maximised") << true;
}

void TestMainShell::placementSurvivesARestart()
{
    QFETCH(bool, maximized);
    // Within the offscreen monitor (800x600) and above the window's minimum size.
    const QRect placed(40, 30, 700, 560);
    {
        TShellRun run(*FFolder);
        QVERIFY(LogOn(run, u"Admin"_s));
        // The window is made normal first, so setGeometry sets the normal geometry that is stored.
        run.Shell.showNormal();
        run.Shell.setGeometry(placed);
        if (maximized)
            run.Shell.showMaximized();
        QVERIFY(run.Shell.close());
    }
    TShellRun run(*FFolder);
    QVERIFY(LogOn(run, u"Admin"_s));
    QCOMPARE(run.Shell.isMaximized(), maximized);
    // Only a normal window is compared by geometry. A maximised one takes the screen's size.
    if (!maximized)
        QCOMPARE(run.Shell.geometry(), placed);
    QSettings store(FFolder->filePath(u"Kivo.ini"_s), QSettings::IniFormat);
    // The state is saved under Main/Maximized as "1" or "0".
    QCOMPARE(store.value(u"Main/Maximized"_s).toString(), maximized ? u"1"_s : u"0"_s);
}

void TestMainShell::placementOffEveryMonitorIsPulledBack()
{
    TShellRun run(*FFolder);
    // The stored rectangle lies far outside the offscreen monitor. It is written before the logon
    // shows the window and reads it.
    TWindowPlacement gone{QRect(5000, 4000, 700, 560), false};
    gone.Write(FFolder->filePath(u"Kivo.ini"_s));
    QVERIFY(LogOn(run, u"Admin"_s));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(!run.Shell.isMaximized());
    // The size is kept, and only the position is moved back onto the screen.
    QCOMPARE(run.Shell.size(), QSize(700, 560));
    // The window system may still shift it by its frame.
    QVERIFY2(screen.contains(run.Shell.geometry().topLeft()),
             qPrintable(u"%1,%2"_s.arg(run.Shell.x()).arg(run.Shell.y())));
    // The window is moved to near the screen's top-left corner, within 50 pixels each way.
    QVERIFY(run.Shell.x() < 50 && run.Shell.y() < 50);
}

void TestMainShell::onScreen_data()
{
    QTest::addColumn<QRect>("stored");
    // placed is the rectangle OnScreen returns for the stored one, given the two monitors of
    // onScreen.
    QTest::addColumn<QRect>("placed");
    QTest::newRow("on the first") << QRect(100, 100, 800, 600) << QRect(100, 100, 800, 600);
    QTest::newRow("on the second") << QRect(2000, 100, 800, 600) << QRect(2000, 100, 800, 600);
    // A rectangle that still overlaps a monitor is kept as it is, even partly off it.
    QTest::newRow("partly off") << QRect(-300, -20, 800, 600) << QRect(-300, -20, 800, 600);
    // A rectangle on no monitor moves to 0,0 and keeps its 800 by 600 size.
    QTest::newRow("monitor gone") << QRect(4000, 100, 800, 600) << QRect(0, 0, 800, 600);
    QTest::newRow("above everything") << QRect(100, -2000, 800, 600) << QRect(0, 0, 800, 600);
    // A rectangle on no monitor and larger than the first one is cut to that monitor's 1920 by
    // 1080 at 0,0.
    QTest::newRow("too big") << QRect(5000, 0, 3000, 2000) << QRect(0, 0, 1920, 1080);
}

void TestMainShell::onScreen()
{
    QFETCH(QRect, stored);
    QFETCH(QRect, placed);
    // The first monitor is 1920 by 1080 at the origin. The second, 1280 by 1024, sits to its right
    // at x 1920.
    const QList<QRect> monitors{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    QCOMPARE(TWindowPlacement::OnScreen(stored, monitors), placed);
}

QTEST_MAIN(TestMainShell)
#include "tst_mainshell.moc"
