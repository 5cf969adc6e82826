/*
 * Maps the dispatch board's warning colours, thresholds and refresh options onto a settings
 * section, with a default for each key.
 */
#include "client/framework/DispatchSettings.h"

#include "client/framework/SettingsSection.h"

using namespace Qt::Literals::StringLiterals;

QString TDispatchSettings::SectionName()
{
    return u"Dispatch"_s;
}

void TDispatchSettings::Exchange(TSettingsSection& section)
{
    section.Integer(u"WarningColour"_s, WarningColour, 0xFF0000); // blue
    section.Integer(u"OverDueColour"_s, OverDueColour, 0x0000FF); // red
    section.Percent(u"WarningThreshold"_s, WarningThreshold, 80);
    section.Percent(u"OverDueThreshold"_s, OverDueThreshold, 100);
    section.Flag(u"AutoRefresh"_s, AutoRefresh, true);
    // The default refresh interval is 20 seconds.
    section.Integer(u"Frequency"_s, Frequency, 20000);
}
