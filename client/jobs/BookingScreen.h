#pragma once

#include "client/data/RecordScreen.h"

#include <QString>
#include <optional>

// What the two booking screens (call logging and regular jobs) share as their records see
// them: the customer, the reference, both ends of the route, the time frame, the orientation
// and the notes. One accessor per control, so a control a screen lacks is a compile error.
class IBookingScreen : public virtual IRecordScreen {
public:
    virtual void ShowCustomer(const QString& customerName) = 0;
    virtual QString CustomerRef1() const = 0;
    virtual void SetCustomerRef1(const QString& reference) = 0;
    virtual QString OriginAddress() const = 0;
    virtual void SetOriginAddress(const QString& address) = 0;
    virtual QString OriginArea() const = 0;
    virtual void SetOriginArea(const QString& area) = 0;
    virtual QString DestinationAddress() const = 0;
    virtual void SetDestinationAddress(const QString& address) = 0;
    virtual QString DestinationArea() const = 0;
    virtual void SetDestinationArea(const QString& area) = 0;
    // The key of the time frame shown; no value while the box is empty.
    virtual std::optional<QString> TimeFrameID() const = 0;
    // Selects the entry of the key; none when no entry has it.
    virtual void SetTimeFrameID(const QString& timeFrameId) = 0;
    // The ticked orientation radio by code (0 From, 1 To, 2 Neither); -1 when none is.
    virtual int OrientationCode() const = 0;
    virtual void SetOrientationCode(int code) = 0;
    virtual QString Notes() const = 0;
    virtual void SetNotes(const QString& notes) = 0;
};
