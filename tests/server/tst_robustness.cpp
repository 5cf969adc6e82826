/*
 * Checks that the server survives bad bytes, failing SQL, abandoned requests, parallel writers and
 * a hard kill. One TTestServer is started in initTestCase together with one admin connection,
 * FWatcher. After each disturbance a test asks FWatcher a question to show the server still
 * answers, so FWatcher must stay open across all the slots. KilledServerKeepsCommittedRows starts
 * its own server, so killing it leaves the shared one running. The helpers in the anonymous
 * namespace build raw frames, build insert rows and read single counts.
 */
#include "protocol/Frame.h"
#include "protocol/Messages.h"
#include "protocol/ProtocolError.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "tests/fixtures/TestServer.h"

#include <QCborArray>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>
#include <QtTest>
#include <atomic>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace {
// Sends raw bytes on a fresh connection; true when the server then closes it.
bool ServerCloses(quint16 port, const QByteArray& bytes)
{
    QTcpSocket socket;
    socket.connectToHost(u"127.0.0.1"_s, port);
    if (!socket.waitForConnected(5000))
        return false;
    socket.write(bytes);
    socket.flush();
    // The server is given up to 10 s to drop the connection. The socket is polled in 100 ms steps
    // so that a close is noticed soon after it happens.
    QDeadlineTimer deadline(10000);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired())
        socket.waitForReadyRead(100);
    // Returns false both when the deadline ran out with the socket still connected and when the
    // connection was never made.
    return socket.state() != QAbstractSocket::ConnectedState;
}

QByteArray Header(quint32 length)
{
    // Builds the 4-byte length prefix of a frame in network order, with no payload.
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian<quint32>(length, header.data());
    return header;
}

TParamList Job(int jobRef)
{
    // JobRef is stored as a 16-bit value, so callers keep jobRef below 32768. The largest values
    // used are 1499 and 29999.
    return {{u"JobRef"_s, TValue::Small(static_cast<qint16>(jobRef))},
            {u"DateIn"_s, TValue::DateTime(46000)},
            {u"CustomerID"_s, TValue::Text(u"ACME"_s)},
            {u"OriginAddress"_s, TValue::Text(u"1 Quay St"_s)},
            {u"Charge"_s, TValue::Float(12.5)}};
}

qint64 Count(TProtocolClient& client, const QString& sql)
{
    // Takes the first column of the first row, so the SQL must return at least one row.
    return client.Query({sql}).Rows[0][0].AsInteger();
}
} // namespace

class TestRobustness : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void BadBytesCloseOnlyThatConnection_data();
    void BadBytesCloseOnlyThatConnection();
    void FailingStatementLeavesSessionWorking();
    void ClientVanishingMidRequest();
    void ConcurrentSessionsLoseNoRow();
    void KilledServerKeepsCommittedRows();

private:
    TTestServer FServer;
    std::unique_ptr<TProtocolClient> FWatcher;
};

void TestRobustness::initTestCase()
{
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
    FWatcher = FServer.ConnectAdmin();
}

void TestRobustness::BadBytesCloseOnlyThatConnection_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("malformed cbor") << Header(3) + QByteArray("\xff\xfe\xfd", 3);
    // Only 64 bytes follow the announced length, so the frame can never complete. The connection
    // must still be closed rather than left waiting.
    QTest::newRow("frame announcing 4 GiB") << Header(0xFFFFFFFFu) + QByteArray(64, 'x');
    QTest::newRow("text before login") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    QTest::newRow("a map without an id") << Frame::Encode(QCborMap{{Msg::Type, Msg::Ping}});
    QTest::newRow("a list, not a map") << Header(3) + QCborValue(QCborArray{1, 2}).toCbor();
}

void TestRobustness::BadBytesCloseOnlyThatConnection()
{
    QFETCH(QByteArray, bytes);
    // Each data row opens its own socket. Only that socket should be closed, while FWatcher,
    // opened earlier, must still answer.
    QVERIFY(ServerCloses(FServer.Port(), bytes));
    // The other session goes on.
    QCOMPARE(Count(*FWatcher, u"select count(*) from Customer"_s), 0);
}

void TestRobustness::FailingStatementLeavesSessionWorking()
{
    for (const QString& sql : {u"select * from NoSuchTable"_s, u"select from where"_s,
                               u"update Customer set Nope=1"_s, u"select #13/45/2004#"_s}) {
        bool failed = false;
        try {
            FWatcher->Query({sql});
        } catch (const TProtocolError& error) {
            // Each statement must come back as a server-kind error with a message. Any other kind,
            // such as a lost connection, leaves failed false.
            failed = error.Kind() == TProtocolError::TKind::Server && !error.Message().isEmpty();
        }
        QVERIFY2(failed, qPrintable(sql));
    }
    QCOMPARE(Count(*FWatcher, u"select 1+1"_s), 2);
}

