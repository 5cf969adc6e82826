#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>
#include <functional>

class TDBQuery;
class TPrompts;

// A column whose cell holds a key picked from another dataset's rows: the drop-down lists
// the key and the text of every row, the cell shows the key.
struct TDBGridLookup {
    TDBQuery* Dataset = nullptr;
    QString KeyField = {};
    QString TextField = {};
};

// What a column's footer shows of the rows in the grid.
enum class TColumnSummary {
    None,
    Count, // how many rows
    Sum,   // the total of the column's values
};

// One column of a dataset grid: the field it shows and its header text.
struct TDBGridColumn {
    QString FieldName = {};
    QString Caption = {}; // the field name when empty
    // How date-time values show; dates alone by default.
    QString DateFormat = QStringLiteral("dd/MM/yyyy");
    // An amount of money, shown "$,0.00;-$,0.00": a dollar sign, thousands and two decimals.
    bool Money = false;
    bool ReadOnly = false;
    // Left out of view until the user shows it from the header's menu.
    bool Hidden = false;
    // A yes/no column whose box is a command: ticking it emits CheckClicked and leaves the
    // row alone.
    bool CheckCommand = false;
    TDBGridLookup Lookup = {};
    TColumnSummary Summary = TColumnSummary::None;
};

// How one row is drawn; invalid colours leave the grid's own.
struct TRowStyle {
    QColor Text = {};
    QColor Background = {};
    bool StrikeOut = false;
};

// A table of a dataset's rows, one column per chosen field. Editing a cell puts the dataset
// row into edit; the row is posted (to the server when the dataset has an update table and
// key) when the user leaves it, presses Enter or the view submits. A refused post is shown
// with the error's own text, unless the dataset reports its own post errors, and the row
// stays in edit so that it can be corrected or cancelled. Rows may be shown sorted on one
// column; rows added afterwards stay at the end until the dataset is opened again.
class TDBGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TDBGridModel(TDBQuery& dataset, TPrompts& prompts, QObject* parent = nullptr);

    TDBQuery& Dataset() const { return FDataset; }

    void SetColumns(const QList<TDBGridColumn>& columns);
    void AddColumn(const QString& fieldName, const QString& caption = {});
    const QList<TDBGridColumn>& Columns() const { return FColumns; }
    QString FieldName(int column) const { return FColumns.at(column).FieldName; }
    // The column showing the field (letter case aside); -1 when none does.
    int ColumnOf(const QString& fieldName) const;

    // Shows the rows sorted on the column's values, in the order given; -1 keeps the
    // dataset's order.
    void SetSortColumn(int column, Qt::SortOrder order = Qt::AscendingOrder);
    int SortColumn() const { return FSortColumn; }
    Qt::SortOrder SortOrder() const { return FSortOrder; }
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Shows only the dataset rows whose field holds the value (letter case aside); the
    // rows already fetched are filtered here, nothing is asked of the server.
    void SetFieldFilter(const QString& fieldName, const QString& value);
    void ClearFilter();
    bool Filtered() const { return !FFilterField.isEmpty(); }

    // The footer text of a column by its summary over the rows shown; empty without one.
    QString FooterText(int column) const;
    bool HasFooter() const;

    // The style of a dataset row; rows keep the grid's look when unset.
    std::function<TRowStyle(int datasetRow)> RowStyle;

    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    bool ReadOnly() const { return FReadOnly; }
    // Whether rows may be added and deleted (when not read only).
    void SetCanInsert(bool canInsert) { FCanInsert = canInsert; }
    void SetCanDelete(bool canDelete) { FCanDelete = canDelete; }
    // Decides cell by cell whether a cell may be edited; all may when unset.
    std::function<bool(const QModelIndex&)> CanEdit;
    // Looks given by the screen (background, font ...); an invalid value leaves the default.
    std::function<QVariant(const QModelIndex&, int role)> CellLook;

    // The dataset row shown in the grid row, and back; -1 when there is none.
    int DatasetRow(int row) const;
    int GridRow(int datasetRow) const;
    // The grid row the dataset is editing or inserting; -1 when it is browsing.
    int EditingRow() const;

    // Posts the row being edited; true when nothing was pending or the post went through.
    bool PostRow();
    // The user leaves the grid row: posts it when it is the one being edited.
    bool LeaveRow(int row);
    // Drops the edits of the row being edited (a new row goes away).
    void CancelRow();
    // Adds an empty row at the end and starts inserting it; its grid row, or -1 when the row
    // being edited could not be posted first.
    int AppendRow();
    // Deletes the row from the dataset (on the server too); false when it was refused.
    bool DeleteRow(int row);
    // The user's delete: asks DeleteRecordQuestion first; false when not deleted.
    bool AskAndDeleteRow(int row);
    static QString DeleteRecordQuestion();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Only at the end, one row at a time.
    bool insertRows(int row, int count, const QModelIndex& parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
    bool submit() override;

signals:
    // Emitted when a cell's value was changed by the user through the grid.
    void CellEdited(const QModelIndex& index);
    // Emitted when the user ticks or unticks the box of a CheckCommand column.
    void CheckClicked(const QModelIndex& index, bool ticked);
    // Emitted after SetColumns, so that views apply the columns' hidden flags.
    void ColumnsChanged();

private:
    void OnDataReset();
    void OnRowChanged(int datasetRow);
    void BuildOrder();
    int FieldIndex(int column) const;
    QVariant Value(const QModelIndex& index, int role) const;
    QVariant StyleOf(int datasetRow, int role) const;
    bool Matches(int datasetRow) const;
    bool IsBoolean(int column) const;
    // Runs a dataset operation; a failure shows its message and gives false.
    bool Guarded(const std::function<void()>& operation, bool reportedByDataset);

    TDBQuery& FDataset;
    TPrompts& FPrompts;
    QList<TDBGridColumn> FColumns;
    QList<int> FOrder;  // dataset row of each grid row
    int FKnownRows = 0; // dataset rows when FOrder was last brought up to date
    int FSortColumn = -1;
    Qt::SortOrder FSortOrder = Qt::AscendingOrder;
    QString FFilterField;
    QString FFilterValue;
    bool FReadOnly = false;
    bool FCanInsert = true;
    bool FCanDelete = true;
    bool FTouched = false; // the user changed the row being edited
};
