/*
 * Builds Qt fonts in the tenth-of-a-point units and measures wrapped text with them, returning
 * millimetres.
 */
#include "client/report/ReportMetrics.h"

#include <QFontMetricsF>

namespace ReportMetrics {

QFont Font(const TReportFont& font)
{
    QFont qfont(font.Family);
    // There are ten units to the point, so a 9-point font gets pixel size 90.
    qfont.setPixelSize(font.PointSize * 10);
    qfont.setBold(font.Bold);
    qfont.setItalic(font.Italic);
    qfont.setHintingPreference(QFont::PreferNoHinting);
    return qfont;
}

double TextHeightMm(const TReportFont& font, const QString& text, double widthMm)
{
    const QFontMetricsF metrics(Font(font));
    if (text.isEmpty())
        return metrics.height() / UnitsPerMm;
    // The height is left practically unbounded, so only the width forces line breaks.
    const QRectF bounds(0, 0, widthMm * UnitsPerMm, 1e9);
    return metrics.boundingRect(bounds, Qt::TextWordWrap, text).height() / UnitsPerMm;
}

} // namespace ReportMetrics
