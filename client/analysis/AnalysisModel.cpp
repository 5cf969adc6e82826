/*
 * Holds the archived job rows of an analysis and presents them through two Qt models.
 * TAnalysisJobs keeps the columns and rows and indexes row positions by upper-cased customer id.
 * TCustomerSelectionModel is a two-level tree: one top row per customer with a check column, and
 * under each customer that has jobs a single detail child that hosts that customer's job grid and
 * takes its height from DetailHeight. TJobModel is a table over one customer's subset of job rows.
 * It shows the configured job columns first and then every remaining field, starting in arrival
 * order. Both models keep persistent indexes valid across sorting.
 */
#include "client/analysis/AnalysisModel.h"

#include "client/analysis/AnalysisData.h"

#include <QBrush>
#include <QSize>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
// Nulls first, then by value; text without regard to case.
bool Less(const TValue& a, const TValue& b)
{
    // Two nulls compare equal, so a stable sort leaves their order unchanged; a single null always
    // sorts before a value.
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && !b.IsNull();
    // The way of comparing is chosen by the left value's type only: text and memo ignore case, so
    // "abc" comes before "ABD", and every other type compares by AsFloat.
    switch (a.Type()) {
    case TFieldType::Text:
    case TFieldType::Memo:
        return a.AsString().compare(b.AsString(), Qt::CaseInsensitive) < 0;
    default:
        return a.AsFloat() < b.AsFloat();
    }
}

// Decides only the right alignment of job cells.
bool IsNumber(const TValue& value)
{
    return value.Type() == TFieldType::Int || value.Type() == TFieldType::Small ||
           value.Type() == TFieldType::Float;
}
} // namespace

// Replaces both lists and rebuilds the customer index; with no CustomerID column the index stays
// empty and RowsOf finds nothing for any id.
void TAnalysisJobs::Reset(QList<TColumn> columns, QList<TRow> rows)
{
    FColumns = std::move(columns);
    FRows = std::move(rows);
    FByCustomer.clear();
    // Each list holds row positions in FRows order, keyed upper-case so "abc1" and "ABC1" share
    // one list.
    const int customer = FieldIndex(u"CustomerID"_s);
    for (int row = 0; customer >= 0 && row < FRows.size(); ++row)
        FByCustomer[FRows.at(row).at(customer).AsString().toUpper()].append(row);
}

