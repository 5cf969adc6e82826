#pragma once

#include "BaseJob.h"

class TMainData;

// A job opened by its key (JobRef and DateIn) in TableName; numbered by the data module's
// tbGetNextJobRef.
class TJob : public TBaseJob {
public:
    TJob(TRecordContext context, TMainData& data);

    // Selects the row of JobRef on the day of DateIn; for editing, the row is appended when
    // the job is new, put into edit otherwise. The quote argument is not used. False when it
    // failed (shown).
    bool Open(bool forEditing, bool quoteKey) override;
};
