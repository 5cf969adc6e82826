#pragma once

#include <QTreeWidget>

class TDBConnection;

// The report data dictionary: tables with their fields, and the joins between tables, as the
// server lists them (OdbcDM.GetTableList, GetFieldList, GetJoinList).
class TDataDictionaryView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TDataDictionaryView(QWidget* parent = nullptr);

    // Reads the lists again; a failure of the server throws TDBError.
    void Load(TDBConnection& connection);
    int TableCount() const;
    // The text a double click inserts for the item: a field name, or a join clause.
    static QString InsertText(const QTreeWidgetItem& item);

signals:
    // Emitted when a field or join is double-clicked, with the text to insert.
    void InsertRequested(const QString& text);
};
