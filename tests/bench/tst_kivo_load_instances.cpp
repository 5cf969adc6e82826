// kivo-load over two demo servers on one PostgreSQL database: the desks spread over both, and
// when one server dies its desks come back on the other without losing a booking.
#include "tests/fixtures/TestServer.h"
#include "tests/fixtures/TestStores.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TKivoLoadInstancesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void DesksSpreadOverBothServers();
    void KilledServersDesksGoOnOnTheOther();

private:
    // Starts kivo-load with 20 desks over both servers.
    void StartLoad(QProcess& load, double seconds);
    // Waits for kivo-load to end, its output and exit code.
    QString Finish(QProcess& load, int* exitCode);
    // The acknowledged bookings, after asserting each is stored once under a reference of its
    // own, and the rows of the run as the database holds them.
    void CheckBookings(const QString& output, TTestServer& server, int inFlightStoredAllowed);

    std::unique_ptr<TScratchStore> FScratch;
    std::unique_ptr<TTestServer> FFirst;
    std::unique_ptr<TTestServer> FSecond;
};

namespace {
constexpr int Clients = 20;

QRegularExpressionMatch Line(const QString& output, const QString& pattern)
{
    return QRegularExpression(pattern, QRegularExpression::MultilineOption).match(output);
}

// The line of a server in kivo-load's report: desks at the start, at the end, bookings
// acknowledged, bookings after a reconnect.
QList<int> ServerLine(const QString& output, const TTestServer& server)
{
    const QRegularExpressionMatch match = Line(
        output, u"^server 127\\.0\\.0\\.1:%1: desks at the start (\\d+), at the end (\\d+); "
                "bookings acknowledged (\\d+), after a reconnect (\\d+)$"_s.arg(server.Port()));
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
            match.captured(4).toInt()};
}
} // namespace

// Both servers with the demo office on one new database of the tests' cluster; the first
// fills it, the second finds it filled.
void TKivoLoadInstancesTest::init()
{
    FScratch = std::make_unique<TScratchStore>(u"postgres"_s);
    KIVO_NEED_CLUSTER(FScratch->Address());
    TTestServer::TOptions options;
    options.Demo = true;
    options.Database = FScratch->Address();
    FFirst = std::make_unique<TTestServer>(options);
    FSecond = std::make_unique<TTestServer>(options);
    QVERIFY2(FFirst->Start(), qPrintable(FFirst->Log()));
    QVERIFY2(FSecond->Start(), qPrintable(FSecond->Log()));
}

void TKivoLoadInstancesTest::cleanup()
{
    FFirst.reset();
    FSecond.reset();
    FScratch.reset();
}

void TKivoLoadInstancesTest::StartLoad(QProcess& load, double seconds)
{
    load.setProcessChannelMode(QProcess::MergedChannels);
    load.start(QStringLiteral(KIVO_LOAD_BIN),
               {u"--server"_s, u"127.0.0.1:%1"_s.arg(FFirst->Port()), u"--server"_s,
                u"127.0.0.1:%1"_s.arg(FSecond->Port()), u"--clients"_s, QString::number(Clients),
                u"--duration"_s, QString::number(seconds), u"--pace"_s, u"20"_s, u"--password"_s,
                FFirst->Options().DemoPassword});
}

QString TKivoLoadInstancesTest::Finish(QProcess& load, int* exitCode)
{
    // The event loop runs meanwhile, so the servers' logs are read and never fill a pipe.
    if (!QTest::qWaitFor([&] { return load.state() == QProcess::NotRunning; }, 60000)) {
        load.kill();
        load.waitForFinished(5000);
    }
    *exitCode = load.exitStatus() == QProcess::NormalExit ? load.exitCode() : -1;
    return QString::fromUtf8(load.readAll());
}

void TKivoLoadInstancesTest::CheckBookings(const QString& output, TTestServer& server,
                                           int inFlightStoredAllowed)
{
    const QRegularExpressionMatch claimed =
        Line(output, u"^bookings acknowledged (\\d+): stored once (\\d+), missing 0, doubled 0, "
                     "stored without acknowledgement 0$"_s);
    QVERIFY2(claimed.hasMatch(), qPrintable(output));
    const int acknowledged = claimed.captured(1).toInt();
    QVERIFY2(acknowledged > 0, qPrintable(output));
    QCOMPARE(claimed.captured(2).toInt(), acknowledged);
    const QRegularExpressionMatch inFlight = Line(
        output, u"^bookings in flight when their connection was lost (\\d+): stored (\\d+)$"_s);
    QVERIFY2(inFlight.hasMatch(), qPrintable(output));
    const int inFlightStored = inFlight.captured(2).toInt();
    QVERIFY(inFlightStored <= inFlightStoredAllowed);
    const QRegularExpressionMatch refs = Line(
        output, u"^job references: (\\d+) rows stored, (\\d+) distinct, 0 not as acknowledged$"_s);
    QVERIFY2(refs.hasMatch(), qPrintable(output));
    QCOMPARE(refs.captured(1).toInt(), acknowledged + inFlightStored);
    QCOMPARE(refs.captured(2).toInt(), acknowledged + inFlightStored);

    // The same from the database through a server, apart from kivo-load's own check.
    const QRegularExpressionMatch run = Line(output, u"run (kivo-load \\d+)$"_s);
    QVERIFY(run.hasMatch());
    auto admin = server.ConnectAdmin();
    const TResultSet rows = admin->Query(
        {u"select count(*), count(distinct JobRef), count(distinct Notes) from DispatchesToday"_s,
         u"where Notes like :Run"_s},
        {{u"Run"_s, TValue::Text(run.captured(1) + u" %"_s)}});
    for (int column = 0; column < 3; ++column)
        QCOMPARE(rows.Rows.at(0).at(column).AsInteger(), acknowledged + inFlightStored);
}

