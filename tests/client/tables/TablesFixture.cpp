/*
 * Seeds a test database with small pricing tables through parameterised inserts: three time frames
 * with their bill factors, three areas with zone and dispatch values, two zone-time rows and two
 * zone pairs. StartingZones gives back the Zones rows in the text shape the tests build when they
 * read that table, so it must be kept in step with the Zones inserts here.
 */
#include "tests/client/tables/TablesFixture.h"

#include "tests/fixtures/FixtureRows.h"

using namespace Qt::Literals::StringLiterals;

namespace TablesFixture {

void Fill(TDatabase& db)
{
    using FixtureRows::Exec;
    const QString timeFrame =
        u"insert into TimeFrame (TimeFrameID, TimeFrame, BillFactor) values (?, ?, ?)"_s;
    Exec(db, timeFrame, {TValue::Text(u"U"_s), TValue::Text(u"Direct"_s), TValue::Float(2)});
    Exec(db, timeFrame, {TValue::Text(u"N"_s), TValue::Text(u"Normal"_s), TValue::Float(1)});
    Exec(db, timeFrame, {TValue::Text(u"E"_s), TValue::Text(u"Express"_s), TValue::Float(1.5)});
    const QString area = u"insert into Area (Area, Zone, Dispatch) values (?, ?, ?)"_s;
    Exec(db, area, {TValue::Text(u"Newton"_s), TValue::Small(5), TValue::Small(1)});
    Exec(db, area, {TValue::Text(u"Avon"_s), TValue::Small(3), TValue::Small(0)});
    Exec(db, area, {TValue::Text(u"City"_s), TValue::Small(1), TValue::Small(0)});
    const QString zoneTime =
        u"insert into ZoneTime (Zones, TimeFrameID, Minutes) values (?, ?, ?)"_s;
    Exec(db, zoneTime, {TValue::Small(1), TValue::Text(u"N"_s), TValue::Float(60)});
    Exec(db, zoneTime, {TValue::Small(2), TValue::Text(u"E"_s), TValue::Float(90)});
    const QString zones = u"insert into Zones (Origin, Destination, Zones) values (?, ?, ?)"_s;
    // In both stored pairs the origin is greater than the destination, which puts them among the
    // cells the zones screen lets the user edit.
    Exec(db, zones, {TValue::Int(2), TValue::Int(1), TValue::Int(2)});
    Exec(db, zones, {TValue::Int(4), TValue::Int(2), TValue::Int(3)});
}

const QStringList& StartingZones()
{
    // Must list every Zones row that Fill inserts, sorted by origin and then destination, because
    // tests compare the table read back in that order against it.
    static const QStringList rows = {u"2|1|2"_s, u"4|2|3"_s};
    return rows;
}

} // namespace TablesFixture
