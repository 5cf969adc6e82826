/*
 * Maps the server connection settings onto a settings section, with defaults for the port, the
 * user name and the update location.
 */
#include "client/framework/DatabaseSettings.h"

#include "client/framework/SettingsSection.h"

using namespace Qt::Literals::StringLiterals;

QString TDatabaseSettings::SectionName()
{
    return u"Database Settings"_s;
}

QString TDatabaseSettings::SystemUserName()
{
    // USER is the usual variable on Unix-like systems, USERNAME on Windows; when both are empty
    // the result is empty.
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? qEnvironmentVariable("USERNAME") : user;
}

void TDatabaseSettings::Exchange(TSettingsSection& section)
{
    section.Text(u"Connection"_s, Connection, QString());
    section.Text(u"Port"_s, Port, u"9000"_s);
    section.Text(u"UserName"_s, UserName, SystemUserName());
    section.Text(u"UpdateLocation"_s, UpdateLocation, DefaultUpdateLocation.toString());
}
