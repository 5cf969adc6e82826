/*
 * Translates one Jet statement into SQL for SQLite or PostgreSQL and reports what the server needs
 * to run it. TranslateJet parses the text, lets TPreparer fill each leaf's Output and flag names
 * as functions or keywords, and drops qualifiers in a compound ORDER BY. On PostgreSQL it then
 * rewrites the forms that store needs, redirects read tables through TJetTables and hands the
 * nodes to TJetEmitter. The order matters: later steps test IsKeyword and IsFunction and overwrite
 * Output values that only TPreparer sets. Beside the SQL it returns parameter names, bracketed
 * names' spellings, the tables named and the statement's kind.
 */
#include "server/jet/JetTranslator.h"

#include "server/jet/JetDate.h"
#include "server/jet/JetEmitter.h"
#include "server/jet/JetSyntax.h"
#include "server/jet/JetTables.h"

#include <algorithm>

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
    // A start of -1 with step 1 finds the first non-space node, as KindOf uses it.
    for (i += step; i >= 0 && i < nodes.size(); i += step)
        if (!IsSpace(nodes[i]))
            return i;
    return -1;
}

bool IsKeywordText(const QString& lower)
{
    // LEFT and RIGHT are here as join words; Name still lets them be functions when a group
    // follows.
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
std::optional<QString> NumberedMax(const TJetNodes& arguments, TJetDialect dialect)
{
    // Only "id" or "t.id" qualifies, with the last name CustomerID or DriverID in any case. The
    // text is built from the nodes' Output, so their Output must already be set. On SQLite,
    // Max(Jobs.CustomerID) then takes only all-digit, non-empty values as integers: "A12" becomes
    // Null and is ignored by MAX, and "10" beats "9".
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
    if (dialect == TJetDialect::Postgres)
        return u"CASE WHEN %1 ~ '^[0-9]+$' THEN CAST(%1 AS bigint) END"_s.arg(text);
    return u"CASE WHEN %1 <> '' AND %1 NOT GLOB '*[^0-9]*' THEN CAST(%1 AS INTEGER) END"_s.arg(
        text);
}

// Params and Names fill up during Sequence and are read by TranslateJet afterwards.
class TPreparer {
public:
    explicit TPreparer(TJetDialect dialect)
        : FDialect(dialect)
    {}

    QStringList Params;
    QHash<QString, QString> Names;

    // The first pass sets every leaf's Output and flags, recursing into groups so inner calls are
    // finished first. The second pass handles calls, which must come after because NumberedMax
    // reads the argument nodes' Output and IsNamedList reads IsKeyword.
    void Sequence(TJetNodes& nodes)
    {
        for (qsizetype i = 0; i < nodes.size(); ++i) {
            if (nodes[i].IsGroup)
                Sequence(nodes[i].Children);
            else
                Leaf(nodes, i);
        }
        for (qsizetype i = 0; i < nodes.size(); ++i) {
            if (nodes[i].IsFunction)
                Call(nodes[i], nodes[Neighbour(nodes, i, 1)], IsNamedList(nodes, i));
            else if (FDialect == TJetDialect::Postgres)
                RefuseOtherCall(nodes, i);
        }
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
            // [Customer Name] becomes "customer name" with any double quote doubled, and Names
            // maps the lower-case form back to the spelling as written.
            if (FDialect == TJetDialect::Postgres) {
                // Quoted in the lower case PostgreSQL keeps unquoted names in.
                node.Output = u'"' + QString(text).toLower().replace(u'"', u"\"\""_s) + u'"';
                Names.insert(text.toLower(), text);
            } else {
                // Kept in brackets: SQLite reads an unknown "name" as a string.
                node.Output = u'[' + text + u']';
            }
            break;
        case TJetTokenKind::String:
            // Jet's double-quoted strings also come out in single quotes: it's becomes 'it''s'.
            node.Output = u'\'' + QString(text).replace(u'\'', u"''"_s) + u'\'';
            break;
        case TJetTokenKind::Date:
            // Padded with spaces so the converted date stays apart from the text next to it.
            node.Output = u' ' + JetDate::Sql(JetDate::Parse(text)) + u' ';
            break;
        case TJetTokenKind::Param:
            // :Start and :START both emit :start, and Params keeps only the first spelling,
            // "Start".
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
        // A name after a dot is never a function. Otherwise a following group makes it one unless
        // it is a keyword, with LEFT and RIGHT excepted: Left(s, 2) is a call, while IN (1, 2) and
        // LEFT JOIN stay keywords.
        node.IsFunction = !qualified && called &&
                          (!IsKeywordText(lower) || lower == u"left" || lower == u"right");
        node.IsKeyword = !qualified && !node.IsFunction && IsKeywordText(lower);
        node.Output = node.Token.Text;
        if (qualified || node.IsFunction)
            return;
        // Parenthesised so that "-True" emits "-(-1)" rather than "--1", which SQL reads as the
        // start of a comment.
        if (lower == u"true")
            node.Output = u"(-1)"_s;
        else if (lower == u"false")
            node.Output = u"(0)"_s;
        else if (lower == u"distinctrow")
            node.Output = u"DISTINCT"_s;
    }

    // Whether the name at i is followed by a group without being called: the table of
    // "INSERT INTO t (a, b)" (or of a statement refused anyway, "CREATE TABLE t (a)"), or
    // a common table expression "c (x) AS (...)".
    static bool IsNamedList(const TJetNodes& nodes, qsizetype i)
    {
        // For "INSERT INTO owner.t (a)" the dot is found first, and two steps back reach INTO.
        qsizetype before = Neighbour(nodes, i, -1);
        // A qualified table: INTO owner.table
        if (before >= 1 && IsLeaf(nodes[before], TJetTokenKind::Operator, u"."_s))
            before = Neighbour(nodes, Neighbour(nodes, before, -1), -1);
        static const QStringList tableWords = {u"into"_s, u"table"_s, u"on"_s};
        if (before >= 0 && nodes[before].Token.Kind == TJetTokenKind::Name &&
            tableWords.contains(nodes[before].Token.Text.toLower()))
            return true;
        const qsizetype group = Neighbour(nodes, i, 1);
        const qsizetype as = group < 0 ? -1 : Neighbour(nodes, group, 1);
        const qsizetype body = as < 0 ? -1 : Neighbour(nodes, as, 1);
        // IsKeyword is read here, which holds because Sequence calls this only in its second pass,
        // after every Name has been flagged.
        return body >= 0 && nodes[as].IsKeyword &&
               nodes[as].Token.Text.compare(u"as"_s, Qt::CaseInsensitive) == 0 &&
               nodes[body].IsGroup;
    }

    // On PostgreSQL a client statement may call Jet's functions and the few of SQL's own that
    // both stores share, nothing else: the database's own functions can change settings,
    // signal other servers or take the server's locks.
    static bool IsSharedFunction(const QString& lower)
    {
        // On PostgreSQL any other called name is refused unless JetFunctionSqlName renames it or
        // it is a named list.
        static const QStringList shared = {
            u"count"_s,    u"sum"_s,    u"avg"_s,   u"min"_s,   u"max"_s,    u"abs"_s,
            u"coalesce"_s, u"nullif"_s, u"lower"_s, u"upper"_s, u"length"_s, u"replace"_s,
            u"trim"_s,     u"ltrim"_s,  u"rtrim"_s, u"round"_s, u"substr"_s, u"iif"_s};
        return shared.contains(lower);
    }

    [[noreturn]] static void UndefinedFunction(const QString& name)
    {
        throw TJetError(u"Undefined function '%1' in expression."_s.arg(name));
    }

    // A qualified or bracketed name called as a function.
    static void RefuseOtherCall(const TJetNodes& nodes, qsizetype i)
    {
        const TJetNode& node = nodes[i];
        // Name never flags a qualified or bracketed name as a function, so "s.f(1)" and "[f](1)"
        // are caught here instead. Keywords such as IN and named lists pass.
        if (node.IsGroup || node.IsKeyword ||
            (node.Token.Kind != TJetTokenKind::Name && node.Token.Kind != TJetTokenKind::Bracketed))
            return;
        const qsizetype after = Neighbour(nodes, i, 1);
        if (after < 0 || !nodes[after].IsGroup || IsNamedList(nodes, i))
            return;
        UndefinedFunction(node.Token.Text);
    }

    void Call(TJetNode& function, TJetNode& arguments, bool namedList) const
    {
        const QString lower = function.Token.Text.toLower();
        // Without a jet_ counterpart the name stays as written, so SQLite calls its own function
        // of that name; PostgreSQL accepts it only as a shared function or a named list.
        const QString renamed = JetFunctionSqlName(lower);
        if (!renamed.isEmpty())
            function.Output = renamed;
        else if (FDialect == TJetDialect::Postgres && !namedList && !IsSharedFunction(lower))
            UndefinedFunction(function.Token.Text);
        if (lower != u"max")
            return;
        // The group's contents become one Raw node, so the emitter copies the CASE text inside the
        // parentheses of MAX.
        if (const auto replacement = NumberedMax(arguments.Children, FDialect)) {
            TJetNode raw;
            raw.Token = {TJetTokenKind::Raw, *replacement};
            raw.Output = *replacement;
            arguments.Children = {raw};
        }
    }

    TJetDialect FDialect;
};

// SQLite matches the ORDER BY of a compound select against the result columns; Jet names
// those columns without their table, so a qualifier there is dropped.
void StripCompoundOrderQualifiers(TJetNodes& nodes)
{
    // Only this level is searched for UNION and ORDER, and only names after ORDER are touched:
    // "ORDER BY a.x" emits as "ORDER BY x".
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

bool IsKeyword(const TJetNode& node, const QString& lower)
{
    return node.IsKeyword && node.Token.Text.compare(lower, Qt::CaseInsensitive) == 0;
}

// The lower-case names of the first select's result columns: an alias, else the column's
// own name; empty for an expression.
QStringList ResultNames(const TJetNodes& nodes)
{
    // "SELECT t.Name, Count(*) AS n, 2 FROM" gives ["name", "n", ""]: the dot is skipped, the
    // call's group clears "count" before AS sets "n", and the number clears the name.
    QStringList names;
    qsizetype i = 0;
    while (i < nodes.size() && !IsKeyword(nodes[i], u"select"_s))
        ++i;
    QString name;
    bool alias = false;
    for (++i; i < nodes.size() && !IsKeyword(nodes[i], u"from"_s); ++i) {
        const TJetNode& node = nodes[i];
        if (IsSpace(node))
            continue;
        if (IsLeaf(node, TJetTokenKind::Operator, u","_s)) {
            names.append(name);
            name.clear();
            alias = false;
        } else if (IsKeyword(node, u"as"_s)) {
            alias = true;
        } else if (IsName(node) && !node.IsKeyword) {
            name = node.Token.Text.toLower();
        } else if (!alias && !IsLeaf(node, TJetTokenKind::Operator, u"."_s)) {
            name.clear();
        }
    }
    names.append(name);
    return names;
}

// What PostgreSQL writes otherwise: a table alone in parentheses after FROM or JOIN, which
// Jet allows, loses them; Nulls sort first in ascending order and last in descending, as
// in Jet (PostgreSQL sorts them as the largest values); a compound select is ordered by
// the first result column of a name, which PostgreSQL calls ambiguous when two have it.
void PostgresForms(TJetNodes& nodes)
{
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        TJetNode& node = nodes[i];
        if (!node.IsGroup)
            continue;
        PostgresForms(node.Children);
        const qsizetype before = Neighbour(nodes, i, -1);
        // "FROM (Jobs)" has a plain group in a table place, so it is written as "FROM Jobs".
        const bool tablePlace = before >= 0 && (IsKeyword(nodes[before], u"from"_s) ||
                                                IsKeyword(nodes[before], u"join"_s));
        const bool plain =
            std::none_of(node.Children.begin(), node.Children.end(), [](const TJetNode& child) {
                return IsKeyword(child, u"select"_s) || IsKeyword(child, u"join"_s) ||
                       child.IsGroup;
            });
        if (tablePlace && plain)
            node.Bare = true;
        // PostgreSQL names every subquery in FROM; Jet needs no name.
        const qsizetype after = Neighbour(nodes, i, 1);
        const bool subquery =
            std::any_of(node.Children.begin(), node.Children.end(),
                        [](const TJetNode& child) { return IsKeyword(child, u"select"_s); });
        // The alias is named after the group's index, which keeps subqueries at one level apart.
        // The loop then reaches the inserted Raw node, which is no group and is skipped.
        if (tablePlace && subquery &&
            (after < 0 || (!IsName(nodes[after]) && !IsKeyword(nodes[after], u"as"_s)))) {
            TJetNode alias;
            alias.Token = {TJetTokenKind::Raw, {}};
            alias.Output = u" AS jet_subquery%1 "_s.arg(i);
            nodes.insert(i + 1, alias);
        }
    }
    qsizetype order = -1;
    bool compound = false;
    // order ends as the index of BY in the last ORDER BY at this level; any UNION at this level
    // makes the statement compound.
    for (qsizetype i = 0; i + 1 < nodes.size(); ++i) {
        const qsizetype next = Neighbour(nodes, i, 1);
        compound = compound || IsKeyword(nodes[i], u"union"_s);
        if (IsKeyword(nodes[i], u"order"_s) && next >= 0 && IsKeyword(nodes[next], u"by"_s))
            order = next;
    }
    if (order < 0)
        return;
    // The items' last nodes, before ASC or DESC.
    QList<qsizetype> ends;
    // Every comma after BY closes an item; the list's size closes the last one.
    for (qsizetype i = order + 1; i < nodes.size(); ++i)
        if (IsLeaf(nodes[i], TJetTokenKind::Operator, u","_s))
            ends.append(i);
    ends.append(nodes.size());
    const QStringList names = compound ? ResultNames(nodes) : QStringList();
    // Items are handled from last to first, so inserting a NULLS node does not shift indexes still
    // waiting to be used.
    for (qsizetype k = ends.size() - 1; k >= 0; --k) {
        qsizetype last = Neighbour(nodes, ends[k], -1);
        const bool descending = last >= 0 && IsKeyword(nodes[last], u"desc"_s);
        if (compound) {
            qsizetype item = last;
            // With result names ["name", "n"], "ORDER BY n DESC" becomes "ORDER BY 2 DESC NULLS
            // LAST"; a name not among the results keeps its text.
            if (IsKeyword(nodes[item], u"desc"_s) || IsKeyword(nodes[item], u"asc"_s))
                item = Neighbour(nodes, item, -1);
            const qsizetype position = item >= 0 && IsName(nodes[item])
                                           ? names.indexOf(nodes[item].Token.Text.toLower())
                                           : -1;
            if (position >= 0)
                nodes[item].Output = QString::number(position + 1);
        }
        TJetNode nulls;
        nulls.Token = {TJetTokenKind::Raw, {}};
        nulls.Output = descending ? u" NULLS LAST"_s : u" NULLS FIRST"_s;
        nodes.insert(last + 1, nulls);
    }
}

TJetStatement::TKind KindOf(const TJetNodes& nodes)
{
    // A statement wrapped in parentheses takes the kind of what it contains; an empty one is
    // Other.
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

TJetStatement TranslateJet(const QString& jetSql, const QHash<QString, QString>& sources,
                           TJetDialect dialect)
{
    // Parse throws TJetError on unbalanced parentheses or unterminated strings, names and dates,
    // before anything else runs.
    TJetNodes nodes = JetSyntax::Parse(jetSql);
    TPreparer preparer(dialect);
    preparer.Sequence(nodes);
    StripCompoundOrderQualifiers(nodes);
    if (dialect == TJetDialect::Postgres)
        PostgresForms(nodes);
    // Substitution rewrites only Output, and Find reads Token.Text, so Tables still lists the
    // names as written.
    if (!sources.isEmpty())
        TJetTables::Substitute(nodes, sources);
    TJetStatement statement;
    // The emitter joins the Output values after all the earlier steps have set or cleared them.
    statement.Sql = TJetEmitter::Emit(nodes, dialect);
    statement.ParamNames = preparer.Params;
    statement.Names = preparer.Names;
    statement.Tables = TJetTables::Find(nodes);
    statement.Kind = KindOf(nodes);
    return statement;
}
