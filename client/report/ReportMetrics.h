#pragma once

#include "client/report/ReportLayout.h"

#include <QFont>
#include <QString>

// Reports are measured and painted in units of a tenth of a point (720 to the inch), with
// fonts sized in those units, so that the screen, the printer and PDF break lines alike.
namespace ReportMetrics {

constexpr double UnitsPerInch = 720.0;
constexpr double UnitsPerMm = UnitsPerInch / 25.4;

QFont Font(const TReportFont& font);
// The height the text takes when wrapped to the width; one line's height for empty text.
double TextHeightMm(const TReportFont& font, const QString& text, double widthMm);

} // namespace ReportMetrics
