/*
 * Turns Jet SQL text into a flat token list and then into a tree of parenthesised groups. TScanner
 * walks the string once from left to right: each call of Next reads one token at FPos and moves
 * FPos past it, so the whole text is consumed and no character is read twice. Parse then nests the
 * tokens with a stack of open lists. An opening parenthesis pushes a new list, and a closing one
 * wraps the top list in a group node appended to the list below. The parentheses themselves become
 * no nodes.
 */
#include "server/jet/JetSyntax.h"

#include "server/jet/JetError.h"

using namespace Qt::Literals::StringLiterals;

namespace JetSyntax {

namespace {

bool IsNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}
bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

class TScanner {
public:
    explicit TScanner(const QString& sql)
        : FSql(sql)
    {}

    // Each call of Next advances FPos by at least one character, even a lone '.' or ':', so the
    // loop always ends.
    QList<TJetToken> Run()
    {
        while (FPos < FSql.size())
            FTokens.append(Next());
        return FTokens;
    }

private:
    // Returns a null QChar past the end, so lookahead such as At(FPos + 1) needs no bounds check;
    // the null character is no digit, letter or quote.
    QChar At(qsizetype pos) const { return pos < FSql.size() ? FSql[pos] : QChar(); }

    TJetToken Take(TJetTokenKind kind, qsizetype end)
    {
        TJetToken token{kind, FSql.mid(FPos, end - FPos)};
        FPos = end;
        return token;
    }

    // Returns the first index at or after pos whose character accept rejects, or the text's size.
    qsizetype Skip(qsizetype pos, bool (*accept)(QChar)) const
    {
        while (pos < FSql.size() && accept(FSql[pos]))
            ++pos;
        return pos;
    }

    TJetToken Next()
    {
        // Next is only called while FPos is below the size, so this index is in range.
        const QChar c = FSql[FPos];
        if (c.isSpace())
            return Take(TJetTokenKind::Space, Skip(FPos, [](QChar x) { return x.isSpace(); }));
        if (c == u'\'' || c == u'"')
            return Quoted(c);
        if (c == u'#')
            return Delimited(TJetTokenKind::Date, u'#',
                             u"Syntax error in date in query expression '%1'."_s);
        if (c == u'[')
            return Delimited(TJetTokenKind::Bracketed, u']', u"Invalid bracketing of name '%1'."_s);
        if (c.isDigit() || (c == u'.' && At(FPos + 1).isDigit()))
            return Take(TJetTokenKind::Number, NumberEnd());
        if (IsNameStart(c))
            return Take(TJetTokenKind::Name, Skip(FPos, IsNameChar));
        // ":Start" gives a Param token with text "Start"; a colon not followed by a name start
        // falls through to a one-character operator.
        if (c == u':' && IsNameStart(At(FPos + 1))) {
            const qsizetype end = Skip(FPos + 1, IsNameChar);
            TJetToken token{TJetTokenKind::Param, FSql.mid(FPos + 1, end - FPos - 1)};
            FPos = end;
            return token;
        }
        return Take(TJetTokenKind::Operator, OperatorEnd());
    }

    // 'it''s' and "say ""hi""": the doubled quote stands for one.
    TJetToken Quoted(QChar quote)
    {
        QString value;
        qsizetype pos = FPos + 1;
        // The other quote character is ordinary here, so "it's" reads as it's. An unterminated
        // string reports the text from its opening quote on.
        for (;;) {
            if (pos >= FSql.size())
                throw TJetError(
                    u"Syntax error in string in query expression '%1'."_s.arg(FSql.mid(FPos)));
            if (FSql[pos] == quote) {
                if (At(pos + 1) != quote)
                    break;
                ++pos;
            }
            value += FSql[pos++];
        }
        FPos = pos + 1;
        return {TJetTokenKind::String, value};
    }

    TJetToken Delimited(TJetTokenKind kind, QChar close, const QString& error)
    {
        // The first closing character ends the token, with no doubling as in strings.
        const qsizetype end = FSql.indexOf(close, FPos + 1);
        if (end < 0)
            throw TJetError(error.arg(FSql.mid(FPos)));
        TJetToken token{kind, FSql.mid(FPos + 1, end - FPos - 1)};
        FPos = end + 1;
        return token;
    }

    // "1e5" is one token, but "1e" or "2e+x" stops before the e, which is then read as a name.
    // "1." keeps its dot.
    qsizetype NumberEnd() const
    {
        const auto digit = [](QChar x) { return x.isDigit(); };
        qsizetype pos = Skip(FPos, digit);
        if (At(pos) == u'.')
            pos = Skip(pos + 1, digit);
        const QChar e = At(pos);
        if (e == u'e' || e == u'E') {
            qsizetype exp = pos + 1;
            if (At(exp) == u'+' || At(exp) == u'-')
                ++exp;
            if (At(exp).isDigit())
                pos = Skip(exp, digit);
        }
        return pos;
    }

    // Only these four pairs join; everything else, including a lone < or > and each parenthesis,
    // is one character.
    qsizetype OperatorEnd() const
    {
        static const QStringList pairs = {u"<>"_s, u"<="_s, u">="_s, u"!="_s};
        if (pairs.contains(FSql.mid(FPos, 2)))
            return FPos + 2;
        return FPos + 1;
    }

    const QString& FSql;
    qsizetype FPos = 0;
    QList<TJetToken> FTokens;
};

// The text is tested for length 1, so "<>" never counts as "<".
bool IsOperator(const TJetToken& token, QChar op)
{
    return token.Kind == TJetTokenKind::Operator && token.Text.size() == 1 && token.Text[0] == op;
}

} // namespace

QList<TJetToken> Tokenize(const QString& sql)
{
    return TScanner(sql).Run();
}

TJetNodes Parse(const QString& sql)
{
    // The bottom list is the top level and the last one the innermost open group; for "a (b (c))"
    // the stack grows to three lists and folds back to one.
    QList<TJetNodes> open{TJetNodes()};
    for (const TJetToken& token : Tokenize(sql)) {
        if (IsOperator(token, u'(')) {
            open.append(TJetNodes());
        } else if (IsOperator(token, u')')) {
            // A ) with only the top level open has nothing to close.
            if (open.size() == 1)
                throw TJetError(u"Extra ) in query expression '%1'."_s.arg(sql.trimmed()));
            TJetNode group;
            group.IsGroup = true;
            group.Children = open.takeLast();
            open.last().append(std::move(group));
        } else {
            TJetNode leaf;
            leaf.Token = token;
            open.last().append(std::move(leaf));
        }
    }
    // More than one list left means a ( was never closed.
    if (open.size() != 1)
        throw TJetError(u"Missing ) in query expression '%1'."_s.arg(sql.trimmed()));
    return open.first();
}

} // namespace JetSyntax
