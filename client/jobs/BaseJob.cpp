/*
 * Keeps one booking in step with its DispatchesToday row. Load opens the row, copies its columns
 * in through ReadColumns, then loads the customer. Save posts WriteColumns' values and then adds
 * any new addresses or references to the customer's lists. NewRecord clears the fields and fetches
 * a job reference from the server. The record's single Query is shared by row access, the pricing
 * lookups and the list inserts, so each user closes and reloads it first.
 */
#include "client/jobs/BaseJob.h"

#include "client/data/DBQueryError.h"
#include "client/data/SqlQuote.h"
#include "client/data/user/BusyScope.h"
#include "client/jobs/TimeOfDay.h"
#include "client/people/ColumnMap.h"
#include "protocol/DateNumber.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QTime>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

using TJobColumns = TColumnMap<TBaseJob>;

// The columns a job reads and writes as they are; the others need a word of their own.
const TJobColumns& Columns()
{
    // Built once. The first list holds the text columns and the second the numeric ones. Read and
    // Write copy them by column name between a row and these fields.
    static const TJobColumns columns(
        {
            {u"CustomerInvoice"_s, &TBaseJob::CustomerInvoice},
            {u"CustomerContact"_s, &TBaseJob::CustomerContact},
            {u"TimeFrameID"_s, &TBaseJob::TimeFrameID},
            {u"CustomerRef"_s, &TBaseJob::CustomerRef},
            {u"CustomerRef2"_s, &TBaseJob::CustomerRef2},
            {u"OriginAddress"_s, &TBaseJob::OriginAddress},
            {u"OriginArea"_s, &TBaseJob::OriginArea},
            {u"DestinationAddress"_s, &TBaseJob::DestinationAddress},
            {u"DestinationArea"_s, &TBaseJob::DestinationArea},
            {u"Notes"_s, &TBaseJob::Notes},
            {u"SignedFor"_s, &TBaseJob::SignedFor},
        },
        {
            {u"Weight"_s, &TBaseJob::Weight},
            {u"CallOutCharge"_s, &TBaseJob::CallOutCharge},
            {u"VanHireCharge"_s, &TBaseJob::VanHireCharge},
            {u"WeightCharge"_s, &TBaseJob::WeightCharge},
            {u"Charge"_s, &TBaseJob::Charge},
            {u"Redemption"_s, &TBaseJob::Redemption},
        },
        {});
    return columns;
}

} // namespace

QString TBaseJob::DefaultTimeFrameID()
{
    return u"b"_s;
}

QString TBaseJob::ShortDateFormat()
{
    return u"dd/MM/yyyy"_s;
}

TBaseJob::TBaseJob(TRecordContext context)
    : TGeneric(context)
    , Driver(std::make_unique<TBaseDriver>(context))
    , Customer(std::make_unique<TBaseCustomer>(context))
{
    TableName = u"DispatchesToday"_s;
    KeyFields = {u"DateIn"_s, u"JobRef"_s};
    // Empty until Save's refreshKey fills them from DateIn and JobRef.
    KeyValues = {QString(), QString()};
}

TBaseJob::~TBaseJob() = default;

void TBaseJob::SetConnection(TDBConnection* connection)
{
    // Customer and driver run their own lookups, so they are given the same connection as the job.
    TGeneric::SetConnection(connection);
    Customer->SetConnection(connection);
    Driver->SetConnection(connection);
}

bool TBaseJob::Load()
{
    if (!Open(false, false))
        return false;
    try {
        // A read failure is shown and Load reports false, leaving the customer unloaded.
        ReadColumns(Query);
    } catch (const std::exception& failure) {
        ShowError(failure);
        return false;
    }
    // A customer whose row has gone reads as empty; the job keeps its link all the same, or
    // saving it would write the customer away.
    const QString customerId = Customer->ID;
    Customer->LoadById(customerId);
    Customer->ID = customerId;
    return true;
}

// A missing row reads as Nulls, which give an empty job.
void TBaseJob::ReadColumns(TDBQuery& row)
{
    JobRef = static_cast<int>(row.FieldByName(u"JobRef"_s).AsInteger());
    DateIn = row.FieldByName(u"DateIn"_s).AsDateTime();
    TimeIn = row.FieldByName(u"TimeIn"_s).AsDateTime();
    TimeOut = row.FieldByName(u"TimeOut"_s).AsDateTime();
    TimeAcknowledged = row.FieldByName(u"TimeAcknowledged"_s).AsDateTime();
    TimeDelivered = row.FieldByName(u"TimeDelivered"_s).AsDateTime();
    Driver->SetDriverID(row.FieldByName(u"DriverID"_s).AsString());
    DriverInvoice = row.FieldByName(u"DriverInvoice"_s).AsString();
    Customer->ID = row.FieldByName(u"CustomerID"_s).AsString();
    // Any stored code other than 0 or 1 loads as Neither, not as an error.
    SetOrientationCode(static_cast<int>(row.FieldByName(u"Orientation"_s).AsInteger()));
    Status = static_cast<TJobStatus>(row.FieldByName(u"Status"_s).AsInteger());
    // Either flag counts, but WriteColumns saves the result only as CustomerCancelled.
    Cancelled = row.FieldByName(u"Cancelled"_s).AsBoolean() ||
                row.FieldByName(u"CustomerCancelled"_s).AsBoolean();
    TimeCancelled = row.FieldByName(u"TimeCancelled"_s).AsDateTime();
    // The flags come from the stored amounts. For example, a stored CallOutCharge of 6.00 sets
    // CallOut, the setter puts in 4.5, and Columns().Read brings back the 6.00.
    SetCallOut(row.FieldByName(u"CallOutCharge"_s).AsFloat() > 0);
    SetVanHire(row.FieldByName(u"VanHireCharge"_s).AsFloat() > 0);
    SetWeight(row.FieldByName(u"Weight"_s).AsFloat());
    Zones = static_cast<int>(row.FieldByName(u"Zones"_s).AsInteger());
    // The stored amounts win over the defaults the three setters gave.
    Columns().Read(row, *this);
}

