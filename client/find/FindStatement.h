#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The pieces of a find statement that do not depend on widgets: the criteria typed on a
// search page and the statement built from a definition.
namespace FindStatement {

// Who is searching: a user without "View All Customers" is limited to his groups' customers.
struct TSearcher {
    bool Restricted = false;
    QStringList Groups;
};

// One entry of a page as the search reads it.
struct TCriterion {
    QString FieldName;
    QString Value; // the key of a chosen list item, else the text typed
};

struct TCriteria {
    QList<TCriterion> Fields;
    QDate DateFrom; // null when none
    QDate DateTo;
    bool PartialMatch = false;
};

// The condition on the table (qualifier), empty when nothing was entered. Values are quoted;
// with partial matching a %, _ or \ typed by the user is matched as itself.
QString BuildCriteria(const QString& qualifier, const TCriteria& criteria,
                      const TSearcher& searcher);

struct TDefinition {
    QString TableName;
    QStringList DisplayFieldList;
    QString HiddenFields;
    QString SortFields;
};

// The statement, one line per item; withArchive adds the archived jobs after "union".
QStringList Build(const TDefinition& definition, const TCriteria& criteria,
                  const TSearcher& searcher, bool withArchive);

// Column names a definition uses (display, hidden, criteria and sort columns, without
// qualifiers and "desc"/"asc"), for checking them against the table.
QStringList ColumnsUsed(const TDefinition& definition, const QStringList& criteriaFields);

} // namespace FindStatement
