#pragma once

#include <QString>
#include <optional>

// Asks the user for the zone count of a route that neither the customer's zone exceptions nor
// the zones table knows. The screen supplies it to the job, so the records never depend on a
// screen's dialog.
class IZonePicker {
public:
    virtual ~IZonePicker() = default;

    // The count the user chose, starting from `previous`; no value when the user cancelled.
    virtual std::optional<int> PickZones(const QString& originArea, const QString& destinationArea,
                                         int previous) = 0;
};
