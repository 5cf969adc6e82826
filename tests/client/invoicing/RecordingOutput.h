#pragma once

#include "client/report/ReportOutput.h"

#include <QList>

// Keeps what was sent to the preview window and to the printer.
class TRecordingOutput : public IReportOutput {
public:
    void Preview(const TReportDocument& document) override { Previewed << document; }
    bool Print(const TReportDocument& document) override
    {
        Printed << document;
        return true;
    }

    QList<TReportDocument> Previewed;
    QList<TReportDocument> Printed;
};
