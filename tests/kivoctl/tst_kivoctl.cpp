/*
 * Tests the kivoctl command-line client in two ways: directly, through its parameter parser and
 * value formatter, and as a child process against one shared test server. The server is seeded
 * once in initTestCase, and the slots run in declaration order, so later tests see rows and users
 * left by earlier ones. Run starts the binary named by the KIVOCTL_BIN environment variable, feeds
 * its standard input and collects its exit code and both output streams. The backup tests also
 * open the written file directly with SQLite and start a second server on a copy of it.
 */
#include "protocol/DateNumber.h"
#include "server/db/Database.h"
#include "tests/fixtures/TestServer.h"
#include "tools/kivoctl/Output.h"
#include "tools/kivoctl/ParamParser.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {
// Result of one kivoctl run: the exit code and the decoded standard output and standard error.
struct TRun {
    int ExitCode = -1;
    QString Out;
    QString Err;
};
} // namespace

class TestKivoCtl : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void Params_data();
    void Params();
    void BadParams_data();
    void BadParams();
    void ValueText_data();
    void ValueText();
    void SqlPrintsTable();
    void SqlJson();
    void ExecPrintsRowsAffected();
    void MethodByPosition();
    void CodedMessage();
    void BroadcastAndWho();
    void Passwd();
    void ExitCodes_data();
    void ExitCodes();
    void NoServerIsExitTwo();
    void BackupRefused_data();
    void BackupRefused();
    void BackupWhileClientsWriteAndRestore();

private:
    TRun Run(const QStringList& arguments, const QByteArray& input = {},
             const QString& user = u"Admin"_s, const QString& password = u"admin-secret"_s,
             quint16 port = 0);

    // One server for the whole test case: rows and users added by one slot stay visible to the
    // slots after it.
    TTestServer FServer;
};

void TestKivoCtl::initTestCase()
{
    // Seeds the database before Start. The quote is doubled in the SQL, and ACME's name holds a
    // real tab from char(9), which SqlPrintsTable expects to see printed escaped as \t.
    FServer.Prepare([](TDatabase& db) {
        // Active -1 and 0 appear as True and False in SqlPrintsTable; ACME is the only inactive
        // row, which is why ExecPrintsRowsAffected expects exactly one row.
        db.ExecScript(
            u"insert into Customer (CustomerID, CustomerName, Active) values "
            "('OBRIEN', 'O''Brien Legal', -1), ('ACME', 'Acme'||char(9)||'Freight', 0);"_s);
        // Enough pages that a backup takes many slices while clients write.
        db.ExecScript(
            u"create table Ballast (Data blob);"
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 4000)"
            " insert into Ballast select randomblob(4000) from n;"_s);
    });
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
    // Adds a second, non-Admin user with the same password passed twice; BackupRefused logs on as
    // this user to check that a backup is refused.
    FServer.ConnectAdmin()->CallMethod(u"SecurityDM.AddUser"_s,
                                       {{u"0"_s, TValue::Text(u"Clerk"_s)},
                                        {u"1"_s, TValue::Text(u"clerk-pass"_s)},
                                        {u"2"_s, TValue::Text(u"clerk-pass"_s)}});
}

