#include "server/jet/JetTranslator.h"

#include "server/jet/JetDate.h"
#include "server/jet/JetEmitter.h"
#include "server/jet/JetSyntax.h"
#include "server/jet/JetTables.h"

using namespace Qt::Literals::StringLiterals;

namespace {

bool IsSpace(const TJetNode& node)
{
    return !node.IsGroup && node.Token.Kind == TJetTokenKind::Space;
}

bool IsLeaf(const TJetNode& node, TJetTokenKind kind, const QString& text)
{
    return !node.IsGroup && node.Token.Kind == kind &&
           node.Token.Text.compare(text, Qt::CaseInsensitive) == 0;
}

bool IsName(const TJetNode& node)
{
    return !node.IsGroup &&
           (node.Token.Kind == TJetTokenKind::Name || node.Token.Kind == TJetTokenKind::Bracketed);
}

// Index of the nearest non-space node before or after i; -1 when there is none.
qsizetype Neighbour(const TJetNodes& nodes, qsizetype i, int step)
{
    for (i += step; i >= 0 && i < nodes.size(); i += step)
        if (!IsSpace(nodes[i]))
            return i;
    return -1;
}

bool IsKeywordText(const QString& lower)
{
    static const QStringList keywords = {
        u"select"_s, u"distinct"_s, u"distinctrow"_s, u"all"_s,    u"top"_s,    u"percent"_s,
        u"from"_s,   u"where"_s,    u"group"_s,       u"by"_s,     u"having"_s, u"order"_s,
        u"asc"_s,    u"desc"_s,     u"union"_s,       u"as"_s,     u"on"_s,     u"join"_s,
        u"inner"_s,  u"left"_s,     u"right"_s,       u"outer"_s,  u"full"_s,   u"cross"_s,
        u"and"_s,    u"or"_s,       u"not"_s,         u"xor"_s,    u"eqv"_s,    u"imp"_s,
        u"is"_s,     u"like"_s,     u"between"_s,     u"in"_s,     u"exists"_s, u"set"_s,
        u"values"_s, u"into"_s,     u"insert"_s,      u"update"_s, u"delete"_s, u"case"_s,
        u"when"_s,   u"then"_s,     u"else"_s,        u"end"_s,    u"escape"_s, u"transform"_s,
        u"pivot"_s,  u"with"_s,     u"parameters"_s,  u"collate"_s};
    return keywords.contains(lower);
}

// The numbering keys are text; their largest value is the largest all-digit id read as a
// number ("10" after "9"), other ids are left out.
std::optional<QString> NumberedMax(const TJetNodes& arguments)
{
    TJetNodes column;
    for (const TJetNode& node : arguments)
        if (!IsSpace(node))
            column.append(node);
    const bool single = column.size() == 1 && IsName(column[0]);
    const bool qualified = column.size() == 3 && IsName(column[0]) &&
                           IsLeaf(column[1], TJetTokenKind::Operator, u"."_s) && IsName(column[2]);
    if (!single && !qualified)
        return std::nullopt;
    const QString name = column.last().Token.Text.toLower();
    if (name != u"customerid" && name != u"driverid")
        return std::nullopt;
    QString text;
    for (const TJetNode& node : column)
        text += node.Output;
    return u"CASE WHEN %1 <> '' AND %1 NOT GLOB '*[^0-9]*' THEN CAST(%1 AS INTEGER) END"_s.arg(
        text);
}

class TPreparer {
public:
    QStringList Params;

    void Sequence(TJetNodes& nodes)
    {
        for (qsizetype i = 0; i < nodes.size(); ++i) {
            if (nodes[i].IsGroup)
                Sequence(nodes[i].Children);
            else
                Leaf(nodes, i);
        }
        for (qsizetype i = 0; i < nodes.size(); ++i)
            if (nodes[i].IsFunction)
                Call(nodes[i], nodes[Neighbour(nodes, i, 1)]);
    }

private:
    void Leaf(TJetNodes& nodes, qsizetype i)
    {
        TJetNode& node = nodes[i];
        const QString& text = node.Token.Text;
        switch (node.Token.Kind) {
        case TJetTokenKind::Name:
            Name(nodes, i);
            break;
        case TJetTokenKind::Bracketed:
            // Kept in brackets: SQLite reads an unknown "name" as a string.
            node.Output = u'[' + text + u']';
            break;
        case TJetTokenKind::String:
            node.Output = u'\'' + QString(text).replace(u'\'', u"''"_s) + u'\'';
            break;
        case TJetTokenKind::Date:
            node.Output = u' ' + JetDate::Sql(JetDate::Parse(text)) + u' ';
            break;
        case TJetTokenKind::Param:
            node.Output = u':' + text.toLower();
            if (!Params.contains(text, Qt::CaseInsensitive))
                Params.append(text);
            break;
        default:
            node.Output = text;
            break;
        }
    }

