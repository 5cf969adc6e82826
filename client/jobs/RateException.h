#pragma once

#include <optional>

// What one exception lookup found: the flat flag and the two nullable amounts. A missing row
// is not flat and has neither amount.
struct TRateException {
    bool Flat = false;
    std::optional<double> Rate;
    std::optional<double> Redemption;
};
