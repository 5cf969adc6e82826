/*
 * Reads and changes the report tree kept in rbFolder and rbItem through parameterised queries on
 * one connection. A new id is the column maximum plus one. Deleting an item does not remove it:
 * Deleted holds the time of deletion, MoveItem clears it, and EmptyRecycleBin removes every item
 * that has one. Names are trimmed and checked before each insert or rename, and bad names, missing
 * reports and moves into a folder's own subtree throw TDBError.
 */
#include "client/reportexplorer/ReportStore.h"

#include "client/data/DBConnection.h"
#include "client/data/DBQuery.h"
#include "client/data/DBQueryError.h"
#include "protocol/DateNumber.h"

using namespace Qt::Literals::StringLiterals;

namespace {
void Bind(TDBQuery& query, const QString& name, const QVariant& value)
{
    TDBParam& param = query.ParamByName(name);
    // Chooses the parameter type from the variant's type. Anything that is not an int, a byte
    // array or a date-time, strings included, is bound as a string.
    switch (value.typeId()) {
    case QMetaType::Int:
        param.SetAsInteger(value.toInt());
        break;
    case QMetaType::QByteArray:
        param.SetAsBlob(value.toByteArray());
        break;
    case QMetaType::QDateTime:
        param.SetAsDateTime(value.toDateTime());
        break;
    default:
        param.SetAsString(value.toString());
    }
}

QString CheckedName(const QString& name)
{
    // Checked after trimming: "  Sales  " is stored as "Sales", and a name made only of spaces is
    // refused.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw TDBError(u"A name cannot be empty."_s);
    // The length is counted in UTF-16 code units, as QString::size counts.
    if (trimmed.size() > 60)
        throw TDBError(u"A name can have at most 60 characters."_s);
    return trimmed;
}
} // namespace

qint64 TReportStore::Exec(const QStringList& sql, const QList<std::pair<QString, QVariant>>& params)
{
    TDBQuery query(&FConnection);
    query.SetSql(sql);
    for (const auto& [name, value] : params)
        Bind(query, name, value);
    // Returns ExecSql's result, which EmptyRecycleBin passes on as its count.
    return query.ExecSql();
}

int TReportStore::NextId(const QString& table, const QString& key)
{
    TDBQuery query(&FConnection);
    // The table and key are written into the text rather than bound. The callers pass them only as
    // constants.
    query.SetSql({u"select max(%1) as Last from %2"_s.arg(key, table)});
    query.Open();
    // A highest FolderId of 41 gives 42.
    return static_cast<int>(query.FieldByName(u"Last"_s).AsInteger()) + 1;
}

QList<TReportFolder> TReportStore::Folders()
{
    TDBQuery tblFolder(&FConnection);
    tblFolder.SetSql({u"SELECT * From rbFolder"_s});
    tblFolder.Open();
    QList<TReportFolder> folders;
    for (tblFolder.First(); !tblFolder.Eof(); tblFolder.Next())
        folders.append({static_cast<int>(tblFolder.FieldByName(u"FolderId"_s).AsInteger()),
                        tblFolder.FieldByName(u"Name"_s).AsString(),
                        static_cast<int>(tblFolder.FieldByName(u"ParentId"_s).AsInteger())});
    return folders;
}

QList<TReportEntry> TReportStore::Items()
{
    TDBQuery tblItem(&FConnection);
    tblItem.SetSql(
        {u"select ItemId, FolderId, Name, Size, ItemType, Modified, Deleted"_s, u"from rbItem"_s});
    // Template is left out here; Layout fetches it for one item.
    tblItem.Open();
    QList<TReportEntry> items;
    for (tblItem.First(); !tblItem.Eof(); tblItem.Next()) {
        TReportEntry entry;
        entry.ItemId = static_cast<int>(tblItem.FieldByName(u"ItemId"_s).AsInteger());
        entry.FolderId = static_cast<int>(tblItem.FieldByName(u"FolderId"_s).AsInteger());
        entry.Name = tblItem.FieldByName(u"Name"_s).AsString();
        entry.Size = static_cast<int>(tblItem.FieldByName(u"Size"_s).AsInteger());
        entry.ItemType = static_cast<int>(tblItem.FieldByName(u"ItemType"_s).AsInteger());
        // Modified stays unset when the column is null.
        if (!tblItem.FieldByName(u"Modified"_s).IsNull())
            entry.Modified = tblItem.FieldByName(u"Modified"_s).AsQDateTime();
        // Any deletion time means the item is in the recycle bin.
        entry.Deleted = !tblItem.FieldByName(u"Deleted"_s).IsNull();
        items.append(entry);
    }
    return items;
}

int TReportStore::NewFolder(int parentId, const QString& name)
{
    const int id = NextId(u"rbFolder"_s, u"FolderId"_s);
    // CheckedName runs while the parameter list is built. A bad name therefore throws after NextId
    // has run but before the insert.
    Exec({u"insert into rbFolder (FolderId, Name, ParentId)"_s,
          u"values (:FolderId, :Name, :ParentId)"_s},
         {{u"FolderId"_s, id}, {u"Name"_s, CheckedName(name)}, {u"ParentId"_s, parentId}});
    return id;
}

