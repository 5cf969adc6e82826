/*
 * Holds the pricing rules and works out what one rule gives. Fit judges a rule against what an
 * exception lookup found: it either applies, does not apply, or names the amount that is missing.
 * Amount then forms the charge or the redemption from that rule's flags. RateRules fixes the order
 * in which rules are tried, and RateProblemText words the warning for the two incomplete cases.
 */
#include "client/jobs/RateRule.h"

using namespace Qt::Literals::StringLiterals;

TRuleFit TRateRule::Fit(const TRateException& found) const
{
    // A flat-flag rule is keyed on Flat and any other rule on the presence of a Rate. So Flat set
    // with no Rate gives FlatWithoutRate, and no Flat with no Rate gives NotApplicable.
    const bool applies = OnFlatFlag ? found.Flat : found.Rate.has_value();
    if (!applies)
        return TRuleFit::NotApplicable;
    if (!found.Rate)
        return TRuleFit::FlatWithoutRate;
    if (!found.Redemption)
        return TRuleFit::RateWithoutRedemption;
    return TRuleFit::Applies;
}

double TRateRule::Amount(double rate, int zones, double billFactor) const
{
    // For example, PerZone with a rate of 4.5 over 3 zones gives 13.5, and a bill factor of 1.2
    // then makes it 16.2.
    double amount = PerZone ? zones * rate : rate;
    if (ByBillFactor)
        amount *= billFactor;
    return amount;
}

// Each entry lists Source, OnFlatFlag, PerZone and ByBillFactor, in that order. The first entry
// therefore takes a flat time-frame rate with neither the zones nor the bill factor applied.
const std::array<TRateRule, 5>& RateRules()
{
    using S = TRateSource;
    // A flat time-frame rate is the price as it stands; a flat rate exception still follows
    // the urgency.
    static const std::array<TRateRule, 5> rules = {{
        {S::TimeFrameException, true, false, false},
        {S::TimeFrameException, false, true, true},
        {S::RateException, true, false, true},
        {S::RateException, false, true, true},
        {S::Customer, false, true, true},
    }};
    return rules;
}

QString RateProblemText(TRateSource source, TRuleFit problem, const QString& customerId,
                        const QString& key)
{
    const bool timeFrame = source == TRateSource::TimeFrameException;
    const QString exception = timeFrame ? u"time frame exception"_s : u"rate exception"_s;
    // The key reads as "time frame X" for a time-frame exception and as "3 zones" for a rate
    // exception.
    const QString keyText = (timeFrame ? u"time frame %1"_s : u"%1 zones"_s).arg(key);
    // Any problem other than FlatWithoutRate gets the redemption wording.
    const QString what = problem == TRuleFit::FlatWithoutRate ? u"is flat but has no rate"_s
                                                              : u"has a rate but no redemption"_s;
    return u"The %1 of customer %2 for %3 %4; the job is priced without it."_s.arg(
        exception, customerId, keyText, what);
}
