#pragma once

#include "client/tables/ZoneEntry.h"

#include <QList>

// The pending changes of the zone matrix: at most one entry per origin and destination, in
// the order they were first made.
class TZoneList {
public:
    // The index of the entry for the pair; -1 when there is none.
    int Find(int origin, int destination) const;
    // Sets the pair's count, adding an entry when the pair has none; the entry's index.
    int Put(int origin, int destination, int zones);

    int Count() const { return static_cast<int>(FEntries.size()); }
    bool IsEmpty() const { return FEntries.isEmpty(); }
    const TZoneEntry& At(int index) const { return FEntries.at(index); }
    const QList<TZoneEntry>& Entries() const { return FEntries; }
    void Clear() { FEntries.clear(); }

private:
    QList<TZoneEntry> FEntries;
};
