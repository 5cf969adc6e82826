// The Excel 97 file walked record by record against the published BIFF8 structure, the Excel
// 2007 and CSV writers' failures, and the writer each file type gets.
#include "client/xls/CsvWriter.h"
#include "client/xls/XlsWriter.h"
#include "client/xls/XlsxWriter.h"
#include "tests/fixtures/XlsFile.h"

#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// Record type numbers as each BIFF8 record header carries them; the tests compare them with
// TBiffRecord::Type.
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
    rtFORMAT = 0x041E,
    rtBOF = 0x0809,
};

// Keeps the matching records in stream order, so an index into the result follows the order in
// which the writer emitted them; a type that never occurs gives an empty list.
QList<TBiffRecord> OfType(const QList<TBiffRecord>& records, quint16 type)
{
    QList<TBiffRecord> found;
    for (const TBiffRecord& r : records)
        if (r.Type == type)
            found.append(r);
    return found;
}

// The small sheet of these tests, written out of order to show the writer sorts its cells.
void WriteSample(TSpreadsheetWriter& writer, const QString& fileName)
{
    writer.Open(fileName, u"Kivo Analysis"_s);
    writer.SetColumnWidth(0, 12);
    writer.SetColumnWidth(3, 30.5);
    writer.WriteNumber(2, 8, -7.25, TCellFormat::CurrencyDarkRed);
    writer.WriteText(0, 0, u"Zürich, Bahnhofstraße"_s, TCellFormat::Plain);
    writer.WriteNumber(0, 1, 12, TCellFormat::Plain);
    writer.WriteNumber(0, 2, 1234.5, TCellFormat::Currency);
    writer.WriteText(2, 1, u"Łódź"_s, TCellFormat::PlainDarkRed);
    writer.Close();
}

// value() gives a default-constructed TXlsCell where no cell is stored, so asking for an empty
// position makes the comparison fail instead of crashing.
TXlsCell Cell(const TXlsSheet& sheet, int row, int col)
{
    return sheet.Cells.value({row, col});
}

// Runs f and returns the std::runtime_error message, or "(no error)" if f returns normally, so a
// missing throw shows up as a readable QCOMPARE mismatch; other exception types are not caught
// here.
QString RuntimeError(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::runtime_error& e) {
        return QString::fromStdString(e.what());
    }
    return u"(no error)"_s;
}

} // namespace

class TestXls : public QObject {
    Q_OBJECT

private slots:
    void workbookGlobals();
    void sheetRecords();
    void cellsAndColours();
    void missingFolder_data();
    void missingFolder();
    void beyondTheSheet();
    void sheetName_data();
    void sheetName();
    void writerPerType_data();
    void writerPerType();

private:
    // One temporary directory for the whole test object; each test writes under its own file name
    // inside it.
    QTemporaryDir FDir;
};

