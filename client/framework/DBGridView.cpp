/*
 * Connects a table view to a TDBGridModel so that a row is posted by the model's LeaveRow when the
 * current cell moves to another row, in place of the selection model's usual submit link; a
 * refused post puts the current cell back on that row. A private delegate picks each cell's editor
 * from its column: a drop-down over a lookup dataset, a plain line edit for doubles, a calendar
 * date edit in the column's format, or the default. Header clicks and the header's context menu
 * drive sorting and column visibility through the model. SaveLayout and RestoreLayout turn column
 * order, widths, visibility and sort into compact JSON keyed by field name.
 */
#include "client/framework/DBGridView.h"

#include "client/framework/DBGridModel.h"

#include "client/data/DBQuery.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

using namespace Qt::Literals::StringLiterals;

namespace {

// The drop-down of a lookup column: key and text of every row of the lookup dataset, without
// a header; the box shows the key. Delete empties it.
class TLookupBox : public QComboBox {
public:
    // The model has two columns, key then text; the box shows model column 0, so the key. The list
    // stays empty when the dataset is inactive or has no key field, and a missing text field
    // leaves the text column blank.
    TLookupBox(const TDBGridLookup& lookup, QWidget* parent)
        : QComboBox(parent)
    {
        auto* rows = new QStandardItemModel(0, 2, this);
        TDBQuery& dataset = *lookup.Dataset;
        const int key = dataset.FieldIndex(lookup.KeyField);
        const int text = dataset.FieldIndex(lookup.TextField);
        for (int row = 0; dataset.Active() && key >= 0 && row < dataset.RecordCount(); ++row) {
            const TRow& values = dataset.Row(row);
            rows->appendRow(
                {new QStandardItem(values.at(key).AsString()),
                 new QStandardItem(text >= 0 ? values.at(text).AsString() : QString())});
        }
        setModel(rows);
        auto* list = new QTableView(this);
        list->horizontalHeader()->hide();
        list->verticalHeader()->hide();
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setShowGrid(false);
        list->horizontalHeader()->setStretchLastSection(true);
        setView(list);
        // Sized after setView so that column 0 fits the keys and the stretched last column takes
        // the rest of the width.
        list->resizeColumnToContents(0);
        list->setMinimumWidth(320);
        setMaxVisibleItems(15);
        setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }

    // An index of -1, left by Delete or by a key that was not found, reads as an empty key.
    QString Key() const { return currentIndex() < 0 ? QString() : currentText(); }
    // MatchFixedString compares without case; a key not in the list gives -1, so the box then
    // shows nothing.
    void SetKey(const QString& key) { setCurrentIndex(findText(key, Qt::MatchFixedString)); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Only a bare Delete empties the box; Delete with any modifier goes to the combo box as
        // usual.
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
            setCurrentIndex(-1);
            event->accept();
            return;
        }
        QComboBox::keyPressEvent(event);
    }
};

// Numbers with decimals are typed as text, so that no digits are lost to a spin box's fixed
// decimals; dates are picked in the column's format; lookup columns get their drop-down.
class TCellDelegate : public QStyledItemDelegate {
public:
    explicit TCellDelegate(TDBGridView* view)
        : QStyledItemDelegate(view)
        , FView(view)
    {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        // The index must come from a TDBGridModel; the column list is indexed by model column.
        const auto* model = qobject_cast<const TDBGridModel*>(index.model());
        const TDBGridColumn& column = model->Columns().at(index.column());
        if (column.Lookup.Dataset) {
            auto* box = new TLookupBox(column.Lookup, parent);
            // A persistent index follows its row if rows are inserted or removed before the list
            // is closed, and it turns invalid if its row goes.
            const QPersistentModelIndex cell(index);
            // Picking from the list closes it: the value goes to the row at once.
            connect(box, &QComboBox::activated, this, [this, box, cell] {
                // createEditor is const, but emitting a signal needs a non-const object.
                auto* self = const_cast<TCellDelegate*>(this);
                // The value is committed before the editor is closed, so it reaches the model
                // first.
                emit self->commitData(box);
                emit self->closeEditor(box, QAbstractItemDelegate::NoHint);
                if (cell.isValid())
                    emit FView->LookupClosed(cell);
            });
            return box;
        }
        // The editor follows the type of the cell's current value in the edit role, not a type
        // declared for the column.
        switch (index.data(Qt::EditRole).typeId()) {
        case QMetaType::Double:
            return new QLineEdit(parent);
        case QMetaType::QDate: {
            auto* editor = new QDateEdit(parent);
            editor->setDisplayFormat(column.DateFormat);
            editor->setCalendarPopup(true);
            return editor;
        }
        default:
            return QStyledItemDelegate::createEditor(parent, option, index);
        }
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // TLookupBox has no Q_OBJECT, so qobject_cast cannot tell it apart from a plain QComboBox;
        // dynamic_cast can.
        if (auto* box = dynamic_cast<TLookupBox*>(editor))
            box->SetKey(index.data(Qt::EditRole).toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        if (auto* box = dynamic_cast<TLookupBox*>(editor)) {
            // setData runs only when the picked key differs from the cell's, so closing the list
            // on the same key writes nothing.
            if (box->Key() != index.data(Qt::EditRole).toString())
                model->setData(index, box->Key(), Qt::EditRole);
        } else {
            QStyledItemDelegate::setModelData(editor, model, index);
        }
    }

private:
    // The view that emits LookupClosed; it is also the delegate's parent.
    TDBGridView* FView;
};

} // namespace

