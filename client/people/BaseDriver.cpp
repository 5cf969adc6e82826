/*
 * Maps the Driver table's text and yes/no columns to TBaseDriver's members and uses that map for
 * loading, saving and clearing. The middle list is empty because drivers have no number columns.
 * ReadRow is kept apart from Load so that a row of another query carrying the same columns, such
 * as the driver list, can fill the record directly.
 */
#include "client/people/BaseDriver.h"

#include "client/people/ColumnMap.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using TDriverColumns = TColumnMap<TBaseDriver>;

const TDriverColumns& Columns()
{
    static const TDriverColumns columns(
        {
            {u"DriverID"_s, &TBaseDriver::ID},
            {u"FirstName"_s, &TBaseDriver::FirstName},
            {u"LastName"_s, &TBaseDriver::LastName},
            {u"Phone"_s, &TBaseDriver::Phone},
            {u"Mobile"_s, &TBaseDriver::Mobile},
            {u"PagerNumber"_s, &TBaseDriver::PagerNumber},
            {u"Email"_s, &TBaseDriver::Email},
            {u"Domain"_s, &TBaseDriver::Domain},
            {u"StreetAddress1"_s, &TBaseDriver::StreetAddress1},
            {u"StreetAddress2"_s, &TBaseDriver::StreetAddress2},
            {u"StreetArea"_s, &TBaseDriver::StreetArea},
            {u"GSTNumber"_s, &TBaseDriver::GSTNumber},
        },
        {},
        {
            {u"CompanyDriver"_s, &TBaseDriver::CompanyDriver},
            {u"Active"_s, &TBaseDriver::Active},
        });
    return columns;
}

} // namespace

TBaseDriver::TBaseDriver(TRecordContext context)
    : TPerson(std::move(context), u"Driver"_s, u"DriverID"_s)
{}

bool TBaseDriver::Load()
{
    return LoadRow([this](TDBQuery& row) { ReadRow(row); });
}

void TBaseDriver::ReadRow(TDBQuery& row)
{
    // Fields are looked up by name, so the row given must carry every mapped column.
    Columns().Read(row, *this);
}

// The record base's save less the audit stamp: drivers carry no audit columns the client
// writes.
bool TBaseDriver::Save()
{
    return SaveRow(
        true, [this] { TakeNextIdIfEmpty(); },
        [this](TDBQuery& row) { Columns().Write(row, *this); }, false);
}

void TBaseDriver::NewRecord()
{
    TPerson::NewRecord();
    Columns().ClearTextsAndNumbers(*this);
    // Set after the map's clearing, which leaves flags alone. A new driver starts active, while
    // CompanyDriver keeps whatever value it had before.
    Active = true;
}
