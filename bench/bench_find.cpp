// The find dialog over a large archive: 100,000 archived jobs and 1,000 of today's on a real
// kivo-server, each search timed from Find Now to its rows shown in the grid.
#include "client/find/FindForm.h"
#include "client/find/SearchFieldFrame.h"
#include "client/security/PermissionObjects.h"
#include "client/security/Permissions.h"
#include "client/security/Security.h"
#include "protocol/DateNumber.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "tests/client/data/AdminLogOn.h"
#include "tests/client/dispatch/DispatchShell.h"
#include "tests/fixtures/TestServer.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTableWidget>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Builds one seeded server, one shell logged on as Admin and one find dialog on first use, and
// keeps them for every benchmark in the file. Each benchmark then only chooses a tab, an entry and
// the text, and times repeated Find Now clicks. Form() caches everything in the TFind that main
// owns, and main tears it down in a fixed order before the application is destroyed.
constexpr int ArchivedJobs = 100000;
constexpr int TodaysJobs = 1000;
constexpr int Customers = 300;

// All 101,000 rows go in under one transaction. The fixed seed 15 makes the generated ids,
// references, addresses and drivers identical on every run, so each run searches the same data.
void FillArchive(TDatabase& db)
{
    TTransaction transaction(db);
    QRandomGenerator dice(15);
    TStatement customer(db, u"insert into Customer (CustomerID, CustomerName, Active) "
                            "values (?, ?, -1)"_s);
    for (int c = 0; c < Customers; ++c) {
        customer.Reset();
        // Ids are zero-padded to three digits, C000 to C299, so a prefix such as C01 matches
        // exactly C010 to C019.
        customer.Bind(1, TValue::Text(u"C%1"_s.arg(c, 3, 10, QChar(u'0'))));
        customer.Bind(2, TValue::Text(u"Firm %1 Couriers"_s.arg(c, 3, 10, QChar(u'0'))));
        customer.Execute();
    }
    const QDate today = QDate::currentDate();
    // Both tables share the same insert shape; only the row count and the date and JobRef rules
    // below differ. Every job gets Status 3.
    for (const auto& [table, count] :
         {std::pair{u"DispatchesOld"_s, ArchivedJobs}, {u"DispatchesToday"_s, TodaysJobs}}) {
        TStatement job(db, u"insert into %1 (CustomerID, CustomerRef, DateIn, JobRef, "
                           "OriginArea, OriginAddress, DestinationArea, DestinationAddress, "
                           "DriverID, Status) values (?,?,?,?,?,?,?,?,?,3)"_s.arg(table));
        for (int j = 1; j <= count; ++j) {
            const bool archived = table == u"DispatchesOld"_s;
            // About 300 archived jobs a day, numbered from 1 each day.
            const QDate day = archived ? today.addDays(-1 - (j - 1) / 300) : today;
            job.Reset();
            job.Bind(1, TValue::Text(u"C%1"_s.arg(dice.bounded(Customers), 3, 10, QChar(u'0'))));
            // References run R000000 to R999999, six digits padded, so a five-character prefix
            // like R0012 covers ten values.
            job.Bind(2, TValue::Text(u"R%1"_s.arg(dice.bounded(1000000), 6, 10, QChar(u'0'))));
            job.Bind(3, TValue::DateTime(DateNumber::FromDate(day)));
            job.Bind(4, TValue::Int(archived ? (j - 1) % 300 + 1 : j));
            job.Bind(5, TValue::Text(u"City"_s));
            job.Bind(6, TValue::Text(u"%1 Queen St"_s.arg(dice.bounded(1, 500))));
            job.Bind(7, TValue::Text(u"Parnell"_s));
            job.Bind(8, TValue::Text(u"%1 Parnell Rd"_s.arg(dice.bounded(1, 500))));
            // bounded(1, 40) excludes 40, so driver ids are the texts 1 to 39.
            job.Bind(9, TValue::Text(QString::number(dice.bounded(1, 40))));
            job.Execute();
        }
    }
    // Two find definitions are inserted, Jobs over DispatchesToday and Customers over Customer.
    // The Jobs definition gets four search fields in FieldOrder 1 to 4; Customers gets only the
    // name field.
    db.ExecScript(u"insert into SysFindDefinition values (1, 'Jobs', 'DispatchesToday', "
                  "'CustomerID,JobRef,DateIn,CustomerRef,OriginArea,DestinationArea,DriverID', "
                  "'JobRef,DateIn', 'JobRef', -1);"
                  "insert into SysFindDefinition values (2, 'Customers', 'Customer', "
                  "'CustomerName,ContactName,Phone,StreetArea', 'CustomerID', 'CustomerName', -1);"
                  "insert into SysFindField (FindIndex, FieldOrder, FieldTitle, FieldName) values "
                  "(1, 1, 'Customer', 'CustomerID'), (1, 2, 'Job Ref', 'JobRef'), "
                  "(1, 3, 'Customer Ref', 'CustomerRef'), (1, 4, 'Address', 'OriginAddress'), "
                  "(2, 1, 'Customer Name', 'CustomerName');"_s);
    transaction.Commit();
}

