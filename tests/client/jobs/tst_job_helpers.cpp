// What a job works out without the server: the full job reference, orientation codes, time
// texts, the time-frame entry, the rate rules with their warnings, the surcharges and the
// clearing of an entry.
#include "client/data/DBQueryError.h"
#include "client/framework/ListField.h"
#include "client/jobs/BaseJob.h"
#include "client/jobs/RateRule.h"
#include "client/jobs/TimeOfDay.h"
#include "protocol/DateNumber.h"
#include "tests/fixtures/ScriptedPrompts.h"

#include <QComboBox>
#include <QStandardItemModel>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// QTest data columns can only carry types registered as metatypes, so the three enums used as
// columns are declared here.
Q_DECLARE_METATYPE(TJobOrientation)
Q_DECLARE_METATYPE(TRuleFit)
Q_DECLARE_METATYPE(TRateSource)

namespace {

// The name the record context reports for the current user; after ClearJob the contact is expected
// to equal it.
const QString Who = u"Dispatcher Dan"_s;

// Turns a clock time into the DateNumber day fraction that the time helpers read and write; the
// rows treat 0.5 as noon and ignore any whole-day part.
double At(int hour, int minute, int second)
{
    return DateNumber::FromTime(QTime(hour, minute, second));
}

// A nullable amount of a table row: an invalid QVariant stands for Null.
std::optional<double> Amount(const QVariant& value)
{
    // Only an invalid QVariant becomes nullopt; a valid zero such as QVariant(0.0) stays a present
    // amount of 0.
    return value.isValid() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

} // namespace

// init builds a fresh job and prompt script for every test function and row, so no state carries
// over between rows.
class TestJobHelpers : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void fullJobRef_data();
    void fullJobRef();
    void orientationCodes_data();
    void orientationCodes();
    void timeText_data();
    void timeText();
    void readTime_data();
    void readTime();
    void findTimeFrameText_data();
    void findTimeFrameText();
    void rateRuleFit_data();
    void rateRuleFit();
    void rateProblemText_data();
    void rateProblemText();
    void surcharges_data();
    void surcharges();
    void setZonesIsTheQuickPrice();
    void clearJobResetsTheEntry();
    void newJobRefNeedsASource();

private:
    // Reset after FJob in cleanup, so the job never outlives the prompts it was built with.
    std::unique_ptr<TScriptedPrompts> FPrompts;
    std::unique_ptr<TBaseJob> FJob;
};

void TestJobHelpers::init()
{
    FPrompts = std::make_unique<TScriptedPrompts>();
    // The lambda is the job's source for the user's name, which ClearJob writes into
    // CustomerContact.
    FJob = std::make_unique<TBaseJob>(TRecordContext{*FPrompts, [] { return Who; }});
}

void TestJobHelpers::cleanup()
{
    FJob.reset();
    FPrompts.reset();
}

void TestJobHelpers::fullJobRef_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<int>("jobRef");
    QTest::addColumn<QString>("expected");
    // The number is right-aligned in three places after the ID: 7 gives two spaces, 123 fills the
    // field, and 1234 is written whole rather than cut. With no customer only the padded number
    // remains.
    QTest::newRow("one digit") << u"ACME"_s << 7 << u"ACME  7"_s;
    QTest::newRow("three digits") << u"ACME"_s << 123 << u"ACME123"_s;
    QTest::newRow("four digits written whole") << u"ACME"_s << 1234 << u"ACME1234"_s;
    QTest::newRow("quote in the id") << u"O'Brien"_s << 42 << u"O'Brien 42"_s;
    QTest::newRow("no customer") << QString() << 0 << u"  0"_s;
}

void TestJobHelpers::fullJobRef()
{
    QFETCH(QString, customer);
    QFETCH(int, jobRef);
    QFETCH(QString, expected);
    FJob->Customer->ID = customer;
    FJob->JobRef = jobRef;
    QCOMPARE(FJob->FullJobRef(), expected);
}

