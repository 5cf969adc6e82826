/*
 * Renders one THelpPage both as plain --help text and as a roff manual page. HelpText wraps prose
 * at Width with Wrapped and lines option texts up in a column at 30. ManPage leaves the wrapping
 * to the formatter and passes text through Roff. In both outputs, a section paragraph that starts
 * with two spaces is an example and keeps its lines as written.
 */
#include "protocol/HelpPage.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype Width = 79;

QString Wrapped(const QString& text, qsizetype indent, qsizetype firstIndent)
{
    QString out;
    // The first line starts with firstIndent spaces, and every later line starts with indent
    // spaces.
    QString line = QString(firstIndent, u' ');
    qsizetype lineWords = 0;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        // A word goes on the current line unless the line already holds a word and the space plus
        // the word would pass Width. A single word longer than Width therefore stays whole on a
        // line of its own.
        if (lineWords > 0 && line.size() + 1 + word.size() > Width) {
            out += line + u'\n';
            line = QString(indent, u' ');
            lineWords = 0;
        }
        if (lineWords > 0)
            line += u' ';
        line += word;
        ++lineWords;
    }
    // The last line is always added, so empty text gives just the first indent and a newline.
    return out + line + u'\n';
}

QString OptionHead(const THelpOption& option)
{
    return option.Argument.isEmpty() ? option.Names : option.Names + u' ' + option.Argument;
}

bool IsExample(const QString& paragraph)
{
    return paragraph.startsWith(u"  "_s);
}

// Text for roff: a backslash is escaped, a hyphen in an option is a minus, and a line may not
// start with a dot or an apostrophe.
QString Roff(const QString& text)
{
    QString out = text;
    // Backslashes are escaped first; doing it after the hyphen step would also escape the
    // backslashes that step adds.
    out.replace(u'\\', u"\\e"_s);
    out.replace(u'-', u"\\-"_s);
    if (out.startsWith(u'.') || out.startsWith(u'\''))
        out.prepend(u"\\&"_s);
    return out;
}

} // namespace

QString HelpText(const THelpPage& page)
{
    QString out;
    const QString usage = u"Usage: "_s + page.Program + u' ';
    // Synopsis lines after the first are indented by spaces as wide as "Usage: " plus the program
    // name and a space, so they line up.
    for (qsizetype i = 0; i < page.Synopsis.size(); ++i)
        out += (i == 0 ? usage : QString(usage.size(), u' ')) + page.Synopsis[i] + u'\n';
    out += u'\n' + Wrapped(page.Description, 0, 0);
    if (!page.Options.isEmpty())
        out += u"\nOptions:\n"_s;
    for (const THelpOption& option : page.Options) {
        const QString head = u"  "_s + OptionHead(option);
        // The text is wrapped with 30 leading spaces on every line. A head shorter than 29
        // characters is padded to 30 and takes the place of the first line's spaces, so "
        // --listen HOST:PORT" (20 characters) is followed by 10 spaces and then the text. A longer
        // head gets a line of its own.
        const QString text = Wrapped(option.Text, 30, 30);
        if (head.size() < 29)
            out += head.leftJustified(30) + text.mid(30);
        else
            out += head + u'\n' + text;
    }
    for (const THelpSection& section : page.Sections) {
        // Only the first letter of the title keeps its case, so "ENVIRONMENT" prints as
        // "Environment:".
        out += u'\n' + section.Title.left(1) + section.Title.mid(1).toLower() + u":\n"_s;
        for (const QString& paragraph : section.Paragraphs)
            out += IsExample(paragraph) ? paragraph + u'\n' : Wrapped(paragraph, 2, 2);
    }
    return out;
}

QString ManPage(const THelpPage& page)
{
    // The date field of .TH is left empty and the version goes in the field after it.
    QString out = u".TH %1 1 \"\" \"%2\" \"User Commands\"\n"_s.arg(page.Program.toUpper(),
                                                                    Roff(page.Version));
    out += u".SH NAME\n"_s + Roff(page.Program) + u" \\- "_s + Roff(page.Summary) + u'\n';
    out += u".SH SYNOPSIS\n"_s;
    for (const QString& line : page.Synopsis)
        out += u".B "_s + Roff(page.Program) + u"\n"_s + Roff(line) + u"\n.br\n"_s;
    out += u".SH DESCRIPTION\n"_s + Roff(page.Description) + u'\n';
    if (!page.Options.isEmpty())
        out += u".SH OPTIONS\n"_s;
    for (const THelpOption& option : page.Options) {
        out += u".TP\n\\fB"_s + Roff(option.Names) + u"\\fR"_s;
        if (!option.Argument.isEmpty())
            out += u" \\fI"_s + Roff(option.Argument) + u"\\fR"_s;
        out += u'\n' + Roff(option.Text) + u'\n';
    }
    for (const THelpSection& section : page.Sections) {
        out += u".SH "_s + section.Title + u'\n';
        bool first = true;
        for (const QString& paragraph : section.Paragraphs) {
            // Examples go between .nf and .fi so that the formatter does not fill them. Any
            // paragraph that is not first in its section starts with .PP, whether an example came
            // before it or not.
            if (IsExample(paragraph))
                out += u".nf\n"_s + Roff(paragraph) + u"\n.fi\n"_s;
            else
                out += (first ? QString() : u".PP\n"_s) + Roff(paragraph) + u'\n';
            first = false;
        }
    }
    return out;
}
