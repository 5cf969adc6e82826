/*
 * Paints laid-out report pages onto any painter. Item rectangles in millimetres become
 * tenth-of-a-point units, and one scale then maps those units to device pixels. PaintPage serves
 * the on-screen viewer and PaintDocument. PaintDocument drives a paged device page by page, and
 * WritePdf opens a file and hands a PDF writer to PaintDocument.
 */
#include "client/report/ReportPainter.h"

#include "client/report/ReportMetrics.h"

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace ReportPainter {

namespace {

// Converts millimetres to units at 720 / 25.4 per millimetre, so 10 mm becomes about 283.5.
QRectF Units(const QRectF& mm)
{
    const double u = ReportMetrics::UnitsPerMm;
    return {mm.left() * u, mm.top() * u, mm.width() * u, mm.height() * u};
}

void PaintItem(QPainter& painter, const TReportItem& item)
{
    const QRectF rect = Units(item.Rect);
    // The pen width is in units; a 0.3 mm line is about 8.5 units.
    const double pen = item.LineWidth * ReportMetrics::UnitsPerMm;
    switch (item.Kind) {
    case TReportItem::TKind::Text: {
        painter.setFont(ReportMetrics::Font(item.Font));
        painter.setPen(Qt::black);
        // Unwrapped text may run past its box rather than be cut.
        const int flags =
            static_cast<int>(item.Align) | (item.Wrap ? Qt::TextWordWrap : Qt::TextDontClip);
        painter.drawText(rect, flags, item.Text);
        break;
    }
    case TReportItem::TKind::Line:
    case TReportItem::TKind::DoubleLine: {
        painter.setPen(QPen(Qt::black, pen));
        painter.drawLine(rect.topLeft(), rect.topRight());
        if (item.Kind == TReportItem::TKind::DoubleLine) {
            // The second rule sits two and a half pen widths below the first, so two 0.3 mm lines
            // are about 0.75 mm apart.
            const double gap = pen * 2.5;
            painter.drawLine(rect.topLeft() + QPointF(0, gap), rect.topRight() + QPointF(0, gap));
        }
        break;
    }
    case TReportItem::TKind::Image:
        // A null picture draws nothing.
        if (!item.Picture.isNull()) {
            // Kept in proportion inside its box, at the box's top left.
            const QSizeF size =
                QSizeF(item.Picture.size()).scaled(rect.size(), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(rect.topLeft(), size), item.Picture);
        }
        break;
    }
}

} // namespace

void PaintPage(QPainter& painter, const TReportPage& page, QPointF origin, double pixelsPerMm)
{
    // Save and restore keep the hints, translation and scale from leaking into the caller's
    // painter, which the viewer goes on using in plain pixels.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(origin);
    // Maps units to pixels. At 96 dpi and 100% there are about 3.78 pixels per millimetre, so the
    // scale is 3.78 / 28.35, about 0.133.
    const double scale = pixelsPerMm / ReportMetrics::UnitsPerMm;
    painter.scale(scale, scale);
    for (const TReportItem& item : page.Items)
        PaintItem(painter, item);
    painter.restore();
}

bool PaintDocument(QPagedPaintDevice& device, const TReportDocument& document,
                   const std::function<bool(int page)>& keepGoing)
{
    // The whole run uses the first page's size, or A4 when there are no pages. The size is passed
    // as portrait and the document's orientation turns it, so a 297 by 210 page is given as 210 by
    // 297.
    const QSizeF size = document.Pages.isEmpty() ? QSizeF(210, 297) : document.Pages.first().SizeMm;
    const QSizeF portrait = size.width() > size.height() ? size.transposed() : size;
    device.setPageLayout(
        QPageLayout(QPageSize(portrait, QPageSize::Millimeter), document.Orientation, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Device pixels per millimetre come from the device's logical resolution; a 600 dpi PDF writer
    // gives about 23.6.
    const double pixelsPerMm = device.logicalDpiX() / 25.4;
    for (int page = 0; page < document.PageCount(); ++page) {
        // Asked before each page; a stop leaves the pages painted so far and still ends the
        // painter.
        if (keepGoing && !keepGoing(page))
            break;
        // The device begins with one page open, so a new page is asked for only between pages.
        if (page > 0)
            device.newPage();
        PaintPage(painter, document.Pages.at(page), {}, pixelsPerMm);
    }
    // The result is whether the painter ended cleanly, so a run stopped by keepGoing can still
    // return true.
    return painter.end();
}

bool WritePdf(const TReportDocument& document, const QString& fileName, QString* error)
{
    QFile file(fileName);
    // When the file cannot be opened, no writer is made and nothing is painted.
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = u"Cannot write %1: %2"_s.arg(fileName, file.errorString());
        return false;
    }
    QPdfWriter writer(&file);
    // The resolution sets how many device pixels PaintDocument gets per millimetre.
    writer.setResolution(600);
    writer.setCreator(u"Kivo"_s);
    writer.setTitle(document.Name);
    if (PaintDocument(writer, document))
        return true;
    // A painting failure carries no reason, so the message names only the file.
    if (error)
        *error = u"Cannot write %1."_s.arg(fileName);
    return false;
}

} // namespace ReportPainter
