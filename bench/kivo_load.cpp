// kivo-load: many simulated desks against a real kivo-server, each issuing the client's own
// statements through the client's own data classes.
//   kivo-load --host H --port P --clients N --duration SECONDS [--pace X]
// Prints the times of each kind of request, the failures, and whether every booking the
// server took is stored exactly once; exits 1 when anything failed or a booking is missing
// or doubled.
#include "bench/LoadClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

int Usage()
{
    std::fprintf(
        stderr, "usage: kivo-load --host H --port P --clients N --duration SECONDS [--pace X]\n"
                "       [--password PW] [--dispatch-share F] [--no-invoice-run] [--no-job-search]\n"
                "Logs on as the demo users (dispatcher, calltaker, accounts); their password is\n"
                "--password or KIVO_DEMO_PASSWORD. --pace speeds every desk up by X (1 = real\n"
                "time: boards every 20 s, a booking per call taker every 30 s). --no-job-search\n"
                "leaves out the main window's quick search by job (every other call).\n");
    return 2;
}

bool ParseOptions(const QStringList& args, TLoadOptions& options)
{
    options.Password = qEnvironmentVariable("KIVO_DEMO_PASSWORD");
    for (int i = 1; i < args.size(); ++i) {
        const QString& name = args.at(i);
        if (name == u"--no-invoice-run"_s) {
            options.InvoiceRun = false;
            continue;
        }
        if (name == u"--no-job-search"_s) {
            options.JobSearch = false;
            continue;
        }
        if (i + 1 >= args.size())
            return false;
        const QString value = args.at(++i);
        bool ok = true;
        if (name == u"--host"_s)
            options.Host = value;
        else if (name == u"--port"_s)
            options.Port = static_cast<quint16>(value.toUInt(&ok));
        else if (name == u"--clients"_s)
            options.Clients = value.toInt(&ok);
        else if (name == u"--duration"_s)
            options.DurationSeconds = value.toDouble(&ok);
        else if (name == u"--pace"_s)
            options.Pace = value.toDouble(&ok);
        else if (name == u"--password"_s)
            options.Password = value;
        else if (name == u"--dispatch-share"_s)
            options.DispatchShare = value.toDouble(&ok);
        else
            return false;
        if (!ok)
            return false;
    }
    return options.Port != 0 && options.Clients > 0 && options.DurationSeconds > 0 &&
           options.Pace > 0 && !options.Password.isEmpty();
}

double Percentile(const QList<double>& sorted, double share)
{
    if (sorted.isEmpty())
        return 0;
    const auto index = static_cast<qsizetype>(share * static_cast<double>(sorted.size()));
    return sorted.at(std::min<qsizetype>(sorted.size() - 1, index));
}

void PrintStats(const TLoadStats& stats)
{
    std::printf("%-28s %7s %8s %8s %8s %8s %6s\n", "request", "count", "p50 ms", "p95 ms", "p99 ms",
                "max ms", "errors");
    QStringList kinds = stats.Times.keys();
    for (const QString& kind : stats.Errors.keys())
        if (!kinds.contains(kind))
            kinds << kind;
    std::sort(kinds.begin(), kinds.end());
    for (const QString& kind : kinds) {
        QList<double> times = stats.Times.value(kind);
        std::sort(times.begin(), times.end());
        std::printf("%-28s %7lld %8.1f %8.1f %8.1f %8.1f %6d\n", qPrintable(kind),
                    static_cast<long long>(times.size()), Percentile(times, 0.5),
                    Percentile(times, 0.95), Percentile(times, 0.99),
                    times.isEmpty() ? 0.0 : times.last(), stats.Errors.value(kind));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TLoadOptions options;
    if (!ParseOptions(app.arguments(), options))
        return Usage();

    TLoadShared shared(options);
    if (!shared.Prepare()) {
        std::fprintf(stderr, "kivo-load: %s\n", qPrintable(shared.Failure));
        return 1;
    }
    const TLoadMix mix = TLoadMix::For(options);
    std::printf("%d clients: %d dispatch boards, %d call takers, %d office; pace x%.1f, %.0f s; "
                "run %s\n",
                options.Clients, mix.Boards, mix.CallTakers, mix.Office, options.Pace,
                options.DurationSeconds, qPrintable(shared.RunTag));
    std::fflush(stdout);

    std::vector<std::unique_ptr<TLoadClient>> clients;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < options.Clients; ++i) {
        clients.push_back(std::make_unique<TLoadClient>(shared, mix.RoleOf(i), mix.IndexOf(i)));
        TLoadClient* client = clients.back().get();
        threads.emplace_back(QThread::create([client] { client->Run(); }));
        threads.back()->start();
    }
    for (auto& thread : threads)
        thread->wait();

    TLoadStats total;
    QList<TBooking> bookings;
    for (const auto& client : clients) {
        total.Merge(client->Stats);
        bookings << client->Bookings;
    }
    PrintStats(total);
    // The requests begun in the window, the last of them finishing after it.
    const qint64 requests = total.Count() - total.Times.value(LogOnKind).size();
    std::printf("requests: %lld in %.0f s (%.1f a second); the last ended %.1f s after the "
                "start\n",
                static_cast<long long>(requests), options.DurationSeconds,
                requests / options.DurationSeconds, shared.WindowSeconds());
    for (const QString& message : total.Messages)
        std::printf("failure: %s\n", qPrintable(message));

    const TBookingCheck check = shared.CheckBookings(bookings);
    std::printf("bookings acknowledged %lld: stored once %d, missing %d, doubled %d, stored "
                "without acknowledgement %d%s\n",
                static_cast<long long>(bookings.size()), check.Once, check.Missing, check.Doubled,
                check.Unacknowledged,
                check.Failure.isEmpty() ? ""
                                        : qPrintable(u" (check failed: "_s + check.Failure + u')'));
    const bool failed = total.ErrorCount() > 0 || check.Missing > 0 || check.Doubled > 0 ||
                        !check.Failure.isEmpty();
    std::printf("%s\n", failed ? "FAILED" : "OK");
    return failed ? 1 : 0;
}
