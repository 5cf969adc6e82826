// What client SQL may do on kivo-server: only rows and the transaction pair, never the
// schema or the connection's settings; and no statement may hold the server past its time
// limit or keep it from stopping.

#include "protocol/Messages.h"
#include "protocol/ProtocolError.h"
#include "server/db/Database.h"
#include "tests/fixtures/FixtureRows.h"
#include "tests/fixtures/TestServer.h"

#include <QtTest>
#include <atomic>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString ClerkPassword = u"clerk-pw"_s;
// Refusals in refusedKinds must contain this text after a space, following what the refusal names.
// For example, "DROP TABLE Driver is not allowed: ..." passes both the startsWith and the contains
// check.
const QString NotAllowed = u"is not allowed: the server keeps the database schema"_s;
// The recursive part has no stop condition, so count(*) never finishes on its own. Only the
// statement time limit or a server stop ends it. runawayStatementStopped and
// terminateStopsBusyServer rely on this.
const QString Runaway =
    u"with recursive c(x) as (select 1 union all select x+1 from c) select count(*) from c"_s;

// Prepare runs this before the server starts. The single Driver row is what refusedKinds counts
// afterwards: a count other than 1 means a refused statement still changed data.
void Fixture(TDatabase& db)
{
    FixtureRows::AddUser(db, u"clerk"_s, ClerkPassword);
    FixtureRows::Exec(db, u"insert into Driver (DriverID, FirstName) values ('D1', 'Dan')"_s);
}

// Precondition: the statement returns at least one row, as count(*) and select 1 do. Only the
// first column of the first row is read, as an integer.
qint64 CountOf(TProtocolClient& client, const QString& sql)
{
    return client.Query({sql}).Rows.at(0).at(0).AsInteger();
}

// The schema as the server holds it, compared before and after a refused statement.
QStringList SchemaOf(TProtocolClient& client, bool postgres)
{
    // Each entry joins type, name and definition with spaces. A changed index definition therefore
    // shows as a difference even when its name stays. Postgres tables carry an empty third part.
    QStringList items;
    // On Postgres only tables and indexes of the public schema are listed; otherwise sqlite_master
    // gives every schema object. Both are ordered, so the lists taken before and after compare
    // element by element.
    const TResultSet rows = client.Query(
        {postgres ? u"select 'table', tablename, '' from pg_tables where schemaname = 'public'"
                    " union all select 'index', indexname, indexdef from pg_indexes"
                    " where schemaname = 'public' order by 1, 2"_s
                  : u"select type, name, sql from sqlite_master order by type, name"_s});
    for (const TRow& row : rows.Rows)
        items.append(row.at(0).AsString() + u' ' + row.at(1).AsString() + u' ' +
                     row.at(2).AsString());
    return items;
}

} // namespace

// refusedKinds, allowedKinds and batchIsAllOrNothing share one server and two sessions. The
// time-limit and stop tests start their own server, because they pass arguments or end the
// process.
class TStatementsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void refusedKinds_data();
    void refusedKinds();
    void allowedKinds_data();
    void allowedKinds();
    void runawayStatementStopped_data();
    void runawayStatementStopped();
    void longReadHoldsNobody();
    void stopEndsARunningRead();
    void terminateStopsBusyServer();
    void batchIsAllOrNothing_data();
    void batchIsAllOrNothing();

private:
    // State persists from one test row to the next on this server. allowedKinds rows build on each
    // other, and batchIsAllOrNothing clears its own rows first.
    TTestServer FServer;
    std::unique_ptr<TProtocolClient> FAdmin;
    std::unique_ptr<TProtocolClient> FClerk;
};

// Runs once before any test function. The Admin and clerk sessions stay open for the whole run.
void TStatementsTest::initTestCase()
{
    FServer.Prepare(Fixture);
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
    FAdmin = FServer.ConnectAdmin();
    FClerk = FServer.Connect(u"clerk"_s, ClerkPassword);
}