void TestXls::workbookGlobals()
{
    const QString file = FDir.filePath(u"globals.xls"_s);
    TXlsWriter writer;
    WriteSample(writer, file);
    const QByteArray stream = ReadOleStream(file);
    const QList<TBiffRecord> records = BiffRecords(stream);
    // QVERIFY returns on failure, so this check guards the fixed indexes records[0] and records[1]
    // below against a truncated stream.
    QVERIFY(records.size() > 30);

    // Globals open with BOF (BIFF8, workbook globals) and the UTF-16 code page.
    QCOMPARE(records[0].Type, rtBOF);
    // A BIFF8 BOF body is 16 bytes: the version at offset 0 and the substream type at offset 2.
    QCOMPARE(records[0].Data.size(), 16);
    QCOMPARE(BiffU16(records[0].Data, 0), quint16(0x0600));
    QCOMPARE(BiffU16(records[0].Data, 2), quint16(0x0005));
    QCOMPARE(records[1].Type, rtCODEPAGE);
    QCOMPARE(BiffU16(records[1].Data, 0), quint16(1200));
    QCOMPARE(OfType(records, rtWINDOW1).size(), 1);
    QCOMPARE(OfType(records, rtWINDOW1)[0].Data.size(), 18);

    // Fonts 0-3 and 5 (4 does not exist): all "MS Sans Serif", the last in colour 16.
    const QList<TBiffRecord> fonts = OfType(records, rtFONT);
    QCOMPARE(fonts.size(), 5);
    for (int i = 0; i < fonts.size(); ++i) {
        QCOMPARE(BiffText(fonts[i].Data, 14, false), u"MS Sans Serif"_s);
        // Offset 4 holds the colour index; fonts[4] in this list is font index 5 because index 4
        // is skipped, so i == 4 picks out the dark red font.
        QCOMPARE(BiffU16(fonts[i].Data, 4), quint16(i == 4 ? 16 : 0x7FFF));
    }
    // Offset 6 holds the weight: 400 (normal) for font 0 and 700 (bold) for font 1.
    QCOMPARE(BiffU16(fonts[0].Data, 6), quint16(400));
    QCOMPARE(BiffU16(fonts[1].Data, 6), quint16(700));

    // One workbook format: the currency one.
    const QList<TBiffRecord> formats = OfType(records, rtFORMAT);
    QCOMPARE(formats.size(), 1);
    // 164 is the format number that XFs 17 and 19 refer to below; built-in formats need no FORMAT
    // record, so this is the only one.
    QCOMPARE(BiffU16(formats[0].Data, 0), quint16(164));
    QCOMPARE(BiffText(formats[0].Data, 2, true), u"$#,##0.00"_s);

    // XFs: 15 style XFs, the default cell XF 15, then formats 1-4 as XFs 16-19.
    const QList<TBiffRecord> xfs = OfType(records, rtXF);
    // 20 = 15 style XFs + the default cell XF + 4 XFs, one per TCellFormat.
    QCOMPARE(xfs.size(), 20);
    for (int i = 0; i < 20; ++i) {
        QCOMPARE(xfs[i].Data.size(), 20);
        const quint16 type = BiffU16(xfs[i].Data, 4);
        QCOMPARE(bool(type & 0x0004), i < 15);   // style XF flag
        QCOMPARE(type >> 4, i < 15 ? 0xFFF : 0); // cell XFs have the Normal style as parent
    }
    struct TLink {
        quint16 Font, Format;
        quint8 Used; // number format and font taken from the XF itself
    };
    // Rows map to XFs 15-19; XFs 16-19 are Plain, Currency, PlainDarkRed and CurrencyDarkRed, as
    // the cell records in sheetRecords show. For example, links[3] is XF 18: font 5 (dark red),
    // built-in format 0, font flag only.
    const TLink links[] = {
        {0, 0, 0x00}, {0, 0, 0x02}, {0, 164, 0x03}, {5, 0, 0x02}, {5, 164, 0x03}};
    for (int i = 0; i < 5; ++i) {
        const QByteArray& xf = xfs[15 + i].Data;
        QCOMPARE(BiffU16(xf, 0), links[i].Font);
        QCOMPARE(BiffU16(xf, 2), links[i].Format);
        // Bits 2-3 of byte 9: bit 3 is set wherever a font is taken from the XF and bit 2 wherever
        // format 164 is. XF 17 therefore expects 0x03, and the default XF 15 expects 0.
        QCOMPARE(quint8(quint8(xf.at(9)) >> 2) & 0x03, links[i].Used);
    }

    // The palette: 56 colours from index 8; index 16 is dark red.
    const QList<TBiffRecord> palettes = OfType(records, rtPALETTE);
    QCOMPARE(palettes.size(), 1);
    QCOMPARE(BiffU16(palettes[0].Data, 0), quint16(56));
    QCOMPARE(palettes[0].Data.size(), 2 + 56 * 4);
    // Entries are 4 bytes after the 2-byte count and start at colour index 8, so index 16 begins
    // at 2 + 8 * 4 = 34; its red, green and blue bytes are 0x80, 0, 0.
    QCOMPARE(palettes[0].Data.mid(2 + (16 - 8) * 4, 3), QByteArray("\x80\x00\x00", 3));

    // One sheet, its BOF where BOUNDSHEET says, right after the globals' EOF.
    const QList<TBiffRecord> sheets = OfType(records, rtBOUNDSHEET);
    QCOMPARE(sheets.size(), 1);
    QCOMPARE(BiffText(sheets[0].Data, 6, false), u"Kivo Analysis"_s);
    QCOMPARE(quint8(sheets[0].Data.at(4)), quint8(0)); // visible
    QCOMPARE(quint8(sheets[0].Data.at(5)), quint8(0)); // worksheet
    // The first four BOUNDSHEET bytes give the stream offset of the sheet's BOF, which is matched
    // against each record's Offset.
    const quint32 sheetAt = BiffU32(sheets[0].Data, 0);
    int sheetBof = -1;
    for (int i = 0; i < records.size(); ++i)
        if (records[i].Offset == qsizetype(sheetAt))
            sheetBof = i;
    QVERIFY(sheetBof > 0);
    QCOMPARE(records[sheetBof].Type, rtBOF);
    // 0x0010 marks a worksheet substream, where the globals' BOF has 0x0005.
    QCOMPARE(BiffU16(records[sheetBof].Data, 2), quint16(0x0010));
    QCOMPARE(records[sheetBof - 1].Type, rtEOF);
    // A single EOF before the sheet's BOF, together with exactly two BOFs overall, means the
    // globals close once and there is no other substream.
    QCOMPARE(OfType(records.mid(0, sheetBof), rtEOF).size(), 1);
    QCOMPARE(OfType(records, rtBOF).size(), 2);
}

