#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The bytes of the accounting export: each line ended by CR LF, in the 8-bit character set of
// the accounting package (Windows-1252). A character that set cannot hold is written as "?"
// and listed in Replaced, so the user hears of it.
struct TAccountingFile {
    QByteArray Bytes;
    QString Replaced; // each such character once, in the order first met

    static TAccountingFile Encode(const QStringList& lines);
};
