#pragma once

#include <QString>
#include <QStringList>

// The customer ids of an invoice run as the client writes them: each id in apostrophes
// ('A1'), the items joined by commas, and an item holding a space, a control character, a
// double quote or a comma enclosed in double quotes with inner double quotes doubled. An
// apostrophe inside an id is not escaped: only the first and last one of an item enclose it.
namespace CustomerIdList {

struct TParsed {
    QStringList Ids; // in the order written, without duplicates; empty: every customer
    QString Error;   // why the text was refused; empty when it parsed
};

TParsed Parse(const QString& text);

} // namespace CustomerIdList
