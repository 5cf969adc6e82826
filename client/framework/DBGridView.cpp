#include "client/framework/DBGridView.h"

#include "client/framework/DBGridModel.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace {

// Numbers with decimals are typed as text, so that no digits are lost to a spin box's fixed
// decimals; dates are picked in the column's format.
class TCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        const auto* model = qobject_cast<const TDBGridModel*>(index.model());
        switch (index.data(Qt::EditRole).typeId()) {
        case QMetaType::Double:
            return new QLineEdit(parent);
        case QMetaType::QDate: {
            auto* editor = new QDateEdit(parent);
            editor->setDisplayFormat(model->Columns().at(index.column()).DateFormat);
            editor->setCalendarPopup(true);
            return editor;
        }
        default:
            return QStyledItemDelegate::createEditor(parent, option, index);
        }
    }
};

} // namespace

TDBGridView::TDBGridView(QWidget* parent)
    : QTableView(parent)
{
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new TCellDelegate(this));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
}

void TDBGridView::setModel(QAbstractItemModel* model)
{
    FModel = qobject_cast<TDBGridModel*>(model);
    Q_ASSERT(FModel || !model);
    QTableView::setModel(model);
    StopSubmitOnRowChange();
    if (FModel)
        connect(FModel, &QAbstractItemModel::modelReset, this, &TDBGridView::ShowSortIndicator);
    ShowSortIndicator();
}

void TDBGridView::setSelectionModel(QItemSelectionModel* selectionModel)
{
    QTableView::setSelectionModel(selectionModel);
    StopSubmitOnRowChange();
}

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
    if (row < 0)
        return false;
    setCurrentIndex(FModel->index(row, 0));
    return true;
}

bool TDBGridView::DeleteCurrentRow()
{
    return FModel && currentIndex().isValid() && FModel->DeleteRow(currentIndex().row());
}

void TDBGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    const bool rowLeft = previous.isValid() && current.row() != previous.row();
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
    if (FModel && state() != QAbstractItemView::EditingState && event->key() == Qt::Key_Delete &&
        event->modifiers() == Qt::ControlModifier) {
        if (currentIndex().isValid())
            FModel->AskAndDeleteRow(currentIndex().row());
        event->accept();
        return;
    }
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
    default:
        QTableView::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TDBGridView::ShowSortIndicator()
{
    const int column = FModel ? FModel->SortColumn() : -1;
    horizontalHeader()->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        horizontalHeader()->setSortIndicator(column, FModel->SortOrder());
}