// A port of 0 selects the shared server's port; the other tests pass a port only to reach the
// restored server.
TRun TestKivoCtl::Run(const QStringList& arguments, const QByteArray& input, const QString& user,
                      const QString& password, quint16 port)
{
    QProcess process;
    process.start(qEnvironmentVariable("KIVOCTL_BIN"),
                  QStringList{u"--port"_s, QString::number(port ? port : FServer.Port()),
                              u"--user"_s, user, u"--password"_s, password} +
                      arguments);
    process.waitForStarted();
    // Standard input is written all at once and then closed, so a command that reads lines, such
    // as passwd, gets end-of-file rather than waiting.
    process.write(input);
    process.closeWriteChannel();
    // The result is not checked; if the process is still running after 30 seconds, exitCode
    // returns whatever QProcess holds at that moment.
    process.waitForFinished(30000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Each row is the text of one --param, in the form name=type:value, with the name and value it
// should parse to.
void TestKivoCtl::Params_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<TValue>("value");
    QTest::newRow("text") << u"CustomerID=text:O'Brien"_s << u"CustomerID"_s
                          << TValue::Text(u"O'Brien"_s);
    // Only the first '=' and the first ':' split the text, so the rest, "a=b:c", stays in the
    // value.
    QTest::newRow("text with colon and equals")
        << u"Note=text:a=b:c"_s << u"Note"_s << TValue::Text(u"a=b:c"_s);
    QTest::newRow("empty text") << u"Name=text:"_s << u"Name"_s << TValue::Text(u""_s);
    QTest::newRow("small") << u"JobRef=small:-7"_s << u"JobRef"_s << TValue::Small(-7);
    QTest::newRow("int") << u"0=int:123456"_s << u"0"_s << TValue::Int(123456);
    QTest::newRow("bool") << u"Active=bool:TRUE"_s << u"Active"_s << TValue::Bool(true);
    QTest::newRow("float") << u"Rate=float:2.5"_s << u"Rate"_s << TValue::Float(2.5);
    // Dates are day numbers with the time of day as the fraction: 38077 pairs with 2004-03-31,
    // 38077.5 adds 12:00 and 0.75 alone is 18:00.
    QTest::newRow("date") << u"D=date:2004-03-31"_s << u"D"_s << TValue::DateTime(38077);
    QTest::newRow("datetime") << u"D=datetime:2004-03-31T12:00:00"_s << u"D"_s
                              << TValue::DateTime(38077.5);
    QTest::newRow("time of day") << u"T=time:18:00:00"_s << u"T"_s << TValue::DateTime(0.75);
    // "null" takes no colon or value.
    QTest::newRow("null") << u"UserName=null"_s << u"UserName"_s << TValue::Null();
}

void TestKivoCtl::Params()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(TValue, value);
    TParam param;
    QString error;
    QVERIFY2(ParseParam(text, &param, &error), qPrintable(error));
    QCOMPARE(param.Name, name);
    QCOMPARE(param.Value, value);
}

// Each text must be rejected, and ParseParam must also set a non-empty error message.
void TestKivoCtl::BadParams_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("no equals") << u"CustomerID"_s;
    QTest::newRow("no name") << u"=text:x"_s;
    QTest::newRow("no type") << u"A=x"_s;
    QTest::newRow("unknown type") << u"A=money:3"_s;
    // 40000 is outside the signed 16-bit range, so it cannot be a small.
    QTest::newRow("small out of range") << u"A=small:40000"_s;
    QTest::newRow("not an int") << u"A=int:12a"_s;
    QTest::newRow("bad bool") << u"A=bool:maybe"_s;
    QTest::newRow("bad date") << u"A=date:31/03/2004"_s;
    QTest::newRow("bad time") << u"A=time:25:00:00"_s;
}

void TestKivoCtl::BadParams()
{
    QFETCH(QString, text);
    TParam param;
    QString error;
    QVERIFY(!ParseParam(text, &param, &error));
    QVERIFY(!error.isEmpty());
}

// Output::Text is the inverse of the parser for these values; a null value becomes a null QString,
// not a word.
void TestKivoCtl::ValueText_data()
{
    QTest::addColumn<TValue>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("null") << TValue::Null(TFieldType::Text) << QString();
    QTest::newRow("date") << TValue::DateTime(38077) << u"2004-03-31"_s;
    QTest::newRow("time of day") << TValue::DateTime(0.75) << u"18:00:00"_s;
    QTest::newRow("date and time") << TValue::DateTime(38077.5) << u"2004-03-31T12:00:00"_s;
    QTest::newRow("bool") << TValue::Bool(true) << u"True"_s;
    QTest::newRow("float") << TValue::Float(7.2) << u"7.2"_s;
}

void TestKivoCtl::ValueText()
{
    QFETCH(TValue, value);
    QFETCH(QString, text);
    QCOMPARE(Output::Text(value), text);
}

void TestKivoCtl::SqlPrintsTable()
{
    // The :skip parameter matches no row, so both customers are printed, ordered by ID.
    const TRun run = Run({u"sql"_s,
                          u"select CustomerID, CustomerName, Active from Customer "
                          "where CustomerID<>:skip order by CustomerID"_s,
                          u"--param"_s, u"skip=text:nobody"_s});
    QCOMPARE(run.ExitCode, 0);
    // Output is tab-separated with a header line. The tab inside the Acme name is escaped so that
    // it cannot be read as a column break.
    QCOMPARE(run.Out, u"CustomerID\tCustomerName\tActive\n"
                      "ACME\tAcme\\tFreight\tFalse\n"
                      "OBRIEN\tO'Brien Legal\tTrue\n"_s);
}

