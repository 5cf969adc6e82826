/*
 * Maps each typed setting onto a text value in one QSettings group, or in ListKeys mode only
 * records its full key. Every typed call goes through Visit, which notes the key and decides
 * whether to read. Otherwise the call goes to WriteText, which stores only in Write mode, so
 * listing needs no store.
 */
#include "client/framework/SettingsSection.h"

#include <QSettings>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Cut toward zero and kept within what reads back as an integer.
int CutToInteger(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    // The value is clamped before the cast so the result stays defined: 12.7 gives 12, -3.9 gives
    // -3 and 1e12 gives the largest int.
    return static_cast<int>(std::trunc(std::clamp(value, lowest, highest)));
}

} // namespace

TSettingsSection::TSettingsSection(QSettings* store, TMode mode, const QString& name)
    : FStore(store)
    , FMode(mode)
    , FName(name)
{
    if (FStore)
        FStore->beginGroup(FName);
}

TSettingsSection::~TSettingsSection()
{
    if (FStore)
        FStore->endGroup();
}

bool TSettingsSection::Visit(const QString& key)
{
    FKeys.append(FName + u'/' + key);
    return FMode == TMode::Read;
}

int TSettingsSection::ReadInteger(const QString& key, int fallback) const
{
    bool isNumber = false;
    // Empty or non-numeric text such as "abc" fails toInt and gives the fallback.
    const int value = FStore->value(key).toString().toInt(&isNumber);
    return isNumber ? value : fallback;
}

void TSettingsSection::WriteText(const QString& key, const QString& text)
{
    if (FMode == TMode::Write)
        FStore->setValue(key, text);
}

void TSettingsSection::Text(const QString& key, QString& field, const QString& fallback)
{
    // Only a missing key takes the fallback; a key that is present with empty text reads as empty.
    if (Visit(key))
        field = FStore->contains(key) ? FStore->value(key).toString() : fallback;
    else
        WriteText(key, field);
}

void TSettingsSection::Flag(const QString& key, bool& field, bool fallback)
{
    if (Visit(key))
        field = ReadInteger(key, fallback ? 1 : 0) != 0;
    else
        WriteText(key, field ? QStringLiteral("1") : QStringLiteral("0"));
}

void TSettingsSection::Integer(const QString& key, int& field, int fallback)
{
    if (Visit(key))
        field = ReadInteger(key, fallback);
    else
        WriteText(key, QString::number(field));
}

void TSettingsSection::Percent(const QString& key, double& field, int fallback)
{
    // The value is read back as a whole number, so a fraction does not survive a write and a read.
    if (Visit(key))
        field = ReadInteger(key, fallback);
    else
        WriteText(key, QString::number(CutToInteger(field)));
}
