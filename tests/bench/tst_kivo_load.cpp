// kivo-load against a demo server for a few seconds: it must finish cleanly, and the
// bookings it says the server took must be exactly the rows it left behind.
#include "tests/fixtures/TestServer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// One demo server serves the whole class; it is started once in initTestCase, and each test runs
// the load tool as a separate process against it.
class TKivoLoadTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void ShortRunIsCleanAndCountsItsBookings();
    void RefusedLogOnFails();

private:
    QString Run(const QStringList& arguments, int* exitCode);
    std::unique_ptr<TTestServer> FServer;
};

void TKivoLoadTest::initTestCase()
{
    TTestServer::TOptions options;
    // Demo mode provides the DemoPassword that the successful run logs on with.
    options.Demo = true;
    FServer = std::make_unique<TTestServer>(options);
    QVERIFY2(FServer->Start(), qPrintable(FServer->Log()));
}

// Runs the load tool with the given arguments and returns everything it printed. The exit code
// goes to exitCode.
QString TKivoLoadTest::Run(const QStringList& arguments, int* exitCode)
{
    QProcess load;
    // Standard error is merged into standard output, so the returned text holds the report and any
    // error message in the order they were written.
    load.setProcessChannelMode(QProcess::MergedChannels);
    load.start(QStringLiteral(KIVO_LOAD_BIN), arguments);
    // The tool gets up to 60 seconds and is killed after that. A killed or crashed process reports
    // -1, so it can never pass as a clean 0.
    if (!load.waitForFinished(60000))
        load.kill();
    *exitCode = load.exitStatus() == QProcess::NormalExit ? load.exitCode() : -1;
    return QString::fromUtf8(load.readAll());
}

void TKivoLoadTest::ShortRunIsCleanAndCountsItsBookings()
{
    int exitCode = 0;
    // Six clients for three seconds with pace 20, logging on with the demo password.
    const QString output =
        Run({u"--port"_s, QString::number(FServer->Port()), u"--clients"_s, u"6"_s, u"--duration"_s,
             u"3"_s, u"--pace"_s, u"20"_s, u"--password"_s, FServer->Options().DemoPassword},
            &exitCode);
    QVERIFY2(exitCode == 0, qPrintable(output));

    // Every desk did its work: boards, call takers and the office with its invoice run.
    for (const QString& kind : {u"list completed"_s, u"post booking"_s, u"quick search, customer"_s,
                                u"find jobs, all"_s, u"invoice run 1001, whole"_s}) {
        // Each kind must start a line, be followed by a count above zero, and end with a final
        // column of 0. The kind is escaped because text such as "invoice run 1001, whole" would
        // otherwise be read as a pattern.
        const QRegularExpression line(u"^%1 +(\\d+) .* 0$"_s.arg(QRegularExpression::escape(kind)),
                                      QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = line.match(output);
        QVERIFY2(match.hasMatch() && match.captured(1).toInt() > 0,
                 qPrintable(kind + u"\n"_s + output));
    }

    // The tool's own check: its stored-once count must equal its acknowledged count, and the
    // missing, doubled and unacknowledged counts must all be zero.
    const QRegularExpressionMatch claimed =
        QRegularExpression(u"bookings acknowledged (\\d+): stored once (\\d+), missing 0, "
                           "doubled 0, stored without acknowledgement 0"_s)
            .match(output);
    QVERIFY2(claimed.hasMatch(), qPrintable(output));
    const int acknowledged = claimed.captured(1).toInt();
    QVERIFY(acknowledged > 0);
    QCOMPARE(claimed.captured(2).toInt(), acknowledged);

    // The run tag the tool prints. Its bookings' Notes start with the tag followed by a space, so
    // "kivo-load 12 %" matches only run 12 and never run 123.
    const QRegularExpressionMatch run = QRegularExpression(u"run (kivo-load \\d+)"_s).match(output);
    QVERIFY(run.hasMatch());
    auto admin = FServer->ConnectAdmin();
    const TResultSet rows = admin->Query(
        {u"select count(*), count(distinct Notes) from DispatchesToday where Notes like :Run"_s},
        {{u"Run"_s, TValue::Text(run.captured(1) + u" %"_s)}});
    // Both figures must equal the acknowledged count: count(*) shows that no booking is missing or
    // extra, and count(distinct Notes) shows that no row repeats another's Notes.
    QCOMPARE(rows.Rows.at(0).at(0).AsInteger(), acknowledged);
    QCOMPARE(rows.Rows.at(0).at(1).AsInteger(), acknowledged);
}

void TKivoLoadTest::RefusedLogOnFails()
{
    int exitCode = 0;
    // A wrong password on a short two-client run.
    const QString output = Run({u"--port"_s, QString::number(FServer->Port()), u"--clients"_s,
                                u"2"_s, u"--duration"_s, u"1"_s, u"--password"_s, u"wrong"_s},
                               &exitCode);
    // A refused log-on must make the tool fail with a nonzero exit code and say why.
    QVERIFY2(exitCode != 0, qPrintable(output));
    QVERIFY2(output.contains(u"could not log on"_s), qPrintable(output));
}

QTEST_GUILESS_MAIN(TKivoLoadTest)
#include "tst_kivo_load.moc"
