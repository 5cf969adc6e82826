#pragma once

#include "BaseDriver.h"

class QWidget;

// A driver as the driver screen edits it. The screen's editors are found by their object
// names (edFirstName ...), so any widget holding them can be filled and read.
class TDriver : public TBaseDriver {
public:
    explicit TDriver(TRecordContext context);

    static QString ReportMissingMessage();

    // Fills the editors with change tracking held off; a shown driver is saved by editing
    // its row, so the record becomes changed (a new one stays new).
    void ToScreen(QWidget* screen) override;
    void FromScreen(QWidget* screen) override;
    // First and last name are required.
    bool Validate(QWidget* screen) override;
    // Shows the driver's redemption invoice; the report is not built yet, so the user is
    // told so.
    void PreviewInvoice(int invoiceNo);
};
