/*
 * Turns SQL written for SQLite into PostgreSQL's form. Rewrite scans one statement character by
 * character. It copies comments and quoted text unchanged, numbers the :name and ? parameters as
 * $n, and records every bare word by its lower case. It refuses text after a semicolon and a text
 * of nothing but blanks and comments. Schema swaps declared column types for PostgreSQL types or
 * quoted domain names and strips COLLATE NOCASE, collecting the domains for the caller to create
 * with DomainBase. SchemaNames lists the columns that CREATE TABLE and ALTER TABLE ADD name, and
 * DeclaredTypeOf maps built-in type names back to declared types.
 */
#include "server/db/PgDialect.h"

#include "server/db/DbError.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace PgDialect {

namespace {
bool IsWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// The end of the quoted text that starts at from (a quote character); the text's length
// when it is not closed.
qsizetype QuotedEnd(const QString& sql, qsizetype from)
{
    const QChar quote = sql[from];
    qsizetype i = from + 1;
    while (i < sql.size()) {
        if (sql[i] == quote) {
            // A doubled quote is an escaped quote inside the text, so 'it''s' is read as one
            // quoted text that ends after its last quote.
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    // When the quote is never closed, i equals sql.size(), and the rest of the statement is copied
    // as quoted text.
    return i;
}

// The end of a comment starting at from, or from when none starts there.
qsizetype CommentEnd(const QString& sql, qsizetype from)
{
    if (sql.mid(from, 2) == u"--") {
        const qsizetype end = sql.indexOf(u'\n', from);
        // A line comment ends before its newline, which the main loop then copies as an ordinary
        // blank.
        return end < 0 ? sql.size() : end;
    }
    if (sql.mid(from, 2) == u"/*") {
        const qsizetype end = sql.indexOf(u"*/"_s, from + 2);
        return end < 0 ? sql.size() : end + 2;
    }
    return from;
}
} // namespace

TPgStatementText Rewrite(const QString& sql)
{
    TPgStatementText out;
    QString& text = out.Sql;
    text.reserve(sql.size() + 8);
    bool any = false;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        // Comments are tested before quotes and parameters, so a ? or :name inside a comment stays
        // as written; a comment alone does not set any, so a comment-only text is still empty.
        if (const qsizetype end = CommentEnd(sql, i); end != i) {
            text += QStringView(sql).mid(i, end - i);
            i = end;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            const qsizetype end = QuotedEnd(sql, i);
            text += QStringView(sql).mid(i, end - i);
            i = end;
            any = true;
            continue;
        }
        if (c == u';') {
            // Only blanks and comments may follow.
            qsizetype j = i + 1;
            while (j < sql.size()) {
                if (sql[j].isSpace()) {
                    ++j;
                } else if (const qsizetype end = CommentEnd(sql, j); end != j) {
                    j = end;
                } else {
                    throw TDbError(u"Characters found after end of SQL statement."_s);
                }
            }
            // The semicolon itself is not copied, so the rewritten text ends at the last character
            // before it.
            break;
        }
        // A :: cast is copied whole, so the type name after it is not taken for a :name parameter.
        if (c == u':' && i + 1 < sql.size() && sql[i + 1] == u':') {
            text += u"::";
            i += 2;
            continue;
        }
        if (c == u':' && i + 1 < sql.size() && IsWordStart(sql[i + 1])) {
            qsizetype end = i + 1;
            while (end < sql.size() && IsWordChar(sql[end]))
                ++end;
            const QString name = sql.mid(i + 1, end - i - 1);
            // A repeated name reuses its number: "a = :x OR b = :x" becomes "a = $1 OR b = $1".
            qsizetype number = out.ParameterNames.indexOf(name);
            if (number < 0) {
                out.ParameterNames.append(name);
                number = out.ParameterNames.size() - 1;
            }
            text += u'$' + QString::number(number + 1);
            i = end;
            any = true;
            continue;
        }
        if (c == u'?') {
            // Each ? takes the next free number even after named parameters: ":a, ?" gives "$1,
            // $2", with an empty name in slot 2.
            out.ParameterNames.append(QString());
            text += u'$' + QString::number(out.ParameterNames.size());
            ++i;
            any = true;
            continue;
        }
        if (IsWordStart(c)) {
            qsizetype end = i + 1;
            while (end < sql.size() && IsWordChar(sql[end]))
                ++end;
            const QString word = sql.mid(i, end - i);
            // Keywords are recorded as well; the cursor looks this table up to give a lower-cased
            // result column its written spelling back.
            out.Identifiers.insert(word.toLower(), word); // the last spelling wins
            text += word;
            i = end;
            any = true;
            continue;
        }
        if (!c.isSpace())
            any = true;
        text += c;
        ++i;
    }
    if (!any)
        throw TDbError(u"The statement is empty"_s);
    return out;
}

QString Schema(const QString& sql, QStringList* domains)
{
    // The match is case-sensitive, so only upper-case type names are changed. MEMO TEXT and
    // TEXT(n) come before TEXT in the alternation so the longer spelling wins, and (?!\w) keeps
    // TEXT from matching the start of a longer word.
    static const QRegularExpression type(
        uR"(\b(MEMO TEXT|TEXT\(\d+\)|TEXT|BIT|DATETIME|DOUBLE|REAL|INTEGER|BLOB)(?!\w)(\s+COLLATE\s+NOCASE\b)?)"_s);
    static const QRegularExpression nocase(uR"(\s+COLLATE\s+NOCASE\b)"_s);
    QString out;
    qsizetype from = 0;
    auto match = type.globalMatch(sql);
    while (match.hasNext()) {
        const auto m = match.next();
        out += QStringView(sql).mid(from, m.capturedStart() - from);
        const QString declared = m.captured(1);
        if (declared == u"DOUBLE" || declared == u"REAL") {
            out += u"double precision";
        } else if (declared == u"INTEGER") {
            out += u"bigint";
        } else if (declared == u"BLOB") {
            out += u"bytea";
        } else {
            // Other types become a quoted domain of the same name, such as TEXT(10) becoming
            // "TEXT(10)", and each domain is listed once.
            out += u'"' + declared + u'"';
            if (!domains->contains(declared))
                domains->append(declared);
        }
        // capturedEnd includes an optional COLLATE NOCASE right after the type, so that clause is
        // dropped along with the type.
        from = m.capturedEnd();
    }
    out += QStringView(sql).mid(from);
    // Removes any COLLATE NOCASE that does not follow a matched type; the citext base already
    // compares without regard to case.
    return out.replace(nocase, QString());
}

QString DomainBase(const QString& domain)
{
    if (domain == u"BIT")
        return u"smallint"_s;
    if (domain == u"DATETIME")
        return u"double precision"_s;
    // Every other domain, such as TEXT, TEXT(n) or MEMO TEXT, is based on citext.
    return u"citext"_s;
}

QList<TSchemaName> SchemaNames(const QString& sql)
{
    static const QRegularExpression comment(uR"(--[^\n]*)"_s);
    static const QRegularExpression create(
        uR"(\bCREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?(\w+)\s*\()"_s,
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression added(
        uR"(\bALTER\s+TABLE\s+(\w+)\s+ADD\s+(?:COLUMN\s+)?(\w+))"_s,
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression firstWord(uR"(^\s*(\w+))"_s);
    static const QStringList constraints = {u"PRIMARY"_s, u"UNIQUE"_s, u"FOREIGN"_s, u"CHECK"_s,
                                            u"CONSTRAINT"_s};
    QString text = sql;
    // Line comments are removed first so that commas or parentheses inside them do not split
    // column items.
    text.remove(comment);
    QList<TSchemaName> names;
    auto tables = create.globalMatch(text);
    while (tables.hasNext()) {
        const auto table = tables.next();
        // The column definitions: the parenthesis' items at its own depth.
        int depth = 1;
        qsizetype from = table.capturedEnd();
        // The scan starts just inside the table's opening parenthesis at depth 1. A comma at depth
        // 1, or the closing parenthesis, ends an item. For "a INTEGER, b TEXT(10), PRIMARY KEY
        // (a)" it yields a and b: the inner parentheses of TEXT(10) do not split its item, and
        // PRIMARY is skipped as a constraint.
        for (qsizetype i = from; i < text.size() && depth > 0; ++i) {
            const QChar c = text[i];
            if (c == u'(')
                ++depth;
            if (c == u')')
                --depth;
            if ((c == u',' && depth == 1) || depth == 0) {
                const QString word = firstWord.match(text.mid(from, i - from)).captured(1);
                if (!word.isEmpty() && !constraints.contains(word.toUpper()))
                    names.append({table.captured(1), word});
                from = i + 1;
            }
        }
    }
    auto alters = added.globalMatch(text);
    while (alters.hasNext()) {
        const auto alter = alters.next();
        // Only the first column word after each ADD is captured.
        names.append({alter.captured(1), alter.captured(2)});
    }
    return names;
}

QString DeclaredTypeOf(const QString& pgTypeName)
{
    if (pgTypeName == u"int2")
        return u"SMALLINT"_s;
    if (pgTypeName == u"int4" || pgTypeName == u"int8" || pgTypeName == u"oid")
        return u"INTEGER"_s;
    if (pgTypeName == u"float4" || pgTypeName == u"float8" || pgTypeName == u"numeric")
        return u"DOUBLE"_s;
    if (pgTypeName == u"bytea")
        return u"BLOB"_s;
    if (pgTypeName == u"bool")
        return u"BIT"_s;
    if (pgTypeName == u"text" || pgTypeName == u"varchar" || pgTypeName == u"citext" ||
        pgTypeName == u"bpchar" || pgTypeName == u"name")
        return u"TEXT"_s;
    // A domain reads back under its own name, for example "TEXT(10)", which is the declared type
    // Schema gave it.
    return pgTypeName; // a domain named as declared
}

} // namespace PgDialect
