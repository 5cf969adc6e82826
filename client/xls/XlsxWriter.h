#pragma once

#include "client/xls/SpreadsheetWriter.h"

#include <QTemporaryDir>

#include <memory>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// Excel 2007 (.xlsx) through libxlsxwriter: the same sheet and formats as the Excel 97 file,
// dark red being #800000. The file is built in a temporary folder and put in place on Close.
class TXlsxWriter : public TSpreadsheetWriter {
public:
    TXlsxWriter() = default;
    TXlsxWriter(const TXlsxWriter&) = delete;
    TXlsxWriter& operator=(const TXlsxWriter&) = delete;
    ~TXlsxWriter() override;

    void Open(const QString& fileName, const QString& sheetName) override;
    void WriteNumber(int row, int col, double value, TCellFormat format) override;
    void WriteText(int row, int col, const QString& value, TCellFormat format) override;
    void SetColumnWidth(int col, double characters) override;
    void Close() override;

private:
    lxw_format* FormatOf(TCellFormat format) const;
    void Check(int error, int row, int col) const;
    void Discard();

    QString FFileName;
    std::unique_ptr<QTemporaryDir> FTempDir;
    lxw_workbook* FWorkbook = nullptr;
    lxw_worksheet* FSheet = nullptr;
    lxw_format* FFormats[4] = {};
};
