// The charge calculation against a real kivo-server with a small office's pricing tables:
// zones, the zone picker, time frames, bill factors, the customers' exceptions and what
// happens when their reference data is incomplete or cannot be read.
#include "client/calllogging/ZonePickerDialog.h"
#include "client/calllogging/ZoneSelectForm.h"
#include "client/jobs/BaseJob.h"
#include "server/db/Database.h"
#include "tests/client/data/AdminLogOn.h"
#include "tests/client/jobs/JobsFixture.h"
#include "tests/fixtures/ScriptedPrompts.h"
#include "tests/fixtures/TestServer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Name that every job's record context reports as its user, through the callback MakeJob passes
// in.
const QString Who = u"Dispatcher Dan"_s;

// What the zone picker is told when it is shown: -1 for not shown, 0 for Cancel, else the
// count chosen before OK.
constexpr int PickerNotShown = -1;
// Any positive value is passed to SetZones as the count chosen before OK.
constexpr int PickerCancelled = 0;

// The zone picker as the job showed it.
struct TPickerSeen {
    // Filled from the form's origin and destination edits and from the zones combo's current text,
    // so the calculateZones slot can check what the job put into the dialog.
    QString Origin;
    QString Destination;
    QString Zones;
};

} // namespace

// One server and one admin connection serve every slot, set up once in initTestCase; the scripted
// prompts and the zone picker are rebuilt before each slot, so answers and shown prompts never
// carry over between rows.
class TestPricing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void areaZone_data();
    void areaZone();
    void calculateZones_data();
    void calculateZones();
    void zoneTimeFrame_data();
    void zoneTimeFrame();
    void exceptionLookups_data();
    void exceptionLookups();
    void calculateCharge_data();
    void calculateCharge();
    void statementsQuoteTheirValues_data();
    void statementsQuoteTheirValues();
    void failedExceptionLookupIsShown_data();
    void failedExceptionLookupIsShown();

private:
    // Builds a job wired to the given connection, the shared scripted prompts and the picker; an
    // empty customer leaves the job's customer unloaded.
    std::unique_ptr<TBaseJob> MakeJob(TDBConnection& connection, const QString& customer);

    TTestServer FServer;
    TDBConnection FConnection;
    // Recreated in init, so Shown() and PendingAnswers() only reflect the current row.
    std::unique_ptr<TScriptedPrompts> FPrompts;
    // The picker the booking screens give their jobs.
    std::unique_ptr<TZonePickerDialog> FZonePicker;
};

void TestPricing::initTestCase()
{
    // The pricing tables go into the database before the server starts, so every slot reads the
    // same reference data.
    FServer.Prepare(JobsFixture::AddPricingTables);
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
    QVERIFY(LogOnAdmin(FConnection, FServer));
}

void TestPricing::init()
{
    FPrompts = std::make_unique<TScriptedPrompts>();
    // The picker is built on the current prompts, so the dialog it opens is answered by whatever
    // the row scripted with AnswerDialog.
    FZonePicker = std::make_unique<TZonePickerDialog>(*FPrompts);
}

void TestPricing::cleanup()
{
    // The picker is dropped before the prompts, since it was built on *FPrompts.
    FZonePicker.reset();
    FPrompts.reset();
}

std::unique_ptr<TBaseJob> TestPricing::MakeJob(TDBConnection& connection, const QString& customer)
{
    // The lambda gives the job Who as its user name; the context holds the prompts the job reports
    // warnings and errors through.
    auto job = std::make_unique<TBaseJob>(TRecordContext{*FPrompts, [] { return Who; }});
    job->SetConnection(&connection);
    // A plain pointer: the job does not own the picker, which lives until cleanup and so outlives
    // each job made in a slot.
    job->ZonePicker = FZonePicker.get();
    // qFatal stops the whole run, not just the row, because a missing customer means the fixture
    // itself is broken.
    if (!customer.isEmpty() && !job->Customer->LoadById(customer))
        qFatal("customer %s did not load", qPrintable(customer));
    return job;
}

