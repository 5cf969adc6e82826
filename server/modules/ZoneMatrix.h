#pragma once

#include "protocol/ResultSet.h"

#include <QHash>
#include <QPair>

class TDatabase;

// The zone counts between every two zone numbers, as OdbcDM.GetZones shows them: one row
// per origin zone 1..n (n the largest zone number of the zones table and the areas) with
// the columns Origin, Z1..Zn.
class TZoneMatrix {
public:
    static TZoneMatrix Load(TDatabase& db);

    int Size() const { return FSize; }
    // The count stored for the pair in either direction, 0 when none. Where both
    // directions are stored, the row with origin >= destination wins: that is the half
    // the zones screen edits.
    int Count(int origin, int destination) const;
    TResultSet ToResult() const;

private:
    int FSize = 0;
    QHash<QPair<int, int>, int> FCounts;
};
