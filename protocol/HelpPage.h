#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A program's help, written once: printed as its --help text and as its manual page, so the
// two never drift apart.
struct THelpOption {
    QString Names;    // "--listen"
    QString Argument; // "HOST:PORT"; empty for a switch
    QString Text;
};

struct THelpSection {
    QString Title; // "ENVIRONMENT", "FILES", ...
    // Paragraphs; a paragraph starting with two spaces is an example, kept as written.
    QStringList Paragraphs;
};

struct THelpPage {
    QString Program;
    QString Summary;      // the manual's NAME line, after the dash
    QStringList Synopsis; // lines after the program's name
    QString Description;
    QList<THelpOption> Options;
    QList<THelpSection> Sections;
    QString Version; // shown in the manual's footer
};

// The --help text: usage, description, options, then the sections, wrapped at 79 columns.
QString HelpText(const THelpPage& page);
// The manual page in roff (man(7)), section 1.
QString ManPage(const THelpPage& page);
