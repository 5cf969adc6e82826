#pragma once

// One pending change of the zone matrix: the count between two zone numbers.
struct TZoneEntry {
    int Origin = 0;
    int Destination = 0;
    int Zones = 0;

    bool operator==(const TZoneEntry&) const = default;
};
