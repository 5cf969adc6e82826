#pragma once

#include <QString>

class TSettingsSection;

// Options of the report explorer's filter panel.
class TFilterSettings {
public:
    bool PopupField = false;
    bool PopupValue = false;
    bool ShowGroupName = false;
    // Kept and written back; nothing acts on it.
    bool AutoLoad = false;

    static QString SectionName();
    // Reads, writes or lists the keys, in file order.
    void Exchange(TSettingsSection& section);
};
