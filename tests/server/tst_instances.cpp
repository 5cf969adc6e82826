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

private:
    // Starts both servers, the first having filled the database with the fixture; false (the
    // logs in the test's output) when one does not start.
    bool StartBoth(const std::function<void(TDatabase&)>& fixture = {});

    std::unique_ptr<TScratchStore> FScratch;
    std::unique_ptr<TTestServer> FFirst;
    std::unique_ptr<TTestServer> FSecond;
};

namespace {
// Skips the test (or fails it when PostgreSQL is required) without a cluster.
#define KIVO_NEED_CLUSTER(scratch)                                                                 \
    if ((scratch).Address().isEmpty()) {                                                           \
        if (TestStores::PostgresRequired())                                                        \
            QFAIL("KIVO_REQUIRE_PG is set but KIVO_TEST_PG names no cluster");                     \
        QSKIP("No PostgreSQL cluster: set KIVO_TEST_PG (scripts/test does)");                      \
    }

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
    KIVO_NEED_CLUSTER(*FScratch);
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

QTEST_GUILESS_MAIN(TInstancesTest)
#include "tst_instances.moc"
