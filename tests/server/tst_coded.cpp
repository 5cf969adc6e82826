// Coded messages against a real kivo-server: archiving (1004), dispatching (1007),
// automatic dispatching (1009) and restarting (9999).
#include "protocol/DateNumber.h"
#include "protocol/ProtocolError.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "tests/fixtures/TestServer.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// The server's default period of automatic dispatching.
constexpr int AutoDispatchIntervalMs = 500;
// The longest time a polling wait gives the server, whether for automatic dispatching to change a
// Status or for a connection to drop after a restart.
constexpr int ServerWaitMs = 20000;

// The Day offsets in TJobCase are added to this value, so Day = -1 gives yesterday's DateIn.
double Today()
{
    return DateNumber::FromDate(QDate::currentDate());
}

// One job row of DispatchesToday as a test case sets it up.
struct TJobCase {
    // Also serves as the data row's name and is stored in the Notes column.
    const char* Name;
    int JobRef;
    int Day = 0;               // counted from today
    const char* Driver = "D1"; // nullptr: Null
    // When set, TimeIn is stored as 0.375 (09:00), and TimeOut when set as 0.4 (09:36). When
    // unset, each is stored as a Null typed DateTime.
    bool TimeIn = true;
    bool TimeOut = true;
    bool Acknowledged = false;
    bool Delivered = false; // JobDelivered and TimeDelivered
    bool Cancelled = false;
    bool CustomerCancelled = false;
    // The Status the row holds before the coded message is sent.
    int Status = 0;
    int Expected = 0; // archive: 1 when it moves; dispatch: the Status afterwards
};

// 1004: completed jobs (the board's Completed list) and jobs cancelled before today move.
const QList<TJobCase>& ArchiveCases()
{
    // The Expected values trace the rule: a job moves only when it is acknowledged, delivered, has
    // a driver and was not cancelled today, or when it was cancelled before today. A customer
    // cancellation alone never moves a job. JobRefs 1, 2, 3, 11 and 12 move, which is five of the
    // fourteen jobs.
    static const QList<TJobCase> cases = {
        {.Name = "delivered today",
         .JobRef = 1,
         .Acknowledged = true,
         .Delivered = true,
         .Status = 3,
         .Expected = 1},
        {.Name = "delivered yesterday",
         .JobRef = 2,
         .Day = -1,
         .Acknowledged = true,
         .Delivered = true,
         .Status = 3,
         .Expected = 1},
        {.Name = "delivered, customer cancelled too",
         .JobRef = 3,
         .Acknowledged = true,
         .Delivered = true,
         .CustomerCancelled = true,
         .Status = 3,
         .Expected = 1},
        {.Name = "pending", .JobRef = 4, .Driver = nullptr, .TimeOut = false},
        {.Name = "dispatched", .JobRef = 5, .Status = 1},
        {.Name = "acknowledged, not delivered", .JobRef = 6, .Acknowledged = true, .Status = 2},
        {.Name = "delivered without acknowledgement", .JobRef = 7, .Delivered = true, .Status = 3},
        {.Name = "delivered, driver taken off",
         .JobRef = 8,
         .Driver = nullptr,
         .Acknowledged = true,
         .Delivered = true,
         .Status = 3},
        {.Name = "delivered, cancelled today",
         .JobRef = 9,
         .Acknowledged = true,
         .Delivered = true,
         .Cancelled = true,
         .Status = 3},
        {.Name = "cancelled today", .JobRef = 10, .Cancelled = true},
        {.Name = "cancelled yesterday", .JobRef = 11, .Day = -1, .Cancelled = true, .Expected = 1},
        {.Name = "cancelled last week, never logged",
         .JobRef = 12,
         .Day = -7,
         .Driver = nullptr,
         .TimeIn = false,
         .TimeOut = false,
         .Cancelled = true,
         .Expected = 1},
        {.Name = "customer cancelled yesterday only",
         .JobRef = 13,
         .Day = -1,
         .CustomerCancelled = true,
         .Status = 1},
        {.Name = "pending from yesterday",
         .JobRef = 14,
         .Day = -1,
         .Driver = nullptr,
         .TimeOut = false},
    };
    // The list is static, so it is built once and the reference returned stays valid for every
    // caller.
    return cases;
}

