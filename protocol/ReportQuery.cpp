/*
 * Turns a stored report's layout and its filter panel's text lines into one SQL statement whose
 * condition values travel only as bound parameters. SourceOfLayout reads the statement, the order
 * and the filterable fields from the layout JSON. ParseStructure and ParseConditions read back the
 * tab-separated lines that StructureText and ConditionsText write. Build wraps the report's
 * statement as a derived table, appends one condition per line after checking its field against
 * the filterable fields, and binds each value as f0, f1 and so on. Field names are spliced into
 * the text, so every parser here admits only plain identifiers.
 */
#include "protocol/ReportQuery.h"

#include "protocol/DateNumber.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace ReportQuery {

namespace {
// One table serves both directions: TypeName writes the first name listed for a type, and TypeOf
// reads any of them.
const QList<std::pair<QString, TFilterFieldType>>& TypeNames()
{
    static const QList<std::pair<QString, TFilterFieldType>> names = {
        {u"text"_s, TFilterFieldType::Text},
        {u"number"_s, TFilterFieldType::Number},
        {u"date"_s, TFilterFieldType::Date},
    };
    return names;
}

QString TypeName(TFilterFieldType type)
{
    for (const auto& [name, value] : TypeNames())
        if (value == type)
            return name;
    return u"text"_s;
}

// The match ignores case and surrounding blanks, so " Number " reads as Number; when nothing
// matches, *type is left untouched.
bool TypeOf(const QString& name, TFilterFieldType* type)
{
    for (const auto& [known, value] : TypeNames())
        if (known.compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
            *type = value;
            return true;
        }
    return false;
}

// Field names go into the statement as they are, so only plain names are taken.
bool IsPlainName(const QString& name)
{
    // Compiled once; "Order_2" passes, while "2nd", "a.b", "x y" and an empty name fail.
    static const QRegularExpression plain(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    return plain.match(name).hasMatch();
}

// Blank or whitespace-only lines are dropped, and one trailing \r is stripped so CRLF text parses
// the same; kept lines are not otherwise trimmed.
QStringList Lines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines << (line.endsWith(u'\r') ? line.chopped(1) : line);
    return lines;
}

// error may be null; returning false lets callers fail in one statement.
bool Fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// The first case-insensitive match; the pointer points into fields and is valid only while that
// list is.
const TReportFilterField* FindField(const QList<TReportFilterField>& fields, const QString& name)
{
    for (const TReportFilterField& field : fields)
        if (field.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &field;
    return nullptr;
}

bool TypedValue(const TReportFilterField& field, const QString& text, TValue* value, QString* error)
{
    const QString trimmed = text.trimmed();
    switch (field.Type) {
    case TFilterFieldType::Number: {
        bool ok = false;
        const double number = trimmed.toDouble(&ok);
        if (!ok)
            return Fail(error, u"\"%1\" is not a number for %2"_s.arg(text, field.Name));
        *value = TValue::Float(number);
        return true;
    }
    case TFilterFieldType::Date: {
        const QDate date = QDate::fromString(trimmed, u"MM/dd/yyyy"_s);
        if (!date.isValid())
            return Fail(error, u"\"%1\" is not a date (mm/dd/yyyy) for %2"_s.arg(text, field.Name));
        *value = TValue::DateTime(DateNumber::FromDate(date));
        return true;
    }
    case TFilterFieldType::Text:
        break;
    }
    *value = TValue::Text(text);
    return true;
}

// The condition with its value bound as the parameter named `param`.
bool ConditionSql(const TReportFilterField& field, const TReportCondition& condition,
                  const QString& param, TReportStatement* statement, QString* error)
{
    const QString& op = condition.Operator;
    // The two empty tests bind nothing: a field Amount with "is empty" adds "Amount is null".
    if (!NeedsValue(op)) {
        statement->Sql +=
            u"%1 %2"_s.arg(field.Name, op == u"is empty"_s ? u"is null"_s : u"is not null"_s);
        return true;
    }
    TValue value;
    if (op == u"contains"_s || op == u"starts with"_s) {
        // The text is found literally: LIKE's own wildcards are escaped.
        QString pattern = condition.Value;
        // The backslash is doubled first so the backslashes added for % and _ are not doubled
        // again: "5%_a" becomes "5\%\_a", and "contains" then binds "%5\%\_a%" while "starts with"
        // binds "5\%\_a%".
        pattern.replace(u"\\"_s, u"\\\\"_s).replace(u"%"_s, u"\\%"_s).replace(u"_"_s, u"\\_"_s);
        value = TValue::Text((op == u"contains"_s ? u"%"_s : QString()) + pattern + u"%"_s);
        statement->Sql += u"%1 like :%2 escape '\\'"_s.arg(field.Name, param);
    } else {
        // The remaining operators convert the value by the field's type, so a number compares as a
        // number and a date as a date number; a failed conversion ends the build with its message.
        if (!TypedValue(field, condition.Value, &value, error))
            return false;
        statement->Sql += u"%1 %2 :%3"_s.arg(field.Name, op, param);
    }
    // The name added here matches the :name placeholder just written into the text.
    statement->Params.append({param, value, TParamDir::In});
    return true;
}
} // namespace

const QStringList& Operators()
{
    static const QStringList operators = {
        u"="_s,  u"<>"_s,       u"<"_s,           u"<="_s,       u">"_s,
        u">="_s, u"contains"_s, u"starts with"_s, u"is empty"_s, u"is not empty"_s,
    };
    return operators;
}

// Only the two empty tests take no value; any other string counts as needing one.
bool NeedsValue(const QString& op)
{
    return op != u"is empty"_s && op != u"is not empty"_s;
}

QString StructureText(const QList<TReportFilterField>& fields)
{
    QStringList lines;
    for (const TReportFilterField& field : fields)
        lines << QStringList{field.Name, TypeName(field.Type), field.Caption}.join(u'\t');
    return lines.join(u'\n');
}

// Lines are numbered after blank ones are dropped, so a message's line number counts only
// non-blank lines. A line without a type column keeps Text, but a present type column must name a
// type. A missing or blank caption falls back to the name. *fields is replaced only when every
// line parsed.
bool ParseStructure(const QString& text, QList<TReportFilterField>* fields, QString* error)
{
    QList<TReportFilterField> read;
    const QStringList lines = Lines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList parts = lines.at(i).split(u'\t');
        TReportFilterField field;
        field.Name = parts.value(0).trimmed();
        if (!IsPlainName(field.Name))
            return Fail(error, u"line %1: \"%2\" is not a field name"_s.arg(i + 1).arg(field.Name));
        if (parts.size() > 1 && !TypeOf(parts.at(1), &field.Type))
            return Fail(error,
                        u"line %1: the type \"%2\" is not text, number or date"_s.arg(i + 1).arg(
                            parts.at(1)));
        field.Caption = parts.value(2).trimmed();
        if (field.Caption.isEmpty())
            field.Caption = field.Name;
        read << field;
    }
    *fields = read;
    return true;
}

