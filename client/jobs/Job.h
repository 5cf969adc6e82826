#pragma once

#include "BaseJob.h"

class TMainData;

// A job opened by its key (JobRef and DateIn) in TableName; numbered by the data module's
// tbGetNextJobRef.
//
// The screen it is shown on is addressed by its controls' object names (edJobRef, edDateIn,
// edCustomer, edFrom, ...), so the record does not depend on the screen's class. A control
// the screen lacks is skipped.
class TJob : public TBaseJob {
public:
    TJob(TRecordContext context, TMainData& data);

    // Fills the screen's controls from the job; a work screen's State is loading meanwhile
    // and idle afterwards, so its change handlers stay quiet.
    void ToScreen(QWidget* screen) override;
    // Reads what the user edits directly: key, time in, references, addresses, time frame,
    // cancellation, orientation, notes. A job without a job reference asks the server for
    // one. The customer, charges, weight and zones are kept in the job as the user works.
    void FromScreen(QWidget* screen) override;
    // Day, time in, job reference, customer, both addresses and areas, time frame, contact
    // and reference are all given.
    bool Validate(QWidget* screen) override;

    // Selects the row of JobRef on the day of DateIn; for editing, the row is appended when
    // the job is new, put into edit otherwise. The quote argument is not used. False when it
    // failed (shown).
    bool Open(bool forEditing, bool quoteKey) override;
};
