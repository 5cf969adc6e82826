#include "StatementKinds.h"

#include <QStringList>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace StatementKinds {

namespace {
QString Text(const char* text)
{
    return QString::fromUtf8(text ? text : "");
}

QString Refused(const QString& what)
{
    return u"%1 is not allowed: the server keeps the database schema and settings. Client "
           "statements may only be SELECT, INSERT, UPDATE, DELETE, BEGIN TRANSACTION, COMMIT "
           "and ROLLBACK."_s.arg(what.trimmed());
}

// The statement word for an action that changes the schema or the connection, with the
// argument that names its object; empty for the row-level actions.
QString SchemaAction(int action, const char* arg1, const char* arg2)
{
    switch (action) {
    case SQLITE_CREATE_INDEX:
        return u"CREATE INDEX "_s + Text(arg1);
    case SQLITE_CREATE_TABLE:
        // ANALYZE makes its statistics table before the authorizer hears of ANALYZE itself.
        if (Text(arg1).startsWith(u"sqlite_stat"_s, Qt::CaseInsensitive))
            return u"ANALYZE"_s;
        return u"CREATE TABLE "_s + Text(arg1);
    case SQLITE_CREATE_TEMP_INDEX:
        return u"CREATE TEMP INDEX "_s + Text(arg1);
    case SQLITE_CREATE_TEMP_TABLE:
        return u"CREATE TEMP TABLE "_s + Text(arg1);
    case SQLITE_CREATE_TEMP_TRIGGER:
        return u"CREATE TEMP TRIGGER "_s + Text(arg1);
    case SQLITE_CREATE_TEMP_VIEW:
        return u"CREATE TEMP VIEW "_s + Text(arg1);
    case SQLITE_CREATE_TRIGGER:
        return u"CREATE TRIGGER "_s + Text(arg1);
    case SQLITE_CREATE_VIEW:
        return u"CREATE VIEW "_s + Text(arg1);
    case SQLITE_CREATE_VTABLE:
        return u"CREATE VIRTUAL TABLE "_s + Text(arg1);
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TEMP_INDEX:
        return u"DROP INDEX "_s + Text(arg1);
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
        return u"DROP TABLE "_s + Text(arg1);
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER:
        return u"DROP TRIGGER "_s + Text(arg1);
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TEMP_VIEW:
        return u"DROP VIEW "_s + Text(arg1);
    case SQLITE_DROP_VTABLE:
        return u"DROP VIRTUAL TABLE "_s + Text(arg1);
    case SQLITE_ALTER_TABLE:
        return u"ALTER TABLE "_s + Text(arg2);
    case SQLITE_PRAGMA:
        return u"PRAGMA "_s + Text(arg1);
    case SQLITE_ATTACH:
        return u"ATTACH"_s;
    case SQLITE_DETACH:
        return u"DETACH "_s + Text(arg1);
    case SQLITE_REINDEX:
        return u"REINDEX "_s + Text(arg1);
    case SQLITE_ANALYZE:
        return u"ANALYZE "_s + Text(arg1);
    case SQLITE_SAVEPOINT:
        return u"SAVEPOINT"_s;
    case SQLITE_COPY:
        return u"COPY"_s;
    default:
        return {};
    }
}

// Skips white space and comments; the first word of the statement in upper case.
QString FirstWord(const char* sql)
{
    const QByteArray text(sql ? sql : "");
    qsizetype i = 0;
    while (i < text.size()) {
        if (QChar::isSpace(static_cast<uchar>(text[i]))) {
            ++i;
        } else if (text.mid(i, 2) == "--") {
            const qsizetype end = text.indexOf('\n', i);
            i = end < 0 ? text.size() : end + 1;
        } else if (text.mid(i, 2) == "/*") {
            const qsizetype end = text.indexOf("*/", i + 2);
            i = end < 0 ? text.size() : end + 2;
        } else {
            break;
        }
    }
    qsizetype end = i;
    while (end < text.size() && QChar::isLetter(static_cast<uchar>(text[end])))
        ++end;
    return QString::fromLatin1(text.mid(i, end - i)).toUpper();
}
} // namespace

QString Refusal(int action, const char* arg1, const char* arg2)
{
    const QString schemaAction = SchemaAction(action, arg1, arg2);
    if (!schemaAction.isEmpty())
        return Refused(schemaAction);
    // A pragma used as a table (pragma_table_info(...)) reaches the authorizer as a pragma
    // only when it runs; it is read like a table when prepared.
    if (action == SQLITE_READ && Text(arg1).startsWith(u"pragma_"_s, Qt::CaseInsensitive))
        return Refused(u"PRAGMA "_s + Text(arg1).mid(7));
    if (action == SQLITE_FUNCTION &&
        Text(arg2).compare(u"load_extension"_s, Qt::CaseInsensitive) == 0)
        return Refused(u"load_extension"_s);
    return {};
}

QString PreparedRefusal(sqlite3_stmt* statement)
{
    if (sqlite3_stmt_isexplain(statement) != 0)
        return Refused(u"EXPLAIN"_s);
    static const QStringList allowed = {u"SELECT"_s,  u"WITH"_s,   u"VALUES"_s,  u"INSERT"_s,
                                        u"REPLACE"_s, u"UPDATE"_s, u"DELETE"_s,  u"BEGIN"_s,
                                        u"COMMIT"_s,  u"END"_s,    u"ROLLBACK"_s};
    const QString word = FirstWord(sqlite3_sql(statement));
    if (!allowed.contains(word))
        return Refused(word.isEmpty() ? u"This statement"_s : word);
    return {};
}

} // namespace StatementKinds
