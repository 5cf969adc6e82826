#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// A statement as PostgreSQL takes it: the :name and ? parameters numbered $1, $2 ... (a name
// used twice keeps its number), and every bare identifier as written, by its lower case, so
// a result column PostgreSQL names in lower case gets its name back.
struct TPgStatementText {
    QString Sql;
    QStringList ParameterNames; // by number less one; empty for a '?'
    QHash<QString, QString> Identifiers;
};

namespace PgDialect {

// Throws TDbError for an empty text or a second statement after a semicolon.
TPgStatementText Rewrite(const QString& sql);

// Schema statements written for SQLite in PostgreSQL's terms: the declared types become
// domains named as declared ("TEXT(10)", "BIT", "DATETIME", "MEMO TEXT"), so a column's type
// reads back as SQLite's declared type does; text compares without regard to case (citext);
// INTEGER is 64-bit. The domains the statements use are added to domains.
QString Schema(const QString& sql, QStringList* domains);
// The base type of one of those domains.
QString DomainBase(const QString& domain);
// A column the schema statements create, named as written.
struct TSchemaName {
    QString Table;
    QString Column;
};
QList<TSchemaName> SchemaNames(const QString& sql);
// The declared type a column of a built-in PostgreSQL type stands for.
QString DeclaredTypeOf(const QString& pgTypeName);

} // namespace PgDialect
