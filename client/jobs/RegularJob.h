#pragma once

#include "client/jobs/BaseRegularJob.h"

#include <QTime>

class IRegularJobScreen;
class TMainData;

// A regular opened by its RegularID; new regulars are numbered by the data module's
// tbGetNextJobRef, like jobs.
//
// Shown on the regular jobs screen through the screen's typed accessors (IRegularJobScreen).
class TRegularJob : public TBaseRegularJob {
public:
    TRegularJob(TRecordContext context, TMainData& data);

    // Fills the screen (not the zone count, which the screen works out); the screen is
    // loading meanwhile. The regular counts as changed afterwards. Without a screen only the
    // mode changes; FromScreen then does nothing.
    void ToScreen() override;
    // Reads the boxes the user edits; the customer is kept by the screen as it resolves it.
    void FromScreen() override;
    // Time in, customer, both addresses and areas, time frame, origin contact and reference
    // are all given.
    bool Validate() override;

    // Selects the row of the id; for editing, appended when new, put into edit otherwise.
    // The quote argument is not used. False when it failed (shown).
    bool Open(bool forEditing, bool quoteKey) override;

    // The time of day the time box shows: hours and minutes.
    static QTime ShownTime(double time);

    // The screen the regular is shown on; not owned.
    IRegularJobScreen* Screen = nullptr;
};