void TStatementsTest::refusedKinds_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("named"); // what the refusal names

    // With no authorizer, a refusal on Postgres names the statement's first keyword, not the
    // object. For blocked functions, the whole error text is compared.
    if (FServer.OnPostgres()) {
        // No authorizer names the object; the statement's first word, or the function the
        // database would have run for it, is refused.
        const QString undefined = u"Undefined function '%1' in expression."_s;
        QTest::newRow("drop table") << u"drop table Driver"_s << u"DROP"_s;
        QTest::newRow("create table") << u"create table x(a int)"_s << u"CREATE"_s;
        QTest::newRow("alter table")
            << u"alter table Customer add column Extra text"_s << u"ALTER"_s;
        QTest::newRow("truncate") << u"truncate Driver"_s << u"TRUNCATE"_s;
        QTest::newRow("grant") << u"grant all on Driver to public"_s << u"GRANT"_s;
        QTest::newRow("take the server's role") << u"reset role"_s << u"RESET"_s;
        QTest::newRow("set a role") << u"set role kivo"_s << u"SET"_s;
        QTest::newRow("set a setting") << u"set statement_timeout = 0"_s << u"SET"_s;
        QTest::newRow("copy") << u"copy Driver to '/tmp/drivers'"_s << u"COPY"_s;
        QTest::newRow("notify other servers") << u"notify kivo_broadcast"_s << u"NOTIFY"_s;
        QTest::newRow("explain") << u"explain select * from Driver"_s << u"EXPLAIN"_s;
        QTest::newRow("savepoint") << u"savepoint s1"_s << u"SAVEPOINT"_s;
        QTest::newRow("lock") << u"lock table Driver"_s << u"LOCK"_s;
        // The function is refused by name however it is reached: directly, by schema or in
        // brackets.
        QTest::newRow("settings by function")
            << u"select set_config('role', 'kivo', false)"_s << undefined.arg(u"set_config"_s);
        QTest::newRow("a function by its schema")
            << u"select pg_catalog.set_config('role', 'kivo', false)"_s
            << undefined.arg(u"set_config"_s);
        QTest::newRow("a function in quotes")
            << u"select [pg_notify]('kivo', 'x')"_s << undefined.arg(u"pg_notify"_s);
        QTest::newRow("the server's locks")
            << u"select pg_advisory_lock(1)"_s << undefined.arg(u"pg_advisory_lock"_s);
        // An empty "named" only requires that some error came back, whatever its text.
        QTest::newRow("a table made by a select")
            << u"select * into Copied from Driver"_s << QString();
        QTest::newRow("a temporary table made by a select")
            << u"select * into temp Copied from Driver"_s << QString();
        QTest::newRow("after a semicolon") << u"select 1; drop table Driver"_s << QString();
        return;
    }
    QTest::newRow("drop table") << u"drop table Driver"_s << u"DROP TABLE Driver"_s;
    QTest::newRow("create table") << u"create table x(a)"_s << u"CREATE TABLE x"_s;
    QTest::newRow("create temp table") << u"create temp table t(a)"_s << u"CREATE TEMP TABLE t"_s;
    QTest::newRow("create table as select")
        << u"create table y as select * from Driver"_s << u"CREATE TABLE y"_s;
    QTest::newRow("alter table") << u"alter table Customer add column Extra text"_s
                                 << u"ALTER TABLE Customer"_s;
    QTest::newRow("create index") << u"create index ByName on Driver (FirstName)"_s
                                  << u"CREATE INDEX ByName"_s;
    QTest::newRow("drop index") << u"drop index DispatchesTodayJobRef"_s
                                << u"DROP INDEX DispatchesTodayJobRef"_s;
    QTest::newRow("create view") << u"create view v as select * from Driver"_s
                                 << u"CREATE VIEW v"_s;
    QTest::newRow("create trigger")
        << u"create trigger t after insert on Driver begin delete from Driver; end"_s
        << u"CREATE TRIGGER t"_s;
    QTest::newRow("writable schema")
        << u"pragma writable_schema=1"_s << u"PRAGMA writable_schema"_s;
    QTest::newRow("schema version") << u"PRAGMA user_version = 99"_s << u"PRAGMA user_version"_s;
    QTest::newRow("foreign keys off") << u"pragma foreign_keys=off"_s << u"PRAGMA foreign_keys"_s;
    QTest::newRow("pragma as a table")
        << u"select * from pragma_table_info('Customer')"_s << u"PRAGMA table_info"_s;
    QTest::newRow("pragma as a table in a subquery")
        << u"select * from Driver where exists (select * from pragma_index_list('Driver'))"_s
        << u"PRAGMA index_list"_s;
    QTest::newRow("vacuum") << u"vacuum"_s << u"VACUUM"_s;
    QTest::newRow("vacuum into a file") << u"vacuum into '/tmp/kivo-copy.db'"_s << u"VACUUM"_s;
    QTest::newRow("attach") << u"attach database '/tmp/x.db' as x"_s << u"ATTACH"_s;
    QTest::newRow("detach") << u"detach database main"_s << u"DETACH main"_s;
    QTest::newRow("reindex") << u"reindex"_s << u"REINDEX"_s;
    QTest::newRow("reindex a table") << u"reindex Driver"_s << u"REINDEX"_s;
    QTest::newRow("analyze") << u"analyze"_s << u"ANALYZE"_s;
    QTest::newRow("savepoint") << u"savepoint s1"_s << u"SAVEPOINT"_s;
    QTest::newRow("explain") << u"explain select * from Driver"_s << u"EXPLAIN"_s;
    QTest::newRow("load an extension")
        << u"select load_extension('/tmp/evil.so')"_s << u"load_extension"_s;
    // Jet SQL has no comments: the statement does not even parse.
    QTest::newRow("behind a comment")
        << u"/* a note */ -- and another\n drop table Driver"_s << QString();
    // A permitted first statement does not carry a second one through.
    QTest::newRow("behind a common table expression")
        << u"with d as (select 1) select * from d; drop table Driver"_s << QString();
    QTest::newRow("after a semicolon") << u"select 1; drop table Driver"_s << QString();
}

