#pragma once

#include <QList>
#include <random>

namespace DemoData {

// Random choices for the demo data. Draws by plain arithmetic on the raw output of a
// fixed-seed engine, which the standard fixes, so the data does not depend on the library's
// distributions: the same calls give the same data everywhere.
class TDemoDice {
public:
    int Below(int n) { return static_cast<int>(FEngine() % static_cast<quint32>(n)); }
    int Between(int low, int high) { return low + Below(high - low + 1); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <typename T>
    const T& Pick(const QList<T>& list)
    {
        return list.at(Below(static_cast<int>(list.size())));
    }

private:
    std::mt19937 FEngine{20040315u};
};

} // namespace DemoData
