#pragma once

#include "client/report/ReportDocument.h"

#include <QString>
#include <functional>

class QPainter;
class QPagedPaintDevice;

namespace ReportPainter {

// Paints the page with its top left corner at `origin` (device pixels), `pixelsPerMm` to
// the millimetre.
void PaintPage(QPainter& painter, const TReportPage& page, QPointF origin, double pixelsPerMm);
// Paints every page onto a paged device (a PDF writer or a printer), one device page each;
// `keepGoing` is asked before each page and stops the run when it answers false. False when
// the device could not be painted on.
bool PaintDocument(QPagedPaintDevice& device, const TReportDocument& document,
                   const std::function<bool(int page)>& keepGoing = {});
// Writes the pages to a PDF file; false with `error` set when the file cannot be written.
bool WritePdf(const TReportDocument& document, const QString& fileName, QString* error);

} // namespace ReportPainter