void TestJobHelpers::orientationCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<TJobOrientation>("orientation");
    QTest::addColumn<int>("codeBack");
    // Codes 0, 1 and 2 map one to one; any other code, negative included, falls to Neither and
    // reads back as 2.
    QTest::newRow("from") << 0 << TJobOrientation::From << 0;
    QTest::newRow("to") << 1 << TJobOrientation::To << 1;
    QTest::newRow("neither") << 2 << TJobOrientation::Neither << 2;
    QTest::newRow("unknown") << 7 << TJobOrientation::Neither << 2;
    QTest::newRow("negative") << -1 << TJobOrientation::Neither << 2;
}

void TestJobHelpers::orientationCodes()
{
    QFETCH(int, code);
    QFETCH(TJobOrientation, orientation);
    QFETCH(int, codeBack);
    // The starting orientation always differs from the expected one (To for code 0, From
    // otherwise), so each row proves that SetOrientationCode changed it.
    FJob->Orientation = code == 0 ? TJobOrientation::To : TJobOrientation::From;
    FJob->SetOrientationCode(code);
    QCOMPARE(FJob->Orientation, orientation);
    QCOMPARE(FJob->OrientationCode(), codeBack);
}

void TestJobHelpers::timeText_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<QString>("expected");
    // A zero time shows as empty text. Others use twelve-hour hh:mm:ss with lower-case am or pm,
    // so 13:05:09 becomes 01:05:09 pm. In 45000.75 only the .75 counts, which gives 06:00:00 pm.
    QTest::newRow("none") << 0.0 << QString();
    QTest::newRow("noon") << 0.5 << u"12:00:00 pm"_s;
    QTest::newRow("afternoon") << At(13, 5, 9) << u"01:05:09 pm"_s;
    QTest::newRow("just after midnight") << At(0, 0, 1) << u"12:00:01 am"_s;
    QTest::newRow("morning") << At(9, 30, 0) << u"09:30:00 am"_s;
    QTest::newRow("date part ignored") << 45000.75 << u"06:00:00 pm"_s;
}

void TestJobHelpers::timeText()
{
    QFETCH(double, time);
    QFETCH(QString, expected);
    QCOMPARE(TimeOfDay::TimeText(time), expected);
}

void TestJobHelpers::readTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    // Empty or blank text, text that is not a time and out-of-range hours all read as 0. Midnight
    // also reads as 0, so it cannot be told apart from no time.
    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("blanks") << u"   "_s << 0.0;
    QTest::newRow("as shown") << u"01:05:09 pm"_s << At(13, 5, 9);
    // The am/pm marker is read without regard to case, seconds may be left out, and plain 24-hour
    // text is accepted.
    QTest::newRow("upper case") << u"01:05:09 PM"_s << At(13, 5, 9);
    QTest::newRow("no seconds") << u"1:05 pm"_s << At(13, 5, 0);
    QTest::newRow("24 hours") << u"13:05:09"_s << At(13, 5, 9);
    QTest::newRow("24 hours, no seconds") << u"7:45"_s << At(7, 45, 0);
    QTest::newRow("midnight") << u"12:00:00 am"_s << 0.0;
    QTest::newRow("not a time") << u"soon"_s << 0.0;
    QTest::newRow("out of range") << u"25:00"_s << 0.0;
}

void TestJobHelpers::readTime()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    const double time = TimeOfDay::ReadTime(text);
    QCOMPARE(time, expected);
    // For every non-zero result, writing the time out with TimeText and reading it back must give
    // the same number.
    if (time != 0)
        QCOMPARE(TimeOfDay::ReadTime(TimeOfDay::TimeText(time)), time);
}

