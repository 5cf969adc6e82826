/*
 * Saves and restores grid view layouts in an INI settings file, with one entry per view under the
 * screen's key. Each call opens the file anew, so Save and Restore need not come in any order.
 */
#include "client/framework/GridLayoutStore.h"

#include "client/framework/DBGridView.h"

#include <QSettings>

using namespace Qt::Literals::StringLiterals;

// The key arrives by value and is changed in place, so "Software\Kivo\DispatchGrids" becomes
// "Software/Kivo/DispatchGrids".
TGridLayoutStore::TGridLayoutStore(QString storePath, QString key)
    : FStorePath(std::move(storePath))
    // The store separates levels with slashes.
    , FKey(key.replace(u'\\', u'/'))
{}

QString TGridLayoutStore::EntryOf(const TDBGridView& view) const
{
    return FKey + u'/' + view.objectName();
}

void TGridLayoutStore::Save(const TDBGridView& view) const
{
    QSettings store(FStorePath, QSettings::IniFormat);
    store.setValue(EntryOf(view), view.SaveLayout());
}

void TGridLayoutStore::Restore(TDBGridView& view) const
{
    const QSettings store(FStorePath, QSettings::IniFormat);
    const QString layout = store.value(EntryOf(view)).toString();
    // A missing entry reads as empty text, so the view keeps its current layout.
    if (!layout.isEmpty())
        view.RestoreLayout(layout);
}
