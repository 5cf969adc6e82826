/*
 * Fills a fresh database with the demo office's data inside one transaction, using the fixed
 * catalogue and one shared TDemoDice for every generated detail. Fill sets the order: the pricing
 * tables first, then customers and drivers, then today's jobs and the standing bookings rebuilt
 * from them, then archived jobs with their invoices, and finally find dialogs, security and the
 * report dictionary. Each table is written through a TInserter, which prepares one parameterised
 * insert and runs it once per row. The small value helpers turn empty text, a zero time and a zero
 * id into typed Nulls, so absent details are stored as Null rather than as empty or zero values.
 */
#include "server/schema/DemoData.h"

#include "protocol/DateNumber.h"
#include "server/db/Database.h"
#include "server/db/PasswordHash.h"
#include "server/db/Statement.h"
#include "server/schema/DemoJobMaker.h"
#include "server/schema/DemoReports.h"
#include "server/schema/Schema.h"

#include <QMap>
#include <QTime>
#include <algorithm>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace DemoData {
namespace {

// ------------------------------------------------------------------------------------------
// Values as the client stores them: empty text and a zero time are Null.

TValue TextValue(const QString& text)
{
    // QString::isEmpty is true for both a null and an empty string, so either one becomes a Null
    // of text type.
    return text.isEmpty() ? TValue::Null(TFieldType::Text) : TValue::Text(text);
}

TValue DayValue(const QDate& day)
{
    // Only the date part is stored, with no time of day added.
    return TValue::DateTime(DateNumber::FromDate(day));
}

double TimeNumber(int seconds)
{
    // Seconds are scaled to milliseconds for QTime; for example 34200 seconds becomes 34,200,000
    // ms, which is 09:30, and DateNumber turns that into its time number.
    return DateNumber::FromTime(QTime::fromMSecsSinceStartOfDay(seconds * 1000));
}

// A time of day (date part 0), given in seconds since midnight; 0 means none.
TValue TimeValue(int seconds)
{
    // A time of exactly midnight (0 seconds) is also stored as Null, since 0 is the marker for no
    // time.
    return seconds == 0 ? TValue::Null(TFieldType::DateTime)
                        : TValue::DateTime(TimeNumber(seconds));
}

TValue MomentValue(const QDate& day, int seconds)
{
    // The date number and the time number are added to give one moment; DateCreated is built this
    // way from a job's DateIn and TimeIn.
    return TValue::DateTime(DateNumber::FromDate(day) + TimeNumber(seconds));
}

TValue IdValue(int id)
{
    // Zero is the "no id" marker; a job that did not come from a standing booking has RegularID 0
    // and gets a Null here.
    return id == 0 ? TValue::Null(TFieldType::Int) : TValue::Int(id);
}

// One prepared insert, run once per row with the values in column order.
class TInserter {
public:
    // For the columns a, b and c the text becomes "insert into T (a,b,c) values (?,?,?)". There is
    // one placeholder per column, so each row passed to Add must supply exactly that many values,
    // in the same order.
    TInserter(TDatabase& db, const QString& table, const QStringList& columns)
        : FStatement(db,
                     u"insert into %1 (%2) values (%3)"_s.arg(
                         table, columns.join(u','), QStringList(columns.size(), u"?"_s).join(u',')))
    {}

