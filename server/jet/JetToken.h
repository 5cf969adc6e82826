#pragma once

#include <QList>
#include <QString>

enum class TJetTokenKind {
    Space,
    Name,      // a plain word: table, column, keyword or function name
    Bracketed, // [a name]; Text is the name inside the brackets
    String,    // 'text' or "text"; Text is the value with quotes undone
    Date,      // #...#; Text is what stands between the # signs
    Number,
    Param,    // :Name; Text is the name without the colon
    Operator, // = <> <= >= < > + - * / \ ^ & . , ; and anything else of one character
    Raw,      // text made by the translator, copied out as it stands
};

struct TJetToken {
    TJetTokenKind Kind = TJetTokenKind::Space;
    QString Text;
};