// 20 desks over both servers: half start on each and stay there, both take bookings, every
// acknowledged booking is stored once, and the references of the one counter never meet.
void TKivoLoadInstancesTest::DesksSpreadOverBothServers()
{
    QProcess load;
    StartLoad(load, 4);
    int exitCode = 0;
    const QString output = Finish(load, &exitCode);
    QVERIFY2(exitCode == 0, qPrintable(output));
    QVERIFY2(output.contains(u"\nreconnects 0 (connections lost 0)\n"_s), qPrintable(output));
    for (TTestServer* server : {FFirst.get(), FSecond.get()}) {
        const QList<int> line = ServerLine(output, *server);
        QVERIFY2(line.size() == 4, qPrintable(output));
        QCOMPARE(line.at(0), Clients / 2);
        QCOMPARE(line.at(1), Clients / 2);
        QVERIFY2(line.at(2) > 0, qPrintable(output));
    }
    // The boards and the office worked through the servers too.
    for (const QString& kind : {u"list completed"_s, u"allocate driver (post)"_s,
                                u"find jobs, all"_s, u"invoice run 1001, whole"_s}) {
        const QRegularExpressionMatch match =
            Line(output, u"^%1 +(\\d+) .* 0 +0$"_s.arg(QRegularExpression::escape(kind)));
        QVERIFY2(match.hasMatch() && match.captured(1).toInt() > 0,
                 qPrintable(kind + u"\n"_s + output));
    }
    CheckBookings(output, *FFirst, 0);
}

// The second server is killed a few seconds into the run: its desks log on again through
// their lists, pass over it, and book on the first; no booking it acknowledged is lost, and
// none fails but those whose answer the kill cut.
void TKivoLoadInstancesTest::KilledServersDesksGoOnOnTheOther()
{
    QProcess load;
    StartLoad(load, 8);
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     load.waitForReadyRead(50);
                     return load.peek(1 << 16).contains("window open");
                 },
                 60000),
             qPrintable(QString::fromUtf8(load.peek(1 << 16))));
    QTest::qWait(3000);
    FSecond->Kill();
    int exitCode = 0;
    const QString output = Finish(load, &exitCode);
    QVERIFY2(exitCode == 0, qPrintable(output));

    const QRegularExpressionMatch reconnects =
        Line(output, u"^reconnects (\\d+) \\(connections lost (\\d+)\\)$"_s);
    QVERIFY2(reconnects.hasMatch(), qPrintable(output));
    QCOMPARE(reconnects.captured(1).toInt(), Clients / 2);
    QCOMPARE(reconnects.captured(2).toInt(), Clients / 2);
    const QList<int> survivor = ServerLine(output, *FFirst);
    const QList<int> killed = ServerLine(output, *FSecond);
    QVERIFY2(survivor.size() == 4 && killed.size() == 4, qPrintable(output));
    QCOMPARE(survivor.at(0), Clients / 2);
    QCOMPARE(survivor.at(1), Clients);
    QCOMPARE(killed.at(1), 0);
    QVERIFY2(survivor.at(3) > 0, qPrintable(output));
    QVERIFY2(killed.at(2) > 0, qPrintable(output));
    QVERIFY2(output.contains(
                 u"127.0.0.1:%1 -> 127.0.0.1:%2, 1 lost, 1 reconnected"_s.arg(FSecond->Port())
                     .arg(FFirst->Port())),
             qPrintable(output));

    // A booking whose answer the kill cut may have been stored; nothing else beside them.
    const QRegularExpressionMatch inFlight =
        Line(output, u"^bookings in flight when their connection was lost (\\d+): "_s);
    QVERIFY(inFlight.hasMatch());
    CheckBookings(output, *FFirst, inFlight.captured(1).toInt());
}

QTEST_GUILESS_MAIN(TKivoLoadInstancesTest)
#include "tst_kivo_load_instances.moc"
