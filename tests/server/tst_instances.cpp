// Several kivo-server instances serving one PostgreSQL database.
#include "protocol/DateNumber.h"
#include "protocol/Messages.h"
#include "protocol/ProtocolClient.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "tests/fixtures/FixtureRows.h"
#include "tests/fixtures/TestServer.h"
#include "tests/fixtures/TestStores.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

class TInstancesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void jobRefsFromOneCounter();
    void invoiceRunsOnBothInvoiceEachJobOnce();
    void broadcastsAndTerminateOrdersReachTheOtherServer();
    void activeUsersOfBothServers_data();
    void activeUsersOfBothServers();
    void autoDispatchSwitchReachesTheOtherServer();
    void autoDispatchRunsOnOneServerAtATime();

private:
    // Both servers again with these extra arguments; before StartBoth.
    void UseArguments(const QStringList& arguments);

    // Starts both servers, the first having filled the database with the fixture; false (the
    // logs in the test's output) when one does not start.
    bool StartBoth(const std::function<void(TDatabase&)>& fixture = {});

    std::unique_ptr<TScratchStore> FScratch;
    std::unique_ptr<TTestServer> FFirst;
    std::unique_ptr<TTestServer> FSecond;
};

namespace {
// The texts of the unasked frames of a type a client gets until there are count of them, or
// the time is up.
QStringList Heard(TProtocolClient& client, const QString& type, int count, int waitMs = 10000)
{
    QStringList texts;
    (void)QTest::qWaitFor(
        [&] {
            client.Ping();
            for (const QCborMap& frame : client.TakeUnsolicited())
                if (frame.value(Msg::Type).toString() == type)
                    texts.append(frame.value(Msg::Text).toString());
            return texts.size() >= count;
        },
        waitMs);
    return texts;
}

QStringList ActiveUsers(TProtocolClient& client)
{
    const TResultSet list = client.CallMethod(u"AstaDataModule.ActiveUserList"_s);
    QStringList names;
    for (const TRow& row : list.Rows)
        names.append(row.at(list.ColumnIndex(u"UserName"_s)).AsString());
    names.sort();
    return names;
}

void LogonUser(TProtocolClient& client, const QString& user, bool loggedOn)
{
    client.CallMethod(u"AstaDataModule.LogonUser"_s,
                      {TParam{u"0"_s, TValue::Text(user)}, TParam{u"1"_s, TValue::Bool(loggedOn)}});
}

constexpr int AutoDispatchIntervalMs = 200;

const QStringList AutoDispatchArguments = {u"--auto-dispatch-interval"_s,
                                           QString::number(AutoDispatchIntervalMs)};

void AddCustomer(TDatabase& db)
{
    FixtureRows::Exec(db, u"insert into Customer (CustomerID, Active) values ('ACME', -1)"_s);
}

// Jobs with a driver and a TimeOut, which a dispatching server marks dispatched.
void AddReadyJobs(TDatabase& db, int from, int count)
{
    TTransaction transaction(db);
    for (int jobRef = from; jobRef < from + count; ++jobRef)
        FixtureRows::Exec(
            db,
            u"insert into DispatchesToday (CustomerID, DateIn, JobRef, TimeIn,"
            " TimeOut, DriverID) values ('ACME', ?, ?, 0.5, 0.5, 'D1')"_s,
            {TValue::DateTime(DateNumber::FromDate(QDate::currentDate())), TValue::Int(jobRef)});
    transaction.Commit();
}

int CountJobs(TDatabase& db, int status)
{
    TStatement count(db, u"select count(*) from DispatchesToday where Status = ?"_s);
    count.Bind(1, TValue::Int(status));
    count.Step();
    return static_cast<int>(count.Int(0));
}

// The jobs a server's log says automatic dispatching marked.
int AutoDispatched(const QString& log)
{
    static const QRegularExpression line(u"Automatic dispatching dispatched (\\d+) job"_s);
    int jobs = 0;
    for (auto match = line.globalMatch(log); match.hasNext();)
        jobs += match.next().captured(1).toInt();
    return jobs;
}

QString LastBroadcast(TProtocolClient& client)
{
    QString text;
    (void)QTest::qWaitFor(
        [&] {
            client.Ping();
            for (const QCborMap& frame : client.TakeUnsolicited())
                if (frame.value(Msg::Type).toString() == Msg::Broadcast)
                    text = frame.value(Msg::Text).toString();
            return !text.isEmpty();
        },
        60000);
    return text;
}
} // namespace

