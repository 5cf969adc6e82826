#pragma once

#include <QString>
#include <QStringList>

class QSettings;

// One section of the settings store as a group of settings sees it. Each group names its
// keys once, in file order, through the typed calls below; the same list then reads, writes
// or merely enumerates them, so reading, writing and the file's key order cannot drift apart.
// Every value is stored as text.
class TSettingsSection {
public:
    enum class TMode { Read, Write, ListKeys };

    // `store` may be null when only listing keys.
    TSettingsSection(QSettings* store, TMode mode, const QString& name);
    ~TSettingsSection();
    TSettingsSection(const TSettingsSection&) = delete;
    TSettingsSection& operator=(const TSettingsSection&) = delete;

    // Strings as they are.
    void Text(const QString& key, QString& field, const QString& fallback);
    // "0" or "1"; reads true for any non-zero integer text.
    void Flag(const QString& key, bool& field, bool fallback);
    // Decimal text; text that is not an integer reads as the fallback.
    void Integer(const QString& key, int& field, int fallback);
    // Kept as a number, stored as an integer cut toward zero.
    void Percent(const QString& key, double& field, int fallback);

    // The keys passed so far, each as "Section/Key".
    const QStringList& Keys() const { return FKeys; }

private:
    // Notes the key; true when its value is to be read.
    bool Visit(const QString& key);
    int ReadInteger(const QString& key, int fallback) const;
    void WriteText(const QString& key, const QString& text);

    QSettings* FStore;
    TMode FMode;
    QString FName;
    QStringList FKeys;
};
