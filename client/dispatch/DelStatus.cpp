/*
 * Gives the fixed status texts and picks one by comparing the current time with the job's due time
 * and its warning point before that.
 */
#include "client/dispatch/DelStatus.h"

#include "protocol/DateNumber.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace DelStatus {

QString Acknowledged()
{
    return u"Acknowledged"_s;
}

QString DelDue()
{
    return u"Del.Due"_s;
}

QString OverDue()
{
    return u"Over Due"_s;
}

QString Of(double dateIn, double timeIn, double minutes, double warningPercent,
           const QDateTime& now)
{
    // Worked example: 30 minutes at 80 percent gives 1,800,000 ms allotted; the warning point is
    // 1,440,000 ms before due, so Del.Due runs from 6 to 30 minutes after logging.
    const qint64 allottedMs = std::llround(minutes) * 60000;
    const QDateTime start = DateNumber::ToDateTime(dateIn + timeIn);
    const QDateTime due = start.addMSecs(allottedMs);
    const QDateTime warning =
        due.addMSecs(-std::llround(static_cast<double>(allottedMs) * warningPercent / 100.0));
    // Both comparisons are strict, so at exactly the warning point or exactly at due the job reads
    // Acknowledged.
    if (now > warning && now < due)
        return DelDue();
    if (now > due)
        return OverDue();
    return Acknowledged();
}

} // namespace DelStatus
