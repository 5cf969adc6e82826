// The client's own timings against a real kivo-server holding the demo office and 2,000 more
// of today's jobs: the program's start to its log-on dialog, the log-on to the main window,
// opening the call logging screen, a booking's Save to the next empty entry, and one refresh
// of the dispatch board.
#include "client/calllogging/CallLoggingFrame.h"
#include "client/dispatch/DispatchingFrame.h"
#include "client/framework/GenericMDIChildForm.h"
#include "client/security/LogonDlg.h"
#include "client/shell/MainShell.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/schema/DemoData.h"
#include "tests/client/shell/ShellRun.h"
#include "tests/fixtures/DispatchLists.h"
#include "tests/fixtures/ScriptedPrompts.h"
#include "tests/fixtures/TestServer.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <sys/resource.h>
#include <time.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int ExtraJobs = 2000;
constexpr int WaitMs = 30000;

// 2,000 more jobs today over the demo customers, drivers and areas, in every dispatch state,
// numbered after the demo's own; one transaction.
void AddDemoJobs(TDatabase& db, int jobs)
{
    TTransaction transaction(db);
    QStringList customers;
    QStringList areas;
    {
        TStatement list(db, u"select CustomerID, StreetArea from Customer where Active <> 0 "
                            "and StreetArea is not null"_s);
        while (list.Step()) {
            customers << list.Text(0);
            areas << list.Text(1);
        }
    }
    QStringList drivers;
    {
        TStatement list(db, u"select DriverID from Driver where Active <> 0"_s);
        while (list.Step())
            drivers << list.Text(0);
    }
    int firstRef = 1;
    {
        TStatement last(db, u"select coalesce(max(JobRef), 0) from DispatchesToday"_s);
        last.Step();
        firstRef = static_cast<int>(last.Int(0)) + 1;
    }
    AddTodaysJobs(db, jobs, {customers, drivers, areas, firstRef});
    transaction.Commit();
}

// Made by main, so that the server and the windows go before the application does.
struct TBench {
    std::unique_ptr<TTestServer> Server;
    QString Failure;
};
TBench* Bench = nullptr;

TTestServer* Server()
{
    if (Bench->Server)
        return Bench->Server.get();
    TTestServer::TOptions options;
    options.Demo = true;
    auto server = std::make_unique<TTestServer>(options);
    server->Prepare([&options](TDatabase& db) {
        DemoData::Fill(db, QDate::currentDate(), options.DemoPassword);
        AddDemoJobs(db, ExtraJobs);
    });
    if (!server->Start()) {
        fprintf(stderr, "%s\n", qPrintable(server->Log()));
        return nullptr;
    }
    Bench->Server = std::move(server);
    return Bench->Server.get();
}

double ProcessCpu()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// The wall time of the measured steps and this process's CPU time in them: the difference is
// the wait for the server (and, on a busy machine, for a processor).
class TSpan {
public:
    void Start()
    {
        FCpuAtStart = ProcessCpu();
        FWall.start();
    }
    // Ends a step; its wall time in seconds.
    double Stop()
    {
        const double seconds = FWall.nsecsElapsed() / 1e9;
        FCpu += ProcessCpu() - FCpuAtStart;
        return seconds;
    }
    void Report(benchmark::State& state) const
    {
        state.counters["client_cpu_ms"] =
            benchmark::Counter(FCpu * 1e3, benchmark::Counter::kAvgIterations);
    }

private:
    QElapsedTimer FWall;
    double FCpuAtStart = 0;
    double FCpu = 0;
};

// Runs the event loop until `ready` holds; false after WaitMs.
template <class F>
bool WaitUntil(F ready)
{
    QDeadlineTimer deadline(WaitMs);
    while (!ready()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!ready())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // What the last step asked to be painted.
    QCoreApplication::processEvents();
    return true;
}

// The main window as the user starts it, with its own settings folder and prompts that
// report anything unexpected.
struct TClient {
    TClient()
        : Prompts([](const QString& failure) {
            fprintf(stderr, "unexpected prompt: %s\n", qPrintable(failure));
        })
        , Shell(Data, Prompts, PreparedPlaces(Folder, {}))
    {}

    // Answers the log-on dialog as Admin; the clock starts as OK is pressed.
    void ScriptLogon(TTestServer& server, TSpan* pressed = nullptr)
    {
        const QString address = u"127.0.0.1:%1"_s.arg(server.Port());
        const QString password = server.Options().AdminPassword;
        Prompts.AnswerDialog<TLogonForm>([=](TLogonForm& form) {
            form.edUserName->setText(u"Admin"_s);
            form.edPassword->setText(password);
            form.Database->setEditText(address);
            if (pressed)
                pressed->Start();
            return int(QDialog::Accepted);
        });
    }
    bool Ready() const { return Shell.Online() && Shell.isVisible(); }

    QTemporaryDir Folder;
    TScriptedPrompts Prompts;
    TMainData Data{Prompts};
    TMainShell Shell;
};

