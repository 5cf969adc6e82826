/*
 * Maps a standing booking to one row of DispatchesRegular and back. The constructor fixes the
 * table and the RegularID key and gives the regular its own customer record. ReadColumns and
 * WriteColumns handle the typed columns (id, time, customer, orientation, zones) by hand and pass
 * the plain text columns to one shared column map, so both directions stay in step. Save writes
 * the row through SaveRow and remembers new entries only once the write succeeded.
 */
#include "client/jobs/BaseRegularJob.h"

#include "client/jobs/TimeOfDay.h"
#include "client/people/ColumnMap.h"
#include "client/people/Customer.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using TRegularColumns = TColumnMap<TBaseRegularJob>;

const TRegularColumns& Columns()
{
    // Built once and shared by every regular; the Notes column is bound to RegularNotes, not to
    // the job's own Notes.
    static const TRegularColumns columns(
        {
            {u"CustomerContact"_s, &TBaseRegularJob::CustomerContact},
            {u"TimeFrameID"_s, &TBaseRegularJob::TimeFrameID},
            {u"CustomerRef"_s, &TBaseRegularJob::CustomerRef},
            {u"DestinationContact"_s, &TBaseRegularJob::DestinationContact},
            {u"OriginAddress"_s, &TBaseRegularJob::OriginAddress},
            {u"OriginArea"_s, &TBaseRegularJob::OriginArea},
            {u"DestinationAddress"_s, &TBaseRegularJob::DestinationAddress},
            {u"DestinationArea"_s, &TBaseRegularJob::DestinationArea},
            {u"Notes"_s, &TBaseRegularJob::RegularNotes},
        },
        {}, {});
    return columns;
}

} // namespace

TBaseRegularJob::TBaseRegularJob(TRecordContext context)
    : TBaseJob(context)
{
    // A regular owns the full customer record, as the customer screen edits it.
    Customer = std::make_unique<TCustomer>(std::move(context));
    TableName = u"DispatchesRegular"_s;
    KeyFields = {u"RegularID"_s};
    // The key value stays empty until Save copies JobRef into it.
    KeyValues = {QString()};
}

void TBaseRegularJob::ReadColumns(TDBQuery& row)
{
    // The RegularID is held in JobRef, the same member a job uses for its reference.
    JobRef = static_cast<int>(row.FieldByName(u"RegularID"_s).AsInteger());
    TimeIn = row.FieldByName(u"TimeIn"_s).AsDateTime();
    Customer->ID = row.FieldByName(u"CustomerID"_s).AsString();
    SetOrientationCode(static_cast<int>(row.FieldByName(u"Orientation"_s).AsInteger()));
    Zones = static_cast<int>(row.FieldByName(u"Zones"_s).AsInteger());
    Columns().Read(row, *this);
}

bool TBaseRegularJob::Save()
{
    // The key callback refreshes KeyValues from JobRef before the row is located, so a JobRef of
    // 42 gives the key {"42"}.
    const bool saved = SaveRow(
        false, [this] { KeyValues = {QString::number(JobRef)}; },
        [this](TDBQuery& row) { WriteColumns(row); }, false);
    if (!saved)
        return false;
    // Only reached after a successful write, so a failed save records no new addresses or
    // references.
    RememberNewEntries();
    return true;
}

void TBaseRegularJob::WriteColumns(TDBQuery& row)
{
    row.FieldByName(u"RegularID"_s).SetAsInteger(JobRef);
    // Only the time-of-day fraction of TimeIn is stored, and a time of 0 leaves the column Null.
    TimeOfDay::PutTime(row.FieldByName(u"TimeIn"_s), TimeIn);
    row.FieldByName(u"CustomerID"_s).SetAsString(Customer->CustomerID());
    row.FieldByName(u"Orientation"_s).SetAsInteger(OrientationCode());
    row.FieldByName(u"Zones"_s).SetAsInteger(Zones);
    // The text columns go through the same map that ReadColumns uses, after the typed columns
    // above.
    Columns().Write(row, *this);
}

// ClearJob made the user the contact and pointed the record at the day's jobs.
void TBaseRegularJob::NewRecord()
{
    TBaseJob::NewRecord();
    CustomerContact.clear();
    DestinationContact.clear();
    RegularNotes.clear();
    // Set after the base call so that the cleared record still saves to DispatchesRegular.
    TableName = u"DispatchesRegular"_s;
}