    void Add(const QList<TValue>& values)
    {
        // The statement is reset before new values are bound, so the same prepared insert can run
        // again for the next row.
        FStatement.Reset();
        // Statement parameters are numbered from 1, so value i is bound to parameter i + 1.
        for (int i = 0; i < values.size(); ++i)
            FStatement.Bind(i + 1, values.at(i));
        FStatement.Execute();
    }

private:
    TStatement FStatement;
};

// ------------------------------------------------------------------------------------------
// Generated contact details

QString PhoneNumber(TDemoDice& dice, const QString& prefix)
{
    // The number is the prefix, a three-digit group and a four-digit group; for example the prefix
    // "09" gives something of the form "09 345 6789". The call draws two numbers from the dice.
    return u"%1 %2 %3"_s.arg(prefix).arg(dice.Between(200, 999)).arg(dice.Between(1000, 9999));
}

QString StreetIn(TDemoDice& dice, const QString& area)
{
    // The area is looked up by name in the catalogue, and a street is picked from that area's list
    // with a house number drawn from 1 to 250.
    for (const TAreaInfo& info : Areas())
        if (info.Name == area)
            return u"%1 %2"_s.arg(dice.Between(1, 250)).arg(dice.Pick(info.Streets));
    // An area that is not in the catalogue gives an empty string, and no dice draws are made for
    // it.
    return {};
}

// ------------------------------------------------------------------------------------------
// Jobs and invoices

struct TJobColumn {
    // The column name used in the insert.
    QString Name;
    // A plain function pointer; the capture-less lambdas in JobColumns convert to it.
    TValue (*Get)(const TDemoJob&);
};

// The job columns in table order, each with the value it takes from a job.
const QList<TJobColumn>& JobColumns()
{
    // Built once on first use and reused by every WriteJobs call. Each name is paired with its
    // getter, so the name list and the value list always line up. DateCreated has no field of its
    // own and is derived from DateIn plus TimeIn.
    static const QList<TJobColumn> columns = {
        {u"CustomerID"_s, [](const TDemoJob& j) { return TextValue(j.CustomerID); }},
        {u"CustomerContact"_s, [](const TDemoJob& j) { return TextValue(j.CustomerContact); }},
        {u"CustomerRef"_s, [](const TDemoJob& j) { return TextValue(j.CustomerRef); }},
        {u"CustomerRef2"_s, [](const TDemoJob& j) { return TextValue(j.CustomerRef2); }},
        {u"DateIn"_s, [](const TDemoJob& j) { return DayValue(j.DateIn); }},
        {u"JobRef"_s, [](const TDemoJob& j) { return TValue::Int(j.JobRef); }},
        {u"Orientation"_s, [](const TDemoJob& j) { return TValue::Int(j.Orientation); }},
        {u"OriginArea"_s, [](const TDemoJob& j) { return TextValue(j.OriginArea); }},
        {u"OriginAddress"_s, [](const TDemoJob& j) { return TextValue(j.OriginAddress); }},
        {u"OriginContact"_s, [](const TDemoJob& j) { return TextValue(j.OriginContact); }},
        {u"DestinationArea"_s, [](const TDemoJob& j) { return TextValue(j.DestinationArea); }},
        {u"DestinationAddress"_s,
         [](const TDemoJob& j) { return TextValue(j.DestinationAddress); }},
        {u"DestinationContact"_s,
         [](const TDemoJob& j) { return TextValue(j.DestinationContact); }},
        {u"TimeIn"_s, [](const TDemoJob& j) { return TimeValue(j.TimeIn); }},
        {u"TimeOut"_s, [](const TDemoJob& j) { return TimeValue(j.TimeOut); }},
        {u"TimeFrameID"_s, [](const TDemoJob& j) { return TextValue(j.TimeFrameID); }},
        {u"DriverID"_s, [](const TDemoJob& j) { return TextValue(j.DriverID); }},
        {u"CustomerCancelled"_s,
         [](const TDemoJob& j) { return TValue::Bool(j.CustomerCancelled); }},
        {u"Cancelled"_s, [](const TDemoJob& j) { return TValue::Bool(j.Cancelled); }},
        {u"TimeCancelled"_s, [](const TDemoJob& j) { return TimeValue(j.TimeCancelled); }},
        {u"InformedOfCancel"_s, [](const TDemoJob& j) { return TValue::Bool(j.InformedOfCancel); }},
        {u"TimeInformed"_s, [](const TDemoJob& j) { return TimeValue(j.TimeInformed); }},
        {u"Zones"_s, [](const TDemoJob& j) { return TValue::Int(j.Zones); }},
        {u"Charge"_s, [](const TDemoJob& j) { return TValue::Float(j.Charge); }},
        {u"Redemption"_s, [](const TDemoJob& j) { return TValue::Float(j.Redemption); }},
        {u"CustomerInvoice"_s, [](const TDemoJob& j) { return TextValue(j.CustomerInvoice); }},
        {u"DriverInvoice"_s, [](const TDemoJob& j) { return TextValue(j.DriverInvoice); }},
        {u"RegularID"_s, [](const TDemoJob& j) { return IdValue(j.RegularID); }},
        {u"JobAcknowledged"_s, [](const TDemoJob& j) { return TValue::Bool(j.JobAcknowledged); }},
        {u"TimeAcknowledged"_s, [](const TDemoJob& j) { return TimeValue(j.TimeAcknowledged); }},
        {u"JobDelivered"_s, [](const TDemoJob& j) { return TValue::Bool(j.JobDelivered); }},
        {u"TimeDelivered"_s, [](const TDemoJob& j) { return TimeValue(j.TimeDelivered); }},
        {u"Status"_s, [](const TDemoJob& j) { return TValue::Int(j.Status); }},
        {u"CallOutCharge"_s, [](const TDemoJob& j) { return TValue::Float(j.CallOutCharge); }},
        {u"VanHireCharge"_s, [](const TDemoJob& j) { return TValue::Float(j.VanHireCharge); }},
        {u"WeightCharge"_s, [](const TDemoJob& j) { return TValue::Float(j.WeightCharge); }},
        {u"Weight"_s, [](const TDemoJob& j) { return TValue::Float(j.Weight); }},
        {u"Notes"_s, [](const TDemoJob& j) { return TextValue(j.Notes); }},
        {u"DateCreated"_s, [](const TDemoJob& j) { return MomentValue(j.DateIn, j.TimeIn); }},
        {u"WhoCreated"_s, [](const TDemoJob& j) { return TextValue(j.WhoCreated); }},
        {u"SignedFor"_s, [](const TDemoJob& j) { return TextValue(j.SignedFor); }},
    };
    return columns;
}

} // namespace