// Tabs and newlines in a value become spaces and carriage returns are dropped, so each condition
// stays one line of four columns that ParseConditions splits again.
QString ConditionsText(const QList<TReportCondition>& conditions)
{
    QStringList lines;
    for (const TReportCondition& c : conditions) {
        QString value = c.Value;
        value.replace(u'\t', u' ').replace(u'\n', u' ').remove(u'\r');
        lines << QStringList{c.Join, c.Field, c.Operator, value}.join(u'\t');
    }
    return lines.join(u'\n');
}

// Join is lower-cased, so "AND" is accepted; operators must match the list exactly. The field is
// checked later by Build, against the report's fields. A three-column line gets an empty value;
// the value keeps its blanks. *conditions changes only on success.
bool ParseConditions(const QString& text, QList<TReportCondition>* conditions, QString* error)
{
    QList<TReportCondition> read;
    const QStringList lines = Lines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList parts = lines.at(i).split(u'\t');
        TReportCondition c;
        c.Join = parts.value(0).trimmed().toLower();
        c.Field = parts.value(1).trimmed();
        c.Operator = parts.value(2).trimmed();
        c.Value = parts.value(3);
        if (parts.size() < 3 || (c.Join != u"and"_s && c.Join != u"or"_s))
            return Fail(error,
                        u"filter line %1 is not \"and|or, field, operator, value\""_s.arg(i + 1));
        if (!Operators().contains(c.Operator))
            return Fail(error,
                        u"filter line %1: unknown operator \"%2\""_s.arg(i + 1).arg(c.Operator));
        read << c;
    }
    *conditions = read;
    return true;
}

// Only a JSON object is accepted. A missing "sql" or "orderBy" reads as empty and a missing
// "filterFields" as no fields; each entry's caption defaults to its field name and its type to
// text.
bool SourceOfLayout(const QByteArray& layout, TReportSource* source, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(layout, &parseError);
    if (!document.isObject())
        return Fail(error, u"the layout is not a JSON object"_s);
    const QJsonObject o = document.object();
    TReportSource read;
    read.Sql = o.value(u"sql"_s).toString();
    read.OrderBy = o.value(u"orderBy"_s).toString();
    const QJsonArray fields = o.value(u"filterFields"_s).toArray();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QJsonObject f = fields.at(i).toObject();
        TReportFilterField field;
        field.Name = f.value(u"field"_s).toString();
        field.Caption = f.value(u"caption"_s).toString(field.Name);
        if (!IsPlainName(field.Name))
            return Fail(
                error,
                u"filterFields, entry %1: \"%2\" is not a field name"_s.arg(i + 1).arg(field.Name));
        if (!TypeOf(f.value(u"type"_s).toString(u"text"_s), &field.Type))
            return Fail(
                error,
                u"filterFields, entry %1: the type is not text, number or date"_s.arg(i + 1));
        read.Fields << field;
    }
    *source = read;
    return true;
}

bool Build(const TReportSource& source, const QList<TReportCondition>& conditions,
           TReportStatement* statement, QString* error)
{
    if (source.Sql.trimmed().isEmpty())
        return Fail(error, u"the report has no statement (\"sql\")"_s);
    // Built aside so that *statement is written only when every condition succeeded.
    TReportStatement built;
    // As a derived table, the inner statement's result columns can be named by the conditions,
    // whatever joins it uses. With Amount > 10, then or Name contains x, the text ends "where
    // Amount > :f0 \n or Name like :f1 escape '\'".
    built.Sql = u"select * from (\n"_s + source.Sql + u"\n) as ReportData"_s;
    for (qsizetype i = 0; i < conditions.size(); ++i) {
        const TReportCondition& condition = conditions.at(i);
        const TReportFilterField* field = FindField(source.Fields, condition.Field);
        if (!field)
            return Fail(error, u"%1 is not a field the filters of this report may use"_s.arg(
                                   condition.Field));
        // The first condition's join is ignored; each later one is written before its condition
        // without parentheses, so and/or follow SQL's own precedence.
        built.Sql += i == 0 ? u"\nwhere "_s : u"\n%1 "_s.arg(condition.Join);
        if (!ConditionSql(*field, condition, u"f%1"_s.arg(i), &built, error))
            return false;
    }
    // The layout's order clause is appended as written.
    if (!source.OrderBy.trimmed().isEmpty())
        built.Sql += u"\norder by "_s + source.OrderBy;
    *statement = built;
    return true;
}

} // namespace ReportQuery