// Refused for a plain user and for Admin alike, by query and by exec, and nothing changes.
void TStatementsTest::refusedKinds()
{
    QFETCH(QString, sql);
    QFETCH(QString, named);
    const QStringList schema = SchemaOf(*FAdmin, FServer.OnPostgres());
    // Each row is tried four times: clerk and Admin, each by query and by exec. ServerErrorOf
    // gives an empty string when the call succeeded.
    for (TProtocolClient* client : {FClerk.get(), FAdmin.get()}) {
        for (bool exec : {false, true}) {
            const QString error = ServerErrorOf([&] {
                if (exec)
                    client->Exec({sql});
                else
                    client->Query({sql});
            });
            QVERIFY2(!error.isEmpty(), "the statement was run");
            // Function refusals must match exactly. Other named refusals must start with the name
            // and carry NotAllowed. Unnamed ones need only be non-empty.
            if (named.startsWith(u"Undefined function"_s))
                QCOMPARE(error, named);
            else if (!named.isEmpty())
                QVERIFY2(error.startsWith(named) && error.contains(u' ' + NotAllowed),
                         qPrintable(error));
        }
    }
    // After all four attempts, schema and Driver data must be exactly as before.
    QCOMPARE(SchemaOf(*FAdmin, FServer.OnPostgres()), schema);
    QCOMPARE(CountOf(*FAdmin, u"select count(*) from Driver"_s), 1);
}

void TStatementsTest::allowedKinds_data()
{
    QTest::addColumn<QString>("sql");
    // Rows run in order on the shared server, so the count accumulates. Insert gives 1; replace
    // swaps North and keeps 1; update keeps 1. Insert-from-select adds one South per existing row,
    // giving 2. Delete brings it back to 1, and BEGIN TRANSACTION leaves it at 1.
    QTest::addColumn<qint64>("areas"); // Area rows afterwards

    QTest::newRow("select") << u"select * from Area"_s << qint64(0);
    QTest::newRow("with select") << u"with a as (select * from Area) select count(*) from a"_s
                                 << qint64(0);
    QTest::newRow("insert") << u"insert into Area (Area, Zone) values ('North', 1)"_s << qint64(1);
    // The replace row exists only when the server is not on Postgres.
    if (!FServer.OnPostgres())
        QTest::newRow("replace is an insert")
            << u"replace into Area (Area, Zone) values ('North', 2)"_s << qint64(1);
    QTest::newRow("update") << u"update Area set Zone = 3 where Area = 'North'"_s << qint64(1);
    QTest::newRow("insert from a select")
        << u"insert into Area (Area, Zone) select 'South', Zone from Area"_s << qint64(2);
    QTest::newRow("delete") << u"delete from Area where Area = 'South'"_s << qint64(1);
    QTest::newRow("begin transaction") << u"BEGIN TRANSACTION"_s << qint64(1);
}

