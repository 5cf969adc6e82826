/*
 * Builds the preview window around a report viewer. The actions carry the shortcuts and are shared
 * by the tool bar and the context menu. Each slot passes its click to the viewer and then
 * refreshes the page and zoom boxes through ShowPageAndZoom. The viewer's PageChanged signal keeps
 * those boxes current, and its PrintStateChanged signal locks the window while a print runs,
 * leaving only Close, relabelled Cancel. Keys reach HandleKey both from the form and, through an
 * event filter, from the viewer. FMatch and FLastSearch carry the search from Find to Find Next.
 */
#include "client/report/ReportPreviewForm.h"

#include "client/report/ReportPainter.h"
#include "client/report/ReportViewer.h"
#include "client/ui/prompts/Prompts.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Each action is added to the owner with WidgetWithChildrenShortcut, so its shortcut works
// wherever the focus is inside the window. Without a hint, the tooltip is the text with its '&'
// removed, so '&Find' shows 'Find'.
QAction* MakeAction(QWidget* owner, const QString& text, const QString& hint = {},
                    const QKeySequence& key = {})
{
    auto* action = new QAction(text, owner);
    action->setToolTip(hint.isEmpty() ? QString(text).remove(u'&') : hint);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(action);
    return action;
}

} // namespace

TReportPreviewForm::TReportPreviewForm(TPrompts& prompts, QWidget* parent)
    : QWidget(parent)
    , FPrompts(prompts)
{
    setObjectName(u"ReportPreviewForm"_s);
    setWindowTitle(u"Print Preview"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    // The filter lets the form take key presses that the viewer, a scroll area, would otherwise
    // handle itself.
    ppViewer1 = new TReportViewer(this);
    ppViewer1->setObjectName(u"ppViewer1"_s);
    ppViewer1->installEventFilter(this);
    // The viewer and the actions must exist before the tool bar and the context menu, which add
    // them.
    MakeActions();
    MakeToolBar();
    MakeContextMenu();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbToolbar);
    layout->addWidget(ppViewer1, 1);
    connect(ppViewer1, &TReportViewer::PageChanged, this, &TReportPreviewForm::ShowPageAndZoom);
    connect(ppViewer1, &TReportViewer::PrintStateChanged, this,
            &TReportPreviewForm::PrintStateChange);
    // Find stays off until SetReport gives it a document to search.
    actFind->setEnabled(false);
    actFindNext->setEnabled(false);
    resize(900, 700);
}

