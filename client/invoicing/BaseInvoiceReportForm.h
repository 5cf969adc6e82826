#pragma once

#include "client/report/ReportLayout.h"

class TDBQuery;

// Holds one invoice layout and the read-only query that feeds it; never shown.
class TBaseInvoiceReportForm {
public:
    virtual ~TBaseInvoiceReportForm() = default;
    // The layout; null in the base.
    virtual const TReportLayout* GetReport() const { return nullptr; }
    // The query; null in the base.
    virtual TDBQuery* GetDataSet() { return nullptr; }
};
