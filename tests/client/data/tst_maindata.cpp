// The shared datasets of the data module against a real kivo-server with the demo office.
#include "client/data/MainData.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "tests/client/data/AdminLogOn.h"
#include "tests/fixtures/DispatchLists.h"
#include "tests/fixtures/ScriptedPrompts.h"
#include "tests/fixtures/TestServer.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Checks the shared datasets of the data module against a live server started with the demo
// office. Each dataset must have its expected name, statement, update table and key fields, and
// must open with rows. Further tests cover calculated delivery status and how posting job and
// exception rows behaves. One TMainData is built in initTestCase and logs on through its own
// DBConnection. tbGeneric serves as the scratch query for Lookup and JobState, so those helpers
// close it and replace its statement. cleanup requires every expected prompt to have been used,
// then clears the shown prompts and removes any DelStatusRule. The edits persist on the server, so
// later tests see the changed demo rows.
const QString DuplicateValues =
    u"The changes you made were unsuccessful \r\nand will not be saved due to Duplicate Values"_s;

// A parameter of a dataset: a fixed value, or the first value a lookup statement gives.
struct TParamCase {
    QString Name;
    TValue Value;
    QString Lookup;
};

// An empty UpdateTable with empty KeyFields describes a read-only dataset, which is expected to
// report both as empty.
struct TDatasetCase {
    QString Name;
    QList<TParamCase> Params;
    QString UpdateTable; // empty: read only
    QStringList KeyFields;
    QString ResultParam = {}; // a server method that answers in a parameter, not in rows
};

// %1 is a table name; the first CustomerID found there gives per-customer datasets a customer that
// has rows.
const QString CustomerOf = u"select CustomerID from %1"_s;

const QList<TDatasetCase>& DatasetCases()
{
    // The order must match TMainData::DatasetNames after its leading tbGeneric. For example,
    // tbReportNotes opens item 1 and updates rbItem keyed by ItemID.
    static const QList<TDatasetCase> cases = {
        {u"tbArea"_s, {}, u"Area"_s, {u"Area"_s}},
        {u"tbLocalArea"_s, {}, {}, {}},
        {u"tbTimeFrame"_s, {}, u"TimeFrame"_s, {u"TimeFrameID"_s}},
        {u"tbZoneTime"_s, {}, u"ZoneTime"_s, {u"Zones"_s}},
        {u"tbZone"_s, {}, {}, {}},
        {u"tbZoneException"_s,
         {{u"CustomerID"_s, {}, CustomerOf.arg(u"ZoneException"_s)}},
         u"ZoneException"_s,
         {u"CustomerID"_s, u"OriginArea"_s, u"DestinationArea"_s}},
        {u"tbRateException"_s,
         {{u"CustomerID"_s, {}, CustomerOf.arg(u"RateException"_s)}},
         u"RateException"_s,
         {u"CustomerID"_s, u"Zones"_s}},
        {u"tbTimeFrameException"_s,
         {{u"CustomerID"_s, {}, CustomerOf.arg(u"TimeFrameException"_s)}},
         u"TimeFrameException"_s,
         {u"CustomerID"_s, u"TimeFrameID"_s}},
        {u"tbCustomer"_s, {}, {}, {}},
        {u"tbActiveCustomer"_s, {}, {}, {}},
        {u"tbCustomerReference"_s,
         {{u"CustomerID"_s, {}, CustomerOf.arg(u"CustomerReference"_s)}},
         u"CustomerReference"_s,
         {u"CustomerID"_s, u"Reference"_s}},
        {u"tbCustomerAddress"_s,
         {{u"CustomerID"_s, {}, CustomerOf.arg(u"CustomerAddress"_s)}},
         u"CustomerAddress"_s,
         {u"CustomerID"_s, u"Address"_s}},
        {u"tbCustomerUser"_s, {{u"CustomerID"_s, {}, CustomerOf.arg(u"CustomerUser"_s)}}, {}, {}},
        {u"tbDriver"_s, {}, {}, {}},
        {u"tbActiveDriver"_s, {}, {}, {}},
        {u"tbDispatchDriver"_s, {}, {}, {}},
        {u"tbDispatchPending"_s, {}, u"DispatchesToday"_s, {u"JobRef"_s}},
        {u"tbDispatchAllocated"_s, {}, u"DispatchesToday"_s, {u"CustomerID"_s, u"JobRef"_s}},
        {u"tbInProgress"_s, {}, u"DispatchesToday"_s, {u"CustomerID"_s, u"JobRef"_s}},
        {u"tbCompletedJobs"_s, {}, u"DispatchesToday"_s, {u"CustomerID"_s, u"JobRef"_s}},
        {u"tbDispatchCancelled"_s, {}, {}, {}},
        {u"tbRegulars"_s, {}, u"DispatchesRegular"_s, {u"RegularID"_s}},
        {u"tbQuickSearch"_s,
         {{u"SearchText"_s, {}, u"select CustomerName from Customer"_s},
          {u"FindType"_s, TValue::Text(u"Customer"_s), {}},
          {u"UserName"_s, TValue::Text({}), {}}},
         {},
         {}},
        {u"tbGetNextJobRef"_s, {}, {}, {}, u"JobRef"_s},
        {u"tbCustomerInvoice"_s,
         {{u"CustomerID"_s, {}, CustomerOf.arg(u"InvoicesCustomer"_s)}},
         {},
         {}},
        {u"tbDriverInvoice"_s,
         {{u"DriverID"_s, {}, u"select DriverID from InvoicesDriver"_s}},
         {},
         {}},
        {u"tbReportNotes"_s, {{u"ItemID"_s, TValue::Int(1), {}}}, u"rbItem"_s, {u"ItemID"_s}},
    };
    return cases;
}