void TReportPreviewForm::MakeActions()
{
    actPrint = MakeAction(this, u"&Print"_s, u"Print"_s, QKeySequence(u"Ctrl+P"_s));
    actFind = MakeAction(this, u"&Find"_s, {}, QKeySequence(u"Ctrl+F"_s));
    actFindNext = MakeAction(this, u"Find &Next"_s, {}, QKeySequence(u"Ctrl+N"_s));
    actClose = MakeAction(this, u"&Close"_s, u"Close Preview"_s, QKeySequence(Qt::Key_Escape));
    actDesign = MakeAction(this, u"&Design"_s);
    // There is no report designer yet.
    actDesign->setEnabled(false);
    actSaveAsPdf = MakeAction(this, u"Save as PDF"_s);
    btnWholePage = MakeAction(this, u"Whole Page"_s);
    btnPageWidth = MakeAction(this, u"Page Width"_s);
    btn100Percent = MakeAction(this, u"100 Percent"_s, u"100 %"_s);
    auto* zoom = new QActionGroup(this);
    // ExclusiveOptional allows at most one zoom mode to be ticked and also allows none, which
    // UntickZoom needs when a typed or stepped percentage applies.
    zoom->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction* toggle : {btnWholePage, btnPageWidth, btn100Percent}) {
        toggle->setCheckable(true);
        zoom->addAction(toggle);
    }
    btnZoomIn = MakeAction(this, u"Zoom In"_s);
    btnZoomOut = MakeAction(this, u"Zoom Out"_s);
    btnFirst = MakeAction(this, u"First"_s, u"First Page"_s);
    btnPrior = MakeAction(this, u"Previous"_s, u"Previous Page"_s);
    btnNext = MakeAction(this, u"Next"_s, u"Next Page"_s);
    btnLast = MakeAction(this, u"Last"_s, u"Last Page"_s);
    connect(actPrint, &QAction::triggered, this, &TReportPreviewForm::actPrintExecute);
    connect(actFind, &QAction::triggered, this, &TReportPreviewForm::actFindExecute);
    connect(actFindNext, &QAction::triggered, this, &TReportPreviewForm::actFindNextExecute);
    connect(actClose, &QAction::triggered, this, &TReportPreviewForm::actCloseExecute);
    connect(actSaveAsPdf, &QAction::triggered, this, &TReportPreviewForm::actSaveAsPdfExecute);
    connect(btnWholePage, &QAction::triggered, this, &TReportPreviewForm::WholePageClick);
    connect(btnPageWidth, &QAction::triggered, this, &TReportPreviewForm::PageWidthClick);
    connect(btn100Percent, &QAction::triggered, this, &TReportPreviewForm::HundredPercentClick);
    connect(btnZoomIn, &QAction::triggered, this, &TReportPreviewForm::ZoomInClick);
    connect(btnZoomOut, &QAction::triggered, this, &TReportPreviewForm::ZoomOutClick);
    connect(btnFirst, &QAction::triggered, this, &TReportPreviewForm::FirstClick);
    connect(btnPrior, &QAction::triggered, this, &TReportPreviewForm::PriorClick);
    connect(btnNext, &QAction::triggered, this, &TReportPreviewForm::NextClick);
    connect(btnLast, &QAction::triggered, this, &TReportPreviewForm::LastClick);
}

void TReportPreviewForm::MakeToolBar()
{
    tbToolbar = new QToolBar(this);
    tbToolbar->setObjectName(u"tbToolbar"_s);
    mskPreviewPercentage = new QLineEdit(tbToolbar);
    mskPreviewPercentage->setObjectName(u"mskPreviewPercentage"_s);
    // Accepts up to three digits with an optional '%' after an optional space, the form
    // ShowPageAndZoom writes, such as '75 %'.
    mskPreviewPercentage->setValidator(new QRegularExpressionValidator(
        QRegularExpression(u"\\d{0,3}( ?%)?"_s), mskPreviewPercentage));
    mskPreviewPercentage->setMaximumWidth(60);
    mskPreviewPage = new QLineEdit(tbToolbar);
    mskPreviewPage->setObjectName(u"mskPreviewPage"_s);
    // Accepts up to five digits; GotoPage clamps the number to the pages that exist.
    mskPreviewPage->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"\\d{0,5}"_s), mskPreviewPage));
    mskPreviewPage->setMaximumWidth(60);
    connect(mskPreviewPercentage, &QLineEdit::returnPressed, this,
            &TReportPreviewForm::PercentageEntered);
    connect(mskPreviewPage, &QLineEdit::returnPressed, this, &TReportPreviewForm::PageEntered);
    tbToolbar->addAction(actPrint);
    tbToolbar->addAction(actSaveAsPdf);
    tbToolbar->addSeparator();
    tbToolbar->addActions({btnWholePage, btnPageWidth, btn100Percent});
    tbToolbar->addSeparator();
    tbToolbar->addActions({btnZoomIn, btnZoomOut});
    tbToolbar->addSeparator();
    tbToolbar->addWidget(mskPreviewPercentage);
    tbToolbar->addSeparator();
    tbToolbar->addActions({actFind, actFindNext});
    tbToolbar->addSeparator();
    tbToolbar->addActions({btnFirst, btnPrior});
    tbToolbar->addWidget(mskPreviewPage);
    tbToolbar->addActions({btnNext, btnLast});
    tbToolbar->addSeparator();
    tbToolbar->addAction(actClose);
    // No action is given an icon, so the buttons show their text.
    tbToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void TReportPreviewForm::MakeContextMenu()
{
    ContextMenu = new QMenu(this);
    ContextMenu->addAction(u"Print"_s, this, &TReportPreviewForm::actPrintExecute);
    ContextMenu->addAction(u"Save as PDF"_s, this, &TReportPreviewForm::actSaveAsPdfExecute);
    QMenu* setup = ContextMenu->addMenu(u"Page Setup"_s);
    // Kept for the familiar menu; the layout decides the paper.
    setup->addAction(u"&Portrait"_s);
    setup->addAction(u"&Landscape"_s);
    setup->addAction(u"&Fit To Page"_s);
    ContextMenu->addActions({btnWholePage, btnPageWidth, btn100Percent});
    ContextMenu->addSeparator();
    ContextMenu->addActions({btnZoomIn, btnZoomOut});
    ContextMenu->addSeparator();
    ContextMenu->addAction(actFind);
    QAction* findNext = ContextMenu->addAction(u"Fnid Next"_s);
    // The menu's own entry forwards to actFindNext and follows its enabled state, so both become
    // usable together.
    connect(findNext, &QAction::triggered, actFindNext, &QAction::trigger);
    connect(actFindNext, &QAction::enabledChanged, findNext, &QAction::setEnabled);
    ContextMenu->addAction(actDesign);
    QAction* close = ContextMenu->addAction(u"Close"_s, this, &TReportPreviewForm::actCloseExecute);
    close->setToolTip(u"Close Preview"_s);
    // The menu opens at the pointer, mapped from the viewer's coordinates to the screen.
    ppViewer1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ppViewer1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ContextMenu->popup(ppViewer1->mapToGlobal(at)); });
}