// Two servers on one new database of the tests' cluster.
void TInstancesTest::init()
{
    FScratch = std::make_unique<TScratchStore>(u"postgres"_s);
    KIVO_NEED_CLUSTER(FScratch->Address());
    TTestServer::TOptions options;
    options.Database = FScratch->Address();
    FFirst = std::make_unique<TTestServer>(options);
    FSecond = std::make_unique<TTestServer>(options);
}

void TInstancesTest::cleanup()
{
    FFirst.reset();
    FSecond.reset();
    FScratch.reset();
}

void TInstancesTest::UseArguments(const QStringList& arguments)
{
    TTestServer::TOptions options = FFirst->Options();
    options.ExtraArguments = arguments;
    FFirst = std::make_unique<TTestServer>(options);
    FSecond = std::make_unique<TTestServer>(options);
}

bool TInstancesTest::StartBoth(const std::function<void(TDatabase&)>& fixture)
{
    FFirst->Prepare(fixture);
    for (TTestServer* server : {FFirst.get(), FSecond.get()}) {
        if (!server->Start()) {
            qWarning("%s", qPrintable(server->Log()));
            return false;
        }
    }
    return true;
}

// 20 clients spread over two servers ask for job references at once: each number is handed
// out once.
void TInstancesTest::jobRefsFromOneCounter()
{
    QVERIFY(StartBoth());
    constexpr int Clients = 20;
    constexpr int Calls = 15;
    QMutex lock;
    QList<int> refs;
    QStringList failures;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int c = 0; c < Clients; ++c) {
        const quint16 port = c % 2 == 0 ? FFirst->Port() : FSecond->Port();
        threads.emplace_back(QThread::create([&, port] {
            try {
                TProtocolClient client;
                client.SetTimeout(30000);
                if (!client.ConnectToHost(u"127.0.0.1"_s, port))
                    throw TProtocolError(TProtocolError::TKind::Connection,
                                         client.LastSocketErrorString());
                if (!client.Login(u"Admin"_s, FFirst->Options().AdminPassword).Verified)
                    throw TProtocolError(TProtocolError::TKind::Server, u"log-on refused"_s);
                for (int i = 0; i < Calls; ++i) {
                    const TResultSet result = client.CallMethod(
                        u"OdbcDM.GetNextJobRef"_s,
                        {TParam{u"JobRef"_s, TValue::Null(TFieldType::Int), TParamDir::Result}});
                    const TParam* jobRef = FindParam(result.OutParams, u"JobRef"_s);
                    const QMutexLocker locked(&lock);
                    refs.append(jobRef ? static_cast<int>(jobRef->Value.AsInteger()) : 0);
                }
            } catch (const TProtocolError& error) {
                const QMutexLocker locked(&lock);
                failures.append(error.Message());
            }
        }));
        threads.back()->start();
    }
    for (auto& thread : threads)
        QVERIFY(thread->wait(120000));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    QCOMPARE(refs.size(), Clients * Calls);
    const QSet<int> distinct(refs.begin(), refs.end());
    QCOMPARE(distinct.size(), refs.size());
    QVERIFY(!distinct.contains(0));
}