// One logged-on main window kept for the screens' benchmarks.
std::unique_ptr<TClient> Client;

TClient* LoggedOnClient()
{
    if (Client)
        return Client.get();
    TTestServer* server = Server();
    if (!server)
        return nullptr;
    auto client = std::make_unique<TClient>();
    client->ScriptLogon(*server);
    if (!WaitUntil([&] { return client->Ready(); }))
        return nullptr;
    Client = std::move(client);
    return Client.get();
}

// Timed by hand per iteration, in milliseconds, with the fastest and slowest repetition beside
// the median (--benchmark_repetitions).
void Timed(benchmark::internal::Benchmark* b)
{
    b->UseManualTime()->Unit(benchmark::kMillisecond);
    b->ComputeStatistics(
        "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    b->ComputeStatistics(
        "max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

// CPU time of the children waited for so far, in seconds.
double ChildrenCpu()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A work screen opened as its button does, painted.
TGenericMDIChildForm* OpenScreen(TClient& client, const QMetaObject& screen)
{
    TGenericMDIChildForm* child = client.Shell.OpenWorkScreen(screen);
    QCoreApplication::processEvents();
    return child;
}

void CloseScreen(TGenericMDIChildForm* child)
{
    child->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// ---- Program start to the log-on dialog ----

// The real program started as a process until it says its log-on dialog has been painted
// (KIVO_STARTUP_MARK): loading the libraries, the application, the main window built hidden,
// the settings and connection list read, the dialog laid out and painted.
void StartToLogonDialog(benchmark::State& state)
{
    const QString program = qEnvironmentVariableIsEmpty("KIVO_CLIENT_BIN")
                                ? QString::fromUtf8(KIVO_CLIENT_BIN_DEFAULT)
                                : qEnvironmentVariable("KIVO_CLIENT_BIN");
    QTemporaryDir config;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"KIVO_STARTUP_MARK"_s, u"1"_s);
    environment.insert(u"XDG_CONFIG_HOME"_s, config.path());
    environment.insert(u"QT_QPA_PLATFORM"_s, qEnvironmentVariable("QT_QPA_PLATFORM"));
    double childCpu = 0;
    for (auto _ : state) {
        QProcess kivo;
        kivo.setProcessEnvironment(environment);
        kivo.setProgram(program);
        QElapsedTimer clock;
        clock.start();
        kivo.start();
        QByteArray said;
        while (!said.contains("logon dialog shown") && kivo.waitForReadyRead(WaitMs))
            said += kivo.readAllStandardOutput();
        const double seconds = clock.nsecsElapsed() / 1e9;
        const double cpuBefore = ChildrenCpu();
        kivo.waitForFinished(WaitMs);
        childCpu += ChildrenCpu() - cpuBefore;
        if (!said.contains("logon dialog shown")) {
            state.SkipWithError("no log-on dialog");
            fprintf(stderr, "%s\n", kivo.readAllStandardError().constData());
            return;
        }
        state.SetIterationTime(seconds);
    }
    // The program's own CPU (user and system), in ms: what the start costs on an idle machine.
    state.counters["kivo_cpu_ms"] =
        benchmark::Counter(childCpu * 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(StartToLogonDialog)->Apply(Timed);

// ---- Log-on to the main window ----

// From OK in the log-on dialog to the main window shown and painted: the connection, the
// login, the rights and lookup lists fetched, the window laid out and shown.
void LogonToMainWindow(benchmark::State& state)
{
    TTestServer* server = Server();
    if (!server) {
        state.SkipWithError("no server");
        return;
    }
    TSpan span;
    for (auto _ : state) {
        TClient client;
        client.ScriptLogon(*server, &span);
        if (!WaitUntil([&] { return client.Ready(); })) {
            state.SkipWithError("not logged on");
            return;
        }
        state.SetIterationTime(span.Stop());
    }
    span.Report(state);
}
BENCHMARK(LogonToMainWindow)->Apply(Timed);

// For comparison: the protocol's log-in alone (connect, the password checked on the server),
// as the log-on above makes it.
void ProtocolLogin(benchmark::State& state)
{
    TTestServer* server = Server();
    if (!server) {
        state.SkipWithError("no server");
        return;
    }
    TSpan span;
    for (auto _ : state) {
        span.Start();
        auto session = server->ConnectAdmin();
        state.SetIterationTime(span.Stop());
    }
    span.Report(state);
}
BENCHMARK(ProtocolLogin)->Apply(Timed);

// ---- The dispatch board ----

// One refresh of the board's five lists over the demo's and the 2,000 added jobs (before the
// bookings below add theirs): the statements on the server, the rows across the loopback,
// the grids rebuilt and painted.
void DispatchRefresh(benchmark::State& state)
{
    TClient* client = LoggedOnClient();
    if (!client) {
        state.SkipWithError("not logged on");
        return;
    }
    // Only the refreshes measured.
    client->Shell.Settings().DispatchSettings().AutoRefresh = false;
    TGenericMDIChildForm* child = OpenScreen(*client, TDispatchingFrame::staticMetaObject);
    if (!child) {
        state.SkipWithError("no board");
        return;
    }
    auto& board = static_cast<TDispatchingFrame&>(child->Frame());
    TSpan span;
    for (auto _ : state) {
        span.Start();
        board.RefreshLists(true);
        QCoreApplication::processEvents();
        state.SetIterationTime(span.Stop());
    }
    span.Report(state);
    int rows = 0;
    for (const QString& name : {u"tbDispatchPending"_s, u"tbDispatchAllocated"_s, u"tbInProgress"_s,
                                u"tbDispatchCancelled"_s, u"tbCompletedJobs"_s})
        rows += client->Data.Dataset(name)->RecordCount();
    state.counters["rows"] = rows;
    CloseScreen(child);
}
BENCHMARK(DispatchRefresh)->Apply(Timed);

// For comparison: the board's five statements opened into datasets, without the grids.
void DispatchListsOnly(benchmark::State& state)
{
    TClient* client = LoggedOnClient();
    if (!client) {
        state.SkipWithError("not logged on");
        return;
    }
    TDBQuery list(&client->Data.DBConnection);
    TSpan span;
    for (auto _ : state) {
        span.Start();
        for (const TDispatchList& definition : DispatchLists()) {
            list.Close();
            list.SetSql(definition.Sql);
            list.Open();
        }
        state.SetIterationTime(span.Stop());
    }
    span.Report(state);
}
BENCHMARK(DispatchListsOnly)->Apply(Timed);

// ---- The call logging screen ----

// The Call Logging button: the screen built, its lists filled, a new entry started and the
// window painted.
void OpenCallLogging(benchmark::State& state)
{
    TClient* client = LoggedOnClient();
    if (!client) {
        state.SkipWithError("not logged on");
        return;
    }
    TSpan span;
    for (auto _ : state) {
        span.Start();
        TGenericMDIChildForm* child = OpenScreen(*client, TCallLoggingFrame::staticMetaObject);
        const double seconds = span.Stop();
        if (!child) {
            state.SkipWithError("no screen");
            return;
        }
        state.SetIterationTime(seconds);
        CloseScreen(child);
    }
    span.Report(state);
}
BENCHMARK(OpenCallLogging)->Apply(Timed);

// Focus into the box, replace its text by typing, and leave it with Tab, as the tests do.
void TypeAndTab(QWidget* box, const QString& text)
{
    box->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    if (auto* combo = qobject_cast<QComboBox*>(box))
        combo->clearEditText();
    else if (auto* edit = qobject_cast<QLineEdit*>(box))
        edit->clear();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
    QCoreApplication::processEvents();
}

// A full booking typed in, then F9: from the key to the next empty entry ready for typing
// (the job checked, priced and written, the customer's new reference and addresses kept,
// the screen cleared, painted).
void SaveToNextEntry(benchmark::State& state)
{
    TClient* client = LoggedOnClient();
    if (!client) {
        state.SkipWithError("not logged on");
        return;
    }
    TGenericMDIChildForm* child = OpenScreen(*client, TCallLoggingFrame::staticMetaObject);
    if (!child) {
        state.SkipWithError("no screen");
        return;
    }
    auto& f = static_cast<TCallLoggingFrame&>(child->Frame());
    int saved = 0;
    TSpan span;
    const int shownBefore = static_cast<int>(client->Prompts.Shown().size());
    for (auto _ : state) {
        TypeAndTab(f.edCustomer, u"ACME"_s);
        TypeAndTab(f.edContact, u"Sarah"_s);
        TypeAndTab(f.edCustomerRef1, u"PO %1"_s.arg(saved % 20));
        TypeAndTab(f.edOriginAddress, u"18 Customs St East"_s);
        TypeAndTab(f.edOriginArea, u"City"_s);
        TypeAndTab(f.edDestinationAddress, u"%1 Ponsonby Rd"_s.arg(1 + saved % 50));
        TypeAndTab(f.edDestinationArea, u"Ponsonby"_s);
        if (f.edJobRef->text().isEmpty() || f.edCharge->value() <= 0) {
            state.SkipWithError("entry not priced");
            return;
        }
        span.Start();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
        QCoreApplication::processEvents();
        const double seconds = span.Stop();
        if (!f.edJobRef->text().isEmpty() || !f.edCustomer->hasFocus()) {
            state.SkipWithError("not saved");
            return;
        }
        state.SetIterationTime(seconds);
        ++saved;
    }
    state.counters["prompts"] = static_cast<double>(client->Prompts.Shown().size() - shownBefore);
    span.Report(state);
    CloseScreen(child);
}
BENCHMARK(SaveToNextEntry)->Apply(Timed);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (qEnvironmentVariableIsEmpty("KIVO_SERVER_BIN"))
        qputenv("KIVO_SERVER_BIN", KIVO_SERVER_BIN_DEFAULT);
    benchmark::Initialize(&argc, argv);
    TBench bench;
    Bench = &bench;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Client.reset();
    bench.Server.reset();
    return 0;
}
