#pragma once

#include "client/framework/AccountingSettings.h"
#include "client/framework/DatabaseSettings.h"
#include "client/framework/DispatchSettings.h"
#include "client/framework/FilterSettings.h"
#include "client/framework/FindSettings.h"
#include "client/framework/SettingsSection.h"

#include <QString>
#include <QStringList>

class QSettings;

// The program's one settings object: four groups that the rest of the program reads and
// assigns directly, read and written as a whole. There is no dirty flag; whoever changes a
// field and wants it kept calls Write.
class TSettings {
public:
    // Reads nothing yet; every field starts empty. `storePath` is the settings file, normally
    // DefaultStorePath().
    explicit TSettings(QString storePath);

    // "Kivo.ini" in the user's configuration folder.
    static QString DefaultStorePath();
    // Every key of the four groups as "Section/Key", in file order.
    static const QStringList& KeyOrder();

    const QString& StorePath() const { return FStorePath; }

    // Every key in file order; missing or malformed values take their defaults. Throws
    // std::runtime_error when the store cannot be opened.
    void Read();
    // Every key in file order, creating the file and its sections as needed. Throws
    // std::runtime_error when the store cannot be written.
    void Write();

    TDatabaseSettings& DatabaseSettings() { return FDatabaseSettings; }
    const TDatabaseSettings& DatabaseSettings() const { return FDatabaseSettings; }
    TFilterSettings& FilterSettings() { return FFilterSettings; }
    const TFilterSettings& FilterSettings() const { return FFilterSettings; }
    TDispatchSettings& DispatchSettings() { return FDispatchSettings; }
    const TDispatchSettings& DispatchSettings() const { return FDispatchSettings; }
    TAccountingSettings& AccountingSettings() { return FAccountingSettings; }
    const TAccountingSettings& AccountingSettings() const { return FAccountingSettings; }
    TFindSettings& FindSettings() { return FFindSettings; }
    const TFindSettings& FindSettings() const { return FFindSettings; }

private:
    // Runs every group's key list against the store; returns the keys in order.
    QStringList Exchange(QSettings* store, TSettingsSection::TMode mode);
    // Throws when the store reports a failure; `doing` names what was attempted.
    void CheckStore(const QSettings& store, const QString& doing) const;

    QString FStorePath;
    TDatabaseSettings FDatabaseSettings;
    TFilterSettings FFilterSettings;
    TFindSettings FFindSettings;
    TDispatchSettings FDispatchSettings;
    TAccountingSettings FAccountingSettings;
};
