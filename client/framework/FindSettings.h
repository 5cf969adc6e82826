#pragma once

#include <QString>

class TSettingsSection;

// Options of the find dialog.
class TFindSettings {
public:
    static constexpr int DefaultMaxResults = 500;

    // The most rows the result list shows; a notice says when a search found more.
    int MaxResults = DefaultMaxResults;

    static QString SectionName();
    // Reads, writes or lists the keys, in file order.
    void Exchange(TSettingsSection& section);
};
