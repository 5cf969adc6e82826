/*
 * Turns a tree of Jet nodes back into SQL text. Sequence splits a node list at delimiters:
 * comparisons, comma, semicolon and keywords. Run splits each stretch between delimiters at & into
 * operands and joins them with jet_cat. Operand collects an operand's nodes into arithmetic pieces
 * and has TJetArithmetic rewrite them when needed. Node recurses into groups, and Append joins
 * every piece so that neighbouring tokens stay apart.
 */
#include "server/jet/JetEmitter.h"

#include "server/jet/JetArithmetic.h"

using namespace Qt::Literals::StringLiterals;

namespace {

bool IsLeafOperator(const TJetNode& node, const QString& op)
{
    // A group never counts as the operator, so an & inside parentheses splits only that group's
    // own contents.
    return !node.IsGroup && node.Token.Kind == TJetTokenKind::Operator && node.Token.Text == op;
}

bool IsSpace(const TJetNode& node)
{
    return !node.IsGroup && node.Token.Kind == TJetTokenKind::Space;
}

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// An operand split off at & keeps no surrounding white space.
TJetNodes Trimmed(TJetNodes nodes)
{
    while (!nodes.isEmpty() && IsSpace(nodes.first()))
        nodes.removeFirst();
    while (!nodes.isEmpty() && IsSpace(nodes.last()))
        nodes.removeLast();
    return nodes;
}

} // namespace

void TJetEmitter::Append(QString& out, const QString& piece)
{
    // A space is added only between two word characters (x then AND), or where - - or / * would
    // begin a comment. Everything else is joined directly.
    if (!out.isEmpty() && !piece.isEmpty()) {
        const QChar last = out.back();
        const QChar first = piece.front();
        const bool comment = (last == u'-' && first == u'-') || (last == u'/' && first == u'*');
        if (comment || (IsWordChar(last) && IsWordChar(first)))
            out += u' ';
    }
    out += piece;
}

QString TJetEmitter::Emit(const TJetNodes& nodes, TJetDialect dialect)
{
    return TJetEmitter(dialect).Sequence(nodes);
}

bool TJetEmitter::IsDelimiter(const TJetNode& node)
{
    static const QStringList comparisons = {u"="_s,  u"<>"_s, u"<"_s, u">"_s, u"<="_s,
                                            u">="_s, u"!="_s, u","_s, u";"_s};
    // Groups never split the stream; their children are split separately when Node writes them.
    if (node.IsGroup)
        return false;
    if (node.Token.Kind == TJetTokenKind::Operator)
        return comparisons.contains(node.Token.Text);
    // Any leaf that is not an operator splits the stream only when it is a keyword, so & and
    // arithmetic never reach across a keyword.
    return node.IsKeyword;
}

QString TJetEmitter::Sequence(const TJetNodes& nodes)
{
    QString out;
    TJetNodes run;
    for (const TJetNode& node : nodes) {
        if (!IsDelimiter(node)) {
            run.append(node);
            continue;
        }
        // The pending run is written first, then the delimiter. An empty run writes nothing,
        // because Append skips empty text.
        Append(out, Run(run));
        run.clear();
        Append(out, Node(node));
    }
    Append(out, Run(run));
    return out;
}

// The white space a run of nodes starts or ends with.
QString TJetEmitter::Spacing(const TJetNodes& nodes, bool leading)
{
    QString space;
    const qsizetype count = nodes.size();
    for (qsizetype i = 0; i < count; ++i) {
        // Reads from the front when leading and from the back otherwise, stopping at the first
        // node that is not a space. The spaces keep their original order.
        const TJetNode& node = nodes[leading ? i : count - 1 - i];
        if (!IsSpace(node))
            break;
        space = leading ? space + node.Output : node.Output + space;
    }
    return space;
}

QString TJetEmitter::Run(const TJetNodes& run)
{
    // Starts with one operand so that nodes before the first & have a place to go. A leading &
    // leaves that first operand empty.
    QList<TJetNodes> operands{TJetNodes()};
    for (const TJetNode& node : run) {
        if (IsLeafOperator(node, u"&"_s))
            operands.append(TJetNodes());
        else
            operands.last().append(node);
    }
    // A run with no & is written as a single operand, with its spacing intact.
    if (operands.size() == 1)
        return Operand(run);
    QStringList texts;
    for (const TJetNodes& operand : operands) {
        // PostgreSQL's functions are typed: each operand becomes text as Jet writes it first.
        const QString text = Operand(Trimmed(operand));
        texts.append(FDialect == TJetDialect::Postgres ? u"jet_text("_s + text + u')' : text);
    }
    // The run's outer spacing goes outside the call, so " a & b " becomes " jet_cat(a, b) ".
    return Spacing(run, true) + u"jet_cat("_s + texts.join(u", "_s) + u')' + Spacing(run, false);
}

QString TJetEmitter::Operand(const TJetNodes& nodes)
{
    // Each node is written out once and the text reused below: writing a bracket's contents
    // again for the plain form doubled the work at every level of nesting.
    QStringList written;
    written.reserve(nodes.size());
    QList<TJetArithmetic::TPiece> pieces;
    bool open = false; // the last piece is an operand still being added to
    for (const TJetNode& node : nodes) {
        written.append(Node(node));
        if (IsSpace(node))
            continue;
        // Mod arrives as a Name token and counts as an operator unless the node is a function.
        // IsOperator lowercases the text, so MOD also counts.
        const bool isOperator = !node.IsGroup &&
                                (node.Token.Kind == TJetTokenKind::Operator ||
                                 (node.Token.Kind == TJetTokenKind::Name && !node.IsFunction)) &&
                                TJetArithmetic::IsOperator(node.Token.Text);
        if (isOperator) {
            pieces.append({node.Output, true});
            open = false;
        } else if (open) {
            Append(pieces.last().Text, written.last());
        } else {
            pieces.append({written.last(), false});
            open = true;
        }
    }
    // Only pieces containing \, ^, Mod or / are rewritten. If the rewrite fails, the plain text
    // below is used instead.
    if (TJetArithmetic::NeedsRewrite(pieces)) {
        if (const auto rewritten = TJetArithmetic::Rewrite(pieces))
            return Spacing(nodes, true) + *rewritten + Spacing(nodes, false);
    }
    // The plain form joins the nodes as already written, spaces included.
    QString out;
    for (const QString& text : written)
        Append(out, text);
    return out;
}

QString TJetEmitter::Node(const TJetNode& node)
{
    if (!node.IsGroup)
        return node.Output;
    // A bare group writes its children's text without adding parentheses.
    if (node.Bare)
        return Sequence(node.Children);
    return u'(' + Sequence(node.Children) + u')';
}
