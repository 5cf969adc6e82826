#pragma once

#include "BaseDriver.h"

class IDriverScreen;

// A driver as the driver screen edits it, shown through the screen's IDriverScreen.
class TDriver : public TBaseDriver {
public:
    explicit TDriver(TRecordContext context);

    static QString ReportMissingMessage();

    // Fills the editors with change tracking held off; a shown driver is saved by editing
    // its row, so the record becomes changed (a new one stays new).
    void ToScreen() override;
    void FromScreen() override;
    // First and last name are required.
    bool Validate() override;
    // Shows the driver's redemption invoice; the report is not built yet, so the user is
    // told so.
    void PreviewInvoice(int invoiceNo);

    // The screen the driver is shown on; not owned.
    IDriverScreen* Screen = nullptr;
};