TTestServer::TOptions DemoOffice()
{
    // Passed to FServer at construction so the server starts with the demo office.
    TTestServer::TOptions options;
    options.Demo = true;
    return options;
}

// A linear scan that moves the cursor, leaving the list on the matching row or on its last row.
bool ListHasJob(TDBQuery& list, qint64 jobRef)
{
    for (int row = 0; row < list.RecordCount(); ++row) {
        list.MoveTo(row);
        if (list.FieldByName(u"JobRef"_s).AsInteger() == jobRef)
            return true;
    }
    return false;
}

} // namespace

class TestMainData : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void everyDatasetHasItsName();
    void jobListsAreTheBoardsStatements_data();
    void jobListsAreTheBoardsStatements();
    void datasetOpens_data();
    void datasetOpens();
    void genericRunsTheCallersStatement();
    void delStatusIsEmptyWithoutRule();
    void delStatusFollowsTheRule();
    void jobWithoutDriverGoesBackToPending_data();
    void jobWithoutDriverGoesBackToPending();
    void pendingPostClearsAcknowledgeAndDelivery();
    void exceptionPost_data();
    void exceptionPost();

private:
    // The first value a statement gives.
    TValue Lookup(const QString& sql);
    // Status, JobAcknowledged, TimeAcknowledged, JobDelivered, TimeDelivered of a live job.
    TRow JobState(qint64 jobRef);

    // Built with the demo options before initTestCase starts the server.
    TTestServer FServer{DemoOffice()};
    TScriptedPrompts FPrompts;
    std::unique_ptr<TMainData> FData;
};

void TestMainData::initTestCase()
{
    // The demo office's reports give tbReportNotes its row.
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
    // FData holds FPrompts, which is a member and outlives it.
    FData = std::make_unique<TMainData>(FPrompts);
    QVERIFY(LogOnAdmin(FData->DBConnection, FServer));
}

void TestMainData::cleanup()
{
    // Fails any test whose expected prompt never appeared.
    QCOMPARE(FPrompts.PendingAnswers(), 0);
    FPrompts.ClearShown();
    FData->DelStatusRule = nullptr;
}

