/*
 * Picks a writer for a file name: SpreadsheetTypeOf maps the extension to a type, and
 * MakeSpreadsheetWriter creates the matching writer, which the caller owns.
 */
#include "client/xls/SpreadsheetWriter.h"

#include "client/xls/CsvWriter.h"
#include "client/xls/XlsWriter.h"
#include "client/xls/XlsxWriter.h"

#include <QFileInfo>

#include <stdexcept>

using namespace Qt::StringLiterals;

TSpreadsheetType SpreadsheetTypeOf(const QString& fileName)
{
    // suffix is the text after the last dot, so "report.tar.CSV" gives "csv"; a name without a dot
    // gives an empty suffix and falls to Xls.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"xlsx"_s)
        return TSpreadsheetType::Xlsx;
    if (suffix == u"csv"_s)
        return TSpreadsheetType::Csv;
    return TSpreadsheetType::Xls;
}

std::unique_ptr<TSpreadsheetWriter> MakeSpreadsheetWriter(TSpreadsheetType type)
{
    switch (type) {
    case TSpreadsheetType::Csv:
        return std::make_unique<TCsvWriter>();
    case TSpreadsheetType::Xls:
        return std::make_unique<TXlsWriter>();
    case TSpreadsheetType::Xlsx:
        return std::make_unique<TXlsxWriter>();
    }
    // Reached only for a value cast into the enum outside its three enumerators.
    throw std::invalid_argument("MakeSpreadsheetWriter: unknown type");
}
