// The job record against a real kivo-server: loading by key, saving with its null times,
// whole days and cancellation rules, remembering new addresses and references, numbering from
// the server, and the columns a save leaves to dispatch and invoicing.
#include "client/data/MainData.h"
#include "client/jobs/Job.h"
#include "client/jobs/TimeOfDay.h"
#include "protocol/DateNumber.h"
#include "server/db/Database.h"
#include "tests/client/data/AdminLogOn.h"
#include "tests/client/jobs/JobsFixture.h"
#include "tests/fixtures/ScriptedPrompts.h"
#include "tests/fixtures/TestServer.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using JobsFixture::TColumnValues;

// Lets TJobOrientation be stored in QTest data columns and read back with QFETCH.
Q_DECLARE_METATYPE(TJobOrientation)

namespace {

// The user name the record context reports. It shows up as WhoCreated on inserted rows and as a
// new job's default CustomerContact.
const QString Who = u"Dispatcher Dan"_s;

// A fixed day, so the fixture rows and every load by key use the same DateIn.
double Day()
{
    return DateNumber::FromDate(QDate(2024, 3, 15));
}

// Day numbers count whole days, so subtracting 1 gives the previous date used for the archived job
// 7.
double DayBefore()
{
    return Day() - 1;
}

// Puts the key columns JobRef and DateIn and the customer first, then appends the job's own
// columns. Every fixture job therefore shares the same day and can be found by JobRef and Day().
TColumnValues JobRow(int jobRef, const QString& customer, const TColumnValues& more)
{
    TColumnValues row = {{u"JobRef"_s, TValue::Int(jobRef)},
                         {u"DateIn"_s, TValue::DateTime(Day())},
                         {u"CustomerID"_s, TValue::Text(customer)}};
    return row + more;
}

// TimeAcknowledged 0.41 is a fraction of a day. cancelledJobs expects it to survive a save only
// for the job that is not cancelled.
TColumnValues Acknowledged(bool cancelled, bool customerCancelled)
{
    return {{u"Cancelled"_s, TValue::Bool(cancelled)},
            {u"CustomerCancelled"_s, TValue::Bool(customerCancelled)},
            {u"JobAcknowledged"_s, TValue::Bool(true)},
            {u"TimeAcknowledged"_s, TValue::DateTime(0.41)}};
}

// The office of the pricing tests, customer ACME, and these jobs of 15/03/2024:
//   7  every column filled, stored surcharges above the defaults
//   8  call-out 0, no van hire, 20 kg, orientation 5
//   9  30 kg without a stored weight charge
//   21 cancelled by the dispatcher, 22 by the customer, 23 not cancelled; all acknowledged
//   31 O'Brien's, with quotes in the addresses, areas and reference
//   41 of a customer whose row is gone
// and job 7 of the day before in the archive.
void AddJobs(TDatabase& db)
{
    using JobsFixture::AddRow;
    // The pricing script also supplies customer O'Brien, whose exceptions price job 31.
    JobsFixture::AddPricingTables(db);
    // 'Known St' is the one ACME address that rememberingNewEntries keeps when it deletes the
    // rest.
    db.ExecScript(u"insert into Customer (CustomerID, CustomerName, ZoneRate, ZoneRedemption,"
                  " WeightCharge, WeightLimit) values ('ACME', 'Acme Couriers', 2.5, 1.2, 2, 5);"
                  "insert into CustomerAddress (CustomerID, Address, Area) values"
                  " ('ACME', 'Known St', 'City');"_s);
    // Job 7 fills dispatch columns too (driver, delivery time, invoices, status 2), so
    // saveLeavesDispatchColumns can check that a save leaves them as stored.
    AddRow(db, u"DispatchesToday"_s,
           JobRow(7, u"ACME"_s,
                  {{u"TimeIn"_s, TValue::DateTime(0.375)},
                   {u"TimeOut"_s, TValue::DateTime(0.4)},
                   {u"TimeAcknowledged"_s, TValue::DateTime(0.41)},
                   {u"TimeDelivered"_s, TValue::DateTime(0.45)},
                   {u"DriverID"_s, TValue::Text(u"D1"_s)},
                   {u"DriverInvoice"_s, TValue::Text(u"55"_s)},
                   {u"CustomerInvoice"_s, TValue::Text(u"77"_s)},
                   {u"CustomerContact"_s, TValue::Text(u"Jo"_s)},
                   {u"TimeFrameID"_s, TValue::Text(u"r"_s)},
                   {u"CustomerRef"_s, TValue::Text(u"PO 1"_s)},
                   {u"CustomerRef2"_s, TValue::Text(u"ORD 2"_s)},
                   {u"OriginAddress"_s, TValue::Text(u"1 Queen St"_s)},
                   {u"OriginArea"_s, TValue::Text(u"City"_s)},
                   {u"DestinationAddress"_s, TValue::Text(u"9 Dock Rd"_s)},
                   {u"DestinationArea"_s, TValue::Text(u"Harbour"_s)},
                   {u"Orientation"_s, TValue::Int(1)},
                   {u"Status"_s, TValue::Int(2)},
                   {u"JobAcknowledged"_s, TValue::Bool(true)},
                   {u"Zones"_s, TValue::Int(4)},
                   {u"Charge"_s, TValue::Float(15)},
                   {u"Redemption"_s, TValue::Float(7.2)},
                   {u"Weight"_s, TValue::Float(30)},
                   {u"CallOutCharge"_s, TValue::Float(6)},
                   {u"VanHireCharge"_s, TValue::Float(12)},
                   {u"WeightCharge"_s, TValue::Float(7)},
                   {u"Notes"_s, TValue::Text(u"Ring first"_s)},
                   {u"SignedFor"_s, TValue::Text(u"Pat"_s)}}));
    // Stored call-out 0 and orientation 5. storedSurchargesWin expects CallOut false and
    // orientation Neither from these.
    AddRow(db, u"DispatchesToday"_s,
           JobRow(8, u"ACME"_s,
                  {{u"CallOutCharge"_s, TValue::Float(0)},
                   {u"Weight"_s, TValue::Float(20)},
                   {u"Orientation"_s, TValue::Int(5)}}));
    // 30 kg is above ACME's WeightLimit 5, yet no WeightCharge is stored. The loaded job must show
    // 0 rather than a computed charge.
    AddRow(db, u"DispatchesToday"_s, JobRow(9, u"ACME"_s, {{u"Weight"_s, TValue::Float(30)}}));
    AddRow(db, u"DispatchesToday"_s, JobRow(21, u"ACME"_s, Acknowledged(true, false)));
    AddRow(db, u"DispatchesToday"_s, JobRow(22, u"ACME"_s, Acknowledged(false, true)));
    AddRow(db, u"DispatchesToday"_s, JobRow(23, u"ACME"_s, Acknowledged(false, false)));
    AddRow(db, u"DispatchesToday"_s,
           JobRow(31, u"O'Brien"_s,
                  {{u"OriginAddress"_s, TValue::Text(u"1 O'Connell St"_s)},
                   {u"OriginArea"_s, TValue::Text(u"King's Cross"_s)},
                   {u"DestinationAddress"_s, TValue::Text(u"2 Mary's Lane"_s)},
                   {u"DestinationArea"_s, TValue::Text(u"St Mary's"_s)},
                   {u"CustomerRef"_s, TValue::Text(u"Pat's order"_s)},
                   {u"TimeFrameID"_s, TValue::Text(u"r"_s)}}));
    // GONE has no Customer row, which customerWithoutRowKeepsTheLink relies on.
    AddRow(db, u"DispatchesToday"_s, JobRow(41, u"GONE"_s, {}));
    // Same JobRef as today's job 7 but a day earlier and in the archive table, so the two can be
    // told apart by table and date.
    AddRow(db, u"DispatchesOld"_s,
           {{u"JobRef"_s, TValue::Int(7)},
            {u"DateIn"_s, TValue::DateTime(DayBefore())},
            {u"CustomerID"_s, TValue::Text(u"ACME"_s)},
            {u"Notes"_s, TValue::Text(u"archived"_s)}});
}

} // namespace

