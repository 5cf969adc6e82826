#include "client/xls/XlsWriter.h"

#include "client/xls/SaveFile.h"

#include <QtEndian>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <cstring>
#include <mutex>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Record numbers of the published BIFF8 structure.
enum : quint16 {
    rtEOF = 0x000A,
    rtCODEPAGE = 0x0042,
    rtWINDOW1 = 0x003D,
    rtFONT = 0x0031,
    rtCOLINFO = 0x007D,
    rtBOUNDSHEET = 0x0085,
    rtPALETTE = 0x0092,
    rtXF = 0x00E0,
    rtDIMENSIONS = 0x0200,
    rtNUMBER = 0x0203,
    rtLABEL = 0x0204,
    rtWINDOW2 = 0x023E,
    rtSTYLE = 0x0293,
    rtFORMAT = 0x041E,
    rtBOF = 0x0809,
};

constexpr int MaxRecordData = 8224;
constexpr quint16 CurrencyFormatIndex = 164; // the first index of a workbook's own formats
constexpr quint16 DarkRed = 16;
constexpr quint16 DarkRedFont = 5; // font index 4 does not exist in BIFF
constexpr quint16 FirstCellXf = 15;

// The standard colour table of Excel 97 (indices 8 to 63); index 16 is the dark red.
constexpr quint32 Palette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

class TBytes {
public:
    TBytes& U8(quint8 v)
    {
        FData.append(char(v));
        return *this;
    }
    TBytes& U16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        FData.append(b, 2);
        return *this;
    }
    TBytes& U32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        FData.append(b, 4);
        return *this;
    }
    TBytes& F64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        char b[8];
        qToLittleEndian(bits, b);
        FData.append(b, 8);
        return *this;
    }
    // A BIFF8 unicode string: character count (8 or 16 bits), option byte, characters stored
    // one byte each when they all fit in Latin-1, else UTF-16LE.
    TBytes& Text(const QString& s, bool longCount)
    {
        if (longCount)
            U16(quint16(s.size()));
        else
            U8(quint8(s.size()));
        bool latin1 = true;
        for (QChar c : s)
            latin1 = latin1 && c.unicode() < 0x100;
        U8(latin1 ? 0 : 1);
        for (QChar c : s) {
            if (latin1)
                U8(quint8(c.unicode()));
            else
                U16(c.unicode());
        }
        return *this;
    }
    const QByteArray& Data() const { return FData; }

private:
    QByteArray FData;
};

// The bytes a text takes in a record.
int TextBytes(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x100)
            return 2 * int(s.size());
    return int(s.size());
}

void Record(QByteArray& stream, quint16 type, const TBytes& data)
{
    TBytes head;
    head.U16(type).U16(quint16(data.Data().size()));
    stream += head.Data();
    stream += data.Data();
}

void Bof(QByteArray& stream, quint16 substream)
{
    // BIFF8, the build and year Excel 97 writes, no history flags, lowest version BIFF8.
    Record(stream, rtBOF,
           TBytes().U16(0x0600).U16(substream).U16(0x0DBB).U16(0x07CC).U32(0).U32(6));
}

void Font(QByteArray& stream, quint16 weight, quint16 options, quint16 colour)
{
    // 10 point, "MS Sans Serif" (Swiss family, ANSI character set).
    TBytes data;
    data.U16(200).U16(options).U16(colour).U16(weight).U16(0).U8(0).U8(2).U8(0).U8(0);
    data.Text(u"MS Sans Serif"_s, false);
    Record(stream, rtFONT, data);
}

// Type and protection word: locked; a style XF has bit 2 set and parent 0xFFF, a cell XF names
// its parent style XF. Byte 9 holds the used-attribute flags in bits 2 to 7.
void Xf(QByteArray& stream, quint16 font, quint16 format, bool style, quint8 usedAttributes)
{
    TBytes data;
    data.U16(font).U16(format);
    data.U16(style ? 0xFFF5 : 0x0001);
    data.U8(0x20).U8(0).U8(0).U8(quint8(usedAttributes << 2)); // bottom aligned
    data.U32(0).U32(0);
    data.U16(0x20C0); // pattern colours: the system's foreground and background
    Record(stream, rtXF, data);
}

