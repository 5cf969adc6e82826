#pragma once

#include <QTableView>

class QMenu;
class TDBGridModel;

// The table view of a dataset grid. Leaving a row posts it (a refused post keeps the user on
// the row); Enter posts the row, Escape drops its edits, Ctrl+Delete deletes it after asking and
// Insert adds a new row at the end. Shows the model's sort column and order with the header's
// indicator; a click on a header sorts on that column's values (again: the other way). The
// header's menu shows and hides columns; columns marked hidden start hidden. A lookup column
// is edited with a drop-down of its dataset's rows (Delete empties it).
class TDBGridView : public QTableView {
    Q_OBJECT
public:
    explicit TDBGridView(QWidget* parent = nullptr);

    // Takes only a TDBGridModel.
    void setModel(QAbstractItemModel* model) override;
    void setSelectionModel(QItemSelectionModel* selectionModel) override;
    TDBGridModel* GridModel() const { return FModel; }

    // Adds a row at the end and makes its first cell current; false when it could not.
    bool AppendRow();
    // Deletes the current row; false when there is none or it was refused.
    bool DeleteCurrentRow();

    // A cell editor is open.
    bool Editing() const { return state() == QAbstractItemView::EditingState; }

    // One checkable entry per column, by its caption: ticked when shown; choosing it shows or
    // hides the column.
    void FillColumnMenu(QMenu& menu);

    // The column order, widths, visibility and sorting, by field name; filters are not part
    // of it.
    QString SaveLayout() const;
    // Applies a layout made by SaveLayout; columns it does not name keep their place, and a
    // malformed text changes nothing.
    void RestoreLayout(const QString& layout);

signals:
    // Emitted when the user closed a lookup column's drop-down and its value was handed to
    // the model.
    void LookupClosed(const QModelIndex& index);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowSortIndicator();
    void ApplyHiddenColumns();
    void ShowColumnMenu(const QPoint& at);
    void SortOnHeader(int column);
    void StopSubmitOnRowChange();

    TDBGridModel* FModel = nullptr;
    bool FChangingRow = false;
};
