#pragma once

#include "client/data/Generic.h"

#include <QString>
#include <functional>

// A customer or a driver: a row of its table addressed by one text id.
class TPerson : public TGeneric {
public:
    TPerson(TRecordContext context, const QString& table, const QString& keyField);

    // Opens the row whose key is ID, quoted as text; false (failure shown) when it could not.
    bool OpenById(bool forEdit);

    // CustomerID on customers, DriverID on drivers.
    QString ID;

protected:
    // Opens the row for reading and hands it to readColumns (a missing row reads as Null);
    // false, the failure shown, when that failed.
    bool LoadRow(const std::function<void(TDBQuery&)>& readColumns);
    // A person saved without an id gets the next number of its table: one more than the
    // largest numeric id. The id also becomes the key value.
    void TakeNextIdIfEmpty();
};
