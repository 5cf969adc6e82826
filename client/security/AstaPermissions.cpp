/*
 * Bridges the permission tree and the server's security module. Every call goes through the shared
 * request dataset, with the module name put before the method. Loading appends each stored ItemID
 * and Permission pair. Showing matches rows to tree nodes by their item-id column and ticks those
 * boxes. Saving sends one node's ticked rights, masked by what the node allows. The load and show
 * overrides first run the base class's step.
 */
#include "client/security/AstaPermissions.h"

#include "client/data/DBQuery.h"
#include "client/security/PermissionTree.h"
#include "client/security/ServerCall.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace Qt::Literals::StringLiterals;

namespace {

QTreeWidgetItem* FindNode(QTreeWidget& tree, const QString& itemId)
{
    // A linear walk over every node, so each stored row costs a full tree scan; a row whose id has
    // no node is skipped by the caller.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        if ((*it)->text(PermissionTree::ItemIdColumn) == itemId)
            return *it;
    }
    return nullptr;
}

void ShowRights(QTreeWidgetItem& node, int rights)
{
    for (const TRight right : AllRights)
        PermissionTree::SetTicked(node, right, (rights & RightBit(right)) != 0);
}

int TickedRights(const QTreeWidgetItem& node)
{
    // An allowed mask of "0" means the object takes no rights, so -1 is stored whatever the boxes
    // show.
    if (node.text(PermissionTree::AllowedColumn) == u"0"_s)
        return -1;
    // With an allowed mask of 5 and ticked bits making 7, the stored value is 7 & 5 = 5.
    int rights = 0;
    for (const TRight right : AllRights) {
        if (PermissionTree::IsTicked(node, right))
            rights |= RightBit(right);
    }
    // A right never set (-1) shows every box ticked, those the object does not allow too;
    // the server would refuse them.
    return rights & node.text(PermissionTree::AllowedColumn).toInt();
}

} // namespace

TDBQuery& TAstaPermissions::Call(const QString& method, const QList<TValue>& inputs)
{
    OpenServerMethod(*Request(), FServerModule + method, inputs);
    return *Request();
}

void TAstaPermissions::LoadUserPermissions(const QString& userName)
{
    TPermissions::LoadUserPermissions(userName);
    TDBQuery& rows = Call(u".UserPermission"_s, {TValue::Text(userName)});
    for (rows.First(); !rows.Eof(); rows.Next())
        Append(static_cast<int>(rows.FieldByName(u"ItemID"_s).AsInteger()),
               static_cast<int>(rows.FieldByName(u"Permission"_s).AsInteger()));
}

void TAstaPermissions::ShowPermissions(const QString& name, QTreeWidget& tree)
{
    TPermissions::ShowPermissions(name, tree);
    TDBQuery& rows = Call(u".SecurityPermissions"_s, {TValue::Text(name)});
    for (rows.First(); !rows.Eof(); rows.Next()) {
        QTreeWidgetItem* node = FindNode(tree, rows.FieldByName(u"ItemID"_s).AsString());
        if (node)
            ShowRights(*node, static_cast<int>(rows.FieldByName(u"Permission"_s).AsInteger()));
    }
}

void TAstaPermissions::SavePermission(const QTreeWidgetItem& node, const QString& name,
                                      TPermissionOwner)
{
    Call(u".SaveSecurityPermissions"_s,
         {TValue::Text(name), TValue::Text(node.text(PermissionTree::ItemIdColumn)),
          TValue::Int(TickedRights(node))});
}