void TReportPreviewForm::SetReport(const TReportDocument& document)
{
    ppViewer1->SetDocument(document);
    // A new document drops the old match, so Find Next cannot point at an item of the previous
    // pages; it stays off until a Find succeeds.
    FMatch = {};
    actFind->setEnabled(true);
    actFindNext->setEnabled(false);
    if (!document.Name.isEmpty())
        setWindowTitle(document.Name);
}

void TReportPreviewForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The zoom ticks follow the viewer when the window appears; 100 Percent is ticked only for a
    // fixed percentage of exactly 100.
    btnWholePage->setChecked(ppViewer1->ZoomSetting() == TReportViewer::TZoomSetting::WholePage);
    btnPageWidth->setChecked(ppViewer1->ZoomSetting() == TReportViewer::TZoomSetting::PageWidth);
    btn100Percent->setChecked(ppViewer1->ZoomSetting() == TReportViewer::TZoomSetting::Percentage &&
                              ppViewer1->CalculatedZoom() == 100);
    ShowPageAndZoom();
}

void TReportPreviewForm::ShowPageAndZoom()
{
    mskPreviewPage->setText(QString::number(ppViewer1->PageNo()));
    // In page-width and whole-page modes, this shows the percentage the viewer computed from its
    // size.
    mskPreviewPercentage->setText(u"%1 %"_s.arg(ppViewer1->CalculatedZoom()));
}

void TReportPreviewForm::WholePageClick()
{
    ppViewer1->SetZoomSetting(TReportViewer::TZoomSetting::WholePage);
    // In an ExclusiveOptional group a second click unticks the action, so it is ticked again to
    // match the mode still in force.
    btnWholePage->setChecked(true);
}

void TReportPreviewForm::PageWidthClick()
{
    ppViewer1->SetZoomSetting(TReportViewer::TZoomSetting::PageWidth);
    btnPageWidth->setChecked(true);
}

void TReportPreviewForm::HundredPercentClick()
{
    ppViewer1->SetZoomPercentage(100);
    btn100Percent->setChecked(true);
}

int TReportPreviewForm::BoxPercentage() const
{
    bool ok = false;
    // Removes '%' and spaces so that '75' and '75 %' both read as 75; empty or unparsable text
    // gives 100.
    const int percent = QString(mskPreviewPercentage->text()).remove(u'%').trimmed().toInt(&ok);
    return ok ? percent : 100;
}