void TestJobHelpers::findTimeFrameText_data()
{
    QTest::addColumn<QString>("timeFrameId");
    QTest::addColumn<QString>("expected");
    // The first entry with a matching key wins, so "s" gives Standard, not Standard again. Keys
    // are compared with case, so "B" finds nothing. An empty ID does not pick the keyless last
    // entry.
    QTest::newRow("first entry") << u"r"_s << u"Rush"_s;
    QTest::newRow("first of two with the key") << u"s"_s << u"Standard"_s;
    QTest::newRow("key differs in case") << u"B"_s << QString();
    QTest::newRow("no entry") << u"x"_s << QString();
    QTest::newRow("no time frame") << QString() << QString();
}

// The entries are laid out as FillList lays them: the key as TListField beside the text; the
// last entry carries none.
void TestJobHelpers::findTimeFrameText()
{
    QFETCH(QString, timeFrameId);
    QFETCH(QString, expected);
    const QList<std::pair<QString, QString>> entries = {{u"r"_s, u"Rush"_s},
                                                        {u"s"_s, u"Standard"_s},
                                                        {u"b"_s, u"Budget"_s},
                                                        {u"s"_s, u"Standard again"_s}};
    // The same entries are built twice: in the combo box the key is the item's user data, and in
    // the standard model it sits under TListField::Role. FindTimeFrameText must give the same
    // answer for both models.
    QComboBox list;
    QStandardItemModel items;
    for (const auto& [key, text] : entries) {
        list.addItem(text, key);
        auto* item = new QStandardItem(text);
        item->setData(key, TListField::Role);
        items.appendRow(item);
    }
    // The keyless entry is added to both models, so a lookup must skip an entry that has no key.
    list.addItem(u"No key"_s);
    items.appendRow(new QStandardItem(u"No key"_s));
    FJob->TimeFrameID = timeFrameId;
    QCOMPARE(FJob->FindTimeFrameText(*list.model()), expected);
    QCOMPARE(FJob->FindTimeFrameText(items), expected);
}

void TestJobHelpers::rateRuleFit_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<bool>("flat");
    QTest::addColumn<QVariant>("rate");
    QTest::addColumn<QVariant>("redemption");
    QTest::addColumn<TRuleFit>("fit");
    QTest::addColumn<double>("charge");
    QTest::addColumn<double>("redemptionAmount");
    // A default QVariant is invalid, so Amount reads it as a Null column.
    const QVariant null;
    // Four zones, bill factor 1.5.
    QTest::newRow("flat frame: taken as it is")
        << 0 << true << QVariant(20.0) << QVariant(11.0) << TRuleFit::Applies << 20.0 << 11.0;
    // The flat-frame rule needs the flat flag; without it the rule does not apply at all.
    QTest::newRow("flat frame: not flat")
        << 0 << false << QVariant(20.0) << QVariant(11.0) << TRuleFit::NotApplicable << 0.0 << 0.0;
    // A missing rate on a flat row is reported as FlatWithoutRate even when the redemption is
    // missing too, so that check comes first.
    QTest::newRow("flat frame: no rate")
        << 0 << true << null << QVariant(11.0) << TRuleFit::FlatWithoutRate << 0.0 << 0.0;
    QTest::newRow("flat frame: nothing at all")
        << 0 << true << null << null << TRuleFit::FlatWithoutRate << 0.0 << 0.0;
    QTest::newRow("flat frame: no redemption")
        << 0 << true << QVariant(20.0) << null << TRuleFit::RateWithoutRedemption << 0.0 << 0.0;
    // Per zone: 3 × 4 zones × 1.5 = 18 and 2 × 4 × 1.5 = 12.
    QTest::newRow("frame per zone")
        << 1 << false << QVariant(3.0) << QVariant(2.0) << TRuleFit::Applies << 18.0 << 12.0;
    // Unlike the flat rules, a per-zone row with no rate is simply not applicable rather than a
    // problem.
    QTest::newRow("frame per zone: no rate")
        << 1 << false << null << QVariant(2.0) << TRuleFit::NotApplicable << 0.0 << 0.0;
    QTest::newRow("frame per zone: no redemption")
        << 1 << false << QVariant(3.0) << null << TRuleFit::RateWithoutRedemption << 0.0 << 0.0;
    // Flat rate: the zones are ignored and only the bill factor applies, so 12 × 1.5 = 18 and 6 ×
    // 1.5 = 9.
    QTest::newRow("flat rate: by the bill factor")
        << 2 << true << QVariant(12.0) << QVariant(6.0) << TRuleFit::Applies << 18.0 << 9.0;
    QTest::newRow("flat rate: no rate")
        << 2 << true << null << null << TRuleFit::FlatWithoutRate << 0.0 << 0.0;
    // 3 × 4 × 1.5 = 18 and 1 × 4 × 1.5 = 6.
    QTest::newRow("rate per zone")
        << 3 << false << QVariant(3.0) << QVariant(1.0) << TRuleFit::Applies << 18.0 << 6.0;
    QTest::newRow("rate per zone: no redemption")
        << 3 << false << QVariant(3.0) << null << TRuleFit::RateWithoutRedemption << 0.0 << 0.0;
    // Customer rule: 2.5 × 4 × 1.5 = 15 and 1.2 × 4 × 1.5 = 7.2.
    QTest::newRow("customer") << 4 << false << QVariant(2.5) << QVariant(1.2) << TRuleFit::Applies
                              << 15.0 << 7.2;
}