// The server and its data are shared by every test, so rows saved by one test remain for the tests
// after it. Each test gets a fresh prompt script through init and cleanup.
class TestJob : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void constructorSetsTableAndKey();
    void loadReadsEveryColumn();
    void keyWithoutRowLoadsEmptyJob();
    void customerWithoutRowKeepsTheLink();
    void storedSurchargesWin_data();
    void storedSurchargesWin();
    void cancelledJobs_data();
    void cancelledJobs();
    void saveWritesTheJob_data();
    void saveWritesTheJob();
    void saveLeavesDispatchColumns();
    void auditStamps();
    void archivedJobSavesIntoArchive();
    void rememberingNewEntries_data();
    void rememberingNewEntries();
    void quotesLoadSaveAndPrice();
    void newRecordTakesJobRefFromServer();
    void failedPostIsShown();
    void failedOpenIsShown_data();
    void failedOpenIsShown();

private:
    // A blank job on the logged-on connection.
    std::unique_ptr<TJob> MakeJob();
    // A job filled by Load for the given key.
    std::unique_ptr<TJob> Loaded(int jobRef, double day = Day());
    // Reads the chosen columns straight from the table for comparison with what the job saved.
    TRow JobRowOf(int jobRef, double day, const QStringList& columns,
                  const QString& table = u"DispatchesToday"_s);

    // One server for the whole run, prepared and started in initTestCase.
    TTestServer FServer;
    // Prompts used by the main data object, kept apart from the per-test FPrompts so that Shown()
    // counts only what jobs display.
    TScriptedPrompts FDataPrompts;
    std::unique_ptr<TMainData> FData;
    // Recreated for every test, so each test's Shown() list and expectations start empty.
    std::unique_ptr<TScriptedPrompts> FPrompts;
};

