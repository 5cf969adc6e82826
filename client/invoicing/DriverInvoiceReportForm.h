#pragma once

#include "client/data/DBQuery.h"
#include "client/invoicing/BaseInvoiceReportForm.h"

class TFirmSettings;

// The tax invoice in a driver's name for the redemptions: A4 portrait.
class TDriverInvoiceReportForm : public TBaseInvoiceReportForm {
public:
    TDriverInvoiceReportForm(TDBConnection* connection, const TFirmSettings& firm);

    const TReportLayout* GetReport() const override { return &InvoiceReport; }
    TDBQuery* GetDataSet() override { return &tbInvoiceData; }

    TReportLayout InvoiceReport;
    TDBQuery tbInvoiceData;
};
