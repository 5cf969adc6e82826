// The regular-job record against a real kivo-server: numbering from the server, loading and
// saving the template, the columns it never writes and the remembering of new entries.
#include "client/data/MainData.h"
#include "client/jobs/RegularJob.h"
#include "protocol/DateNumber.h"
#include "server/db/Database.h"
#include "tests/client/data/AdminLogOn.h"
#include "tests/client/jobs/JobsFixture.h"
#include "tests/fixtures/ScriptedPrompts.h"
#include "tests/fixtures/TestServer.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Name that every regular's record context reports as its user.
const QString Who = u"Dispatcher Dan"_s;

// A fixed day as a date number, so the producer's stored dates and the values written later
// compare exactly.
double Day()
{
    return DateNumber::FromDate(QDate(2024, 3, 15));
}

// The columns only the producer of the daily jobs writes, as the fixture stores them.
const QStringList ProducerColumns = {u"DriverID"_s, u"DateLastDispatched"_s, u"DateIn"_s,
                                     u"OriginContact"_s, u"Charge"_s};

// Values for the producer columns, appended to each fixture regular, so saves can be shown to
// leave them as they were.
JobsFixture::TColumnValues Producer()
{
    return {{u"DriverID"_s, TValue::Text(u"D1"_s)},
            {u"DateLastDispatched"_s, TValue::DateTime(Day())},
            {u"DateIn"_s, TValue::DateTime(Day() - 7)},
            {u"OriginContact"_s, TValue::Text(u"Origin Olly"_s)},
            {u"Charge"_s, TValue::Float(15)}};
}

// The office of the pricing tests, customer ACME, regular 5 of ACME and regular 6 of O'Brien
// with quotes in its texts.
void AddRegulars(TDatabase& db)
{
    // The pricing office comes first; ACME is then added with its own zone rate and redemption.
    JobsFixture::AddPricingTables(db);
    db.ExecScript(u"insert into Customer (CustomerID, CustomerName, ZoneRate, ZoneRedemption)"
                  " values ('ACME', 'Acme Couriers', 2.5, 1.2);"_s);
    // Regular 5 fills every template column; TimeIn 0.375 has no whole-day part, and Orientation 1
    // loads as TJobOrientation::To.
    JobsFixture::AddRow(
        db, u"DispatchesRegular"_s,
        JobsFixture::TColumnValues{{u"RegularID"_s, TValue::Int(5)},
                                   {u"CustomerID"_s, TValue::Text(u"ACME"_s)},
                                   {u"CustomerContact"_s, TValue::Text(u"Jo"_s)},
                                   {u"CustomerRef"_s, TValue::Text(u"PO 5"_s)},
                                   {u"Orientation"_s, TValue::Int(1)},
                                   {u"OriginArea"_s, TValue::Text(u"City"_s)},
                                   {u"OriginAddress"_s, TValue::Text(u"1 Queen St"_s)},
                                   {u"DestinationArea"_s, TValue::Text(u"Harbour"_s)},
                                   {u"DestinationAddress"_s, TValue::Text(u"9 Dock Rd"_s)},
                                   {u"DestinationContact"_s, TValue::Text(u"Dee"_s)},
                                   {u"TimeIn"_s, TValue::DateTime(0.375)},
                                   {u"TimeFrameID"_s, TValue::Text(u"r"_s)},
                                   {u"Zones"_s, TValue::Int(4)},
                                   {u"Notes"_s, TValue::Text(u"Every Monday"_s)}} +
            Producer());
    // Regular 6 leaves time frame, zones and orientation unset and puts apostrophes in its
    // customer, contact, areas and addresses.
    JobsFixture::AddRow(
        db, u"DispatchesRegular"_s,
        JobsFixture::TColumnValues{{u"RegularID"_s, TValue::Int(6)},
                                   {u"CustomerID"_s, TValue::Text(u"O'Brien"_s)},
                                   {u"CustomerContact"_s, TValue::Text(u"Pat O'Brien"_s)},
                                   {u"OriginArea"_s, TValue::Text(u"King's Cross"_s)},
                                   {u"OriginAddress"_s, TValue::Text(u"1 O'Connell St"_s)},
                                   {u"DestinationArea"_s, TValue::Text(u"St Mary's"_s)},
                                   {u"DestinationAddress"_s, TValue::Text(u"2 Mary's Lane"_s)},
                                   {u"TimeIn"_s, TValue::DateTime(0.5)}} +
            Producer());
}

} // namespace

// One server and one TMainData, with its connection and next-reference query, serve every slot;
// the record prompts are rebuilt before each slot.
class TestRegularJob : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void constructorSetsTableAndKey();
    void loadReadsTheRegular();
    void saveWritesTheTemplateOnly_data();
    void saveWritesTheTemplateOnly();
    void newRegularTakesIdFromServer();
    void rememberingTriesOnEverySave();
    void failedSaveIsShown();