void TestJobHelpers::rateRuleFit()
{
    QFETCH(int, rule);
    QFETCH(bool, flat);
    QFETCH(QVariant, rate);
    QFETCH(QVariant, redemption);
    QFETCH(TRuleFit, fit);
    QFETCH(double, charge);
    QFETCH(double, redemptionAmount);
    // The row's number indexes the list that RateRules returns, in the order named by the rows:
    // flat frame, frame per zone, flat rate, rate per zone, customer.
    const TRateRule& theRule = RateRules().at(static_cast<std::size_t>(rule));
    const TRateException found{flat, Amount(rate), Amount(redemption)};
    QCOMPARE(theRule.Fit(found), fit);
    // The amounts are only checked when the rule applies, because only then are both rate and
    // redemption present to dereference.
    if (fit == TRuleFit::Applies) {
        QCOMPARE(theRule.Amount(*found.Rate, 4, 1.5), charge);
        QCOMPARE(theRule.Amount(*found.Redemption, 4, 1.5), redemptionAmount);
    }
}

void TestJobHelpers::rateProblemText_data()
{
    QTest::addColumn<TRateSource>("source");
    QTest::addColumn<TRuleFit>("problem");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // The warning names the kind of exception, the customer and the key, which is written as "time
    // frame r" or "4 zones". It then gives the problem and ends with the same closing phrase.
    QTest::newRow("frame, no redemption")
        << TRateSource::TimeFrameException << TRuleFit::RateWithoutRedemption << u"r"_s
        << u"The time frame exception of customer O'Brien for time frame r has a rate but no "
           "redemption; the job is priced without it."_s;
    QTest::newRow("frame, flat without rate")
        << TRateSource::TimeFrameException << TRuleFit::FlatWithoutRate << u"r"_s
        << u"The time frame exception of customer O'Brien for time frame r is flat but has no "
           "rate; the job is priced without it."_s;
    QTest::newRow("rate, no redemption")
        << TRateSource::RateException << TRuleFit::RateWithoutRedemption << u"4"_s
        << u"The rate exception of customer O'Brien for 4 zones has a rate but no redemption; "
           "the job is priced without it."_s;
    QTest::newRow("rate, flat without rate")
        << TRateSource::RateException << TRuleFit::FlatWithoutRate << u"4"_s
        << u"The rate exception of customer O'Brien for 4 zones is flat but has no rate; the "
           "job is priced without it."_s;
}

void TestJobHelpers::rateProblemText()
{
    QFETCH(TRateSource, source);
    QFETCH(TRuleFit, problem);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(RateProblemText(source, problem, u"O'Brien"_s, key), expected);
}

