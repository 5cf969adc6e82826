#pragma once

#include "client/security/PermissionItem.h"

#include <QList>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
class TDBQuery;

// Whether rights are being kept for a user or for a group.
enum class TPermissionOwner { User = 0, Group = 1 };

// The rights of the logged-on user, and the operations the permissions dialog runs on its
// tree (see PermissionTree.h for its columns). This base keeps no rights anywhere; the
// server-backed list derives from it.
class TPermissions {
public:
    // The request dataset is shared with the security component that owns this list.
    explicit TPermissions(TDBQuery* request = nullptr)
        : FRequest(request)
    {}
    virtual ~TPermissions() = default;
    TPermissions(const TPermissions&) = delete;
    TPermissions& operator=(const TPermissions&) = delete;

    // Empties the list.
    virtual void LoadUserPermissions(const QString& userName);
    // True when the user holds the right on the object: an object missing from the list
    // is denied, one whose rights were never set is allowed.
    virtual bool HasPermission(int itemId, TRight right) const;
    // Unticks every right box of every node.
    virtual void ShowPermissions(const QString& name, QTreeWidget& tree);
    // Keeps nothing.
    virtual void SavePermission(const QTreeWidgetItem& node, const QString& name,
                                TPermissionOwner owner);

    // One top-level node per registered object, in order, with its boxes unticked.
    void FillTree(const QList<TPermissionItem>& objects, QTreeWidget& tree);
    // SavePermission for every node in tree order.
    void SaveAll(const QString& name, TPermissionOwner owner, QTreeWidget& tree);

    // Appends a right as the server reports it; a negative value means not set.
    void Append(int itemId, int permission);
    void Clear() { FItems.clear(); }
    const QList<TPermissionItem>& Items() const { return FItems; }

    TDBQuery* Request() const { return FRequest; }

private:
    QList<TPermissionItem> FItems;
    TDBQuery* FRequest;
};