// The database must be prepared before Start, and the main data exists only after the server runs,
// because logging on needs it. On a failed start, the server log is printed.
void TestJob::initTestCase()
{
    FServer.Prepare(AddJobs);
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
    FData = std::make_unique<TMainData>(FDataPrompts);
    QVERIFY(LogOnAdmin(FData->DBConnection, FServer));
}

void TestJob::init()
{
    FPrompts = std::make_unique<TScriptedPrompts>();
}

void TestJob::cleanup()
{
    FPrompts.reset();
}

// The record context takes the test prompts and a function that returns Who. SetConnection ties
// the job's query to the logged-on connection that constructorSetsTableAndKey checks.
std::unique_ptr<TJob> TestJob::MakeJob()
{
    auto job = std::make_unique<TJob>(TRecordContext{*FPrompts, [] { return Who; }}, *FData);
    job->SetConnection(&FData->DBConnection);
    return job;
}

// Aborts the whole run if the load fails, since callers cannot go on without the job.
std::unique_ptr<TJob> TestJob::Loaded(int jobRef, double day)
{
    auto job = MakeJob();
    job->JobRef = jobRef;
    job->DateIn = day;
    if (!job->Load())
        qFatal("job %d did not load", jobRef);
    return job;
}

// :JobRef and :DateIn take the two values by position through Prepared, JobRef first.
TRow TestJob::JobRowOf(int jobRef, double day, const QStringList& columns, const QString& table)
{
    return JobsFixture::RowOf(FData->DBConnection,
                              u"select %1 from %2 where JobRef=:JobRef and DateIn=:DateIn"_s.arg(
                                  columns.join(u", "_s), table),
                              {TValue::Int(jobRef), TValue::DateTime(day)});
}

// The key fields are DateIn then JobRef. Customer and driver queries share the job's connection.
void TestJob::constructorSetsTableAndKey()
{
    const auto job = MakeJob();
    QCOMPARE(job->TableName, u"DispatchesToday"_s);
    QCOMPARE(job->KeyFields, (QStringList{u"DateIn"_s, u"JobRef"_s}));
    QCOMPARE(job->KeyValues.size(), 2);
    QCOMPARE(job->NextJobRefQuery, &FData->tbGetNextJobRef);
    QCOMPARE(job->Query.Connection(), &FData->DBConnection);
    QCOMPARE(job->Customer->Query.Connection(), &FData->DBConnection);
    QCOMPARE(job->Driver->Query.Connection(), &FData->DBConnection);
}

// Stored Orientation 1 loads as To and Status 2 as Acknowledged. The SQL check shows JobRef is
// written into the statement while DateIn stays a parameter.
void TestJob::loadReadsEveryColumn()
{
    const auto job = Loaded(7);
    QCOMPARE(job->Query.Sql(),
             QStringList{u"select * from DispatchesToday where jobref=7 and datein=:DateIn"_s});
    QCOMPARE(job->JobRef, 7);
    QCOMPARE(job->DateIn, Day());
    QCOMPARE(job->TimeIn, 0.375);
    QCOMPARE(job->TimeOut, 0.4);
    QCOMPARE(job->TimeAcknowledged, 0.41);
    QCOMPARE(job->TimeDelivered, 0.45);
    QCOMPARE(job->Driver->DriverID(), u"D1"_s);
    QCOMPARE(job->DriverInvoice, u"55"_s);
    QCOMPARE(job->Customer->CustomerID(), u"ACME"_s);
    QCOMPARE(job->Customer->CustomerName, u"Acme Couriers"_s);
    QCOMPARE(job->CustomerInvoice, u"77"_s);
    QCOMPARE(job->CustomerContact, u"Jo"_s);
    QCOMPARE(job->TimeFrameID, u"r"_s);
    QCOMPARE(job->CustomerRef, u"PO 1"_s);
    QCOMPARE(job->CustomerRef2, u"ORD 2"_s);
    QCOMPARE(job->OriginAddress, u"1 Queen St"_s);
    QCOMPARE(job->OriginArea, u"City"_s);
    QCOMPARE(job->DestinationAddress, u"9 Dock Rd"_s);
    QCOMPARE(job->DestinationArea, u"Harbour"_s);
    QCOMPARE(job->Orientation, TJobOrientation::To);
    QCOMPARE(job->Status, TJobStatus::Acknowledged);
    QVERIFY(!job->Cancelled);
    QCOMPARE(job->TimeCancelled, 0.0);
    QCOMPARE(job->Zones, 4);
    QCOMPARE(job->Charge, 15.0);
    QCOMPARE(job->Redemption, 7.2);
    QCOMPARE(job->Weight, 30.0);
    QCOMPARE(job->Notes, u"Ring first"_s);
    QCOMPARE(job->SignedFor, u"Pat"_s);
    QCOMPARE(job->FullJobRef(), u"ACME  7"_s);
    QVERIFY(FPrompts->Shown().isEmpty());
}

