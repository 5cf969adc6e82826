#pragma once

#include "client/data/DBQuery.h"

#include <QList>
#include <QString>
#include <utility>

class TDatabase;
class TDBConnection;

// The pricing tables of a small office and customers that each carry one kind of exception,
// all with ZoneRate 2.5, ZoneRedemption 1.2, WeightCharge 2 and WeightLimit 5 unless named:
//   areas      City 1, King's Cross 2, Harbour 3, St Mary's 4, Hills 5, Outback 7, Limbo (none)
//   zones      1-3: 4, stored 5-3: 6, 2-4: 5 (nothing reaches Outback)
//   time frames r Rush 1.5, s Standard 1.2, b Budget 1.0 (no row for x)
//   zone times 4: r, 5: s (none for 6)
//   PLAIN      no exception
//   FLATRE     rate exception 4 zones, flat 12 / 6
//   FLATTF     time frame exception r, flat 20 / 11
//   TFBEATS    time frame exception r per zone 3 / 2; rate exception 4 zones, flat 10 / 5
//   NORED      time frame exception r per zone 3 / Null; rate exception 4 zones per zone 3 / 1
//   FLATNORATE time frame exception r, flat Null / 5
//   RENORED    rate exception 4 zones per zone 3 / Null
//   RENORATE   rate exception 4 zones, flat Null / Null
//   O'Brien    rate exception 4 zones per zone 3 / 1; zone exception King's Cross - St Mary's 7
//   ZEX        zone exception stored Hills - City: 9
//   NOWEIGHT   WeightLimit 0
namespace JobsFixture {

void AddPricingTables(TDatabase& db);
// The same office whose exception table is a view without the table's columns, so that its
// lookup fails on the server.
void AddPricingTablesBreaking(TDatabase& db, const QString& exceptionTable);

// A row of the table with the columns given; the others keep their defaults.
using TColumnValues = QList<std::pair<QString, TValue>>;
void AddRow(TDatabase& db, const QString& table, const TColumnValues& columns);

// The first row of a statement on the connection, its parameters given in order; an empty
// row when there is none.
TRow RowOf(TDBConnection& connection, const QString& sql, const QList<TValue>& params = {});
// The first column of that row as a number, 0 when there is none (counts, mostly).
int IntOf(TDBConnection& connection, const QString& sql, const QList<TValue>& params = {});
// Runs a statement, its parameters given in order.
void Exec(TDBConnection& connection, const QString& sql, const QList<TValue>& params = {});

} // namespace JobsFixture