void TestPricing::areaZone_data()
{
    QTest::addColumn<QString>("area");
    QTest::addColumn<int>("zone");
    QTest::newRow("known") << u"Hills"_s << 5;
    QTest::newRow("quote in the name") << u"King's Cross"_s << 2;
    QTest::newRow("letter case does not count") << u"HARBOUR"_s << 3;
    // An area without a zone and an area with no row both give 0, so a caller cannot tell them
    // apart from the result.
    QTest::newRow("no zone") << u"Limbo"_s << 0;
    QTest::newRow("no row") << u"Atlantis"_s << 0;
}

void TestPricing::areaZone()
{
    QFETCH(QString, area);
    QFETCH(int, zone);
    const auto job = MakeJob(FConnection, {});
    QCOMPARE(job->AreaZone(area), zone);
    // The lookup leaves the job's query closed once it has its result.
    QVERIFY(!job->Query.Active());
}

void TestPricing::calculateZones_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<int>("knownOriginZone");
    QTest::addColumn<int>("knownDestinationZone");
    QTest::addColumn<int>("picker");
    QTest::addColumn<int>("zones");
    QTest::addColumn<int>("originZone");
    QTest::addColumn<int>("destinationZone");
    const int none = PickerNotShown;
    // Trailing columns are the count, then the zone numbers the job ends with; here City and
    // Harbour resolve to zones 1 and 3 and the zones row for them gives 4.
    QTest::newRow("zones row") << u"PLAIN"_s << u"City"_s << u"Harbour"_s << 0 << 0 << none << 4
                               << 1 << 3;
    // The zones row is found whichever way round it is stored, while the zone numbers follow the
    // journey's direction.
    QTest::newRow("zones row stored 5-3, journey 3-5")
        << u"PLAIN"_s << u"Harbour"_s << u"Hills"_s << 0 << 0 << none << 6 << 3 << 5;
    QTest::newRow("zones row stored 5-3, journey 5-3")
        << u"PLAIN"_s << u"Hills"_s << u"Harbour"_s << 0 << 0 << none << 6 << 5 << 3;
    // A customer's zone exception sets the count directly, and both zone numbers stay 0 because
    // the areas are not looked up.
    QTest::newRow("zone exception as stored")
        << u"ZEX"_s << u"Hills"_s << u"City"_s << 0 << 0 << none << 9 << 0 << 0;
    QTest::newRow("zone exception, reverse journey")
        << u"ZEX"_s << u"City"_s << u"Hills"_s << 0 << 0 << none << 9 << 0 << 0;
    QTest::newRow("quotes, zone exception")
        << u"O'Brien"_s << u"King's Cross"_s << u"St Mary's"_s << 0 << 0 << none << 7 << 0 << 0;
    QTest::newRow("quotes, zones row")
        << u"PLAIN"_s << u"King's Cross"_s << u"St Mary's"_s << 0 << 0 << none << 5 << 2 << 4;
    // With zones 5 and 3 already known, City and Harbour are not looked up, so the count is 6, the
    // row for 5-3, not the 4 of 1-3.
    QTest::newRow("known zone numbers are not looked up")
        << u"PLAIN"_s << u"City"_s << u"Harbour"_s << 5 << 3 << none << 6 << 5 << 3;
    // Even after Cancel the count does not stay at the previous 11; the row expects 15, with zones
    // 1 and 7 already set.
    QTest::newRow("no route, picker cancelled")
        << u"PLAIN"_s << u"City"_s << u"Outback"_s << 0 << 0 << PickerCancelled << 15 << 1 << 7;
    // ZEX's exception for City-Hills is not used for PLAIN, so PLAIN falls through to the picker.
    QTest::newRow("another customer's exception, picker cancelled")
        << u"PLAIN"_s << u"City"_s << u"Hills"_s << 0 << 0 << PickerCancelled << 15 << 1 << 5;
    // The count chosen in the picker becomes the job's count and the result.
    QTest::newRow("no route, picker confirmed")
        << u"PLAIN"_s << u"City"_s << u"Outback"_s << 0 << 0 << 8 << 8 << 1 << 7;
    // Limbo has no zone, so the picker is shown without the destination being looked up and both
    // zone numbers stay 0.
    QTest::newRow("origin without zone: destination not looked up")
        << u"PLAIN"_s << u"Limbo"_s << u"City"_s << 0 << 0 << 2 << 2 << 0 << 0;
    // The origin's zone 1 is kept while the unknown destination leaves 0.
    QTest::newRow("unknown destination")
        << u"PLAIN"_s << u"City"_s << u"Atlantis"_s << 0 << 0 << 3 << 3 << 1 << 0;
    // Without an area, no picker is shown and the count becomes 0.
    QTest::newRow("no origin area")
        << u"PLAIN"_s << QString() << u"City"_s << 0 << 0 << none << 0 << 0 << 0;
    QTest::newRow("no destination area")
        << u"PLAIN"_s << u"City"_s << QString() << 0 << 0 << none << 0 << 0 << 0;
}

