/*
 * Builds an .xlsx file through libxlsxwriter. Open creates a workbook in a new temporary folder
 * with one worksheet and four cell formats; the write calls pass straight to the library, and
 * Close finishes the workbook, reads the built file back and saves it through SaveSpreadsheetFile.
 * Discard frees whatever Open set up, so reopening or destroying a writer midway releases the
 * workbook and deletes the folder. Writing with no open workbook throws std::logic_error; library
 * errors become std::runtime_error.
 */
#include "client/xls/XlsxWriter.h"

#include "client/xls/SaveFile.h"

#include <QFile>

#include <xlsxwriter.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

TXlsxWriter::~TXlsxWriter()
{
    // A writer dropped without Close frees its workbook unwritten, and the temporary folder goes
    // with it.
    Discard();
}

void TXlsxWriter::Discard()
{
    if (FWorkbook)
        lxw_workbook_free(FWorkbook);
    FWorkbook = nullptr;
    FSheet = nullptr;
    FTempDir.reset();
}

void TXlsxWriter::Open(const QString& fileName, const QString& sheetName)
{
    // A second Open on the same writer would otherwise keep the earlier workbook allocated.
    Discard();
    // Checked before anything is allocated, so a bad name throws without creating the folder.
    CheckSheetName(fileName, sheetName);
    FFileName = fileName;
    // libxlsxwriter writes to a path of its own; Close moves the finished file into place.
    FTempDir = std::make_unique<QTemporaryDir>();
    if (!FTempDir->isValid())
        throw std::runtime_error(
            u"Cannot create %1: %2"_s.arg(fileName, FTempDir->errorString()).toStdString());
    // QFile::encodeName gives the path in the file system's 8-bit encoding the C library expects.
    FWorkbook = workbook_new(QFile::encodeName(FTempDir->filePath(u"sheet.xlsx"_s)).constData());
    if (!FWorkbook)
        throw std::runtime_error(u"Cannot create %1: out of memory."_s.arg(fileName).toStdString());
    FSheet = workbook_add_worksheet(FWorkbook, sheetName.toUtf8().constData());
    // If the library still refuses the name, Discard releases the workbook and folder before
    // throwing.
    if (!FSheet) {
        Discard();
        throw std::runtime_error(
            u"Cannot create %1: \"%2\" is not a valid sheet name."_s.arg(fileName, sheetName)
                .toStdString());
    }
    // FFormats is indexed by the format's value minus one: i = 0 to 3 gives Plain, Currency,
    // PlainDarkRed and CurrencyDarkRed.
    for (int i = 0; i < 4; ++i) {
        const auto format = TCellFormat(i + 1);
        lxw_format* f = workbook_add_format(FWorkbook);
        format_set_font_name(f, "MS Sans Serif");
        format_set_font_size(f, 10);
        if (format == TCellFormat::Currency || format == TCellFormat::CurrencyDarkRed)
            format_set_num_format(f, "$#,##0.00");
        if (format == TCellFormat::PlainDarkRed || format == TCellFormat::CurrencyDarkRed)
            format_set_font_color(f, 0x800000);
        FFormats[i] = f;
    }
}

lxw_format* TXlsxWriter::FormatOf(TCellFormat format) const
{
    // Relies on the enum values 1 to 4; Plain (1) maps to FFormats[0].
    return FFormats[int(format) - 1];
}

void TXlsxWriter::Check(int error, int row, int col) const
{
    if (error == LXW_NO_ERROR)
        return;
    // Positions are reported from 1: an error at row 0, column 2 reads "row 1, column 3".
    throw std::runtime_error(u"Cannot write row %1, column %2 of %3: %4"_s.arg(row + 1)
                                 .arg(col + 1)
                                 .arg(FFileName, QString::fromUtf8(lxw_strerror(lxw_error(error))))
                                 .toStdString());
}

void TXlsxWriter::WriteNumber(int row, int col, double value, TCellFormat format)
{
    if (!FSheet)
        throw std::logic_error("TXlsxWriter: Open first");
    Check(worksheet_write_number(FSheet, lxw_row_t(row), lxw_col_t(col), value, FormatOf(format)),
          row, col);
}

void TXlsxWriter::WriteText(int row, int col, const QString& value, TCellFormat format)
{
    if (!FSheet)
        throw std::logic_error("TXlsxWriter: Open first");
    Check(worksheet_write_string(FSheet, lxw_row_t(row), lxw_col_t(col), value.toUtf8().constData(),
                                 FormatOf(format)),
          row, col);
}

void TXlsxWriter::SetColumnWidth(int col, double characters)
{
    if (!FSheet)
        throw std::logic_error("TXlsxWriter: Open first");
    // No format is given; row 0 is passed only for the error message.
    Check(worksheet_set_column(FSheet, lxw_col_t(col), lxw_col_t(col), characters, nullptr), 0,
          col);
}

void TXlsxWriter::Close()
{
    if (!FWorkbook)
        throw std::logic_error("TXlsxWriter: Open first");
    // workbook_close frees the workbook whatever the outcome.
    lxw_workbook* workbook = FWorkbook;
    // Cleared before the call because workbook_close frees the workbook even when it fails, so a
    // later Discard cannot free it twice.
    FWorkbook = nullptr;
    FSheet = nullptr;
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        throw std::runtime_error(
            u"Cannot create %1: %2"_s.arg(FFileName, QString::fromUtf8(lxw_strerror(error)))
                .toStdString());
    // The finished file is read back whole so SaveSpreadsheetFile can write it through a temporary
    // file beside the target.
    QFile built(FTempDir->filePath(u"sheet.xlsx"_s));
    if (!built.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            u"Cannot create %1: %2"_s.arg(FFileName, built.errorString()).toStdString());
    const QByteArray data = built.readAll();
    built.close();
    // The folder is removed before saving; if reading fails it stays until the next Open or the
    // destructor.
    FTempDir.reset();
    SaveSpreadsheetFile(FFileName, data);
}