void TReportPreviewForm::UntickZoom()
{
    for (QAction* toggle : {btnWholePage, btnPageWidth, btn100Percent})
        toggle->setChecked(false);
}

void TReportPreviewForm::PercentageEntered()
{
    ppViewer1->SetZoomPercentage(BoxPercentage());
    // A typed percentage is not a named mode, so all three ticks are cleared, even for 100; the
    // box is then rewritten with the viewer's clamped value.
    UntickZoom();
    ShowPageAndZoom();
}

void TReportPreviewForm::ZoomBy(int step)
{
    // Steps from the box's number rather than the viewer's zoom, so box 75 and step 50 give 125.
    // In page-width mode the box already shows the computed zoom.
    const int box = BoxPercentage();
    int zoom = box + step;
    // A step that would reach zero or below falls back to ten less than the box, so 30 minus 50
    // becomes 20; from 10 or less nothing changes and the box is only refreshed.
    if (zoom <= 0)
        zoom = box - 10;
    if (zoom > 0) {
        ppViewer1->SetZoomPercentage(zoom);
        UntickZoom();
    }
    ShowPageAndZoom();
}

void TReportPreviewForm::ZoomInClick()
{
    ZoomBy(50);
}

void TReportPreviewForm::ZoomOutClick()
{
    ZoomBy(-50);
}

void TReportPreviewForm::PageEntered()
{
    // Empty text reads as 0, which GotoPage clamps to the first page.
    ppViewer1->GotoPage(mskPreviewPage->text().toInt());
    ShowPageAndZoom();
}

void TReportPreviewForm::Move(void (TReportViewer::*move)())
{
    // The pages are laid out already; only the viewer's repaints are held.
    ppViewer1->setUpdatesEnabled(false);
    struct TRelease {
        QWidget* Viewer;
        ~TRelease() { Viewer->setUpdatesEnabled(true); }
    } release{ppViewer1};
    (ppViewer1->*move)();
}

void TReportPreviewForm::FirstClick()
{
    Move(&TReportViewer::FirstPage);
}

void TReportPreviewForm::PriorClick()
{
    Move(&TReportViewer::PriorPage);
}

void TReportPreviewForm::NextClick()
{
    Move(&TReportViewer::NextPage);
}

void TReportPreviewForm::LastClick()
{
    Move(&TReportViewer::LastPage);
}

bool TReportPreviewForm::HandleKey(QKeyEvent* event)
{
    // Arrow and page keys move by the bars' single step, which the viewer sets to 40 pixels, so
    // PageUp and PageDown scroll like arrows rather than by a screen.
    QScrollBar* vertical = ppViewer1->verticalScrollBar();
    QScrollBar* horizontal = ppViewer1->horizontalScrollBar();
    // With Ctrl held, only Home, End, PageUp and PageDown are taken, for page moves; any other
    // Ctrl key returns false and is passed on.
    if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_PageUp:
            PriorClick();
            return true;
        case Qt::Key_PageDown:
            NextClick();
            return true;
        case Qt::Key_End:
            LastClick();
            return true;
        case Qt::Key_Home:
            FirstClick();
            return true;
        default:
            return false;
        }
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        // The shortcut misses it while printing has disabled the focused viewer.
        actCloseExecute();
        return true;
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        vertical->setValue(vertical->value() - vertical->singleStep());
        return true;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        vertical->setValue(vertical->value() + vertical->singleStep());
        return true;
    case Qt::Key_Left:
        horizontal->setValue(horizontal->value() - horizontal->singleStep());
        return true;
    case Qt::Key_Right:
        horizontal->setValue(horizontal->value() + horizontal->singleStep());
        return true;
    default:
        return false;
    }
}

void TReportPreviewForm::keyPressEvent(QKeyEvent* event)
{
    // Keys that HandleKey does not take go to QWidget's default handling.
    if (!HandleKey(event))
        QWidget::keyPressEvent(event);
}