// Whatever the record held, a key without a row gives an empty job.
void TestJob::keyWithoutRowLoadsEmptyJob()
{
    // Loading job 7 first leaves every field filled, so the empty load must clear each one.
    auto job = Loaded(7);
    job->JobRef = 999;
    job->DateIn = Day();
    QVERIFY(job->Load());
    QCOMPARE(job->JobRef, 0);
    // Several fields are summed so one check covers them all.
    QCOMPARE(job->DateIn + job->TimeIn + job->TimeOut + job->TimeDelivered, 0.0);
    for (const QString* text :
         {&job->DriverInvoice, &job->CustomerInvoice, &job->CustomerContact, &job->TimeFrameID,
          &job->CustomerRef, &job->CustomerRef2, &job->OriginAddress, &job->OriginArea,
          &job->DestinationAddress, &job->DestinationArea, &job->Notes, &job->SignedFor})
        QVERIFY(text->isEmpty());
    QVERIFY(job->Customer->CustomerID().isEmpty());
    QVERIFY(job->Customer->CustomerName.isEmpty());
    QVERIFY(job->Driver->DriverID().isEmpty());
    // From and Pending are the values an empty load gives.
    QCOMPARE(job->Orientation, TJobOrientation::From);
    QCOMPARE(job->Status, TJobStatus::Pending);
    QCOMPARE(job->Zones, 0);
    QVERIFY(!job->Cancelled && !job->CallOut && !job->VanHire);
    QCOMPARE(job->Charge + job->Redemption + job->Weight, 0.0);
    QCOMPARE(job->CallOutCharge + job->VanHireCharge + job->WeightCharge, 0.0);
    QVERIFY(FPrompts->Shown().isEmpty());
}

// The customer ID survives even without a name to load. Setting Mode to Changed makes Save write
// the row back, and the stored CustomerID must still be GONE.
void TestJob::customerWithoutRowKeepsTheLink()
{
    const auto job = Loaded(41);
    QCOMPARE(job->Customer->CustomerID(), u"GONE"_s);
    QVERIFY(job->Customer->CustomerName.isEmpty());
    job->Mode = TRecordMode::Changed;
    QVERIFY(job->Save());
    QCOMPARE(JobRowOf(41, Day(), {u"CustomerID"_s}).value(0).AsString(), u"GONE"_s);
    QVERIFY(FPrompts->Shown().isEmpty());
}

// Each row gives what a loaded job shows for the stored surcharges of jobs 7, 8 and 9.
void TestJob::storedSurchargesWin_data()
{
    QTest::addColumn<int>("jobRef");
    QTest::addColumn<bool>("callOut");
    QTest::addColumn<double>("callOutCharge");
    QTest::addColumn<bool>("vanHire");
    QTest::addColumn<double>("vanHireCharge");
    QTest::addColumn<double>("weightCharge");
    QTest::addColumn<TJobOrientation>("orientation");
    // Job 7 stored call-out 6 and van hire 12, so both flags load as true with those amounts.
    QTest::newRow("stored amounts above the defaults")
        << 7 << true << 6.0 << true << 12.0 << 7.0 << TJobOrientation::To;
    QTest::newRow("call-out 0, no van hire, free weight")
        << 8 << false << 0.0 << false << 0.0 << 0.0 << TJobOrientation::Neither;
    // Job 9 has no stored surcharges or orientation. WeightCharge stays 0 despite 30 kg, and
    // orientation loads as From.
    QTest::newRow("heavy without a stored weight charge")
        << 9 << false << 0.0 << false << 0.0 << 0.0 << TJobOrientation::From;
}

void TestJob::storedSurchargesWin()
{
    QFETCH(int, jobRef);
    QFETCH(bool, callOut);
    QFETCH(double, callOutCharge);
    QFETCH(bool, vanHire);
    QFETCH(double, vanHireCharge);
    QFETCH(double, weightCharge);
    QFETCH(TJobOrientation, orientation);
    const auto job = Loaded(jobRef);
    QCOMPARE(job->CallOut, callOut);
    QCOMPARE(job->CallOutCharge, callOutCharge);
    QCOMPARE(job->VanHire, vanHire);
    QCOMPARE(job->VanHireCharge, vanHireCharge);
    QCOMPARE(job->WeightCharge, weightCharge);
    QCOMPARE(job->Orientation, orientation);
}

// Jobs 21 and 22 both load as cancelled, one through each flag.
void TestJob::cancelledJobs_data()
{
    QTest::addColumn<int>("jobRef");
    QTest::addColumn<bool>("storedCancelled");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("by the dispatcher") << 21 << true << true;
    QTest::newRow("by the customer") << 22 << false << true;
    QTest::newRow("not cancelled") << 23 << false << false;
}

