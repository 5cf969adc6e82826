#pragma once

#include <QString>

#include <memory>

// One sheet written cell by cell, row and column from 0. The formats are the ones the analysis
// export uses; a file type maps them onto what it can show (CSV shows none).
enum class TCellFormat {
    Plain = 1,
    Currency = 2,
    PlainDarkRed = 3,
    CurrencyDarkRed = 4,
};

enum class TSpreadsheetType {
    Xls,
    Xlsx,
    Csv,
};

// The writers throw std::runtime_error with a message fit for the user when the file cannot be
// created or written.
class TSpreadsheetWriter {
public:
    virtual ~TSpreadsheetWriter() = default;

    virtual void Open(const QString& fileName, const QString& sheetName) = 0;
    virtual void WriteNumber(int row, int col, double value, TCellFormat format) = 0;
    virtual void WriteText(int row, int col, const QString& value, TCellFormat format) = 0;
    // Width in characters of the default font.
    virtual void SetColumnWidth(int col, double characters) = 0;
    virtual void Close() = 0;
};

// The type a file name asks for by its extension (letter case aside); .xls when it has none
// of the known ones.
TSpreadsheetType SpreadsheetTypeOf(const QString& fileName);

std::unique_ptr<TSpreadsheetWriter> MakeSpreadsheetWriter(TSpreadsheetType type);