// Customer invoice runs started on both servers at once, one for every customer, the other
// naming them all from the last: every open job is on exactly one invoice, each invoice
// holds one customer's jobs, and the two runs together made one invoice per customer.
void TInstancesTest::invoiceRunsOnBothInvoiceEachJobOnce()
{
    constexpr int Customers = 40;
    constexpr int JobsEach = 5;
    const double february = DateNumber::FromDate(QDate(2004, 2, 1));
    QVERIFY(StartBoth([&](TDatabase& db) {
        TTransaction transaction(db);
        for (int c = 0; c < Customers; ++c) {
            const QString id = u"C%1"_s.arg(c, 2, 10, QChar(u'0'));
            FixtureRows::Exec(db, u"insert into Customer (CustomerID, Active) values (?, -1)"_s,
                              {TValue::Text(id)});
            for (int j = 0; j < JobsEach; ++j)
                FixtureRows::Exec(db,
                                  u"insert into DispatchesOld (JobRef, CustomerID, DateIn, Charge,"
                                  " JobDelivered) values (?, ?, ?, 10, -1)"_s,
                                  {TValue::Int(c * JobsEach + j + 1), TValue::Text(id),
                                   TValue::DateTime(february + j)});
        }
        transaction.Commit();
    }));
    auto one = FFirst->ConnectAdmin();
    auto two = FSecond->ConnectAdmin();
    const auto run = [&](const QString& customers) {
        return TParamList{
            TParam{u"FastAdd0"_s, TValue::DateTime(february)},
            TParam{u"FastAdd1"_s, TValue::DateTime(february + 28)},
            TParam{u"FastAdd2"_s, TValue::DateTime(february + 29)},
            TParam{u"FastAdd3"_s, TValue::DateTime(february + 43)},
            TParam{u"FastAdd4"_s, TValue::Text(customers)},
        };
    };
    QStringList backwards;
    for (int c = Customers - 1; c >= 0; --c)
        backwards.append(u"'C%1'"_s.arg(c, 2, 10, QChar(u'0')));
    one->SendCoded(1001, run({}));
    two->SendCoded(1001, run(backwards.join(u',')));
    static const QRegularExpression made(u"completed: (\\d+) invoice"_s);
    int invoices = 0;
    for (TProtocolClient* client : {one.get(), two.get()}) {
        const QString text = LastBroadcast(*client);
        const auto match = made.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        invoices += match.captured(1).toInt();
    }
    QCOMPARE(invoices, Customers);

    TDatabase db;
    db.Open(FScratch->Address());
    TStatement open(db, u"select count(*) from DispatchesOld where CustomerInvoice is null"_s);
    QVERIFY(open.Step());
    QCOMPARE(open.Int(0), 0);
    TStatement mixed(db, u"select count(*) from (select CustomerInvoice from DispatchesOld"
                         " group by CustomerInvoice having count(distinct CustomerID) <> 1"
                         " or count(*) <> 5) m"_s);
    QVERIFY(mixed.Step());
    QCOMPARE(mixed.Int(0), 0);
    TStatement stored(db, u"select count(*) from InvoicesCustomer"_s);
    QVERIFY(stored.Step());
    QCOMPARE(stored.Int(0), Customers);
}

// A broadcast sent through one server reaches the sessions of both, each once; a terminate
// order too.
void TInstancesTest::broadcastsAndTerminateOrdersReachTheOtherServer()
{
    QVERIFY(StartBoth());
    auto sender = FFirst->ConnectAdmin();
    auto besideSender = FFirst->ConnectAdmin();
    auto elsewhere = FSecond->ConnectAdmin();

    QCOMPARE(sender->Broadcast(u"Lunch is here"_s), 2); // the sending server's sessions
    QCOMPARE(Heard(*elsewhere, Msg::Broadcast, 1), QStringList{u"Lunch is here"_s});
    // Once: a second copy, had it come back from the database, would be there by now.
    QCOMPARE(Heard(*besideSender, Msg::Broadcast, 2, 1000), QStringList{u"Lunch is here"_s});

    sender->Terminate(u"admin"_s, u"Closing for the night"_s);
    QCOMPARE(Heard(*elsewhere, Msg::Terminate, 1), QStringList{u"Closing for the night"_s});
}

void TInstancesTest::activeUsersOfBothServers_data()
{
    QTest::addColumn<QString>("leaving");
    QTest::newRow("logged off") << u"log off"_s;
    QTest::newRow("disconnected") << u"disconnect"_s;
    QTest::newRow("server killed") << u"kill"_s;
}

