#pragma once

#include "client/report/ReportLayout.h"

#include <QByteArray>
#include <QString>

// Layouts kept in files (docs/REPORTS.md describes the format): a JSON object with the
// paper, margins, group field and bands. Images are read relative to `folder`.
namespace ReportFile {

// False with `error` naming the bad place and `line` (from 1) the line of the text it is
// on, 0 when no line applies; `layout` is then left as it was.
bool Parse(const QByteArray& json, const QString& folder, TReportLayout* layout, QString* error,
           int* line = nullptr);
bool Load(const QString& fileName, TReportLayout* layout, QString* error);

} // namespace ReportFile