// Selection is one cell at a time, and typing any key starts editing. Sorting goes through
// SortOnHeader and the model, not through QTableView's own sorting.
TDBGridView::TDBGridView(QWidget* parent)
    : QTableView(parent)
{
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new TCellDelegate(this));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    QHeaderView* header = horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, &TDBGridView::ShowColumnMenu);
    connect(header, &QHeaderView::sectionClicked, this, &TDBGridView::SortOnHeader);
}

// Q_ASSERT checks only in debug builds; a model of another class leaves FModel null, which turns
// off sorting, posting keys, the column menu and layouts.
void TDBGridView::setModel(QAbstractItemModel* model)
{
    FModel = qobject_cast<TDBGridModel*>(model);
    Q_ASSERT(FModel || !model);
    QTableView::setModel(model);
    // Runs after the base class has set up the new model and selection model, so the disconnect
    // acts on the objects now in use.
    StopSubmitOnRowChange();
    if (FModel) {
        connect(FModel, &QAbstractItemModel::modelReset, this, &TDBGridView::ShowSortIndicator);
        connect(FModel, &TDBGridModel::ColumnsChanged, this, &TDBGridView::ApplyHiddenColumns);
    }
    // Applied at once, because the model may already carry a sort and hidden columns before any
    // signal arrives.
    ShowSortIndicator();
    ApplyHiddenColumns();
}

// Sets every column to the model's Hidden flag, so a ColumnsChanged undoes columns shown or hidden
// through the menu.
void TDBGridView::ApplyHiddenColumns()
{
    for (int column = 0; FModel && column < FModel->columnCount(); ++column)
        setColumnHidden(column, FModel->Columns().at(column).Hidden);
}

void TDBGridView::FillColumnMenu(QMenu& menu)
{
    // Entries follow model order, not the order on screen. Each lambda keeps its model column, so
    // a moved column is still toggled correctly.
    for (int column = 0; FModel && column < FModel->columnCount(); ++column) {
        QAction* action = menu.addAction(FModel->headerData(column, Qt::Horizontal).toString());
        action->setCheckable(true);
        action->setChecked(!isColumnHidden(column));
        connect(action, &QAction::toggled, this,
                [this, column](bool shown) { setColumnHidden(column, !shown); });
    }
}

void TDBGridView::ShowColumnMenu(const QPoint& at)
{
    QMenu menu(this);
    FillColumnMenu(menu);
    menu.exec(horizontalHeader()->mapToGlobal(at));
}

void TDBGridView::SortOnHeader(int column)
{
    if (!FModel)
        return;
    // Example: sorted ascending on column 1, a click on 3 sorts 3 ascending, a second click on 3
    // sorts it descending, and a third sorts it ascending again.
    const bool again = FModel->SortColumn() == column;
    const Qt::SortOrder order = again && FModel->SortOrder() == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    FModel->SetSortColumn(column, order);
}

// Example result:
// {"columns":[{"field":"Name","position":0,"width":120,"hidden":false}],"sortField":"Name","descending":true}.
// Position is the column's visual index, while width and hidden are read by model column. With no
// grid model this gives {"columns":[]}.
QString TDBGridView::SaveLayout() const
{
    QJsonArray columns;
    const QHeaderView* header = horizontalHeader();
    for (int column = 0; FModel && column < FModel->columnCount(); ++column)
        columns.append(QJsonObject{{u"field"_s, FModel->FieldName(column)},
                                   {u"position"_s, header->visualIndex(column)},
                                   {u"width"_s, header->sectionSize(column)},
                                   {u"hidden"_s, isColumnHidden(column)}});
    QJsonObject layout{{u"columns"_s, columns}};
    if (FModel && FModel->SortColumn() >= 0) {
        layout.insert(u"sortField"_s, FModel->FieldName(FModel->SortColumn()));
        layout.insert(u"descending"_s, FModel->SortOrder() == Qt::DescendingOrder);
    }
    return QString::fromUtf8(QJsonDocument(layout).toJson(QJsonDocument::Compact));
}