// Used for both today's jobs and the archive, so the two tables are written with the same column
// set. All rows go through one prepared insert.
void WriteJobs(TDatabase& db, const QString& table, const QList<TDemoJob>& jobs)
{
    QStringList names;
    for (const TJobColumn& column : JobColumns())
        names.append(column.Name);
    TInserter insert(db, table, names);
    for (const TDemoJob& job : jobs) {
        QList<TValue> values;
        // Each row has one value per column, so the list is sized to the column count up front.
        values.reserve(JobColumns().size());
        for (const TJobColumn& column : JobColumns())
            values.append(column.Get(job));
        insert.Add(values);
    }
}

namespace {

// Payment is due on the 20th of the month after the invoice.
QDate DueDate(const QDate& invoiceDate)
{
    // The day is set to the 20th before adding a month, so an invoice dated the 5th and one dated
    // the 31st both fall due on the 20th of the next month. A December invoice rolls over into
    // January of the following year.
    return QDate(invoiceDate.year(), invoiceDate.month(), 20).addMonths(1);
}

void WriteInvoices(TDatabase& db, const TInvoiceRun& run)
{
    // The invoice date is the period's last day (To), and the due date is worked out from that
    // same day.
    TInserter customers(db, u"InvoicesCustomer"_s,
                        {u"CustomerInvoice"_s, u"CustomerID"_s, u"FromDate"_s, u"ToDate"_s,
                         u"InvoiceDate"_s, u"DueDate"_s});
    for (const TInvoice& invoice : run.Customers)
        customers.Add({TValue::Int(invoice.Number), TValue::Text(invoice.PersonID),
                       DayValue(invoice.From), DayValue(invoice.To), DayValue(invoice.To),
                       DayValue(DueDate(invoice.To))});
    // Driver invoices carry a total instead of a due date, and their column order puts the driver
    // before the invoice number.
    TInserter drivers(db, u"InvoicesDriver"_s,
                      {u"DriverID"_s, u"DriverInvoice"_s, u"FromDate"_s, u"ToDate"_s,
                       u"InvoiceDate"_s, u"InvoiceTotal"_s});
    for (const TInvoice& invoice : run.Drivers)
        drivers.Add({TValue::Text(invoice.PersonID), TValue::Int(invoice.Number),
                     DayValue(invoice.From), DayValue(invoice.To), DayValue(invoice.To),
                     TValue::Float(invoice.Total)});
}

// ------------------------------------------------------------------------------------------
// Reference data, customers, drivers, regulars

void WriteAreas(TDatabase& db)
{
    // Areas in zones up to LastLocalZone get Dispatch 0, and all others get 1; for example zone 4
    // gives 0 and zone 5 gives 1.
    TInserter insert(db, u"Area"_s, {u"Area"_s, u"Zone"_s, u"Dispatch"_s, u"AreaCode"_s});
    for (const TAreaInfo& area : Areas())
        insert.Add({TValue::Text(area.Name), TValue::Int(area.Zone),
                    TValue::Int(area.Zone <= LastLocalZone ? 0 : 1), TValue::Text(area.Code)});
}

void WriteZones(TDatabase& db)
{
    // Only pairs with destination <= origin are written, so the 12 zone numbers give 12 × 13 / 2 =
    // 78 rows, one for each unordered pair including same-zone trips.
    TInserter insert(db, u"Zones"_s, {u"Origin"_s, u"Destination"_s, u"Zones"_s});
    for (int origin = 1; origin <= ZoneNumbers; ++origin)
        for (int destination = 1; destination <= origin; ++destination)
            insert.Add({TValue::Int(origin), TValue::Int(destination),
                        TValue::Int(ZoneMatrix(origin, destination))});
}

void WriteTimeFrames(TDatabase& db)
{
    // One row for each time frame in the catalogue, carrying its bill factor.
    TInserter frames(db, u"TimeFrame"_s, {u"TimeFrameID"_s, u"TimeFrame"_s, u"BillFactor"_s});
    for (const TTimeFrameInfo& frame : TimeFrames())
        frames.Add(
            {TValue::Text(frame.Id), TValue::Text(frame.Name), TValue::Float(frame.BillFactor)});
    // Zone counts 1 to ZoneTimeRows (15) each get their default time frame and allotted minutes.
    TInserter times(db, u"ZoneTime"_s, {u"Zones"_s, u"TimeFrameID"_s, u"Minutes"_s});
    for (int zones = 1; zones <= ZoneTimeRows; ++zones)
        times.Add({TValue::Int(zones), TValue::Text(ZoneTimeFrame(zones)),
                   TValue::Float(ZoneMinutes(zones))});
    // The dispatch board finds a job's allotted time by its time frame, so every frame needs
    // a row; the others go on zone counts past any journey, where no default is looked up.
    int zones = ZoneTimeRows;
    // zones starts at 15 and is incremented before use, so the first frame with its own minutes
    // goes on 16, the next on 17, and so on. Frames for which FrameMinutes gives 0 get no extra
    // row.
    for (const TTimeFrameInfo& frame : TimeFrames())
        if (FrameMinutes(frame.Id) > 0)
            times.Add({TValue::Int(++zones), TValue::Text(frame.Id),
                       TValue::Float(FrameMinutes(frame.Id))});
}

QString EmailDomain(const QString& name)
{
    // Lower-cases the name and keeps only its letters, dropping spaces, digits and punctuation;
    // for example "Harbour Print Ltd" gives "harbourprintltd.co.nz".
    QString domain;
    for (const QChar c : name.toLower())
        if (c.isLetter())
            domain.append(c);
    return domain + u".co.nz"_s;
}

QList<TValue> CustomerRow(TDemoDice& dice, const TCustomerInfo& info, const QDate& created)
{
    // The dice draws happen in a fixed order: the phone, the level line, the PO box choice, then
    // the title, the second phone and the PO box number inside the list. The values must follow
    // the 22 columns of WriteCustomerRows one for one.
    const QString phone = PhoneNumber(dice, u"09"_s);
    // When drawn, the second street line reads "Level n" with n from 1 to 12; otherwise it is
    // empty and stored as Null.
    const QString street2 = dice.Chance(25) ? u"Level %1"_s.arg(dice.Between(1, 12)) : QString();
    const bool poBox = dice.Chance(30);
    return {TValue::Text(info.Id),
            TValue::Text(info.Name),
            TextValue(info.LinkName),
            TValue::Text(info.Contact),
            TValue::Text(dice.Pick(Titles)),
            TValue::Text(phone),
            TextValue(dice.Chance(50) ? PhoneNumber(dice, u"09"_s) : QString()),
            TValue::Text(u"office@"_s + EmailDomain(info.Name)),
            TValue::Text(info.Street),
            TextValue(street2),
            TValue::Text(info.Area),
            TValue::Text(poBox ? u"PO Box %1"_s.arg(dice.Between(1000, 99999)) : info.Street),
            TextValue(poBox ? QString() : street2),
            TValue::Text(info.Area),
            TValue::Float(info.WeightLimit),
            TValue::Float(info.WeightCharge),
            TValue::Float(info.ZoneRate),
            TValue::Float(info.ZoneRedemption),
            TValue::Bool(info.ReferenceLocked),
            TValue::Bool(info.Volume > 0),
            DayValue(created),
            TValue::Text(Schema::AdminName)};
}

} // namespace

