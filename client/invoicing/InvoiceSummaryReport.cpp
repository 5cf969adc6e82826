/*
 * Builds the A4 portrait invoice summary layout from the shared invoice layout parts and renders
 * it over a query's rows. Columns() is called afresh by each band builder, so the titles, the job
 * lines and the total share the same positions. The total band takes its place from the last
 * column. Render hands the layout, the query's rows and the current time to the report engine.
 */
#include "client/invoicing/InvoiceSummaryReport.h"

#include "client/invoicing/InvoiceLayoutParts.h"
#include "client/invoicing/QueryReportData.h"
#include "client/report/ReportEngine.h"

using namespace Qt::Literals::StringLiterals;
using namespace InvoiceLayoutParts;

namespace {
constexpr double Margin = 6.35;
// 210 - 2 × 6.35 = 197.3 mm, the A4 width inside the margins.
constexpr double Width = 210 - 2 * Margin;
const QString Money = u"$#,0.00;-$#,0.00"_s;

QList<TInvoiceColumn> Columns()
{
    return {
        {u"ID"_s, {u"PersonID"_s}, 0, 30},
        {u"Name"_s, {u"PersonName"_s}, 32, 90},
        {u"Invoice Date"_s, {u"InvoiceDate"_s}, 124, 30, Qt::AlignLeft, u"dd/mm/yyyy"_s},
        {u"Charges"_s, {u"SumOfCharge"_s}, 156, Width - 156, Qt::AlignRight, Money},
    };
}

TReportBand Title()
{
    TReportBand band{TReportBandKind::Title, 0, TReportPrintOn::EveryPage, {}};
    band.Elements << Label(u"Invoice Summary"_s, {0, 0, Width, 9}, 14, true, Qt::AlignHCenter);
    // 10 mm for the heading, then the column titles from 10 mm, then 1 mm of space.
    band.Height = 10 + AddTitles(band.Elements, Columns(), 10, Width) + 1;
    return band;
}

TReportBand Total()
{
    // Total relies on the charges column being the last one.
    const TInvoiceColumn amount = Columns().last();
    TReportBand band{TReportBandKind::GroupFooter, 9, TReportPrintOn::EveryPage, {}};
    band.Elements << Rule(0.5, 0, Width);
    band.Elements << Label(u"Total"_s, {0, 1.5, 40, 5}, 9, true);
    TReportElement sum =
        Field({u"SumOfCharge"_s}, {amount.Left, 1.5, amount.Width, 5}, Qt::AlignRight, Money);
    // Marked as a sum, so the band shows the total of SumOfCharge rather than one row's value.
    sum.Kind = TReportElementKind::Sum;
    sum.Font.Bold = true;
    band.Elements << sum;
    // The double rule sits at 7 mm, below the sum, which runs from 1.5 to 6.5 mm, inside the 9 mm
    // band.
    band.Elements << Rule(7, amount.Left, amount.Width, TReportElementKind::DoubleLine);
    return band;
}
} // namespace

namespace InvoiceSummaryReport {

TReportLayout Layout()
{
    TReportLayout layout;
    layout.Name = u"Invoice Summary"_s;
    layout.PaperSize = QPageSize::A4;
    layout.Orientation = QPageLayout::Portrait;
    layout.Margins = {Margin, Margin, Margin, Margin};
    layout.Bands = {Title(), Detail(Columns()), Total(), PageFooter(Width)};
    return layout;
}

TReportDocument Render(const TDBQuery& summary)
{
    return TReportEngine::Run(Layout(), TQueryReportData(summary), QDateTime::currentDateTime());
}

} // namespace InvoiceSummaryReport
