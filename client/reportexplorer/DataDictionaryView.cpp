/*
 * Fills a tree from three server lists: tables at the top, each table's fields beneath it, and a
 * Joins node holding one entry per join. Each table, field and join item keeps its insert text
 * under a private item role, which a double click reads back and emits. Load replaces the whole
 * tree each time it runs.
 */
#include "client/reportexplorer/DataDictionaryView.h"

#include "client/data/DBQuery.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// Item data role for the insert text, placed above Qt::UserRole in the range Qt leaves to
// applications.
constexpr int InsertRole = Qt::UserRole + 1;

// Calls the named method of the OdbcDM server module and opens the query on its result.
void OpenMethod(TDBQuery& query, const QString& method)
{
    query.SetServerMethod(u"OdbcDM."_s + method);
    query.Open();
}
} // namespace

TDataDictionaryView::TDataDictionaryView(QWidget* parent)
    : QTreeWidget(parent)
{
    setObjectName(u"DataDictionary"_s);
    setHeaderLabels({u"Name"_s, u"Alias"_s, u"Type"_s});
    // Items with no insert text, such as the Joins node, emit nothing.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (const QString text = InsertText(*item); !text.isEmpty())
            emit InsertRequested(text);
    });
}

void TDataDictionaryView::Load(TDBConnection& connection)
{
    TDBQuery tblTable(&connection);
    TDBQuery tblField(&connection);
    TDBQuery tblJoin(&connection);
    // All three lists are opened before clear(), so a server failure throws while the old tree is
    // still shown.
    OpenMethod(tblTable, u"GetTableList"_s);
    OpenMethod(tblField, u"GetFieldList"_s);
    OpenMethod(tblJoin, u"GetJoinList"_s);

    clear();
    QHash<QString, QTreeWidgetItem*> tables;
    for (tblTable.First(); !tblTable.Eof(); tblTable.Next()) {
        const QString name = tblTable.FieldByName(u"TableName"_s).AsString();
        auto* item = new QTreeWidgetItem(
            this, {name, tblTable.FieldByName(u"TableAlias"_s).AsString(), u"table"_s});
        item->setData(0, InsertRole, name);
        // Keyed in lower case so that field rows find their table whatever the case of its name.
        tables.insert(name.toLower(), item);
    }
    for (tblField.First(); !tblField.Eof(); tblField.Next()) {
        QTreeWidgetItem* table =
            tables.value(tblField.FieldByName(u"TableName"_s).AsString().toLower());
        // Fields of a table that is not in the table list are dropped.
        if (!table)
            continue;
        const QString name = tblField.FieldByName(u"FieldName"_s).AsString();
        auto* field =
            new QTreeWidgetItem(table, {name, tblField.FieldByName(u"FieldAlias"_s).AsString(),
                                        tblField.FieldByName(u"DataType"_s).AsString()});
        field->setData(0, InsertRole, name);
    }
    auto* joins = new QTreeWidgetItem(this, {u"Joins"_s});
    for (tblJoin.First(); !tblJoin.Eof(); tblJoin.Next()) {
        const QString left = tblJoin.FieldByName(u"TableName1"_s).AsString();
        const QString right = tblJoin.FieldByName(u"TableName2"_s).AsString();
        const QString type = tblJoin.FieldByName(u"JoinType"_s).AsString();
        const QStringList fields1 = tblJoin.FieldByName(u"FieldNames1"_s).AsString().split(u',');
        const QStringList fields2 = tblJoin.FieldByName(u"FieldNames2"_s).AsString().split(u',');
        const QString op = tblJoin.FieldByName(u"Operators"_s).AsString();
        QStringList on;
        // Pairs field names by position up to the shorter list, using one operator for every pair
        // and "=" when none is given. Example: Orders to Customers of type "Left" with fields
        // "CustId, Region" and "Id,Region" gives "left join Customers on Orders.CustId =
        // Customers.Id and Orders.Region = Customers.Region".
        for (qsizetype i = 0; i < fields1.size() && i < fields2.size(); ++i)
            on << u"%1.%2 %3 %4.%5"_s.arg(left, fields1.at(i).trimmed(), op.isEmpty() ? u"="_s : op,
                                          right, fields2.at(i).trimmed());
        auto* join = new QTreeWidgetItem(joins, {u"%1 \u2192 %2"_s.arg(left, right), type});
        join->setData(0, InsertRole,
                      u"%1 join %2 on %3"_s.arg(type.toLower(), right, on.join(u" and "_s)));
    }
    // Sorts the Joins node among the tables by its caption, and the children under each node.
    sortItems(0, Qt::AscendingOrder);
    resizeColumnToContents(0);
}

int TDataDictionaryView::TableCount() const
{
    // Leaves out the one Joins node that Load adds at the top level.
    return topLevelItemCount() - 1;
}

QString TDataDictionaryView::InsertText(const QTreeWidgetItem& item)
{
    return item.data(0, InsertRole).toString();
}
