// Customer invoice generation (coded message 1001) over three months of archived jobs on a
// real kivo-server, while another session keeps asking a one-row query: how long the run
// takes, and the longest that other session waits for an answer meanwhile.
//   bench_invoice_run [jobs per month] [customers] [months]
#include "protocol/DateNumber.h"
#include "protocol/Messages.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "tests/fixtures/TestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// Seeds the database through Prepare before the server starts, with customers and delivered
// archived jobs, then opens two admin sessions: one sends coded message 1001 with the period
// parameters, the other keeps sending one one-row customer query and times each answer. The
// timings taken while idle give a baseline for those taken during the run. The run counts as
// finished when a broadcast reaches the requesting session, which is only looked for every 20
// probe queries, so the reported run time can overshoot by up to 20 queries. TLoad holds the three
// sizes, set from the command line in main.
struct TLoad {
    int JobsPerMonth = 10000;
    int Customers = 500;
    int Months = 3;
};

QString CustomerId(int n)
{
    // Pads the number to at least four digits with zeros: 7 gives C0007, and 12345 gives C12345,
    // since arg never truncates. AddJobs and the probe in main build the same ids, so the probed
    // customer exists whenever Customers is above 7.
    return u"C%1"_s.arg(n, 4, 10, QChar(u'0'));
}

// Delivered, uninvoiced jobs spread over the months from January 2004, a few cancelled.
void AddJobs(TDatabase& db, const TLoad& load)
{
    TTransaction transaction(db);
    TStatement customer(db, u"insert into Customer (CustomerID, CustomerName, Active)"
                            " values (?, ?, -1)"_s);
    for (int n = 0; n < load.Customers; ++n) {
        customer.Reset();
        customer.Bind(1, TValue::Text(CustomerId(n)));
        customer.Bind(2, TValue::Text(u"Customer %1"_s.arg(n)));
        customer.Execute();
    }
    TStatement job(db, u"insert into DispatchesOld (JobRef, DateIn, CustomerID, DriverID,"
                       " Charge, CallOutCharge, Redemption, JobDelivered, TimeDelivered,"
                       " Cancelled) values (?, ?, ?, 'D1', ?, 0, ?, -1, 0.5, ?)"_s);
    // A fixed seed makes every run insert the same dates, customers and charges, so runs with the
    // same arguments can be compared.
    QRandomGenerator random(4711);
    int jobRef = 0;
    for (int month = 0; month < load.Months; ++month) {
        const QDate first = QDate(2004, 1, 1).addMonths(month);
        for (int n = 0; n < load.JobsPerMonth; ++n) {
            job.Reset();
            // JobRef wraps at 30000 to fit a 16-bit value: job 30000 gets 0 and job 30001 gets 1.
            // Runs with more jobs than that repeat refs, and only DateIn keeps those rows apart.
            job.Bind(1, TValue::Small(static_cast<qint16>(++jobRef % 30000)));
            // A random day of the month plus n millionths, so two jobs drawn on the same day of
            // one month still differ in DateIn.
            job.Bind(2, TValue::DateTime(DateNumber::FromDate(
                                             first.addDays(random.bounded(first.daysInMonth()))) +
                                         n * 1e-6)); // DateIn and JobRef form the key
            job.Bind(3, TValue::Text(CustomerId(random.bounded(load.Customers))));
            job.Bind(4, TValue::Float(10 + random.bounded(400) / 10.0));
            job.Bind(5, TValue::Float(5));
            job.Bind(6, TValue::Int(random.bounded(50) == 0 ? -1 : 0));
            job.Execute();
        }
    }
    transaction.Commit();
}

