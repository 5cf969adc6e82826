#pragma once

#include <QString>

class TSettingsSection;

// The accounting export.
class TAccountingSettings {
public:
    // Written into every exported line.
    QString AccountCode;
    // Where the export's save dialog starts.
    QString ExportDirectory;

    static QString SectionName();
    // Reads, writes or lists the keys, in file order.
    void Exchange(TSettingsSection& section);
};
