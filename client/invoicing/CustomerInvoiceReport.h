#pragma once

#include "client/invoicing/BaseInvoiceReport.h"

// Tax invoices to customers for the jobs charged on them.
class TCustomerInvoiceReport : public TBaseInvoiceReport {
public:
    TCustomerInvoiceReport(TInvoiceReportContext context, const QString& personId, int invoiceNo);

protected:
    QString BuildWhere() override;
    void AddOrderBy() override;
    void BuildSelect() override;
};