TParamList Period(const TLoad& load)
{
    const QDate start(2004, 1, 1);
    // The period runs from 1 January 2004 to the last day of the last month. For 3 months, 1 April
    // minus one day gives 31 March, and FastAdd3 falls 20 days later, on 20 April.
    const QDate end = start.addMonths(load.Months).addDays(-1);
    return {{u"FastAdd0"_s, TValue::DateTime(DateNumber::FromDate(start))},
            {u"FastAdd1"_s, TValue::DateTime(DateNumber::FromDate(end))},
            {u"FastAdd2"_s, TValue::DateTime(DateNumber::FromDate(end))},
            {u"FastAdd3"_s, TValue::DateTime(DateNumber::FromDate(end.addDays(20)))},
            {u"FastAdd4"_s, TValue::Text({})}};
}

QString Broadcast(TProtocolClient& client)
{
    for (const QCborMap& frame : client.TakeUnsolicited())
        if (frame.value(Msg::Type).toString() == Msg::Broadcast)
            return frame.value(Msg::Text).toString();
    return {};
}

// Takes the list by value and sorts the copy. The index is share times the count, capped at the
// last element: 0.5 of 200 values picks index 100, and 1.0 picks the maximum. An empty list gives
// 0.
double Percentile(QList<double> values, double share)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(share * values.size())));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("KIVO_SERVER_BIN"))
        qputenv("KIVO_SERVER_BIN", KIVO_SERVER_BIN_DEFAULT);
    const QStringList args = app.arguments();
    TLoad load;
    if (args.size() > 1)
        load.JobsPerMonth = args.at(1).toInt();
    if (args.size() > 2)
        load.Customers = args.at(2).toInt();
    if (args.size() > 3)
        load.Months = args.at(3).toInt();

    TTestServer server;
    server.Prepare([&](TDatabase& db) { AddJobs(db, load); });
    if (!server.Start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.Log()));
        return 1;
    }
    auto requester = server.ConnectAdmin();
    auto other = server.ConnectAdmin();
    const TParamList probeParams = {{u"CustomerID"_s, TValue::Text(CustomerId(7))}};
    const QStringList probe = {
        u"select CustomerName from Customer where CustomerID = :CustomerID"_s};
    // One untimed query first, so the idle timings below do not include the session's first query.
    other->Query(probe, probeParams);

    // Idle first, for comparison.
    QList<double> idle;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer wait;
        wait.start();
        other->Query(probe, probeParams);
        idle << wait.nsecsElapsed() / 1e6;
    }

    QElapsedTimer run;
    run.start();
    requester->SendCoded(1001, Period(load));
    QList<double> waits;
    QString notice;
    // Stops on the first broadcast or after 600000 ms, ten minutes. On a timeout notice stays
    // empty, so the exit code is 1.
    while (notice.isEmpty() && run.elapsed() < 600000) {
        QElapsedTimer wait;
        wait.start();
        other->Query(probe, probeParams);
        waits << wait.nsecsElapsed() / 1e6;
        if (waits.size() % 20 == 0) {
            requester->Ping();
            notice = Broadcast(*requester);
        }
    }
    const double seconds = run.nsecsElapsed() / 1e9;
    std::printf("jobs %d (%d months of %d), customers %d\n", load.JobsPerMonth * load.Months,
                load.Months, load.JobsPerMonth, load.Customers);
    std::printf("run: %.2f s until the broadcast: %s\n", seconds, qPrintable(notice));
    std::printf("other session, idle: median %.2f ms, max %.2f ms (%lld queries)\n",
                Percentile(idle, 0.5), Percentile(idle, 1.0), static_cast<long long>(idle.size()));
    // The loop always runs at least once, as notice starts empty, so waits is never empty here.
    // Its maximum is printed by its 1-based position.
    const auto longest = std::max_element(waits.cbegin(), waits.cend());
    std::printf("other session, during the run: median %.2f ms, p99 %.2f ms, max %.2f ms "
                "(query %lld of %lld)\n",
                Percentile(waits, 0.5), Percentile(waits, 0.99), Percentile(waits, 1.0),
                static_cast<long long>(longest - waits.cbegin() + 1),
                static_cast<long long>(waits.size()));
    server.Stop();
    return notice.startsWith(u"Customer invoice generation has been completed"_s) ? 0 : 1;
}