bool TBaseJob::Save()
{
    const TBusyScope busy(Prompts());
    // Runs inside PostRow. It builds the key from DateIn in ShortDateFormat and JobRef written as
    // a number, e.g. JobRef 42 gives "42".
    const auto refreshKey = [this] {
        KeyValues = {DateNumber::ToDate(DateIn).toString(ShortDateFormat()),
                     QString::number(JobRef)};
    };
    try {
        if (!PostRow(false, refreshKey, [this](TDBQuery& row) { WriteColumns(row); }))
            return false;
    } catch (const std::exception& failure) {
        // The entry stays as it is, so the user may save again once the cause is mended.
        ShowError(failure);
        return false;
    }
    // Reached only after a successful post. Failures in the inserts are swallowed, so they never
    // undo the save.
    RememberNewEntries();
    // Clearing the flags stops the next save from inserting the same entries again.
    NewOriginAddress = false;
    NewDestinationAddress = false;
    NewReference = false;
    return true;
}

// TimeAcknowledged, TimeDelivered, DriverID, DriverInvoice, Status and Cancelled belong to
// dispatch and invoicing; a new row keeps the table's defaults for them.
void TBaseJob::WriteColumns(TDBQuery& row)
{
    row.FieldByName(u"JobRef"_s).SetAsInteger(JobRef);
    row.FieldByName(u"DateIn"_s).SetAsDateTime(TimeOfDay::DayOf(DateIn));
    TimeOfDay::PutTime(row.FieldByName(u"TimeIn"_s), TimeIn);
    TimeOfDay::PutTime(row.FieldByName(u"TimeOut"_s), TimeOut);
    row.FieldByName(u"CustomerID"_s).SetAsString(Customer->CustomerID());
    row.FieldByName(u"Orientation"_s).SetAsInteger(OrientationCode());
    row.FieldByName(u"CustomerCancelled"_s).SetAsBoolean(Cancelled);
    // A cancelled job also loses its acknowledgement, so it no longer counts as acknowledged.
    if (Cancelled) {
        row.FieldByName(u"JobAcknowledged"_s).SetAsBoolean(false);
        row.FieldByName(u"TimeAcknowledged"_s).Clear();
    }
    TimeOfDay::PutTime(row.FieldByName(u"TimeCancelled"_s), TimeCancelled);
    row.FieldByName(u"Zones"_s).SetAsInteger(Zones);
    Columns().Write(row, *this);
}

void TBaseJob::NewRecord()
{
    // The base reset runs first and ClearJob next, then the reference is fetched. If NewJobRef
    // throws, the job stays cleared with JobRef 0.
    TGeneric::NewRecord();
    ClearJob();
    NewJobRef();
}

QString TBaseJob::FullJobRef() const
{
    // arg(JobRef, 3) pads with spaces to three places: customer "ABC" and JobRef 7 give "ABC  7".
    // References above 999 simply take more places.
    return Customer->CustomerID() + u"%1"_s.arg(JobRef, 3);
}

void TBaseJob::NewJobRef()
{
    // Throws instead of leaving JobRef at 0 when no reference source was set.
    if (!NextJobRefQuery)
        throw TDBError(u"There is no source of job references."_s);
    // Closing first makes Open run the server method again, so each call fetches a fresh
    // reference.
    if (NextJobRefQuery->Active())
        NextJobRefQuery->Close();
    NextJobRefQuery->Open();
    // The reference comes back as the JobRef parameter, not as a result field.
    JobRef = static_cast<int>(NextJobRefQuery->ParamByName(u"JobRef"_s).AsInteger());
}

