/*
 * Shows one page of a laid-out document at a time in a scroll area, centred on grey with a drop
 * shadow, and prints the document with a cancel that is checked between pages. The zoom is either
 * a fixed percentage or derived from the viewport for page width or whole page. Each change of
 * document, page or zoom recomputes the scroll ranges, repaints and emits PageChanged.
 * PrintFailedMessage builds the error text that both print commands use.
 */
#include "client/report/ReportViewer.h"

#include "client/report/ReportPainter.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>

namespace {

// Grey around the page, in pixels.
constexpr int Gap = 12;

} // namespace

QString PrintFailedMessage(const QPrinter& printer)
{
    // When printing to a file, the message names the file; otherwise it names the printer.
    const QString name =
        printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    return QStringLiteral("The report could not be printed on %1.").arg(name);
}

TReportViewer::TReportViewer(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
}

void TReportViewer::SetDocument(const TReportDocument& document)
{
    FDocument = document;
    FPage = 0;
    FMatch = {};
    UpdateScrollBars();
    viewport()->update();
    emit PageChanged();
}

QSizeF TReportViewer::PageSizeMm() const
{
    // With no pages, the A4 portrait size of 210 by 297 is used for the zoom and scroll sums.
    return FDocument.Pages.isEmpty() ? QSizeF(210, 297) : FDocument.Pages.at(FPage).SizeMm;
}

double TReportViewer::PixelsPerMm() const
{
    // At 100%, one millimetre is logicalDpiX / 25.4 pixels, so at 96 dpi and 150% it is about
    // 5.67.
    return CalculatedZoom() / 100.0 * logicalDpiX() / 25.4;
}

int TReportViewer::CalculatedZoom() const
{
    if (FZoomSetting == TZoomSetting::Percentage)
        return FZoom;
    const double atHundred = logicalDpiX() / 25.4;
    const QSizeF page = PageSizeMm() * atHundred;
    // The fit leaves the gap on each side and never divides by a viewport below one pixel. An A4
    // page at 96 dpi is 793.7 pixels wide, so in a 1000-pixel viewport the fit is 976 / 793.7,
    // about 1.23, which gives page width 122%.
    const double width = std::max(1, viewport()->width() - 2 * Gap) / page.width();
    const double whole =
        std::min(width, std::max(1, viewport()->height() - 2 * Gap) / page.height());
    const double zoom = FZoomSetting == TZoomSetting::PageWidth ? width : whole;
    // The factor is truncated to a whole percent and kept within MinZoom and MaxZoom.
    return std::clamp(static_cast<int>(zoom * 100), MinZoom, MaxZoom);
}

void TReportViewer::SetZoomSetting(TZoomSetting setting)
{
    FZoomSetting = setting;
    UpdateScrollBars();
    viewport()->update();
    emit PageChanged();
}

void TReportViewer::SetZoomPercentage(int percent)
{
    FZoom = std::clamp(percent, MinZoom, MaxZoom);
    SetZoomSetting(TZoomSetting::Percentage);
}

void TReportViewer::GotoPage(int pageNo)
{
    // pageNo is one-based. It is clamped to 1 through PageCount, with 1 when there are no pages,
    // and stored zero-based, so 0 goes to the first page and 99999 to the last.
    const int page = std::clamp(pageNo, 1, std::max(1, PageCount())) - 1;
    // Going to the same page does nothing and emits no PageChanged.
    if (page == FPage)
        return;
    FPage = page;
    // A new page opens at its top.
    verticalScrollBar()->setValue(0);
    UpdateScrollBars();
    viewport()->update();
    emit PageChanged();
}

void TReportViewer::ShowMatch(TReportMatch match)
{
    FMatch = match;
    // Match.Page is zero-based, so one is added; the repaint draws the outline even when the page
    // does not change.
    if (match.Found())
        GotoPage(match.Page + 1);
    viewport()->update();
}

bool TReportViewer::Print(QPrinter& printer)
{
    // The flags are set before the signal, so listeners see the print as running.
    FPrinting = true;
    FCancelled = false;
    emit PrintStateChanged();
    const bool painted = ReportPainter::PaintDocument(printer, FDocument, [this](int page) {
        emit PrintingPage(page + 1);
        // Events are processed before each page so that a Cancel click can set FCancelled;
        // returning false ends the run.
        QCoreApplication::processEvents();
        return !FCancelled;
    });
    // A cancelled run aborts the print run on the printer.
    if (FCancelled)
        printer.abort();
    FPrinting = false;
    emit PrintStateChanged();
    // A cancelled run returns false; the form tells it apart from a failure through
    // PrintCancelled.
    return painted && !FCancelled;
}

void TReportViewer::UpdateScrollBars()
{
    // Each range is the page plus the gap on both sides, minus the viewport, and never below zero;
    // a 1122-pixel page in a 900-pixel-high viewport gives 0 to 246.
    const QSizeF page = PageSizeMm() * PixelsPerMm();
    const QSize area = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, int(page.width()) + 2 * Gap - area.width()));
    verticalScrollBar()->setRange(0, std::max(0, int(page.height()) + 2 * Gap - area.height()));
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setPageStep(area.height());
}

void TReportViewer::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    // In page-width and whole-page modes a resize changes the computed zoom, so the form is told
    // to show the new percentage.
    if (FZoomSetting != TZoomSetting::Percentage)
        emit PageChanged();
}

void TReportViewer::paintEvent(QPaintEvent*)
{
    if (FDocument.Pages.isEmpty())
        return;
    QPainter painter(viewport());
    const double scale = PixelsPerMm();
    const QSizeF size = PageSizeMm() * scale;
    // A page narrower than the viewport is centred; a wider one starts at the gap and shifts with
    // the horizontal scroll bar.
    const double left = std::max(double(Gap), (viewport()->width() - size.width()) / 2) -
                        horizontalScrollBar()->value();
    const QPointF origin(left, Gap - verticalScrollBar()->value());
    // The dark grey copy, offset by 3 pixels, is drawn first as the shadow, and the white page
    // goes over it.
    painter.fillRect(QRectF(origin + QPointF(3, 3), size), Qt::darkGray);
    painter.fillRect(QRectF(origin, size), Qt::white);
    const TReportPage& page = FDocument.Pages.at(FPage);
    ReportPainter::PaintPage(painter, page, origin, scale);
    // The outline is drawn after PaintPage has restored the painter, so it is in plain pixels: the
    // item's millimetres times the scale, widened by 2 pixels on each side.
    if (FMatch.Found() && FMatch.Page == FPage) {
        const QRectF mm = page.Items.at(FMatch.Item).Rect;
        painter.setPen(QPen(QColor(0xf0, 0x8a, 0x24), 2));
        painter.drawRect(
            QRectF(origin + mm.topLeft() * scale, mm.size() * scale).adjusted(-2, -2, 2, 2));
    }
}
