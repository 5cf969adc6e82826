#pragma once

#include <QWidget>

class TDBGridView;

// The summaries of a grid's columns, each drawn under its column; follows the columns'
// widths, order and scrolling, and the rows shown. Hidden while no column has a summary.
class TDBGridFooter : public QWidget {
    Q_OBJECT
public:
    explicit TDBGridFooter(TDBGridView& view, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Follow();

    TDBGridView& FView;
};
