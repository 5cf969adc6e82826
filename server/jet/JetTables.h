#pragma once

#include "server/jet/JetNode.h"

#include <QHash>
#include <QStringList>
#include <functional>

// Every table a statement names after FROM, JOIN, INTO, UPDATE and in the lists and
// parenthesised join groups of a FROM clause, subqueries included; as written, each once.
class TJetTables {
public:
    static QStringList Find(const TJetNodes& nodes);
    // Reads of the tables named in sources (lower-case name -> what to read instead) go to
    // their replacement; the table a statement writes keeps its name.
    static void Substitute(TJetNodes& nodes, const QHash<QString, QString>& sources);

private:
    // Calls visit for each table name, saying whether it is the table the statement writes.
    using TVisit = std::function<void(TJetNodes& nodes, qsizetype index, bool written)>;

    explicit TJetTables(TVisit visit)
        : FVisit(std::move(visit))
    {}
    void Scan(TJetNodes& nodes, bool expectTable);

    TVisit FVisit;
};
