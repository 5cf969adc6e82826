#include "server/core/StatementKinds.h"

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

// The actions that change the schema or the connection: the statement they stand for and
// which argument names its object (0 none).
struct TSchemaAction {
    int Action;
    const char16_t* Statement;
    int NameArgument;
};

constexpr TSchemaAction SchemaActions[] = {
    {SQLITE_CREATE_INDEX, u"CREATE INDEX", 1},
    {SQLITE_CREATE_TABLE, u"CREATE TABLE", 1},
    {SQLITE_CREATE_TEMP_INDEX, u"CREATE TEMP INDEX", 1},
    {SQLITE_CREATE_TEMP_TABLE, u"CREATE TEMP TABLE", 1},
    {SQLITE_CREATE_TEMP_TRIGGER, u"CREATE TEMP TRIGGER", 1},
    {SQLITE_CREATE_TEMP_VIEW, u"CREATE TEMP VIEW", 1},
    {SQLITE_CREATE_TRIGGER, u"CREATE TRIGGER", 1},
    {SQLITE_CREATE_VIEW, u"CREATE VIEW", 1},
    {SQLITE_CREATE_VTABLE, u"CREATE VIRTUAL TABLE", 1},
    {SQLITE_DROP_INDEX, u"DROP INDEX", 1},
    {SQLITE_DROP_TABLE, u"DROP TABLE", 1},
    {SQLITE_DROP_TEMP_INDEX, u"DROP INDEX", 1},
    {SQLITE_DROP_TEMP_TABLE, u"DROP TABLE", 1},
    {SQLITE_DROP_TEMP_TRIGGER, u"DROP TRIGGER", 1},
    {SQLITE_DROP_TEMP_VIEW, u"DROP VIEW", 1},
    {SQLITE_DROP_TRIGGER, u"DROP TRIGGER", 1},
    {SQLITE_DROP_VIEW, u"DROP VIEW", 1},
    {SQLITE_DROP_VTABLE, u"DROP VIRTUAL TABLE", 1},
    {SQLITE_ALTER_TABLE, u"ALTER TABLE", 2},
    {SQLITE_PRAGMA, u"PRAGMA", 1},
    {SQLITE_ATTACH, u"ATTACH", 0},
    {SQLITE_DETACH, u"DETACH", 1},
    {SQLITE_REINDEX, u"REINDEX", 1},
    {SQLITE_ANALYZE, u"ANALYZE", 1},
    {SQLITE_SAVEPOINT, u"SAVEPOINT", 0},
    {SQLITE_COPY, u"COPY", 0},
};

// The statement and its object for an action that changes the schema or the connection;
// empty for the row-level actions.
QString SchemaAction(int action, const char* arg1, const char* arg2)
{
    // ANALYZE makes its statistics table before the authorizer hears of ANALYZE itself.
    if (action == SQLITE_CREATE_TABLE &&
        Text(arg1).startsWith(u"sqlite_stat"_s, Qt::CaseInsensitive))
        return u"ANALYZE"_s;
    for (const TSchemaAction& known : SchemaActions) {
        if (known.Action != action)
            continue;
        const QString statement = QString::fromUtf16(known.Statement);
        switch (known.NameArgument) {
        case 1:
            return statement + u' ' + Text(arg1);
        case 2:
            return statement + u' ' + Text(arg2);
        default:
            return statement;
        }
    }
    return {};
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
    return KindRefusal(QString::fromUtf8(sqlite3_sql(statement)));
}

QString KindRefusal(const QString& sql)
{
    static const QStringList allowed = {u"SELECT"_s,  u"WITH"_s,   u"VALUES"_s,  u"INSERT"_s,
                                        u"REPLACE"_s, u"UPDATE"_s, u"DELETE"_s,  u"BEGIN"_s,
                                        u"COMMIT"_s,  u"END"_s,    u"ROLLBACK"_s};
    const QString word = FirstWord(sql.toUtf8().constData());
    if (!allowed.contains(word))
        return Refused(word.isEmpty() ? u"This statement"_s : word);
    return {};
}

} // namespace StatementKinds