// The previous count (11) is what the picker starts with; a route without an area runs no
// statement at all.
void TestPricing::calculateZones()
{
    QFETCH(QString, customer);
    QFETCH(QString, origin);
    QFETCH(QString, destination);
    QFETCH(int, knownOriginZone);
    QFETCH(int, knownDestinationZone);
    QFETCH(int, picker);
    QFETCH(int, zones);
    QFETCH(int, originZone);
    QFETCH(int, destinationZone);
    const auto job = MakeJob(FConnection, customer);
    job->OriginArea = origin;
    job->DestinationArea = destination;
    job->OriginZone = knownOriginZone;
    job->DestinationZone = knownDestinationZone;
    // Stale count the picker must show when it opens; compared as the text u"11" below.
    job->Zones = 11;
    TPickerSeen seen;
    // Only rows that expect the picker script an answer; if a dialog appears unscripted, the
    // Shown() checks below catch it.
    if (picker != PickerNotShown)
        FPrompts->AnswerDialog<TZoneSelectForm>([&seen, picker](TZoneSelectForm& form) {
            seen = {form.edOriginArea->text(), form.edDestinationArea->text(),
                    form.edZones->currentText()};
            // Cancel is returned before SetZones, so a cancelled picker never gets a count.
            if (picker == PickerCancelled)
                return int(QDialog::Rejected);
            form.SetZones(picker);
            return int(QDialog::Accepted);
        });

    QCOMPARE(job->CalculateZones(), zones);

    QCOMPARE(job->Zones, zones);
    QCOMPARE(job->OriginZone, originZone);
    QCOMPARE(job->DestinationZone, destinationZone);
    // Every scripted answer has been used, so a row that expects the picker fails if it was never
    // opened.
    QCOMPARE(FPrompts->PendingAnswers(), 0);
    if (picker != PickerNotShown) {
        QCOMPARE(FPrompts->Shown().size(), 1);
        QCOMPARE(seen.Origin, origin);
        QCOMPARE(seen.Destination, destination);
        QCOMPARE(seen.Zones, u"11"_s);
    } else {
        QVERIFY(FPrompts->Shown().isEmpty());
    }
    // An empty area means no statement was run at all, so the job's query holds no SQL.
    if (origin.isEmpty() || destination.isEmpty())
        QVERIFY(job->Query.Sql().isEmpty());
}

void TestPricing::zoneTimeFrame_data()
{
    QTest::addColumn<int>("zones");
    QTest::addColumn<QString>("timeFrame");
    // Zone counts 4 and 5 have zonetime rows; a count without a row, and 0, both fall back to
    // frame b.
    QTest::newRow("zone time r") << 4 << u"r"_s;
    QTest::newRow("zone time s") << 5 << u"s"_s;
    QTest::newRow("no zone time") << 6 << u"b"_s;
    QTest::newRow("no zones") << 0 << u"b"_s;
}

void TestPricing::zoneTimeFrame()
{
    QFETCH(int, zones);
    QFETCH(QString, timeFrame);
    const auto job = MakeJob(FConnection, u"PLAIN"_s);
    job->Zones = zones;
    QCOMPARE(job->ZoneTimeFrame(), timeFrame);
}

