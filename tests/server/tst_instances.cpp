// Several kivo-server instances serving one PostgreSQL database.
#include "protocol/ProtocolClient.h"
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
    void jobRefsFromOneCounter();
};

// 20 clients spread over two servers ask for job references at once: each number is handed
// out once.
void TInstancesTest::jobRefsFromOneCounter()
{
    TScratchStore scratch(u"postgres"_s);
    if (scratch.Address().isEmpty()) {
        if (TestStores::PostgresRequired())
            QFAIL("KIVO_REQUIRE_PG is set but KIVO_TEST_PG names no cluster");
        QSKIP("No PostgreSQL cluster: set KIVO_TEST_PG (scripts/test does)");
    }
    TTestServer::TOptions options;
    options.Database = scratch.Address();
    TTestServer first(options);
    TTestServer second(options);
    first.Prepare({});
    QVERIFY2(first.Start(), qPrintable(first.Log()));
    QVERIFY2(second.Start(), qPrintable(second.Log()));

    constexpr int Clients = 20;
    constexpr int Calls = 15;
    QMutex lock;
    QList<int> refs;
    QStringList failures;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int c = 0; c < Clients; ++c) {
        const quint16 port = c % 2 == 0 ? first.Port() : second.Port();
        threads.emplace_back(QThread::create([&, port] {
            try {
                TProtocolClient client;
                client.SetTimeout(30000);
                if (!client.ConnectToHost(u"127.0.0.1"_s, port))
                    throw TProtocolError(TProtocolError::TKind::Connection,
                                         client.LastSocketErrorString());
                if (!client.Login(u"Admin"_s, options.AdminPassword).Verified)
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

QTEST_GUILESS_MAIN(TInstancesTest)
#include "tst_instances.moc"
