#pragma once

#include "client/people/Person.h"

// A driver's row of the table Driver.
class TBaseDriver : public TPerson {
public:
    explicit TBaseDriver(TRecordContext context);

    QString DriverID() const { return ID; }
    void SetDriverID(const QString& id) { ID = id; }

    // Reads the row of DriverID; a driver without a row reads as empty and false. False only
    // when the row could not be opened.
    bool Load() override;
    // Copies a row holding the table's columns (the table's own or a list of drivers).
    void ReadRow(TDBQuery& row);
    // A driver without an id is numbered first; then every column of the row is written
    // (appended when new, else the row of DriverID is edited). Drivers carry no audit
    // stamp. A failure is shown and gives false.
    bool Save() override;
    // New, with everything emptied and Active set; CompanyDriver stays.
    void NewRecord() override;

    QString FirstName;
    QString LastName;
    QString Phone;
    QString PagerNumber;
    QString Mobile;
    QString GSTNumber;
    QString Email;
    QString Domain;
    QString StreetAddress1;
    QString StreetAddress2;
    QString StreetArea;
    bool CompanyDriver = false;
    bool Active = false;
};