// Saving writes the cancellation as the customer's, never the dispatcher's flag, and takes
// a cancelled job's acknowledgement back.
void TestJob::cancelledJobs()
{
    QFETCH(int, jobRef);
    QFETCH(bool, storedCancelled);
    QFETCH(bool, cancelled);
    const auto job = Loaded(jobRef);
    // Cancelled on the job is true when either stored flag is set.
    QCOMPARE(job->Cancelled, cancelled);
    job->Mode = TRecordMode::Changed;
    QVERIFY(job->Save());
    const TRow row = JobRowOf(
        jobRef, Day(),
        {u"Cancelled"_s, u"CustomerCancelled"_s, u"JobAcknowledged"_s, u"TimeAcknowledged"_s});
    // The dispatcher's Cancelled column keeps its stored value. CustomerCancelled takes the job's
    // flag. Acknowledgement is kept only when not cancelled: JobAcknowledged true with time 0.41,
    // otherwise false with a null time.
    QCOMPARE(row.at(0).AsBool(), storedCancelled);
    QCOMPARE(row.at(1).AsBool(), cancelled);
    QCOMPARE(row.at(2).AsBool(), !cancelled);
    QCOMPARE(row.at(3).IsNull(), cancelled);
    if (!cancelled)
        QCOMPARE(row.at(3).AsFloat(), 0.41);
    QVERIFY(FPrompts->Shown().isEmpty());
}

// DateIn is today's day number. The last two rows add a time part, to DateIn or to the out times,
// which saving must drop.
void TestJob::saveWritesTheJob_data()
{
    QTest::addColumn<double>("dateIn");
    QTest::addColumn<double>("timeOut");
    QTest::addColumn<double>("timeCancelled");
    const double day = DateNumber::FromDate(QDate::currentDate());
    QTest::newRow("not dispatched, not cancelled") << day << 0.0 << 0.0;
    QTest::newRow("dispatched and cancelled") << day << 0.5 << 0.75;
    QTest::newRow("times with a date part") << day << day + 0.5 << day + 0.75;
    QTest::newRow("date in with a time") << day + 0.625 << 0.0 << 0.0;
}

// A new job saved and read back column by column.
void TestJob::saveWritesTheJob()
{
    QFETCH(double, dateIn);
    QFETCH(double, timeOut);
    QFETCH(double, timeCancelled);
    const auto job = MakeJob();
    job->NewRecord();
    job->Customer->LoadById(u"ACME"_s);
    job->DateIn = dateIn;
    job->TimeIn = 0.3;
    job->TimeOut = timeOut;
    job->TimeCancelled = timeCancelled;
    job->Cancelled = timeCancelled != 0;
    job->CustomerInvoice = u"12"_s;
    job->CustomerContact = u"Jo"_s;
    job->TimeFrameID = u"r"_s;
    job->CustomerRef = u"PO 9"_s;
    job->CustomerRef2 = QString();
    job->OriginAddress = u"1 Queen St"_s;
    job->OriginArea = u"City"_s;
    job->DestinationAddress = u"9 Dock Rd"_s;
    job->DestinationArea = u"Harbour"_s;
    job->Orientation = TJobOrientation::Neither;
    // With 30 kg, call-out, Zones 4 and Rush, the expected Charge 15 is 2.5 × 4 × 1.5 and
    // Redemption 7.2 is 1.2 × 4 × 1.5, from ACME's ZoneRate, ZoneRedemption and Rush's BillFactor.
    job->SetWeight(30);
    job->SetCallOut(true);
    job->Zones = 4;
    job->CalculateCharge();
    job->Notes = u"Back door"_s;
    job->SignedFor = u"Sam"_s;
    QVERIFY(job->Save());
    QCOMPARE(job->Mode, TRecordMode::Unchanged);
    // After the save, KeyValues hold DateIn as dd/MM/yyyy text and the new JobRef as a number.
    QCOMPARE(job->KeyValues, (QStringList{DateNumber::ToDate(dateIn).toString(u"dd/MM/yyyy"_s),
                                          QString::number(job->JobRef)}));

    // For the "date in with a time" row, trunc drops the 0.625, so the row is looked up under the
    // whole day it was saved with.
    const double day = std::trunc(dateIn);
    const QStringList columns = {
        u"TimeIn"_s,          u"TimeOut"_s,         u"TimeCancelled"_s,
        u"CustomerID"_s,      u"CustomerInvoice"_s, u"CustomerContact"_s,
        u"TimeFrameID"_s,     u"CustomerRef"_s,     u"CustomerRef2"_s,
        u"OriginAddress"_s,   u"OriginArea"_s,      u"DestinationAddress"_s,
        u"DestinationArea"_s, u"Orientation"_s,     u"CustomerCancelled"_s,
        u"Weight"_s,          u"Zones"_s,           u"CallOutCharge"_s,
        u"VanHireCharge"_s,   u"WeightCharge"_s,    u"Charge"_s,
        u"Redemption"_s,      u"Notes"_s,           u"SignedFor"_s};
    const TRow row = JobRowOf(job->JobRef, day, columns);
    QCOMPARE(row.size(), columns.size());
    // TimeOut and TimeCancelled are expected as 0.5 and 0.75 even when given with a date part, and
    // as null when 0. The empty CustomerRef2 is stored as null, and Neither is stored as 2.
    const QList<TValue> expected = {TValue::DateTime(0.3),
                                    timeOut == 0 ? TValue::Null() : TValue::DateTime(0.5),
                                    timeCancelled == 0 ? TValue::Null() : TValue::DateTime(0.75),
                                    TValue::Text(u"ACME"_s),
                                    TValue::Text(u"12"_s),
                                    TValue::Text(u"Jo"_s),
                                    TValue::Text(u"r"_s),
                                    TValue::Text(u"PO 9"_s),
                                    TValue::Null(),
                                    TValue::Text(u"1 Queen St"_s),
                                    TValue::Text(u"City"_s),
                                    TValue::Text(u"9 Dock Rd"_s),
                                    TValue::Text(u"Harbour"_s),
                                    TValue::Int(2),
                                    TValue::Bool(timeCancelled != 0),
                                    TValue::Float(30),
                                    TValue::Int(4),
                                    TValue::Float(4.5),
                                    TValue::Float(0),
                                    TValue::Float(2),
                                    TValue::Float(15),
                                    TValue::Float(7.2),
                                    TValue::Text(u"Back door"_s),
                                    TValue::Text(u"Sam"_s)};
    // Nullness is compared first. Text values are then compared as strings, and all others as
    // numbers within 1e-9, which covers ints, bools and date-times alike.
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const TValue& value = row.at(i);
        QVERIFY2(value.IsNull() == expected.at(i).IsNull(), qPrintable(columns.at(i)));
        if (expected.at(i).Type() == TFieldType::Text)
            QVERIFY2(value.AsString() == expected.at(i).AsString(), qPrintable(columns.at(i)));
        else
            QVERIFY2(std::abs(value.AsFloat() - expected.at(i).AsFloat()) < 1e-9,
                     qPrintable(columns.at(i)));
    }

    // Reloads by the truncated day. TimeOfDay::TimeOf gives the time-only value the reloaded job
    // should hold.
    const auto reloaded = Loaded(job->JobRef, day);
    QCOMPARE(reloaded->DateIn, day);
    QCOMPARE(reloaded->TimeOut, TimeOfDay::TimeOf(timeOut));
    QCOMPARE(reloaded->TimeCancelled, TimeOfDay::TimeOf(timeCancelled));
    QCOMPARE(reloaded->Cancelled, job->Cancelled);
    QCOMPARE(reloaded->TotalCost(), job->TotalCost());
    QVERIFY(FPrompts->Shown().isEmpty());
}

