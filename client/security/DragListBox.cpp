/*
 * Implements the account-name list box's drag and drop. A press records the button and position, a
 * far enough move starts the drag, and a release disarms it. The drag carries the selected names
 * as newline-joined text under MimeType. On the drop side only that format is accepted, and
 * Dropped is emitted without reading the data.
 */
#include "client/security/DragListBox.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

using namespace Qt::Literals::StringLiterals;

const QString TDragListBox::MimeType = u"application/x-kivo-account-names"_s;

TDragListBox::TDragListBox(QWidget* parent)
    : QListWidget(parent)
{
    // Extended selection lets several names be dragged at once. Sorting keeps the rows
    // alphabetical, so SelectedNames returns the names in sorted order.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSortingEnabled(true);
    setAcceptDrops(true);
    // Drops land on the viewport, so it must accept them as well as the widget.
    viewport()->setAcceptDrops(true);
}

QStringList TDragListBox::SelectedNames() const
{
    QStringList names;
    for (int row = 0; row < count(); ++row) {
        if (item(row)->isSelected())
            names.append(item(row)->text());
    }
    return names;
}

QMimeData* TDragListBox::DragData() const
{
    auto* data = new QMimeData;
    // For example, "Admins" and "Sales" selected travel as the UTF-8 bytes of "Admins\nSales".
    data->setData(MimeType, SelectedNames().join(u'\n').toUtf8());
    return data;
}

void TDragListBox::mousePressEvent(QMouseEvent* event)
{
    // The base handles the press first, so a click on an unselected row selects it before any drag
    // can start.
    QListWidget::mousePressEvent(event);
    FPressed = event->button() == Qt::LeftButton;
    FPressPos = event->position().toPoint();
}

void TDragListBox::mouseMoveEvent(QMouseEvent* event)
{
    const bool dragging = FPressed && (event->buttons() & Qt::LeftButton) &&
                          !selectedItems().isEmpty() &&
                          (event->position().toPoint() - FPressPos).manhattanLength() >=
                              QApplication::startDragDistance();
    if (!dragging) {
        QListWidget::mouseMoveEvent(event);
        return;
    }
    // The drag is disarmed before it starts, so moves after the drag ends cannot begin a second
    // drag without a fresh press.
    FPressed = false;
    StartDrag();
}

void TDragListBox::mouseReleaseEvent(QMouseEvent* event)
{
    FPressed = false;
    QListWidget::mouseReleaseEvent(event);
}

void TDragListBox::StartDrag()
{
    // DragStarted is emitted before exec, because exec blocks in its own event loop until the drop
    // or the cancel.
    emit DragStarted();
    auto* drag = new QDrag(this);
    drag->setMimeData(DragData());
    // Only a copy is offered, so the drag itself never removes names from this list.
    drag->exec(Qt::CopyAction);
}

void TDragListBox::dragEnterEvent(QDragEnterEvent* event)
{
    // The drag must be accepted on entry for the move and drop events to arrive at all.
    if (event->mimeData()->hasFormat(MimeType))
        event->acceptProposedAction();
}

void TDragListBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(MimeType))
        event->acceptProposedAction();
}

void TDragListBox::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(MimeType))
        return;
    event->acceptProposedAction();
    emit Dropped();
}
