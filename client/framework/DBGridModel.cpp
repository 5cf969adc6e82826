/*
 * Presents a dataset's fetched rows as a Qt table through FOrder, which maps each grid row to a
 * dataset row. BuildOrder rebuilds FOrder when the columns, filter or sort change or the dataset
 * resets, and OnRowChanged patches it as single rows appear, vanish or change. Reads try CellLook
 * first, then RowStyle, then the field value formatted by its type. Writes go through setData,
 * which puts the dataset row into edit and marks it touched, while PostRow, CancelRow, AppendRow
 * and DeleteRow drive the dataset's edit state. Each dataset call runs inside Guarded, so a
 * TDBError becomes a prompt and a false result.
 */
#include "client/framework/DBGridModel.h"

#include "client/data/DBQuery.h"
#include "client/ui/prompts/Prompts.h"
#include "protocol/DateNumber.h"

#include <QDateTime>
#include <QFont>
#include <QLocale>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

bool HasDate(const QString& format)
{
    // Upper-case M counts as a date letter because lower-case m means minutes.
    return format.contains(u'd') || format.contains(u'M') || format.contains(u'y');
}

bool HasTime(const QString& format)
{
    // Seconds alone do not count, so a format such as "ss" has neither a date nor a time.
    return format.contains(u'h') || format.contains(u'H') || format.contains(u'm');
}

// The value an editor works with: a date, a time of day or both, by the column's format.
QVariant EditValue(const QDateTime& moment, const QString& format)
{
    // The default "dd/MM/yyyy" has no time letters, so editors get a plain QDate.
    if (!HasTime(format))
        return moment.date();
    if (!HasDate(format))
        return moment.time();
    return moment;
}

// What an editor gave back, read as days; false when it does not read as a date or time.
bool DaysOf(const QVariant& value, const QString& format, double* days)
{
    QDateTime moment;
    switch (value.typeId()) {
    case QMetaType::QDate:
        moment = QDateTime(value.toDate(), QTime(0, 0));
        break;
    case QMetaType::QTime:
        // A time alone is set on 1899-12-30, the same day used for parsed times below, so both
        // paths give the same day number for the same time.
        moment = QDateTime(QDate(1899, 12, 30), value.toTime());
        break;
    case QMetaType::QDateTime:
        moment = value.toDateTime();
        break;
    default:
        // Text is parsed with the column's own format. For a format with no date letters, a failed
        // parse is retried as a bare time on that same day.
        moment = QDateTime::fromString(value.toString(), format);
        if (!moment.isValid() && !HasDate(format))
            moment = QDateTime(QDate(1899, 12, 30), QTime::fromString(value.toString(), format));
    }
    if (!moment.isValid())
        return false;
    *days = DateNumber::FromDateTime(moment);
    return true;
}

bool IsNumber(TFieldType type)
{
    // Dates are stored as day numbers, so they sort by AsFloat along with the other numeric types.
    return type == TFieldType::Small || type == TFieldType::Int || type == TFieldType::Float ||
           type == TFieldType::DateTime || type == TFieldType::Bool;
}

// Nulls first, no before yes (a stored yes is -1), numbers by value, texts without regard
// to case.
bool Less(const TValue& a, const TValue& b)
{
    // Two nulls compare false both ways, and a null is less than any value; this keeps the strict
    // weak order that stable_sort needs.
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && !b.IsNull();
    // Two booleans compare by truth rather than by AsFloat, which would put yes (-1) before no
    // (0).
    if (a.Type() == TFieldType::Bool && b.Type() == TFieldType::Bool)
        return !a.AsBool() && b.AsBool();
    if (IsNumber(a.Type()) && IsNumber(b.Type()))
        return a.AsFloat() < b.AsFloat();
    // Any other mix falls back to case-insensitive text, so a number against a string compares
    // their texts.
    return a.AsString().compare(b.AsString(), Qt::CaseInsensitive) < 0;
}

} // namespace