void TestJobHelpers::surcharges_data()
{
    QTest::addColumn<bool>("callOut");
    QTest::addColumn<bool>("vanHire");
    QTest::addColumn<double>("weight");
    QTest::addColumn<double>("weightLimit");
    QTest::addColumn<double>("callOutCharge");
    QTest::addColumn<double>("vanHireCharge");
    QTest::addColumn<double>("weightCharge");
    // WeightCharge 2 per WeightLimit kilograms over 25; Charge 15.
    QTest::newRow("nothing") << false << false << 0.0 << 5.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("call-out") << true << false << 0.0 << 5.0 << 4.5 << 0.0 << 0.0;
    QTest::newRow("van hire") << false << true << 0.0 << 5.0 << 0.0 << 10.0 << 0.0;
    QTest::newRow("free weight") << false << false << 25.0 << 5.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("five over") << false << false << 30.0 << 5.0 << 0.0 << 0.0 << 2.0;
    QTest::newRow("fractional") << false << false << 27.5 << 5.0 << 0.0 << 0.0 << 1.0;
    QTest::newRow("no weight limit") << false << false << 30.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("everything") << true << true << 35.0 << 5.0 << 4.5 << 10.0 << 4.0;
}

void TestJobHelpers::surcharges()
{
    QFETCH(bool, callOut);
    QFETCH(bool, vanHire);
    QFETCH(double, weight);
    QFETCH(double, weightLimit);
    QFETCH(double, callOutCharge);
    QFETCH(double, vanHireCharge);
    QFETCH(double, weightCharge);
    FJob->Customer->WeightCharge = 2;
    FJob->Customer->WeightLimit = weightLimit;
    FJob->Charge = 15;
    // Set, then the values under test: a cleared flag must also clear its charge.
    FJob->SetCallOut(true);
    FJob->SetVanHire(true);
    FJob->SetWeight(50);
    FJob->SetCallOut(callOut);
    FJob->SetVanHire(vanHire);
    FJob->SetWeight(weight);
    QCOMPARE(FJob->CallOut, callOut);
    QCOMPARE(FJob->VanHire, vanHire);
    QCOMPARE(FJob->Weight, weight);
    QCOMPARE(FJob->CallOutCharge, callOutCharge);
    QCOMPARE(FJob->VanHireCharge, vanHireCharge);
    QCOMPARE(FJob->WeightCharge, weightCharge);
    // The total is the three surcharges plus the base Charge of 15.
    QCOMPARE(FJob->TotalCost(), weightCharge + callOutCharge + vanHireCharge + 15.0);
}

void TestJobHelpers::setZonesIsTheQuickPrice()
{
    FJob->Customer->ZoneRate = 2.5;
    FJob->BillFactor = 1.5;
    FJob->Redemption = 3;
    // The quick price is ZoneRate × zones, 2.5 × 3 = 7.5. The bill factor of 1.5 is not applied,
    // and the redemption is left at 3.
    FJob->SetZones(3);
    QCOMPARE(FJob->Zones, 3);
    QCOMPARE(FJob->Charge, 7.5);
    QCOMPARE(FJob->Redemption, 3.0);
}