void TestRobustness::ClientVanishingMidRequest()
{
    {
        auto client = FServer.ConnectAdmin();
        QCborMap query;
        query.insert(Msg::Type, Msg::Query);
        // The recursive query produces 200000 rows, which gives the server a long reply still in
        // progress when the client goes away.
        query.insert(Msg::Sql, u"with recursive n(i) as (select 1 union all select i+1 from n "
                               "where i < 200000) select i, 'row ' || i from n"_s);
        client->Send(query);
        // The client disconnects without reading any reply. The block scope then destroys it
        // before the watcher's check runs.
        client->Disconnect();
    }
    QCOMPARE(Count(*FWatcher, u"select 2+2"_s), 4);
}

void TestRobustness::ConcurrentSessionsLoseNoRow()
{
    constexpr int Sessions = 20;
    constexpr int JobsEach = 25;
    // The table is emptied first, so the final count holds only rows from this test.
    FWatcher->Exec({u"delete from DispatchesToday"_s});
    std::atomic<int> failures = 0;
    std::mutex messageLock;
    QString firstMessage;
    QList<QThread*> threads;
    for (int s = 0; s < Sessions; ++s) {
        // Each thread opens its own connection. s is captured by value because the loop variable
        // changes before the threads start.
        threads.append(QThread::create([&, s] {
            try {
                auto client = FServer.ConnectAdmin();
                for (int j = 0; j < JobsEach; ++j)
                    client->Post(u"DispatchesToday"_s, {u"DateIn"_s, u"JobRef"_s}, Msg::OpInsert,
                                 {}, Job(1000 + s * JobsEach + j));
            } catch (const TProtocolError& error) {
                ++failures;
                std::lock_guard lock(messageLock);
                // The lock guards the shared QString, which a later failure overwrites. The atomic
                // counter alone decides the outcome.
                firstMessage = error.Message();
            }
        }));
    }
    for (auto* thread : threads)
        thread->start();
    for (auto* thread : threads) {
        // A thread that does not finish within 120 s fails the test. In that case the remaining
        // threads are neither waited for nor deleted.
        QVERIFY(thread->wait(120000));
        delete thread;
    }
    QVERIFY2(failures == 0, qPrintable(firstMessage));
    QCOMPARE(Count(*FWatcher, u"select count(*) from DispatchesToday"_s), Sessions * JobsEach);
}

void TestRobustness::KilledServerKeepsCommittedRows()
{
    TTestServer server;
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    std::atomic<int> committed = 0;
    std::atomic<bool> stop = false;
    QThread* writer = QThread::create([&] {
        try {
            auto client = server.ConnectAdmin();
            // The loop ends at 29999, when stop is set, or when a request throws after the kill.
            for (int j = 1; j < 30000 && !stop; ++j) {
                client->Post(u"DispatchesToday"_s, {u"DateIn"_s, u"JobRef"_s}, Msg::OpInsert, {},
                             Job(j));
                // committed is raised only after Post has returned, so it counts inserts the
                // server has answered.
                committed = j;
            }
        } catch (const TProtocolError&) {
            // The server went away mid-request: what was answered before counts.
        }
    });
    writer->start();
    // Waits up to 60 s for at least 200 answered inserts before the kill.
    QTRY_VERIFY_WITH_TIMEOUT(committed >= 200, 60000);
    server.Kill();
    // stop is set after the kill. The writer then leaves either through a thrown error or at its
    // next loop test.
    stop = true;
    QVERIFY(writer->wait(30000));
    delete writer;
    // The final answered JobRef. An insert sent after it may also have reached the file without an
    // answer, so the query below ignores higher JobRefs.
    const int answered = committed;

    TDatabase db;
    db.Open(server.DatabaseFile());
    if (db.IsSqlite()) {
        TStatement check(db, u"pragma integrity_check"_s);
        QVERIFY(check.Step());
        QCOMPARE(check.Text(0), u"ok"_s);
    }
    // Rows 1 to answered were each inserted once. A count equal to answered and a maximum equal to
    // answered therefore mean every answered insert survived. For example, answered = 250 expects
    // count 250 and max 250.
    TStatement count(db, u"select count(*), max(JobRef) from DispatchesToday where JobRef <= ?"_s);
    count.Bind(1, TValue::Int(answered));
    QVERIFY(count.Step());
    QCOMPARE(count.Int(0), answered);
    QCOMPARE(count.Int(1), answered);
}

QTEST_GUILESS_MAIN(TestRobustness)
#include "tst_robustness.moc"
