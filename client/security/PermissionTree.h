#pragma once

#include "client/security/PermissionItem.h"

class QTreeWidget;
class QTreeWidgetItem;

// The layout of the permissions dialog's tree: one node per protected object, a check box
// per right, and two hidden columns that carry the object's ID and its allowed rights as
// text.
namespace PermissionTree {

enum TColumn : int {
    ItemIdColumn = 0,
    NameColumn = 1,
    ReadColumn = 2,
    EditColumn = 3,
    InsertColumn = 4,
    DeleteColumn = 5,
    AllowedColumn = 6,
    ColumnCount = 7,
};

int RightColumn(TRight right);

// Headers and hidden columns; the dialog calls this once on its tree.
void SetupColumns(QTreeWidget& tree);

bool IsTicked(const QTreeWidgetItem& node, TRight right);
void SetTicked(QTreeWidgetItem& node, TRight right, bool ticked);

} // namespace PermissionTree
