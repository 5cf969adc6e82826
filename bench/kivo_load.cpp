// kivo-load: many simulated desks against a real kivo-server, each issuing the client's own
// statements through the client's own data classes.
//   kivo-load --host H --port P --clients N --duration SECONDS [--pace X]
//   kivo-load --server H:P [--server H:P ...] --clients N ...   (servers of one database)
// Prints the times of each kind of request, the failures, the desks' reconnects, and whether
// every booking the server took is stored exactly once under a job reference of its own;
// exits 1 when anything failed or a booking is missing or doubled.
#include "bench/LoadClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// ParseOptions turns the arguments into TLoadOptions. main then prepares the shared state, splits
// the desks into dispatch boards, call takers and office with TLoadMix, and runs each TLoadClient
// on a QThread of its own. The clients' stats, bookings and in-flight bookings are merged and read
// only after every thread has been waited for. PrintStats, PrintServers and the booking check then
// report. The exit code is 2 for bad options, 1 when preparing fails or the run failed, and 0
// otherwise.
int Usage()
{
    std::fprintf(
        stderr, "usage: kivo-load --host H --port P --clients N --duration SECONDS [--pace X]\n"
                "       [--password PW] [--dispatch-share F] [--no-invoice-run] [--no-job-search]\n"
                "   or: kivo-load --server H:P [--server H:P ...] --clients N ...\n"
                "Several --server name servers of one database: desk i prefers the i-th (modulo\n"
                "their number), then the others in turn, also when it reconnects after a loss.\n"
                "Logs on as the demo users (dispatcher, calltaker, accounts); their password is\n"
                "--password or KIVO_DEMO_PASSWORD. --pace speeds every desk up by X (1 = real\n"
                "time: boards every 20 s, a booking per call taker every 30 s). --no-job-search\n"
                "leaves out the main window's quick search by job (every other call).\n");
    return 2;
}

bool ParseServer(const QString& text, TLoadServer& server)
{
    const qsizetype colon = text.lastIndexOf(u':');
    bool ok = false;
    server.Host = text.left(colon);
    server.Port = static_cast<quint16>(text.mid(colon + 1).toUInt(&ok));
    return colon > 0 && ok && server.Port != 0;
}

bool ParseOptions(const QStringList& args, TLoadOptions& options)
{
    // The environment gives the default password; a later --password replaces it.
    options.Password = qEnvironmentVariable("KIVO_DEMO_PASSWORD");
    // Used only when no --server is given, and then only together with a --port; the host defaults
    // to 127.0.0.1.
    TLoadServer one{u"127.0.0.1"_s, 0};
    bool oneGiven = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& name = args.at(i);
        // The two switches take no value. Every other name consumes the next argument, and a name
        // at the end with no value after it fails.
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
        if (name == u"--host"_s) {
            one.Host = value;
            oneGiven = true;
        } else if (name == u"--port"_s) {
            one.Port = static_cast<quint16>(value.toUInt(&ok));
            oneGiven = true;
        } else if (name == u"--server"_s) {
            TLoadServer server;
            ok = ParseServer(value, server);
            // Appended even when parsing failed, but ok is false then, so ParseOptions returns
            // false just below.
            options.Servers.append(server);
        } else if (name == u"--clients"_s)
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
    // Either the one server by host and port, or the list.
    if (oneGiven && !options.Servers.isEmpty())
        return false;
    if (options.Servers.isEmpty()) {
        if (one.Port == 0)
            return false;
        options.Servers.append(one);
    }
    // Clients, duration and pace must be positive, and a password must come from the flag or the
    // environment.
    return options.Clients > 0 && options.DurationSeconds > 0 && options.Pace > 0 &&
           !options.Password.isEmpty();
}

// Expects a sorted list. The index is share times the count, rounded down and capped at the last:
// of 20 times, 0.5 picks index 10, and both 0.95 and 0.99 pick index 19, the maximum.
double Percentile(const QList<double>& sorted, double share)
{
    if (sorted.isEmpty())
        return 0;
    const auto index = static_cast<qsizetype>(share * static_cast<double>(sorted.size()));
    return sorted.at(std::min<qsizetype>(sorted.size() - 1, index));
}

void PrintStats(const TLoadStats& stats)
{
    std::printf("%-31s %7s %8s %8s %8s %8s %6s %6s\n", "request", "count", "p50 ms", "p95 ms",
                "p99 ms", "max ms", "cut", "errors");
    // Kinds are gathered from times, errors and cuts together, so a kind that only failed still
    // gets a row, with count 0. The rows are printed in sorted order.
    QStringList kinds = stats.Times.keys();
    for (const QString& kind : stats.Errors.keys() + stats.Cut.keys())
        if (!kinds.contains(kind))
            kinds << kind;
    std::sort(kinds.begin(), kinds.end());
    for (const QString& kind : kinds) {
        QList<double> times = stats.Times.value(kind);
        // Sorted per kind, so the last element is the maximum and Percentile can index straight
        // into the list.
        std::sort(times.begin(), times.end());
        std::printf("%-31s %7lld %8.1f %8.1f %8.1f %8.1f %6d %6d\n", qPrintable(kind),
                    static_cast<long long>(times.size()), Percentile(times, 0.5),
                    Percentile(times, 0.95), Percentile(times, 0.99),
                    times.isEmpty() ? 0.0 : times.last(), stats.Cut.value(kind),
                    stats.Errors.value(kind));
    }
}

