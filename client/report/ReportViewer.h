#pragma once

#include "client/report/ReportDocument.h"

#include <QAbstractScrollArea>

class QPrinter;

// The message for a printer that could not be printed on.
QString PrintFailedMessage(const QPrinter& printer);

// Shows a laid-out report one page at a time: zoom to the whole page, the page width or a
// percentage, paging, a marked search match, and printing page by page with a cancel.
class TReportViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class TZoomSetting { WholePage, PageWidth, Percentage };

    explicit TReportViewer(QWidget* parent = nullptr);

    void SetDocument(const TReportDocument& document);
    const TReportDocument& Document() const { return FDocument; }

    TZoomSetting ZoomSetting() const { return FZoomSetting; }
    void SetZoomSetting(TZoomSetting setting);
    // Zooms to the percentage, kept between MinZoom and MaxZoom.
    void SetZoomPercentage(int percent);
    // The zoom in effect, whatever the setting.
    int CalculatedZoom() const;
    static constexpr int MinZoom = 10;
    static constexpr int MaxZoom = 250;

    // Pages count from 1; a number out of range goes to the first or last page.
    int PageNo() const { return FPage + 1; }
    int PageCount() const { return FDocument.PageCount(); }
    void GotoPage(int pageNo);
    void FirstPage() { GotoPage(1); }
    void PriorPage() { GotoPage(PageNo() - 1); }
    void NextPage() { GotoPage(PageNo() + 1); }
    void LastPage() { GotoPage(PageCount()); }

    // Shows the match's page with the match framed; none for no frame.
    void ShowMatch(TReportMatch match);

    // Prints every page; the event loop runs between pages, so CancelPrint can stop it.
    // False when cancelled or the printer could not be painted on.
    bool Print(QPrinter& printer);
    void CancelPrint() { FCancelled = true; }
    // The last Print was cancelled.
    bool PrintCancelled() const { return FCancelled; }
    bool Busy() const { return FPrinting; }

signals:
    // Emitted when another page is shown or the zoom changes.
    void PageChanged();
    // Emitted when printing starts and when it ends.
    void PrintStateChanged();
    // Emitted before each page is printed, 1 for the first.
    void PrintingPage(int pageNo);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double PixelsPerMm() const;
    QSizeF PageSizeMm() const;
    void UpdateScrollBars();

    TReportDocument FDocument;
    TZoomSetting FZoomSetting = TZoomSetting::PageWidth;
    int FZoom = 100;
    int FPage = 0;
    TReportMatch FMatch;
    bool FPrinting = false;
    bool FCancelled = false;
};
