/*
 * Formats report values as text. Dates use a dd/mm/yyyy-style pattern in the C locale. Numbers use
 * a pattern of # 0 , and . with an optional second section after ';' for negatives. Other values
 * print as their own text. Any format containing # or 0 counts as a number format, so a date given
 * one falls back to dd/mm/yyyy.
 */
#include "client/report/ReportFormat.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

bool IsNumberFormat(const QString& format)
{
    return format.contains(u'#') || format.contains(u'0');
}

bool IsDigitPlace(QChar c)
{
    return c == u'#' || c == u'0' || c == u',' || c == u'.';
}

// "12345.6" with thousands separated: "12,345.6".
QString GroupThousands(const QString& digits)
{
    const qsizetype point = digits.indexOf(u'.');
    QString whole = point < 0 ? digits : digits.left(point);
    const QString rest = point < 0 ? QString() : digits.mid(point);
    // Commas go in every three digits counting from the right of the whole part, so 1234567
    // becomes 1,234,567.
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, u',');
    return whole + rest;
}

// One section of a number format applied to a number that is not negative.
QString FormatSection(double value, const QString& section)
{
    qsizetype first = 0;
    // Text before the first and after the last digit place is kept, so "$#,##0.00 cr" keeps the $
    // and the cr.
    while (first < section.size() && !IsDigitPlace(section.at(first)))
        ++first;
    qsizetype last = section.size();
    while (last > first && !IsDigitPlace(section.at(last - 1)))
        --last;
    const QString pattern = section.mid(first, last - first);
    const qsizetype point = pattern.indexOf(u'.');
    // The decimals are the places after the point: "#,##0.00" gives 2, and 1234.5 prints 1,234.50.
    const int decimals = point < 0 ? 0 : static_cast<int>(pattern.size() - point - 1);
    QString digits = QString::number(value, 'f', decimals);
    if (pattern.contains(u','))
        digits = GroupThousands(digits);
    return section.left(first) + digits + section.mid(last);
}

QString FormatNumber(double value, const QString& format)
{
    const QStringList sections = format.split(u';');
    // Rounded first, so that -0.001 does not print as a negative zero.
    const QString positive = sections.first();
    const qsizetype point = positive.indexOf(u'.');
    const int decimals = point < 0 ? 0 : static_cast<int>(positive.size() - point - 1);
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale;
    // -0.001 under "0.00" rounds to -0, which compares as not negative and prints 0.00.
    if (rounded >= 0)
        return FormatSection(rounded, positive);
    if (sections.size() > 1)
        return FormatSection(-rounded, sections.at(1));
    return u"-"_s + FormatSection(-rounded, positive);
}

// Our date letters (dd mm yyyy hh nn ss) in Qt's spelling.
QString QtDateFormat(const QString& format)
{
    QString out;
    for (qsizetype i = 0; i < format.size();) {
        const QStringView rest = QStringView(format).mid(i);
        // am/pm is matched first so its letters are not taken for others; mm is the month and nn
        // the minutes, which Qt spells MM and mm.
        if (rest.startsWith(u"am/pm", Qt::CaseInsensitive)) {
            out += u"AP"_s;
            i += 5;
        } else if (rest.startsWith(u"mm")) {
            out += u"MM"_s;
            i += 2;
        } else if (rest.startsWith(u"nn")) {
            out += u"mm"_s;
            i += 2;
        } else {
            out += format.at(i);
            ++i;
        }
    }
    return out;
}

QDateTime AsDateTime(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    return value.toDateTime();
}

} // namespace

QString FormatReportValue(const QVariant& value, const QString& format)
{
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.typeId();
    const bool isDate = type == QMetaType::QDate || type == QMetaType::QDateTime;
    if (isDate) {
        const QString pattern =
            format.isEmpty() || IsNumberFormat(format) ? u"dd/mm/yyyy"_s : format;
        return QLocale::c().toString(AsDateTime(value), QtDateFormat(pattern));
    }
    if (!format.isEmpty() && IsNumberFormat(format)) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        // A value that cannot be read as a number prints as plain text even under a number format.
        return ok ? FormatNumber(number, format) : value.toString();
    }
    if (type == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}