TValue TestMainData::Lookup(const QString& sql)
{
    // Returns a null TValue when the statement yields no row, and otherwise the first column of
    // the first row.
    TDBQuery& query = FData->tbGeneric;
    query.Close();
    query.SetSql({sql});
    query.Open();
    if (query.IsEmpty())
        return {};
    return query.Field(0).Value();
}

TRow TestMainData::JobState(qint64 jobRef)
{
    TDBQuery& query = FData->tbGeneric;
    query.Close();
    query.SetSql(
        {u"select Status, JobAcknowledged, TimeAcknowledged, JobDelivered, TimeDelivered"_s,
         u"from DispatchesToday where JobRef=:JobRef"_s});
    // The job reference is narrowed to 32 bits for the integer parameter.
    query.ParamByName(u"JobRef"_s).SetAsInteger(static_cast<qint32>(jobRef));
    query.Open();
    return query.IsEmpty() ? TRow() : query.Row(0);
}

void TestMainData::everyDatasetHasItsName()
{
    // tbGeneric comes first, then the cases in order. Lookup by name is case-sensitive, so the
    // lower-case name yields nullptr. All datasets share the one connection.
    QStringList expected = {u"tbGeneric"_s};
    for (const TDatasetCase& dataset : DatasetCases())
        expected << dataset.Name;
    QCOMPARE(TMainData::DatasetNames(), expected);
    QCOMPARE(FData->Dataset(u"tbInProgress"_s), &FData->tbInProgress);
    QCOMPARE(FData->Dataset(u"tbGeneric"_s), &FData->tbGeneric);
    QCOMPARE(FData->Dataset(u"tbinprogress"_s), nullptr);
    for (const QString& name : expected)
        QCOMPARE(FData->Dataset(name)->Connection(), &FData->DBConnection);
}

void TestMainData::jobListsAreTheBoardsStatements_data()
{
    QTest::addColumn<QString>("name");
    for (const TDispatchList& list : DispatchLists())
        QTest::newRow(qPrintable(list.Name)) << list.Name;
}

void TestMainData::jobListsAreTheBoardsStatements()
{
    QFETCH(QString, name);
    // Each board list must carry exactly the statement that the DispatchLists fixture holds for
    // that name.
    QCOMPARE(FData->Dataset(name)->Sql(), DispatchListSql(name));
}

void TestMainData::datasetOpens_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < DatasetCases().size(); ++i)
        QTest::newRow(qPrintable(DatasetCases().at(i).Name)) << i;
}

void TestMainData::datasetOpens()
{
    QFETCH(int, index);
    const TDatasetCase& dataset = DatasetCases().at(index);
    // Parameters are set before the reopen. The lookups run through tbGeneric, never through the
    // dataset under test.
    for (const TParamCase& param : dataset.Params) {
        const TValue value = param.Lookup.isEmpty() ? param.Value : Lookup(param.Lookup);
        QVERIFY2(param.Lookup.isEmpty() || !value.IsNull(), qPrintable(param.Lookup));
        FData->Dataset(dataset.Name)->ParamByName(param.Name).SetValue(value);
    }
    TDBQuery& query = *FData->Dataset(dataset.Name);
    query.Close();
    query.Open();
    QVERIFY(query.Active());
    // A dataset that answers through a parameter must return a positive integer there instead of
    // rows.
    if (dataset.ResultParam.isEmpty())
        QVERIFY2(query.RecordCount() > 0, "the demo office has rows for every shared dataset");
    else
        QVERIFY(query.ParamByName(dataset.ResultParam).AsInteger() > 0);
    QCOMPARE(query.UpdateTable(), dataset.UpdateTable);
    QCOMPARE(query.PrimeFields(), dataset.KeyFields);
    // Posting after each row is checked only for updatable datasets.
    if (!dataset.UpdateTable.isEmpty())
        QCOMPARE(query.UpdateMethod(), TUpdateMethod::AfterPost);
    query.Close();
    QVERIFY(FPrompts.Shown().isEmpty());
}

