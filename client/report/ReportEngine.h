#pragma once

#include "client/report/ReportData.h"
#include "client/report/ReportDocument.h"
#include "client/report/ReportLayout.h"

#include <QDateTime>

// Lays out a report's bands over its rows into pages: the title on the first page, page
// headers and footers on every page (a header may skip a group's first page), a group
// header and footer around each run of rows with the same group value, each group on new
// pages with its own page count, the summary at the end. No rows give one blank page.
class TReportEngine {
public:
    // `printed` is the time PrintTime elements show.
    static TReportDocument Run(const TReportLayout& layout, const IReportData& data,
                               const QDateTime& printed);
};
