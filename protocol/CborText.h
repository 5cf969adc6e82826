#pragma once

#include <QCborStreamReader>
#include <QString>

// Reads a whole text string, however many chunks it comes in; false when it is not one.
inline bool ReadCborText(QCborStreamReader& reader, QString* text)
{
    text->clear();
    if (!reader.isString())
        return false;
    auto chunk = reader.readString();
    while (chunk.status == QCborStreamReader::Ok) {
        *text += chunk.data;
        chunk = reader.readString();
    }
    return chunk.status == QCborStreamReader::EndOfString;
}