void TestMainData::genericRunsTheCallersStatement()
{
    // A fresh module that has not logged on: tbGeneric starts with no statement and no update
    // table until a caller supplies them.
    const TMainData fresh(FPrompts);
    QVERIFY(fresh.tbGeneric.Sql().isEmpty());
    QVERIFY(fresh.tbGeneric.UpdateTable().isEmpty());
    QVERIFY(Lookup(u"select count(*) from Area"_s).AsInteger() > 0);
}

void TestMainData::delStatusIsEmptyWithoutRule()
{
    TDBQuery& list = FData->tbInProgress;
    list.Close();
    list.Open();
    QVERIFY(!list.IsEmpty());
    const TDBField status = list.FieldByName(u"DelStatus"_s);
    // DelStatus is a calculated text field, so it needs no column on the server and is null when
    // no rule is set.
    QVERIFY(status.Calculated());
    QCOMPARE(status.DataType(), TFieldType::Text);
    QVERIFY(status.IsNull());
    list.Close();
}

void TestMainData::delStatusFollowsTheRule()
{
    // The rule is called for each row, and its text becomes that row's DelStatus. The loop
    // recomputes the same rule to check every row.
    FData->DelStatusRule = [](TDBQuery& row) {
        return row.FieldByName(u"Minutes"_s).IsNull() ? u"Acknowledged"_s : u"Del.Due"_s;
    };
    TDBQuery& list = FData->tbInProgress;
    list.Close();
    list.Open();
    QVERIFY(!list.IsEmpty());
    for (int row = 0; row < list.RecordCount(); ++row) {
        list.MoveTo(row);
        const QString expected =
            list.FieldByName(u"Minutes"_s).IsNull() ? u"Acknowledged"_s : u"Del.Due"_s;
        QCOMPARE(list.FieldByName(u"DelStatus"_s).AsString(), expected);
    }
    list.Close();
}

void TestMainData::jobWithoutDriverGoesBackToPending_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("removeDriver");
    // Three assigned lists times kept or removed gives six rows.
    for (const QString& list :
         {u"tbDispatchAllocated"_s, u"tbInProgress"_s, u"tbCompletedJobs"_s}) {
        QTest::addRow("%s, driver kept", qPrintable(list)) << list << false;
        QTest::addRow("%s, driver removed", qPrintable(list)) << list << true;
    }
}

void TestMainData::jobWithoutDriverGoesBackToPending()
{
    QFETCH(QString, list);
    QFETCH(bool, removeDriver);
    TDBQuery& jobs = *FData->Dataset(list);
    jobs.Close();
    jobs.Open();
    QVERIFY(!jobs.IsEmpty());
    // Takes the first row; earlier removals may already have moved other jobs to pending.
    const qint64 jobRef = jobs.FieldByName(u"JobRef"_s).AsInteger();
    const TRow before = JobState(jobRef);
    jobs.Edit();
    // Editing only the notes must leave the job's state unchanged. Clearing the driver is expected
    // to reset Status to 0 and clear acknowledgement and its time, plus the delivery time;
    // JobDelivered is not checked here.
    if (removeDriver)
        jobs.FieldByName(u"DriverID"_s).SetAsString({});
    jobs.FieldByName(u"Notes"_s).SetAsString(u"Checked by the office"_s);
    jobs.Post();

    const TRow after = JobState(jobRef);
    QVERIFY(!after.isEmpty());
    if (removeDriver) {
        QCOMPARE(after.at(0).AsInteger(), 0);
        QCOMPARE(after.at(1).AsBool(), false);
        QVERIFY(after.at(2).IsNull());
        QVERIFY(after.at(4).IsNull());
    } else {
        QCOMPARE(after, before);
    }
    // After the refresh, the job is in the list only if the driver was kept, and in pending only
    // if it was removed.
    jobs.Refresh();
    QCOMPARE(ListHasJob(jobs, jobRef), !removeDriver);
    FData->tbDispatchPending.Close();
    FData->tbDispatchPending.Open();
    QCOMPARE(ListHasJob(FData->tbDispatchPending, jobRef), removeDriver);
    jobs.Close();
    FData->tbDispatchPending.Close();
}

