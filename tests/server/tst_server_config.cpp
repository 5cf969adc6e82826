// The server's settings as an installation gives them: a configuration file, password files,
// the environment and the command line over each other, a new database made by
// --init-database and then served, and the help text and manual page from one description.

#include "protocol/ProtocolClient.h"
#include "server/core/ServerConfig.h"
#include "tests/fixtures/TestServer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// Returns false if the file cannot be opened or written. Writing empty text still creates an empty
// file, which the "none" row of precedence needs; Text mode writes the platform's line ends.
bool WriteFile(const QString& fileName, const QString& text)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Text) && file.write(text.toUtf8()) >= 0;
}

// The variables the server reads, cleared for the test and put back after it.
class TCleanEnvironment {
public:
    // Saves each variable in Names order, then unsets it, so only the file and the command line
    // supply settings during the test.
    TCleanEnvironment()
    {
        for (const char* name : Names) {
            FSaved.append(qgetenv(name));
            qunsetenv(name);
        }
    }
    // Restores by index into Names. A variable saved as empty is unset rather than set back to an
    // empty value.
    ~TCleanEnvironment()
    {
        for (qsizetype i = 0; i < FSaved.size(); ++i) {
            if (FSaved[i].isEmpty())
                qunsetenv(Names[i]);
            else
                qputenv(Names[i], FSaved[i]);
        }
    }

private:
    // The variables the server reads; FSaved pairs with them by index.
    static constexpr const char* Names[] = {"KIVO_ADMIN_PASSWORD", "KIVO_RESTART_PASSWORD",
                                            "KIVO_DEMO_PASSWORD", "KIVO_STATEMENT_TIME_LIMIT",
                                            "KIVO_LOGON_DELAYS"};
    QList<QByteArray> FSaved;
};
} // namespace

class TestServerConfig : public QObject {
    Q_OBJECT
private slots:
    void init();
    void settingsFromTheFile();
    void precedence_data();
    void precedence();
    void badSettings_data();
    void badSettings();
    void initDatabaseThenServe();
    void initDatabaseRefusals_data();
    void initDatabaseRefusals();
    void helpAndManualAgree();

private:
    // Resolves names inside the temporary directory that init creates anew for each slot.
    QString Path(const QString& name) const { return FDir->filePath(name); }
    // Throws away the help request the parser reports, so tests see only the settings and the
    // error.
    bool Parse(const QStringList& arguments, TServerConfig* config, QString* error)
    {
        TServerHelp help = TServerHelp::None;
        return ParseServerArguments(arguments, config, error, &help);
    }
    // Runs the server program with output and errors merged and waits up to 60 s. It returns the
    // exit code, or -1 if the process did not exit normally.
    int RunServer(const QStringList& arguments, QString* output,
                  const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(TTestServer::ServerProgram(), arguments);
        process.waitForFinished(60000);
        *output = QString::fromUtf8(process.readAll());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Replaced in init before every slot, so no slot sees another's files.
    std::unique_ptr<QTemporaryDir> FDir;
};

void TestServerConfig::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

// The file may have comments, blank lines and spaces around names and values. The password file
// gives only its first line, spaces kept. Logon delays are written in seconds and stored in
// milliseconds: 0,1,5 becomes 0,1000,5000.
void TestServerConfig::settingsFromTheFile()
{
    TCleanEnvironment env;
    QVERIFY(WriteFile(Path(u"restart"_s), u"s3cret word\nignored\n"_s));
    QVERIFY(WriteFile(Path(u"kivo-server.conf"_s),
                      u"# the office server\n\n"
                      "listen = 0.0.0.0:9100\n"
                      "  database   =  /var/lib/kivo/kivo.db  \n"
                      "restart-password-file = %1\n"
                      "statement-time-limit = 12\n"
                      "read-threads = 0\n"
                      "logon-delays = 0,1,5\n"
                      "tls-certificate = /etc/kivo/tls/kivo.crt\n"
                      "tls-key = /etc/kivo/tls/kivo.key\n"_s.arg(Path(u"restart"_s))));
    TServerConfig config;
    QString error;
    QVERIFY2(Parse({u"--config"_s, Path(u"kivo-server.conf"_s)}, &config, &error),
             qPrintable(error));
    QCOMPARE(config.ListenAddress, QHostAddress(u"0.0.0.0"_s));
    QCOMPARE(config.Port, 9100);
    QCOMPARE(config.DatabaseFile, u"/var/lib/kivo/kivo.db"_s);
    QCOMPARE(config.RestartPassword, u"s3cret word"_s);
    QCOMPARE(config.StatementTimeLimitSeconds, 12);
    QCOMPARE(config.ReadThreads, 0);
    QCOMPARE(config.LogonDelaysMs, (QList<int>{0, 1000, 5000}));
    QCOMPARE(config.TlsCertificate, u"/etc/kivo/tls/kivo.crt"_s);
    QCOMPARE(config.TlsKey, u"/etc/kivo/tls/kivo.key"_s);
    // The environment was cleared and the file names no admin password, so none is set;
    // InitDatabase stays off without its option.
    QVERIFY(config.AdminPassword.isEmpty());
    QVERIFY(!config.InitDatabase);
}

// Each layer overrides the one below it; with no value anywhere, the limit falls back to 30
// seconds.
void TestServerConfig::precedence_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<int>("limit");
    QTest::newRow("file alone") << u"11"_s << QString() << QString() << 11;
    QTest::newRow("environment over file") << u"11"_s << u"22"_s << QString() << 22;
    QTest::newRow("command line over both") << u"11"_s << u"22"_s << u"33"_s << 33;
    QTest::newRow("none: the default") << QString() << QString() << QString() << 30;
}

