#pragma once

#include "client/jobs/BookingScreen.h"
#include "protocol/JobStatus.h"

#include <QDateTime>
#include <QString>

// The call logging screen as TJob shows itself on it and reads it back: one accessor per
// control, so a control the screen lacks is a compile error, not a field silently dropped.
// Times of day travel as the boxes show them ("09:30"; empty for none), amounts as numbers.
class IJobScreen : public virtual IBookingScreen {
public:
    // Key, day and times.
    virtual QString JobRefText() const = 0;
    virtual void ShowJobRef(const QString& jobRef, const QString& fullJobRef) = 0;
    virtual QDateTime DateIn() const = 0;
    virtual void SetDateIn(const QDateTime& dateIn) = 0;
    virtual QString TimeInText() const = 0;
    virtual QString TimeCancelledText() const = 0;
    virtual void ShowTimes(const QString& timeIn, const QString& timeOut,
                           const QString& timeAcknowledged, const QString& timeDelivered,
                           const QString& timeCancelled) = 0;

    // Who: the driver, the customer and the invoices.
    virtual void ShowDriver(const QString& driverId, const QString& driverInvoice) = 0;
    virtual QString CustomerInvoice() const = 0;
    virtual void SetCustomerInvoice(const QString& invoice) = 0;
    virtual QString Contact() const = 0;
    virtual void SetContact(const QString& contact) = 0;
    virtual QString CustomerRef2() const = 0;
    virtual void SetCustomerRef2(const QString& reference) = 0;

    // What else.
    virtual QString SignedFor() const = 0;
    virtual void SetSignedFor(const QString& signedFor) = 0;
    virtual bool Cancelled() const = 0;
    virtual void SetCancelled(bool cancelled) = 0;
    // The dispatch state of the job; a value TJobStatus does not know is shown as nothing.
    virtual void ShowStatus(TJobStatus status) = 0;

    // The price: flags, weight, zones and amounts.
    virtual void ShowFlags(bool callOut, bool vanHire) = 0;
    virtual void ShowWeight(const QString& kilograms) = 0;
    virtual void ShowZones(const QString& zones) = 0;
    virtual void ShowAmounts(double callOutCharge, double vanHireCharge, double weightCharge,
                             double charge, double redemption) = 0;
};
