#pragma once

#include "client/report/ReportLayout.h"

class TFirmSettings;

// The pieces both invoice layouts are made of. Positions are millimetres within the band.
namespace InvoiceLayoutParts {

// A column of the job lines: its title, the fields it shows and where.
struct TInvoiceColumn {
    TInvoiceColumn(QString title, QStringList fields, double left, double width,
                   Qt::Alignment align = Qt::AlignLeft, QString format = {}, bool grows = false)
        : Title(std::move(title))
        , Fields(std::move(fields))
        , Left(left)
        , Width(width)
        , Align(align)
        , Format(std::move(format))
        , Grows(grows)
    {}

    QString Title;
    QStringList Fields;
    double Left;
    double Width;
    Qt::Alignment Align;
    QString Format;
    bool Grows;
};

TReportElement Label(const QString& text, QRectF rect, int pointSize = 9, bool bold = false,
                     Qt::Alignment align = Qt::AlignLeft);
TReportElement Field(const QStringList& fields, QRectF rect, Qt::Alignment align = Qt::AlignLeft,
                     const QString& format = {});
TReportElement Rule(double top, double left, double width,
                    TReportElementKind kind = TReportElementKind::Line);
// The titles between two rules, from `top`, `width` wide; the height they take.
double AddTitles(QList<TReportElement>& elements, const QList<TInvoiceColumn>& columns, double top,
                 double width);
// One job line.
TReportBand Detail(const QList<TInvoiceColumn>& columns);
// "Invoice Date:", "Invoice No:" and "Account:" with their fields, from `top`.
void AddInvoiceDetails(QList<TReportElement>& elements, double left, double top,
                       const QString& invoiceField, const QString& accountField);
// Sub total, GST and total of the field under the last column, and the double rule.
TReportBand Totals(const QString& field, const TInvoiceColumn& amountColumn);
// The rule, the time of printing and the page of the invoice's pages.
TReportBand PageFooter(double width);
// The firm's name, address and numbers right-aligned in the box, one line each.
void AddFirmBlock(QList<TReportElement>& elements, const TFirmSettings& firm, QRectF box,
                  bool withName);

} // namespace InvoiceLayoutParts