quint16 XfOf(TCellFormat format)
{
    return quint16(FirstCellXf + int(format));
}

} // namespace

void TXlsWriter::Open(const QString& fileName, const QString& sheetName)
{
    CheckSheetName(fileName, sheetName);
    FFileName = fileName;
    FSheetName = sheetName;
    FCells.clear();
    FWidths.clear();
}

void TXlsWriter::CheckCell(int row, int col) const
{
    if (row < 0 || row >= MaxRows || col < 0 || col >= MaxColumns)
        throw std::runtime_error(
            u"An Excel 97 sheet holds at most %1 rows and %2 columns; cannot write row %3, "
            "column %4."_s.arg(MaxRows)
                .arg(MaxColumns)
                .arg(row + 1)
                .arg(col + 1)
                .toStdString());
}

void TXlsWriter::WriteNumber(int row, int col, double value, TCellFormat format)
{
    CheckCell(row, col);
    FCells[{row, col}] = TCell{false, value, QString(), format};
}

void TXlsWriter::WriteText(int row, int col, const QString& value, TCellFormat format)
{
    CheckCell(row, col);
    // A LABEL record holds the whole text: row, column, XF, count, option byte.
    if (TextBytes(value) > MaxRecordData - 9)
        throw std::runtime_error(
            u"The text in row %1, column %2 is too long for an Excel 97 cell."_s.arg(row + 1)
                .arg(col + 1)
                .toStdString());
    FCells[{row, col}] = TCell{true, 0, value, format};
}

void TXlsWriter::SetColumnWidth(int col, double characters)
{
    CheckCell(0, col);
    FWidths[col] = characters;
}

QByteArray TXlsWriter::WorkbookStream() const
{
    QByteArray globals;
    Bof(globals, 0x0005);
    Record(globals, rtCODEPAGE, TBytes().U16(1200)); // UTF-16
    // Window position and size in twips, tabs shown, first sheet active and selected.
    Record(globals, rtWINDOW1,
           TBytes().U16(0).U16(0).U16(0x3A5C).U16(0x2328).U16(0x0038).U16(0).U16(0).U16(1).U16(
               0x0258));

    // Fonts 0 to 3: normal, bold, italic, bold italic; then font 5 in dark red.
    const quint16 auto_ = 0x7FFF;
    Font(globals, 400, 0x0000, auto_);
    Font(globals, 700, 0x0001, auto_);
    Font(globals, 400, 0x0002, auto_);
    Font(globals, 700, 0x0003, auto_);
    Font(globals, 400, 0x0000, DarkRed);

    Record(globals, rtFORMAT, TBytes().U16(CurrencyFormatIndex).Text(u"$#,##0.00"_s, true));

    // Style XFs: Normal, then the outline styles, whose attributes but the font are unset.
    Xf(globals, 0, 0, true, 0x00);
    for (int i = 1; i < 15; ++i)
        Xf(globals, i <= 2 ? 1 : (i <= 4 ? 2 : 0), 0, true, 0x3D);
    // Cell XFs 15 to 19: format 0 (unused default), plain, currency, and both in dark red.
    Xf(globals, 0, 0, false, 0x00);
    Xf(globals, 0, 0, false, 0x02);
    Xf(globals, 0, CurrencyFormatIndex, false, 0x03);
    Xf(globals, DarkRedFont, 0, false, 0x02);
    Xf(globals, DarkRedFont, CurrencyFormatIndex, false, 0x03);

    Record(globals, rtSTYLE, TBytes().U16(0x8000).U8(0).U8(0xFF)); // built-in "Normal" on XF 0

    TBytes palette;
    palette.U16(56);
    for (quint32 rgb : Palette)
        palette.U8(quint8(rgb >> 16)).U8(quint8(rgb >> 8)).U8(quint8(rgb)).U8(0);
    Record(globals, rtPALETTE, palette);

    // The sheet's BOF offset is known once the globals are complete: patched below.
    const qsizetype offsetAt = globals.size() + 4;
    Record(globals, rtBOUNDSHEET, TBytes().U32(0).U8(0).U8(0).Text(FSheetName, false));
    Record(globals, rtEOF, TBytes());
    qToLittleEndian(quint32(globals.size()), globals.data() + offsetAt);

    return globals + SheetStream();
}