// Writes each customer's main row, its delivery addresses and its allowed references. Addresses
// are written only when a customer has more than one place, so a single-place customer has no
// CustomerAddress rows.
void WriteCustomerRows(TDatabase& db, TDemoDice& dice, const QList<TDemoCustomer>& customers,
                       const QDate& today)
{
    TInserter rows(db, u"Customer"_s,
                   {u"CustomerID"_s,
                    u"CustomerName"_s,
                    u"LinkName"_s,
                    u"ContactName"_s,
                    u"ContactTitle"_s,
                    u"Phone"_s,
                    u"Fax"_s,
                    u"Email"_s,
                    u"StreetAddress1"_s,
                    u"StreetAddress2"_s,
                    u"StreetArea"_s,
                    u"BillAddress1"_s,
                    u"BillAddress2"_s,
                    u"BillArea"_s,
                    u"WeightLimit"_s,
                    u"WeightCharge"_s,
                    u"ZoneRate"_s,
                    u"ZoneRedemption"_s,
                    u"ReferenceLocked"_s,
                    u"Active"_s,
                    u"DateCreated"_s,
                    u"WhoCreated"_s});
    TInserter addresses(db, u"CustomerAddress"_s, {u"CustomerID"_s, u"Address"_s, u"Area"_s});
    TInserter references(db, u"CustomerReference"_s, {u"CustomerID"_s, u"Reference"_s});
    for (const TDemoCustomer& customer : customers) {
        const QString& id = customer.Info->Id;
        // The creation date is 30 to 2000 days before ArchiveStart(today), so every customer
        // predates the archived jobs.
        const QDate created = ArchiveStart(today).addDays(-dice.Between(30, 2000));
        rows.Add(CustomerRow(dice, *customer.Info, created));
        if (customer.Places.size() > 1)
            for (const TPlace& place : customer.Places)
                addresses.Add(
                    {TValue::Text(id), TValue::Text(place.Address), TValue::Text(place.Area)});
        for (const QString& reference : customer.References)
            references.Add({TValue::Text(id), TValue::Text(reference)});
    }
}

