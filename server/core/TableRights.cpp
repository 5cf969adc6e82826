#include "server/core/TableRights.h"

#include "server/core/SessionRights.h"

#include <QList>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace TableRights {

namespace {

// One permission object and the tables its screens write.
struct TObjectTables {
    int ItemId;
    QStringList Tables;
    int Rights; // the write rights the object can give on these tables
};

const QList<TObjectTables>& WrittenTables()
{
    constexpr int All = Edit | Insert | Delete;
    static const QList<TObjectTables> objects = {
        // Call Logging: jobs, an archived job opened from a search, remembered entries.
        {1,
         {u"DispatchesToday"_s, u"DispatchesOld"_s, u"CustomerAddress"_s, u"CustomerReference"_s},
         All},
        {2, {u"DispatchesToday"_s}, All},             // Dispatching
        {3, {u"Customer"_s, u"CustomerUser"_s}, All}, // Customers
        {4, {u"Driver"_s}, All},                      // Drivers
        // Reporting: the report explorer's folders, items and data dictionary.
        {5,
         {u"rbFolder"_s, u"rbItem"_s, u"rbtable"_s, u"rbfield"_s, u"rbjoin"_s,
          u"rbFilterStructure"_s, u"rbItemStructure"_s},
         All},
        // Regulars: regular jobs and, as call logging, remembered entries.
        {6, {u"DispatchesRegular"_s, u"CustomerAddress"_s, u"CustomerReference"_s}, All},
        {7, {u"Zones"_s}, All},                               // Zones
        {8, {u"TimeFrame"_s, u"Area"_s, u"ZoneTime"_s}, All}, // Time Frames
        {12,                                                  // Customer Exceptions
         {u"ZoneException"_s, u"RateException"_s, u"TimeFrameException"_s},
         All},
        {14, {u"Customer"_s}, Edit}, // Customer Rates: a customer's rate details
    };
    return objects;
}

// Tables only some objects' screens read; every other table stays readable, as pricing and
// the look-ups of every screen read them.
struct TReadRestriction {
    QString Table;
    QList<int> Objects; // Read on one of these lets the table be read
};

const QList<TReadRestriction>& ReadRestrictions()
{
    static const QList<TReadRestriction> restrictions = {
        {u"InvoicesCustomer"_s, {3, 5, 9}}, // Customers, Reporting, Customer Invoices
        {u"InvoicesDriver"_s, {4, 5, 10}},  // Drivers, Reporting, Driver Invoices
    };
    return restrictions;
}

// The right a write needs, and how a refusal words it.
struct TWriteNeeds {
    int Right;
    QString Phrase;
};

TWriteNeeds Needs(TWrite write)
{
    switch (write) {
    case TWrite::Insert:
        return {Insert, u"insert rows into"_s};
    case TWrite::Update:
        return {Edit, u"update rows of"_s};
    case TWrite::Delete:
        break;
    }
    return {Delete, u"delete rows of"_s};
}

} // namespace

QString WriteRefusal(const TSessionRights& rights, TWrite write, const QString& table)
{
    if (rights.IsAdmin())
        return {};
    const TWriteNeeds needs = Needs(write);
    for (const TObjectTables& object : WrittenTables()) {
        if ((object.Rights & needs.Right) != 0 &&
            object.Tables.contains(table, Qt::CaseInsensitive) &&
            rights.Has(object.ItemId, needs.Right))
            return {};
    }
    return u"You do not have the right to %1 %2."_s.arg(needs.Phrase, table);
}

QString ReadRefusal(const TSessionRights& rights, const QString& table)
{
    if (rights.IsAdmin())
        return {};
    for (const TReadRestriction& restriction : ReadRestrictions()) {
        if (restriction.Table.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        for (const int object : restriction.Objects)
            if (rights.Has(object, Read))
                return {};
        return u"You do not have the right to read rows of %1."_s.arg(table);
    }
    return {};
}

QString CodedRefusal(const TSessionRights& rights, int code)
{
    struct TCodedRight {
        int Code;
        int ItemId;
        int Right;
        const char16_t* What;
    };
    // The batch work of the dispatch board and the invoice screen, allowed by Edit on their
    // objects; the report explorer's messages by Reporting, Edit where they store; the
    // restart checks its own password.
    static const TCodedRight coded[] = {
        {1001, 9, Edit, u"generate customer invoices"},
        {1004, 2, Edit, u"archive jobs"},
        {1005, 10, Edit, u"generate driver invoices"},
        {1007, 2, Edit, u"dispatch jobs"},
        {1009, 2, Edit, u"switch automatic dispatching"},
        {1008, 5, Edit, u"change the filter structure"},
        {5001, 5, Read, u"open reports"},
        {5002, 5, Edit, u"store report filters"},
        {5006, 5, Read, u"open reports"},
        {5007, 5, Read, u"take the merge data of reports"},
    };
    for (const TCodedRight& entry : coded)
        if (entry.Code == code && !rights.Has(entry.ItemId, entry.Right))
            return u"You do not have the right to %1."_s.arg(QString::fromUtf16(entry.What));
    return {};
}

} // namespace TableRights