void TStatementsTest::allowedKinds()
{
    QFETCH(QString, sql);
    QFETCH(qint64, areas);
    // Every allowed kind is run as Admin, by exec.
    FAdmin->Exec({sql});
    QCOMPARE(CountOf(*FAdmin, u"select count(*) from Area"_s), areas);
}

void TStatementsTest::runawayStatementStopped_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("endless count") << Runaway;
    // A write that never ends leaves no rows and no transaction behind.
    QTest::newRow("endless insert")
        << u"insert into Area (Area) with recursive c(x) as (select 1 union all select x+1 "
           "from c) select 'A' & x from c"_s;
}

void TStatementsTest::runawayStatementStopped()
{
    QFETCH(QString, sql);
    // A one-second statement limit is passed on the server's command line.
    TTestServer server({.ExtraArguments = {u"--statement-time-limit"_s, u"1"_s}});
    server.Prepare(Fixture);
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    auto admin = server.ConnectAdmin();
    auto other = server.Connect(u"clerk"_s, ClerkPassword);

    // The statement ends with an error naming the limit, not with a result.
    QCOMPARE(ServerErrorOf([&] { admin->Exec({sql}); }),
             u"The statement was stopped after 1 second, the server's time limit."_s);
    // Every session is served again, the sender's too, and nothing was kept.
    QCOMPARE(CountOf(*other, u"select 1"_s), 1);
    // Zero rows: the endless insert kept nothing of what it had written.
    QCOMPARE(CountOf(*admin, u"select count(*) from Area"_s), 0);
    // A write by the same session that another session then sees shows no transaction was left
    // open after the interrupted statement.
    admin->Exec({u"insert into Area (Area) values ('After')"_s});
    QCOMPARE(CountOf(*other, u"select count(*) from Area"_s), 1);
    QVERIFY(server.Stop());
    QVERIFY2(server.Log().contains(u"was interrupted"_s), qPrintable(server.Log()));
}

// A read runs beside the server's thread: while one runs until the time limit stops it, the
// other sessions write and read, and see what they wrote.
void TStatementsTest::longReadHoldsNobody()
{
    TTestServer server({.ExtraArguments = {u"--statement-time-limit"_s, u"3"_s}});
    server.Prepare(Fixture);
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    auto admin = server.ConnectAdmin();
    // Fills Area with 100 rows, x from 1 to 100, as the input of the long cross join below.
    admin->Exec({u"insert into Area (Area) with recursive c(x) as (select 1 union all select "
                 "x+1 from c where x < 100) select 'A' & x from c"_s});
    // Set by the worker thread when its query returns and read by the main thread, hence atomic.
    std::atomic<bool> answered = false;
    QString longError;
    // Runs in its own thread with its own session, so the blocking Query does not stop the main
    // thread from talking to the server.
    std::thread longRead([&] {
        auto clerk = server.Connect(u"clerk"_s, ClerkPassword);
        longError = ServerErrorOf([&] {
            // A five-way cross join of 100 rows is 100^5, ten billion rows, far beyond the
            // three-second limit.
            clerk->Query({u"select count(*) from Area a, Area b, Area c, Area d, Area e"_s});
        });
        answered = true;
    });
    // Gives the long read time to reach the server before the Admin session writes.
    QTest::qWait(500);
    admin->Exec({u"insert into Area (Area) values ('Meanwhile')"_s});
    QCOMPARE(CountOf(*admin, u"select count(*) from Area where Area = 'Meanwhile'"_s), 1);
    // Captured before the join. If the long read had been answered already, the Admin's write
    // would have waited for it.
    const bool servedFirst = !answered;
    // Joined before any QVERIFY: a failed check returns early, and destroying a joinable
    // std::thread calls std::terminate.
    longRead.join();
    QVERIFY(servedFirst);
    QCOMPARE(longError, u"The statement was stopped after 3 seconds, the server's time limit."_s);
    QVERIFY(server.Stop());
    QVERIFY2(server.Log().contains(u"was interrupted"_s), qPrintable(server.Log()));
}

