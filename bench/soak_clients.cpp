// kivo-soak-clients: call takers booking jobs on a server that is killed and restarted under
// them (scripts/crash-soak). Each client books through the job record, as the call logging
// screen does: a job reference from the server, then the new row posted, its marker
// ("soak-CLIENT-SERIAL") in Notes. A booking is written
// to the log only once the server has acknowledged it, and before the next one is sent; a
// booking whose answer never came is dropped and not tried again.
#include "client/data/MainData.h"
#include "client/data/RecordContext.h"
#include "client/data/user/UserPrompts.h"
#include "client/jobs/Job.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QThread>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

std::atomic<bool> Stopping{false};

void OnStopSignal(int)
{
    Stopping = true;
}

struct TSettings {
    QString Host;
    quint16 Port = 0;
    QString User;
    QString Password;
    QString Customer;
    int PauseMs = 0;
    // Bookings sent by all clients together before they stop booking; 0 for no limit.
    int MaxBookings = 0;
    int RetryMs = 200;
};

// Bookings the server acknowledged, one line each: job reference and marker. Written and
// flushed under a lock, so a line is whole before its client sends the next booking.
class TAckLog {
public:
    bool Open(const QString& path)
    {
        FFile.setFileName(path);
        return FFile.open(QIODevice::Append | QIODevice::Text);
    }
    void Append(int jobRef, const QString& marker)
    {
        const QMutexLocker lock(&FLock);
        FFile.write(u"%1 %2\n"_s.arg(jobRef).arg(marker).toUtf8());
        FFile.flush();
    }

private:
    QMutex FLock;
    QFile FFile;
};

// The records report what goes wrong through the prompts; a client only keeps the last text,
// to tell a refusal by the server from a lost connection.
class TQuietPrompts : public IUserPrompts {
public:
    void Error(const QString& text) override { Last = text; }
    void Warning(const QString& text) override { Last = text; }
    void Information(const QString&) override {}
    bool ConfirmYesNo(const QString&) override { return false; }
    void BeginBusy() override {}
    void EndBusy() override {}
    QString Last;
};

struct TClientCounts {
    std::atomic<int> Acknowledged{0};
    std::atomic<int> Unanswered{0};
    std::atomic<int> Refused{0};
    std::atomic<int> Connections{0};
    std::atomic<int> Sent{0};
};

void Report(int client, const QString& what)
{
    std::fprintf(stderr, "client %d: %s\n", client, qPrintable(what));
}

