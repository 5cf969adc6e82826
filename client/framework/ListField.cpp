/*
 * Reads and finds entry keys that are stored under Qt::UserRole in item models and combo boxes.
 */
#include "client/framework/ListField.h"

#include <QAbstractItemModel>
#include <QComboBox>

TListField TListField::At(const QAbstractItemModel& items, int row)
{
    // Rows out of range are turned away here with an empty key, before any index is built.
    if (row < 0 || row >= items.rowCount())
        return {};
    return {items.data(items.index(row, 0), Role).toString()};
}

TListField TListField::At(const QComboBox& list, int index)
{
    return {list.itemData(index, Role).toString()};
}

TListField TListField::Current(const QComboBox& list)
{
    return At(list, list.currentIndex());
}

int TListField::IndexOf(const QComboBox& list, const QString& key)
{
    return list.findData(key, Role, Qt::MatchExactly);
}