// Linear, case-insensitive search; the first match wins, and -1 means the field is absent.
int TAnalysisJobs::FieldIndex(const QString& name) const
{
    for (int i = 0; i < FColumns.size(); ++i)
        if (FColumns.at(i).Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TValue TAnalysisJobs::Value(int row, const QString& field) const
{
    const int index = FieldIndex(field);
    // An unknown field yields a default-constructed TValue rather than failing.
    return index < 0 ? TValue() : FRows.at(row).value(index);
}

QList<int> TAnalysisJobs::RowsOf(const QString& customerId) const
{
    // Customer ids compare without regard to case, as the database does.
    return FByCustomer.value(customerId.toUpper());
}

TCustomerSelectionModel::TCustomerSelectionModel(QObject* parent)
    : QAbstractItemModel(parent)
{}

// TableOrder records each row's load position and serves as its lasting identity, which detail
// indexes and sort use to find a customer after rows move.
void TCustomerSelectionModel::Reset(QList<TCustomerSelectionRow> rows,
                                    QHash<QString, int> jobCounts)
{
    beginResetModel();
    FRows = std::move(rows);
    for (int i = 0; i < FRows.size(); ++i)
        FRows[i].TableOrder = i;
    FJobCounts.clear();
    for (auto it = jobCounts.cbegin(); it != jobCounts.cend(); ++it)
        FJobCounts.insert(it.key().toUpper(), it.value());
    // Footers stay blank until the first Reset.
    FOpen = true;
    endResetModel();
}

void TCustomerSelectionModel::SetSelected(int row, bool selected)
{
    // An unchanged state emits no dataChanged.
    if (FRows[row].Selected == selected)
        return;
    FRows[row].Selected = selected;
    const QModelIndex cell = index(row, ColSelect);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
}

int TCustomerSelectionModel::JobCount(int row) const
{
    // A customer missing from the counts has 0 jobs.
    return FJobCounts.value(FRows.at(row).CustomerID.toUpper());
}

TValue TCustomerSelectionModel::Value(int row, int column) const
{
    const TCustomerSelectionRow& customer = FRows.at(row);
    switch (column) {
    case ColID:
        // Empty text becomes a typed null, so it sorts first and displays blank.
        return customer.CustomerID.isEmpty() ? TValue::Null(TFieldType::Text)
                                             : TValue::Text(customer.CustomerID);
    case ColCustomer:
        return customer.CustomerName.isEmpty() ? TValue::Null(TFieldType::Text)
                                               : TValue::Text(customer.CustomerName);
    case ColTotalCharge:
        return customer.TotalCharge;
    case ColTotalRedemption:
        return customer.TotalRedemption;
    case ColSelect:
        return TValue::Bool(customer.Selected);
    default:
        return {};
    }
}

double TCustomerSelectionModel::Sum(int column) const
{
    // Null totals are skipped rather than counted as zero.
    double sum = 0;
    for (int row = 0; row < FRows.size(); ++row)
        if (const TValue value = Value(row, column); !value.IsNull())
            sum += value.AsFloat();
    return sum;
}

QString TCustomerSelectionModel::FooterText(int column) const
{
    // Only the two money columns get a footer.
    if (!FOpen || (column != ColTotalCharge && column != ColTotalRedemption))
        return {};
    return Analysis::MoneyText(Sum(column));
}

// Gives the one detail child at (0,0), with internal id TableOrder + 1, because id 0 marks
// customer rows; the customer loaded third (TableOrder 2) gets id 3. A customer with no jobs has
// no detail.
QModelIndex TCustomerSelectionModel::DetailIndex(int customerRow) const
{
    if (customerRow < 0 || customerRow >= FRows.size() || JobCount(customerRow) == 0)
        return {};
    return createIndex(0, 0, quintptr(FRows.at(customerRow).TableOrder + 1));
}

QModelIndex TCustomerSelectionModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    if (parent.isValid())
        return DetailIndex(parent.row());
    return createIndex(row, column, quintptr(0));
}

QModelIndex TCustomerSelectionModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || !IsDetail(child))
        return {};
    // Searches by TableOrder, since sorting may have moved the customer away from its load
    // position.
    const int order = int(child.internalId()) - 1;
    for (int row = 0; row < FRows.size(); ++row)
        if (FRows.at(row).TableOrder == order)
            return createIndex(row, 0, quintptr(0));
    return {};
}

int TCustomerSelectionModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(FRows.size());
    // Detail rows and columns other than the first have no children; a customer has exactly one
    // child only when it has jobs.
    if (IsDetail(parent) || parent.column() != 0)
        return 0;
    return JobCount(parent.row()) > 0 ? 1 : 0;
}

int TCustomerSelectionModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

QVariant TCustomerSelectionModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (IsDetail(index)) {
        // The detail row's height comes from the DetailHeight callback, given the customer's
        // current row; without the callback it gives no size hint.
        if (role == Qt::SizeHintRole && DetailHeight && parent(index).isValid())
            return QSize(0, DetailHeight(parent(index).row()));
        return {};
    }
    const int column = index.column();
    // The Select column carries only a check state and no text.
    if (column == ColSelect) {
        if (role == Qt::CheckStateRole)
            return FRows.at(index.row()).Selected ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    const TValue value = Value(index.row(), column);
    const bool money = column == ColTotalCharge || column == ColTotalRedemption;
    switch (role) {
    case Qt::DisplayRole:
        if (value.IsNull())
            return QString();
        // Money columns are formatted with MoneyText and right-aligned; other columns use their
        // plain text.
        return money ? Analysis::MoneyText(value.AsFloat()) : value.AsString();
    case Qt::TextAlignmentRole:
        return money ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return {};
    }
}

