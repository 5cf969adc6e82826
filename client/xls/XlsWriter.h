#pragma once

#include "client/xls/SpreadsheetWriter.h"

#include <QByteArray>
#include <QMap>

#include <map>
#include <utility>

// Excel 97 (BIFF8): one worksheet in the "Workbook" stream of an OLE2 compound file, the
// container written by libgsf. Cells are gathered and written on Close in row and column order,
// as Excel expects; the file appears only when it is complete.
//
// Cell formats are XF records 16 to 19 (plain, currency, plain in dark red, currency in dark
// red), after the 15 style XFs and the default cell XF 15 that Excel requires; the dark red is
// colour index 16 of the palette, on a font of its own (font 5).
class TXlsWriter : public TSpreadsheetWriter {
public:
    // The sheet's limits in Excel 97.
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;

    void Open(const QString& fileName, const QString& sheetName) override;
    void WriteNumber(int row, int col, double value, TCellFormat format) override;
    void WriteText(int row, int col, const QString& value, TCellFormat format) override;
    void SetColumnWidth(int col, double characters) override;
    void Close() override;

    // The "Workbook" stream as Close writes it: the workbook globals, then the sheet.
    QByteArray WorkbookStream() const;

private:
    struct TCell {
        bool Text = false;
        double Number = 0;
        QString String;
        TCellFormat Format = TCellFormat::Plain;
    };

    void CheckCell(int row, int col) const;
    QByteArray SheetStream() const;

    QString FFileName;
    QString FSheetName;
    std::map<std::pair<int, int>, TCell> FCells;
    QMap<int, double> FWidths;
};
