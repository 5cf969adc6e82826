#include "JetTables.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString Keyword(const TJetNode& node)
{
    return node.IsKeyword ? node.Token.Text.toLower() : QString();
}

bool StartsSelect(const TJetNodes& nodes)
{
    for (const TJetNode& node : nodes) {
        if (!node.IsGroup && node.Token.Kind == TJetTokenKind::Space)
            continue;
        return node.IsGroup ? StartsSelect(node.Children) : Keyword(node) == u"select";
    }
    return false;
}

} // namespace

QStringList TJetTables::Find(const TJetNodes& nodes)
{
    TJetTables tables;
    tables.Scan(nodes, false);
    return tables.FNames;
}

void TJetTables::Add(const QString& name)
{
    if (!FNames.contains(name, Qt::CaseInsensitive))
        FNames.append(name);
}

// expectTable: the first thing of this sequence is a table position (a join group).
void TJetTables::Scan(const TJetNodes& nodes, bool expectTable)
{
    static const QStringList tableNext = {u"from"_s, u"join"_s, u"into"_s, u"update"_s};
    static const QStringList clauseEnd = {u"select"_s, u"where"_s,  u"group"_s,
                                          u"order"_s,  u"having"_s, u"union"_s,
                                          u"set"_s,    u"values"_s, u"on"_s};
    bool inFrom = expectTable;
    for (const TJetNode& node : nodes) {
        const TJetTokenKind kind = node.Token.Kind;
        if (!node.IsGroup && kind == TJetTokenKind::Space)
            continue;
        const QString keyword = Keyword(node);
        if (node.IsGroup) {
            Scan(node.Children, expectTable && !StartsSelect(node.Children));
            expectTable = false;
        } else if (tableNext.contains(keyword)) {
            expectTable = true;
            inFrom = inFrom || keyword == u"from";
        } else if (clauseEnd.contains(keyword)) {
            expectTable = false;
            inFrom = inFrom && keyword == u"on";
        } else if (kind == TJetTokenKind::Operator && node.Token.Text == u",") {
            expectTable = inFrom;
        } else if (expectTable &&
                   (kind == TJetTokenKind::Name || kind == TJetTokenKind::Bracketed)) {
            Add(node.Token.Text);
            expectTable = false;
        } else {
            expectTable = false;
        }
    }
}
