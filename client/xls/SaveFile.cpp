/*
 * Shared by the spreadsheet writers: saving the finished bytes and checking a sheet name, both
 * reporting failure by throwing std::runtime_error naming the file.
 */
#include "client/xls/SaveFile.h"

#include <QSaveFile>

#include <stdexcept>

using namespace Qt::StringLiterals;

void SaveSpreadsheetFile(const QString& fileName, const QByteArray& data)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(
            u"Cannot create %1: %2"_s.arg(fileName, file.errorString()).toStdString());
    file.write(data);
    // QSaveFile renames its temporary file over the target only on commit, and commit fails after
    // any failed write, so a write error surfaces here.
    if (!file.commit())
        throw std::runtime_error(
            u"Cannot write %1: %2"_s.arg(fileName, file.errorString()).toStdString());
}

void CheckSheetName(const QString& fileName, const QString& sheetName)
{
    static const QString forbidden = u"[]:*?/\\"_s;
    // size counts UTF-16 units, so a 31-character name is the longest accepted.
    bool valid = !sheetName.isEmpty() && sheetName.size() <= 31;
    for (QChar c : sheetName)
        valid = valid && !forbidden.contains(c);
    if (!valid)
        throw std::runtime_error(
            u"Cannot create %1: \"%2\" is not a valid sheet name."_s.arg(fileName, sheetName)
                .toStdString());
}