// Everything of the entry goes; the pricing state stays for the next calculation.
void TestJobHelpers::clearJobResetsTheEntry()
{
    TBaseJob& job = *FJob;
    for (QString* text :
         {&job.CustomerContact, &job.TimeFrameID, &job.CustomerRef, &job.CustomerRef2,
          &job.OriginAddress, &job.OriginArea, &job.DestinationAddress, &job.DestinationArea,
          &job.Notes, &job.SignedFor, &job.DriverInvoice, &job.CustomerInvoice})
        *text = u"old"_s;
    // The chained assignment sets all four flags to true.
    job.NewOriginAddress = job.NewDestinationAddress = job.NewReference = job.Cancelled = true;
    job.TimeCancelled = job.TimeOut = job.TimeAcknowledged = job.TimeDelivered = 0.25;
    job.SetCallOut(true);
    job.SetVanHire(true);
    job.Customer->WeightLimit = 5;
    job.Customer->WeightCharge = 2;
    job.SetWeight(30);
    job.JobRef = 12;
    job.DateIn = 1000.5;
    job.Customer->ID = u"ACME"_s;
    job.Driver->SetDriverID(u"D1"_s);
    job.Orientation = TJobOrientation::Neither;
    job.Redemption = 4;
    job.TableName = u"DispatchesOld"_s;
    job.Status = TJobStatus::Delivered;
    job.Zones = 4;
    job.Charge = 15;
    job.BillFactor = 1.5;
    job.OriginZone = 1;
    job.DestinationZone = 3;

    // The current time is read on both sides of ClearJob, so the new date-in stamp must fall
    // between the two readings.
    const double before = DateNumber::FromDateTime(QDateTime::currentDateTime());
    job.ClearJob();
    const double after = DateNumber::FromDateTime(QDateTime::currentDateTime());

    for (const QString* text :
         {&job.TimeFrameID, &job.CustomerRef, &job.CustomerRef2, &job.OriginAddress,
          &job.OriginArea, &job.DestinationAddress, &job.DestinationArea, &job.Notes,
          &job.SignedFor, &job.DriverInvoice, &job.CustomerInvoice})
        QVERIFY(text->isEmpty());
    // The contact is not emptied but filled with the user's name from the record context.
    QCOMPARE(job.CustomerContact, Who);
    QVERIFY(!job.NewOriginAddress && !job.NewDestinationAddress && !job.NewReference);
    QVERIFY(!job.Cancelled && !job.CallOut && !job.VanHire);
    QCOMPARE(job.TimeCancelled + job.TimeOut + job.TimeAcknowledged + job.TimeDelivered, 0.0);
    QCOMPARE(job.CallOutCharge + job.VanHireCharge + job.WeightCharge + job.Weight, 0.0);
    QCOMPARE(job.JobRef, 0);
    // One second as a fraction of a day gives slack for rounding in the stamp at both ends.
    const double second = 1.0 / 86400;
    QVERIFY(job.DateIn + job.TimeIn >= before - second);
    QVERIFY(job.DateIn + job.TimeIn <= after + second);
    // The stamp is split so that DateIn holds only the whole day and TimeIn holds the fraction
    // within it.
    QCOMPARE(job.DateIn, std::floor(job.DateIn));
    QVERIFY(job.TimeIn > 0 && job.TimeIn < 1);
    QVERIFY(job.Customer->ID.isEmpty());
    QVERIFY(job.Driver->DriverID().isEmpty());
    QCOMPARE(job.Orientation, TJobOrientation::From);
    QCOMPARE(job.Redemption, 0.0);
    // The table name and status go back to today's table and Pending.
    QCOMPARE(job.TableName, u"DispatchesToday"_s);
    QCOMPARE(job.Status, TJobStatus::Pending);
    // Zones, Charge, BillFactor and both zones keep the values set before the call.
    QCOMPARE(job.Zones, 4);
    QCOMPARE(job.Charge, 15.0);
    QCOMPARE(job.BillFactor, 1.5);
    QCOMPARE(job.OriginZone, 1);
    QCOMPARE(job.DestinationZone, 3);
}

void TestJobHelpers::newJobRefNeedsASource()
{
    FJob->JobRef = 5;
    // This job was built only from the prompts and a user-name callback. NewJobRef throws TDBError
    // and leaves the reference at 5.
    QVERIFY_THROWS_EXCEPTION(TDBError, FJob->NewJobRef());
    QCOMPARE(FJob->JobRef, 5);
}

// The moc output is included because the Q_OBJECT test class is declared in this source file.
QTEST_MAIN(TestJobHelpers)
#include "tst_job_helpers.moc"