void TestKivoCtl::SqlJson()
{
    const TRun run = Run({u"sql"_s,
                          u"select CustomerName, Active from Customer where "
                          "CustomerID='OBRIEN'"_s,
                          u"--json"_s});
    QCOMPARE(run.ExitCode, 0);
    const QJsonObject object = QJsonDocument::fromJson(run.Out.toUtf8()).object();
    const QJsonObject row = object[u"rows"_s].toArray()[0].toObject();
    QCOMPARE(row[u"CustomerName"_s].toString(), u"O'Brien Legal"_s);
    QCOMPARE(row[u"Active"_s].toBool(), true);
    // Index 1 is Active, the second selected column; its JSON type is "bool" even though it was
    // stored as -1.
    QCOMPARE(object[u"columns"_s].toArray()[1].toObject()[u"type"_s].toString(), u"bool"_s);
}

void TestKivoCtl::ExecPrintsRowsAffected()
{
    const TRun run = Run({u"exec"_s, u"update Customer set Phone='555' where Active=False"_s});
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, u"1 row(s) affected\n"_s);
}

void TestKivoCtl::MethodByPosition()
{
    // The parameters are given in reverse order; they are bound by their numeric names, not by the
    // order of the --param options. The printed "2=True" is the value returned at position 2.
    const TRun run = Run({u"method"_s, u"SecurityDM.UserInGroup"_s, u"--param"_s, u"1=text:Admin"_s,
                          u"--param"_s, u"0=text:Admin"_s});
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, u"2=True\n"_s);
}

void TestKivoCtl::CodedMessage()
{
    // One message code is accepted and the other is refused with exit code 1 and a "refused"
    // message on standard error.
    QCOMPARE(Run({u"coded"_s, u"1007"_s}).ExitCode, 0);
    const TRun refused = Run({u"coded"_s, u"9999"_s, u"--text"_s, u"guess"_s});
    QCOMPARE(refused.ExitCode, 1);
    QVERIFY2(refused.Err.contains(u"refused"_s), qPrintable(refused.Err));
}

void TestKivoCtl::BroadcastAndWho()
{
    // Connected before the broadcast, so that this admin session is among those the message
    // reaches.
    auto listener = FServer.ConnectAdmin();
    const TRun run = Run({u"broadcast"_s, u"Road closed on Quay St"_s});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY(run.Out.startsWith(u"Sent to "_s));
    // Each Ping makes a round trip to the server, which lets the unsolicited broadcast arrive; the
    // check is retried for up to 5 seconds.
    QTRY_VERIFY_WITH_TIMEOUT((listener->Ping(), listener->HasUnsolicited()), 5000);
    const TRun who = Run({u"who"_s});
    QCOMPARE(who.ExitCode, 0);
    QVERIFY(who.Out.startsWith(u"UserName\tLogonDate\n"_s));
    QVERIFY(who.Out.contains(u"\nAdmin\t"_s));
}

void TestKivoCtl::Passwd()
{
    QCOMPARE(Run({u"method"_s, u"SecurityDM.AddUser"_s, u"--param"_s, u"0=text:Ann"_s, u"--param"_s,
                  u"1=text:first"_s, u"--param"_s, u"2=text:first"_s})
                 .ExitCode,
             0);
    // The two lines differ, so the new password is not confirmed and the command fails with exit
    // code 1.
    const TRun mismatch = Run({u"passwd"_s, u"Ann"_s}, "one\ntwo\n");
    QCOMPARE(mismatch.ExitCode, 1);
    QCOMPARE(Run({u"passwd"_s, u"Ann"_s}, "second\nsecond\n").ExitCode, 0);
    // After Admin sets a new password for Ann, her old one fails to log on, which is exit code 2.
    QCOMPARE(Run({u"who"_s}, {}, u"Ann"_s, u"first"_s).ExitCode, 2);
    // Ann can change her own password while logged on as herself.
    QCOMPARE(Run({u"passwd"_s, u"Ann"_s}, "third\nthird\n", u"Ann"_s, u"second"_s).ExitCode, 0);
    QCOMPARE(Run({u"who"_s}, {}, u"Ann"_s, u"third"_s).ExitCode, 0);
    // Ann is no administrator: she cannot set Admin's password.
    const TRun refused = Run({u"passwd"_s, u"Admin"_s}, "x\nx\n", u"Ann"_s, u"third"_s);
    QCOMPARE(refused.ExitCode, 1);
    QVERIFY(refused.Err.contains(u"Admin"_s));
}

