#pragma once

#include <QWidget>
#include <functional>

class QAbstractItemView;
class QHeaderView;

// The footer of one level of the analysis grid: each column's summary drawn under the column,
// following the header's widths, order and scrolling.
class TAnalysisFooter : public QWidget {
    Q_OBJECT
public:
    TAnalysisFooter(QAbstractItemView& view, QHeaderView& header,
                    std::function<QString(int column)> text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // One footer cell: a box with a silver border, the text right-aligned 2 pixels from its
    // right edge and centred vertically.
    static void DrawCell(QPainter& painter, const QRect& cell, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QAbstractItemView& FView;
    QHeaderView& FHeader;
    std::function<QString(int)> FText;
};
