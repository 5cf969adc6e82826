/*
 * Turns stepped statement rows into result sets typed by columns the caller names, and escapes
 * text so a LIKE pattern matches it literally.
 */
#include "server/modules/ModuleSql.h"

#include "server/db/Statement.h"

namespace {
// A null cell keeps its column's type. Integers are narrowed by a plain cast to the column's
// width, and any type not listed here is read as Text.
TValue Cell(const TStatement& statement, int index, TFieldType type)
{
    if (statement.IsNull(index))
        return TValue::Null(type);
    switch (type) {
    case TFieldType::Small:
        return TValue::Small(static_cast<qint16>(statement.Int(index)));
    case TFieldType::Int:
        return TValue::Int(static_cast<qint32>(statement.Int(index)));
    case TFieldType::Bool:
        return TValue::Bool(statement.Int(index) != 0);
    case TFieldType::Float:
        return TValue::Float(statement.Float(index));
    case TFieldType::DateTime:
        return TValue::DateTime(statement.Float(index));
    case TFieldType::Memo:
        return TValue::Memo(statement.Text(index));
    default:
        return TValue::Text(statement.Text(index));
    }
}
} // namespace

namespace ModuleSql {

TResultSet FetchAs(TStatement& statement, const QList<TColumn>& columns)
{
    TResultSet result;
    result.Columns = columns;
    while (statement.Step()) {
        TRow row;
        row.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            row.append(Cell(statement, i, columns[i].Type));
        result.Rows.append(std::move(row));
    }
    return result;
}

QString LikeEscaped(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        // The backslash itself is escaped too, so callers must name backslash as the LIKE escape.
        // For example, a_b becomes a\_b.
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

} // namespace ModuleSql
