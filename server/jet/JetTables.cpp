/*
 * Finds the table names in a parsed statement and can redirect reads from them. Find and
 * Substitute each build a TJetTables around a callback and run Scan. Scan walks the nodes once,
 * tracking whether the next name stands where a table goes, and passes each such name's list,
 * index and written flag to the callback. Keyword reads each node's IsKeyword flag, so the nodes
 * must already carry it when either public function runs.
 */
#include "server/jet/JetTables.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString Keyword(const TJetNode& node)
{
    return node.IsKeyword ? node.Token.Text.toLower() : QString();
}

bool IsSpace(const TJetNode& node)
{
    return !node.IsGroup && node.Token.Kind == TJetTokenKind::Space;
}

// Looks through leading groups, so "((SELECT ...))" still counts as a subquery; an empty or
// all-space list gives false.
bool StartsSelect(const TJetNodes& nodes)
{
    for (const TJetNode& node : nodes) {
        if (IsSpace(node))
            continue;
        return node.IsGroup ? StartsSelect(node.Children) : Keyword(node) == u"select";
    }
    return false;
}

bool IsName(const TJetNode& node)
{
    return !node.IsGroup &&
           (node.Token.Kind == TJetTokenKind::Name || node.Token.Kind == TJetTokenKind::Bracketed);
}

// Whether an alias (with or without AS) follows the table at index.
bool HasAlias(const TJetNodes& nodes, qsizetype index)
{
    // "t AS x" and "t x" count; "t INNER JOIN" does not, because INNER is flagged as a keyword.
    for (qsizetype i = index + 1; i < nodes.size(); ++i) {
        if (IsSpace(nodes[i]))
            continue;
        return Keyword(nodes[i]) == u"as" || (IsName(nodes[i]) && !nodes[i].IsKeyword);
    }
    return false;
}

} // namespace

QStringList TJetTables::Find(const TJetNodes& nodes)
{
    QStringList names;
    // Scan takes a mutable list and the argument is const; the callback here only reads.
    TJetNodes copy = nodes;
    TJetTables tables([&](TJetNodes& scanned, qsizetype index, bool) {
        const QString& name = scanned[index].Token.Text;
        // Duplicates are matched without case, and the first spelling seen is kept: "Jobs" then
        // "JOBS" yields only "Jobs".
        if (!names.contains(name, Qt::CaseInsensitive))
            names.append(name);
    });
    tables.Scan(copy, false);
    return names;
}

void TJetTables::Substitute(TJetNodes& nodes, const QHash<QString, QString>& sources)
{
    TJetTables tables([&](TJetNodes& scanned, qsizetype index, bool written) {
        TJetNode& node = scanned[index];
        // The keys of sources are lower case, so the name is lowered for the lookup. With Jobs
        // mapped to jobs_view and no alias, the table's output becomes "jobs_view AS Jobs".
        const auto source = sources.constFind(node.Token.Text.toLower());
        if (written || source == sources.constEnd())
            return;
        // Columns qualified by the table's own name keep working through the alias.
        node.Output =
            HasAlias(scanned, index) ? source.value() : source.value() + u" AS "_s + node.Output;
    });
    tables.Scan(nodes, false);
}

// expectTable: the first thing of this sequence is a table position (a join group).
void TJetTables::Scan(TJetNodes& nodes, bool expectTable)
{
    static const QStringList tableNext = {u"from"_s, u"join"_s, u"into"_s, u"update"_s};
    static const QStringList clauseEnd = {u"select"_s, u"where"_s,  u"group"_s,
                                          u"order"_s,  u"having"_s, u"union"_s,
                                          u"set"_s,    u"values"_s, u"on"_s};
    // ON keeps inFrom, so tables after a join condition are still in the FROM clause; WHERE, GROUP
    // and the other clause words clear it.
    bool inFrom = expectTable;
    bool writes = false;     // the next table is the one the statement writes
    QString previousKeyword; // the keyword before the current one
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        TJetNode& node = nodes[i];
        const TJetTokenKind kind = node.Token.Kind;
        if (IsSpace(node))
            continue;
        const QString keyword = Keyword(node);
        if (node.IsGroup) {
            // A group in a table position is a join group unless it starts with SELECT; a
            // subquery's own FROM is found by this recursive scan either way.
            Scan(node.Children, expectTable && !StartsSelect(node.Children));
            expectTable = false;
        } else if (tableNext.contains(keyword)) {
            expectTable = true;
            // "DELETE * FROM t" still marks t written, because * is no keyword and previousKeyword
            // remains "delete".
            writes = keyword == u"into" || keyword == u"update" ||
                     (keyword == u"from" && previousKeyword == u"delete");
            inFrom = inFrom || keyword == u"from";
        } else if (clauseEnd.contains(keyword)) {
            expectTable = false;
            inFrom = inFrom && keyword == u"on";
        } else if (kind == TJetTokenKind::Operator && node.Token.Text == u",") {
            // In a FROM list another table follows the comma; in a select list none does.
            expectTable = inFrom;
            writes = false;
        } else if (expectTable &&
                   (kind == TJetTokenKind::Name || kind == TJetTokenKind::Bracketed)) {
            FVisit(nodes, i, writes);
            expectTable = false;
            writes = false;
        } else {
            // Anything else, such as an alias or INNER, ends the table position, so in "FROM a x,
            // b" only a and b are visited.
            expectTable = false;
        }
        if (!keyword.isEmpty())
            previousKeyword = keyword;
    }
}
