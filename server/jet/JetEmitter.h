#pragma once

#include "server/jet/JetNode.h"

// The SQL a client statement is translated into.
enum class TJetDialect { Sqlite, Postgres };

// Writes prepared nodes out as SQLite (or PostgreSQL) text. Within each expression Jet's & becomes
// a jet_cat() call over its operands (& binds below arithmetic, above comparisons), and arithmetic
// with ^, \ or Mod is spelt out with Jet's ranking.
class TJetEmitter {
public:
    static QString Emit(const TJetNodes& nodes, TJetDialect dialect = TJetDialect::Sqlite);

    // Adds text so that the two sides cannot run together into another token
    // (a - followed by -1 must not become the comment --).
    static void Append(QString& out, const QString& piece);

private:
    explicit TJetEmitter(TJetDialect dialect)
        : FDialect(dialect)
    {}
    QString Sequence(const TJetNodes& nodes);
    QString Run(const TJetNodes& run);
    QString Operand(const TJetNodes& nodes);
    QString Node(const TJetNode& node);
    static QString Spacing(const TJetNodes& nodes, bool leading);
    static bool IsDelimiter(const TJetNode& node);

    TJetDialect FDialect;
};
