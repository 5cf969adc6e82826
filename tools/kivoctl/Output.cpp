/*
 * Renders a TResultSet for kivoctl. Text turns one value into a string, Table builds tab-separated
 * lines with escaped cells followed by the output parameters, and Json builds an indented JSON
 * object. Date and time values reach both Table and Json through Text; JsonValue keeps numbers and
 * booleans as JSON types.
 */
#include "tools/kivoctl/Output.h"

#include "protocol/DateNumber.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace Output {

// A null gives an empty string, so in a table it looks like empty text. DateTime values are day
// numbers: a fraction with no whole days, such as 0.5, prints as a time of day. A value at
// midnight prints as a date, and anything else prints as both.
QString Text(const TValue& value)
{
    if (value.IsNull())
        return {};
    if (value.Type() != TFieldType::DateTime)
        return value.AsString();
    const double days = value.AsFloat();
    const QDateTime dateTime = DateNumber::ToDateTime(days);
    if (std::floor(days) == 0.0 && days != 0.0)
        return dateTime.time().toString(u"HH:mm:ss"_s);
    if (dateTime.time() == QTime(0, 0))
        return dateTime.date().toString(u"yyyy-MM-dd"_s);
    return dateTime.toString(u"yyyy-MM-ddTHH:mm:ss"_s);
}

namespace {
// Backslashes are doubled first, so the backslashes added for tab, newline and CR are not doubled
// again; a tab becomes the two characters \t.
QString Escaped(QString text)
{
    return text.replace(u'\\', u"\\\\"_s)
        .replace(u'\t', u"\\t"_s)
        .replace(u'\n', u"\\n"_s)
        .replace(u'\r', u"\\r"_s);
}

// Small and Int become JSON integers and a Blob becomes base64 text. Text and DateTime, the
// remaining types, go through Text.
QJsonValue JsonValue(const TValue& value)
{
    if (value.IsNull())
        return QJsonValue::Null;
    switch (value.Type()) {
    case TFieldType::Small:
    case TFieldType::Int:
        return static_cast<qint64>(value.AsInteger());
    case TFieldType::Float:
        return value.AsFloat();
    case TFieldType::Bool:
        return value.AsBool();
    case TFieldType::Blob:
        return QString::fromLatin1(value.AsBlob().toBase64());
    default:
        return Text(value);
    }
}
} // namespace

// A result without columns prints neither a header nor rows, only output parameters, whose names
// are not escaped.
QString Table(const TResultSet& result)
{
    QString text;
    if (!result.Columns.isEmpty()) {
        QStringList header;
        for (const auto& column : result.Columns)
            header.append(Escaped(column.Name));
        text += header.join(u'\t') + u'\n';
        for (const auto& row : result.Rows) {
            QStringList cells;
            for (const auto& cell : row)
                cells.append(Escaped(Text(cell)));
            text += cells.join(u'\t') + u'\n';
        }
    }
    for (const auto& param : result.OutParams)
        text += param.Name + u'=' + Escaped(Text(param.Value)) + u'\n';
    return text;
}

QString Json(const TResultSet& result)
{
    QJsonObject object;
    QJsonArray columns;
    for (const auto& column : result.Columns)
        columns.append(
            QJsonObject{{u"name"_s, column.Name}, {u"type"_s, FieldTypeName(column.Type)}});
    object.insert(u"columns"_s, columns);
    QJsonArray rows;
    for (const auto& row : result.Rows) {
        QJsonObject entry;
        // Cells beyond the shorter of the row and the column list are dropped. Two columns with
        // the same name keep only the later value in the object.
        for (int i = 0; i < result.Columns.size() && i < row.size(); ++i)
            entry.insert(result.Columns[i].Name, JsonValue(row[i]));
        rows.append(entry);
    }
    object.insert(u"rows"_s, rows);
    QJsonObject out;
    for (const auto& param : result.OutParams)
        out.insert(param.Name, JsonValue(param.Value));
    if (!out.isEmpty())
        object.insert(u"out"_s, out);
    // "affected" appears only when RowsAffected is not negative.
    if (result.RowsAffected >= 0)
        object.insert(u"affected"_s, result.RowsAffected);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

} // namespace Output
