/*
 * Stops mouse and key events on a cell before the default delegate can toggle its check box,
 * unless the callback allows the cell.
 */
#include "client/security/PermissionTreeDelegate.h"

TPermissionTreeDelegate::TPermissionTreeDelegate(TCanEdit canEdit, QObject* parent)
    : QStyledItemDelegate(parent)
    , FCanEdit(std::move(canEdit))
{}

bool TPermissionTreeDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                          const QStyleOptionViewItem& option,
                                          const QModelIndex& index)
{
    // Returning false tells the view the event was not handled, so the check state stays as it
    // was.
    if (!FCanEdit(index))
        return false;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
