#pragma once

#include <QString>

class TDBGridView;

// Keeps grid layouts (see TDBGridView::SaveLayout) in the user's settings store, under one key
// per screen, one entry per grid named after its view.
class TGridLayoutStore {
public:
    // `storePath` is the settings file; `key` names the screen's place in it
    // ("Software\Kivo\DispatchGrids").
    TGridLayoutStore(QString storePath, QString key);

    void Save(const TDBGridView& view) const;
    // A view without a stored layout keeps the one it has.
    void Restore(TDBGridView& view) const;

private:
    QString EntryOf(const TDBGridView& view) const;

    QString FStorePath;
    QString FKey;
};
