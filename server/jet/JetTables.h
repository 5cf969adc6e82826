#pragma once

#include "JetNode.h"

#include <QStringList>

// Every table a statement names after FROM, JOIN, INTO, UPDATE and in the lists and
// parenthesised join groups of a FROM clause, subqueries included; as written, each once.
class TJetTables {
public:
    static QStringList Find(const TJetNodes& nodes);

private:
    void Scan(const TJetNodes& nodes, bool expectTable);
    void Add(const QString& name);

    QStringList FNames;
};
