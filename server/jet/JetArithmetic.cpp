/*
 * Parses a flat list of operand and operator pieces by precedence climbing and rebuilds it as
 * fully parenthesised SQL. Rewrite creates a parser over the pieces. Expression then takes
 * operators at or above a minimum rank, and Unary takes one operand or a leading sign. FPos is the
 * cursor that both methods move forward. Any result that does not use up every piece is rejected.
 */
#include "server/jet/JetArithmetic.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A higher rank binds tighter. Operators are compared in lower case, so MOD and Mod get the same
// rank.
int Rank(const QString& op)
{
    const QString lower = op.toLower();
    if (lower == u"^")
        return 6;
    if (lower == u"*" || lower == u"/")
        return 4;
    if (lower == u"\\")
        return 3;
    if (lower == u"mod")
        return 2;
    return 1; // + -
}

// Negation sits between ^ (6) and * / (4). So -2^2 becomes (-jet_pow(2, 2)), while -2*3 negates 2
// before multiplying.
constexpr int NegationRank = 5;

QString Combine(const QString& op, const QString& left, const QString& right)
{
    const QString lower = op.toLower();
    if (lower == u"^")
        return u"jet_pow(%1, %2)"_s.arg(left, right);
    if (lower == u"\\")
        return u"jet_idiv(%1, %2)"_s.arg(left, right);
    if (lower == u"mod")
        return u"jet_mod(%1, %2)"_s.arg(left, right);
    if (op == u"/") // Jet divides as real numbers: 7 / 2 is 3.5
        return u"(%1 * 1.0 / %2)"_s.arg(left, right);
    return u"(%1 %2 %3)"_s.arg(left, op, right);
}

} // namespace

bool TJetArithmetic::IsOperator(const QString& text)
{
    static const QStringList operators = {u"+"_s,  u"-"_s, u"*"_s,  u"/"_s,
                                          u"\\"_s, u"^"_s, u"mod"_s};
    return operators.contains(text.toLower());
}

bool TJetArithmetic::NeedsRewrite(const QList<TPiece>& pieces)
{
    for (const TPiece& piece : pieces) {
        const QString lower = piece.Text.toLower();
        if (piece.IsOperator &&
            (lower == u"\\" || lower == u"^" || lower == u"mod" || lower == u"/"))
            return true;
    }
    return false;
}

std::optional<QString> TJetArithmetic::Rewrite(const QList<TPiece>& pieces)
{
    TJetArithmetic parser(pieces);
    // Rank 1 is the lowest, so every operator is admitted at the top level.
    auto result = parser.Expression(1);
    // Leftover pieces mean the list is not one expression. For example, two operands in a row (a
    // b) stop the loop with FPos at 1 of 2.
    if (!result || parser.FPos != pieces.size())
        return std::nullopt;
    return result;
}

bool TJetArithmetic::AtOperator() const
{
    return FPos < FPieces.size() && FPieces[FPos].IsOperator;
}

std::optional<QString> TJetArithmetic::Expression(int minRank)
{
    auto left = Unary();
    while (left && AtOperator()) {
        const QString op = FPieces[FPos].Text;
        const int rank = Rank(op);
        if (rank < minRank)
            break;
        ++FPos;
        // Passing rank + 1 makes operators of the same rank group to the left. In 8 - 3 - 2 the
        // inner call stops at the second -, giving ((8 - 3) - 2).
        const auto right = Expression(rank + 1);
        if (!right)
            return std::nullopt;
        left = Combine(op, *left, *right);
    }
    return left;
}

std::optional<QString> TJetArithmetic::Unary()
{
    if (FPos >= FPieces.size())
        return std::nullopt;
    const TPiece& piece = FPieces[FPos++];
    if (!piece.IsOperator)
        return piece.Text;
    // Only a sign can begin an operand; any other operator here fails the whole rewrite.
    if (piece.Text != u"-" && piece.Text != u"+")
        return std::nullopt;
    const auto operand = Expression(NegationRank);
    // A unary + is dropped and its operand is returned unchanged.
    if (!operand || piece.Text == u"+")
        return operand;
    return u"(-%1)"_s.arg(*operand);
}
