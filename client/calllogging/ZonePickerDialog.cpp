/*
 * Fills a TZoneSelectForm with the route and the previous count, shows it modally through
 * TPrompts, and returns the chosen count only when the user accepts.
 */
#include "client/calllogging/ZonePickerDialog.h"

#include "client/calllogging/ZoneSelectForm.h"
#include "client/ui/prompts/Prompts.h"

#include <QApplication>

TZonePickerDialog::TZonePickerDialog(TPrompts& prompts, QWidget* owner)
    : FPrompts(prompts)
    , FOwner(owner)
{}

std::optional<int> TZonePickerDialog::PickZones(const QString& originArea,
                                                const QString& destinationArea, int previous)
{
    // FOwner is a QPointer, so an owner that has been destroyed reads as null and the active
    // window parents the form instead.
    TZoneSelectForm form(FOwner ? FOwner.data() : QApplication::activeWindow());
    form.SetOriginArea(originArea);
    form.SetDestinationArea(destinationArea);
    form.SetZones(previous);
    if (FPrompts.ShowModal(form) == QDialog::Accepted)
        return form.Zones();
    return std::nullopt;
}