void RunClient(int number, const TSettings& settings, TAckLog& log, TClientCounts& counts)
{
    TQuietPrompts prompts;
    TMainData data(prompts);
    TDBConnection& connection = data.DBConnection;
    connection.SetHost(settings.Host);
    connection.SetPort(settings.Port);
    connection.SetUserName(settings.User);
    connection.SetPassword(settings.Password);
    connection.SetKeepAliveMs(0);
    connection.SetConnectTimeoutMs(5000);
    connection.SetRequestTimeoutMs(20000);
    TJob job(TRecordContext{prompts, [&settings] { return settings.User; }}, data);
    job.SetConnection(&connection);

    for (int serial = 1; !Stopping; ++serial) {
        // The connection's events are not wanted here: a lost connection is seen by Active.
        QCoreApplication::removePostedEvents(&connection);
        QCoreApplication::removePostedEvents(&data);
        if (!connection.Active()) {
            connection.Activate();
            if (!connection.Active()) {
                if (!connection.LoginMessage().isEmpty()) {
                    Report(number, u"log-on refused: "_s + connection.LoginMessage());
                    ++counts.Refused;
                }
                QThread::msleep(settings.RetryMs);
                continue;
            }
            ++counts.Connections;
        }
        if (settings.MaxBookings > 0 && counts.Sent >= settings.MaxBookings) {
            QThread::msleep(settings.RetryMs);
            continue;
        }
        const QString marker = u"soak-%1-%2"_s.arg(number).arg(serial);
        try {
            job.NewRecord();
        } catch (const std::exception& failure) {
            if (connection.Active()) {
                Report(number, u"no job reference: "_s + QString::fromUtf8(failure.what()));
                ++counts.Refused;
            }
            continue;
        }
        job.Customer->ID = settings.Customer;
        job.CustomerContact = u"Soak caller %1"_s.arg(number);
        job.CustomerRef = u"SOAK-%1"_s.arg(number);
        job.OriginAddress = u"%1 Test Street"_s.arg(serial);
        job.OriginArea = u"Airport"_s;
        job.DestinationAddress = u"%1 Soak Road"_s.arg(number);
        job.DestinationArea = u"Albany"_s;
        job.TimeFrameID = u"S"_s;
        job.Zones = 3;
        job.Charge = 12.5;
        job.Notes = marker;
        prompts.Last.clear();
        ++counts.Sent;
        if (job.Save()) {
            log.Append(job.JobRef, marker);
            ++counts.Acknowledged;
        } else if (connection.Active()) {
            Report(number, u"booking %1 refused: %2"_s.arg(marker, prompts.Last));
            ++counts.Refused;
        } else {
            ++counts.Unanswered;
        }
        if (settings.PauseMs > 0)
            QThread::msleep(settings.PauseMs);
    }
    connection.Deactivate();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"kivo-soak-clients"_s);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Call takers booking jobs until SIGTERM or SIGINT; every booking the server "
        "acknowledged is appended to the log as \"JOBREF MARKER\"."_s);
    parser.addHelpOption();
    const QCommandLineOption host(u"host"_s, u"The server's address."_s, u"HOST"_s, u"127.0.0.1"_s);
    const QCommandLineOption port(u"port"_s, u"The server's port."_s, u"PORT"_s, u"9000"_s);
    const QCommandLineOption clients(u"clients"_s, u"How many clients book at once."_s, u"N"_s,
                                     u"20"_s);
    const QCommandLineOption logFile(u"log"_s, u"The log of acknowledged bookings."_s, u"FILE"_s);
    const QCommandLineOption user(u"user"_s, u"The call taker."_s, u"NAME"_s, u"calltaker"_s);
    const QCommandLineOption password(
        u"password"_s, u"His password (default: $KIVO_PASSWORD, else demo)."_s, u"PASSWORD"_s);
    const QCommandLineOption customer(u"customer"_s, u"The customer the jobs are booked for."_s,
                                      u"ID"_s, u"ACME"_s);
    const QCommandLineOption pause(u"pause"_s, u"A client's pause after each booking."_s, u"MS"_s,
                                   u"0"_s);
    const QCommandLineOption maxBookings(
        u"max-bookings"_s, u"Bookings sent in all before the clients stop booking (0: no limit)."_s,
        u"N"_s, u"0"_s);
    parser.addOptions({host, port, clients, logFile, user, password, customer, pause, maxBookings});
    parser.process(app);
    if (!parser.isSet(logFile)) {
        std::fprintf(stderr, "kivo-soak-clients: --log FILE is needed\n");
        return 2;
    }

    TSettings settings;
    settings.Host = parser.value(host);
    settings.Port = static_cast<quint16>(parser.value(port).toUInt());
    settings.User = parser.value(user);
    settings.Password = parser.isSet(password) ? parser.value(password)
                                               : qEnvironmentVariable("KIVO_PASSWORD", u"demo"_s);
    settings.Customer = parser.value(customer);
    settings.PauseMs = parser.value(pause).toInt();
    settings.MaxBookings = parser.value(maxBookings).toInt();
    const int count = parser.value(clients).toInt();
    if (settings.Port == 0 || count < 1) {
        std::fprintf(stderr, "kivo-soak-clients: bad --port or --clients\n");
        return 2;
    }
    TAckLog log;
    if (!log.Open(parser.value(logFile))) {
        std::fprintf(stderr, "kivo-soak-clients: cannot open %s\n",
                     qPrintable(parser.value(logFile)));
        return 1;
    }

    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGINT, OnStopSignal);
    // A write to a connection the killed server left behind must not end the program.
    std::signal(SIGPIPE, SIG_IGN);

    TClientCounts counts;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int number = 1; number <= count; ++number) {
        threads.emplace_back(QThread::create(
            [number, &settings, &log, &counts] { RunClient(number, settings, log, counts); }));
        threads.back()->start();
    }
    for (auto& thread : threads)
        thread->wait();
    std::printf("acknowledged %d, unanswered %d, refused %d, connections %d%s\n",
                counts.Acknowledged.load(), counts.Unanswered.load(), counts.Refused.load(),
                counts.Connections.load(),
                settings.MaxBookings > 0 && counts.Sent >= settings.MaxBookings
                    ? ", stopped at --max-bookings"
                    : "");
    return counts.Refused > 0 ? 1 : 0;
}