// Status, the driver, delivery and the invoices belong to dispatch and invoicing: a new row
// keeps the table's defaults, a saved row its stored values.
void TestJob::saveLeavesDispatchColumns()
{
    const QStringList columns = {u"Status"_s, u"DriverID"_s, u"TimeDelivered"_s, u"DriverInvoice"_s,
                                 u"Cancelled"_s};
    // Sets every dispatch column to something different from both the defaults and job 7's stored
    // values.
    const auto dispatchOf = [](TJob& job) {
        job.Status = TJobStatus::Delivered;
        job.Driver->SetDriverID(u"D9"_s);
        job.TimeDelivered = 0.7;
        job.DriverInvoice = u"99"_s;
    };
    const auto fresh = MakeJob();
    fresh->NewRecord();
    // Only the customer ID is set here, without loading the customer's row.
    fresh->Customer->ID = u"ACME"_s;
    dispatchOf(*fresh);
    QVERIFY(fresh->Save());
    const TRow created = JobRowOf(fresh->JobRef, fresh->DateIn, columns);
    QCOMPARE(created.size(), columns.size());
    // The insert left Status at 0, DriverID, TimeDelivered and DriverInvoice null, and Cancelled
    // false.
    QCOMPARE(created.at(0).AsInteger(), 0);
    QVERIFY(created.at(1).IsNull() && created.at(2).IsNull() && created.at(3).IsNull());
    QVERIFY(!created.at(4).AsBool());

    // Job 7's stored dispatch values from AddJobs must come back unchanged after the save.
    const auto stored = Loaded(7);
    dispatchOf(*stored);
    stored->Mode = TRecordMode::Changed;
    QVERIFY(stored->Save());
    const TRow kept = JobRowOf(7, Day(), columns);
    QCOMPARE(kept.at(0).AsInteger(), 2);
    QCOMPARE(kept.at(1).AsString(), u"D1"_s);
    QCOMPARE(kept.at(2).AsFloat(), 0.45);
    QCOMPARE(kept.at(3).AsString(), u"55"_s);
    QVERIFY(FPrompts->Shown().isEmpty());
}

