/*
 * Moves the rows of a dataset into combo boxes, item models and string lists, and searches such
 * lists by text. ReadRows walks the dataset and hands each row to an add callback made for the
 * target. Refill wraps the filling of a combo box, so FillList and CopyList leave the selection,
 * signals and typed text in the same state.
 */
#include "client/framework/ListFunctions.h"

#include "client/data/DBQuery.h"
#include "client/framework/ListField.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <algorithm>
#include <functional>
#include <optional>

namespace {

// Adds one entry: its text and, when the list has keys, its key.
using TAddEntry = std::function<void(const QString& text, const std::optional<QString>& key)>;

// Walks the dataset from its first row to its end, opening it only for the walk when it was
// closed.
void ReadRows(TDBQuery& dataset, const QString& keyField, const QString& displayField,
              const TAddEntry& add)
{
    // Remembering the state lets a dataset that was already open stay open, left at its end, while
    // one opened here is closed again.
    const bool wasOpen = dataset.Active();
    if (!wasOpen)
        dataset.Open();
    for (dataset.First(); !dataset.Eof(); dataset.Next()) {
        std::optional<QString> key;
        if (!keyField.isEmpty())
            key = dataset.FieldByName(keyField).AsString();
        add(dataset.FieldByName(displayField).AsString(), key);
    }
    if (!wasOpen)
        dataset.Close();
}

// Replaces a combo box's entries without a selection and without change signals; typed text
// stays, as the user typed it.
void Refill(QComboBox& list, const std::function<void(const TAddEntry&)>& fill)
{
    const QSignalBlocker blocker(&list);
    // The typed text is taken before clear, because clear empties it.
    const QString typed = list.isEditable() ? list.currentText() : QString();
    list.clear();
    fill([&list](const QString& text, const std::optional<QString>& key) {
        // An entry without a key gets an invalid QVariant, which CopyList reads back as no key.
        list.addItem(text, key ? QVariant(*key) : QVariant());
    });
    // Adding the first item to an empty combo box selects it, so the selection is dropped
    // afterwards.
    list.setCurrentIndex(-1);
    if (list.isEditable())
        list.setEditText(typed);
}

bool Matches(const QString& item, const QString& text, bool partial)
{
    // When partial is set, an empty text is contained in every item, so any non-empty list
    // matches.
    return partial ? item.contains(text, Qt::CaseInsensitive)
                   : item.compare(text, Qt::CaseInsensitive) == 0;
}

} // namespace

void FillList(TDBQuery& dataset, QComboBox& list, const QString& keyField,
              const QString& displayField)
{
    Refill(list, [&](const TAddEntry& add) { ReadRows(dataset, keyField, displayField, add); });
}

void FillList(TDBQuery& dataset, QStandardItemModel& items, const QString& keyField,
              const QString& displayField)
{
    // clear also drops the model's columns and header items, not only its rows.
    items.clear();
    ReadRows(dataset, keyField, displayField,
             [&items](const QString& text, const std::optional<QString>& key) {
                 // appendRow gives the model ownership of the item.
                 auto* item = new QStandardItem(text);
                 if (key)
                     item->setData(*key, TListField::Role);
                 items.appendRow(item);
             });
}

void FillList(TDBQuery& dataset, QStringList& items, const QString& displayField)
{
    items.clear();
    ReadRows(dataset, {}, displayField,
             [&items](const QString& text, const std::optional<QString>&) { items << text; });
}

void CopyList(const QComboBox& from, QComboBox& to)
{
    Refill(to, [&from](const TAddEntry& add) {
        for (int i = 0; i < from.count(); ++i) {
            const QVariant key = from.itemData(i, TListField::Role);
            add(from.itemText(i), key.isValid() ? std::optional(key.toString()) : std::nullopt);
        }
    });
}

bool ListContains(const QStringList& items, const QString& text, bool partial)
{
    return std::any_of(items.cbegin(), items.cend(),
                       [&](const QString& item) { return Matches(item, text, partial); });
}

bool ListContains(const QAbstractItemModel& items, const QString& text, bool partial)
{
    for (int row = 0; row < items.rowCount(); ++row) {
        // Only the display text of column 0 is compared; keys are not searched.
        if (Matches(items.data(items.index(row, 0)).toString(), text, partial))
            return true;
    }
    return false;
}

bool ListContains(const QComboBox& list, const QString& text, bool partial)
{
    for (int i = 0; i < list.count(); ++i) {
        if (Matches(list.itemText(i), text, partial))
            return true;
    }
    return false;
}
