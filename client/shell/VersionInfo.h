#pragma once

#include <QString>

// What the program says about itself: its name, version, legal notice and the maker's
// contact. The About box and the update check read it from here.
struct TVersionInfo {
    QString ProductName;
    // Four dot-separated numbers.
    QString FileVersion;
    QString LegalCopyright;
    QString Email;
    QString Phone;

    // The running program's.
    static const TVersionInfo& Program();
};