namespace {

// Besides the customer rows, this links each customer in HarbourCustomers to HarbourGroup, which
// limits that group's users to those customers.
void WriteCustomers(TDatabase& db, TDemoDice& dice, const QList<TDemoCustomer>& customers,
                    const QDate& today)
{
    WriteCustomerRows(db, dice, customers, today);
    TInserter users(db, u"CustomerUser"_s, {u"CustomerID"_s, u"UserGroup"_s});
    for (const QString& id : HarbourCustomers)
        users.Add({TValue::Text(id), TValue::Text(HarbourGroup)});
}

// Writes the three kinds of negotiated customer exception: zone counts for area pairs, rates by
// zone count, and rates by time frame.
void WriteExceptions(TDatabase& db)
{
    TInserter zones(db, u"ZoneException"_s,
                    {u"CustomerID"_s, u"OriginArea"_s, u"DestinationArea"_s, u"Zones"_s});
    for (const TZoneExceptionInfo& info : ZoneExceptions())
        zones.Add({TValue::Text(info.Customer), TValue::Text(info.Origin),
                   TValue::Text(info.Destination), TValue::Int(info.Zones)});
    TInserter rates(db, u"RateException"_s,
                    {u"CustomerID"_s, u"Zones"_s, u"REFlatRate"_s, u"RERate"_s, u"RERedemption"_s});
    // A rate exception's Key holds a zone count as text and is stored as a float; text that does
    // not parse gives 0.
    for (const TRateInfo& info : RateExceptions())
        rates.Add({TValue::Text(info.Customer), TValue::Float(info.Key.toDouble()),
                   TValue::Bool(info.Flat), TValue::Float(info.Rate),
                   TValue::Float(info.Redemption)});
    TInserter frames(
        db, u"TimeFrameException"_s,
        {u"CustomerID"_s, u"TimeFrameID"_s, u"TFFlatRate"_s, u"TFRate"_s, u"TFRedemption"_s});
    for (const TRateInfo& info : TimeFrameExceptions())
        frames.Add({TValue::Text(info.Customer), TValue::Text(info.Key), TValue::Bool(info.Flat),
                    TValue::Float(info.Rate), TValue::Float(info.Redemption)});
}

// Driver ids are each driver's 1-based position in DriverInfos, written as text, which matches the
// numbering rule in the catalogue.
void WriteDrivers(TDatabase& db, TDemoDice& dice)
{
    TInserter insert(db, u"Driver"_s,
                     {u"DriverID"_s, u"FirstName"_s, u"LastName"_s, u"Phone"_s, u"Mobile"_s,
                      u"PagerNumber"_s, u"Email"_s, u"StreetAddress1"_s, u"StreetArea"_s,
                      u"GSTNumber"_s, u"CompanyDriver"_s, u"Active"_s});
    for (int i = 0; i < DriverInfos().size(); ++i) {
        const TDriverInfo& info = DriverInfos().at(i);
        // Only owner-drivers get a GST number, in the form "12-345-678"; company drivers get an
        // empty string, which is stored as Null.
        const QString gst = info.CompanyDriver ? QString()
                                               : u"%1-%2-%3"_s.arg(dice.Between(10, 99))
                                                     .arg(dice.Between(100, 999))
                                                     .arg(dice.Between(100, 999));
        insert.Add({TValue::Text(QString::number(i + 1)), TValue::Text(info.FirstName),
                    TValue::Text(info.LastName), TValue::Text(PhoneNumber(dice, u"09"_s)),
                    TValue::Text(PhoneNumber(dice, u"021"_s)),
                    TextValue(dice.Chance(50) ? PhoneNumber(dice, u"026"_s) : QString()),
                    TextValue(dice.Chance(60) ? u"%1.%2@xtra.co.nz"_s.arg(info.FirstName.toLower(),
                                                                          info.LastName.toLower())
                                              : QString()),
                    TValue::Text(StreetIn(dice, info.Area)), TValue::Text(info.Area),
                    TextValue(gst), TValue::Bool(info.CompanyDriver), TValue::Bool(info.Active)});
    }
}

// The templates as their producer left them after making today's jobs.
void WriteRegulars(TDatabase& db, const QList<TDemoJob>& todaysJobs, const QDate& today)
{
    TInserter insert(db, u"DispatchesRegular"_s,
                     {u"RegularID"_s, u"CustomerID"_s, u"CustomerContact"_s, u"CustomerRef"_s,
                      u"Orientation"_s, u"OriginArea"_s, u"OriginAddress"_s, u"OriginContact"_s,
                      u"DestinationArea"_s, u"DestinationAddress"_s, u"DestinationContact"_s,
                      u"TimeIn"_s, u"TimeFrameID"_s, u"DriverID"_s, u"DateLastDispatched"_s,
                      u"DateIn"_s, u"Zones"_s, u"Notes"_s, u"Charge"_s});
    // The route, contacts, zones and charge are copied from the job this booking produced today,
    // found by RegularID. The iterator is dereferenced without a check, so every regular must have
    // a matching job in todaysJobs.
    for (const TRegularInfo& regular : Regulars()) {
        const auto job = std::find_if(todaysJobs.cbegin(), todaysJobs.cend(),
                                      [&](const TDemoJob& j) { return j.RegularID == regular.Id; });
        // DateLastDispatched is today, because today's jobs have already been made from these
        // bookings; DateIn is the start of the archive.
        insert.Add({TValue::Int(regular.Id), TValue::Text(regular.Customer),
                    TValue::Text(job->CustomerContact), TValue::Text(regular.Reference),
                    TValue::Int(job->Orientation), TValue::Text(job->OriginArea),
                    TValue::Text(job->OriginAddress), TValue::Text(job->OriginContact),
                    TValue::Text(job->DestinationArea), TValue::Text(job->DestinationAddress),
                    TValue::Text(job->DestinationContact), TimeValue(regular.TimeIn),
                    TValue::Text(regular.TimeFrame), TValue::Text(regular.DriverID),
                    DayValue(today), DayValue(ArchiveStart(today)), TValue::Int(job->Zones),
                    TValue::Text(regular.Notes), TValue::Float(job->Charge)});
    }
}

// ------------------------------------------------------------------------------------------
// Find dialog definitions

void WriteFindDefinitions(TDatabase& db)
{
    // Three find dialogs are defined, numbered 1 to 3: jobs, customers and drivers.
    TInserter definitions(db, u"SysFindDefinition"_s,
                          {u"FindIndex"_s, u"Description"_s, u"TableName"_s, u"DisplayFields"_s,
                           u"HiddenFields"_s, u"SortFields"_s, u"PartialMatchDefault"_s});
    definitions.Add({TValue::Int(1), TValue::Text(u"Jobs"_s), TValue::Text(u"DispatchesToday"_s),
                     TValue::Text(u"CustomerID,JobRef,DateIn,CustomerRef,OriginArea,"
                                  u"DestinationArea,DriverID"_s),
                     TValue::Text(u"JobRef,DateIn"_s), TValue::Text(u"JobRef"_s),
                     TValue::Bool(false)});
    definitions.Add({TValue::Int(2), TValue::Text(u"Customers"_s), TValue::Text(u"Customer"_s),
                     TValue::Text(u"CustomerName,ContactName,Phone,StreetArea"_s),
                     TValue::Text(u"CustomerID"_s), TValue::Text(u"CustomerName"_s),
                     TValue::Bool(true)});
    definitions.Add({TValue::Int(3), TValue::Text(u"Drivers"_s), TValue::Text(u"Driver"_s),
                     TValue::Text(u"DriverID,FirstName,LastName,Mobile"_s),
                     TValue::Text(u"DriverID"_s), TValue::Text(u"LastName,FirstName"_s),
                     TValue::Bool(true)});

    struct TField {
        int FindIndex;
        QString Title;
        QString Name;
        QString Table;
        QString Key;
        QString Display;
    };
    // Fields with empty lookup parts are searched by plain value; TextValue stores those parts as
    // Null. Fields with a lookup show their Display column from Table, matched on Key.
    const QList<TField> fields = {
        {1, u"Customer"_s, u"CustomerID"_s, u"Customer"_s, u"CustomerID"_s, u"CustomerName"_s},
        {1, u"Job Ref"_s, u"JobRef"_s, {}, {}, {}},
        {1, u"Customer Ref"_s, u"CustomerRef"_s, {}, {}, {}},
        {1, u"Driver"_s, u"DriverID"_s, u"Driver"_s, u"DriverID"_s, u"FirstName"_s},
        {1, u"Destination Area"_s, u"DestinationArea"_s, u"Area"_s, u"Area"_s, u"Area"_s},
        {1, u"Date Range"_s, u"DateIn"_s, {}, {}, {}},
        {2, u"Customer Name"_s, u"CustomerName"_s, {}, {}, {}},
        {2, u"Customer ID"_s, u"CustomerID"_s, {}, {}, {}},
        {2, u"Contact"_s, u"ContactName"_s, {}, {}, {}},
        {2, u"Phone"_s, u"Phone"_s, {}, {}, {}},
        {2, u"Area"_s, u"StreetArea"_s, u"Area"_s, u"Area"_s, u"Area"_s},
        {3, u"Last Name"_s, u"LastName"_s, {}, {}, {}},
        {3, u"First Name"_s, u"FirstName"_s, {}, {}, {}},
        {3, u"Driver ID"_s, u"DriverID"_s, {}, {}, {}},
    };
    TInserter insert(db, u"SysFindField"_s,
                     {u"FindIndex"_s, u"FieldOrder"_s, u"FieldTitle"_s, u"FieldName"_s,
                      u"LookupTable"_s, u"LookupKeyField"_s, u"LookupDisplayField"_s});
    // The counter is kept separately for each FindIndex and starts at 1, so dialog 1 numbers its
    // fields 1 to 6, dialog 2 numbers 1 to 5 and dialog 3 numbers 1 to 3.
    QMap<int, int> order;
    for (const TField& field : fields)
        insert.Add({TValue::Int(field.FindIndex), TValue::Int(++order[field.FindIndex]),
                    TValue::Text(field.Title), TValue::Text(field.Name), TextValue(field.Table),
                    TextValue(field.Key), TextValue(field.Display)});
}

// ------------------------------------------------------------------------------------------
// Users, groups and rights

// Rights per permission object 1..14 (Read 1, Edit 2, Insert 4, Delete 8): Call Logging,
// Dispatching, Customers, Drivers, Reporting, Regulars, Zones, Time Frames, Customer Invoices,
// Driver Invoices, View All Customers, Customer Exceptions, Driver Redemptions, Customer Rates.
struct TGroupRights {
    // The group name, which is also written as its SysGroupList entry.
    QString Group;
    // Entry i holds the rights bits for permission object i + 1.
    std::array<int, Schema::PermissionObjectCount> Rights;
};

const QList<TGroupRights>& GroupRights()
{
    // Each group has one value per permission object, in the order listed above; for example
    // Dispatch's 15 on object 1 asks for all four rights on Call Logging.
    static const QList<TGroupRights> groups = {
        {u"Dispatch"_s, {15, 15, 1, 15, 0, 15, 1, 1, 0, 0, 1, 0, 1, 0}},
        {u"CallTakers"_s, {7, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0}},
        {u"Accounts"_s, {1, 0, 15, 1, 15, 0, 15, 15, 15, 15, 1, 15, 1, 3}},
        {HarbourGroup, {7, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    return groups;
}

void WriteSecurity(TDatabase& db, const QString& password)
{
    // Each group is added to the group list and then gets one permission row for every object, 1
    // to PermissionObjectCount.
    TInserter groups(db, u"SysGroupList"_s, {u"GroupName"_s});
    TInserter rights(db, u"SysPermission"_s, {u"Name"_s, u"ItemID"_s, u"Permission"_s});
    for (const TGroupRights& group : GroupRights()) {
        groups.Add({TValue::Text(group.Group)});
        // Requested bits are ANDed with the rights the object allows, so a 15 keeps only the bits
        // that AllowedRights permits for that item.
        for (int item = 1; item <= Schema::PermissionObjectCount; ++item)
            rights.Add({TValue::Text(group.Group), TValue::Int(item),
                        TValue::Int(group.Rights.at(item - 1) & Schema::AllowedRights(item))});
    }
    TInserter users(db, u"SysUserList"_s, {u"UserName"_s, u"Password"_s});
    TInserter members(db, u"sysusergroup"_s, {u"username"_s, u"groupname"_s});
    // UserNames and UserGroups are read by the same index, so they must have the same length and
    // order. Every user gets the same password, hashed separately by PasswordHash::Make for each
    // row.
    for (int i = 0; i < UserNames.size(); ++i) {
        users.Add({TValue::Text(UserNames.at(i)), TValue::Text(PasswordHash::Make(password))});
        members.Add({TValue::Text(UserNames.at(i)), TValue::Text(UserGroups.at(i))});
    }
}

// ------------------------------------------------------------------------------------------
// Report folders and the report data dictionary

struct TDictionaryTable {
    QString Name;
    QString Alias;
};

const QList<TDictionaryTable> DictionaryTables = {
    {u"DispatchesOld"_s, u"Archived Jobs"_s},
    {u"Customer"_s, u"Customers"_s},
    {u"Driver"_s, u"Drivers"_s},
    {u"InvoicesCustomer"_s, u"Customer Invoices"_s},
    {u"InvoicesDriver"_s, u"Driver Invoices"_s},
    {u"TimeFrame"_s, u"Time Frames"_s},
};

// "CustomerInvoice" reads "Customer Invoice", "GSTNumber" "GST Number".
QString Caption(const QString& name)
{
    QString caption;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool wordStart =
            i > 0 && c.isUpper() &&
            (name.at(i - 1).isLower() || (i + 1 < name.size() && name.at(i + 1).isLower()));
        if (wordStart)
            caption.append(u' ');
        caption.append(c);
    }
    return caption;
}

QString DictionaryType(const QString& declType)
{
    // The declared SQL type is mapped to a field type by ColumnFromDeclType with no column name.
    // Small and Int share dtInteger, and every type not listed here, text included, falls back to
    // dtString.
    switch (ColumnFromDeclType({}, declType).Type) {
    case TFieldType::Small:
    case TFieldType::Int:
        return u"dtInteger"_s;
    case TFieldType::Bool:
        return u"dtBoolean"_s;
    case TFieldType::Float:
        return u"dtDouble"_s;
    case TFieldType::DateTime:
        return u"dtDateTime"_s;
    case TFieldType::Memo:
        return u"dtMemo"_s;
    case TFieldType::Blob:
        return u"dtBLOB"_s;
    default:
        return u"dtString"_s;
    }
}

void WriteDictionaryFields(TDatabase& db, const QString& table, TInserter& fields)
{
    // Reads the columns from the live store, so the table must already exist. Key columns are
    // marked mandatory ("T"); every column is searchable, selectable and sortable, and none is
    // searched automatically.
    for (const TStoreColumn& column : db.Store().Columns(table)) {
        fields.Add({TValue::Text(table), TValue::Text(column.Name),
                    TValue::Text(Caption(column.Name)),
                    TValue::Text(DictionaryType(column.DeclaredType)),
                    TValue::Text(column.Key ? u"T"_s : u"F"_s), TValue::Text(u"T"_s),
                    TValue::Text(u"T"_s), TValue::Text(u"T"_s), TValue::Text(u"F"_s)});
    }
}

void WriteReportTables(TDatabase& db)
{
    // Parent id 0 places both folders at the top level.
    TInserter folders(db, u"rbFolder"_s, {u"FolderId"_s, u"Name"_s, u"ParentId"_s});
    folders.Add({TValue::Int(1), TValue::Text(u"Invoices"_s), TValue::Int(0)});
    folders.Add({TValue::Int(2), TValue::Text(u"Analysis"_s), TValue::Int(0)});

    TInserter tables(db, u"rbtable"_s, {u"TableName"_s, u"TableAlias"_s});
    TInserter fields(db, u"rbfield"_s,
                     {u"TableName"_s, u"FieldName"_s, u"FieldAlias"_s, u"DataType"_s,
                      u"Mandatory"_s, u"Searchable"_s, u"Selectable"_s, u"Sortable"_s,
                      u"AutoSearch"_s});
    // Only the tables in DictionaryTables are offered to the report designer, each with its
    // friendly alias and all of its columns.
    for (const TDictionaryTable& table : DictionaryTables) {
        tables.Add({TValue::Text(table.Name), TValue::Text(table.Alias)});
        WriteDictionaryFields(db, table.Name, fields);
    }

    struct TJoin {
        QString From;
        QString To;
        QString Type;
        QString Field;
    };
    // Each join matches the same column name on both sides with "=". Driver is a left outer join,
    // so archived jobs without a driver still appear.
    const QList<TJoin> joins = {
        {u"DispatchesOld"_s, u"Customer"_s, u"INNER"_s, u"CustomerID"_s},
        {u"DispatchesOld"_s, u"Driver"_s, u"LEFT OUTER"_s, u"DriverID"_s},
        {u"DispatchesOld"_s, u"TimeFrame"_s, u"INNER"_s, u"TimeFrameID"_s},
        {u"InvoicesCustomer"_s, u"DispatchesOld"_s, u"INNER"_s, u"CustomerInvoice"_s},
        {u"InvoicesDriver"_s, u"DispatchesOld"_s, u"INNER"_s, u"DriverInvoice"_s},
        {u"InvoicesCustomer"_s, u"Customer"_s, u"INNER"_s, u"CustomerID"_s},
        {u"InvoicesDriver"_s, u"Driver"_s, u"INNER"_s, u"DriverID"_s},
    };
    TInserter insert(db, u"rbjoin"_s,
                     {u"TableName1"_s, u"TableName2"_s, u"JoinType"_s, u"FieldNames1"_s,
                      u"FieldNames2"_s, u"Operators"_s});
    for (const TJoin& join : joins)
        insert.Add({TValue::Text(join.From), TValue::Text(join.To), TValue::Text(join.Type),
                    TValue::Text(join.Field), TValue::Text(join.Field), TValue::Text(u"="_s)});
}

void WritePricingTables(TDatabase& db)
{
    // These write only catalogue data and use no dice, so their order does not affect any
    // generated values.
    WriteAreas(db);
    WriteZones(db);
    WriteTimeFrames(db);
    WriteExceptions(db);
}

} // namespace

void Fill(TDatabase& db, const QDate& today, const QString& password)
{
    // One dice feeds every generated detail, so each write draws from it in the order the steps
    // run here.
    TDemoDice dice;
    TTransaction transaction(db);
    WritePricingTables(db);

    QList<TDemoCustomer> customers;
    // Customers are built in catalogue order and shared by the customer rows and the job maker.
    for (const TCustomerInfo& info : CustomerInfos())
        customers.append(MakeCustomer(dice, info));
    WriteCustomers(db, dice, customers, today);
    WriteDrivers(db, dice);

    TDemoJobMaker maker(dice, customers);
    // Today's jobs are kept in memory because WriteRegulars reads them back to fill in each
    // standing booking.
    const QList<TDemoJob> todaysJobs = TodaysJobs(dice, maker, today);
    WriteJobs(db, u"DispatchesToday"_s, todaysJobs);
    WriteRegulars(db, todaysJobs, today);

    QList<TDemoJob> archived = ArchivedJobs(dice, maker, today);
    // The invoice run is worked out from the archived jobs before those jobs are written.
    const TInvoiceRun invoices = InvoiceJobs(archived, today);
    WriteJobs(db, u"DispatchesOld"_s, archived);
    WriteInvoices(db, invoices);

    // These steps use no dice: find dialogs, groups, rights and users, then the report dictionary
    // and reports.
    WriteFindDefinitions(db);
    WriteSecurity(db, password);
    WriteReportTables(db);
    WriteDemoReports(db, today);
    // Every insert above is committed together as a single unit.
    transaction.Commit();
}

} // namespace DemoData
