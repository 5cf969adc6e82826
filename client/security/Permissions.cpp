/*
 * Keeps the logged-on user's rights as a list of items and gives the base behaviour of the dialog
 * operations. Loading, showing and saving store nothing here; FillTree builds the nodes those
 * operations later walk.
 */
#include "client/security/Permissions.h"

#include "client/security/PermissionTree.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

void TPermissions::LoadUserPermissions(const QString&)
{
    Clear();
}

bool TPermissions::HasPermission(int itemId, TRight right) const
{
    // The first item with the ID decides; any later item with the same ID is never consulted.
    for (const TPermissionItem& item : FItems) {
        if (item.ItemID != itemId)
            continue;
        // An object with rights that were never set is open to every right.
        if (!item.Assigned)
            return true;
        return (item.Permission & RightBit(right)) != 0;
    }
    return false;
}

void TPermissions::ShowPermissions(const QString&, QTreeWidget& tree)
{
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        for (const TRight right : AllRights)
            PermissionTree::SetTicked(**it, right, false);
    }
}

void TPermissions::SavePermission(const QTreeWidgetItem&, const QString&, TPermissionOwner) {}

void TPermissions::FillTree(const QList<TPermissionItem>& objects, QTreeWidget& tree)
{
    tree.clear();
    for (const TPermissionItem& object : objects) {
        auto* node = new QTreeWidgetItem(&tree);
        node->setText(PermissionTree::ItemIdColumn, QString::number(object.ItemID));
        node->setText(PermissionTree::NameColumn, object.Name);
        // The allowed rights go in as decimal text, for example "3" for Read and Edit, which the
        // dialog parses back to decide which boxes can be clicked.
        node->setText(PermissionTree::AllowedColumn, QString::number(object.Permission));
        for (const TRight right : AllRights)
            PermissionTree::SetTicked(*node, right, false);
    }
}

void TPermissions::SaveAll(const QString& name, TPermissionOwner owner, QTreeWidget& tree)
{
    // The iterator walks a node's descendants right after the node itself.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        SavePermission(**it, name, owner);
}

void TPermissions::Append(int itemId, int permission)
{
    // The assigned flag comes from the sign: a -1 from the server makes an unassigned item, and
    // HasPermission then allows it.
    FItems.append(TPermissionItem{itemId, QString(), permission, permission >= 0});
}