void TestKivoCtl::ExitCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrHas");
    QTest::newRow("server error") << QStringList{u"sql"_s, u"select * from Nowhere"_s}
                                  << u"admin-secret"_s << 1 << u"Nowhere"_s;
    QTest::newRow("refused table") << QStringList{u"sql"_s, u"select * from SysUserList"_s}
                                   << u"admin-secret"_s << 1 << u"refused"_s;
    QTest::newRow("missing parameter")
        << QStringList{u"sql"_s, u"select * from Customer where CustomerID=:id"_s}
        << u"admin-secret"_s << 1 << u"Too few parameters"_s;
    // A rejected logon exits with 2, while every other failure in this table exits with 1.
    QTest::newRow("wrong password") << QStringList{u"who"_s} << u"wrong"_s << 2 << u"refused"_s;
    QTest::newRow("unknown command")
        << QStringList{u"dance"_s} << u"admin-secret"_s << 1 << u"unknown command"_s;
    // The parameter is rejected on the client with the parser's message, before any query is run.
    QTest::newRow("bad parameter")
        << QStringList{u"sql"_s, u"select 1"_s, u"--param"_s, u"x=int:y"_s} << u"admin-secret"_s
        << 1 << u"not a valid int"_s;
}

void TestKivoCtl::ExitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, password);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrHas);
    const TRun run = Run(arguments, {}, u"Admin"_s, password);
    QCOMPARE(run.ExitCode, exitCode);
    QVERIFY2(run.Err.contains(stderrHas), qPrintable(run.Err));
}

void TestKivoCtl::NoServerIsExitTwo()
{
    // A port nobody listens on: the one of a server that has stopped.
    TTestServer stopped;
    // Started only to get a port and then stopped, so that nothing listens on that port when
    // kivoctl tries to connect.
    QVERIFY(stopped.Start());
    const quint16 port = stopped.Port();
    stopped.Stop();
    QProcess process;
    // No user or password is given, because the connection fails before any logon.
    process.start(qEnvironmentVariable("KIVOCTL_BIN"),
                  {u"--port"_s, QString::number(port), u"who"_s});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(u"cannot connect"_s));
}

namespace {
// The value of a one-row, one-column query on a database file opened read-only.
QString ReadOne(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    QString value;
    // Returns an empty string if the query fails to prepare or returns no row; finalize is called
    // in every case.
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return value;
}
} // namespace

void TestKivoCtl::BackupRefused_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("file"); // DIR is the test's folder, DB the live database
    QTest::addColumn<QString>("message");
    // DIR and DB are placeholders, replaced in BackupRefused with the temporary folder and the
    // server's database file.
    QTest::newRow("not Admin") << u"Clerk"_s << u"clerk-pass"_s << u"DIR/clerk.db"_s
                               << u"Only members of the group Admin may back up the database"_s;
    QTest::newRow("existing file")
        << u"Admin"_s << u"admin-secret"_s << u"DIR/existing.db"_s
        << u"The backup file DIR/existing.db already exists; give a new file"_s;
    QTest::newRow("the database itself")
        << u"Admin"_s << u"admin-secret"_s << u"DB"_s
        << u"DB is the server's database; give a new file for the backup"_s;
    QTest::newRow("no such folder")
        << u"Admin"_s << u"admin-secret"_s << u"DIR/missing/backup.db"_s
        << u"The backup file DIR/missing/backup.db cannot be written: the folder DIR/missing "
           "does not exist"_s;
    QTest::newRow("relative path")
        << u"Admin"_s << u"admin-secret"_s << u"backup.db"_s
        << u"Give the backup file as an absolute path on the server's machine"_s;
}

void TestKivoCtl::BackupRefused()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, file);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const auto expand = [&](QString text) {
        return text.replace(u"DIR"_s, dir.path()).replace(u"DB"_s, FServer.DatabaseFile());
    };
    // A file already in the folder; every case checks afterwards that it is unchanged and that no
    // new file has appeared, so a refused backup leaves nothing behind.
    QFile existing(dir.filePath(u"existing.db"_s));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    const TRun run = Run({u"backup"_s, expand(file)}, {}, user, password);
    QCOMPARE(run.ExitCode, 1);
    // The whole trimmed standard error must match the message, with its placeholders filled in the
    // same way as the file.
    QCOMPARE(run.Err.trimmed(), expand(message));
    QVERIFY(run.Out.isEmpty());
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("keep me"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"existing.db"_s});
    // The server still answers.
    QCOMPARE(
        Run({u"sql"_s, u"select CustomerID from Customer where CustomerID = 'ACME'"_s}).ExitCode,
        0);
}