void TestXls::sheetRecords()
{
    const QString file = FDir.filePath(u"sheet.xls"_s);
    TXlsWriter writer;
    WriteSample(writer, file);
    const QList<TBiffRecord> all = BiffRecords(ReadOleStream(file));
    int bof = 0;
    // Skips the globals' BOF, the record at offset 0, and stops at the next BOF, which belongs to
    // the sheet.
    while (all[bof].Offset == 0 || all[bof].Type != rtBOF)
        ++bof;
    const QList<TBiffRecord> sheet = all.mid(bof);

    // The record sequence of the sheet, cells in row then column order.
    QList<quint16> types;
    for (const TBiffRecord& r : sheet)
        types.append(r.Type);
    // WriteSample wrote (2,8) first, but the records must come as (0,0), (0,1), (0,2), (2,1),
    // (2,8); text cells become LABEL records and numbers become NUMBER records.
    const QList<quint16> expected = {rtBOF,    rtCOLINFO, rtCOLINFO, rtDIMENSIONS,
                                     rtLABEL,  rtNUMBER,  rtNUMBER,  rtLABEL,
                                     rtNUMBER, rtWINDOW2, rtEOF};
    QCOMPARE(types, expected);
    QCOMPARE(sheet.last().Data.size(), 0);

    // Column widths in 1/256 characters.
    QCOMPARE(BiffU16(sheet[1].Data, 0), quint16(0));
    QCOMPARE(BiffU16(sheet[1].Data, 2), quint16(0));
    // Width 12 becomes 12 * 256 = 3072; column 3's 30.5 becomes 7808.
    QCOMPARE(BiffU16(sheet[1].Data, 4), quint16(12 * 256));
    QCOMPARE(BiffU16(sheet[2].Data, 0), quint16(3));
    QCOMPARE(BiffU16(sheet[2].Data, 4), quint16(30.5 * 256));

    // Used rows 0-2 and columns 0-8, as last + 1.
    const QByteArray& dims = sheet[3].Data;
    QCOMPARE(dims.size(), 14);
    QCOMPARE(BiffU32(dims, 0), quint32(0));
    // Rows are 32-bit and columns 16-bit; last row 2 is stored as 3 and last column 8 as 9.
    QCOMPARE(BiffU32(dims, 4), quint32(3));
    QCOMPARE(BiffU16(dims, 8), quint16(0));
    QCOMPARE(BiffU16(dims, 10), quint16(9));

    // Cells: row, column, XF, value; Latin-1 text stored one byte a character, other text
    // as UTF-16.
    auto cellAt = [&](int i, int row, int col, int xf) {
        QCOMPARE(BiffU16(sheet[i].Data, 0), quint16(row));
        QCOMPARE(BiffU16(sheet[i].Data, 2), quint16(col));
        QCOMPARE(BiffU16(sheet[i].Data, 4), quint16(xf));
    };
    cellAt(4, 0, 0, 16);
    QCOMPARE(BiffText(sheet[4].Data, 6, true), u"Zürich, Bahnhofstraße"_s);
    // Byte 8 is the string's flag byte after its 2-byte length: 0 here because every character of
    // "Zürich, Bahnhofstraße" is in Latin-1, and 1 for "Łódź", whose Ł and ź are not.
    QCOMPARE(quint8(sheet[4].Data.at(8)), quint8(0));
    cellAt(5, 0, 1, 16);
    QCOMPARE(BiffF64(sheet[5].Data, 6), 12.0);
    cellAt(6, 0, 2, 17);
    QCOMPARE(BiffF64(sheet[6].Data, 6), 1234.5);
    cellAt(7, 2, 1, 18);
    QCOMPARE(BiffText(sheet[7].Data, 6, true), u"Łódź"_s);
    QCOMPARE(quint8(sheet[7].Data.at(8)), quint8(1));
    cellAt(8, 2, 8, 19);
    QCOMPARE(BiffF64(sheet[8].Data, 6), -7.25);
}