// The first save fills DateCreated and WhoCreated and leaves DateModified null. A second save
// keeps DateCreated and fills DateModified.
void TestJob::auditStamps()
{
    const QStringList audit = {u"DateCreated"_s, u"WhoCreated"_s, u"DateModified"_s};
    const auto job = MakeJob();
    job->NewRecord();
    job->Customer->ID = u"ACME"_s;
    QVERIFY(job->Save());
    const TRow created = JobRowOf(job->JobRef, job->DateIn, audit);
    QVERIFY(!created.at(0).IsNull());
    QCOMPARE(created.at(1).AsString(), Who);
    QVERIFY(created.at(2).IsNull());
    QVERIFY(job->Save());
    const TRow modified = JobRowOf(job->JobRef, job->DateIn, audit);
    QCOMPARE(modified.at(0).AsFloat(), created.at(0).AsFloat());
    QVERIFY(!modified.at(2).IsNull());
}

// Setting TableName before Load makes both the load and the save use the archive table.
void TestJob::archivedJobSavesIntoArchive()
{
    auto job = MakeJob();
    job->TableName = u"DispatchesOld"_s;
    job->JobRef = 7;
    job->DateIn = DayBefore();
    QVERIFY(job->Load());
    QCOMPARE(job->Notes, u"archived"_s);
    job->Notes = u"archived, seen again"_s;
    job->Mode = TRecordMode::Changed;
    QVERIFY(job->Save());
    QCOMPARE(JobRowOf(7, DayBefore(), {u"Notes"_s}, u"DispatchesOld"_s).value(0).AsString(),
             u"archived, seen again"_s);
    // Today's job 7 with the same JobRef keeps its own Notes.
    QCOMPARE(JobRowOf(7, Day(), {u"Notes"_s}).value(0).AsString(), u"Ring first"_s);
    // ClearJob points the job back at DispatchesToday.
    job->ClearJob();
    QCOMPARE(job->TableName, u"DispatchesToday"_s);
}

void TestJob::rememberingNewEntries_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("originAddress");
    QTest::addColumn<QString>("originArea");
    QTest::addColumn<QString>("destinationAddress");
    QTest::addColumn<QString>("destinationArea");
    QTest::addColumn<QString>("reference");
    // "quotes" uses O'Brien, whose customer ID and texts all contain apostrophes.
    QTest::newRow("plain") << u"ACME"_s << u"5 Ridge Rd"_s << u"Hills"_s << u"8 Wharf St"_s
                           << u"Harbour"_s << u"PO 77"_s;
    QTest::newRow("quotes") << u"O'Brien"_s << u"3 O'Hara Pl"_s << u"King's Cross"_s
                            << u"4 Mary's Lane"_s << u"St Mary's"_s << u"Pat's second"_s;
}

// Each new text is added once with its area; the flags are cleared, so saving again does
// not add them again.
void TestJob::rememberingNewEntries()
{
    QFETCH(QString, customer);
    QFETCH(QString, originAddress);
    QFETCH(QString, originArea);
    QFETCH(QString, destinationAddress);
    QFETCH(QString, destinationArea);
    QFETCH(QString, reference);
    const QString addressSql =
        u"select count(*) from CustomerAddress where CustomerID=:C and Address=:A and Area=:R"_s;
    const QString referenceSql =
        u"select count(*) from CustomerReference where CustomerID=:C and Reference=:R"_s;
    // Counts, in order, the origin address, the destination address and the reference rows for
    // this customer, each of which should exist once after the first save.
    const auto count = [&] {
        return QList<int>{
            JobsFixture::IntOf(
                FData->DBConnection, addressSql,
                {TValue::Text(customer), TValue::Text(originAddress), TValue::Text(originArea)}),
            JobsFixture::IntOf(FData->DBConnection, addressSql,
                               {TValue::Text(customer), TValue::Text(destinationAddress),
                                TValue::Text(destinationArea)}),
            JobsFixture::IntOf(FData->DBConnection, referenceSql,
                               {TValue::Text(customer), TValue::Text(reference)})};
    };
    const auto job = MakeJob();
    job->NewRecord();
    job->Customer->LoadById(customer);
    job->OriginAddress = originAddress;
    job->OriginArea = originArea;
    job->DestinationAddress = destinationAddress;
    job->DestinationArea = destinationArea;
    job->CustomerRef = reference;
    // Marks all three texts as new, which is what makes Save add them.
    job->NewOriginAddress = job->NewDestinationAddress = job->NewReference = true;
    QVERIFY(job->Save());
    QCOMPARE(count(), (QList<int>{1, 1, 1}));
    QVERIFY(!job->NewOriginAddress && !job->NewDestinationAddress && !job->NewReference);

    // Removes what the first save added and keeps ACME's fixture address. The second save leaves
    // the counts at 0 because the flags were cleared.
    JobsFixture::Exec(FData->DBConnection,
                      u"delete from CustomerAddress where CustomerID=:C"
                      " and Address<>'Known St'"_s,
                      {TValue::Text(customer)});
    JobsFixture::Exec(FData->DBConnection, u"delete from CustomerReference where CustomerID=:C"_s,
                      {TValue::Text(customer)});
    QVERIFY(job->Save());
    QCOMPARE(count(), (QList<int>{0, 0, 0}));
    QVERIFY(FPrompts->Shown().isEmpty());
}

