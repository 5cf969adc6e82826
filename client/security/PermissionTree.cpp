/*
 * Maps the four rights to the tree's check box columns and reads or writes a node's boxes through
 * that mapping.
 */
#include "client/security/PermissionTree.h"

#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace PermissionTree {

int RightColumn(TRight right)
{
    // This relies on the right columns being contiguous and in the enum's order: Read goes to
    // column 2 and Delete to 5.
    return ReadColumn + static_cast<int>(right);
}

void SetupColumns(QTreeWidget& tree)
{
    tree.setColumnCount(ColumnCount);
    tree.setHeaderLabels({u"ItemID"_s, u"Permission Item"_s, u"Read"_s, u"Edit"_s, u"Insert"_s,
                          u"Delete"_s, u"Allowed"_s});
    tree.setColumnHidden(ItemIdColumn, true);
    tree.setColumnHidden(AllowedColumn, true);
}

bool IsTicked(const QTreeWidgetItem& node, TRight right)
{
    // A partly checked box counts as not ticked.
    return node.checkState(RightColumn(right)) == Qt::Checked;
}

void SetTicked(QTreeWidgetItem& node, TRight right, bool ticked)
{
    node.setCheckState(RightColumn(right), ticked ? Qt::Checked : Qt::Unchecked);
}

} // namespace PermissionTree
