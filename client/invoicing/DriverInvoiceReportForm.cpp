/*
 * Lays out the driver's tax invoice on A4 portrait. Columns builds the seven detail columns with a
 * last title chosen by the caller, GroupHeader places logo, firm block, GST number, payee and
 * invoice details above the titles, and PageHeader repeats only the titles on later pages of an
 * invoice. Width is the printable width, 210 less two 15.03 margins, 179.94.
 */
#include "client/invoicing/DriverInvoiceReportForm.h"

#include "client/invoicing/FirmSettings.h"
#include "client/invoicing/InvoiceLayoutParts.h"

using namespace Qt::Literals::StringLiterals;
using namespace InvoiceLayoutParts;

namespace {

// A4 portrait less 15.03 mm each side.
constexpr double Width = 210 - 2 * 15.03;

QList<TInvoiceColumn> Columns(const QString& lastTitle)
{
    // Built on every call because the last title varies; the last column fills the rest of the
    // width, 179.94 - 154 = 25.94.
    return {
        {u"Date"_s, {u"DateIn"_s}, 0, 22, Qt::AlignLeft, u"dd/mm/yyyy"_s},
        {u"Customer"_s, {u"CustomerID"_s}, 24, 22},
        {u"Job Ref"_s, {u"JobRef"_s}, 48, 16},
        {u"Origin Area"_s, {u"OriginArea"_s}, 66, 30},
        {u"Destination Area"_s, {u"DestinationArea"_s}, 98, 30},
        {u"Time Frame"_s, {u"TimeFrame"_s}, 130, 22},
        {lastTitle, {u"Redemption"_s}, 154, Width - 154, Qt::AlignRight, u"$#,0.00;-$#,0.00"_s},
    };
}

TReportBand GroupHeader(const TFirmSettings& firm)
{
    TReportBand band{TReportBandKind::GroupHeader, 0, TReportPrintOn::EveryPage, {}};
    QList<TReportElement>& e = band.Elements;
    TReportElement logo;
    logo.Kind = TReportElementKind::Image;
    logo.Rect = {0, 0, 40, 20};
    logo.Picture = firm.Logo();
    e << logo;
    AddFirmBlock(e, firm, {Width - 80, 0, 80, 30}, true);
    e << Label(u"TAX INVOICE"_s, {0, 30, Width, 8}, 16, true, Qt::AlignHCenter);
    // The label ends 2 short of the centre and the GSTNumber field starts at the centre, so the
    // two read as one line.
    e << Label(u"GST No:"_s, {Width / 2 - 40, 39, 38, 5}, 9, false, Qt::AlignRight);
    e << Field({u"GSTNumber"_s}, {Width / 2, 39, 40, 5});
    e << Label(u"Pay:"_s, {0, 48, 40, 5}, 9, true);
    TReportElement name = Field({u"FirstName"_s, u"LastName"_s}, {0, 53, 80, 5});
    name.Font.PointSize = 10;
    e << name;
    e << Field({u"PagerNumber"_s}, {0, 58, 80, 5});
    // The invoice details at Width - 72 start level with the payee block at 48.
    AddInvoiceDetails(e, Width - 72, 48, u"DriverInvoice"_s, u"DriverID"_s);
    // The titles start at 68, below the pager line that ends at 63.
    band.Height = 68 + AddTitles(e, Columns(u"Redemption"_s), 68, Width) + 1;
    return band;
}

TReportBand PageHeader()
{
    TReportBand band{TReportBandKind::PageHeader, 0, TReportPrintOn::LaterPagesOfGroup, {}};
    band.Height = AddTitles(band.Elements, Columns(u"Charge"_s), 0, Width) + 1;
    return band;
}

} // namespace

TDriverInvoiceReportForm::TDriverInvoiceReportForm(TDBConnection* connection,
                                                   const TFirmSettings& firm)
    : tbInvoiceData(connection)
{
    InvoiceReport.Name = u"Driver Invoice"_s;
    InvoiceReport.PaperSize = QPageSize::A4;
    InvoiceReport.Orientation = QPageLayout::Portrait;
    // The left and right margins must stay equal to the 15.03 used in Width, or the columns no
    // longer fit the page.
    InvoiceReport.Margins = {15.03, 20, 15.03, 15.04};
    InvoiceReport.GroupField = u"DriverInvoice"_s;
    const QList<TInvoiceColumn> columns = Columns(u"Redemption"_s);
    InvoiceReport.Bands = {GroupHeader(firm), PageHeader(), Detail(columns),
                           Totals(u"Redemption"_s, columns.last()), PageFooter(Width)};
}
