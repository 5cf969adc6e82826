#pragma once

#include "client/jobs/BookingScreen.h"

#include <QString>
#include <QTime>

// The regular jobs screen as TRegularJob shows itself on it and reads it back.
class IRegularJobScreen : public virtual IBookingScreen {
public:
    virtual QTime TimeIn() const = 0;
    virtual void SetTimeIn(const QTime& timeIn) = 0;
    virtual QString OrigContact() const = 0;
    virtual void SetOrigContact(const QString& contact) = 0;
    virtual QString DestContact() const = 0;
    virtual void SetDestContact(const QString& contact) = 0;
    // The zone count the screen worked out, as shown.
    virtual QString ZonesText() const = 0;
};