bool TReportPreviewForm::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the viewer's key, so the scroll area does not scroll a second time.
    if (watched == ppViewer1 && event->type() == QEvent::KeyPress)
        return HandleKey(static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

void TReportPreviewForm::PrintStateChange()
{
    // Runs on both edges of a print, because the viewer emits PrintStateChanged before and after
    // painting.
    const bool printing = ppViewer1->Busy();
    // While printing, every action but Close is disabled. Afterwards they are enabled again,
    // except Design, which stays off, and Find Next, which depends on whether a match is held.
    for (QAction* action : actions())
        if (action != actClose)
            action->setEnabled(!printing);
    if (!printing) {
        actDesign->setEnabled(false);
        actFindNext->setEnabled(FMatch.Found());
    }
    // The tool bar itself stays enabled so that Close, shown as Cancel, can be pressed; the boxes
    // and the viewer are switched off one by one instead.
    tbToolbar->setEnabled(true);
    mskPreviewPage->setEnabled(!printing);
    mskPreviewPercentage->setEnabled(!printing);
    ppViewer1->setEnabled(!printing);
    actClose->setText(printing ? u"Cancel"_s : u"&Close"_s);
    // The override cursor is pushed once at the start and popped once at the end, so the two calls
    // must stay paired.
    if (printing)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    // The pointer is set where it is, so the shape changes without waiting for a move.
    QCursor::setPos(QCursor::pos());
}

void TReportPreviewForm::actCloseExecute()
{
    // The viewer processes events before each page it prints, which is how this click is reached
    // during a run.
    if (ppViewer1->Busy())
        ppViewer1->CancelPrint();
    else
        close();
}

void TReportPreviewForm::actPrintExecute()
{
    // A print already under way is not started again.
    if (ppViewer1->Busy())
        return;
    QPrinter printer;
    printer.setDocName(ppViewer1->Document().Name);
    // An error is shown only when the user confirmed the dialog and painting failed for a reason
    // other than a cancel.
    if (FPrompts.PrintSetup(printer) && !ppViewer1->Print(printer) && !ppViewer1->PrintCancelled())
        FPrompts.Error(PrintFailedMessage(printer));
}

void TReportPreviewForm::actSaveAsPdfExecute()
{
    const QString name = ppViewer1->Document().Name;
    const QString fileName =
        FPrompts.SaveFileName(u"Save as PDF"_s, (name.isEmpty() ? u"Report"_s : name) + u".pdf"_s,
                              u"PDF Files (*.pdf)"_s);
    if (fileName.isEmpty())
        return;
    QString error;
    if (!ReportPainter::WritePdf(ppViewer1->Document(), fileName, &error))
        FPrompts.Error(error);
}

void TReportPreviewForm::actFindExecute()
{
    // The prompt starts with the previous search text.
    QString text = FLastSearch;
    if (!FPrompts.Input(u"Search Report"_s, u"Search for"_s, false, &text))
        return;
    // Empty text warns and leaves the earlier search and match as they were.
    if (text.isEmpty()) {
        FPrompts.Warning(u"Please enter some text to search for."_s);
        return;
    }
    FLastSearch = text;
    // Find is given no starting match here, while Find Next passes the current one. ShowMatch then
    // moves to the match's page and outlines its item.
    FMatch = ppViewer1->Document().Find(text);
    ppViewer1->ShowMatch(FMatch);
    actFindNext->setEnabled(FMatch.Found());
    if (!FMatch.Found())
        FPrompts.Information(u"No matches were found."_s);
}

void TReportPreviewForm::actFindNextExecute()
{
    if (!FMatch.Found())
        return;
    // Searches on from the current match. When nothing follows, FMatch keeps the last hit, so Find
    // Next stays enabled and the outline stays where it was.
    const TReportMatch next = ppViewer1->Document().Find(FLastSearch, FMatch);
    if (!next.Found()) {
        FPrompts.Information(u"No more matches were found."_s);
        return;
    }
    FMatch = next;
    ppViewer1->ShowMatch(FMatch);
}
