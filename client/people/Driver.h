#pragma once

#include "client/invoicing/BaseInvoiceReport.h"
#include "client/people/BaseDriver.h"

#include <memory>

class IDriverScreen;
class TDriverInvoiceReport;

// A driver as the driver screen edits it, shown through the screen's IDriverScreen.
class TDriver : public TBaseDriver {
public:
    explicit TDriver(TRecordContext context);
    ~TDriver() override;

    // Where the driver's invoices are printed: the connection, the firm, the preview.
    void SetInvoiceContext(TInvoiceReportContext context) { FInvoiceContext = std::move(context); }

    // Fills the editors with change tracking held off; a shown driver is saved by editing
    // its row, so the record becomes changed (a new one stays new).
    void ToScreen() override;
    void FromScreen() override;
    // First and last name are required.
    bool Validate() override;
    // Shows the driver's redemption invoice in the preview window, under the hourglass; the
    // invoice document is made on first use and kept. Errors of the query throw TDBError.
    void PreviewInvoice(int invoiceNo);

    // Made by the first PreviewInvoice.
    std::unique_ptr<TDriverInvoiceReport> DriverReport;
    // The screen the driver is shown on; not owned.
    IDriverScreen* Screen = nullptr;

private:
    TInvoiceReportContext FInvoiceContext;
};