TDBGridModel::TDBGridModel(TDBQuery& dataset, TPrompts& prompts, QObject* parent)
    : QAbstractTableModel(parent)
    , FDataset(dataset)
    , FPrompts(prompts)
{
    connect(&dataset, &TDBQuery::DataReset, this, &TDBGridModel::OnDataReset);
    connect(&dataset, &TDBQuery::RowChanged, this, &TDBGridModel::OnRowChanged);
    // Fills FOrder from the rows already fetched, in dataset order, since no sort column is set
    // yet.
    BuildOrder();
}

void TDBGridModel::SetColumns(const QList<TDBGridColumn>& columns)
{
    beginResetModel();
    FColumns = columns;
    // With the caption defaulting to the field name, headerData never shows a blank header for a
    // named field.
    for (TDBGridColumn& column : FColumns)
        if (column.Caption.isEmpty())
            column.Caption = column.FieldName;
    // The order is rebuilt because the sort column's index may now point at a different field.
    BuildOrder();
    endResetModel();
    emit ColumnsChanged();
}

void TDBGridModel::AddColumn(const QString& fieldName, const QString& caption)
{
    QList<TDBGridColumn> columns = FColumns;
    columns.append(TDBGridColumn{fieldName, caption});
    // Goes through SetColumns so that the caption default, the order rebuild and the reset apply
    // here too.
    SetColumns(columns);
}

int TDBGridModel::ColumnOf(const QString& fieldName) const
{
    for (int column = 0; column < FColumns.size(); ++column)
        if (FColumns[column].FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return column;
    return -1;
}

void TDBGridModel::SetSortColumn(int column, Qt::SortOrder order)
{
    // A full reset drops the views' selections and persistent indexes, rather than moving rows.
    beginResetModel();
    FSortColumn = column;
    FSortOrder = order;
    BuildOrder();
    endResetModel();
}

void TDBGridModel::sort(int column, Qt::SortOrder order)
{
    SetSortColumn(column, order);
}

void TDBGridModel::SetFieldFilter(const QString& fieldName, const QString& value)
{
    beginResetModel();
    FFilterField = fieldName;
    FFilterValue = value;
    BuildOrder();
    endResetModel();
}

void TDBGridModel::ClearFilter()
{
    // Without a filter there is nothing to change, so views are spared a reset.
    if (!Filtered())
        return;
    beginResetModel();
    FFilterField.clear();
    FFilterValue.clear();
    BuildOrder();
    endResetModel();
}

bool TDBGridModel::Matches(int datasetRow) const
{
    if (FFilterField.isEmpty())
        return true;
    // The field is looked up on each call. A filter field that the dataset lacks matches no row,
    // which empties the grid rather than leaving it unfiltered.
    const int field = FDataset.FieldIndex(FFilterField);
    return field >= 0 && FDataset.Row(datasetRow)
                                 .at(field)
                                 .AsString()
                                 .compare(FFilterValue, Qt::CaseInsensitive) == 0;
}

bool TDBGridModel::HasFooter() const
{
    return std::any_of(FColumns.begin(), FColumns.end(), [](const TDBGridColumn& column) {
        return column.Summary != TColumnSummary::None;
    });
}

QString TDBGridModel::FooterText(int column) const
{
    if (column < 0 || column >= FColumns.size())
        return {};
    switch (FColumns[column].Summary) {
    case TColumnSummary::None:
        return {};
    case TColumnSummary::Count:
        // Counts the rows shown after filtering, not all of the dataset's rows.
        return QString::number(FOrder.size());
    case TColumnSummary::Sum: {
        const int field = FieldIndex(column);
        double total = 0;
        // A column whose field is missing totals 0.
        for (int row : FOrder)
            if (field >= 0)
                total += FDataset.Row(row).at(field).AsFloat();
        // The C locale omits group separators, so 1234.5 shows as 1234.50.
        return QLocale::c().toString(total, 'f', 2);
    }
    }
    return {};
}

int TDBGridModel::DatasetRow(int row) const
{
    return row >= 0 && row < FOrder.size() ? FOrder[row] : -1;
}

int TDBGridModel::GridRow(int datasetRow) const
{
    // This is a linear search, and it gives -1 for a dataset row that is filtered out or not in
    // FOrder.
    return static_cast<int>(FOrder.indexOf(datasetRow));
}

int TDBGridModel::EditingRow() const
{
    const TDatasetState state = FDataset.State();
    if (state != TDatasetState::Edit && state != TDatasetState::Insert)
        return -1;
    // RecNo is mapped through FOrder, so a row in edit that the filter hides gives -1.
    return GridRow(FDataset.RecNo());
}

bool TDBGridModel::PostRow()
{
    if (EditingRow() < 0)
        return true;
    if (!FTouched) {
        // A row the user did not change: nothing to send (a new one goes away).
        CancelRow();
        return true;
    }
    // A dataset with an OnPostError handler has shown the error itself, so Guarded stays silent.
    // On failure FTouched stays set, so a later PostRow tries again.
    const bool posted = Guarded([this] { FDataset.Post(); }, bool(FDataset.OnPostError));
    if (posted)
        FTouched = false;
    return posted;
}

bool TDBGridModel::LeaveRow(int row)
{
    // Leaving any other row needs no post. For example, moving off grid row 3 while row 5 is in
    // edit returns true at once.
    return row != EditingRow() || PostRow();
}

void TDBGridModel::CancelRow()
{
    FDataset.Cancel();
    FTouched = false;
}

int TDBGridModel::AppendRow()
{
    // The pending row is posted first so that only one row is in edit; if that post fails, nothing
    // is appended.
    if (FReadOnly || !FCanInsert || !FDataset.Active() || !PostRow())
        return -1;
    if (!Guarded([this] { FDataset.Append(); }, false))
        return -1;
    return GridRow(FDataset.RecNo());
}

bool TDBGridModel::DeleteRow(int row)
{
    const int datasetRow = DatasetRow(row);
    if (FReadOnly || !FCanDelete || datasetRow < 0)
        return false;
    // The row being deleted is cancelled rather than posted, so its unsaved edits are never sent.
    // Another row in edit must post before the delete goes ahead.
    if (row == EditingRow())
        CancelRow();
    else if (!PostRow())
        return false;
    return Guarded(
        [this, datasetRow] {
            // Delete works on the record that MoveTo has just made current.
            FDataset.MoveTo(datasetRow);
            FDataset.Delete();
        },
        false);
}

QString TDBGridModel::DeleteRecordQuestion()
{
    return u"Delete record?"_s;
}

// One key must not lose a row without a word.
bool TDBGridModel::AskAndDeleteRow(int row)
{
    // Read-only mode and the row are checked before asking, so no question appears for a delete
    // that cannot happen; CanDelete is checked in DeleteRow.
    if (FReadOnly || DatasetRow(row) < 0 || !FPrompts.ConfirmOkCancel(DeleteRecordQuestion()))
        return false;
    return DeleteRow(row);
}

int TDBGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FOrder.size());
}

int TDBGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

QVariant TDBGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // CellLook is consulted for every role, display and check state included; an invalid result
    // passes the role on.
    if (CellLook) {
        const QVariant look = CellLook(index, role);
        if (look.isValid())
            return look;
    }
    // For the colour and font roles, an unset part of the style gives no value rather than falling
    // through to the cell value.
    if (RowStyle &&
        (role == Qt::ForegroundRole || role == Qt::BackgroundRole || role == Qt::FontRole))
        return StyleOf(DatasetRow(index.row()), role);
    return Value(index, role);
}

QVariant TDBGridModel::StyleOf(int datasetRow, int role) const
{
    if (datasetRow < 0)
        return {};
    const TRowStyle style = RowStyle(datasetRow);
    if (role == Qt::ForegroundRole && style.Text.isValid())
        return style.Text;
    if (role == Qt::BackgroundRole && style.Background.isValid())
        return style.Background;
    if (role == Qt::FontRole && style.StrikeOut) {
        QFont font;
        font.setStrikeOut(true);
        return font;
    }
    return {};
}

QVariant TDBGridModel::Value(const QModelIndex& index, int role) const
{
    const int field = FieldIndex(index.column());
    const int datasetRow = DatasetRow(index.row());
    if (field < 0 || datasetRow < 0)
        return {};
    const TValue& value = FDataset.Row(datasetRow).at(field);
    // Yes/no columns answer only CheckStateRole, so they show a box and no text.
    if (IsBoolean(index.column()))
        return role == Qt::CheckStateRole ? QVariant(value.AsBool() ? Qt::Checked : Qt::Unchecked)
                                          : QVariant();
    // Null cells show empty text and give editors an invalid value.
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || value.IsNull())
        return {};
    const QString& format = FColumns[index.column()].DateFormat;
    switch (FDataset.Columns().at(field).Type) {
    case TFieldType::Small:
    case TFieldType::Int:
        return static_cast<int>(value.AsInteger());
    case TFieldType::Float:
        // Money formatting applies to display only, so -1234.5 shows as -$1,234.50 but is edited
        // as -1234.5.
        if (role == Qt::DisplayRole && FColumns[index.column()].Money) {
            QLocale thousands = QLocale::c();
            // Resetting the options turns on the group separators that the C locale leaves off.
            thousands.setNumberOptions(QLocale::DefaultNumberOptions);
            const double amount = value.AsFloat();
            return QString((amount < 0 ? u"-$"_s : u"$"_s) +
                           thousands.toString(qAbs(amount), 'f', 2));
        }
        return value.AsFloat();
    case TFieldType::DateTime:
        // Day numbers are turned into text with the column's format for display, and for editing
        // into a QDate, QTime or QDateTime, depending on what the format shows.
        return role == Qt::DisplayRole
                   ? QVariant(DateNumber::ToDateTime(value.AsFloat()).toString(format))
                   : EditValue(DateNumber::ToDateTime(value.AsFloat()), format);
    default:
        return value.AsString();
    }
}

