#pragma once

#include <QTableView>

class TDBGridModel;

// The table view of a dataset grid. Leaving a row posts it (a refused post keeps the user on
// the row); Enter posts the row, Escape drops its edits, Ctrl+Delete deletes it after asking and
// Insert adds a new row at the end. Shows the model's sort column and order with the header's
// indicator.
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

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowSortIndicator();
    void StopSubmitOnRowChange();

    TDBGridModel* FModel = nullptr;
    bool FChangingRow = false;
};
