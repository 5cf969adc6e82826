/*
 * Gives a layout's page size in millimetres, with orientation applied, and finds the first band of
 * a given kind.
 */
#include "client/report/ReportLayout.h"

QSizeF TReportLayout::PageSizeMm() const
{
    const QSizeF size = QPageSize(PaperSize).size(QPageSize::Millimeter);
    return Orientation == QPageLayout::Landscape ? size.transposed() : size;
}

const TReportBand* TReportLayout::Band(TReportBandKind kind) const
{
    for (const TReportBand& band : Bands)
        if (band.Kind == kind)
            return &band;
    return nullptr;
}
