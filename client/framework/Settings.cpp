/*
 * Reads and writes every settings group through one QSettings that is opened in the program's own
 * format. Exchange passes each group a TSettingsSection in turn. The same pass, run in ListKeys
 * mode with no store, gives the key order that the file format sorts by.
 */
#include "client/framework/Settings.h"

#include "client/framework/SettingsFormat.h"

#include <QSettings>
#include <QStandardPaths>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

template <typename TGroup>
QStringList ExchangeGroup(QSettings* store, TSettingsSection::TMode mode, TGroup& group)
{
    // The section ends its group when it is destroyed on return, so the groups never nest.
    TSettingsSection section(store, mode, TGroup::SectionName());
    group.Exchange(section);
    return section.Keys();
}

} // namespace

TSettings::TSettings(QString storePath)
    : FStorePath(std::move(storePath))
{}

QString TSettings::DefaultStorePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           u"/Kivo/Kivo.ini"_s;
}

const QStringList& TSettings::KeyOrder()
{
    // Built once from a throwaway object with no store; listing the keys touches no file.
    static const QStringList order =
        TSettings(QString()).Exchange(nullptr, TSettingsSection::TMode::ListKeys);
    return order;
}

QStringList TSettings::Exchange(QSettings* store, TSettingsSection::TMode mode)
{
    // The order of these calls is the order of the sections in the file.
    return ExchangeGroup(store, mode, FDatabaseSettings) +
           ExchangeGroup(store, mode, FFilterSettings) +
           ExchangeGroup(store, mode, FDispatchSettings) +
           ExchangeGroup(store, mode, FAccountingSettings) +
           ExchangeGroup(store, mode, FFindSettings);
}

void TSettings::CheckStore(const QSettings& store, const QString& doing) const
{
    if (store.status() != QSettings::NoError)
        throw std::runtime_error(
            u"Cannot %1 the settings file %2."_s.arg(doing, FStorePath).toStdString());
}

void TSettings::Read()
{
    QSettings store(FStorePath, SettingsFormat());
    CheckStore(store, u"read"_s);
    Exchange(&store, TSettingsSection::TMode::Read);
}

void TSettings::Write()
{
    QSettings store(FStorePath, SettingsFormat());
    CheckStore(store, u"read"_s);
    Exchange(&store, TSettingsSection::TMode::Write);
    store.sync();
    CheckStore(store, u"write"_s);
}
