#pragma once

#include <QString>

class TSettingsSection;

// How the dispatch board refreshes and colours late jobs. Colours are integers in the byte
// order 0x00BBGGRR (see BgrColour.h).
class TDispatchSettings {
public:
    // Text colour of jobs due soon and of overdue jobs.
    int WarningColour = 0;
    int OverDueColour = 0;
    // Percent of a job's allotted time; stored cut to an integer.
    double WarningThreshold = 0;
    // Kept and written back; nothing acts on it.
    double OverDueThreshold = 0;
    bool AutoRefresh = false;
    // Refresh interval in milliseconds.
    int Frequency = 0;

    static QString SectionName();
    // Reads, writes or lists the keys, in file order.
    void Exchange(TSettingsSection& section);
};
