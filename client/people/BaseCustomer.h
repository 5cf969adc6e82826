#pragma once

#include "client/people/Person.h"

// A customer's row of the table Customer: contact and address details and its own rates.
class TBaseCustomer : public TPerson {
public:
    explicit TBaseCustomer(TRecordContext context);

    QString CustomerID() const { return ID; }

    // Reads the row of CustomerID; a customer without a row reads as empty, zero and false.
    // False only when the row could not be opened.
    bool Load() override;
    // Writes every column of the row (appended when new, else the row of CustomerID is
    // edited) and stamps the audit columns; a failure is shown and gives false.
    bool Save() override;
    // New, with everything emptied or zeroed except ReferenceLocked and Active.
    void NewRecord() override;
    virtual bool LoadById(const QString& id);

    QString CustomerName;
    QString LinkName;
    QString ContactName;
    QString ContactTitle;
    QString Phone;
    QString Fax;
    QString Email;
    QString StreetAddress1;
    QString StreetAddress2;
    QString StreetArea;
    QString BillAddress1;
    QString BillAddress2;
    QString BillArea;
    double WeightCharge = 0;
    double WeightLimit = 0;
    double ZoneRate = 0;
    double ZoneRedemption = 0;
    bool ReferenceLocked = false;
    bool Active = false;
};