    void Name(TJetNodes& nodes, qsizetype i)
    {
        TJetNode& node = nodes[i];
        const QString lower = node.Token.Text.toLower();
        const qsizetype before = Neighbour(nodes, i, -1);
        const qsizetype after = Neighbour(nodes, i, 1);
        const bool qualified =
            before >= 0 && IsLeaf(nodes[before], TJetTokenKind::Operator, u"."_s);
        const bool called = after >= 0 && nodes[after].IsGroup;
        node.IsFunction = !qualified && called &&
                          (!IsKeywordText(lower) || lower == u"left" || lower == u"right");
        node.IsKeyword = !qualified && !node.IsFunction && IsKeywordText(lower);
        node.Output = node.Token.Text;
        if (qualified || node.IsFunction)
            return;
        if (lower == u"true")
            node.Output = u"(-1)"_s;
        else if (lower == u"false")
            node.Output = u"(0)"_s;
        else if (lower == u"distinctrow")
            node.Output = u"DISTINCT"_s;
    }

    static void Call(TJetNode& function, TJetNode& arguments)
    {
        const QString lower = function.Token.Text.toLower();
        const QString renamed = JetFunctionSqlName(lower);
        if (!renamed.isEmpty())
            function.Output = renamed;
        if (lower != u"max")
            return;
        if (const auto replacement = NumberedMax(arguments.Children)) {
            TJetNode raw;
            raw.Token = {TJetTokenKind::Raw, *replacement};
            raw.Output = *replacement;
            arguments.Children = {raw};
        }
    }
};

// SQLite matches the ORDER BY of a compound select against the result columns; Jet names
// those columns without their table, so a qualifier there is dropped.
void StripCompoundOrderQualifiers(TJetNodes& nodes)
{
    bool compound = false;
    qsizetype orderBy = -1;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (!nodes[i].IsKeyword)
            continue;
        const QString lower = nodes[i].Token.Text.toLower();
        if (lower == u"union")
            compound = true;
        else if (lower == u"order")
            orderBy = i;
    }
    if (!compound || orderBy < 0)
        return;
    for (qsizetype i = orderBy; i + 2 < nodes.size(); ++i) {
        if (IsName(nodes[i]) && IsLeaf(nodes[i + 1], TJetTokenKind::Operator, u"."_s) &&
            IsName(nodes[i + 2])) {
            nodes[i].Output.clear();
            nodes[i + 1].Output.clear();
        }
    }
}

TJetStatement::TKind KindOf(const TJetNodes& nodes)
{
    const qsizetype first = Neighbour(nodes, -1, 1);
    if (first < 0)
        return TJetStatement::TKind::Other;
    if (nodes[first].IsGroup)
        return KindOf(nodes[first].Children);
    const QString lower = nodes[first].Token.Text.toLower();
    if (lower == u"select")
        return TJetStatement::TKind::Select;
    if (lower == u"insert")
        return TJetStatement::TKind::Insert;
    if (lower == u"update")
        return TJetStatement::TKind::Update;
    if (lower == u"delete")
        return TJetStatement::TKind::Delete;
    return TJetStatement::TKind::Other;
}

} // namespace

TJetStatement TranslateJet(const QString& jetSql, const QHash<QString, QString>& sources)
{
    TJetNodes nodes = JetSyntax::Parse(jetSql);
    TPreparer preparer;
    preparer.Sequence(nodes);
    StripCompoundOrderQualifiers(nodes);
    if (!sources.isEmpty())
        TJetTables::Substitute(nodes, sources);
    TJetStatement statement;
    statement.Sql = TJetEmitter::Emit(nodes);
    statement.ParamNames = preparer.Params;
    statement.Tables = TJetTables::Find(nodes);
    statement.Kind = KindOf(nodes);
    return statement;
}
