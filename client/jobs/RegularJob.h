#pragma once

#include "BaseRegularJob.h"

class TMainData;

// A regular opened by its RegularID; new regulars are numbered by the data module's
// tbGetNextJobRef, like jobs.
class TRegularJob : public TBaseRegularJob {
public:
    TRegularJob(TRecordContext context, TMainData& data);

    // Selects the row of the id; for editing, appended when new, put into edit otherwise.
    // The quote argument is not used. False when it failed (shown).
    bool Open(bool forEditing, bool quoteKey) override;
};
