/*
 * Maps each column of the Customer table to a member of TBaseCustomer once and routes loading,
 * saving and clearing through that one map, so a column listed here is read, written and cleared
 * alike. Load and Save pass the map's Read and Write to the record base's LoadRow and SaveRow.
 * NewRecord lets TPerson reset first, then empties the texts and zeroes the numbers, leaving
 * ReferenceLocked and Active as they were.
 */
#include "client/people/BaseCustomer.h"

#include "client/people/ColumnMap.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using TCustomerColumns = TColumnMap<TBaseCustomer>;

const TCustomerColumns& Columns()
{
    // Built on the first call and shared by every customer. CustomerID is listed among the texts,
    // so the key is read and written like any other column.
    static const TCustomerColumns columns(
        {
            {u"CustomerID"_s, &TBaseCustomer::ID},
            {u"CustomerName"_s, &TBaseCustomer::CustomerName},
            {u"LinkName"_s, &TBaseCustomer::LinkName},
            {u"ContactName"_s, &TBaseCustomer::ContactName},
            {u"ContactTitle"_s, &TBaseCustomer::ContactTitle},
            {u"Phone"_s, &TBaseCustomer::Phone},
            {u"Fax"_s, &TBaseCustomer::Fax},
            {u"Email"_s, &TBaseCustomer::Email},
            {u"StreetAddress1"_s, &TBaseCustomer::StreetAddress1},
            {u"StreetAddress2"_s, &TBaseCustomer::StreetAddress2},
            {u"StreetArea"_s, &TBaseCustomer::StreetArea},
            {u"BillAddress1"_s, &TBaseCustomer::BillAddress1},
            {u"BillAddress2"_s, &TBaseCustomer::BillAddress2},
            {u"BillArea"_s, &TBaseCustomer::BillArea},
        },
        {
            {u"WeightLimit"_s, &TBaseCustomer::WeightLimit},
            {u"WeightCharge"_s, &TBaseCustomer::WeightCharge},
            {u"ZoneRate"_s, &TBaseCustomer::ZoneRate},
            {u"ZoneRedemption"_s, &TBaseCustomer::ZoneRedemption},
        },
        {
            {u"ReferenceLocked"_s, &TBaseCustomer::ReferenceLocked},
            {u"Active"_s, &TBaseCustomer::Active},
        });
    return columns;
}

} // namespace

TBaseCustomer::TBaseCustomer(TRecordContext context)
    : TPerson(std::move(context), u"Customer"_s, u"CustomerID"_s)
{}

bool TBaseCustomer::Load()
{
    return LoadRow([this](TDBQuery& row) { Columns().Read(row, *this); });
}

bool TBaseCustomer::Save()
{
    // The middle lambda runs before the columns are written, so a customer that has no id yet is
    // numbered first.
    return SaveRow(
        true, [this] { TakeNextIdIfEmpty(); },
        [this](TDBQuery& row) { Columns().Write(row, *this); });
}

void TBaseCustomer::NewRecord()
{
    TPerson::NewRecord();
    Columns().ClearTextsAndNumbers(*this);
}

bool TBaseCustomer::LoadById(const QString& id)
{
    // Set before Load because Load reads the row of the current ID; a failed load still leaves ID
    // at the requested id.
    ID = id;
    return Load();
}
