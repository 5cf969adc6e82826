/*
 * Reads a Jet date literal with one regular expression into an optional date part and an optional
 * time part, and adds the two into a day number. Value does the matching, while DatePart and
 * TimePart check their own fields and yield nothing when the fields are invalid. Parse turns that
 * empty result into a TJetError. Sql writes a day number back as text.
 */
#include "server/jet/JetDate.h"

#include "protocol/DateNumber.h"
#include "server/jet/JetError.h"

#include <QLocale>
#include <QRegularExpression>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace JetDate {

namespace {

int FullYear(const QString& text)
{
    const int year = text.toInt();
    if (text.size() > 2)
        return year;
    // Two-digit years 00 to 29 become 2000 to 2029, and 30 to 99 become 1930 to 1999. For example,
    // 04 gives 2004 and 85 gives 1985.
    return year < 30 ? 2000 + year : 1900 + year; // Jet's window for two-digit years
}

// Month first as Jet reads it; day first when that is no date (#31/03/2004#).
std::optional<QDate> DatePart(const QString& a, const QString& b, const QString& c)
{
    // A four-digit first field is read as year, month, day (2004-03-31), and the fields are never
    // swapped.
    if (a.size() == 4)
        return QDate(a.toInt(), b.toInt(), c.toInt());
    const int year = FullYear(c);
    QDate date(year, a.toInt(), b.toInt());
    // In 31/03/2004, month 31 makes the date invalid, so the fields swap and give day 31 of month
    // 3.
    if (!date.isValid())
        date = QDate(year, b.toInt(), a.toInt());
    return date;
}

std::optional<double> TimePart(const QString& hours, const QString& minutes, const QString& seconds,
                               const QString& meridiem)
{
    int h = hours.toInt();
    const int m = minutes.toInt();
    const int s = seconds.isEmpty() ? 0 : seconds.toInt();
    if (!meridiem.isEmpty()) {
        if (h < 1 || h > 12)
            return std::nullopt;
        // 12 AM becomes hour 0, 12 PM stays 12, and 3 PM gives 3 + 12 = 15.
        h = h % 12 + (meridiem.startsWith(u'p', Qt::CaseInsensitive) ? 12 : 0);
    }
    if (h > 23 || m > 59 || s > 59)
        return std::nullopt;
    // The result is a fraction of a day: 10:30 gives 37800 / 86400 = 0.4375.
    return (h * 3600 + m * 60 + s) / 86400.0;
}

std::optional<double> Value(const QString& literal)
{
    // The separator is captured once, and \2 requires the same one again, so 3/31-2004 does not
    // match.
    static const QRegularExpression pattern(
        u"^\\s*(?:(\\d{1,4})([/-])(\\d{1,2})\\2(\\d{1,4}))?"
        "\\s*(?:(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*([AaPp][Mm])?)?\\s*$"_s);
    const auto match = pattern.match(literal);
    // Both parts are optional in the pattern, so a blank literal matches. It is rejected because
    // neither capture 1 nor capture 5 is set.
    const bool hasDate = match.hasMatch() && !match.captured(1).isEmpty();
    const bool hasTime = match.hasMatch() && !match.captured(5).isEmpty();
    if (!hasDate && !hasTime)
        return std::nullopt;
    double value = 0;
    if (hasDate) {
        const auto date = DatePart(match.captured(1), match.captured(3), match.captured(4));
        // DatePart always returns a QDate, so validity is tested here. For example, 2/30/2004 is
        // invalid in both field orders.
        if (!date || !date->isValid())
            return std::nullopt;
        value = DateNumber::FromDate(*date);
    }
    if (hasTime) {
        const auto time =
            TimePart(match.captured(5), match.captured(6), match.captured(7), match.captured(8));
        if (!time)
            return std::nullopt;
        // A literal with only a time, such as #10:30#, gives 0.4375, which is a time on day 0.
        value += *time;
    }
    return value;
}

} // namespace

double Parse(const QString& literal)
{
    const auto value = Value(literal);
    if (!value)
        throw TJetError(u"Syntax error in date in query expression '#%1#'."_s.arg(literal));
    return *value;
}

QString Sql(double dayNumber)
{
    return QString::number(dayNumber, 'g', QLocale::FloatingPointShortest);
}

} // namespace JetDate
