#pragma once

#include "server/jet/JetNode.h"

// Jet SQL read into tokens and parenthesised groups. Throws TJetError on an unterminated
// string, name or date, and on unbalanced parentheses.
namespace JetSyntax {

QList<TJetToken> Tokenize(const QString& sql);
TJetNodes Parse(const QString& sql);

} // namespace JetSyntax
