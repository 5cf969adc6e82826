#pragma once

#include "BaseDriver.h"
#include "BaseInvoiceReport.h"

#include <memory>

class QWidget;
class TDriverInvoiceReport;

// A driver as the driver screen edits it. The screen's editors are found by their object
// names (edFirstName ...), so any widget holding them can be filled and read.
class TDriver : public TBaseDriver {
public:
    explicit TDriver(TRecordContext context);
    ~TDriver() override;

    // Where the driver's invoices are printed: the connection, the firm, the preview.
    void SetInvoiceContext(TInvoiceReportContext context) { FInvoiceContext = std::move(context); }

    // Fills the editors with change tracking held off; a shown driver is saved by editing
    // its row, so the record becomes changed (a new one stays new).
    void ToScreen(QWidget* screen) override;
    void FromScreen(QWidget* screen) override;
    // First and last name are required.
    bool Validate(QWidget* screen) override;
    // Shows the driver's redemption invoice in the preview window, under the hourglass; the
    // invoice document is made on first use and kept. Errors of the query throw TDBError.
    void PreviewInvoice(int invoiceNo);

    // Made by the first PreviewInvoice.
    std::unique_ptr<TDriverInvoiceReport> DriverReport;

private:
    TInvoiceReportContext FInvoiceContext;
};
