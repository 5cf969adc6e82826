/*
 * Parses kivoctl's --param text, NAME=TYPE:VALUE or NAME=null, into an input TParam. ParseParam
 * splits off the name and the type, and ParseValue converts the value for that type. Every failure
 * returns false with a message in *error.
 */
#include "tools/kivoctl/ParamParser.h"

#include "protocol/DateNumber.h"

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {
// *value is assigned even when the text is invalid, so callers must check the return value; the
// type arrives lowercased.
bool ParseValue(const QString& type, const QString& text, TValue* value, QString* error)
{
    bool ok = true;
    if (type == u"text") {
        *value = TValue::Text(text);
    } else if (type == u"small") {
        // The range check makes "40000" fail as small even though it parses as an int.
        const int number = text.toInt(&ok);
        ok = ok && number >= std::numeric_limits<qint16>::min() &&
             number <= std::numeric_limits<qint16>::max();
        *value = TValue::Small(static_cast<qint16>(number));
    } else if (type == u"int") {
        *value = TValue::Int(text.toInt(&ok));
    } else if (type == u"bool") {
        const QString lower = text.toLower();
        // Accepts true, false, 1 and 0 in any case; any other text fails.
        ok = lower == u"true" || lower == u"false" || lower == u"1" || lower == u"0";
        *value = TValue::Bool(lower == u"true" || lower == u"1");
    } else if (type == u"float") {
        *value = TValue::Float(text.toDouble(&ok));
    } else if (type == u"date") {
        const QDate date = QDate::fromString(text, u"yyyy-MM-dd"_s);
        ok = date.isValid();
        *value = TValue::DateTime(DateNumber::FromDate(date));
    } else if (type == u"datetime") {
        const QDateTime dateTime = QDateTime::fromString(text, u"yyyy-MM-ddTHH:mm:ss"_s);
        ok = dateTime.isValid();
        *value = TValue::DateTime(DateNumber::FromDateTime(dateTime));
    } else if (type == u"time") {
        const QTime time = QTime::fromString(text, u"HH:mm:ss"_s);
        ok = time.isValid();
        *value = TValue::DateTime(DateNumber::FromTime(time));
    } else {
        *error = u"unknown parameter type '%1' (text, small, int, bool, float, date, datetime, "
                 "time)"_s.arg(type);
        return false;
    }
    if (!ok)
        *error = u"'%1' is not a valid %2"_s.arg(text, type);
    return ok;
}
} // namespace

bool ParseParam(const QString& text, TParam* param, QString* error)
{
    const qsizetype equals = text.indexOf(u'=');
    // A missing '=' (-1) and an empty name ("=int:1", index 0) are both refused. Only the first
    // '=' splits, so the value may itself hold '='.
    if (equals <= 0) {
        *error = u"a parameter is NAME=TYPE:VALUE or NAME=null, not '%1'"_s.arg(text);
        return false;
    }
    param->Name = text.left(equals);
    param->Dir = TParamDir::In;
    const QString rest = text.mid(equals + 1);
    // Only lowercase "null" binds Null; "NULL" falls through and fails for lack of a colon.
    if (rest == u"null") {
        param->Value = TValue::Null();
        return true;
    }
    // Only the first colon separates the type, so "t=time:12:30:00" yields type "time" and value
    // "12:30:00".
    const qsizetype colon = rest.indexOf(u':');
    if (colon <= 0) {
        *error = u"a parameter is NAME=TYPE:VALUE or NAME=null, not '%1'"_s.arg(text);
        return false;
    }
    return ParseValue(rest.left(colon).toLower(), rest.mid(colon + 1), &param->Value, error);
}
