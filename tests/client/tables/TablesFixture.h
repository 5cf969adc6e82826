#pragma once

#include <QStringList>

class TDatabase;

// A small office's pricing tables: five zones, three time frames, their zone times.
namespace TablesFixture {

void Fill(TDatabase& db);

// The zones table, ordered, as "origin|destination|zones".
const QStringList& StartingZones();

} // namespace TablesFixture