void TestXls::cellsAndColours()
{
    // The cells as a reader resolves them: the dark red formats end in palette colour 0x800000.
    const QString file = FDir.filePath(u"colours.xls"_s);
    TXlsWriter writer;
    WriteSample(writer, file);
    const TXlsSheet sheet = ReadXlsSheet(file);
    QCOMPARE(sheet.Name, u"Kivo Analysis"_s);
    // Five cells were written, and the reader finds each of them once.
    QCOMPARE(sheet.Cells.size(), 5);
    QCOMPARE(Cell(sheet, 0, 2).Value.toDouble(), 1234.5);
    QCOMPARE(sheet.Formats.value(Cell(sheet, 0, 2).FormatIndex), u"$#,##0.00"_s);
    QCOMPARE(Cell(sheet, 0, 0).FontColour, quint16(0x7FFF));
    // Font colour index 16 resolves through the palette to RGB 0x800000, for both dark red
    // formats.
    QCOMPARE(Cell(sheet, 2, 1).FontColour, quint16(16));
    QCOMPARE(Cell(sheet, 2, 1).Rgb, quint32(0x800000));
    QCOMPARE(Cell(sheet, 2, 8).Rgb, quint32(0x800000));
    QCOMPARE(sheet.Formats.value(Cell(sheet, 2, 8).FormatIndex), u"$#,##0.00"_s);
}

void TestXls::missingFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("xls") << u"out.xls"_s << u"No such file or directory"_s;
    QTest::newRow("xlsx") << u"out.xlsx"_s << u"No such file or directory"_s;
    QTest::newRow("csv") << u"out.csv"_s << u"No such file or directory"_s;
}

void TestXls::missingFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    // The folder is never created, so opening fails and the message carries the system's reason.
    const QString file = FDir.filePath(u"no such folder/"_s + name);
    auto writer = MakeSpreadsheetWriter(SpreadsheetTypeOf(file));
    const QString error = RuntimeError([&] { WriteSample(*writer, file); });
    QCOMPARE(error, u"Cannot create %1: %2"_s.arg(file, reason));
    // The writer must not create the missing folder while trying to open the file.
    QVERIFY(!QFileInfo::exists(FDir.filePath(u"no such folder"_s)));
}