private:
    std::unique_ptr<TRegularJob> MakeRegular();
    std::unique_ptr<TRegularJob> Loaded(int regularId);
    TRow RegularRowOf(int regularId, const QStringList& columns);

    TTestServer FServer;
    // Declared before FData, so it is destroyed after it; TMainData is built on this object by
    // reference.
    TScriptedPrompts FDataPrompts;
    std::unique_ptr<TMainData> FData;
    std::unique_ptr<TScriptedPrompts> FPrompts;
};

void TestRegularJob::initTestCase()
{
    FServer.Prepare(AddRegulars);
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
    // The main data is made after the server has started and logs on through its own DBConnection,
    // which every regular then shares.
    FData = std::make_unique<TMainData>(FDataPrompts);
    QVERIFY(LogOnAdmin(FData->DBConnection, FServer));
}

void TestRegularJob::init()
{
    FPrompts = std::make_unique<TScriptedPrompts>();
}

void TestRegularJob::cleanup()
{
    FPrompts.reset();
}

std::unique_ptr<TRegularJob> TestRegularJob::MakeRegular()
{
    // Each regular gets the per-slot prompts, Who as its user and the shared main data.
    auto regular =
        std::make_unique<TRegularJob>(TRecordContext{*FPrompts, [] { return Who; }}, *FData);
    regular->SetConnection(&FData->DBConnection);
    return regular;
}

std::unique_ptr<TRegularJob> TestRegularJob::Loaded(int regularId)
{
    auto regular = MakeRegular();
    // JobRef carries the RegularID that Load reads by.
    regular->JobRef = regularId;
    // qFatal stops the whole run, since a regular missing from the fixture breaks every later
    // check.
    if (!regular->Load())
        qFatal("regular %d did not load", regularId);
    return regular;
}

TRow TestRegularJob::RegularRowOf(int regularId, const QStringList& columns)
{
    // The given columns become the select list and the id is bound to :ID; the values come back in
    // the order the columns were named.
    return JobsFixture::RowOf(
        FData->DBConnection,
        u"select %1 from DispatchesRegular where RegularID=:ID"_s.arg(columns.join(u", "_s)),
        {TValue::Int(regularId)});
}

void TestRegularJob::constructorSetsTableAndKey()
{
    const auto regular = MakeRegular();
    QCOMPARE(regular->TableName, u"DispatchesRegular"_s);
    QCOMPARE(regular->KeyFields, QStringList{u"RegularID"_s});
    QCOMPARE(regular->KeyValues.size(), 1);
    // The regular takes its new ids through the main data's next-reference query, compared here by
    // address.
    QCOMPARE(regular->NextJobRefQuery, &FData->tbGetNextJobRef);
    QCOMPARE(regular->Customer->Query.Connection(), &FData->DBConnection);
}

// Only the template's columns are read: the producer's driver, day and charge stay out.
void TestRegularJob::loadReadsTheRegular()
{
    const auto regular = Loaded(5);
    // The key goes into the statement as a literal, and every column is selected, including those
    // the regular then ignores.
    QCOMPARE(regular->Query.Sql(),
             QStringList{u"select * from DispatchesRegular where RegularID=5"_s});
    QCOMPARE(regular->JobRef, 5);
    QCOMPARE(regular->TimeIn, 0.375);
    QCOMPARE(regular->Customer->CustomerName, u"Acme Couriers"_s);
    QCOMPARE(regular->CustomerContact, u"Jo"_s);
    QCOMPARE(regular->TimeFrameID, u"r"_s);
    QCOMPARE(regular->CustomerRef, u"PO 5"_s);
    QCOMPARE(regular->DestinationContact, u"Dee"_s);
    QCOMPARE(regular->OriginAddress, u"1 Queen St"_s);
    QCOMPARE(regular->OriginArea, u"City"_s);
    QCOMPARE(regular->DestinationAddress, u"9 Dock Rd"_s);
    QCOMPARE(regular->DestinationArea, u"Harbour"_s);
    QCOMPARE(regular->Orientation, TJobOrientation::To);
    QCOMPARE(regular->Zones, 4);
    QCOMPARE(regular->RegularNotes, u"Every Monday"_s);
    // The Notes column loads into RegularNotes, so the job's own Notes stays empty.
    QVERIFY(regular->Notes.isEmpty());
    // The row holds driver D1 and charge 15, yet neither is loaded.
    QVERIFY(regular->Driver->DriverID().isEmpty());
    QCOMPARE(regular->Charge, 0.0);
    QVERIFY(FPrompts->Shown().isEmpty());
}

