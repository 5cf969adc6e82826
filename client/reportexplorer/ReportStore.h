#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

class TDBConnection;

// A folder of stored reports (a row of rbFolder); ParentId 0 is the top level.
struct TReportFolder {
    int FolderId = 0;
    QString Name;
    int ParentId = 0;
};

// A stored report (a row of rbItem, without its layout); Deleted set while it lies in the
// recycle bin.
struct TReportEntry {
    int ItemId = 0;
    int FolderId = 0;
    QString Name;
    int Size = 0;
    int ItemType = 0;
    QDateTime Modified;
    bool Deleted = false;
};

// The explorer's folders and reports on the server: every change is one statement with its
// values bound as parameters.
class TReportStore {
public:
    static constexpr int ReportItemType = 1;

    explicit TReportStore(TDBConnection& connection)
        : FConnection(connection)
    {}

    QList<TReportFolder> Folders();
    QList<TReportEntry> Items();

    int NewFolder(int parentId, const QString& name);
    int NewReport(int folderId, const QString& name, const QByteArray& layout);
    void RenameFolder(int folderId, const QString& name);
    void RenameItem(int itemId, const QString& name);
    // Moving a folder under itself or one of its own folders is refused.
    void MoveFolder(int folderId, int parentId);
    // Also takes a report out of the recycle bin.
    void MoveItem(int itemId, int folderId);
    // Into the recycle bin; a folder's reports go there and its folders are removed with it.
    void DeleteItem(int itemId);
    void DeleteFolder(int folderId);
    // Removes the reports of the recycle bin for good; how many there were.
    int EmptyRecycleBin();

    QByteArray Layout(int itemId);
    void SaveLayout(int itemId, const QByteArray& layout);

private:
    qint64 Exec(const QStringList& sql, const QList<std::pair<QString, QVariant>>& params);
    int NextId(const QString& table, const QString& key);
    QList<int> FolderAndBelow(int folderId);

    TDBConnection& FConnection;
};