// SIGTERM ends a read running beside the server's thread as well, without waiting for the
// time limit.
void TStatementsTest::stopEndsARunningRead()
{
    TTestServer server;
    server.Prepare(Fixture);
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    server.ConnectAdmin()->Exec(
        {u"insert into Area (Area) with recursive c(x) as (select 1 union all select x+1 from c "
         "where x < 100) select 'A' & x from c"_s});
    QString longError;
    std::thread longRead([&] {
        auto clerk = server.Connect(u"clerk"_s, ClerkPassword);
        longError = ServerErrorOf([&] {
            clerk->Query({u"select count(*) from Area a, Area b, Area c, Area d, Area e"_s});
        });
    });
    QTest::qWait(500);
    // Stop is given up to ten seconds. The result is checked only after the join, for the same
    // std::thread reason.
    const bool stopped = server.Stop(10000);
    longRead.join();
    QVERIFY2(stopped, qPrintable(server.Log()));
    // The read ended with an error instead of a count.
    QVERIFY(!longError.isEmpty());
}

// SIGTERM ends the server while a statement holds it, without waiting for the time limit.
void TStatementsTest::terminateStopsBusyServer()
{
    TTestServer server;
    server.Prepare(Fixture);
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    auto busy = server.Connect(u"clerk"_s, ClerkPassword);
    auto probe = server.ConnectAdmin();
    // The query is sent without waiting for its answer, so this thread stays free to probe.
    QCborMap request;
    request.insert(Msg::Type, Msg::Query);
    request.insert(Msg::Sql, Runaway);
    busy->Send(request);
    // The server is busy once a ping from another session goes unanswered.
    probe->SetTimeout(300);
    // Polls for up to 20 seconds until a ping fails, which marks the server as held by the runaway
    // statement.
    QVERIFY(
        QTest::qWaitFor([&] { return !ServerErrorOf([&] { probe->Ping(); }).isEmpty(); }, 20000));
    QVERIFY2(server.Stop(20000), qPrintable(server.Log()));
}

void TStatementsTest::batchIsAllOrNothing_data()
{
    QTest::addColumn<bool>("asAdmin");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("error"); // how the refusal begins; empty when all went through
    QTest::newRow("all written") << true << u"insert into Area (Area, Zone) values ('B3', 3)"_s
                                 << QString();
    QTest::newRow("a duplicate last")
        << true << u"insert into Area (Area, Zone) values ('B1', 9)"_s << u"UNIQUE"_s;
    // The refusal text differs by backend: the keyword on Postgres, the kind and object on SQLite.
    QTest::newRow("a refused kind last")
        << true << u"drop table Driver"_s
        << (FServer.OnPostgres() ? u"DROP is not allowed"_s : u"DROP TABLE"_s);
    // The same statements as "all written", but sent by the clerk, who lacks the right.
    QTest::newRow("without the right")
        << false << u"insert into Area (Area, Zone) values ('B3', 3)"_s
        << u"You do not have the right"_s;
}

// The statements of a batch are written together or not at all, each under the rules of an
// exec.
void TStatementsTest::batchIsAllOrNothing()
{
    QFETCH(bool, asAdmin);
    QFETCH(QString, last);
    QFETCH(QString, error);
    // Clears B rows that earlier rows may have left, so every row starts from zero.
    FAdmin->Exec({u"delete from Area where Area like 'B%'"_s});
    TProtocolClient& client = asAdmin ? *FAdmin : *FClerk;
    // The first step binds :Area to B1. In "a duplicate last", the third step inserts B1 again,
    // clashes with the first step's row and gives UNIQUE.
    const QList<TProtocolClient::TStep> steps = {
        {{u"insert into Area (Area, Zone) values (:Area, 1)"_s},
         {{u"Area"_s, TValue::Text(u"B1"_s), TParamDir::In}}},
        {{u"insert into Area (Area, Zone) values ('B2', 2)"_s}, {}},
        {{last}, {}}};
    // Starts at -1 so a Batch that never returned cannot look like a count.
    qint64 written = -1;
    const QString refusal = ServerErrorOf([&] { written = client.Batch(steps).RowsAffected; });
    if (error.isEmpty()) {
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        QCOMPARE(written, 3);
    } else {
        QVERIFY2(refusal.contains(error, Qt::CaseInsensitive), qPrintable(refusal));
    }
    // Either all three rows were kept or none: a refused batch leaves no partial writes.
    QCOMPARE(CountOf(*FAdmin, u"select count(*) from Area where Area like 'B%'"_s),
             error.isEmpty() ? 3 : 0);
}

QTEST_GUILESS_MAIN(TStatementsTest)
#include "tst_statements.moc"
