/*
 * Converts the day numbers of the job records into their parts, into screen text and into time
 * columns. TimeOf and DayOf split a value into its fraction and its whole days. TimeText and
 * ReadTime map a time to and from what the boxes show, and PutTime writes one to a database field.
 */
#include "client/jobs/TimeOfDay.h"

#include "client/data/DBQuery.h"
#include "protocol/DateNumber.h"

#include <QLocale>
#include <QTime>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace TimeOfDay {

double TimeOf(double dayNumber)
{
    double whole = 0;
    // For example, 45000.25 gives 0.25; modf keeps the sign of the input.
    return std::modf(dayNumber, &whole);
}

double DayOf(double dayNumber)
{
    // trunc rounds toward zero, dropping the fraction in either direction.
    return std::trunc(dayNumber);
}

QString TimeText(double time)
{
    if (time == 0)
        return {};
    // The C locale writes am/pm in lower case whatever the user's locale.
    return QLocale::c().toString(DateNumber::ToTime(time), u"hh:mm:ss ap"_s);
}

double ReadTime(const QString& text)
{
    // The 12-hour forms are tried first, so "9:30 pm" matches "h:mm ap" and "21:30" matches
    // "h:mm".
    static const QStringList formats = {u"h:mm:ss ap"_s, u"h:mm ap"_s, u"h:mm:ss"_s, u"h:mm"_s};
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    for (const QString& format : formats) {
        const QTime time = QLocale::c().toTime(trimmed, format);
        if (time.isValid())
            return DateNumber::FromTime(time);
    }
    // Unparseable text gives 0, the same value as an empty box, so callers cannot tell the two
    // apart.
    return 0;
}

void PutTime(TDBField field, double value)
{
    const double time = TimeOf(value);
    if (time != 0)
        field.SetAsDateTime(time);
    else
        field.Clear();
}

} // namespace TimeOfDay
