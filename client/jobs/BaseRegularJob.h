#pragma once

#include "client/jobs/BaseJob.h"

// A standing booking: a row of DispatchesRegular keyed by RegularID (held in JobRef). Only
// the route, the customer, the contacts, the time frame, the zone count, TimeIn and the
// regular's own notes are kept; DriverID, DateLastDispatched, DateIn, OriginContact and
// Charge belong to whoever turns regulars into the day's jobs and are never written.
class TBaseRegularJob : public TBaseJob {
public:
    explicit TBaseRegularJob(TRecordContext context);

    // Writes the row (appended when new), without audit stamp, then remembers new addresses
    // and references; the remembering flags stay set. Failures are shown and give false.
    bool Save() override;
    // A new regular with an id from the server and empty contacts and notes.
    void NewRecord() override;

    QString DestinationContact;
    // The regular's notes (the Notes column); the job's own Notes are not used.
    QString RegularNotes;

protected:
    void ReadColumns(TDBQuery& row) override;

private:
    void WriteColumns(TDBQuery& row);
};
