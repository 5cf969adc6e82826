#include "client/xls/SpreadsheetWriter.h"

#include "client/xls/CsvWriter.h"

#include <QFileInfo>

#include <stdexcept>

using namespace Qt::StringLiterals;

TSpreadsheetType SpreadsheetTypeOf(const QString& fileName)
{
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
    case TSpreadsheetType::Xlsx:
        break;
    }
    throw std::runtime_error("This file type cannot be written yet.");
}
