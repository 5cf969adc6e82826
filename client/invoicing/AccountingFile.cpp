/*
 * Encodes export lines into Windows-1252 bytes with CR LF endings. ByteOf maps each code point to
 * its byte, and Encode writes "?" for any character ByteOf cannot map and records that character
 * once in Replaced.
 */
#include "client/invoicing/AccountingFile.h"

namespace {
// Windows-1252 from 0x80 to 0x9F; 0 where the code is unassigned.
constexpr char16_t HighCodes[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte of the character; -1 when the set has none.
int ByteOf(char32_t code)
{
    // Below 0x80 and from 0xA0 to 0xFF the byte equals the code point, so U+00E9 gives 0xE9; only
    // the 0x80 to 0x9F block needs the table.
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return static_cast<int>(code);
    // Position i in the table stands for byte 0x80 + i, so a match at i = 5 gives byte 0x85.
    for (int i = 0; i < 32; ++i)
        if (HighCodes[i] != 0 && HighCodes[i] == code)
            return 0x80 + i;
    return -1;
}
} // namespace

TAccountingFile TAccountingFile::Encode(const QStringList& lines)
{
    TAccountingFile file;
    for (const QString& line : lines) {
        // Walking code points rather than UTF-16 units makes a character outside the basic plane
        // one "?" and one Replaced entry, not two.
        for (const char32_t code : line.toUcs4()) {
            const int byte = ByteOf(code);
            if (byte >= 0) {
                file.Bytes.append(static_cast<char>(byte));
                continue;
            }
            file.Bytes.append('?');
            const QString character = QString::fromUcs4(&code, 1);
            if (!file.Replaced.contains(character))
                file.Replaced += character;
        }
        // Every line gets CR LF, the last one included; an empty list gives empty Bytes.
        file.Bytes.append("\r\n");
    }
    return file;
}