// Where the desks were and went, and the bookings each server acknowledged.
void PrintServers(const TLoadOptions& options,
                  const std::vector<std::unique_ptr<TLoadClient>>& clients,
                  const QList<TBooking>& bookings)
{
    int losses = 0;
    int reconnects = 0;
    QStringList moves;
    for (const auto& client : clients) {
        losses += client->Losses;
        reconnects += client->Reconnects;
        // A desk is listed when it lost its connection, or when it ended on a different server
        // from the one it started on.
        if (client->Losses > 0 || client->FirstServer != client->LastServer)
            moves << u"%1: %2 -> %3, %4 lost, %5 reconnected"_s
                         .arg(client->Name(), client->FirstServer, client->LastServer)
                         .arg(client->Losses)
                         .arg(client->Reconnects);
    }
    std::printf("reconnects %d (connections lost %d)\n", reconnects, losses);
    for (const TLoadServer& server : options.Servers) {
        const QString name = server.Name();
        int first = 0;
        int last = 0;
        for (const auto& client : clients) {
            first += client->FirstServer == name ? 1 : 0;
            last += client->LastServer == name ? 1 : 0;
        }
        int booked = 0;
        int afterReconnect = 0;
        // Each acknowledged booking counts for the server that took it, and is counted again when
        // it came after a reconnect.
        for (const TBooking& booking : bookings) {
            if (booking.Server != name)
                continue;
            ++booked;
            afterReconnect += booking.AfterReconnect ? 1 : 0;
        }
        std::printf("server %s: desks at the start %d, at the end %d; bookings acknowledged %d, "
                    "after a reconnect %d\n",
                    qPrintable(name), first, last, booked, afterReconnect);
    }
    // At most 12 moved desks are printed; the rest are only counted.
    constexpr qsizetype Shown = 12;
    for (qsizetype i = 0; i < std::min(Shown, moves.size()); ++i)
        std::printf("  %s\n", qPrintable(moves.at(i)));
    if (moves.size() > Shown)
        std::printf("  ... and %lld desks more\n", static_cast<long long>(moves.size() - Shown));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TLoadOptions options;
    if (!ParseOptions(app.arguments(), options))
        return Usage();

    TLoadShared shared(options);
    // Prepare runs once before any desk starts; if it fails, no thread is made.
    if (!shared.Prepare()) {
        std::fprintf(stderr, "kivo-load: %s\n", qPrintable(shared.Failure));
        return 1;
    }
    const TLoadMix mix = TLoadMix::For(options);
    QStringList names;
    for (const TLoadServer& server : options.Servers)
        names << server.Name();
    std::printf("servers: %s\n", qPrintable(names.join(u", "_s)));
    std::printf("%d clients: %d dispatch boards, %d call takers, %d office; pace x%.1f, %.0f s; "
                "run %s\n",
                options.Clients, mix.Boards, mix.CallTakers, mix.Office, options.Pace,
                options.DurationSeconds, qPrintable(shared.RunTag));
    std::fflush(stdout);

    std::vector<std::unique_ptr<TLoadClient>> clients;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < options.Clients; ++i) {
        // Each desk gets its overall index, its role, and its index within that role from the mix.
        clients.push_back(std::make_unique<TLoadClient>(shared, i, mix.RoleOf(i), mix.IndexOf(i)));
        TLoadClient* client = clients.back().get();
        // The clients vector owns each desk and outlives the threads; the lambda holds only a raw
        // pointer.
        threads.emplace_back(QThread::create([client] { client->Run(); }));
        threads.back()->start();
    }
    for (auto& thread : threads)
        thread->wait();

    TLoadStats total;
    QList<TBooking> bookings;
    QStringList inFlight;
    for (const auto& client : clients) {
        total.Merge(client->Stats);
        bookings << client->Bookings;
        inFlight << client->InFlight;
    }
    PrintStats(total);
    // The requests begun in the window, the last of them finishing after it.
    const qint64 requests = total.Count() - total.Times.value(LogOnKind).size() -
                            total.Times.value(ReconnectKind).size();
    std::printf("requests: %lld in %.0f s (%.1f a second); the last ended %.1f s after the "
                "start\n",
                static_cast<long long>(requests), options.DurationSeconds,
                requests / options.DurationSeconds, shared.WindowSeconds());
    for (const QString& message : total.Messages)
        std::printf("failure: %s\n", qPrintable(message));

    PrintServers(options, clients, bookings);
    std::printf("requests cut by a lost connection %d\n", total.CutCount());

    // The in-flight bookings are passed too, so the check can report how many of them were stored
    // although never acknowledged.
    const TBookingCheck check = shared.CheckBookings(bookings, inFlight);
    std::printf("bookings acknowledged %lld: stored once %d, missing %d, doubled %d, stored "
                "without acknowledgement %d%s\n",
                static_cast<long long>(bookings.size()), check.Once, check.Missing, check.Doubled,
                check.Unacknowledged,
                check.Failure.isEmpty() ? ""
                                        : qPrintable(u" (check failed: "_s + check.Failure + u')'));
    std::printf("bookings in flight when their connection was lost %lld: stored %d\n",
                static_cast<long long>(inFlight.size()), check.InFlightStored);
    std::printf("job references: %d rows stored, %d distinct, %d not as acknowledged\n",
                check.StoredRows, check.DistinctRefs, check.WrongRef);
    // The run fails on any error, a missing or doubled booking, two stored rows sharing a job
    // reference, a reference that differs from the acknowledged one, or a failed check.
    const bool failed = total.ErrorCount() > 0 || check.Missing > 0 || check.Doubled > 0 ||
                        check.DistinctRefs != check.StoredRows || check.WrongRef > 0 ||
                        !check.Failure.isEmpty();
    std::printf("%s\n", failed ? "FAILED" : "OK");
    return failed ? 1 : 0;
}
