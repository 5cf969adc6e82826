/*
 * Loads the stored zone counts into memory and lays them out as a square grid for the client. Load
 * reads the size and every stored pair, Count looks a pair up in either direction, and ToResult
 * builds every cell through Count.
 */
#include "server/modules/ZoneMatrix.h"

#include "server/db/Statement.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

TZoneMatrix TZoneMatrix::Load(TDatabase& db)
{
    TZoneMatrix matrix;
    TStatement size(db, u"select max(Zone) from (select max(Origin) as Zone from Zones"
                        " union all select max(Destination) from Zones"
                        " union all select max(Zone) from Area) as zones"_s);
    // The size is the largest zone number among origins, destinations and areas; when all three
    // are empty the max is null and the size stays 0, and a negative maximum is clamped to 0.
    if (size.Step() && !size.IsNull(0))
        matrix.FSize = static_cast<int>(std::max<qint64>(0, size.Int(0)));
    TStatement counts(db, u"select Origin, Destination, Zones from Zones"_s);
    while (counts.Step()) {
        const QPair<int, int> pair(static_cast<int>(counts.Int(0)),
                                   static_cast<int>(counts.Int(1)));
        // A null count is stored as 0; a pair that appears twice keeps the later row, because
        // insert replaces the earlier value.
        matrix.FCounts.insert(pair, counts.IsNull(2) ? 0 : static_cast<int>(counts.Int(2)));
    }
    return matrix;
}

int TZoneMatrix::Count(int origin, int destination) const
{
    const QPair<int, int> lower(std::max(origin, destination), std::min(origin, destination));
    const auto found = FCounts.constFind(lower);
    if (found != FCounts.constEnd())
        return found.value();
    return FCounts.value(QPair<int, int>(lower.second, lower.first), 0);
}

TResultSet TZoneMatrix::ToResult() const
{
    TResultSet result;
    result.Columns.append(TColumn{u"Origin"_s, TFieldType::Int, 0});
    // With size 3 the columns are Origin, Z1, Z2, Z3, and there are three rows, each starting with
    // its origin number; size 0 gives only the Origin column and no rows.
    for (int destination = 1; destination <= FSize; ++destination)
        result.Columns.append(TColumn{u"Z%1"_s.arg(destination), TFieldType::Int, 0});
    for (int origin = 1; origin <= FSize; ++origin) {
        TRow row;
        row.reserve(FSize + 1);
        row.append(TValue::Int(origin));
        for (int destination = 1; destination <= FSize; ++destination)
            row.append(TValue::Int(Count(origin, destination)));
        result.Rows.append(std::move(row));
    }
    return result;
}