// 1007: the Status each job has afterwards.
const QList<TJobCase>& DispatchCases()
{
    // Only a job with a non-blank driver and a TimeOut, and not Cancelled, goes from 0 to 1. A
    // customer cancellation does not block it, nor does an older DateIn or a missing TimeIn. Jobs
    // already at 1, 2 or 3 keep their Status.
    static const QList<TJobCase> cases = {
        {.Name = "driver and TimeOut", .JobRef = 1, .Expected = 1},
        {.Name = "no driver", .JobRef = 2, .Driver = nullptr},
        {.Name = "empty driver", .JobRef = 3, .Driver = ""},
        {.Name = "blank driver", .JobRef = 4, .Driver = "  "},
        {.Name = "no TimeOut", .JobRef = 5, .TimeOut = false},
        {.Name = "cancelled", .JobRef = 6, .Cancelled = true},
        {.Name = "customer cancelled only", .JobRef = 7, .CustomerCancelled = true, .Expected = 1},
        {.Name = "already dispatched", .JobRef = 8, .Status = 1, .Expected = 1},
        {.Name = "acknowledged", .JobRef = 9, .Acknowledged = true, .Status = 2, .Expected = 2},
        {.Name = "delivered",
         .JobRef = 10,
         .Acknowledged = true,
         .Delivered = true,
         .Status = 3,
         .Expected = 3},
        {.Name = "logged yesterday", .JobRef = 11, .Day = -1, .Expected = 1},
        {.Name = "no TimeIn", .JobRef = 12, .TimeIn = false, .Expected = 1},
    };
    return cases;
}

TValue TimeOrNull(bool set, double time)
{
    return set ? TValue::DateTime(time) : TValue::Null(TFieldType::DateTime);
}

// True is stored as -1 and false as 0, the same convention as Active = -1 in the customer row.
TValue Flag(bool set)
{
    return TValue::Int(set ? -1 : 0);
}

