#pragma once

#include <QImage>
#include <QString>

class TSettingsSection;

// The firm as its invoices show it: name, postal address, numbers, GST registration and
// logo. Kept in the settings file's "Firm" section; the defaults are the demo firm's.
class TFirmSettings {
public:
    QString Name;
    QString Address1;
    QString Address2;
    QString City;
    QString Phone;
    QString Fax;
    QString GSTNumber;
    // A picture file; empty for the program's own logo.
    QString LogoFile;

    static QString SectionName();
    // Reads, writes or lists the keys, in file order.
    void Exchange(TSettingsSection& section);
    // The section read from the settings file; defaults for keys it lacks.
    static TFirmSettings Read(const QString& storePath);
    // The settings' defaults.
    static TFirmSettings Demo();

    // The logo file's picture, or the program's own when there is none or it cannot be read.
    QImage Logo() const;
};
