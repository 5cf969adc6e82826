#pragma once

#include "client/jobs/ZonePicker.h"

#include <QPointer>

class QWidget;
class TPrompts;

// The zone picker as the booking screens show it: TZoneSelectForm run through TPrompts,
// centred on the owner (the window the user works in while it is null).
class TZonePickerDialog : public IZonePicker {
public:
    explicit TZonePickerDialog(TPrompts& prompts, QWidget* owner = nullptr);

    std::optional<int> PickZones(const QString& originArea, const QString& destinationArea,
                                 int previous) override;

private:
    TPrompts& FPrompts;
    QPointer<QWidget> FOwner;
};
