#pragma once

#include "client/data/Generic.h"
#include "client/jobs/JobOrientation.h"
#include "client/jobs/RateException.h"
#include "client/jobs/RateRule.h"
#include "client/people/BaseCustomer.h"
#include "client/people/BaseDriver.h"
#include "protocol/JobStatus.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QAbstractItemModel;
class IZonePicker;
class TDBQuery;

// One booking: a row of DispatchesToday (or of DispatchesOld once archived), keyed by DateIn
// and JobRef, with its customer, its pricing state and the remembering of new addresses and
// references.
//
// Dates and times are day numbers as the database keeps them (TDBField::AsDateTime): days
// since 30/12/1899 with the time of day as the fraction. The Time... fields hold a time of day
// only (integer part 0); a time of 0 means none and is stored as Null.
//
// The lookups of the pricing run one statement at a time on Query, so none may run while the
// row is open for editing; Save opens the row again.
class TBaseJob : public TGeneric {
public:
    static constexpr double DefaultCallOutCharge = 4.5;
    static constexpr double DefaultVanHireCharge = 10.0;
    // Kilograms carried before a weight charge starts.
    static constexpr double FreeWeight = 25;
    // The zone count of a route the user did not settle in the zone picker.
    static constexpr int ZonesWhenNotChosen = 15;
    // The time frame of a zone count that has no zone time.
    static QString DefaultTimeFrameID();
    // The program's short date, used for the key value of DateIn.
    static QString ShortDateFormat();

    explicit TBaseJob(TRecordContext context);
    ~TBaseJob() override;

    // The record's own query, the customer's and the driver's.
    void SetConnection(TDBConnection* connection) override;
    // Opens the row by its key for reading and copies it in; a key without a row loads as an
    // empty job. False when the row could not be opened (shown).
    bool Load() override;
    // Writes the job's columns into its row (appended when new) and remembers new addresses
    // and references. A failed open is shown; a failure to write or post is not: false, and
    // Mode and the remembering flags stay as they were.
    bool Save() override;
    // A new job: cleared, with a job reference from the server.
    void NewRecord() override;

    // The customer id followed by the job reference right-aligned in three places.
    QString FullJobRef() const;
    // Takes the next job reference from NextJobRefQuery; failures reach the caller.
    void NewJobRef();
    // Resets the fields for a new entry; the job reference becomes 0.
    void ClearJob();
    int OrientationCode() const;
    // 0 From, 1 To, anything else Neither.
    void SetOrientationCode(int code);
    // The text of the first entry whose key (TListField) is TimeFrameID; empty when none is.
    QString FindTimeFrameText(const QAbstractItemModel& entries) const;
    // Customer, both addresses and areas, time frame, contact and reference are all given.
    bool BookingComplete() const;
    // Adds the address, or CustomerRef, to the customer's lists; a failure (the row is
    // already there) is ignored.
    void SaveCustomerAddress(const QString& address, const QString& area);
    void SaveCustomerReference();

    // Pricing. Failures of the lookups reach the caller, except those of the exception
    // lookups, which are shown and count as no exception.
    // The zone number of an area; 0 when the area has none.
    int AreaZone(const QString& area);
    // Zones between the two areas: the customer's zone exception, else the zones table, else
    // the user's choice. 0 when an area is missing.
    int CalculateZones();
    // The zone picker; ZonesWhenNotChosen when the user cancels it or the job has none.
    int AskZones(int previous);
    // The time frame usual for Zones.
    QString ZoneTimeFrame();
    // Sets BillFactor from the time frame; 0 when the time frame has none.
    double LoadBillFactor();
    // The customer's exception for the time frame or the zone count: the flat flag, the
    // amounts through rate and redemption (no value when absent).
    bool GetTimeFrameException(std::optional<double>& rate, std::optional<double>& redemption);
    bool GetRateException(std::optional<double>& rate, std::optional<double>& redemption);
    // Sets Charge and Redemption by the first rule that applies. An exception whose rule lacks
    // an amount is reported as a warning and counts as absent.
    void ApplyRates();
    // LoadBillFactor, ApplyRates; the new Charge.
    double CalculateCharge();
    // The quick price of a typed zone count: no bill factor, no exception.
    void SetZones(int count);
    void SetCallOut(bool callOut);
    void SetVanHire(bool vanHire);
    void SetWeight(double kilograms);
    double TotalCost() const;

    int JobRef = 0;
    double DateIn = 0;
    double TimeIn = 0;
    double TimeOut = 0;
    double TimeAcknowledged = 0;
    double TimeDelivered = 0;
    // Only its id is filled by the job.
    std::unique_ptr<TBaseDriver> Driver;
    QString DriverInvoice;
    // Its rates price the job.
    std::unique_ptr<TBaseCustomer> Customer;
    QString CustomerInvoice;
    QString CustomerContact;
    QString TimeFrameID;
    QString CustomerRef;
    QString CustomerRef2;
    QString OriginAddress;
    QString OriginArea;
    QString DestinationAddress;
    QString DestinationArea;
    QString Notes;
    // The dispatcher's or the customer's cancellation; saved as the customer's.
    bool Cancelled = false;
    double TimeCancelled = 0;
    // The remembering flags: the text is not yet in the customer's lists.
    bool NewOriginAddress = false;
    bool NewDestinationAddress = false;
    bool NewReference = false;
    // The server method that hands out job references; not owned.
    TDBQuery* NextJobRefQuery = nullptr;
    // The screen's zone picker; not owned.
    IZonePicker* ZonePicker = nullptr;
    bool VanHire = false;
    bool CallOut = false;
    double BillFactor = 0;
    // Zone numbers of the two areas, looked up while they are 0.
    int OriginZone = 0;
    int DestinationZone = 0;
    QString SignedFor;
    TJobOrientation Orientation = TJobOrientation::From;
    // As stored; the record keeps what the row holds, known to TJobStatus or not.
    TJobStatus Status = TJobStatus::Pending;
    int Zones = 0;
    double Charge = 0;
    double Redemption = 0;
    double Weight = 0;
    double CallOutCharge = 0;
    double VanHireCharge = 0;
    double WeightCharge = 0;

protected:
    // Copies the open row into the fields; Load then loads the customer.
    virtual void ReadColumns(TDBQuery& row);
    // Adds what the remembering flags ask for to the customer's lists.
    void RememberNewEntries();
    // Opens the one-line statement after bind has filled its parameters; the query posts each
    // row at once to TableName by primeFields. For editing, the row is appended when the
    // record is new, put into edit otherwise. False when it failed (shown).
    bool OpenRow(const QString& statement, const QStringList& primeFields, bool forEditing,
                 const std::function<void(TDBQuery&)>& bind = {});

private:
    void WriteColumns(TDBQuery& row);
    // The first column of the first row of the statement; Null when there is no row.
    TValue FirstValue(const QStringList& sql);
    // Runs a statement whose failure does not matter.
    void ExecIgnoringFailure(const QStringList& sql);
    // Runs an exception lookup; a failure is shown and finds nothing.
    TRateException LookUpException(const QStringList& sql);
    QStringList TimeFrameExceptionSql() const;
    QStringList RateExceptionSql() const;
    // Prices the job by the rule when it applies; an incomplete exception is reported and
    // dropped.
    bool Settle(const TRateRule& rule, TRateException& found);
    QString ExceptionKey(TRateSource source) const;
};