bool TCustomerSelectionModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the checkbox of a customer row is editable; any state other than Qt::Checked, including
    // partially checked, clears the mark.
    if (!index.isValid() || IsDetail(index) || index.column() != ColSelect ||
        role != Qt::CheckStateRole)
        return false;
    SetSelected(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags TCustomerSelectionModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Detail rows are enabled but not selectable, so clicks land in the embedded grid.
    if (IsDetail(index))
        return Qt::ItemIsEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == ColSelect)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant TCustomerSelectionModel::headerData(int section, Qt::Orientation orientation,
                                             int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList captions{u"ID"_s, u"Customer"_s, u"Total Charge"_s,
                                      u"Total Redemption"_s, u"Select"_s};
    // A section out of range gets an empty caption.
    return captions.value(section);
}

void TCustomerSelectionModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    // The sort is stable, so ties keep their previous order; descending swaps the arguments
    // instead of negating, which puts nulls last.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QList<TCustomerSelectionRow> before = FRows;
    std::stable_sort(FRows.begin(), FRows.end(), [&](const auto& a, const auto& b) {
        auto valueOf = [&](const TCustomerSelectionRow& r) {
            switch (column) {
            case ColID:
                return TValue::Text(r.CustomerID);
            case ColCustomer:
                return TValue::Text(r.CustomerName);
            case ColTotalCharge:
                return r.TotalCharge;
            case ColTotalRedemption:
                return r.TotalRedemption;
            default:
                // The Select column sorts marked customers as 1 and unmarked ones as 0.
                return TValue::Float(r.Selected ? 1 : 0);
            }
        };
        return order == Qt::AscendingOrder ? Less(valueOf(a), valueOf(b))
                                           : Less(valueOf(b), valueOf(a));
    });
    // Customer indexes are remapped through TableOrder, taken from the snapshot before sorting;
    // detail indexes stay as they are, because their id follows the customer and not its row.
    QHash<int, int> rowOfOrder;
    for (int row = 0; row < FRows.size(); ++row)
        rowOfOrder.insert(FRows.at(row).TableOrder, row);
    const QModelIndexList old = persistentIndexList();
    QModelIndexList moved;
    for (const QModelIndex& index : old) {
        if (IsDetail(index))
            moved << index; // keyed by the customer, not by its place
        else
            moved << createIndex(rowOfOrder.value(before.at(index.row()).TableOrder),
                                 index.column(), quintptr(0));
    }
    changePersistentIndexList(old, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// FFields maps each view column to a field index: the configured JobColumns first, -1 where a
// field is absent, then every unused field. For fields [A,B,C] and JobColumns [C,X], FFields is
// [2,-1,0,1].
TJobModel::TJobModel(const TAnalysisJobs& jobs, QList<int> rows, QObject* parent)
    : QAbstractTableModel(parent)
    , FJobs(jobs)
    , FRows(std::move(rows))
{
    QList<bool> used(jobs.Columns().size(), false);
    for (const Analysis::TJobColumn& column : Analysis::JobColumns()) {
        const int field = jobs.FieldIndex(column.Field);
        FFields << field;
        if (field >= 0)
            used[field] = true;
    }
    for (int field = 0; field < used.size(); ++field)
        if (!used.at(field))
            FFields << field;
    // Jobs start out ordered by DateIn and then TimeIn.
    SortByArrival();
}

int TJobModel::VisibleColumns()
{
    return int(Analysis::JobColumns().size());
}

QString TJobModel::FieldName(int column) const
{
    // Configured columns report their configured name even when the field is absent.
    if (column < VisibleColumns())
        return Analysis::JobColumns().at(column).Field;
    return FJobs.Columns().at(FFields.at(column)).Name;
}

TValue TJobModel::Value(int row, int column) const
{
    const int field = FFields.value(column, -1);
    // FRows holds positions into the job rows, and a -1 field gives an empty value.
    return field < 0 ? TValue() : FJobs.Rows().at(FRows.at(row)).value(field);
}

TValue TJobModel::Value(int row, const QString& field) const
{
    return FJobs.Value(FRows.at(row), field);
}

int TJobModel::Zones(int row) const
{
    const TValue zones = Value(row, u"Zones"_s);
    // A null Zones value counts as 0.
    return zones.IsNull() ? 0 : int(zones.AsInteger());
}

QString TJobModel::FooterText(int column) const
{
    const QString field = FieldName(column);
    // The JobRef column's footer counts the jobs, as "12 Jobs"; the Charge and Redemption footers
    // sum their non-null values.
    if (field == u"JobRef"_s)
        return u"%1 Jobs"_s.arg(FRows.size());
    if (field != u"Charge"_s && field != u"Redemption"_s)
        return {};
    double sum = 0;
    for (int row = 0; row < FRows.size(); ++row)
        if (const TValue value = Value(row, column); !value.IsNull())
            sum += value.AsFloat();
    return Analysis::MoneyText(sum);
}

int TJobModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FRows.size());
}

int TJobModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FFields.size());
}

QVariant TJobModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const TValue value = Value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        // Float values show as money text, and null floats show as blank.
        if (value.Type() == TFieldType::Float)
            return value.IsNull() ? QString() : Analysis::MoneyText(value.AsFloat());
        return Analysis::ValueText(value);
    case Qt::ForegroundRole:
        // The whole row takes the colour for its Zones value, or the default colour when that
        // colour is invalid.
        if (const QColor colour = Analysis::ZonesColour(Zones(index.row())); colour.isValid())
            return QBrush(colour);
        return {};
    case Qt::TextAlignmentRole:
        return IsNumber(value) ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return {};
    }
}

QVariant TJobModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section < VisibleColumns())
        return Analysis::JobColumns().at(section).Caption;
    return FieldName(section);
}

void TJobModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QList<int> before = FRows;
    const int field = FFields.at(column);
    // Comparison uses the raw field; for an absent field (-1) all values compare equal, so the
    // order is unchanged.
    std::stable_sort(FRows.begin(), FRows.end(), [&](int a, int b) {
        const TValue x = field < 0 ? TValue() : FJobs.Rows().at(a).value(field);
        const TValue y = field < 0 ? TValue() : FJobs.Rows().at(b).value(field);
        return order == Qt::AscendingOrder ? Less(x, y) : Less(y, x);
    });
    QModelIndexList old = persistentIndexList();
    QModelIndexList moved;
    for (const QModelIndex& index : old)
        moved << createIndex(int(FRows.indexOf(before.at(index.row()))), index.column());
    changePersistentIndexList(old, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TJobModel::SortByArrival()
{
    // Time breaks ties of date; when a column is missing it drops out of the comparison, and with
    // both missing the order stays as given.
    const int dateIn = FJobs.FieldIndex(u"DateIn"_s);
    const int timeIn = FJobs.FieldIndex(u"TimeIn"_s);
    emit layoutAboutToBeChanged();
    std::stable_sort(FRows.begin(), FRows.end(), [&](int a, int b) {
        const TRow& x = FJobs.Rows().at(a);
        const TRow& y = FJobs.Rows().at(b);
        if (dateIn >= 0 && Less(x.value(dateIn), y.value(dateIn)))
            return true;
        if (dateIn >= 0 && Less(y.value(dateIn), x.value(dateIn)))
            return false;
        return timeIn >= 0 && Less(x.value(timeIn), y.value(timeIn));
    });
    emit layoutChanged();
}