// Zones, Charge, BillFactor and the zone numbers stay: the pricing works them out again
// once both areas are chosen.
void TBaseJob::ClearJob()
{
    // Twelve text fields are cleared in one loop. CustomerContact is refilled just below.
    for (QString* text : {&CustomerContact, &TimeFrameID, &CustomerRef, &CustomerRef2,
                          &OriginAddress, &OriginArea, &DestinationAddress, &DestinationArea,
                          &Notes, &SignedFor, &DriverInvoice, &CustomerInvoice})
        text->clear();
    NewOriginAddress = false;
    NewDestinationAddress = false;
    NewReference = false;
    Cancelled = false;
    TimeCancelled = 0;
    SetCallOut(false);
    SetVanHire(false);
    SetWeight(0);
    // A new job's contact defaults to the signed-in user's name.
    CustomerContact = UserName();
    // Today's date and the current time, as the day numbers the row stores.
    DateIn = DateNumber::FromDate(QDate::currentDate());
    TimeIn = DateNumber::FromTime(QTime::currentTime());
    JobRef = 0;
    Customer->NewRecord();
    Orientation = TJobOrientation::From;
    TimeOut = 0;
    TimeAcknowledged = 0;
    TimeDelivered = 0;
    // Customer and driver are reset with the job, so no earlier link survives.
    Driver->NewRecord();
    Redemption = 0;
    // Resets the table to DispatchesToday whatever the record pointed at before.
    TableName = u"DispatchesToday"_s;
    Status = TJobStatus::Pending;
}

int TBaseJob::OrientationCode() const
{
    return static_cast<int>(Orientation);
}

void TBaseJob::SetOrientationCode(int code)
{
    // The inverse of OrientationCode for 0 and 1. Every other code falls to Neither.
    switch (code) {
    case 0:
        Orientation = TJobOrientation::From;
        break;
    case 1:
        Orientation = TJobOrientation::To;
        break;
    default:
        Orientation = TJobOrientation::Neither;
    }
}

QString TBaseJob::FindTimeFrameText(const QAbstractItemModel& entries) const
{
    // A linear scan over column 0. The first match wins, and rows with no key are skipped.
    for (int row = 0; row < entries.rowCount(); ++row) {
        const QModelIndex entry = entries.index(row, 0);
        // The key as the screens' lists keep it (TListField::Role).
        const QVariant key = entry.data(Qt::UserRole);
        if (key.isValid() && key.toString() == TimeFrameID)
            return entry.data(Qt::DisplayRole).toString();
    }
    return {};
}

bool TBaseJob::BookingComplete() const
{
    // Uses the customer's raw ID, the same link Load keeps even when the customer row is missing.
    const QString* required[] = {&Customer->ID,       &OriginAddress,   &OriginArea,
                                 &DestinationAddress, &DestinationArea, &TimeFrameID,
                                 &CustomerContact,    &CustomerRef};
    // True only when none of the eight texts is empty.
    return std::none_of(std::begin(required), std::end(required),
                        [](const QString* text) { return text->isEmpty(); });
}

void TBaseJob::SaveCustomerAddress(const QString& address, const QString& area)
{
    // Every value goes through QuotedSql before it is placed in the statement.
    ExecIgnoringFailure({u"insert into customeraddress (customerid,address,area)"_s,
                         u"values (%1,%2,%3)"_s.arg(QuotedSql(Customer->CustomerID()),
                                                    QuotedSql(address), QuotedSql(area))});
}

void TBaseJob::SaveCustomerReference()
{
    ExecIgnoringFailure(
        {u"insert into customerreference (customerid,reference)"_s,
         u"values (%1,%2)"_s.arg(QuotedSql(Customer->CustomerID()), QuotedSql(CustomerRef))});
}

bool TBaseJob::OpenRow(const QString& statement, const QStringList& primeFields, bool forEditing,
                       const std::function<void(TDBQuery&)>& bind)
{
    try {
        // The statement is rebuilt on every call because the pricing lookups and inserts reuse
        // Query in between.
        Query.Close();
        Query.ClearSql();
        Query.AddSql(statement);
        // Binding happens after the text is added and before Open, so the parameters exist and are
        // filled in time.
        if (bind)
            bind(Query);
        Query.SetPrimeFields(primeFields);
        Query.SetUpdateTable(TableName);
        Query.SetUpdateMethod(TUpdateMethod::AfterPost);
        Query.Open();
        if (forEditing) {
            // A new record appends a fresh row; an existing one edits the row the key opened.
            if (Mode == TRecordMode::New)
                Query.Append();
            else
                Query.Edit();
        } else {
            KeepReadRow();
        }
        return true;
    } catch (const std::exception& failure) {
        ShowError(failure);
    }
    return false;
}

void TBaseJob::RememberNewEntries()
{
    // Each flag is handled on its own, so a job can add both addresses and a reference.
    if (NewOriginAddress)
        SaveCustomerAddress(OriginAddress, OriginArea);
    if (NewDestinationAddress)
        SaveCustomerAddress(DestinationAddress, DestinationArea);
    if (NewReference)
        SaveCustomerReference();
}

// The usual failure is the row being there already (the customer and text are its key); the
// job itself is saved by then.
void TBaseJob::ExecIgnoringFailure(const QStringList& sql)
{
    try {
        // Closing here discards whatever Query held, so this must run only after the job's row is
        // posted.
        Query.Close();
        Query.SetSql(sql);
        Query.ExecSql();
    } catch (const std::exception&) {
    }
}
