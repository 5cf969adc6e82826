#pragma once

#include <QString>
#include <QStringView>

class TSettingsSection;

// Where the server is and who logged on last.
class TDatabaseSettings {
public:
    // The update information page on the maker's web server.
    static constexpr QStringView DefaultUpdateLocation =
        u"https://updates.kivo.example/kivo/update.html";

    // A connection name, or a host name and port joined by a colon.
    QString Connection;
    // The port used when Connection names none.
    QString Port;
    QString UserName;
    QString UpdateLocation;

    static QString SectionName();
    // The name the operating system knows the current user by; empty when it has none.
    static QString SystemUserName();
    // Reads, writes or lists the keys, in file order.
    void Exchange(TSettingsSection& section);
};