// The values are bound in the order of the column list. Charge is 12.5 plus JobRef, so each row
// has its own float value, which the column-by-column comparison in archive can tell apart.
void AddJob(TDatabase& db, const QString& table, const TJobCase& job)
{
    TStatement insert(db,
                      u"insert into %1 (CustomerID, DateIn, JobRef, TimeIn, TimeOut, DriverID,"
                      " JobAcknowledged, TimeAcknowledged, JobDelivered, TimeDelivered, Cancelled,"
                      " TimeCancelled, CustomerCancelled, Status, Charge, Notes)"
                      " values ('ACME', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s.arg(table));
    const QList<TValue> values = {
        TValue::DateTime(Today() + job.Day),
        TValue::Small(qint16(job.JobRef)),
        TimeOrNull(job.TimeIn, 0.375),
        TimeOrNull(job.TimeOut, 0.4),
        job.Driver ? TValue::Text(QString::fromUtf8(job.Driver)) : TValue::Null(TFieldType::Text),
        Flag(job.Acknowledged),
        TimeOrNull(job.Acknowledged, 0.41),
        Flag(job.Delivered),
        TimeOrNull(job.Delivered, 0.45),
        Flag(job.Cancelled),
        TimeOrNull(job.Cancelled, 0.46),
        Flag(job.CustomerCancelled),
        TValue::Small(qint16(job.Status)),
        TValue::Float(12.5 + job.JobRef),
        TValue::Text(QString::fromUtf8(job.Name)),
    };
    // Statement parameters are numbered from 1, hence i + 1.
    for (int i = 0; i < values.size(); ++i)
        insert.Bind(i + 1, values[i]);
    insert.Execute();
}

// Inserts the ACME customer that every job refers to, then the jobs, all in one transaction.
// Because the customer is inserted each time, this runs once per database; restartRefused relies
// on exactly one Customer row.
void AddJobs(TDatabase& db, const QList<TJobCase>& jobs)
{
    TTransaction transaction(db);
    TStatement customer(db, u"insert into Customer (CustomerID, CustomerName, Active)"
                            " values ('ACME', 'Acme Couriers', -1)"_s);
    customer.Execute();
    for (const auto& job : jobs)
        AddJob(db, u"DispatchesToday"_s, job);
    transaction.Commit();
}

// Each case becomes a data row named after its Name, carrying JobRef and Expected.
void AddCaseRows(const QList<TJobCase>& cases)
{
    QTest::addColumn<int>("jobRef");
    QTest::addColumn<int>("expected");
    for (const auto& job : cases)
        QTest::newRow(job.Name) << job.JobRef << job.Expected;
}

// Reads the single cell of the one-row count result.
qint64 Count(TProtocolClient& client, const QString& table)
{
    return client.Query({u"select count(*) as N from %1"_s.arg(table)}).Rows[0][0].AsInteger();
}

TResultSet JobRows(TProtocolClient& client, const QString& table, int jobRef)
{
    return client.Query({u"select * from %1 where JobRef = :JobRef"_s.arg(table)},
                        {TParam{u"JobRef"_s, TValue::Int(jobRef)}});
}

// Returns -1 when the job has no row, so a missing job cannot pass for Status 0.
int StatusOf(TProtocolClient& client, int jobRef)
{
    const TResultSet rows = JobRows(client, u"DispatchesToday"_s, jobRef);
    return rows.Rows.isEmpty() ? -1 : static_cast<int>(rows.Value(0, u"Status"_s).AsInteger());
}

// Adds a job through the running server, with driver D1 and TimeIn and TimeOut both at 12:00. No
// Status is given; the test using it expects such a job to read 0 until it is dispatched.
void AddReadyJob(TProtocolClient& client, int jobRef)
{
    client.Exec({u"insert into DispatchesToday (CustomerID, DateIn, JobRef, TimeIn, TimeOut,"
                 " DriverID) values ('ACME', :DateIn, :JobRef, :TimeIn, :TimeIn, 'D1')"_s},
                {TParam{u"DateIn"_s, TValue::DateTime(Today())},
                 TParam{u"JobRef"_s, TValue::Int(jobRef)},
                 TParam{u"TimeIn"_s, TValue::DateTime(0.5)}});
}

} // namespace

// initTestCase prepares two shared servers. On one it runs 1004 once and keeps a snapshot; on the
// other it runs 1007 once. The data-driven archive and dispatch tests then only read the outcome.
// Tests that would change shared data start their own TTestServer.
class TCodedMessagesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void archive_data();
    void archive();
    void archiveCounts();
    void archiveFailureMovesNothing_data();
    void archiveFailureMovesNothing();

    void dispatch_data();
    void dispatch();

    void autoDispatchText_data();
    void autoDispatchText();
    void autoDispatchRunsUntilSwitchedOff();

    void restartRefused_data();
    void restartRefused();
    void restartRefusalLogsNoText();
    void restartWithoutPasswordSetting();
    void restart();

    void unhandledCodeIsAnError_data();
    void unhandledCodeIsAnError();

private:
    TTestServer FArchive;
    std::unique_ptr<TProtocolClient> FArchiveClient;
    // Taken before 1004 runs, so archive can compare each moved row column by column.
    QHash<int, TRow> FBefore; // DispatchesToday before archiving, by JobRef
    // Holds RowsAffected of the one 1004 run, and stays -1 if initTestCase stopped before it.
    qint64 FArchived = -1;

    TTestServer FDispatch;
    std::unique_ptr<TProtocolClient> FDispatchClient;
};

// The order matters. The snapshot must be read before 1004 moves rows away, and both coded
// messages run here exactly once, so the per-row tests see a single run.
void TCodedMessagesTest::initTestCase()
{
    FArchive.Prepare([](TDatabase& db) { AddJobs(db, ArchiveCases()); });
    QVERIFY2(FArchive.Start(), qPrintable(FArchive.Log()));
    FArchiveClient = FArchive.ConnectAdmin();
    const TResultSet before = FArchiveClient->Query({u"select * from DispatchesToday"_s});
    QCOMPARE(before.Rows.size(), ArchiveCases().size());
    for (int row = 0; row < before.Rows.size(); ++row)
        FBefore.insert(int(before.Value(row, u"JobRef"_s).AsInteger()), before.Rows[row]);
    FArchived = FArchiveClient->RequestCoded(1004, u""_s).RowsAffected;

    FDispatch.Prepare([](TDatabase& db) { AddJobs(db, DispatchCases()); });
    QVERIFY2(FDispatch.Start(), qPrintable(FDispatch.Log()));
    FDispatchClient = FDispatch.ConnectAdmin();
    // The reply is not inspected here; dispatch checks each job's Status afterwards.
    FDispatchClient->RequestCoded(1007, u""_s);
}