void TestXls::beyondTheSheet()
{
    // An Excel 97 sheet ends at row 65,536 and column 256 (IV): refused, not wrapped around.
    TXlsWriter writer;
    writer.Open(FDir.filePath(u"big.xls"_s), u"Kivo Analysis"_s);
    // Row 65535, column 255 is the last cell of an Excel 97 sheet, counting from zero.
    writer.WriteNumber(65535, 255, 1, TCellFormat::Plain);
    // Messages count from 1, so row index 65536 is reported as row 65537.
    QCOMPARE(RuntimeError([&] { writer.WriteNumber(65536, 0, 1, TCellFormat::Plain); }),
             u"An Excel 97 sheet holds at most 65536 rows and 256 columns; cannot write row "
             "65537, column 1."_s);
    QCOMPARE(RuntimeError([&] { writer.WriteText(0, 256, u"x"_s, TCellFormat::Plain); }),
             u"An Excel 97 sheet holds at most 65536 rows and 256 columns; cannot write row "
             "1, column 257."_s);
    // 8300 characters are refused and 8000 are accepted, so the length limit lies between them.
    QCOMPARE(RuntimeError([&] { writer.WriteText(3, 2, QString(8300, u'x'), TCellFormat::Plain); }),
             u"The text in row 4, column 3 is too long for an Excel 97 cell."_s);
    writer.WriteText(3, 2, QString(8000, u'x'), TCellFormat::Plain);
    writer.Close();
    const TXlsSheet sheet = ReadXlsSheet(FDir.filePath(u"big.xls"_s));
    // Only two cells exist: the refused writes added nothing to the sheet.
    QCOMPARE(sheet.Cells.size(), 2);
    QCOMPARE(Cell(sheet, 3, 2).Value.toString(), QString(8000, u'x'));
    QCOMPARE(Cell(sheet, 65535, 255).Value.toDouble(), 1.0);
}

void TestXls::sheetName_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    // Each invalid name is tried with both writers, giving rows such as "xls slash" and "xlsx
    // slash".
    for (const auto& [tag, type] :
         {std::pair{"xls", TSpreadsheetType::Xls}, std::pair{"xlsx", TSpreadsheetType::Xlsx}}) {
        QTest::addRow("%s empty", tag) << int(type) << QString();
        // 32 characters is one more than Excel allows in a sheet name; '/' and '[' ']' are
        // characters Excel refuses.
        QTest::addRow("%s 32 characters", tag) << int(type) << QString(32, u'a');
        QTest::addRow("%s slash", tag) << int(type) << u"Kivo/Analysis"_s;
        QTest::addRow("%s bracket", tag) << int(type) << u"Kivo [1]"_s;
    }
}

void TestXls::sheetName()
{
    // Names Excel refuses are refused by both writers, before anything is written.
    QFETCH(int, type);
    QFETCH(QString, name);
    // The file has no suffix, so the writer type comes only from the data row.
    const QString file = FDir.filePath(u"named"_s);
    const auto writer = MakeSpreadsheetWriter(TSpreadsheetType(type));
    QCOMPARE(RuntimeError([&] { writer->Open(file, name); }),
             u"Cannot create %1: \"%2\" is not a valid sheet name."_s.arg(file, name));
    // A refused name leaves no file behind, not even an empty one.
    QVERIFY(!QFileInfo::exists(file));
}

void TestXls::writerPerType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::newRow("xls") << u"a.xls"_s << int(TSpreadsheetType::Xls);
    // File type matching ignores case ("a.XLS", "a.Csv"), and a name without an extension falls
    // back to Xls.
    QTest::newRow("XLS") << u"a.XLS"_s << int(TSpreadsheetType::Xls);
    QTest::newRow("xlsx") << u"a.xlsx"_s << int(TSpreadsheetType::Xlsx);
    QTest::newRow("csv") << u"a.Csv"_s << int(TSpreadsheetType::Csv);
    QTest::newRow("none") << u"a"_s << int(TSpreadsheetType::Xls);
}

void TestXls::writerPerType()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QCOMPARE(int(SpreadsheetTypeOf(name)), type);
    const auto writer = MakeSpreadsheetWriter(TSpreadsheetType(type));
    // A failed dynamic_cast gives null, so a writer of the wrong class fails the QVERIFY for its
    // type.
    switch (TSpreadsheetType(type)) {
    case TSpreadsheetType::Xls:
        QVERIFY(dynamic_cast<TXlsWriter*>(writer.get()));
        break;
    case TSpreadsheetType::Xlsx:
        QVERIFY(dynamic_cast<TXlsxWriter*>(writer.get()));
        break;
    case TSpreadsheetType::Csv:
        QVERIFY(dynamic_cast<TCsvWriter*>(writer.get()));
        break;
    }
}

QTEST_GUILESS_MAIN(TestXls)
#include "tst_xls.moc"
