/*
 * Keeps the pending zone changes in a list searched from the front, so Put on a pair already there
 * overwrites its count in place and keeps its position.
 */
#include "client/tables/ZoneList.h"

int TZoneList::Find(int origin, int destination) const
{
    for (int index = 0; index < FEntries.size(); ++index)
        if (FEntries[index].Origin == origin && FEntries[index].Destination == destination)
            return index;
    return -1;
}

int TZoneList::Put(int origin, int destination, int zones)
{
    const int found = Find(origin, destination);
    if (found >= 0) {
        FEntries[found].Zones = zones;
        return found;
    }
    FEntries.append(TZoneEntry{origin, destination, zones});
    return Count() - 1;
}