// O'Brien's job with quotes everywhere loads, saves (remembering a known address quietly) and
// is priced from O'Brien's exceptions.
void TestJob::quotesLoadSaveAndPrice()
{
    const auto job = Loaded(31);
    QCOMPARE(job->Customer->CustomerName, u"O'Brien Legal"_s);
    QCOMPARE(job->OriginAddress, u"1 O'Connell St"_s);
    QCOMPARE(job->CustomerRef, u"Pat's order"_s);
    // 7 comes from O'Brien's zone exception for King's Cross to St Mary's.
    QCOMPARE(job->CalculateZones(), 7);
    // With 4 zones, O'Brien's rate exception applies per zone: Charge 3 × 4 × 1.5 = 18 and
    // Redemption 1 × 4 × 1.5 = 6 under Rush.
    job->Zones = 4;
    QCOMPARE(job->CalculateCharge(), 18.0);
    QCOMPARE(job->Redemption, 6.0);
    job->NewOriginAddress = true;
    job->Mode = TRecordMode::Changed;
    QVERIFY(job->Save());
    // The flag is set again before a second save, and the count of 1 afterwards shows the address
    // was not added twice.
    job->NewOriginAddress = true;
    QVERIFY(job->Save());
    QCOMPARE(JobsFixture::IntOf(
                 FData->DBConnection,
                 u"select count(*) from CustomerAddress where CustomerID=:C and Address=:A"_s,
                 {TValue::Text(u"O'Brien"_s), TValue::Text(u"1 O'Connell St"_s)}),
             1);
    const auto reloaded = Loaded(31);
    QCOMPARE(reloaded->Zones, 4);
    QCOMPARE(reloaded->Charge, 18.0);
    QCOMPARE(reloaded->DestinationArea, u"St Mary's"_s);
    QVERIFY(FPrompts->Shown().isEmpty());
}

// Two new records must get distinct JobRefs from the server, none of them used by the fixture. A
// new record also defaults CustomerContact to Who and DateIn to today.
void TestJob::newRecordTakesJobRefFromServer()
{
    const QList<int> taken = {7, 8, 9, 21, 22, 23, 31};
    const auto first = MakeJob();
    first->NewRecord();
    const auto second = MakeJob();
    second->NewRecord();
    QCOMPARE(first->Mode, TRecordMode::New);
    QCOMPARE(first->CustomerContact, Who);
    QCOMPARE(first->DateIn, DateNumber::FromDate(QDate::currentDate()));
    QVERIFY(first->JobRef > 0);
    QVERIFY(second->JobRef > 0);
    QVERIFY(first->JobRef != second->JobRef);
    QVERIFY(!taken.contains(first->JobRef) && !taken.contains(second->JobRef));
}

// A new job under a live job's reference: the server refuses the row; its text is shown and
// the job keeps its state for another try.
void TestJob::failedPostIsShown()
{
    const auto job = MakeJob();
    job->NewRecord();
    job->Customer->ID = u"ACME"_s;
    job->JobRef = 7;
    job->OriginAddress = u"Never St"_s;
    job->NewOriginAddress = job->NewReference = true;
    // Scripts the one error prompt the refused insert will raise.
    FPrompts->Expect(TPromptKind::Error);
    QVERIFY(!job->Save());
    QCOMPARE(job->Mode, TRecordMode::New);
    // The flags stay set and the address is not stored, so a failed insert leaves nothing
    // remembered.
    QVERIFY(job->NewOriginAddress && job->NewReference);
    QCOMPARE(JobsFixture::IntOf(FData->DBConnection,
                                u"select count(*) from CustomerAddress where Address=:A"_s,
                                {TValue::Text(u"Never St"_s)}),
             0);
    QCOMPARE(FPrompts->Shown().size(), 1);
    QVERIFY(FPrompts->Shown().constFirst().Text.contains(u"duplicate values"_s));
}

// The same missing table is tried on load and on save.
void TestJob::failedOpenIsShown_data()
{
    QTest::addColumn<bool>("saving");
    QTest::newRow("load") << false;
    QTest::newRow("save") << true;
}

void TestJob::failedOpenIsShown()
{
    QFETCH(bool, saving);
    const auto job = Loaded(7);
    // A table that does not exist makes the statement fail. The error text must name it, and the
    // job must keep its mode and loaded Notes.
    job->TableName = u"NoSuchTable"_s;
    job->Mode = TRecordMode::Changed;
    FPrompts->Expect(TPromptKind::Error);
    QVERIFY(!(saving ? job->Save() : job->Load()));
    QVERIFY(FPrompts->Shown().constFirst().Text.contains(u"NoSuchTable"_s, Qt::CaseInsensitive));
    QCOMPARE(job->Mode, TRecordMode::Changed);
    QCOMPARE(job->Notes, u"Ring first"_s);
}

// Generates main, which runs every private slot of TestJob in order.
QTEST_MAIN(TestJob)
#include "tst_job.moc"
