/*
 * Strips a ":N" suffix from a result column name. This happens only when the part before the colon
 * matches the column's origin name, ignoring case, and the suffix is all digits. Other names are
 * returned unchanged.
 */
#include "server/jet/JetColumns.h"

#include <algorithm>
#include <sqlite3.h>

QString JetColumnName(sqlite3_stmt* stmt, int column)
{
    const QString name = QString::fromUtf8(sqlite3_column_name(stmt, column));
    const char* originText = sqlite3_column_origin_name(stmt, column);
    if (!originText)
        return name;
    const QString origin = QString::fromUtf8(originText);
    if (!name.startsWith(origin + u':', Qt::CaseInsensitive))
        return name;
    const QString suffix = name.mid(origin.size() + 1);
    const bool number = !suffix.isEmpty() && std::all_of(suffix.begin(), suffix.end(), [](QChar c) {
        return c >= u'0' && c <= u'9';
    });
    return number ? name.left(origin.size()) : name;
}
