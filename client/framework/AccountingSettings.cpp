/*
 * Names the "Accounting" section and exchanges AccountCode (default "48001") and then
 * ExportDirectory (default empty).
 */
#include "client/framework/AccountingSettings.h"

#include "client/framework/SettingsSection.h"

using namespace Qt::Literals::StringLiterals;

QString TAccountingSettings::SectionName()
{
    return u"Accounting"_s;
}

void TAccountingSettings::Exchange(TSettingsSection& section)
{
    section.Text(u"AccountCode"_s, AccountCode, u"48001"_s);
    section.Text(u"ExportDirectory"_s, ExportDirectory, QString());
}