void TestPricing::exceptionLookups_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<bool>("timeFrame"); // else the rate exception
    QTest::addColumn<bool>("flat");
    QTest::addColumn<QVariant>("rate");
    QTest::addColumn<QVariant>("redemption");
    // An invalid QVariant stands for an expected empty optional.
    const QVariant null;
    QTest::newRow("flat time frame")
        << u"FLATTF"_s << true << true << QVariant(20.0) << QVariant(11.0);
    QTest::newRow("time frame, Null redemption")
        << u"NORED"_s << true << false << QVariant(3.0) << null;
    QTest::newRow("time frame, no row") << u"PLAIN"_s << true << false << null << null;
    QTest::newRow("flat rate") << u"FLATRE"_s << false << true << QVariant(12.0) << QVariant(6.0);
    QTest::newRow("rate, Null amounts") << u"RENORATE"_s << false << true << null << null;
    QTest::newRow("rate, quote in the customer")
        << u"O'Brien"_s << false << false << QVariant(3.0) << QVariant(1.0);
    // FLATTF has a time frame exception but no rate exception for 4 zones, so the rate lookup
    // finds nothing.
    QTest::newRow("rate, no row") << u"FLATTF"_s << false << false << null << null;
}

// For time frame r and 4 zones; both outputs start from stale values.
void TestPricing::exceptionLookups()
{
    QFETCH(QString, customer);
    QFETCH(bool, timeFrame);
    QFETCH(bool, flat);
    QFETCH(QVariant, rate);
    QFETCH(QVariant, redemption);
    const auto job = MakeJob(FConnection, customer);
    job->TimeFrameID = u"r"_s;
    job->Zones = 4;
    // Both outputs start at 99, so a lookup that finds nothing must reset them to empty rather
    // than leave them alone.
    std::optional<double> foundRate = 99.0;
    std::optional<double> foundRedemption = 99.0;
    // Both lookups return whether the exception is flat and fill the two optionals.
    const bool foundFlat = timeFrame ? job->GetTimeFrameException(foundRate, foundRedemption)
                                     : job->GetRateException(foundRate, foundRedemption);
    QCOMPARE(foundFlat, flat);
    QCOMPARE(foundRate.has_value(), rate.isValid());
    QCOMPARE(foundRedemption.has_value(), redemption.isValid());
    if (foundRate)
        QCOMPARE(*foundRate, rate.toDouble());
    if (foundRedemption)
        QCOMPARE(*foundRedemption, redemption.toDouble());
    QVERIFY(FPrompts->Shown().isEmpty());
}

void TestPricing::calculateCharge_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<int>("zones");
    QTest::addColumn<QString>("timeFrame");
    QTest::addColumn<double>("billFactor");
    QTest::addColumn<double>("charge");
    QTest::addColumn<double>("redemption");
    QTest::addColumn<QString>("warning");
    // PLAIN at 4 zones in frame r with factor 1.5 prices at 15.0 and 7.2; the other rows follow
    // from this by scaling.
    QTest::newRow("customer's rates")
        << u"PLAIN"_s << 4 << u"r"_s << 1.5 << 15.0 << 7.2 << QString();
    QTest::newRow("flat rate exception")
        << u"FLATRE"_s << 4 << u"r"_s << 1.5 << 18.0 << 9.0 << QString();
    // The exception is for 4 zones only, so at 3 zones the customer's rates apply: 15.0 × 3/4 =
    // 11.25 and 7.2 × 3/4 = 5.4.
    QTest::newRow("rate exception for other zones")
        << u"FLATRE"_s << 3 << u"r"_s << 1.5 << 11.25 << 5.4 << QString();
    // A flat time frame exception gives its amounts as they are: 20.0 and 11.0, unscaled by the
    // bill factor.
    QTest::newRow("flat time frame exception")
        << u"FLATTF"_s << 4 << u"r"_s << 1.5 << 20.0 << 11.0 << QString();
    QTest::newRow("flat time frame exception, whatever the zones")
        << u"FLATTF"_s << 9 << u"r"_s << 1.5 << 20.0 << 11.0 << QString();
    // In frame s the factor 1.2 replaces 1.5: 15.0 × 1.2/1.5 = 12.0 and 7.2 × 1.2/1.5 = 5.76.
    QTest::newRow("time frame exception for another frame")
        << u"FLATTF"_s << 4 << u"s"_s << 1.2 << 12.0 << 5.76 << QString();
    QTest::newRow("per-zone time frame beats flat rate")
        << u"TFBEATS"_s << 4 << u"r"_s << 1.5 << 18.0 << 12.0 << QString();
    // O'Brien's per-zone rate exception of 3 and 1 gives 4 × 3 × 1.5 = 18.0 and 4 × 1 × 1.5 = 6.0.
    QTest::newRow("quote in the customer")
        << u"O'Brien"_s << 4 << u"r"_s << 1.5 << 18.0 << 6.0 << QString();
    // An unknown frame gives bill factor 0, so charge and redemption are 0 with no warning.
    QTest::newRow("no time frame row")
        << u"PLAIN"_s << 4 << u"x"_s << 0.0 << 0.0 << 0.0 << QString();
    // The exact warning text is part of the row; an exception with an amount missing is skipped
    // and the job priced by the next rule.
    QTest::newRow("time frame without redemption: next rule")
        << u"NORED"_s << 4 << u"r"_s << 1.5 << 18.0 << 6.0
        << u"The time frame exception of customer NORED for time frame r has a rate but no "
           "redemption; the job is priced without it."_s;
    QTest::newRow("flat time frame without rate: customer's rates")
        << u"FLATNORATE"_s << 4 << u"r"_s << 1.5 << 15.0 << 7.2
        << u"The time frame exception of customer FLATNORATE for time frame r is flat but has no "
           "rate; the job is priced without it."_s;
    QTest::newRow("rate without redemption: customer's rates")
        << u"RENORED"_s << 4 << u"r"_s << 1.5 << 15.0 << 7.2
        << u"The rate exception of customer RENORED for 4 zones has a rate but no redemption; "
           "the job is priced without it."_s;
    QTest::newRow("flat rate without rate: customer's rates")
        << u"RENORATE"_s << 4 << u"r"_s << 1.5 << 15.0 << 7.2
        << u"The rate exception of customer RENORATE for 4 zones is flat but has no rate; the "
           "job is priced without it."_s;
}