QByteArray TXlsWriter::SheetStream() const
{
    QByteArray sheet;
    Bof(sheet, 0x0010);

    for (auto it = FWidths.cbegin(); it != FWidths.cend(); ++it) {
        // Width in 1/256 of the default font's character width, on the default cell XF.
        const int width = qBound(0, int(it.value() * 256 + 0.5), 0xFFFF);
        Record(sheet, rtCOLINFO,
               TBytes()
                   .U16(quint16(it.key()))
                   .U16(quint16(it.key()))
                   .U16(quint16(width))
                   .U16(FirstCellXf)
                   .U16(0)
                   .U16(0));
    }

    // Used area: first row, last row + 1, first column, last column + 1; all zero when empty.
    int firstRow = 0, lastRow = -1, firstCol = 0, lastCol = -1;
    if (!FCells.empty()) {
        firstRow = FCells.begin()->first.first;
        lastRow = FCells.rbegin()->first.first;
        firstCol = MaxColumns;
        for (const auto& [at, cell] : FCells) {
            firstCol = std::min(firstCol, at.second);
            lastCol = std::max(lastCol, at.second);
        }
    }
    Record(sheet, rtDIMENSIONS,
           TBytes()
               .U32(quint32(firstRow))
               .U32(quint32(lastRow + 1))
               .U16(quint16(firstCol))
               .U16(quint16(lastCol + 1))
               .U16(0));

    for (const auto& [at, cell] : FCells) {
        TBytes data;
        data.U16(quint16(at.first)).U16(quint16(at.second)).U16(XfOf(cell.Format));
        if (cell.Text) {
            data.Text(cell.String, true);
            Record(sheet, rtLABEL, data);
        } else {
            data.F64(cell.Number);
            Record(sheet, rtNUMBER, data);
        }
    }

    // Grid lines, headers and zeros shown, the sheet selected and active.
    Record(sheet, rtWINDOW2,
           TBytes().U16(0x06B6).U16(0).U16(0).U16(0x0040).U16(0).U16(0).U16(0).U32(0));
    Record(sheet, rtEOF, TBytes());
    return sheet;
}

void TXlsWriter::Close()
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { gsf_init(); });

    const QByteArray workbook = WorkbookStream();
    // The compound file is built in memory; only a complete one goes to disk.
    GsfOutput* memory = gsf_output_memory_new();
    GsfOutfile* ole = gsf_outfile_msole_new(memory);
    GsfOutput* stream = gsf_outfile_new_child(ole, "Workbook", FALSE);
    bool ok = gsf_output_write(stream, size_t(workbook.size()),
                               reinterpret_cast<const guint8*>(workbook.constData()));
    ok = gsf_output_close(stream) && ok;
    g_object_unref(stream);
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
    g_object_unref(ole);
    QByteArray data;
    if (ok)
        data = QByteArray(
            reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory))),
            qsizetype(gsf_output_size(memory)));
    g_object_unref(memory);
    if (!ok)
        throw std::runtime_error(
            u"Cannot write %1: the Excel file could not be built."_s.arg(FFileName).toStdString());
    SaveSpreadsheetFile(FFileName, data);
}
