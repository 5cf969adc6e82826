// The charge calculation of a job: zones, time frame, bill factor, the customer's exceptions
// and the surcharges.
#include "client/jobs/BaseJob.h"

#include "client/data/SqlQuote.h"
#include "client/data/user/UserPrompts.h"
#include "client/jobs/ZonePicker.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Keeps a Null amount apart from a stored 0, so a rule can tell a missing amount from a zero one.
std::optional<double> NullableAmount(const TDBField& field)
{
    if (field.IsNull())
        return std::nullopt;
    return field.AsFloat();
}

} // namespace

TValue TBaseJob::FirstValue(const QStringList& sql)
{
    // Closing before and after leaves Query free for the next lookup. An empty result gives a Null
    // TValue, which the callers read as 0 or an empty string.
    Query.Close();
    Query.SetSql(sql);
    Query.Open();
    const TValue value = Query.IsEmpty() ? TValue() : Query.Field(0).Value();
    Query.Close();
    return value;
}

int TBaseJob::AreaZone(const QString& area)
{
    return static_cast<int>(
        FirstValue({u"select zone from area where area=%1"_s.arg(QuotedSql(area))}).AsInteger());
}

int TBaseJob::CalculateZones()
{
    // Kept so the zone picker can offer the earlier count.
    const int previous = Zones;
    // Reset first, so a missing area leaves Zones at 0 as well as returning it.
    Zones = 0;
    if (OriginArea.isEmpty() || DestinationArea.isEmpty())
        return 0;
    // A customer's zone exception matches the route in either direction.
    Zones = static_cast<int>(
        FirstValue({u"select zones from zoneexception where customerid=%1 and"_s.arg(
                        QuotedSql(Customer->CustomerID())),
                    u"(originarea=%1 and destinationarea=%2 or destinationarea=%3 and "
                    "originarea=%4)"_s.arg(QuotedSql(OriginArea), QuotedSql(DestinationArea),
                                           QuotedSql(OriginArea), QuotedSql(DestinationArea))})
            .AsInteger());
    if (Zones == 0) {
        // Zone numbers are looked up only while they are 0. The destination is looked up only once
        // the origin has a zone.
        if (OriginZone == 0)
            OriginZone = AreaZone(OriginArea);
        if (OriginZone > 0 && DestinationZone == 0)
            DestinationZone = AreaZone(DestinationArea);
        // The zones table is also matched in either direction of the route.
        if (OriginZone > 0 && DestinationZone > 0)
            Zones = static_cast<int>(
                FirstValue(
                    {u"select zones from zones where (origin=%1 and destination=%2)"_s
                         .arg(OriginZone)
                         .arg(DestinationZone),
                     u"or (origin=%1 and destination=%2)"_s.arg(DestinationZone).arg(OriginZone)})
                    .AsInteger());
    }
    // Falls back to the picker when every lookup gave 0.
    if (Zones == 0)
        Zones = AskZones(previous);
    return Zones;
}

int TBaseJob::AskZones(int previous)
{
    const std::optional<int> chosen =
        ZonePicker ? ZonePicker->PickZones(OriginArea, DestinationArea, previous) : std::nullopt;
    return chosen.value_or(ZonesWhenNotChosen);
}

QString TBaseJob::ZoneTimeFrame()
{
    const QString timeFrame =
        FirstValue({u"select timeframeid from zonetime where zones=%1"_s.arg(Zones)}).AsString();
    // No row, or an empty id, gives DefaultTimeFrameID.
    return timeFrame.isEmpty() ? DefaultTimeFrameID() : timeFrame;
}

double TBaseJob::LoadBillFactor()
{
    // A time frame with no row leaves BillFactor at 0.
    BillFactor = FirstValue({u"select billfactor from timeframe where timeframeid=%1"_s.arg(
                                QuotedSql(TimeFrameID))})
                     .AsFloat();
    return BillFactor;
}

TRateException TBaseJob::LookUpException(const QStringList& sql)
{
    // A failure is shown and returns a default TRateException, so a broken lookup counts as no
    // exception.
    try {
        Query.Close();
        Query.SetSql(sql);
        Query.Open();
        TRateException found;
        // Columns are read in the order both SQL builders select them: the flat flag, the rate,
        // the redemption.
        if (!Query.IsEmpty()) {
            found.Flat = Query.Field(0).AsBoolean();
            found.Rate = NullableAmount(Query.Field(1));
            found.Redemption = NullableAmount(Query.Field(2));
        }
        Query.Close();
        return found;
    } catch (const std::exception& failure) {
        ShowError(failure);
    }
    return {};
}

QStringList TBaseJob::TimeFrameExceptionSql() const
{
    return {u"select tfflatrate,tfrate,tfredemption from timeframeexception where customerid=%1 "
            "and timeframeid=%2"_s.arg(QuotedSql(Customer->CustomerID()), QuotedSql(TimeFrameID))};
}

