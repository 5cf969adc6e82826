#pragma once

#include "client/jobs/BaseJob.h"

class IJobScreen;
class TMainData;

// A job opened by its key (JobRef and DateIn) in TableName; numbered by the data module's
// tbGetNextJobRef.
//
// It is shown on its screen through the screen's typed accessors (IJobScreen), so the record
// does not depend on the screen's class.
class TJob : public TBaseJob {
public:
    TJob(TRecordContext context, TMainData& data);

    // Fills the screen from the job; the screen is loading meanwhile, so its change handlers
    // stay quiet. Without a screen nothing happens, here and in FromScreen.
    void ToScreen() override;
    // Reads what the user edits directly: key, time in, references, addresses, time frame,
    // cancellation, orientation, notes. A job without a job reference asks the server for
    // one. The customer, charges, weight and zones are kept in the job as the user works.
    void FromScreen() override;
    // Day, time in, job reference, customer, both addresses and areas, time frame, contact
    // and reference are all given.
    bool Validate() override;

    // Selects the row of JobRef on the day of DateIn; for editing, the row is appended when
    // the job is new, put into edit otherwise. The quote argument is not used. False when it
    // failed (shown).
    bool Open(bool forEditing, bool quoteKey) override;

    // The screen the job is shown on; not owned.
    IJobScreen* Screen = nullptr;
};