bool TDBGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    const bool boolean = IsBoolean(index.column());
    // Boolean cells take only CheckStateRole and other cells only EditRole, and each also needs
    // the matching flag from flags().
    if (!(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)) ||
        role != (boolean ? Qt::CheckStateRole : Qt::EditRole))
        return false;
    // Ticking a command box changes nothing in the dataset and starts no edit.
    if (boolean && FColumns[index.column()].CheckCommand) {
        emit CheckClicked(index, value.toInt() == Qt::Checked);
        return true;
    }
    const int datasetRow = DatasetRow(index.row());
    // Editing a grid row other than the one in edit posts the old row first; if that post fails,
    // the new value is dropped.
    if (EditingRow() >= 0 && EditingRow() != index.row() && !PostRow())
        return false;
    const QString fieldName = FieldName(index.column());
    const QString format = FColumns[index.column()].DateFormat;
    const bool assigned = Guarded(
        [&] {
            // The dataset moves only when needed, so a record already in edit is not left.
            if (FDataset.RecNo() != datasetRow)
                FDataset.MoveTo(datasetRow);
            FDataset.Edit();
            TDBField field = FDataset.FieldByName(fieldName);
            // Empty text sets the field to null. Date-time text goes through DaysOf, and an
            // unreadable date raises TDBError, so Guarded shows it and setData returns false.
            double days = 0;
            if (boolean)
                field.SetAsBoolean(value.toInt() == Qt::Checked);
            else if (value.isNull() || value.toString().isEmpty())
                field.Clear();
            else if (field.DataType() != TFieldType::DateTime)
                field.SetAsString(value.toString());
            else if (DaysOf(value, format, &days))
                field.SetAsDateTime(days);
            else
                throw TDBError(u"'%1' is not a valid date"_s.arg(value.toString()));
        },
        false);
    if (!assigned)
        return false;
    // Without this mark, PostRow would cancel the row as unchanged.
    FTouched = true;
    emit CellEdited(index);
    return true;
}

Qt::ItemFlags TDBGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags browse = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A cell is browse-only when the grid or its column is read only, its field is missing, or
    // CanEdit refuses it.
    if (FReadOnly || FColumns[index.column()].ReadOnly || FieldIndex(index.column()) < 0 ||
        (CanEdit && !CanEdit(index)))
        return browse;
    // Boolean cells are ticked in place rather than opened in an editor.
    return browse | (IsBoolean(index.column()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

QVariant TDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < FColumns.size())
        return FColumns[section].Caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool TDBGridModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || count != 1 || row != rowCount())
        return false;
    return AppendRow() >= 0;
}

