#pragma once

#include <QList>
#include <QString>
#include <optional>

// Jet arithmetic whose operators SQLite lacks or reads differently: ^ (power), \ (integer
// division), Mod, and / (always a real division in Jet), ranked as Jet does: ^, negation,
// * /, \, Mod, + -. The result spells every operation out with parentheses and the jet_pow,
// jet_idiv and jet_mod functions.
class TJetArithmetic {
public:
    struct TPiece {
        QString Text;
        bool IsOperator = false; // + - * / \ ^ mod
    };

    // Empty when the pieces do not form an expression (SQLite will then report it).
    static std::optional<QString> Rewrite(const QList<TPiece>& pieces);
    static bool IsOperator(const QString& text);
    static bool NeedsRewrite(const QList<TPiece>& pieces);

private:
    explicit TJetArithmetic(const QList<TPiece>& pieces)
        : FPieces(pieces)
    {}
    std::optional<QString> Expression(int minRank);
    std::optional<QString> Unary();
    bool AtOperator() const;

    const QList<TPiece>& FPieces;
    qsizetype FPos = 0;
};
