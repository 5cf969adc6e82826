// One full refresh of the dispatch board: the five lists reopened on a real kivo-server and
// shown in their grids, over 2,000 and 10,000 of today's jobs.
#include "client/dispatch/DispatchingFrame.h"
#include "tests/client/data/AdminLogOn.h"
#include "tests/client/dispatch/DispatchShell.h"
#include "tests/fixtures/DispatchLists.h"
#include "tests/fixtures/TestServer.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// A server with the day's jobs and a board logged on to it, one per job count.
struct TBoard {
    std::unique_ptr<TTestServer> Server;
    std::unique_ptr<TDispatchShell> Shell;
    std::unique_ptr<TDispatchingFrame> Frame;
};

// Made by main, so that the boards go before the application does.
std::map<int, TBoard>* Boards = nullptr;

TBoard* BoardOf(int jobs)
{
    TBoard& board = (*Boards)[jobs];
    if (board.Frame)
        return &board;
    board.Server = std::make_unique<TTestServer>();
    board.Server->Prepare([jobs](TDatabase& db) { FillDispatchesToday(db, jobs); });
    if (!board.Server->Start()) {
        fprintf(stderr, "%s\n", qPrintable(board.Server->Log()));
        return nullptr;
    }
    board.Shell = std::make_unique<TDispatchShell>([](const QString& failure) {
        fprintf(stderr, "unexpected prompt: %s\n", qPrintable(failure));
    });
    if (!LogOnAdmin(board.Shell->Data().DBConnection, *board.Server))
        return nullptr;
    // Only the refreshes measured.
    board.Shell->Settings().DispatchSettings().AutoRefresh = false;
    board.Frame = std::make_unique<TDispatchingFrame>(*board.Shell);
    board.Frame->Initialise();
    board.Frame->resize(1280, 800);
    board.Frame->show();
    QCoreApplication::processEvents();
    return &board;
}

// What the Refresh button costs when every list is reopened: the statements on the server,
// the rows across the loopback, the grids rebuilt and painted.
void FullRefresh(benchmark::State& state)
{
    TBoard* board = BoardOf(static_cast<int>(state.range(0)));
    if (!board) {
        state.SkipWithError("no board");
        return;
    }
    for (auto _ : state) {
        board->Frame->RefreshLists(true);
        board->Frame->repaint();
        QCoreApplication::processEvents();
    }
    int rows = 0;
    for (const QString& name : {u"tbDispatchPending"_s, u"tbDispatchAllocated"_s, u"tbInProgress"_s,
                                u"tbDispatchCancelled"_s, u"tbCompletedJobs"_s})
        rows += board->Shell->Data().Dataset(name)->RecordCount();
    state.counters["rows"] = rows;
}
BENCHMARK(FullRefresh)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same five statements without the grids: the server and the dataset alone.
void ListsOnly(benchmark::State& state)
{
    TBoard* board = BoardOf(static_cast<int>(state.range(0)));
    if (!board) {
        state.SkipWithError("no board");
        return;
    }
    TDBQuery list(&board->Shell->Data().DBConnection);
    for (auto _ : state)
        for (const TDispatchList& definition : DispatchLists()) {
            list.Close();
            list.SetSql(definition.Sql);
            list.Open();
        }
}
BENCHMARK(ListsOnly)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The timed refresh of the first tab: the pending and dispatched lists, with the time-out
// stamp before them.
void TimedRefresh(benchmark::State& state)
{
    TBoard* board = BoardOf(static_cast<int>(state.range(0)));
    if (!board) {
        state.SkipWithError("no board");
        return;
    }
    for (auto _ : state) {
        board->Frame->edDispatchTimerTimer();
        board->Frame->repaint();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(TimedRefresh)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("KIVO_SERVER_BIN"))
        qputenv("KIVO_SERVER_BIN", KIVO_SERVER_BIN_DEFAULT);
    benchmark::Initialize(&argc, argv);
    std::map<int, TBoard> boards;
    Boards = &boards;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    boards.clear();
    return 0;
}
