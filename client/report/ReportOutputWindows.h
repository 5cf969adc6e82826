#pragma once

#include "client/report/ReportOutput.h"

#include <QPointer>

class QWidget;
class TPrompts;

// The preview window and the printer as the program has them: the preview opens as a
// maximised child window of the main window's work area that holds `anchor` (a window of
// its own when there is none); the printer is chosen in the system's print dialog.
class TReportOutput : public IReportOutput {
public:
    TReportOutput(TPrompts& prompts, QWidget* anchor);

    void Preview(const TReportDocument& document) override;
    bool Print(const TReportDocument& document) override;

private:
    TPrompts& FPrompts;
    QPointer<QWidget> FAnchor;
};