// The command-line option comes before --config in the argument list, so the command line must win
// even though the file is named later.
void TestServerConfig::precedence()
{
    QFETCH(QString, file);
    QFETCH(QString, environment);
    QFETCH(QString, commandLine);
    QFETCH(int, limit);
    TCleanEnvironment env;
    // With no file value an empty configuration file is still written, because --config is always
    // passed.
    QVERIFY(WriteFile(Path(u"kivo-server.conf"_s),
                      file.isEmpty() ? QString() : u"statement-time-limit = "_s + file));
    if (!environment.isEmpty())
        qputenv("KIVO_STATEMENT_TIME_LIMIT", environment.toUtf8());
    // The command line may name the file after the option it overrides.
    QStringList arguments;
    if (!commandLine.isEmpty())
        arguments << u"--statement-time-limit"_s << commandLine;
    arguments << u"--config"_s << Path(u"kivo-server.conf"_s);
    TServerConfig config;
    QString error;
    QVERIFY2(Parse(arguments, &config, &error), qPrintable(error));
    QCOMPARE(config.StatementTimeLimitSeconds, limit);
}

void TestServerConfig::badSettings_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("message"); // %1: the configuration file
    QTest::newRow("bad address") << u"listen = nowhere"_s
                                 << u"%1, line 2: listen wants HOST:PORT, not nowhere"_s;
    QTest::newRow("unknown name") << u"colour = blue"_s << u"%1, line 2: Unknown setting colour"_s;
    QTest::newRow("no equals sign") << u"listen"_s << u"%1, line 2: wants name = value"_s;
    QTest::newRow("password file missing")
        << u"restart-password-file = /nonexistent/kivo"_s
        << u"%1, line 2: Cannot read /nonexistent/kivo: No such file or directory"_s;
    QTest::newRow("a command-line switch is no setting")
        << u"demo = 1"_s << u"%1, line 2: Unknown setting demo"_s;
    QTest::newRow("read threads not a number")
        << u"read-threads = many"_s << u"%1, line 2: read-threads wants a number from 0 to 64"_s;
    QTest::newRow("read threads below 0")
        << u"read-threads = -1"_s << u"%1, line 2: read-threads wants a number from 0 to 64"_s;
    QTest::newRow("a certificate without its key")
        << u"tls-cert = /etc/kivo/tls/kivo.crt"_s
        << u"TLS needs both a certificate (tls-cert) and its key (tls-key)"_s;
}

// The error must match exactly once the file path is put in for %1.
void TestServerConfig::badSettings()
{
    QFETCH(QString, line);
    QFETCH(QString, message);
    TCleanEnvironment env;
    const QString file = Path(u"kivo-server.conf"_s);
    QVERIFY(WriteFile(file, u"# settings\n"_s + line + u'\n'));
    TServerConfig config;
    QString error;
    QVERIFY(!Parse({u"--config"_s, file}, &config, &error));
    QCOMPARE(error, message.contains(u"%1"_s) ? message.arg(file) : message);
}