void TestRegularJob::saveWritesTheTemplateOnly_data()
{
    QTest::addColumn<int>("regularId");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("originAddress");
    QTest::addColumn<QString>("originArea");
    QTest::addColumn<double>("timeIn");
    QTest::newRow("ACME's") << 5 << u"ACME"_s << u"5 Ridge Rd"_s << u"Hills"_s << 0.25;
    QTest::newRow("quotes") << 6 << u"O'Brien"_s << u"3 O'Hara Pl"_s << u"King's Cross"_s << 0.75;
    // Only the fraction 0.625 of this time is expected in the database.
    QTest::newRow("time with a date part")
        << 5 << u"ACME"_s << u"1 Queen St"_s << u"City"_s << Day() + 0.625;
    // A zero time is expected to be stored as null.
    QTest::newRow("no time") << 6 << u"O'Brien"_s << u"1 O'Connell St"_s << u"King's Cross"_s
                             << 0.0;
}

// Every template column is written and reads back; the job's own charges, driver, day and
// notes are not written, nor the producer's columns.
void TestRegularJob::saveWritesTheTemplateOnly()
{
    QFETCH(int, regularId);
    QFETCH(QString, customer);
    QFETCH(QString, originAddress);
    QFETCH(QString, originArea);
    QFETCH(double, timeIn);
    // Snapshot of the producer columns taken before the save, to compare against afterwards.
    const TRow producerBefore = RegularRowOf(regularId, ProducerColumns);
    auto regular = Loaded(regularId);
    regular->Customer->LoadById(customer);
    regular->TimeIn = timeIn;
    regular->CustomerContact = u"Contact of " + customer;
    regular->TimeFrameID = u"s"_s;
    regular->CustomerRef = customer + u"'s ref"_s;
    regular->DestinationContact = u"Dee O'Dea"_s;
    regular->OriginAddress = originAddress;
    regular->OriginArea = originArea;
    regular->DestinationAddress = u"8 Wharf St"_s;
    regular->DestinationArea = u"Harbour"_s;
    regular->Orientation = TJobOrientation::Neither;
    regular->Zones = 6;
    regular->RegularNotes = u"Fortnightly"_s;
    // These job fields are set only to show that Save does not write them.
    regular->Notes = u"job notes"_s;
    regular->Charge = 99;
    regular->Driver->SetDriverID(u"D9"_s);
    regular->DateIn = Day() + 100;
    // Marked as changed so that Save writes the edits to the existing row.
    regular->Mode = TRecordMode::Changed;
    QVERIFY(regular->Save());
    QCOMPARE(regular->Mode, TRecordMode::Unchanged);
    // After saving, the key values hold the id as text.
    QCOMPARE(regular->KeyValues, QStringList{QString::number(regularId)});

    const TRow producerAfter = RegularRowOf(regularId, ProducerColumns);
    QCOMPARE(producerAfter.size(), ProducerColumns.size());
    // Compared column by column, naming the column whose value changed.
    for (qsizetype i = 0; i < ProducerColumns.size(); ++i)
        QVERIFY2(producerAfter.at(i) == producerBefore.at(i), qPrintable(ProducerColumns.at(i)));
    const TRow time = RegularRowOf(regularId, {u"TimeIn"_s, u"Notes"_s});
    // A zero time reads back as null, any other as its fraction only; for Day() + 0.625 the column
    // holds 0.625.
    QCOMPARE(time.at(0).IsNull(), timeIn == 0);
    QCOMPARE(time.at(0).AsFloat(), timeIn - std::trunc(timeIn));
    // RegularNotes is written to the Notes column; the job's own notes are not.
    QCOMPARE(time.at(1).AsString(), u"Fortnightly"_s);

    const auto reloaded = Loaded(regularId);
    QCOMPARE(reloaded->Customer->CustomerID(), customer);
    QCOMPARE(reloaded->CustomerContact, regular->CustomerContact);
    QCOMPARE(reloaded->TimeFrameID, u"s"_s);
    QCOMPARE(reloaded->CustomerRef, regular->CustomerRef);
    QCOMPARE(reloaded->DestinationContact, u"Dee O'Dea"_s);
    QCOMPARE(reloaded->OriginAddress, originAddress);
    QCOMPARE(reloaded->OriginArea, originArea);
    QCOMPARE(reloaded->DestinationAddress, u"8 Wharf St"_s);
    QCOMPARE(reloaded->DestinationArea, u"Harbour"_s);
    QCOMPARE(reloaded->Orientation, TJobOrientation::Neither);
    QCOMPARE(reloaded->Zones, 6);
    QCOMPARE(reloaded->RegularNotes, u"Fortnightly"_s);
    QVERIFY(FPrompts->Shown().isEmpty());
}

