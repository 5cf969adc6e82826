/*
 * Maps the filter panel's four flags onto a settings section, with the default given for each key.
 */
#include "client/framework/FilterSettings.h"

#include "client/framework/SettingsSection.h"

using namespace Qt::Literals::StringLiterals;

QString TFilterSettings::SectionName()
{
    return u"Filter"_s;
}

void TFilterSettings::Exchange(TSettingsSection& section)
{
    section.Flag(u"PopupField"_s, PopupField, true);
    section.Flag(u"PopupValue"_s, PopupValue, false);
    section.Flag(u"ShowGroupName"_s, ShowGroupName, false);
    section.Flag(u"AutoLoad"_s, AutoLoad, true);
}
