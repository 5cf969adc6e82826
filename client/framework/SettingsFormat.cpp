#include "client/framework/SettingsFormat.h"

#include "client/framework/Settings.h"

#include <QHash>
#include <QIODevice>
#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// Characters that would break a line apart, and for names those that would read as a
// section header, a comment or the end of the name.
constexpr QStringView ValueSpecials = u"%\n\r";
constexpr QStringView NameSpecials = u"%\n\r=[];#";
// Keys outside a section belong here, as QSettings' own INI format has it.
constexpr QStringView GeneralSection = u"General";
constexpr int Unranked = std::numeric_limits<int>::max();

QString Escape(const QString& text, QStringView specials)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (specials.contains(c))
            escaped += u'%' + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        else
            escaped += c;
    }
    return escaped;
}

bool IsHexDigit(QChar c)
{
    const char16_t lower = c.toLower().unicode();
    return (lower >= u'0' && lower <= u'9') || (lower >= u'a' && lower <= u'f');
}

// Only "%" with two hex digits is an escape; a stray "%" typed by hand stays as it is.
QString Unescape(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QStringView code = QStringView(text).mid(i + 1, 2);
        if (text[i] == u'%' && code.size() == 2 && IsHexDigit(code[0]) && IsHexDigit(code[1])) {
            plain += QChar(code.toInt(nullptr, 16));
            i += 2;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

struct TEntry {
    QString Section;
    QString Key;
    QString Value;
    int SectionRank = Unranked;
    int KeyRank = Unranked;
};

// Where each section and key of TSettings stands in the file.
struct TRanks {
    QHash<QString, int> Sections;
    QHash<QString, int> Keys;
};

const TRanks& Ranks()
{
    static const TRanks ranks = [] {
        TRanks result;
        const QStringList& order = TSettings::KeyOrder();
        for (int i = 0; i < order.size(); ++i) {
            result.Keys.insert(order[i], i);
            result.Sections.insert(order[i].section(u'/', 0, -2), i);
        }
        return result;
    }();
    return ranks;
}

TEntry EntryOf(const QString& fullKey, const QVariant& value)
{
    const qsizetype slash = fullKey.lastIndexOf(u'/');
    TEntry entry;
    entry.Section = slash < 0 ? GeneralSection.toString() : fullKey.left(slash);
    entry.Key = fullKey.mid(slash + 1);
    entry.Value = value.toString();
    // Sections rank by their first key, so a section keeps the lowest rank.
    entry.SectionRank = Ranks().Sections.value(entry.Section, Unranked);
    entry.KeyRank = Ranks().Keys.value(fullKey, Unranked);
    return entry;
}

QList<TEntry> SortedEntries(const QSettings::SettingsMap& map)
{
    QList<TEntry> entries;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        entries.append(EntryOf(it.key(), it.value()));
    // The map is sorted by name, so a stable sort leaves unranked keys in name order.
    std::stable_sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
        if (a.SectionRank != b.SectionRank)
            return a.SectionRank < b.SectionRank;
        if (a.Section != b.Section)
            return a.Section < b.Section;
        return a.KeyRank < b.KeyRank;
    });
    return entries;
}

bool WriteSettings(QIODevice& device, const QSettings::SettingsMap& map)
{
    QString text;
    const QString* section = nullptr;
    const QList<TEntry> entries = SortedEntries(map);
    for (const TEntry& entry : entries) {
        if (!section || *section != entry.Section) {
            if (section)
                text += u'\n';
            text += u'[' + Escape(entry.Section, NameSpecials) + u"]\n";
            section = &entry.Section;
        }
        text += Escape(entry.Key, NameSpecials) + u'=' + Escape(entry.Value, ValueSpecials) + u'\n';
    }
    const QByteArray bytes = text.toUtf8();
    return device.write(bytes) == bytes.size();
}

bool IsSectionHeader(const QString& trimmed)
{
    return trimmed.startsWith(u'[') && trimmed.endsWith(u']');
}

bool IsComment(const QString& line)
{
    return line.startsWith(u';') || line.startsWith(u'#');
}

bool ReadSettings(QIODevice& device, QSettings::SettingsMap& map)
{
    QString prefix;
    const QStringList lines = QString::fromUtf8(device.readAll()).split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || IsComment(line))
            continue;
        if (IsSectionHeader(trimmed)) {
            const QString section = Unescape(trimmed.mid(1, trimmed.size() - 2));
            prefix = section == GeneralSection ? QString() : section + u'/';
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Any other line is a hand edit gone astray; it is passed over, not fatal.
        if (equals > 0)
            map.insert(prefix + Unescape(line.left(equals)), Unescape(line.mid(equals + 1)));
    }
    return true;
}

} // namespace

QSettings::Format SettingsFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(u"ini"_s, ReadSettings, WriteSettings);
    return format;
}
