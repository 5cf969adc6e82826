#pragma once

#include "client/data/DBQuery.h"
#include "client/invoicing/BaseInvoiceReportForm.h"

class TFirmSettings;

// The customer tax invoice: A4 landscape, one invoice per run of pages.
class TCustomerInvoiceReportForm : public TBaseInvoiceReportForm {
public:
    TCustomerInvoiceReportForm(TDBConnection* connection, const TFirmSettings& firm);

    const TReportLayout* GetReport() const override { return &InvoiceReport; }
    TDBQuery* GetDataSet() override { return &tbInvoiceData; }

    TReportLayout InvoiceReport;
    TDBQuery tbInvoiceData;
};
