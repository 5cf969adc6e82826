/*
 * Shared builders for the invoice layouts. Label and Field build single text and data elements,
 * and every other builder composes them. Some return a whole band; others append to an element
 * list at a position the caller gives, placing each row lower by a fixed step. AddTitles returns
 * the height it used, so the caller can continue below it.
 */
#include "client/invoicing/InvoiceLayoutParts.h"

#include "client/invoicing/FirmSettings.h"

using namespace Qt::Literals::StringLiterals;

namespace InvoiceLayoutParts {

namespace {

const QString SubTotalFormat = u"$#,0.00;-$#,0.00"_s;
const QString TotalFormat = u"$#,##0.00"_s;
constexpr double GstRate = 0.125;
constexpr int LineSize = 8;
constexpr double LineHeight = 4.5;

} // namespace

TReportElement Label(const QString& text, QRectF rect, int pointSize, bool bold,
                     Qt::Alignment align)
{
    TReportElement e;
    e.Text = text;
    e.Rect = rect;
    e.Font.PointSize = pointSize;
    e.Font.Bold = bold;
    // Top alignment is always added, so callers only choose the horizontal alignment.
    e.Align = align | Qt::AlignTop;
    return e;
}

TReportElement Field(const QStringList& fields, QRectF rect, Qt::Alignment align,
                     const QString& format)
{
    TReportElement e;
    e.Kind = TReportElementKind::Field;
    e.Fields = fields;
    e.Rect = rect;
    e.Align = align | Qt::AlignTop;
    e.Format = format;
    return e;
}

TReportElement Rule(double top, double left, double width, TReportElementKind kind)
{
    TReportElement e;
    e.Kind = kind;
    // A rule has zero height: it is a horizontal span of the given width at top, drawn at 0.3 for
    // a plain line and 0.25 for any other kind.
    e.Rect = {left, top, width, 0};
    e.LineWidth = kind == TReportElementKind::Line ? 0.3 : 0.25;
    return e;
}

double AddTitles(QList<TReportElement>& elements, const QList<TInvoiceColumn>& columns, double top,
                 double width)
{
    // The titles sit between two rules 6.5 apart. The returned 8 leaves 1.5 below the lower rule,
    // and the caller adds it to top for the next row.
    elements << Rule(top, 0, width);
    for (const TInvoiceColumn& column : columns)
        elements << Label(column.Title, {column.Left, top + 1.2, column.Width, LineHeight},
                          LineSize, true, column.Align);
    elements << Rule(top + 6.5, 0, width);
    return 8;
}

TReportBand Detail(const QList<TInvoiceColumn>& columns)
{
    // The band is one line plus 0.5 high, matching the fields' 0.5 top offset.
    TReportBand band{TReportBandKind::Detail, LineHeight + 0.5, TReportPrintOn::EveryPage, {}};
    for (const TInvoiceColumn& column : columns) {
        TReportElement e = Field(column.Fields, {column.Left, 0.5, column.Width, LineHeight},
                                 column.Align, column.Format);
        e.Font.PointSize = LineSize;
        e.Grows = column.Grows;
        band.Elements << e;
    }
    return band;
}

void AddInvoiceDetails(QList<TReportElement>& elements, double left, double top,
                       const QString& invoiceField, const QString& accountField)
{
    const QList<std::pair<QString, QString>> rows = {{u"Invoice Date:"_s, u"InvoiceDate"_s},
                                                     {u"Invoice No:"_s, invoiceField},
                                                     {u"Account:"_s, accountField}};
    double y = top;
    for (const auto& [title, field] : rows) {
        elements << Label(title, {left, y, 30, 5}, 9, true, Qt::AlignRight);
        // Only the invoice date gets a format; the invoice number and the account show as stored.
        // Each title ends at left + 30, its value starts 2 further right, and each row is 5 lower
        // than the last.
        TReportElement value = Field({field}, {left + 32, y, 40, 5}, Qt::AlignLeft,
                                     field == u"InvoiceDate"_s ? u"dd/mm/yyyy"_s : QString());
        elements << value;
        y += 5;
    }
}

TReportBand Totals(const QString& field, const TInvoiceColumn& amountColumn)
{
    // The totals share their right edge with the amount column; the titles start 70 to the left of
    // that edge, and the sums fill its last 30.
    const double right = amountColumn.Left + amountColumn.Width;
    const double labelLeft = right - 70;
    TReportBand band{TReportBandKind::GroupFooter, 24, TReportPrintOn::EveryPage, {}};
    band.Elements << Rule(0.5, labelLeft, right - labelLeft);
    // Each line is a Sum of the same field with its own factor: 1, the GST rate, and 1 plus the
    // rate. Only the total's factor is above 1, which gives it a larger bold font and a 6 step
    // instead of 5.
    const QList<std::tuple<QString, double, QString>> lines = {
        {u"Sub Total:"_s, 1.0, SubTotalFormat},
        {u"GST:"_s, GstRate, TotalFormat},
        {u"Total:"_s, 1.0 + GstRate, TotalFormat}};
    // Traced through the loop, the lines sit at y 2, 7 and 12, and the double rule at 18.5 inside
    // the 24-high band.
    double y = 2;
    for (const auto& [title, factor, format] : lines) {
        const bool total = factor > 1;
        band.Elements << Label(title, {labelLeft, y, 40, 5}, total ? 10 : 9, total, Qt::AlignRight);
        TReportElement sum = Field({field}, {right - 30, y, 30, 5}, Qt::AlignRight, format);
        sum.Kind = TReportElementKind::Sum;
        sum.Factor = factor;
        sum.Font.PointSize = total ? 10 : 9;
        sum.Font.Bold = total;
        band.Elements << sum;
        y += total ? 6 : 5;
    }
    band.Elements << Rule(y + 0.5, labelLeft, right - labelLeft, TReportElementKind::DoubleLine);
    return band;
}

TReportBand PageFooter(double width)
{
    TReportBand band{TReportBandKind::PageFooter, 7, TReportPrintOn::EveryPage, {}};
    band.Elements << Rule(0, 0, width);
    TReportElement printed = Label({}, {0, 1.5, 60, 4.5}, 7);
    printed.Kind = TReportElementKind::PrintTime;
    printed.Format = u"dd/mm/yyyy hh:nn:ss"_s;
    TReportElement page =
        Label(u"Page %1 of %2"_s, {width - 60, 1.5, 60, 4.5}, 7, false, Qt::AlignRight);
    page.Kind = TReportElementKind::PageNumber;
    band.Elements << printed << page;
    return band;
}

void AddFirmBlock(QList<TReportElement>& elements, const TFirmSettings& firm, QRectF box,
                  bool withName)
{
    double y = box.top();
    if (withName) {
        elements << Label(firm.Name, {box.left(), y, box.width(), 6}, 11, true, Qt::AlignRight);
        y += 6;
    }
    // Empty address lines are skipped without leaving a gap. The phone and fax lines always print
    // below whatever address lines there are, even when the numbers are empty.
    for (const QString& line : {firm.Address1, firm.Address2, firm.City}) {
        if (line.isEmpty())
            continue;
        elements << Label(line, {box.left(), y, box.width(), 4.5}, 9, false, Qt::AlignRight);
        y += 4.5;
    }
    elements << Label(u"Ph: "_s + firm.Phone, {box.left(), y, box.width(), 4.5}, 9, false,
                      Qt::AlignRight);
    elements << Label(u"Fax: "_s + firm.Fax, {box.left(), y + 4.5, box.width(), 4.5}, 9, false,
                      Qt::AlignRight);
}

} // namespace InvoiceLayoutParts
