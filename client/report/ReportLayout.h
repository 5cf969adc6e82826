#pragma once

#include "protocol/ReportQuery.h"

#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>

// Text style of a report element; sizes in points.
struct TReportFont {
    QString Family = QStringLiteral("DejaVu Sans");
    int PointSize = 9;
    bool Bold = false;
    bool Italic = false;
};

enum class TReportElementKind {
    // Fixed text.
    Label,
    // The values of Fields joined by Separator, each formatted by Format.
    Field,
    // The values of Fields one per line, empty ones left out.
    FieldLines,
    // The group's sum of Fields[0] times Factor, formatted by Format.
    Sum,
    // The page number within the group and the group's page count, into Text ("Page %1 of
    // %2").
    PageNumber,
    // The time the report was run, formatted by Format (Qt date-time format).
    PrintTime,
    // A rule along the top of Rect; DoubleLine draws two.
    Line,
    DoubleLine,
    Image,
};

// One thing a band prints; Rect is in millimetres from the band's top left corner.
struct TReportElement {
    TReportElementKind Kind = TReportElementKind::Label;
    QRectF Rect;
    QString Text;
    QStringList Fields;
    QString Separator = QStringLiteral(" ");
    QString Format;
    double Factor = 1.0;
    Qt::Alignment Align = Qt::AlignLeft | Qt::AlignTop;
    TReportFont Font;
    // Text that does not fit the width wraps, and the band grows to hold it.
    bool Grows = false;
    // Line width in millimetres.
    double LineWidth = 0.3;
    QImage Picture;
};

enum class TReportBandKind {
    Title,
    PageHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    PageFooter,
    Summary
};

// Which pages of a group a page header prints on.
enum class TReportPrintOn { EveryPage, LaterPagesOfGroup };

struct TReportBand {
    TReportBandKind Kind = TReportBandKind::Detail;
    // Millimetres; growing elements may make the band taller.
    double Height = 5.0;
    TReportPrintOn PrintOn = TReportPrintOn::EveryPage;
    QList<TReportElement> Elements;
};

// A whole report: paper, margins in millimetres, the group key and the bands.
struct TReportLayout {
    QString Name;
    QPageSize::PageSizeId PaperSize = QPageSize::A4;
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    QMarginsF Margins{10, 10, 10, 10};
    // Rows with the same value here form a group; empty for one group of all rows.
    QString GroupField;
    // Each group starts on a new page and counts its own pages.
    bool GroupNewPage = true;
    QList<TReportBand> Bands;
    // What a stored report reads: its statement, order and the fields its filters may use.
    TReportSource Source;

    // The page in millimetres, orientation applied.
    QSizeF PageSizeMm() const;
    // The band of the kind; null when the layout has none.
    const TReportBand* Band(TReportBandKind kind) const;
};
