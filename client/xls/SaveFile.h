#pragma once

// What the spreadsheet writers share; not for use outside client/xls.

#include <QByteArray>
#include <QString>

// Writes a finished spreadsheet file whole, through a temporary file beside it, so a failed
// export never leaves half a file under the user's name. Throws std::runtime_error with
// "Cannot create <file>: <reason>" or "Cannot write <file>: <reason>".
void SaveSpreadsheetFile(const QString& fileName, const QByteArray& data);

// Excel's rule for sheet names (1 to 31 characters, none of []:*?/\); throws
// std::runtime_error "Cannot create <file>: "<name>" is not a valid sheet name." otherwise.
void CheckSheetName(const QString& fileName, const QString& sheetName);
