#pragma once

#include "server/jet/JetColumns.h"
#include "server/jet/JetEmitter.h"
#include "server/jet/JetError.h"
#include "server/jet/JetFunctions.h"

#include <QHash>
#include <QString>
#include <QStringList>

// One client statement in the Jet dialect, rewritten for SQLite or PostgreSQL.
struct TJetStatement {
    enum class TKind { Select, Insert, Update, Delete, Other };
    QString Sql;            // SQLite text to prepare
    QStringList ParamNames; // distinct named parameters, in order of first appearance, as written
    QStringList Tables;     // every table the statement names, subqueries included, as written
    TKind Kind = TKind::Other;
    // PostgreSQL: the names written in brackets, by the lower case they are sent in, so the
    // result's columns get them back as written.
    QHash<QString, QString> Names;

    // The Jet name of a result column the store named so.
    QString ResultName(const QString& storeName) const
    {
        return Names.value(storeName.toLower(), storeName);
    }
};

// Throws TJetError for text that cannot be translated. Named parameters come out in lower
// case (:customerid), so a caller binds them by name without regard to case.
// Reads of the tables named in sources (lower-case name -> replacement) read the replacement
// instead; the table an insert, update or delete writes keeps its name.
TJetStatement TranslateJet(const QString& jetSql, const QHash<QString, QString>& sources = {},
                           TJetDialect dialect = TJetDialect::Sqlite);