// First run: --init-database with a password file must exit 0, create the database, never reach
// "Listening", and never print the password.
void TestServerConfig::initDatabaseThenServe()
{
    const QString database = Path(u"kivo.db"_s);
    const QString passwordFile = Path(u"admin-password"_s);
    QVERIFY(WriteFile(passwordFile, u"first-start-pw\n"_s));
    QVERIFY(WriteFile(Path(u"kivo-server.conf"_s),
                      u"listen = 127.0.0.1:0\ndatabase = %1\n"_s.arg(database)));
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove(u"KIVO_ADMIN_PASSWORD"_s);
    QString output;
    QCOMPARE(RunServer({u"--config"_s, Path(u"kivo-server.conf"_s), u"--init-database"_s, database,
                        u"--admin-password-file"_s, passwordFile},
                       &output, env),
             0);
    QVERIFY(QFile::exists(database));
    QVERIFY2(!output.contains(u"Listening"_s), qPrintable(output));
    QVERIFY2(!output.contains(u"first-start-pw"_s), qPrintable(output));

    // Served from the configuration alone, Admin logs on with the password of the file.
    QProcess server;
    server.setProcessEnvironment(env);
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(TTestServer::ServerProgram(), {u"--config"_s, Path(u"kivo-server.conf"_s)});
    QString log;
    // listen names port 0, so the real port is read from the Listening line of the log.
    const QRegularExpression listening(u"Listening on 127\\.0\\.0\\.1:(\\d+)"_s);
    QRegularExpressionMatch match;
    // Reads output for up to 30 s until the Listening line appears or the server exits, so a crash
    // ends the wait early.
    QVERIFY(QTest::qWaitFor(
        [&] {
            server.waitForReadyRead(100);
            log += QString::fromUtf8(server.readAll());
            match = listening.match(log);
            return match.hasMatch() || server.state() == QProcess::NotRunning;
        },
        30000));
    QVERIFY2(match.hasMatch(), qPrintable(log));
    // A database made by --init-database must need no schema upgrade when first served.
    QVERIFY2(!log.contains(u"brought from schema version"_s), qPrintable(log));
    const quint16 port = match.captured(1).toUShort();
    for (const auto& [password, verified] :
         {std::pair{u"first-start-pw"_s, true}, std::pair{u"wrong"_s, false}}) {
        TProtocolClient client;
        QVERIFY(client.ConnectToHost(u"127.0.0.1"_s, port));
        QCOMPARE(client.Login(u"Admin"_s, password).Verified, verified);
    }
    // Terminating the server must end with exit code 0.
    server.terminate();
    QVERIFY(server.waitForFinished(10000));
    QCOMPARE(server.exitCode(), 0);
}

// A database file that already exists gives exit code 1; a missing Admin password gives exit code
// 2.
void TestServerConfig::initDatabaseRefusals_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("password");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // %1: the database
    QTest::newRow("the file exists")
        << true << true << 1 << u"%1 exists already; --init-database makes a new database only"_s;
    QTest::newRow("no password")
        << false << false << 2
        << u"--init-database needs the password of Admin (--admin-password-file or "
           "KIVO_ADMIN_PASSWORD)"_s;
}

void TestServerConfig::initDatabaseRefusals()
{
    QFETCH(bool, exists);
    QFETCH(bool, password);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString database = Path(u"kivo.db"_s);
    if (exists)
        QVERIFY(WriteFile(database, u"an office's data"_s));
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove(u"KIVO_ADMIN_PASSWORD"_s);
    if (password)
        env.insert(u"KIVO_ADMIN_PASSWORD"_s, u"pw"_s);
    QString output;
    // Only the trimmed output is compared, so trailing newlines do not matter.
    QCOMPARE(RunServer({u"--init-database"_s, database}, &output, env), exitCode);
    QCOMPARE(output.trimmed(), message.contains(u"%1"_s) ? message.arg(database) : message);
    // A refusal must leave the existing file's bytes unchanged, and must not create a file when
    // none existed.
    if (exists) {
        QFile file(database);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("an office's data"));
    } else {
        QVERIFY(!QFile::exists(database));
    }
}

// Usage text and manual page both come from ServerHelp. Every option must appear in the usage text
// and in bold in the manual, with each hyphen escaped as \- the way troff wants it.
void TestServerConfig::helpAndManualAgree()
{
    const THelpPage page = ServerHelp();
    const QString help = ServerUsage();
    const QString manual = ManPage(page);
    QVERIFY(manual.startsWith(u".TH KIVO-SERVER 1 "_s));
    for (const THelpOption& option : page.Options) {
        QVERIFY2(help.contains(option.Names), qPrintable(option.Names));
        QVERIFY2(manual.contains(u"\\fB"_s + QString(option.Names).replace(u'-', u"\\-"_s)),
                 qPrintable(option.Names));
    }
    // Every setting the parser takes is described.
    for (const QString& option :
         {u"--config"_s, u"--init-database"_s, u"--admin-password-file"_s,
          u"--restart-password-file"_s, u"--tls-cert"_s, u"--tls-key"_s, u"--man"_s})
        QVERIFY2(help.contains(option), qPrintable(option));
    // The output of --man must match ManPage byte for byte.
    QString output;
    QCOMPARE(RunServer({u"--man"_s}, &output), 0);
    QCOMPARE(output, manual);
}

QTEST_GUILESS_MAIN(TestServerConfig)
#include "tst_server_config.moc"
