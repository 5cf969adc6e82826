#pragma once

#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QComboBox;
class QStandardItemModel;
class TDBQuery;

// Fills a list from the dataset's rows, first to last: each entry shows the display field as
// text and, when a key field is given, carries that field's text as its TListField. A closed
// dataset is opened for the filling and closed again; an open one stays open, after its last
// row. Dataset failures reach the caller.
// A combo box keeps the text typed into it and has no entry selected afterwards; it emits no
// change signals while it is filled.
void FillList(TDBQuery& dataset, QComboBox& list, const QString& keyField,
              const QString& displayField);
void FillList(TDBQuery& dataset, QStandardItemModel& items, const QString& keyField,
              const QString& displayField);
// Texts only.
void FillList(TDBQuery& dataset, QStringList& items, const QString& displayField);

// Gives `to` the entries of `from`, keys included, as FillList would.
void CopyList(const QComboBox& from, QComboBox& to);

// Whether some entry equals the text or, when partial, contains it; letter case does not
// count. An empty list contains nothing.
bool ListContains(const QStringList& items, const QString& text, bool partial);
bool ListContains(const QAbstractItemModel& items, const QString& text, bool partial);
bool ListContains(const QComboBox& list, const QString& text, bool partial);