int TReportStore::NewReport(int folderId, const QString& name, const QByteArray& layout)
{
    const int id = NextId(u"rbItem"_s, u"ItemId"_s);
    // Size is the layout's byte count, and SaveLayout keeps it in step.
    Exec({u"insert into rbItem (ItemId, FolderId, Name, Size, ItemType, Modified, Template)"_s,
          u"values (:ItemId, :FolderId, :Name, :Size, :ItemType, :Modified, :Template)"_s},
         {{u"ItemId"_s, id},
          {u"FolderId"_s, folderId},
          {u"Name"_s, CheckedName(name)},
          {u"Size"_s, static_cast<int>(layout.size())},
          {u"ItemType"_s, ReportItemType},
          {u"Modified"_s, QDateTime::currentDateTime()},
          {u"Template"_s, layout}});
    return id;
}

void TReportStore::RenameFolder(int folderId, const QString& name)
{
    Exec({u"update rbFolder set Name=:Name where FolderId=:FolderId"_s},
         {{u"Name"_s, CheckedName(name)}, {u"FolderId"_s, folderId}});
}

void TReportStore::RenameItem(int itemId, const QString& name)
{
    // Renaming a report updates Modified; RenameFolder sets no time.
    Exec({u"update rbItem set Name=:Name, Modified=:Modified where ItemId=:ItemId"_s},
         {{u"Name"_s, CheckedName(name)},
          {u"Modified"_s, QDateTime::currentDateTime()},
          {u"ItemId"_s, itemId}});
}

QList<int> TReportStore::FolderAndBelow(int folderId)
{
    const QList<TReportFolder> folders = Folders();
    // Walks the tree breadth first. found grows while it is scanned, so the index loop reaches
    // folders added along the way, and the contains test keeps any folder from being listed twice.
    // Example: folders 2 and 4 under 1, and 3 under 2, give [1, 2, 4, 3] for folder 1.
    QList<int> found{folderId};
    for (qsizetype i = 0; i < found.size(); ++i)
        for (const TReportFolder& folder : folders)
            if (folder.ParentId == found.at(i) && !found.contains(folder.FolderId))
                found.append(folder.FolderId);
    return found;
}

void TReportStore::MoveFolder(int folderId, int parentId)
{
    // The list starts with folderId itself, so moving a folder into itself is refused too.
    if (FolderAndBelow(folderId).contains(parentId))
        throw TDBError(u"A folder cannot be moved into itself or one of its own folders."_s);
    Exec({u"update rbFolder set ParentId=:ParentId where FolderId=:FolderId"_s},
         {{u"ParentId"_s, parentId}, {u"FolderId"_s, folderId}});
}

void TReportStore::MoveItem(int itemId, int folderId)
{
    // Setting the folder also clears Deleted, which is how a report comes back from the recycle
    // bin.
    Exec({u"update rbItem set FolderId=:FolderId, Deleted=null where ItemId=:ItemId"_s},
         {{u"FolderId"_s, folderId}, {u"ItemId"_s, itemId}});
}

void TReportStore::DeleteItem(int itemId)
{
    Exec({u"update rbItem set Deleted=:Deleted where ItemId=:ItemId"_s},
         {{u"Deleted"_s, QDateTime::currentDateTime()}, {u"ItemId"_s, itemId}});
}

void TReportStore::DeleteFolder(int folderId)
{
    // The reports keep their folder id; restoring one puts it into the folder it is moved to.
    for (const int id : FolderAndBelow(folderId)) {
        // Only items not yet deleted get the time, so earlier deletions keep theirs.
        Exec({u"update rbItem set Deleted=:Deleted where FolderId=:FolderId and Deleted is null"_s},
             {{u"Deleted"_s, QDateTime::currentDateTime()}, {u"FolderId"_s, id}});
        // Each folder row is removed after its items are marked.
        Exec({u"delete from rbFolder where FolderId=:FolderId"_s}, {{u"FolderId"_s, id}});
    }
}

int TReportStore::EmptyRecycleBin()
{
    // Removes for good every item that has a deletion time.
    return static_cast<int>(Exec({u"delete from rbItem where Deleted is not null"_s}, {}));
}

QByteArray TReportStore::Layout(int itemId)
{
    TDBQuery query(&FConnection);
    query.SetSql({u"select Template from rbItem where ItemId=:ItemId"_s});
    query.ParamByName(u"ItemId"_s).SetAsInteger(itemId);
    query.Open();
    // An id with no row throws rather than returning an empty layout.
    if (query.IsEmpty())
        throw TDBError(u"The report %1 is no longer on the server."_s.arg(itemId));
    return query.FieldByName(u"Template"_s).AsBlob();
}

void TReportStore::SaveLayout(int itemId, const QByteArray& layout)
{
    // Template, Size and Modified change together in one statement.
    Exec({u"update rbItem set Template=:Template, Size=:Size, Modified=:Modified"_s,
          u"where ItemId=:ItemId"_s},
         {{u"Template"_s, layout},
          {u"Size"_s, static_cast<int>(layout.size())},
          {u"Modified"_s, QDateTime::currentDateTime()},
          {u"ItemId"_s, itemId}});
}
