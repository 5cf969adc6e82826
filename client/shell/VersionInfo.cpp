#include "client/shell/VersionInfo.h"

#include "client/shell/FileVersion.h"

using namespace Qt::Literals::StringLiterals;

const TVersionInfo& TVersionInfo::Program()
{
    // The contact details are placeholders until the firm's own are known.
    static const TVersionInfo info{u"Kivo"_s, QStringLiteral(KIVO_FILE_VERSION),
                                   u"Copyright \u00A9 2026 Kivo. All rights reserved."_s,
                                   u"support@kivo.example"_s, u"+44 20 7946 0000"_s};
    return info;
}