void TCodedMessagesTest::archive_data()
{
    AddCaseRows(ArchiveCases());
}

// When expected is 0 the job must remain live and not be archived. Otherwise it must exist only in
// DispatchesOld, with every column equal to the snapshot.
void TCodedMessagesTest::archive()
{
    QFETCH(int, jobRef);
    QFETCH(int, expected);

    const TResultSet live = JobRows(*FArchiveClient, u"DispatchesToday"_s, jobRef);
    const TResultSet archived = JobRows(*FArchiveClient, u"DispatchesOld"_s, jobRef);
    if (!expected) {
        QCOMPARE(live.Rows.size(), 1);
        QCOMPARE(archived.Rows.size(), 0);
        return;
    }
    QCOMPARE(live.Rows.size(), 0);
    QCOMPARE(archived.Rows.size(), 1);
    // Every column arrives unchanged.
    const TRow& before = FBefore.value(jobRef);
    // Sizes are compared first; a mismatch returns before the loop indexes both rows by the
    // snapshot's length.
    QCOMPARE(archived.Rows[0].size(), before.size());
    for (int column = 0; column < before.size(); ++column)
        QVERIFY2(archived.Rows[0][column] == before[column],
                 qPrintable(archived.Columns[column].Name));
}

// The moving count is the sum of Expected: five jobs of fourteen. So 1004 reported 5,
// DispatchesOld holds 5 and DispatchesToday keeps 9.
void TCodedMessagesTest::archiveCounts()
{
    qint64 moving = 0;
    for (const auto& job : ArchiveCases())
        moving += job.Expected;
    QCOMPARE(FArchived, moving);
    QCOMPARE(Count(*FArchiveClient, u"DispatchesOld"_s), moving);
    QCOMPARE(Count(*FArchiveClient, u"DispatchesToday"_s), ArchiveCases().size() - moving);
    // A second run finds nothing more to move.
    QCOMPARE(FArchiveClient->RequestCoded(1004, u""_s).RowsAffected, 0);
}

// archivedBefore is the DispatchesOld count that must remain after the failed run. It is 1 when
// the sabotage itself copied job 2 there, and 0 for the trigger.
void TCodedMessagesTest::archiveFailureMovesNothing_data()
{
    QTest::addColumn<QString>("sabotage");
    QTest::addColumn<QString>("pgSabotage"); // the same on PostgreSQL
    QTest::addColumn<int>("archivedBefore");

    // The archive already holds the second job's key, so copying it fails.
    const QString copy = u"insert into DispatchesOld (CustomerID, DateIn, JobRef)"
                         " select CustomerID, DateIn, JobRef from DispatchesToday"
                         " where JobRef = 2"_s;
    // Run during Prepare, this places job 2's key in the archive ahead of time, so the copy made
    // by 1004 collides with it.
    QTest::newRow("copy fails") << copy << copy << 1;
    // Both jobs are copied, then removing the second one fails.
    QTest::newRow("removal fails after the copy")
        << u"create trigger KeepJob2 before delete on DispatchesToday when old.JobRef = 2"
           " begin select raise(abort, 'job 2 is kept'); end"_s
        << u"create function keep_job2() returns trigger language plpgsql as $$ begin"
           " if old.JobRef = 2 then raise exception 'job 2 is kept'; end if; return old; end $$;"
           " create trigger KeepJob2 before delete on DispatchesToday for each row"
           " execute function keep_job2()"_s
        << 0;
}

