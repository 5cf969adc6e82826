/*
 * Lays out the customer tax invoice on A4 landscape. Columns gives one list of detail columns
 * shared by the titles, the detail band and the totals. GroupHeader prints the customer address,
 * invoice heading and firm block above the titles on every page of an invoice, while PageHeader
 * repeats only the titles on later pages of the same invoice. The layout groups on
 * CustomerInvoice, one invoice per run of pages.
 */
#include "client/invoicing/CustomerInvoiceReportForm.h"

#include "client/invoicing/FirmSettings.h"
#include "client/invoicing/InvoiceLayoutParts.h"

using namespace Qt::Literals::StringLiterals;
using namespace InvoiceLayoutParts;

namespace {

// A4 landscape less 10 mm each side.
constexpr double Width = 277;

const QList<TInvoiceColumn>& Columns()
{
    // Each entry gives a title, its fields, a left edge and a width; Charge starts at 254 and is
    // 23 wide, ending exactly at Width 277. Customer Ref draws on two fields.
    static const QList<TInvoiceColumn> columns = {
        {u"Date"_s, {u"DateIn"_s}, 0, 19, Qt::AlignLeft, u"dd/mm/yyyy"_s},
        {u"Our Ref"_s, {u"JobRef"_s}, 20, 14, Qt::AlignRight},
        {u"Customer Ref"_s, {u"CustomerRef"_s, u"CustomerRef2"_s}, 37, 32, Qt::AlignLeft, {}, true},
        {u"Origin"_s, {u"OriginAddress"_s}, 71, 50, Qt::AlignLeft, {}, true},
        {u"Origin Area"_s, {u"OriginArea"_s}, 123, 26},
        {u"Destination"_s, {u"DestinationAddress"_s}, 151, 52, Qt::AlignLeft, {}, true},
        {u"Destination Area"_s, {u"DestinationArea"_s}, 205, 27},
        {u"Time Frame"_s, {u"TimeFrame"_s}, 234, 19},
        {u"Charge"_s, {u"TotalCharge"_s}, 254, 23, Qt::AlignRight, u"$#,0.00;-$#,0.00"_s},
    };
    // Built once and returned by reference; last() is the Charge column, which Totals sums.
    return columns;
}

TReportBand GroupHeader(const TFirmSettings& firm)
{
    TReportBand band{TReportBandKind::GroupHeader, 0, TReportPrintOn::EveryPage, {}};
    QList<TReportElement>& e = band.Elements;
    // The customer's address at the left.
    e << Label(u"Charge:"_s, {0, 0, 40, 5}, 9, true);
    TReportElement address = Field(
        {u"CustomerName"_s, u"ContactTitle"_s, u"BillAddress1"_s, u"BillAddress2"_s, u"BillArea"_s},
        {0, 6, 90, 5});
    address.Kind = TReportElementKind::FieldLines;
    address.Font.PointSize = 10;
    address.Grows = true;
    e << address;
    // The invoice in the middle.
    e << Label(u"TAX INVOICE"_s, {98, 0, 80, 8}, 16, true, Qt::AlignHCenter);
    e << Label(u"GST No: "_s + firm.GSTNumber, {98, 9, 80, 5}, 9, false, Qt::AlignHCenter);
    AddInvoiceDetails(e, 100, 18, u"CustomerInvoice"_s, u"CustomerID"_s);
    // The firm at the right.
    TReportElement logo;
    logo.Kind = TReportElementKind::Image;
    // The 40 wide logo is right-aligned: its left edge is 277 - 40 = 237.
    logo.Rect = {Width - 40, 0, 40, 20};
    logo.Picture = firm.Logo();
    e << logo;
    AddFirmBlock(e, firm, {Width - 90, 20, 90, 30}, true);
    // The titles start at 50, just below the firm block (20 + 30); the band height is 50 plus the
    // height AddTitles returns plus 1.
    band.Height = 50 + AddTitles(e, Columns(), 50, Width) + 1;
    return band;
}

TReportBand PageHeader()
{
    TReportBand band{TReportBandKind::PageHeader, 0, TReportPrintOn::LaterPagesOfGroup, {}};
    // With titles starting at 0 the band is the title height plus 1.
    band.Height = AddTitles(band.Elements, Columns(), 0, Width) + 1;
    return band;
}

} // namespace

TCustomerInvoiceReportForm::TCustomerInvoiceReportForm(TDBConnection* connection,
                                                       const TFirmSettings& firm)
    : tbInvoiceData(connection)
{
    InvoiceReport.Name = u"Customer Invoice"_s;
    InvoiceReport.PaperSize = QPageSize::A4;
    InvoiceReport.Orientation = QPageLayout::Landscape;
    InvoiceReport.Margins = {10, 10, 10, 5};
    // Must be the invoice column the statement orders by, so each new invoice starts a new group.
    InvoiceReport.GroupField = u"CustomerInvoice"_s;
    InvoiceReport.Bands = {GroupHeader(firm), PageHeader(), Detail(Columns()),
                           Totals(u"TotalCharge"_s, Columns().last()), PageFooter(Width)};
}
