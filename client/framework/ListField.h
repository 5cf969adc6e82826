#pragma once

#include <QString>
#include <qnamespace.h>

class QAbstractItemModel;
class QComboBox;

// The key of one list entry, kept beside its displayed text. Lists filled by FillList hold it
// as the entry's item data (Role), so a combo box finds an entry by key with findData.
struct TListField {
    static constexpr int Role = Qt::UserRole;

    QString Key;

    // The key of the entry at the row; empty when the row has none or does not exist.
    static TListField At(const QAbstractItemModel& items, int row);
    static TListField At(const QComboBox& list, int index);
    // The key of the selected entry; empty when nothing is selected.
    static TListField Current(const QComboBox& list);
    // The first entry holding the key; -1 when none does.
    static int IndexOf(const QComboBox& list, const QString& key);
};