bool TDBGridModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || count != 1)
        return false;
    // Deletes without asking; only AskAndDeleteRow shows the prompt.
    return DeleteRow(row);
}

bool TDBGridModel::submit()
{
    return PostRow();
}

void TDBGridModel::OnDataReset()
{
    beginResetModel();
    // The rows were replaced, so any pending-change mark is dropped, and the filter and sort are
    // applied again.
    FTouched = false;
    BuildOrder();
    endResetModel();
}

void TDBGridModel::OnRowChanged(int datasetRow)
{
    // The record count is compared with the count last seen to tell an insert, a delete and a
    // change apart. For example, going from 10 to 11 means datasetRow was inserted.
    const int count = FDataset.RecordCount();
    const int known = FKnownRows;
    FKnownRows = count;
    if (count > known) {
        // Stored dataset rows at or after the insert point move up by one before the new row joins
        // the grid, even when it would not match the filter.
        for (int& row : FOrder)
            if (row >= datasetRow)
                ++row;
        const int at = static_cast<int>(FOrder.size());
        beginInsertRows({}, at, at);
        FOrder.append(datasetRow);
        endInsertRows();
    } else if (count < known) {
        // The row leaves the grid if it was shown, and later dataset indexes then move down by
        // one; for example, deleting dataset row 4 turns a stored 7 into 6.
        const int at = GridRow(datasetRow);
        if (at >= 0) {
            beginRemoveRows({}, at, at);
            FOrder.removeAt(at);
            endRemoveRows();
        }
        for (int& row : FOrder)
            if (row > datasetRow)
                --row;
    } else if (const int at = GridRow(datasetRow); at >= 0 && !FColumns.isEmpty()) {
        // With the same count the row changed in place, so its whole grid row repaints; a row that
        // is not shown is skipped.
        emit dataChanged(index(at, 0), index(at, columnCount() - 1));
    }
}

void TDBGridModel::BuildOrder()
{
    FOrder.clear();
    // An inactive dataset gives an empty grid.
    const int count = FDataset.Active() ? FDataset.RecordCount() : 0;
    // Kept in step here so that OnRowChanged compares against the rebuilt state.
    FKnownRows = count;
    for (int row = 0; row < count; ++row)
        if (Matches(row))
            FOrder.append(row);
    // A sort column outside the current columns, or one whose field is missing, leaves the
    // dataset's order.
    const int field =
        FSortColumn >= 0 && FSortColumn < FColumns.size() ? FieldIndex(FSortColumn) : -1;
    if (field < 0)
        return;
    const bool descending = FSortOrder == Qt::DescendingOrder;
    // stable_sort keeps dataset order among equal values. Descending order swaps the arguments
    // rather than negating the result, so equal values keep that order too.
    std::stable_sort(FOrder.begin(), FOrder.end(), [this, field, descending](int a, int b) {
        const TValue& first = FDataset.Row(a).at(field);
        const TValue& second = FDataset.Row(b).at(field);
        return descending ? Less(second, first) : Less(first, second);
    });
}

int TDBGridModel::FieldIndex(int column) const
{
    // Resolved by name on each call, so a column may name a field the dataset lacks and get -1.
    return FDataset.Active() ? FDataset.FieldIndex(FColumns[column].FieldName) : -1;
}

bool TDBGridModel::IsBoolean(int column) const
{
    const int field = FieldIndex(column);
    return field >= 0 && FDataset.Columns().at(field).Type == TFieldType::Bool;
}

bool TDBGridModel::Guarded(const std::function<void()>& operation, bool reportedByDataset)
{
    // Only TDBError is caught; any other exception passes on to the caller.
    try {
        operation();
        return true;
    } catch (const TDBError& error) {
        if (!reportedByDataset)
            FPrompts.Error(error.Message());
        return false;
    }
}
