/*
 * Collects written cells into a grid of string rows and turns the grid into CSV text only on
 * Close, which hands the bytes to SaveSpreadsheetFile. Open forgets the previous grid, and Put
 * pads with empty strings, so a skipped cell becomes an empty field.
 */
#include "client/xls/CsvWriter.h"

#include "client/xls/SaveFile.h"

using namespace Qt::StringLiterals;

namespace {

// A field is returned as it is unless it holds a comma, quote, CR or LF; then each quote is
// doubled and the whole is quoted, so a"b becomes "a""b".
QString CsvField(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

} // namespace

void TCsvWriter::Open(const QString& fileName, const QString&)
{
    FFileName = fileName;
    FRows.clear();
}

void TCsvWriter::WriteNumber(int row, int col, double value, TCellFormat format)
{
    const bool money = format == TCellFormat::Currency || format == TCellFormat::CurrencyDarkRed;
    // Currency keeps two decimals (1234.5 gives "1234.50"); other values use up to 15 significant
    // digits, so 0.1 stays "0.1".
    Put(row, col, money ? QString::number(value, 'f', 2) : QString::number(value, 'g', 15));
}

void TCsvWriter::WriteText(int row, int col, const QString& value, TCellFormat)
{
    Put(row, col, value);
}

void TCsvWriter::SetColumnWidth(int, double) {}

void TCsvWriter::Put(int row, int col, const QString& text)
{
    // Writing row 3 into an empty grid appends four rows. Rows stay ragged: each line ends at its
    // own last written column.
    while (FRows.size() <= row)
        FRows.append(QStringList());
    QStringList& cells = FRows[row];
    while (cells.size() <= col)
        cells.append(QString());
    cells[col] = text;
}

void TCsvWriter::Close()
{
    QByteArray data;
    for (const QStringList& cells : std::as_const(FRows)) {
        QStringList fields;
        for (const QString& cell : cells)
            fields.append(CsvField(cell));
        // Every row, the last included, ends in CRLF; an empty row gives a bare line.
        data += fields.join(u',').toUtf8() + "\r\n";
    }
    SaveSpreadsheetFile(FFileName, data);
}
