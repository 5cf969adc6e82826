#pragma once

#include "client/jobs/RateException.h"

#include <QString>
#include <array>

// Where the amounts of a rule come from.
enum class TRateSource { TimeFrameException = 0, RateException = 1, Customer = 2 };

// Whether a rule prices the job from what its source found.
enum class TRuleFit {
    NotApplicable,
    Applies,
    // The rule would apply but lacks an amount: the reference data is incomplete.
    FlatWithoutRate,
    RateWithoutRedemption
};

// One way of pricing a job: charge and redemption both come from the same source, each as
// rate, or zones x rate, times the bill factor where the rule says so.
struct TRateRule {
    TRateSource Source = TRateSource::Customer;
    // Applies when the flat flag is set; otherwise when a rate is present.
    bool OnFlatFlag = false;
    bool PerZone = true;
    bool ByBillFactor = true;

    TRuleFit Fit(const TRateException& found) const;
    // The charge from the rate, or the redemption from the redemption; formed left to right.
    double Amount(double rate, int zones, double billFactor) const;
};

// The rules in the order they are tried; the last one, the customer's own rates, always
// applies.
const std::array<TRateRule, 5>& RateRules();

// The warning for an exception whose rule lacks an amount; key is the time frame or the
// zone count the exception is kept under.
QString RateProblemText(TRateSource source, TRuleFit problem, const QString& customerId,
                        const QString& key);
