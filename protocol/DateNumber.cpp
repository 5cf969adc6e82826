/*
 * Converts between Qt dates and times and day numbers counted from 30 December 1899, with the time
 * of day as the fraction. Every conversion back goes through Split, so the date and the time taken
 * from one number are cut at the same rounded millisecond.
 */
#include "protocol/DateNumber.h"

#include <cmath>

namespace DateNumber {

namespace {
constexpr qint64 MsPerDay = 86400000;

// Whole days and milliseconds of the day, rounded to the millisecond so that 0.5 is
// 12:00:00 and not 11:59:59.999.
std::pair<qint64, int> Split(double days)
{
    // Rounding happens before the division: 0.5 gives 43200000 ms, which is day 0 at 12:00.
    const auto total = static_cast<qint64>(std::llround(days * static_cast<double>(MsPerDay)));
    qint64 whole = total / MsPerDay;
    qint64 ms = total % MsPerDay;
    // Integer division truncates toward zero, so -0.25 gives total -21600000, whole 0 and ms
    // -21600000; moving back one day gives whole -1 and ms 64800000, which is 18:00 on 29 December
    // 1899.
    if (ms < 0) {
        ms += MsPerDay;
        --whole;
    }
    return {whole, static_cast<int>(ms)};
}
} // namespace

QDate Epoch()
{
    return QDate(1899, 12, 30);
}

double FromDate(const QDate& date)
{
    return static_cast<double>(Epoch().daysTo(date));
}

double FromTime(const QTime& time)
{
    return time.msecsSinceStartOfDay() / static_cast<double>(MsPerDay);
}

double FromDateTime(const QDateTime& dateTime)
{
    return FromDate(dateTime.date()) + FromTime(dateTime.time());
}

QDate ToDate(double days)
{
    return Epoch().addDays(Split(days).first);
}

QTime ToTime(double days)
{
    return QTime::fromMSecsSinceStartOfDay(Split(days).second);
}

QDateTime ToDateTime(double days)
{
    const auto [whole, ms] = Split(days);
    return QDateTime(Epoch().addDays(whole), QTime::fromMSecsSinceStartOfDay(ms));
}

} // namespace DateNumber
