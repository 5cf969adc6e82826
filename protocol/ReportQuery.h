#pragma once

#include "protocol/ResultSet.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What a stored report reads, shared by the client (preview) and the server (merge data):
// the report's own statement, the fields its filters may name, and the filter conditions
// kept as text lines in rbItem.Filters.

enum class TFilterFieldType { Text, Number, Date };

// One field offered to the filter panel; a line of a filter structure.
struct TReportFilterField {
    QString Name;
    TFilterFieldType Type = TFilterFieldType::Text;
    QString Caption;
};

// One condition of the filter panel; a line of rbItem.Filters.
struct TReportCondition {
    QString Join = QStringLiteral("and"); // "and" or "or"; the first condition's is not used
    QString Field;
    QString Operator;
    QString Value;
};

// The statement a report runs with its filters: values only ever as bound parameters.
struct TReportStatement {
    QString Sql;
    TParamList Params;
};

// The data part of a stored layout.
struct TReportSource {
    QString Sql;
    QString OrderBy;
    QList<TReportFilterField> Fields;
};

namespace ReportQuery {

// "=", "<>", "<", "<=", ">", ">=", "contains", "starts with", "is empty", "is not empty".
const QStringList& Operators();
bool NeedsValue(const QString& op);

// Filter structure text: one field a line, "Name<TAB>text|number|date<TAB>Caption".
QString StructureText(const QList<TReportFilterField>& fields);
bool ParseStructure(const QString& text, QList<TReportFilterField>* fields, QString* error);

// Condition lines: "and|or<TAB>Field<TAB>Operator<TAB>Value"; blank lines are skipped.
QString ConditionsText(const QList<TReportCondition>& conditions);
bool ParseConditions(const QString& text, QList<TReportCondition>* conditions, QString* error);

// The "sql", "orderBy" and "filterFields" of a layout file.
bool SourceOfLayout(const QByteArray& layout, TReportSource* source, QString* error);

// The report's statement wrapped so the conditions apply to its columns. A condition may
// name only a field of source.Fields; dates are typed "mm/dd/yyyy".
bool Build(const TReportSource& source, const QList<TReportCondition>& conditions,
           TReportStatement* statement, QString* error);

} // namespace ReportQuery