void TestMainData::pendingPostClearsAcknowledgeAndDelivery()
{
    TDBQuery& pending = FData->tbDispatchPending;
    pending.Close();
    pending.Open();
    QVERIFY(!pending.IsEmpty());
    const qint64 jobRef = pending.FieldByName(u"JobRef"_s).AsInteger();
    pending.Edit();
    pending.FieldByName(u"JobAcknowledged"_s).SetAsBoolean(true);
    // Any non-null times serve here, because posting to pending is expected to clear all four
    // columns.
    pending.FieldByName(u"TimeAcknowledged"_s).SetAsDateTime(0.5);
    pending.FieldByName(u"JobDelivered"_s).SetAsBoolean(true);
    pending.FieldByName(u"TimeDelivered"_s).SetAsDateTime(0.6);
    pending.Post();
    // The dataset's own field is already cleared after Post, not just the server row.
    QCOMPARE(pending.FieldByName(u"JobAcknowledged"_s).AsBoolean(), false);

    const TRow after = JobState(jobRef);
    QVERIFY(!after.isEmpty());
    QCOMPARE(after.at(1).AsBool(), false);
    QVERIFY(after.at(2).IsNull());
    QCOMPARE(after.at(3).AsBool(), false);
    QVERIFY(after.at(4).IsNull());
    pending.Close();
}

void TestMainData::exceptionPost_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("changedField");
    QTest::addColumn<TValue>("changedValue");
    // A duplicate case changes no field. A new case changes one key column to a value the demo
    // rows are assumed not to have.
    QTest::newRow("zone exception, duplicate") << u"tbZoneException"_s << QString() << TValue();
    QTest::newRow("zone exception, new")
        << u"tbZoneException"_s << u"DestinationArea"_s << TValue::Text(u"Nowhere Bay"_s);
    QTest::newRow("rate exception, duplicate") << u"tbRateException"_s << QString() << TValue();
    QTest::newRow("rate exception, new")
        << u"tbRateException"_s << u"Zones"_s << TValue::Float(97.5);
}

// Appends a copy of the first exception row, with one key column changed or none.
void TestMainData::exceptionPost()
{
    QFETCH(QString, name);
    QFETCH(QString, changedField);
    QFETCH(TValue, changedValue);
    TDBQuery& exceptions = *FData->Dataset(name);
    // The update table names the source table, so the customer lookup reads the same table as the
    // dataset.
    const QString table = exceptions.UpdateTable();
    exceptions.Close();
    exceptions.ParamByName(u"CustomerID"_s).SetValue(Lookup(CustomerOf.arg(table)));
    exceptions.Open();
    QVERIFY(!exceptions.IsEmpty());
    TRow first;
    // Only the key columns are copied, in PrimeFields order, because those columns decide whether
    // the new row is a duplicate.
    for (const QString& field : exceptions.PrimeFields())
        first << exceptions.FieldByName(field).Value();
    const int rows = exceptions.RecordCount();

    exceptions.Append();
    for (int i = 0; i < first.size(); ++i)
        exceptions.FieldByName(exceptions.PrimeFields().at(i)).SetValue(first.at(i));
    if (changedField.isEmpty()) {
        // The duplicate is both thrown and shown with the exact DuplicateValues text. The dataset
        // stays in Insert until Cancel.
        FPrompts.Expect(TPromptKind::Error, DuplicateValues);
        QVERIFY_THROWS_EXCEPTION(TDBError, exceptions.Post());
        QCOMPARE(exceptions.State(), TDatasetState::Insert);
        exceptions.Cancel();
    } else {
        exceptions.FieldByName(changedField).SetValue(changedValue);
        exceptions.Post();
        QVERIFY(FPrompts.Shown().isEmpty());
    }
    exceptions.Refresh();
    // The count rises by one only when the changed-key row was accepted.
    QCOMPARE(exceptions.RecordCount(), changedField.isEmpty() ? rows : rows + 1);
    exceptions.Close();
}

QTEST_MAIN(TestMainData)
#include "tst_maindata.moc"
