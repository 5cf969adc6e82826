#pragma once

#include "client/report/ReportLayout.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

// One positioned thing on a laid-out page; Rect in millimetres from the page's top left.
struct TReportItem {
    enum class TKind { Text, Line, DoubleLine, Image };
    TKind Kind = TKind::Text;
    QRectF Rect;
    QString Text;
    Qt::Alignment Align = Qt::AlignLeft | Qt::AlignTop;
    bool Wrap = false;
    TReportFont Font;
    double LineWidth = 0.3;
    QImage Picture;
};

struct TReportPage {
    QSizeF SizeMm;
    QList<TReportItem> Items;
};

// Where a text was found: page and item, both from 0.
struct TReportMatch {
    int Page = -1;
    int Item = -1;
    bool Found() const { return Page >= 0; }
};

// A laid-out report: the pages as they are painted, printed, written and searched.
class TReportDocument {
public:
    QString Name;
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    QList<TReportPage> Pages;

    int PageCount() const { return static_cast<int>(Pages.size()); }
    // The page's texts in reading order (top to bottom, then left to right), one per line.
    QString PageText(int page) const;
    // The first text item containing `text` (case ignored) after `after`; from the start when
    // `after` is not found.
    TReportMatch Find(const QString& text, TReportMatch after = {}) const;
};
