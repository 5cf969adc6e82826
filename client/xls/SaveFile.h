#pragma once

#include <QByteArray>
#include <QString>

// Writes a finished spreadsheet file whole, through a temporary file beside it, so a failed
// export never leaves half a file under the user's name. Throws std::runtime_error with
// "Cannot create <file>: <reason>" or "Cannot write <file>: <reason>".
void SaveSpreadsheetFile(const QString& fileName, const QByteArray& data);
