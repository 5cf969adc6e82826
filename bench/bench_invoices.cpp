// The customer invoices of one demo month: laid out from the fetched rows, and written to
// PDF, against a real kivo-server on a demo database.
#include "client/data/DBConnection.h"
#include "client/data/DBQuery.h"
#include "client/invoicing/CustomerInvoiceReport.h"
#include "client/invoicing/CustomerInvoiceReportForm.h"
#include "client/invoicing/QueryReportData.h"
#include "client/report/ReportEngine.h"
#include "client/report/ReportPainter.h"
#include "tests/fixtures/TestServer.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Connection and Month are set in main before RunSpecifiedBenchmarks and are read by every
// benchmark. They are only filled after the demo server has started, LogOn has succeeded and the
// latest invoice date has been queried. MonthToPdf times the whole print, MonthLayout reruns only
// TReportEngine over rows fetched once, and MonthPdfOnly rewrites one rendered document, so the
// three times can be set side by side. Each benchmark writes into its own temporary directory and
// overwrites one file on every iteration.
TDBConnection* Connection = nullptr;
// The latest invoice date of the demo data.
QDate Month;

// Query, layout and PDF: what `kivo --print-invoice customer-date:...` does once logged on.
void MonthToPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        // A new report on each iteration, so every pass runs the query again; pages keeps the
        // count of the last pass.
        TCustomerInvoiceReport report({Connection, TFirmSettings::Demo(), nullptr}, {}, 0);
        report.InvoiceDate = Month;
        const TReportDocument document = report.Render();
        pages = document.PageCount();
        QString error;
        if (!ReportPainter::WritePdf(document, dir.filePath(u"month.pdf"_s), &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["pages"] = pages;
}
BENCHMARK(MonthToPdf)->Unit(benchmark::kMillisecond);

// The rows fetched once; the layout alone.
void MonthLayout(benchmark::State& state)
{
    TCustomerInvoiceReport report({Connection, TFirmSettings::Demo(), nullptr}, {}, 0);
    report.InvoiceDate = Month;
    TDBQuery& query = *report.Form().GetDataSet();
    // The report's own SQL with the month as parameter 0, opened once here, so the timed loop
    // below never asks the server.
    query.SetSql(report.BuildSql());
    query.Param(0).SetAsDate(Month);
    query.Open();
    const TReportLayout& layout = *report.Form().GetReport();
    int pages = 0;
    for (auto _ : state)
        pages = TReportEngine::Run(layout, TQueryReportData(query), QDateTime::currentDateTime())
                    .PageCount();
    state.counters["pages"] = pages;
    state.counters["rows"] = query.RecordCount();
}
BENCHMARK(MonthLayout)->Unit(benchmark::kMillisecond);

// The pages laid out once; writing the PDF alone.
void MonthPdfOnly(benchmark::State& state)
{
    TCustomerInvoiceReport report({Connection, TFirmSettings::Demo(), nullptr}, {}, 0);
    report.InvoiceDate = Month;
    const TReportDocument document = report.Render();
    QTemporaryDir dir;
    for (auto _ : state) {
        QString error;
        ReportPainter::WritePdf(document, dir.filePath(u"month.pdf"_s), &error);
    }
    state.counters["pages"] = document.PageCount();
}
BENCHMARK(MonthPdfOnly)->Unit(benchmark::kMillisecond);

bool LogOn(TDBConnection& connection, const TTestServer& server)
{
    connection.SetHost(u"127.0.0.1"_s);
    connection.SetPort(server.Port());
    connection.SetUserName(u"Admin"_s);
    connection.SetPassword(server.Options().AdminPassword);
    // Waits in a local event loop until the server answers the log-on or the connection drops. On
    // a drop verified stays false, so LogOn fails.
    QEventLoop loop;
    bool verified = false;
    QObject::connect(&connection, &TDBConnection::LoginResult, &loop, [&](bool accepted) {
        verified = accepted;
        loop.quit();
    });
    QObject::connect(&connection, &TDBConnection::Disconnected, &loop, &QEventLoop::quit);
    connection.Activate();
    loop.exec();
    return verified;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets QGuiApplication start without a display; a value already set is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("KIVO_SERVER_BIN"))
        qputenv("KIVO_SERVER_BIN", KIVO_SERVER_BIN_DEFAULT);
    // Initialize strips the benchmark library's own flags from argc and argv.
    benchmark::Initialize(&argc, argv);
    TTestServer::TOptions options;
    options.Demo = true;
    TTestServer server(options);
    if (!server.Start()) {
        fprintf(stderr, "%s\n", qPrintable(server.Log()));
        return 1;
    }
    TDBConnection connection;
    if (!LogOn(connection, server)) {
        fprintf(stderr, "cannot log on to the demo server\n");
        return 1;
    }
    Connection = &connection;
    TDBQuery latest(&connection);
    latest.SetSql({u"select max(InvoiceDate) as Latest from InvoicesCustomer"_s});
    latest.Open();
    Month = latest.FieldByName(u"Latest"_s).AsQDateTime().date();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