// The list asked of either server holds the users of both; a user leaves it when he logs
// off, when his connection ends and when his server dies without a word.
void TInstancesTest::activeUsersOfBothServers()
{
    QFETCH(QString, leaving);
    QVERIFY(StartBoth([](TDatabase& db) { FixtureRows::AddUser(db, u"Sam"_s, u"sam-pw"_s); }));
    auto admin = FFirst->ConnectAdmin();
    auto sam = FSecond->Connect(u"Sam"_s, u"sam-pw"_s);
    LogonUser(*sam, u"Sam"_s, true);

    const QStringList both = {u"Admin"_s, u"Sam"_s};
    QCOMPARE(ActiveUsers(*admin), both);
    QCOMPARE(ActiveUsers(*sam), both);

    if (leaving == u"log off")
        LogonUser(*sam, u"Sam"_s, false);
    else if (leaving == u"disconnect")
        sam.reset();
    else
        FSecond->Kill();
    QTRY_COMPARE_WITH_TIMEOUT(ActiveUsers(*admin), QStringList{u"Admin"_s}, 10000);
    if (leaving == u"log off") {
        QCOMPARE(ActiveUsers(*sam), QStringList{u"Admin"_s});
        LogonUser(*sam, u"Sam"_s, true);
        QCOMPARE(ActiveUsers(*admin), both);
    }
}

// Switching automatic dispatching on through one server switches it on for the office: with
// that server gone, the other dispatches.
void TInstancesTest::autoDispatchSwitchReachesTheOtherServer()
{
    UseArguments(AutoDispatchArguments);
    QVERIFY(StartBoth(AddCustomer));
    FFirst->ConnectAdmin()->RequestCoded(1009, u"TRUE"_s);
    auto second = FSecond->ConnectAdmin();
    FFirst->Kill();

    TDatabase db;
    db.Open(FScratch->Address());
    AddReadyJobs(db, 1, 3);
    QTRY_COMPARE_WITH_TIMEOUT(CountJobs(db, 1), 3, 10000);

    // And off again through the other.
    second->RequestCoded(1009, u"FALSE"_s);
    QVERIFY(FSecond->Stop());
    QVERIFY2(FSecond->Log().contains(u"Automatic dispatching switched on by another server"_s),
             qPrintable(FSecond->Log()));
}

// Both servers tick, but only one at a time dispatches: while another connection holds the
// dispatching, neither does; every job is then dispatched by exactly one of them.
void TInstancesTest::autoDispatchRunsOnOneServerAtATime()
{
    UseArguments(AutoDispatchArguments);
    QVERIFY(StartBoth(AddCustomer));
    FFirst->ConnectAdmin()->RequestCoded(1009, u"TRUE"_s);
    auto second = FSecond->ConnectAdmin();

    TDatabase jobs;
    jobs.Open(FScratch->Address());
    {
        TDatabase holder;
        holder.Open(FScratch->Address());
        TTransaction holding(holder);
        holder.Store().Serialize(u"dispatch"_s);
        AddReadyJobs(jobs, 1, 5);
        // A server dispatching regardless would have done it within a tick or two.
        QVERIFY(
            !QTest::qWaitFor([&] { return CountJobs(jobs, 1) > 0; }, 5 * AutoDispatchIntervalMs));
    }
    QTRY_COMPARE_WITH_TIMEOUT(CountJobs(jobs, 1), 5, 10000);

    constexpr int Batches = 10;
    constexpr int Each = 7;
    for (int batch = 0; batch < Batches; ++batch) {
        AddReadyJobs(jobs, 100 + batch * Each, Each);
        QTest::qWait(AutoDispatchIntervalMs / 2);
    }
    QTRY_COMPARE_WITH_TIMEOUT(CountJobs(jobs, 1), 5 + Batches * Each, 10000);
    QCOMPARE(CountJobs(jobs, 0), 0);

    QVERIFY(FFirst->Stop());
    QVERIFY(FSecond->Stop());
    const int first = AutoDispatched(FFirst->Log());
    const int other = AutoDispatched(FSecond->Log());
    QCOMPARE(first + other, 5 + Batches * Each);
}

QTEST_GUILESS_MAIN(TInstancesTest)
#include "tst_instances.moc"
