#pragma once

#include "client/xls/SpreadsheetWriter.h"

#include <QList>
#include <QStringList>

// Comma-separated values, UTF-8, CRLF line ends; a field holding a comma, a quote or a line
// break is quoted with inner quotes doubled. Cells are gathered and written on Close, so rows
// may come in any order.
class TCsvWriter : public TSpreadsheetWriter {
public:
    void Open(const QString& fileName, const QString& sheetName) override;
    void WriteNumber(int row, int col, double value, TCellFormat format) override;
    void WriteText(int row, int col, const QString& value, TCellFormat format) override;
    void SetColumnWidth(int col, double characters) override;
    void Close() override;

private:
    void Put(int row, int col, const QString& text);

    QString FFileName;
    QList<QStringList> FRows;
};