void TDBGridView::RestoreLayout(const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Text that does not parse yields a null document, which is not an object, so nothing changes.
    if (!FModel || !document.isObject())
        return;
    const QJsonObject layout = document.object();
    QHeaderView* header = horizontalHeader();
    // Placed in the order of their stored positions, so each move lands where it was saved.
    QList<QJsonObject> columns;
    for (const QJsonValue& value : layout.value(u"columns"_s).toArray())
        columns.append(value.toObject());
    // Example: in a grid showing A,B, stored positions A=1 and B=0. B is moved to 0 first, giving
    // B,A, and A is then already at 1.
    std::sort(columns.begin(), columns.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value(u"position"_s).toInt() < b.value(u"position"_s).toInt();
    });
    for (const QJsonObject& stored : columns) {
        const int column = FModel->ColumnOf(stored.value(u"field"_s).toString());
        // Fields the model no longer has are skipped.
        if (column < 0)
            continue;
        // A missing position reads as -1, and a position past the header's end is ignored, so that
        // column stays where it is.
        const int position = stored.value(u"position"_s).toInt(-1);
        if (position >= 0 && position < header->count())
            header->moveSection(header->visualIndex(column), position);
        // A missing or zero width keeps the current width.
        if (const int width = stored.value(u"width"_s).toInt(); width > 0)
            header->resizeSection(column, width);
        // A missing "hidden" key reads as false, so the column is shown.
        setColumnHidden(column, stored.value(u"hidden"_s).toBool());
    }
    // Without a stored sort field, any sort the model had is cleared.
    if (layout.contains(u"sortField"_s))
        FModel->SetSortColumn(FModel->ColumnOf(layout.value(u"sortField"_s).toString()),
                              layout.value(u"descending"_s).toBool() ? Qt::DescendingOrder
                                                                     : Qt::AscendingOrder);
    else
        FModel->SetSortColumn(-1);
}

void TDBGridView::setSelectionModel(QItemSelectionModel* selectionModel)
{
    QTableView::setSelectionModel(selectionModel);
    // A new selection model needs the same disconnect as a new model.
    StopSubmitOnRowChange();
}

// Needs both objects; when no such connection exists, disconnect does nothing.
void TDBGridView::StopSubmitOnRowChange()
{
    // Rows are posted by currentChanged, which can keep the user on a refused row.
    if (selectionModel() && model())
        disconnect(selectionModel(), SIGNAL(currentRowChanged(QModelIndex, QModelIndex)), model(),
                   SLOT(submit()));
}

bool TDBGridView::AppendRow()
{
    if (!FModel)
        return false;
    const int row = FModel->AppendRow();
    // A negative row means the model added none.
    if (row < 0)
        return false;
    // Making the new cell current goes through currentChanged, so the row that was current before
    // is left, and posted, first.
    setCurrentIndex(FModel->index(row, 0));
    return true;
}

bool TDBGridView::DeleteCurrentRow()
{
    // Short-circuits: with no model or no current cell, DeleteRow is never called.
    return FModel && currentIndex().isValid() && FModel->DeleteRow(currentIndex().row());
}

void TDBGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Moving between cells of the same row posts nothing.
    const bool rowLeft = previous.isValid() && current.row() != previous.row();
    // Set only while the base class runs, so that an editor it closes hands over its value without
    // submitting (see closeEditor).
    FChangingRow = rowLeft;
    QTableView::currentChanged(current, previous);
    FChangingRow = false;
    if (!rowLeft || !FModel || FModel->LeaveRow(previous.row()))
        return;
    // The row could not be posted: the user stays on it to correct or cancel it.
    selectionModel()->setCurrentIndex(previous, QItemSelectionModel::ClearAndSelect);
}

void TDBGridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Leaving the row posts it once the view has moved; the editor only hands its value over.
    if (FChangingRow && hint == QAbstractItemDelegate::SubmitModelCache)
        hint = QAbstractItemDelegate::NoHint;
    QTableView::closeEditor(editor, hint);
}

void TDBGridView::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+Delete is taken only when no editor is open; the row is deleted only after the model
    // has asked.
    if (FModel && state() != QAbstractItemView::EditingState && event->key() == Qt::Key_Delete &&
        event->modifiers() == Qt::ControlModifier) {
        if (currentIndex().isValid())
            FModel->AskAndDeleteRow(currentIndex().row());
        event->accept();
        return;
    }
    // Any modifier other than Keypad passes the key on, so keypad Enter posts but Shift+Enter does
    // not. While editing, the editor's own keys come first.
    if (!FModel || state() == QAbstractItemView::EditingState ||
        event->modifiers() & ~Qt::KeypadModifier) {
        QTableView::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        FModel->PostRow();
        break;
    case Qt::Key_Escape:
        FModel->CancelRow();
        break;
    case Qt::Key_Insert:
        AppendRow();
        break;
    // Other keys keep QTableView's handling, including navigation and starting an edit.
    default:
        QTableView::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TDBGridView::ShowSortIndicator()
{
    // With no grid model, the indicator is hidden and set on column -1.
    const int column = FModel ? FModel->SortColumn() : -1;
    horizontalHeader()->setSortIndicatorShown(column >= 0);
    horizontalHeader()->setSortIndicator(column, FModel ? FModel->SortOrder() : Qt::AscendingOrder);
}
