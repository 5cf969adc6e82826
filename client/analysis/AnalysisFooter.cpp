/*
 * Paints one summary line under a grid level, with one cell per visible column placed under that
 * column's header section. The text for each cell comes from a callback. It repaints when a
 * section is resized or moved, when the view scrolls sideways, and when the model present at
 * construction changes.
 */
#include "client/analysis/AnalysisFooter.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

TAnalysisFooter::TAnalysisFooter(QAbstractItemView& view, QHeaderView& header,
                                 std::function<QString(int)> text, QWidget* parent)
    : QWidget(parent)
    , FView(view)
    , FHeader(header)
    , FText(std::move(text))
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    const auto repaint = [this] { update(); };
    connect(&header, &QHeaderView::sectionResized, this, repaint);
    connect(&header, &QHeaderView::sectionMoved, this, repaint);
    connect(view.horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    // Only the model set when the footer is made is followed; a view that has no model at that
    // point gives no model-driven repaints.
    if (QAbstractItemModel* model = view.model()) {
        connect(model, &QAbstractItemModel::modelReset, this, repaint);
        connect(model, &QAbstractItemModel::dataChanged, this, repaint);
        connect(model, &QAbstractItemModel::layoutChanged, this, repaint);
    }
}

QSize TAnalysisFooter::sizeHint() const
{
    // A width of 0 leaves the width to the layout; the height is one text line plus 8 pixels.
    return {0, fontMetrics().height() + 8};
}

void TAnalysisFooter::DrawCell(QPainter& painter, const QRect& cell, const QString& text)
{
    painter.save();
    painter.setPen(QColor(192, 192, 192));
    // Shrinking the rectangle by one pixel keeps the border inside the cell.
    painter.drawRect(cell.adjusted(0, 0, -1, -1));
    painter.setPen(QPalette().color(QPalette::WindowText));
    painter.drawText(cell.adjusted(1, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    painter.restore();
}

void TAnalysisFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // This difference is how far the view's viewport starts to the right of the footer, for
    // example by the view's frame. sectionViewportPosition already takes off the scroll offset.
    const int offset =
        FView.viewport()->mapToGlobal(QPoint(0, 0)).x() - mapToGlobal(QPoint(0, 0)).x();
    for (int column = 0; column < FHeader.count(); ++column) {
        if (FHeader.isSectionHidden(column))
            continue;
        const QString text = FText(column);
        // A column with empty text gets no cell at all, not even a border.
        if (text.isEmpty())
            continue;
        const QRect cell(offset + FHeader.sectionViewportPosition(column), 1,
                         FHeader.sectionSize(column), height() - 2);
        DrawCell(painter, cell, text);
    }
}