// Both jobs would move under ArchiveCases' rule. After the failure, both must still be in
// DispatchesToday, and DispatchesOld must hold no more than before.
void TCodedMessagesTest::archiveFailureMovesNothing()
{
    QFETCH(QString, sabotage);
    QFETCH(QString, pgSabotage);
    QFETCH(int, archivedBefore);

    const TJobCase first{
        .Name = "first", .JobRef = 1, .Acknowledged = true, .Delivered = true, .Status = 3};
    const TJobCase second{
        .Name = "second", .JobRef = 2, .Acknowledged = true, .Delivered = true, .Status = 3};
    TTestServer server;
    server.Prepare([&](TDatabase& db) {
        AddJobs(db, {first, second});
        // The script matching the database in use is chosen: the SQLite trigger or the PostgreSQL
        // function and trigger.
        db.ExecScript(db.IsSqlite() ? sabotage : pgSabotage);
    });
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    auto client = server.ConnectAdmin();
    // An empty text means the request raised no server error.
    const QString error = ServerErrorOf([&] { client->RequestCoded(1004, u""_s); });
    QVERIFY2(!error.isEmpty(), "archiving did not fail");
    QCOMPARE(Count(*client, u"DispatchesToday"_s), 2);
    QCOMPARE(Count(*client, u"DispatchesOld"_s), archivedBefore);
}

void TCodedMessagesTest::dispatch_data()
{
    AddCaseRows(DispatchCases());
}

void TCodedMessagesTest::dispatch()
{
    QFETCH(int, jobRef);
    QFETCH(int, expected);
    QCOMPARE(StatusOf(*FDispatchClient, jobRef), expected);
}

// TRUE and FALSE are accepted in any letter case; everything else is refused, the empty text
// included.
void TCodedMessagesTest::autoDispatchText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("TRUE") << u"TRUE"_s << true;
    QTest::newRow("true") << u"true"_s << true;
    QTest::newRow("False") << u"False"_s << true;
    QTest::newRow("FALSE") << u"FALSE"_s << true;
    QTest::newRow("yes") << u"yes"_s << false;
    QTest::newRow("1") << u"1"_s << false;
    QTest::newRow("empty") << u""_s << false;
}

void TCodedMessagesTest::autoDispatchText()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);

    const QString error = ServerErrorOf([&] { FDispatchClient->RequestCoded(1009, text); });
    QCOMPARE(error.isEmpty(), accepted);
    // Switches automatic dispatching off again, so an accepted TRUE does not leave it running on
    // FDispatch for later tests.
    FDispatchClient->RequestCoded(1009, u"FALSE"_s);
}

void TCodedMessagesTest::autoDispatchRunsUntilSwitchedOff()
{
    // Has its own server with the 500 ms period, so the jobs it dispatches do not disturb the
    // shared servers.
    TTestServer server({.ExtraArguments = {u"--auto-dispatch-interval"_s,
                                           QString::number(AutoDispatchIntervalMs)}});
    server.Prepare([](TDatabase& db) {
        AddJobs(db, {TJobCase{.Name = "ready", .JobRef = 1},
                     TJobCase{.Name = "ready too", .JobRef = 2}});
    });
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    auto client = server.ConnectAdmin();

    client->RequestCoded(1009, u"TRUE"_s);
    QTRY_COMPARE_WITH_TIMEOUT(StatusOf(*client, 1), 1, ServerWaitMs);
    QCOMPARE(StatusOf(*client, 2), 1);
    // A job allotted while it runs is picked up as well.
    AddReadyJob(*client, 3);
    QTRY_COMPARE_WITH_TIMEOUT(StatusOf(*client, 3), 1, ServerWaitMs);

    // Job 4 is added after switching off and must stay at 0 for three periods (1500 ms). The 1007
    // that follows then dispatches it, showing the job was eligible all along.
    client->RequestCoded(1009, u"FALSE"_s);
    AddReadyJob(*client, 4);
    // A timer still running would dispatch the job within a period or two; the wait ends as
    // soon as that happens.
    QVERIFY(
        !QTest::qWaitFor([&] { return StatusOf(*client, 4) != 0; }, 3 * AutoDispatchIntervalMs));
    client->RequestCoded(1007, u""_s);
    QCOMPARE(StatusOf(*client, 4), 1);
}

