/*
 * Reads an update page's META NAME/CONTENT lines into an update description, and compares dotted
 * version strings. Parse collects every matching line into a name-to-content map and fills the
 * fields from the mx-prefixed names. A page with no non-blank version yields nothing.
 */
#include "client/shell/UpdateInfo.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

QHash<QString, QString> MetaValues(const QByteArray& page)
{
    // CONTENT is greedy, so it takes everything up to the last quote on the line. When a name
    // repeats, the later line wins.
    static const QRegularExpression meta(uR"re(META NAME="([^"]*)" CONTENT="(.*)")re"_s);
    QHash<QString, QString> values;
    const QStringList lines = QString::fromUtf8(page).split(u'\n');
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = meta.match(line);
        if (match.hasMatch())
            values.insert(match.captured(1), match.captured(2));
    }
    return values;
}

int VersionPart(const QStringList& parts, qsizetype index)
{
    return parts.value(index).trimmed().toInt();
}

} // namespace

std::optional<TUpdateInfo> TUpdateInfo::Parse(const QByteArray& page)
{
    const QHash<QString, QString> values = MetaValues(page);
    if (values.value(u"mxVersion"_s).trimmed().isEmpty())
        return std::nullopt;
    TUpdateInfo info;
    info.Product = values.value(u"mxProduct"_s);
    info.Version = values.value(u"mxVersion"_s).trimmed();
    info.Author = values.value(u"mxAuthor"_s);
    info.Email = values.value(u"mxEmail"_s);
    info.Download = values.value(u"mxDownload"_s);
    info.ClientSideName = values.value(u"mxClientSideName"_s);
    info.Redirection = values.value(u"mxRedirection"_s);
    info.RunParameters = values.value(u"mxRunParameters"_s);
    info.SHA256 = values.value(u"mxSHA256"_s).trimmed();
    return info;
}

// Only as many parts are compared as the running version has, and a missing or non-numeric part
// counts as 0. "1.2.3" against "1.10" is newer, since 10 > 2; "1.2" against "1.2.5" is not newer.
bool IsNewerVersion(const QString& running, const QString& available)
{
    const QStringList ours = running.split(u'.');
    const QStringList theirs = available.split(u'.');
    for (qsizetype index = 0; index < ours.size(); ++index) {
        const int mine = VersionPart(ours, index);
        const int offered = VersionPart(theirs, index);
        if (offered != mine)
            return offered > mine;
    }
    return false;
}
