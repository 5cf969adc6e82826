/*
 * Paints each column's summary text in bold, right-aligned under its column. It repaints whenever
 * header sections are resized or moved, or the view scrolls sideways. When rows are reset,
 * inserted, removed or changed, Follow checks again whether any column has a summary, shows or
 * hides the footer, and repaints.
 */
#include "client/framework/DBGridFooter.h"

#include "client/framework/DBGridModel.h"
#include "client/framework/DBGridView.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

TDBGridFooter::TDBGridFooter(TDBGridView& view, QWidget* parent)
    : QWidget(parent)
    , FView(view)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    QHeaderView* header = view.horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, [this] { update(); });
    connect(header, &QHeaderView::sectionMoved, this, [this] { update(); });
    connect(view.horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
    // The view must already have its model here, because model signals are hooked only for the
    // model present at construction.
    if (TDBGridModel* model = view.GridModel()) {
        connect(model, &QAbstractItemModel::modelReset, this, &TDBGridFooter::Follow);
        connect(model, &QAbstractItemModel::rowsInserted, this, &TDBGridFooter::Follow);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &TDBGridFooter::Follow);
        connect(model, &QAbstractItemModel::dataChanged, this, &TDBGridFooter::Follow);
    }
    Follow();
}

QSize TDBGridFooter::sizeHint() const
{
    // The height is one text line plus six pixels of padding; a zero width leaves the width to the
    // layout.
    return {0, fontMetrics().height() + 6};
}

void TDBGridFooter::Follow()
{
    const TDBGridModel* model = FView.GridModel();
    setVisible(model && model->HasFooter());
    update();
}

void TDBGridFooter::paintEvent(QPaintEvent*)
{
    const TDBGridModel* model = FView.GridModel();
    if (!model)
        return;
    QPainter painter(this);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    const QHeaderView* header = FView.horizontalHeader();
    // This is the gap between the footer's left edge and the view's viewport, so cells line up
    // with the viewport's columns rather than with the view's frame.
    const int offset =
        FView.viewport()->mapToGlobal(QPoint(0, 0)).x() - mapToGlobal(QPoint(0, 0)).x();
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString text = model->FooterText(column);
        if (text.isEmpty() || FView.isColumnHidden(column))
            continue;
        // sectionViewportPosition already allows for horizontal scrolling and moved sections, so
        // each cell sits under its column.
        const QRect cell(offset + header->sectionViewportPosition(column), 0,
                         header->sectionSize(column), height());
        painter.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    }
}