// The rows are wrong, empty, differently cased, or carry a trailing space, so the password
// comparison is exact.
void TCodedMessagesTest::restartRefused_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("wrong") << u"wrong"_s;
    QTest::newRow("empty") << u""_s;
    QTest::newRow("other case") << u"RESTART-SECRET"_s;
    QTest::newRow("trailing space") << u"restart-secret "_s;
}

void TCodedMessagesTest::restartRefused()
{
    QFETCH(QString, text);

    // A refusal is an error reply on the open connection, not a disconnect.
    const QString error = ServerErrorOf([&] { FArchiveClient->RequestCoded(9999, text); });
    QCOMPARE(error, u"Restart refused: the password is not correct"_s);
    // Still serving on the same connection.
    QVERIFY(FArchiveClient->IsConnected());
    QCOMPARE(Count(*FArchiveClient, u"Customer"_s), 1);
}

// Uses its own server so the log can be read after the client is released and the server stopped.
// The log must name the refusal but never the text that was typed.
void TCodedMessagesTest::restartRefusalLogsNoText()
{
    TTestServer server;
    server.Prepare({});
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    auto client = server.ConnectAdmin();
    const QString typed = u"guess-4711"_s;
    QVERIFY(!ServerErrorOf([&] { client->RequestCoded(9999, typed); }).isEmpty());
    client.reset();
    server.Stop();
    QVERIFY2(server.Log().contains(u"Restart refused"_s), qPrintable(server.Log()));
    QVERIFY2(!server.Log().contains(typed), qPrintable(server.Log()));
}

// With RestartPassword cleared, neither the empty text nor restart-secret is accepted, so an empty
// setting does not make an empty password valid.
void TCodedMessagesTest::restartWithoutPasswordSetting()
{
    TTestServer::TOptions options;
    options.RestartPassword.clear();
    TTestServer server(options);
    server.Prepare({});
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    auto client = server.ConnectAdmin();
    for (const QString& text : {u""_s, u"restart-secret"_s})
        QCOMPARE(ServerErrorOf([&] { client->RequestCoded(9999, text); }),
                 u"Restart refused: the password is not correct"_s);
    QVERIFY(client->IsConnected());
}

// The password is taken from the server's own options. After the restart the old connection drops,
// a new admin connection is made, and job 1 still reads Status 0, so the data outlived the
// restart.
void TCodedMessagesTest::restart()
{
    TTestServer server;
    server.Prepare([](TDatabase& db) { AddJobs(db, {TJobCase{.Name = "kept", .JobRef = 1}}); });
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    auto client = server.ConnectAdmin();
    QCOMPARE(ServerErrorOf([&] { client->RequestCoded(9999, server.Options().RestartPassword); }),
             QString());
    QTRY_VERIFY_WITH_TIMEOUT(!client->IsConnected(), ServerWaitMs);

    auto again = server.ConnectAdmin();
    QCOMPARE(StatusOf(*again, 1), 0);
}

// Two rows send a parameter list and one sends a text. Each expects the error reply to name the
// code.
void TCodedMessagesTest::unhandledCodeIsAnError_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("withList");
    QTest::newRow("unknown id, a list") << 4243 << true;
    QTest::newRow("unknown id, a list awaiting a reply") << 5003 << true;
    QTest::newRow("unknown id, a text") << 4242 << false;
}

void TCodedMessagesTest::unhandledCodeIsAnError()
{
    QFETCH(int, code);
    QFETCH(bool, withList);
    const QString error = ServerErrorOf([&] {
        if (withList)
            FDispatchClient->RequestCoded(code, {TParam{u"FastAdd0"_s, TValue::Int(1)}}, true);
        else
            FDispatchClient->RequestCoded(code, u"x"_s);
    });
    QCOMPARE(error, u"The server does not handle coded message %1."_s.arg(code));
    // The session goes on.
    QCOMPARE(FDispatchClient->Query({u"select 1 as One"_s}).Rows.size(), 1);
}

QTEST_GUILESS_MAIN(TCodedMessagesTest)
#include "tst_coded.moc"
