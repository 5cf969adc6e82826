#include "client/framework/FindSettings.h"

#include "client/framework/SettingsSection.h"

using namespace Qt::Literals::StringLiterals;

QString TFindSettings::SectionName()
{
    return u"Find"_s;
}

void TFindSettings::Exchange(TSettingsSection& section)
{
    section.Integer(u"MaxResults"_s, MaxResults, DefaultMaxResults);
    // Nothing less than one row makes sense; a nonsense value falls back.
    if (MaxResults < 1)
        MaxResults = DefaultMaxResults;
}