// The id comes from the server as soon as the regular is created, saved or not.
void TestRegularJob::newRegularTakesIdFromServer()
{
    const auto unsaved = MakeRegular();
    // NewRecord already takes an id from the server; two regulars get different ids, and neither
    // takes 5 or 6.
    unsaved->NewRecord();
    const auto regular = MakeRegular();
    regular->NewRecord();
    QVERIFY(unsaved->JobRef > 0);
    QVERIFY(regular->JobRef > 0);
    QVERIFY(unsaved->JobRef != regular->JobRef);
    for (const int taken : {5, 6})
        QVERIFY(regular->JobRef != taken && unsaved->JobRef != taken);
    QCOMPARE(regular->Mode, TRecordMode::New);
    QCOMPARE(regular->TableName, u"DispatchesRegular"_s);
    QVERIFY(regular->CustomerContact.isEmpty());
    QVERIFY(regular->DestinationContact.isEmpty());
    QVERIFY(regular->RegularNotes.isEmpty());

    // The customer is set by id alone, without loading the customer record.
    regular->Customer->ID = u"ACME"_s;
    regular->CustomerContact = u"Jo"_s;
    regular->TimeIn = 0.4;
    QVERIFY(regular->Save());
    const TRow row = RegularRowOf(regular->JobRef, {u"CustomerID"_s, u"CustomerContact"_s,
                                                    u"DriverID"_s, u"Charge"_s, u"DateIn"_s});
    QCOMPARE(row.size(), 5);
    QCOMPARE(row.at(0).AsString(), u"ACME"_s);
    QCOMPARE(row.at(1).AsString(), u"Jo"_s);
    // A new regular's row leaves driver, charge and date in null, as only the producer fills them.
    QVERIFY(row.at(2).IsNull() && row.at(3).IsNull() && row.at(4).IsNull());
    QVERIFY(FPrompts->Shown().isEmpty());
}

// Unlike a job's, a regular's flags stay set: every save adds the texts again when they are
// missing and fails quietly when they are there.
void TestRegularJob::rememberingTriesOnEverySave()
{
    const QString addressSql =
        u"select count(*) from CustomerAddress where CustomerID=:C and Address=:A"_s;
    const QString referenceSql =
        u"select count(*) from CustomerReference where CustomerID=:C and Reference=:R"_s;
    const QList<TValue> address = {TValue::Text(u"O'Brien"_s), TValue::Text(u"7 O'Neill Rd"_s)};
    const QList<TValue> reference = {TValue::Text(u"O'Brien"_s), TValue::Text(u"Pat's third"_s)};
    const auto regular = Loaded(6);
    regular->DestinationAddress = u"7 O'Neill Rd"_s;
    regular->CustomerRef = u"Pat's third"_s;
    // Both flags are set together, so the one save tries to remember the address and the
    // reference.
    regular->NewDestinationAddress = regular->NewReference = true;
    regular->Mode = TRecordMode::Changed;
    // Two rounds: the flags stay set after each save, and the second save still counts one row
    // each, without showing any prompt.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(regular->Save());
        QVERIFY(regular->NewDestinationAddress && regular->NewReference);
        QCOMPARE(JobsFixture::IntOf(FData->DBConnection, addressSql, address), 1);
        QCOMPARE(JobsFixture::IntOf(FData->DBConnection, referenceSql, reference), 1);
    }
    // Once the address is deleted, the next save adds it again because the flag is still set.
    JobsFixture::Exec(FData->DBConnection,
                      u"delete from CustomerAddress where CustomerID=:C and Address=:A"_s, address);
    QVERIFY(regular->Save());
    QCOMPARE(JobsFixture::IntOf(FData->DBConnection, addressSql, address), 1);
    QVERIFY(FPrompts->Shown().isEmpty());
}

// A new regular under a taken id: the server's refusal is shown, the regular stays new.
void TestRegularJob::failedSaveIsShown()
{
    const TRow before = RegularRowOf(5, {u"CustomerID"_s, u"CustomerContact"_s});
    const auto regular = MakeRegular();
    regular->NewRecord();
    // Changing the key after NewRecord makes the save insert under id 5, which regular 5 already
    // uses.
    regular->JobRef = 5;
    regular->Customer->ID = u"PLAIN"_s;
    regular->CustomerContact = u"Nobody"_s;
    // Only the kind is scripted; the text is the server's and is checked only for being non-empty.
    FPrompts->Expect(TPromptKind::Error);
    QVERIFY(!regular->Save());
    QVERIFY(!FPrompts->Shown().constFirst().Text.isEmpty());
    // The regular stays new after the failed save, so another Save would again try an insert.
    QCOMPARE(regular->Mode, TRecordMode::New);
    // Regular 5's stored customer and contact are unchanged by the refused save.
    QVERIFY(RegularRowOf(5, {u"CustomerID"_s, u"CustomerContact"_s}) == before);
}

QTEST_MAIN(TestRegularJob)
#include "tst_regular_job.moc"
