/*
 * Turns a search definition and the user's entries into SQL text, returned as a list of lines that
 * the find form sends and records. Build selects the display fields qualified by table, the hidden
 * fields and a constant Archived flag. It adds a join on CustomerUser for restricted searchers and
 * the conditions from BuildCriteria, and it can union the same select over DispatchesOld.
 * ColumnsUsed reduces the names from the definition and the criteria to bare, distinct column
 * names.
 */
#include "client/find/FindStatement.h"

#include "client/data/SqlQuote.h"

using namespace Qt::Literals::StringLiterals;

namespace FindStatement {

namespace {

// The user's %, _ and \ are matched as themselves: each gets the escape character.
QString EscapedForLike(const QString& value, bool* escaped)
{
    // Example: 50%_off gives 50\%\_off and sets escaped, which makes Criterion add an escape
    // clause.
    QString out;
    *escaped = false;
    for (const QChar c : value) {
        if (c == u'%' || c == u'_' || c == u'\\') {
            out += u'\\';
            *escaped = true;
        }
        out += c;
    }
    return out;
}

QString Criterion(const QString& column, const QString& value, bool partial)
{
    if (!partial)
        return column + u"= "_s + QuotedSql(value);
    bool escaped = false;
    const QString pattern = EscapedForLike(value, &escaped);
    // A partial match is a prefix match: the escaped value plus a trailing %, quoted by QuotedSql.
    QString text = column + u" like  "_s + QuotedSql(pattern + u'%');
    if (escaped)
        text += u" escape '\\'"_s;
    return text;
}

QString Qualified(const QString& table, const QStringList& fields)
{
    // Example: table Jobs with fields A and B gives Jobs.A,Jobs.B.
    QStringList qualified;
    for (const QString& field : fields)
        qualified.append(table + u'.' + field);
    return qualified.join(u',');
}

QString JoinLine(const QString& table)
{
    return u"left join CustomerUser on %1.CustomerID = CustomerUser.CustomerID"_s.arg(table);
}

QString BareColumn(QString name)
{
    name = name.trimmed();
    const qsizetype space = name.indexOf(u' ');
    // Example: Customers.[CustomerName] desc loses the direction, then the table, then the
    // brackets, leaving CustomerName.
    if (space >= 0)
        name = name.left(space); // "CustomerName desc"
    const qsizetype point = name.lastIndexOf(u'.');
    if (point >= 0)
        name = name.mid(point + 1);
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2);
    return name;
}

} // namespace

QString BuildCriteria(const QString& qualifier, const TCriteria& criteria,
                      const TSearcher& searcher)
{
    QString text;
    for (const TCriterion& field : criteria.Fields) {
        // Blank entries add nothing. An all-blank form with no dates and no groups returns an
        // empty string, which callers treat as no criteria.
        if (field.Value.isEmpty())
            continue;
        text += text.isEmpty() ? u" "_s : u" and "_s;
        text += Criterion(qualifier + u'.' + field.FieldName, field.Value, criteria.PartialMatch);
    }
    if (criteria.DateFrom.isValid()) {
        if (!text.isEmpty())
            text += u" and "_s;
        // Both dates bound DateIn inclusively and are written as yyyy-MM-dd between # marks.
        text += u"%1.DateIn >= #%2#"_s.arg(qualifier, criteria.DateFrom.toString(u"yyyy-MM-dd"_s));
    }
    if (criteria.DateTo.isValid()) {
        if (!text.isEmpty())
            text += u" and "_s;
        text += u"%1.DateIn <= #%2#"_s.arg(qualifier, criteria.DateTo.toString(u"yyyy-MM-dd"_s));
    }
    // Groups are added only for restricted searchers, as a list of quoted values.
    if (searcher.Restricted && !searcher.Groups.isEmpty()) {
        QStringList groups;
        for (const QString& group : searcher.Groups)
            groups.append(QuotedSql(group));
        text += text.isEmpty() ? u" "_s : u" and "_s;
        text += u"UserGroup in ("_s + groups.join(u',') + u')';
    }
    return text;
}

QStringList Build(const TDefinition& definition, const TCriteria& criteria,
                  const TSearcher& searcher, bool withArchive)
{
    const QString& table = definition.TableName;
    QStringList lines;
    lines.append(u"select "_s + Qualified(table, definition.DisplayFieldList));
    if (!definition.HiddenFields.isEmpty())
        lines.append(u","_s + table + u'.' + definition.HiddenFields);
    lines.append(u",False as Archived"_s);
    lines.append(u"from ("_s + table + u')');
    if (searcher.Restricted)
        lines.append(JoinLine(table));
    const QString condition = BuildCriteria(table, criteria, searcher);
    if (!condition.isEmpty())
        lines.append(u"where "_s + condition);
    // The archive half applies the same criteria to DispatchesOld and marks its rows True. Its
    // ordering puts Archived before SortFields.
    if (withArchive) {
        const QString archive = u"DispatchesOld"_s;
        lines.append(u"union"_s);
        lines.append(u"select "_s + Qualified(u"dispatchesold"_s, definition.DisplayFieldList));
        if (!definition.HiddenFields.isEmpty())
            lines.append(u","_s + definition.HiddenFields);
        lines.append(u",True as Archived"_s);
        lines.append(u"from (DispatchesOld)"_s);
        if (searcher.Restricted)
            lines.append(JoinLine(archive));
        const QString archived = BuildCriteria(archive, criteria, searcher);
        if (!archived.isEmpty())
            lines.append(u"where "_s + archived);
        QString order = u"order by Archived desc"_s;
        if (!definition.SortFields.isEmpty())
            order += u","_s + definition.SortFields;
        lines.append(order);
    } else if (!definition.SortFields.isEmpty()) {
        lines.append(u"order by "_s + definition.SortFields);
    }
    return lines;
}

QStringList ColumnsUsed(const TDefinition& definition, const QStringList& criteriaFields)
{
    QStringList names = definition.DisplayFieldList;
    if (!definition.HiddenFields.isEmpty())
        names += definition.HiddenFields.split(u',');
    names += criteriaFields;
    if (!definition.SortFields.isEmpty())
        names += definition.SortFields.split(u',');
    QStringList columns;
    for (const QString& name : names) {
        const QString column = BareColumn(name);
        // Duplicates are dropped without regard to case, keeping the first spelling. For example,
        // CustomerID in both the display and the sort fields appears once.
        if (!column.isEmpty() && !columns.contains(column, Qt::CaseInsensitive))
            columns.append(column);
    }
    return columns;
}

} // namespace FindStatement
