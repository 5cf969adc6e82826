// The cost of the protocol: a one-row query and the five dispatch-board lists over 10,000
// jobs, through kivo-server and, for comparison, the same translated SQL run on SQLite in
// this process.
#include "protocol/MemoryTuning.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/jet/JetTranslator.h"
#include "tests/fixtures/DispatchLists.h"
#include "tests/fixtures/TestServer.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {
// The server is filled with Jobs of today's dispatches before it starts. main then opens the same
// database file directly and registers the Jet functions on it, so both paths of each pair read
// the same rows. Fixture points to the fixture in main and is set before RunSpecifiedBenchmarks,
// and every benchmark goes through it. The server path sends the Jet text through one admin
// client, while the direct path translates and runs it itself in RunDirect.
constexpr int Jobs = 10000;

struct TFixture {
    TTestServer Server;
    std::unique_ptr<TProtocolClient> Client;
    TDatabase Direct;
};
TFixture* Fixture = nullptr;

const QStringList OneRow = {u"select CustomerName from Customer where CustomerID=:CustomerID"_s};
const TParamList OneRowParams = {{u"CustomerID"_s, TValue::Text(u"C42"_s)}};

qint64 RunDirect(const QStringList& jet, const TParamList& params)
{
    // The lines are joined with newlines before translation. Each parameter of the translated
    // statement is then bound by its own name, looked up in params.
    const TJetStatement translated = TranslateJet(jet.join(u'\n'));
    TStatement statement(Fixture->Direct, translated.Sql);
    for (int i = 1; i <= statement.ParameterCount(); ++i)
        statement.Bind(i, FindParam(params, statement.ParameterName(i))->Value);
    TResultSet result = statement.FetchAll();
    // Columns get the names JetColumnName gives them, so the direct path does that work too,
    // although only the row count is returned.
    for (int i = 0; i < result.Columns.size(); ++i)
        result.Columns[i].Name = JetColumnName(statement.Handle(), i);
    return result.Rows.size();
}

void OneRowThroughServer(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Fixture->Client->Query(OneRow, OneRowParams).Rows.size());
}
BENCHMARK(OneRowThroughServer)->Unit(benchmark::kMicrosecond);

void OneRowDirect(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(RunDirect(OneRow, OneRowParams));
}
BENCHMARK(OneRowDirect)->Unit(benchmark::kMicrosecond);

void DispatchListsThroughServer(benchmark::State& state)
{
    qint64 rows = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter shows the rows of one pass over all lists, not a
        // running total.
        rows = 0;
        for (const auto& list : DispatchLists())
            rows += Fixture->Client->Query(list.Sql).Rows.size();
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(DispatchListsThroughServer)->Unit(benchmark::kMillisecond);

void DispatchListsDirect(benchmark::State& state)
{
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (const auto& list : DispatchLists())
            rows += RunDirect(list.Sql, {});
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(DispatchListsDirect)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    KeepFreedMemory();
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("KIVO_SERVER_BIN"))
        qputenv("KIVO_SERVER_BIN", KIVO_SERVER_BIN_DEFAULT);
    benchmark::Initialize(&argc, argv);
    TFixture fixture;
    Fixture = &fixture;
    fixture.Server.Prepare([](TDatabase& db) { FillDispatchesToday(db, Jobs); });
    if (!fixture.Server.Start()) {
        fprintf(stderr, "%s\n", qPrintable(fixture.Server.Log()));
        return 1;
    }
    fixture.Client = fixture.Server.ConnectAdmin();
    fixture.Direct.Open(fixture.Server.DatabaseFile());
    RegisterJetFunctions(fixture.Direct.Handle());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
