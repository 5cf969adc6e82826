#pragma once

#include "client/report/ReportDocument.h"

#include <QWidget>

class QAction;
class QLineEdit;
class QMenu;
class QToolBar;
class TPrompts;
class TReportViewer;

// The preview window of every report sent to the screen: the page viewer with a tool bar, a
// context menu, keyboard paging, zoom steps, a text search over the pages, printing with a
// cancel, and saving as PDF. It deletes itself when closed.
class TReportPreviewForm : public QWidget {
    Q_OBJECT
public:
    explicit TReportPreviewForm(TPrompts& prompts, QWidget* parent = nullptr);

    // The report to show; Find and Find Next become usable.
    void SetReport(const TReportDocument& document);

    void WholePageClick();
    void PageWidthClick();
    void HundredPercentClick();
    void ZoomInClick();
    void ZoomOutClick();
    void PercentageEntered();
    void PageEntered();
    void FirstClick();
    void PriorClick();
    void NextClick();
    void LastClick();
    void actPrintExecute();
    void actFindExecute();
    void actFindNextExecute();
    void actCloseExecute();
    void actSaveAsPdfExecute();

    TReportViewer* ppViewer1;
    QToolBar* tbToolbar;
    QLineEdit* mskPreviewPercentage;
    QLineEdit* mskPreviewPage;
    QMenu* ContextMenu;
    QAction* actPrint;
    QAction* actFind;
    QAction* actFindNext;
    QAction* actClose;
    QAction* actDesign;
    QAction* actSaveAsPdf;
    QAction* btnWholePage;
    QAction* btnPageWidth;
    QAction* btn100Percent;
    QAction* btnZoomIn;
    QAction* btnZoomOut;
    QAction* btnFirst;
    QAction* btnPrior;
    QAction* btnNext;
    QAction* btnLast;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeActions();
    void MakeToolBar();
    void MakeContextMenu();
    // The percentage box's number; 100 when it holds none.
    int BoxPercentage() const;
    void ZoomBy(int step);
    void UntickZoom();
    void ShowPageAndZoom();
    void PrintStateChange();
    // A page move with the report's displays held still, released on every way out.
    void Move(void (TReportViewer::*move)());
    // Handles the paging and scrolling keys; false for any other.
    bool HandleKey(QKeyEvent* event);

    TPrompts& FPrompts;
    QString FLastSearch;
    TReportMatch FMatch;
};