struct TFind {
    std::unique_ptr<TTestServer> Server;
    std::unique_ptr<TDispatchShell> Shell;
    std::unique_ptr<TFindForm> Form;
};

// Made by main, so that the dialog goes before the application does.
TFind* Find = nullptr;

TFindForm* Form()
{
    // A failed earlier setup leaves Form null, so the next call starts over with a fresh server in
    // place of the old one.
    if (Find->Form)
        return Find->Form.get();
    Find->Server = std::make_unique<TTestServer>();
    Find->Server->Prepare(FillArchive);
    if (!Find->Server->Start()) {
        fprintf(stderr, "%s\n", qPrintable(Find->Server->Log()));
        return nullptr;
    }
    Find->Shell = std::make_unique<TDispatchShell>([](const QString& failure) {
        fprintf(stderr, "unexpected prompt: %s\n", qPrintable(failure));
    });
    if (!LogOnAdmin(Find->Shell->Data().DBConnection, *Find->Server))
        return nullptr;
    // The permission is appended before the dialog is created and its search definitions are
    // loaded.
    Find->Shell->Security().Permissions().Append(PermissionObject::ViewAllCustomers, 1);
    Find->Form = std::make_unique<TFindForm>(*Find->Shell);
    Find->Form->LoadSearchDefinitions();
    Find->Form->show();
    QCoreApplication::processEvents();
    return Find->Form.get();
}

// One search as the user runs it: the entry typed, Find Now, the rows in the grid painted.
void Search(benchmark::State& state, int tab, int entry, const QString& text)
{
    TFindForm* form = Form();
    if (!form) {
        state.SkipWithError("no find dialog");
        return;
    }
    form->SearchPageControl->setCurrentIndex(tab);
    TSearchFieldFrame& page = *form->CurrentPage();
    // Clearing first stops text left on this page by an earlier benchmark from narrowing this
    // search. The text is set once, outside the loop, so every iteration repeats the identical
    // query.
    page.ClearEntries();
    page.FindField[entry]->setEditText(text);
    for (auto _ : state) {
        form->FindBtnClick();
        form->tvResults->repaint();
        QCoreApplication::processEvents();
    }
    // Both counters come from the last iteration. Found and shown differ when the grid holds fewer
    // rows than matched.
    state.counters["found"] = page.ResultCount;
    state.counters["shown"] = form->tvResults->rowCount();
}

// A customer's jobs by the start of the customer's id, today's and archived ("C01": ten
// customers, about 3,300 jobs, the first 500 shown).
void JobsByCustomerPrefix(benchmark::State& state)
{
    Search(state, 0, 0, u"C01"_s);
}
BENCHMARK(JobsByCustomerPrefix)->Unit(benchmark::kMillisecond);

// Jobs by the start of the customer's reference (about 100 jobs).
void JobsByReferencePrefix(benchmark::State& state)
{
    Search(state, 0, 2, u"R0012"_s);
}
BENCHMARK(JobsByReferencePrefix)->Unit(benchmark::kMillisecond);

// Jobs by the start of the pick-up address (about 220 jobs).
void JobsByAddressPrefix(benchmark::State& state)
{
    Search(state, 0, 3, u"123 Q"_s);
}
BENCHMARK(JobsByAddressPrefix)->Unit(benchmark::kMillisecond);

// Customers by the start of the name.
void CustomersByNamePrefix(benchmark::State& state)
{
    Search(state, 1, 0, u"Firm 01"_s);
}
BENCHMARK(CustomersByNamePrefix)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Defaults to the offscreen platform so the dialog can be built and painted without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("KIVO_SERVER_BIN"))
        qputenv("KIVO_SERVER_BIN", KIVO_SERVER_BIN_DEFAULT);
    benchmark::Initialize(&argc, argv);
    TFind find;
    Find = &find;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The dialog goes before the shell it was made with, then the server, all while app still
    // exists.
    find.Form.reset();
    find.Shell.reset();
    find.Server.reset();
    return 0;
}