void TestPricing::calculateCharge()
{
    QFETCH(QString, customer);
    QFETCH(int, zones);
    QFETCH(QString, timeFrame);
    QFETCH(double, billFactor);
    QFETCH(double, charge);
    QFETCH(double, redemption);
    QFETCH(QString, warning);
    const auto job = MakeJob(FConnection, customer);
    job->Zones = zones;
    job->TimeFrameID = timeFrame;
    // Both outputs start at 99, so the checks show CalculateCharge overwrote them.
    job->Charge = 99;
    job->Redemption = 99;
    // The warning is scripted with its full text, so only that message is accepted.
    if (!warning.isEmpty())
        FPrompts->Expect(TPromptKind::Warning, warning);
    QCOMPARE(job->CalculateCharge(), charge);
    QCOMPARE(job->BillFactor, billFactor);
    QCOMPARE(job->Charge, charge);
    QCOMPARE(job->Redemption, redemption);
    // Exactly one prompt when a warning is expected, none otherwise.
    QCOMPARE(FPrompts->Shown().size(), warning.isEmpty() ? 0 : 1);
}

void TestPricing::statementsQuoteTheirValues_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("sql");
    // Each expected statement carries its values as SQL literals with the apostrophes doubled.
    QTest::newRow("area zone") << u"AreaZone"_s
                               << QStringList{
                                      u"select zone from area where area='King''s Cross'"_s};
    // The zone exception statement spans two lines and matches the areas in either direction.
    QTest::newRow("zone exception")
        << u"CalculateZones"_s
        << QStringList{u"select zones from zoneexception where customerid='O''Brien' and"_s,
                       u"(originarea='King''s Cross' and destinationarea='St Mary''s' or "
                       "destinationarea='King''s Cross' and originarea='St Mary''s')"_s};
    QTest::newRow("zone time") << u"ZoneTimeFrame"_s
                               << QStringList{u"select timeframeid from zonetime where zones=4"_s};
    QTest::newRow("bill factor")
        << u"LoadBillFactor"_s
        << QStringList{u"select billfactor from timeframe where timeframeid='r'"_s};
    QTest::newRow("time frame exception")
        << u"GetTimeFrameException"_s
        << QStringList{u"select tfflatrate,tfrate,tfredemption from timeframeexception where "
                       "customerid='O''Brien' and timeframeid='r'"_s};
    QTest::newRow("rate exception")
        << u"GetRateException"_s
        << QStringList{u"select reflatrate,rerate,reredemption from rateexception where "
                       "customerid='O''Brien' and zones=4"_s};
}

