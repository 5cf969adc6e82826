/*
 * Seeds a test database with fixed pricing rows and gives tests small helpers for adding rows and
 * running statements on a client connection. Seeding goes through TDatabase scripts. Reads and
 * writes on a logged-on connection go through a TDBQuery made by Prepared, which binds parameters
 * by position. RowOf, IntOf and Exec each build a fresh query per call, so no query state carries
 * over between calls.
 */
#include "tests/client/jobs/JobsFixture.h"

#include "client/data/DBConnection.h"
#include "server/db/Database.h"
#include "tests/fixtures/FixtureRows.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// One script for all pricing tables. Doubled single quotes escape the apostrophes in names such as
// King's Cross and O'Brien, so tests can check quoting against real stored values.
const QString PricingSql =
    u"insert into Area (Area, Zone) values ('City', 1), ('King''s Cross', 2), ('Harbour', 3),"
    " ('St Mary''s', 4), ('Hills', 5), ('Outback', 7), ('Limbo', NULL);"
    "insert into Zones (Origin, Destination, Zones) values (1, 3, 4), (5, 3, 6), (2, 4, 5);"
    "insert into TimeFrame (TimeFrameID, TimeFrame, BillFactor) values ('r', 'Rush', 1.5),"
    " ('s', 'Standard', 1.2), ('b', 'Budget', 1.0);"
    "insert into ZoneTime (Zones, TimeFrameID) values (4, 'r'), (5, 's');"
    "insert into Customer (CustomerID, CustomerName, ZoneRate, ZoneRedemption, WeightCharge,"
    " WeightLimit) values ('PLAIN', 'Plain', 2.5, 1.2, 2, 5), ('FLATRE', 'Flat rate', 2.5, 1.2,"
    " 2, 5), ('FLATTF', 'Flat frame', 2.5, 1.2, 2, 5), ('TFBEATS', 'Frame beats', 2.5, 1.2, 2,"
    " 5), ('NORED', 'No redemption', 2.5, 1.2, 2, 5), ('FLATNORATE', 'Flat no rate', 2.5, 1.2,"
    " 2, 5), ('RENORED', 'Rate no redemption', 2.5, 1.2, 2, 5), ('RENORATE', 'Rate no rate',"
    " 2.5, 1.2, 2, 5), ('O''Brien', 'O''Brien Legal', 2.5, 1.2, 2, 5), ('ZEX', 'Zone exception',"
    " 2.5, 1.2, 2, 5), ('NOWEIGHT', 'No weight', 2.5, 1.2, 2, 0);"
    "insert into RateException (CustomerID, Zones, REFlatRate, RERate, RERedemption) values"
    " ('FLATRE', 4, -1, 12, 6), ('TFBEATS', 4, -1, 10, 5), ('NORED', 4, 0, 3, 1),"
    " ('RENORED', 4, 0, 3, NULL), ('RENORATE', 4, -1, NULL, NULL), ('O''Brien', 4, 0, 3, 1);"
    "insert into TimeFrameException (CustomerID, TimeFrameID, TFFlatRate, TFRate, TFRedemption)"
    " values ('FLATTF', 'r', -1, 20, 11), ('TFBEATS', 'r', 0, 3, 2), ('NORED', 'r', 0, 3, NULL),"
    " ('FLATNORATE', 'r', -1, NULL, 5);"
    "insert into ZoneException (CustomerID, OriginArea, DestinationArea, Zones) values"
    " ('O''Brien', 'King''s Cross', 'St Mary''s', 7), ('ZEX', 'Hills', 'City', 9);"_s;

// Binds parameters by their index in params, not by name. Named markers such as :JobRef therefore
// take values in the order they appear in the statement.
TDBQuery& Prepared(TDBQuery& query, const QString& sql, const QList<TValue>& params)
{
    // The statement is stored as a one-element list of SQL text.
    query.SetSql({sql});
    for (int i = 0; i < params.size(); ++i)
        query.Param(i).SetValue(params.at(i));
    return query;
}

} // namespace

namespace JobsFixture {

// Runs the whole pricing script in one call. Any failing statement in it affects all the tables
// that follow.
void AddPricingTables(TDatabase& db)
{
    db.ExecScript(PricingSql);
}

// The server creates only the tables that are missing, so a view of the same name stays.
void AddPricingTablesBreaking(TDatabase& db, const QString& exceptionTable)
{
    // The real tables are created first, so dropping one and putting a view in its place leaves
    // every other table filled as usual.
    AddPricingTables(db);
    db.ExecScript(
        u"drop table %1; create view %1 as select 'none' as Unused;"_s.arg(exceptionTable));
}

// Builds an insert with one ? per column. For example, {{A, 1}, {B, 2}} on table T gives "insert
// into T (A, B) values (?, ?)" with values [1, 2]. Names and values stay paired because both lists
// are filled in the same loop.
void AddRow(TDatabase& db, const QString& table, const TColumnValues& columns)
{
    QStringList names;
    QList<TValue> values;
    for (const auto& [name, value] : columns) {
        names << name;
        values << value;
    }
    const QStringList marks(names.size(), u"?"_s);
    FixtureRows::Exec(
        db,
        u"insert into %1 (%2) values (%3)"_s.arg(table, names.join(u", "_s), marks.join(u", "_s)),
        values);
}

TRow RowOf(TDBConnection& connection, const QString& sql, const QList<TValue>& params)
{
    TDBQuery query(&connection);
    Prepared(query, sql, params).Open();
    // Returns only the first row, so a statement matching several rows gives no sign of the
    // others.
    return query.IsEmpty() ? TRow() : query.Row(0);
}

// Truncates the first column to int, which suits counts and small keys.
int IntOf(TDBConnection& connection, const QString& sql, const QList<TValue>& params)
{
    return static_cast<int>(RowOf(connection, sql, params).value(0).AsInteger());
}

// For statements without a result set, such as deletes in the tests.
void Exec(TDBConnection& connection, const QString& sql, const QList<TValue>& params)
{
    TDBQuery query(&connection);
    Prepared(query, sql, params).ExecSql();
}

} // namespace JobsFixture
