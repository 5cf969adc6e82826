#pragma once

#include "server/jet/JetToken.h"

// A token, or a parenthesised group with its contents.
struct TJetNode {
    TJetToken Token;
    bool IsGroup = false;
    QList<TJetNode> Children; // a group's contents, without the parentheses
    QString Output;           // the SQLite text of a leaf
    bool IsFunction = false;  // a name called as a function: Left(...) is no LEFT JOIN
    bool IsKeyword = false;   // a word that ends an expression: SELECT, FROM, AND, LIKE, ...
    bool Bare = false;        // a group written without its parentheses
};
using TJetNodes = QList<TJetNode>;
