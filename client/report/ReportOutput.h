#pragma once

#include "client/report/ReportDocument.h"

// Where a laid-out report goes besides a file: the preview window and the printer. The
// program's implementation is TReportOutput; reports only see this.
class IReportOutput {
public:
    virtual ~IReportOutput() = default;
    // Shows the pages in a preview window and returns at once; the window keeps its copy.
    virtual void Preview(const TReportDocument& document) = 0;
    // Prints the pages on the printer the user chooses; false when the user cancelled or
    // printing failed.
    virtual bool Print(const TReportDocument& document) = 0;
};