void TestKivoCtl::BackupWhileClientsWriteAndRestore()
{
    // Ten sessions insert rows while kivoctl runs a backup in a separate process.
    constexpr int Writers = 10;
    std::vector<std::unique_ptr<TProtocolClient>> writers;
    for (int i = 0; i < Writers; ++i)
        writers.push_back(FServer.ConnectAdmin());
    QStringList acknowledged;
    int round = 0;
    // One insert by every writer; a row counts once the server has answered it.
    const auto writeRound = [&] {
        for (int i = 0; i < Writers; ++i) {
            const QString id = u"W%1-%2"_s.arg(i).arg(round);
            writers[i]->Exec({u"insert into Customer (CustomerID, CustomerName, Active) values "
                              "(:id, :name, -1)"_s},
                             {{u"id"_s, TValue::Text(id)},
                              {u"name"_s, TValue::Text(u"Writer %1 row %2"_s.arg(i).arg(round))}});
            acknowledged.append(id);
        }
        ++round;
    };
    for (int i = 0; i < 5; ++i)
        writeRound();
    // Rows written before the backup starts; each of them must be in the copy.
    const QStringList before = acknowledged;

    QTemporaryDir dir;
    const QString file = dir.filePath(u"kivo-backup.db"_s);
    QProcess backup;
    backup.start(qEnvironmentVariable("KIVOCTL_BIN"),
                 {u"--port"_s, QString::number(FServer.Port()), u"--user"_s, u"Admin"_s,
                  u"--password"_s, u"admin-secret"_s, u"backup"_s, file});
    QVERIFY(backup.waitForStarted());
    // waitForFinished(0) only polls, so the writers keep inserting until the backup process exits.
    while (!backup.waitForFinished(0) && backup.state() != QProcess::NotRunning)
        writeRound();
    const QString out = QString::fromUtf8(backup.readAllStandardOutput());
    QVERIFY2(backup.exitCode() == 0, backup.readAllStandardError().constData());
    QVERIFY2(out.startsWith(u"Backup written to %1 ("_s.arg(file)), qPrintable(out));
    // Without writes during the backup, the test would not show that a backup can run while
    // clients write.
    QVERIFY2(acknowledged.size() > before.size(), "no client wrote while the backup ran");
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"kivo-backup.db"_s});

    sqlite3* db = nullptr;
    QCOMPARE(
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
        SQLITE_OK);
    const QString integrity = ReadOne(db, "pragma integrity_check");
    const int ballast = ReadOne(db, "select count(*) from Ballast").toInt();
    QStringList copied;
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db,
                       "select CustomerID, CustomerName from Customer where CustomerID like 'W%'",
                       -1, &rows, nullptr);
    while (sqlite3_step(rows) == SQLITE_ROW) {
        const QString id =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)));
        const QString name =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, 1)));
        // "W3-2" gives "3-2" after mid(1), which splits into writer "3" and round "2".
        const QStringList parts = id.mid(1).split(u'-');
        // No row half-written: each has the name its writer gave it.
        QCOMPARE(name, u"Writer %1 row %2"_s.arg(parts.value(0), parts.value(1)));
        copied.append(id);
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    QCOMPARE(integrity, u"ok"_s);
    QCOMPARE(ballast, 4000);
    // The copy must hold every row that was written before the backup began.
    for (const QString& id : before)
        QVERIFY2(copied.contains(id), qPrintable(id));
    // Every copied row must also have been acknowledged to a writer, so the copy holds no row that
    // a client never saw committed.
    for (const QString& id : copied)
        QVERIFY2(acknowledged.contains(id), qPrintable(id));

    // Restore: a server started on a copy of the backup serves its rows.
    TTestServer restored;
    // The backup is copied in as the new server's database file before that server starts.
    QVERIFY(QFile::copy(file, restored.DatabaseFile()));
    QVERIFY2(restored.Start(), qPrintable(restored.Log()));
    const TRun read =
        Run({u"sql"_s, u"select count(*) as N from Customer where CustomerID like 'W%'"_s}, {},
            u"Admin"_s, u"admin-secret"_s, restored.Port());
    QCOMPARE(read.ExitCode, 0);
    // The restored server must report the same number of writer rows as were read directly from
    // the file.
    QCOMPARE(read.Out, u"N\n%1\n"_s.arg(copied.size()));
    const TRun first =
        Run({u"sql"_s, u"select CustomerName from Customer where CustomerID = 'W0-0'"_s}, {},
            u"Admin"_s, u"admin-secret"_s, restored.Port());
    QCOMPARE(first.Out, u"CustomerName\nWriter 0 row 0\n"_s);
}

QTEST_GUILESS_MAIN(TestKivoCtl)
#include "tst_kivoctl.moc"
