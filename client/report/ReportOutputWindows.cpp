/*
 * Sends a laid-out report to a preview window or to the printer. Preview builds a preview form and
 * places it in the work area found by climbing from the anchor widget, or shows it on its own when
 * there is none. Print asks for a printer through the prompts, paints the document onto it and
 * reports a painting failure through the same prompts.
 */
#include "client/report/ReportOutputWindows.h"

#include "client/report/ReportPainter.h"
#include "client/report/ReportPreviewForm.h"
#include "client/report/ReportViewer.h"
#include "client/ui/prompts/Prompts.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>

namespace {

// Walks up the parents to the first sub-window and returns its area; null when the anchor is gone
// (the QPointer has cleared) or not inside a sub-window.
QMdiArea* WorkArea(QWidget* widget)
{
    for (; widget; widget = widget->parentWidget())
        if (auto* child = qobject_cast<QMdiSubWindow*>(widget))
            return child->mdiArea();
    return nullptr;
}

} // namespace

TReportOutput::TReportOutput(TPrompts& prompts, QWidget* anchor)
    : FPrompts(prompts)
    , FAnchor(anchor)
{}

void TReportOutput::Preview(const TReportDocument& document)
{
    auto* form = new TReportPreviewForm(FPrompts);
    form->SetReport(document);
    if (QMdiArea* area = WorkArea(FAnchor)) {
        QMdiSubWindow* child = area->addSubWindow(form);
        child->setAttribute(Qt::WA_DeleteOnClose);
        child->showMaximized();
    } else {
        form->show();
    }
}

bool TReportOutput::Print(const TReportDocument& document)
{
    QPrinter printer;
    printer.setDocName(document.Name);
    if (!FPrompts.PrintSetup(printer))
        return false;
    if (ReportPainter::PaintDocument(printer, document))
        return true;
    FPrompts.Error(PrintFailedMessage(printer));
    return false;
}