// The last statement each operation ran, for customer O'Brien from King's Cross to
// St Mary's, 4 zones, time frame r.
void TestPricing::statementsQuoteTheirValues()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, sql);
    const auto job = MakeJob(FConnection, u"O'Brien"_s);
    job->OriginArea = u"King's Cross"_s;
    job->DestinationArea = u"St Mary's"_s;
    job->Zones = 4;
    job->TimeFrameID = u"r"_s;
    std::optional<double> rate;
    std::optional<double> redemption;
    // Maps each row's operation name to the call that runs it; CalculateZones also checks that
    // O'Brien's zone exception gives 7.
    const QHash<QString, std::function<void()>> operations = {
        {u"AreaZone"_s, [&] { job->AreaZone(job->OriginArea); }},
        {u"CalculateZones"_s, [&] { QCOMPARE(job->CalculateZones(), 7); }},
        {u"ZoneTimeFrame"_s, [&] { job->ZoneTimeFrame(); }},
        {u"LoadBillFactor"_s, [&] { job->LoadBillFactor(); }},
        {u"GetTimeFrameException"_s, [&] { job->GetTimeFrameException(rate, redemption); }},
        {u"GetRateException"_s, [&] { job->GetRateException(rate, redemption); }},
    };
    operations.value(operation)();
    // Only the statement last held by the job's query is compared, line by line.
    QCOMPARE(job->Query.Sql(), sql);
    QVERIFY(FPrompts->Shown().isEmpty());
}

void TestPricing::failedExceptionLookupIsShown_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("brokenTable");
    QTest::addColumn<QString>("failingColumn");
    QTest::addColumn<double>("charge");
    QTest::addColumn<double>("redemption");
    // 4 zones, time frame r.
    QTest::newRow("time frame exceptions: rate exception still used")
        << u"FLATRE"_s << u"TimeFrameException"_s << u"tfflatrate"_s << 18.0 << 9.0;
    // With rate exceptions unreadable, FLATRE is priced at the customer's rates, 15.0 and 7.2.
    QTest::newRow("rate exceptions: customer's rates")
        << u"FLATRE"_s << u"RateException"_s << u"reflatrate"_s << 15.0 << 7.2;
    // The rate exception is looked up even though the per-zone time frame rule then prices.
    QTest::newRow("rate exceptions: time frame rule still prices")
        << u"TFBEATS"_s << u"RateException"_s << u"reflatrate"_s << 18.0 << 12.0;
}

// An office whose exception table cannot be read: the server's message is shown and the job
// is priced as if there were no such exception.
void TestPricing::failedExceptionLookupIsShown()
{
    QFETCH(QString, customer);
    QFETCH(QString, brokenTable);
    QFETCH(QString, failingColumn);
    QFETCH(double, charge);
    QFETCH(double, redemption);
    // Each row gets its own server with one table broken, so the shared FServer keeps its intact
    // tables.
    TTestServer server;
    server.Prepare(
        [&brokenTable](TDatabase& db) { JobsFixture::AddPricingTablesBreaking(db, brokenTable); });
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    TDBConnection connection;
    QVERIFY(LogOnAdmin(connection, server));
    const auto job = MakeJob(connection, customer);
    job->Zones = 4;
    job->TimeFrameID = u"r"_s;
    // Only the kind of prompt is scripted, since the server's wording is not fixed; the text is
    // checked below for the column name.
    FPrompts->Expect(TPromptKind::Error);
    QCOMPARE(job->CalculateCharge(), charge);
    QCOMPARE(job->Redemption, redemption);
    QCOMPARE(FPrompts->Shown().size(), 1);
    const QString shown = FPrompts->Shown().constFirst().Text;
    // The failing column's name is looked for in the shown message without regard to case.
    QVERIFY2(shown.contains(failingColumn, Qt::CaseInsensitive), qPrintable(shown));
}

QTEST_MAIN(TestPricing)
#include "tst_pricing.moc"