QStringList TBaseJob::RateExceptionSql() const
{
    return {u"select reflatrate,rerate,reredemption from rateexception where customerid=%1 and "
            "zones=%2"_s.arg(QuotedSql(Customer->CustomerID()), QString::number(Zones))};
}

bool TBaseJob::GetTimeFrameException(std::optional<double>& rate, std::optional<double>& redemption)
{
    const TRateException found = LookUpException(TimeFrameExceptionSql());
    rate = found.Rate;
    redemption = found.Redemption;
    return found.Flat;
}

bool TBaseJob::GetRateException(std::optional<double>& rate, std::optional<double>& redemption)
{
    const TRateException found = LookUpException(RateExceptionSql());
    rate = found.Rate;
    redemption = found.Redemption;
    return found.Flat;
}

QString TBaseJob::ExceptionKey(TRateSource source) const
{
    // Names the exception in the warning: the time frame id, or the zone count written as a
    // number.
    return source == TRateSource::TimeFrameException ? TimeFrameID : QString::number(Zones);
}

bool TBaseJob::Settle(const TRateRule& rule, TRateException& found)
{
    // Three outcomes: not applicable lets the next rule try, applies prices the job, and any other
    // fit is a problem to report.
    const TRuleFit fit = rule.Fit(found);
    if (fit == TRuleFit::NotApplicable)
        return false;
    if (fit != TRuleFit::Applies) {
        Prompts().Warning(
            RateProblemText(rule.Source, fit, Customer->CustomerID(), ExceptionKey(rule.Source)));
        // Clearing the exception stops a later rule with the same source from using the incomplete
        // amounts.
        found = {};
        return false;
    }
    // Amount combines the exception's figure with Zones and BillFactor. Redemption is worked out
    // the same way.
    Charge = rule.Amount(*found.Rate, Zones, BillFactor);
    Redemption = rule.Amount(*found.Redemption, Zones, BillFactor);
    return true;
}

// The rate exception is looked up whenever the flat time-frame rule does not settle the
// price, even when the per-zone time-frame rule then does.
void TBaseJob::ApplyRates()
{
    // One slot for each rate source, indexed by the source's numeric value.
    std::array<TRateException, 3> found;
    const auto at = [&found](TRateSource source) -> TRateException& {
        return found[static_cast<std::size_t>(source)];
    };
    const auto& rules = RateRules();
    at(TRateSource::TimeFrameException) = LookUpException(TimeFrameExceptionSql());
    // The first rule is settled on its own, before the rate exception is looked up.
    if (Settle(rules.front(), at(TRateSource::TimeFrameException)))
        return;
    at(TRateSource::RateException) = LookUpException(RateExceptionSql());
    // The customer's own zone rate and redemption fill the third slot, with the flat flag false.
    at(TRateSource::Customer) = {false, Customer->ZoneRate, Customer->ZoneRedemption};
    // The remaining rules are tried in order and the first to settle wins. If none does, Charge
    // and Redemption keep their previous values.
    for (std::size_t i = 1; i < rules.size(); ++i)
        if (Settle(rules[i], at(rules[i].Source)))
            return;
}

double TBaseJob::CalculateCharge()
{
    // The bill factor must be loaded first because rule amounts use it.
    LoadBillFactor();
    ApplyRates();
    return Charge;
}

void TBaseJob::SetZones(int count)
{
    Zones = count;
    // For example, 3 zones at a ZoneRate of 5 give a Charge of 15.
    Charge = count * Customer->ZoneRate;
}

void TBaseJob::SetCallOut(bool callOut)
{
    CallOut = callOut;
    CallOutCharge = callOut ? DefaultCallOutCharge : 0;
}

void TBaseJob::SetVanHire(bool vanHire)
{
    VanHire = vanHire;
    VanHireCharge = vanHire ? DefaultVanHireCharge : 0;
}

// The customer's WeightCharge prices every WeightLimit kilograms over the free weight.
void TBaseJob::SetWeight(double kilograms)
{
    Weight = kilograms;
    // For example, a WeightCharge of 2 per WeightLimit of 10 kg at 45 kg gives 2 / 10 × 20 = 4. A
    // WeightLimit of 0 gives no charge rather than a division by zero.
    if (kilograms > FreeWeight && Customer->WeightLimit != 0)
        WeightCharge = Customer->WeightCharge / Customer->WeightLimit * (kilograms - FreeWeight);
    else
        WeightCharge = 0;
}

double TBaseJob::TotalCost() const
{
    // The surcharges plus Charge. Redemption is not part of the total.
    return WeightCharge + CallOutCharge + VanHireCharge + Charge;
}
