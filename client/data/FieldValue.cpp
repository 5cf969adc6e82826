/*
 * Converts a value assigned to a field into the form the field's type stores, and renders stored
 * values as text. Coerced first settles Null, then picks one reader by target type. Each reader
 * passes a non-text value through the value's own accessor and parses text, throwing TDBError
 * through Invalid when the text does not read. Text formats date-times through DateNumber, and
 * TextOf reuses it so numbers and date-times put into text fields read the same way they display.
 */
#include "client/data/FieldValue.h"

#include "protocol/DateNumber.h"

#include <QLocale>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace FieldValue {

namespace {
bool IsTextual(TFieldType type)
{
    return type == TFieldType::Text || type == TFieldType::Memo;
}
bool IsNumeric(TFieldType type)
{
    return type == TFieldType::Small || type == TFieldType::Int || type == TFieldType::Float ||
           type == TFieldType::DateTime || type == TFieldType::Bool;
}

[[noreturn]] void Invalid(const QString& text, const QString& what)
{
    throw TDBError(u"'%1' is not a valid %2"_s.arg(text, what));
}

// Text is trimmed and read as a whole number, so " 12 " gives 12 but "12.5" throws. Float and
// date-time values are rounded half away from zero by llround, so 2.5 gives 3. The range check
// covers every source: 40000 aimed at a Small field throws "'40000' is not a valid integer value".
qint64 IntegerOf(const TValue& value, qint64 low, qint64 high)
{
    qint64 number = 0;
    if (IsTextual(value.Type())) {
        bool ok = false;
        number = value.AsString().trimmed().toLongLong(&ok);
        if (!ok)
            Invalid(value.AsString(), u"integer value"_s);
    } else if (value.Type() == TFieldType::Float || value.Type() == TFieldType::DateTime) {
        number = std::llround(value.AsFloat());
    } else {
        number = value.AsInteger();
    }
    if (number < low || number > high)
        Invalid(QString::number(number), u"integer value"_s);
    return number;
}

double FloatOf(const TValue& value)
{
    if (!IsTextual(value.Type()))
        return value.AsFloat();
    const QString text = value.AsString().trimmed();
    bool ok = false;
    double number = text.toDouble(&ok);
    // The locale-independent parse runs first, so "1.5" always reads; the current locale is only a
    // fallback, which lets "1,5" read where the comma is the decimal sign.
    if (!ok)
        number = QLocale().toDouble(text, &ok);
    if (!ok)
        Invalid(value.AsString(), u"floating point value"_s);
    return number;
}

bool BoolOf(const TValue& value)
{
    if (!IsTextual(value.Type()))
        return value.AsBool();
    const QString text = value.AsString().trimmed();
    for (const auto& yes : {u"True"_s, u"Yes"_s})
        if (text.compare(yes, Qt::CaseInsensitive) == 0)
            return true;
    for (const auto& no : {u"False"_s, u"No"_s})
        if (text.compare(no, Qt::CaseInsensitive) == 0)
            return false;
    // Any text that is not one of the words must read as a number, and every nonzero number is
    // true: "2" gives true and "0.0" gives false.
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok)
        Invalid(value.AsString(), u"boolean value"_s);
    return number != 0.0;
}

double DateTimeOf(const TValue& value)
{
    if (!IsTextual(value.Type()))
        return value.AsFloat();
    const QString text = value.AsString().trimmed();
    static const QStringList dateTimeFormats = {u"dd/MM/yyyy HH:mm:ss"_s, u"dd/MM/yyyy HH:mm"_s,
                                                u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy-MM-ddTHH:mm:ss"_s};
    // The format lists are tried in order, full date-time first, then date only, then time only,
    // and the first valid parse wins. Date-only text is always read day first.
    for (const auto& format : dateTimeFormats) {
        const QDateTime dateTime = QDateTime::fromString(text, format);
        if (dateTime.isValid())
            return DateNumber::FromDateTime(dateTime);
    }
    for (const auto& format : {u"dd/MM/yyyy"_s, u"d/M/yyyy"_s, u"yyyy-MM-dd"_s}) {
        const QDate date = QDate::fromString(text, format);
        if (date.isValid())
            return DateNumber::FromDate(date);
    }
    for (const auto& format : {u"HH:mm:ss"_s, u"HH:mm"_s, u"h:mm:ss ap"_s, u"h:mm ap"_s}) {
        const QTime time = QTime::fromString(text, format);
        if (time.isValid())
            return DateNumber::FromTime(time);
    }
    Invalid(value.AsString(), u"date and time"_s);
}

QString TextOf(const TValue& value)
{
    // Numeric types include DateTime, so a date-time put into a text field becomes "dd/MM/yyyy
    // ..." text rather than its raw day number.
    return IsNumeric(value.Type()) ? Text(value) : value.AsString();
}
} // namespace

TValue Coerced(const TValue& value, TFieldType type)
{
    // A Null value becomes Null of the target type. A non-null value aimed at the Null type comes
    // back unchanged.
    if (value.IsNull() || type == TFieldType::Null)
        return value.IsNull() ? TValue::Null(type) : value;
    switch (type) {
    case TFieldType::Text:
    case TFieldType::Memo: {
        const QString text = TextOf(value);
        // Only exactly empty text becomes Null; this branch does not trim, so "  " is kept as
        // text.
        if (text.isEmpty())
            return TValue::Null(type);
        return type == TFieldType::Text ? TValue::Text(text) : TValue::Memo(text);
    }
    case TFieldType::Small:
        return TValue::Small(static_cast<qint16>(IntegerOf(value, -32768, 32767)));
    case TFieldType::Int:
        return TValue::Int(static_cast<qint32>(IntegerOf(value, INT32_MIN, INT32_MAX)));
    case TFieldType::Bool:
        return TValue::Bool(BoolOf(value));
    case TFieldType::Float:
        return TValue::Float(FloatOf(value));
    case TFieldType::DateTime:
        return TValue::DateTime(DateTimeOf(value));
    case TFieldType::Blob:
        return TValue::Blob(value.AsBlob());
    // Unreachable, since a Null target returns above; it keeps the switch covering every type.
    case TFieldType::Null:
        break;
    }
    return value;
}

QString Text(const TValue& value)
{
    if (value.IsNull())
        return {};
    if (value.Type() != TFieldType::DateTime)
        return value.AsString();
    const QDateTime dateTime = DateNumber::ToDateTime(value.AsFloat());
    // A date-time with no time part shows as the date alone, for example day 5 at 00:00 shows as
    // "05/...", while 00:00:01 adds the time.
    if (dateTime.time() == QTime(0, 0))
        return dateTime.toString(u"dd/MM/yyyy"_s);
    return dateTime.toString(u"dd/MM/yyyy HH:mm:ss"_s);
}

} // namespace FieldValue
