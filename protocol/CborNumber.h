#pragma once

#include <QCborValue>
#include <cmath>
#include <limits>

// The whole part of a double, held to the range of qint64 (0 for NaN): a plain cast of a
// double beyond that range is undefined, and such doubles arrive from peers.
inline qint64 ClampedInteger(double value)
{
    constexpr double Limit = 9223372036854775808.0; // 2^63
    if (std::isnan(value))
        return 0;
    if (value >= Limit)
        return std::numeric_limits<qint64>::max();
    if (value < -Limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

// A value's integer as QCborValue::toInteger gives it, a double clamped as above.
inline qint64 CborInteger(const QCborValue& value, qint64 defaultValue = 0)
{
    if (value.isDouble())
        return ClampedInteger(value.toDouble());
    return value.toInteger(defaultValue);
}
