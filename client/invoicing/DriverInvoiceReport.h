#pragma once

#include "client/invoicing/BaseInvoiceReport.h"

// Tax invoices in drivers' names ("Pay:") for the redemptions of their jobs.
class TDriverInvoiceReport : public TBaseInvoiceReport {
public:
    TDriverInvoiceReport(TInvoiceReportContext context, const QString& personId, int invoiceNo);

protected:
    QString BuildWhere() override;
    void AddOrderBy() override;
    void BuildSelect() override;
};
