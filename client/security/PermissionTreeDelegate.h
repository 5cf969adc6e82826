#pragma once

#include <QStyledItemDelegate>
#include <functional>

// Lets the permissions tree tick or untick a right box only where the dialog allows it; a
// refused click or key press leaves the box as it was.
class TPermissionTreeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using TCanEdit = std::function<bool(const QModelIndex& index)>;

    TPermissionTreeDelegate(TCanEdit canEdit, QObject* parent = nullptr);

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    TCanEdit FCanEdit;
};
