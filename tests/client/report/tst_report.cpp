// The report engine: display formats, banding over groups and pages, page numbers per group,
// growing text, the empty report, text search and the layout file.
#include "client/report/ReportEngine.h"
#include "client/report/ReportFile.h"
#include "client/report/ReportFormat.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

TReportElement Label(const QString& text, QRectF rect)
{
    TReportElement e;
    e.Text = text;
    e.Rect = rect;
    return e;
}

TReportElement Field(const QStringList& fields, QRectF rect,
                     TReportElementKind kind = TReportElementKind::Field)
{
    TReportElement e;
    e.Kind = kind;
    e.Fields = fields;
    e.Rect = rect;
    return e;
}

// Invoices: titles in the group header, again in the page header of later pages, a page
// number per invoice in the footer.
TReportLayout InvoiceLikeLayout()
{
    TReportLayout layout;
    layout.GroupField = u"Invoice"_s;
    // Ten-millimetre margins on all four sides. The footer check in pagesNumberedPerGroup
    // subtracts the bottom one from the 297 mm page height.
    layout.Margins = {10, 10, 10, 10};
    TReportElement number;
    // The footer element is a PageNumber with no text of its own. The engine fills in "Page n of
    // m", counting within the current group, so each invoice starts again at page 1.
    number.Kind = TReportElementKind::PageNumber;
    number.Rect = {150, 1, 40, 5};
    // Band heights are in millimetres: a 20 group header, an 8 page header, 6 per detail row, a 10
    // group footer and an 8 page footer. The page header prints only on the later pages of a
    // group, so together with the group header it puts "Date" on every page exactly once.
    layout.Bands = {
        {TReportBandKind::GroupHeader,
         20,
         TReportPrintOn::EveryPage,
         {Label(u"TAX INVOICE"_s, {0, 0, 50, 6}), Label(u"Date"_s, {0, 12, 30, 5})}},
        {TReportBandKind::PageHeader,
         8,
         TReportPrintOn::LaterPagesOfGroup,
         {Label(u"Date"_s, {0, 0, 30, 5})}},
        {TReportBandKind::Detail,
         6,
         TReportPrintOn::EveryPage,
         {Field({u"Line"_s}, {0, 0, 60, 5})}},
        {TReportBandKind::GroupFooter,
         10,
         TReportPrintOn::EveryPage,
         {Label(u"Total"_s, {0, 0, 30, 5})}},
        {TReportBandKind::PageFooter, 8, TReportPrintOn::EveryPage, {number}},
    };
    return layout;
}

// Counts only items whose whole text equals the string, so "Page 1 of 3" does not also match "Page
// 1 of 1".
int CountText(const TReportPage& page, const QString& text)
{
    int count = 0;
    for (const TReportItem& item : page.Items)
        count += item.Text == text ? 1 : 0;
    return count;
}

} // namespace

// QTest runs each private slot as a test function, and each _data slot supplies the rows for the
// slot of the same name.
class TestReport : public QObject {
    Q_OBJECT
private slots:
    void formats_data();
    void formats();
    void pagesNumberedPerGroup();
    void noRowsGiveOneBlankPage();
    void emptyLinesDropped();
    void growingTextPushesTheNextBand();
    void findRunsThroughThePages();
    void layoutFileLoads();
    void layoutFileErrors_data();
    void layoutFileErrors();
};

// Each row gives a value, a format string and the expected text. The money format has a positive
// and a negative section split by ';'. The total format has one section, so a negative value there
// gets a leading minus from the formatter.
void TestReport::formats_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    const QString money = u"$#,0.00;-$#,0.00"_s;
    const QString total = u"$#,##0.00"_s;
    QTest::newRow("hundred") << QVariant(100.0) << money << u"$100.00"_s;
    QTest::newRow("gst") << QVariant(12.5) << total << u"$12.50"_s;
    QTest::newRow("thousands") << QVariant(1234567.891) << money << u"$1,234,567.89"_s;
    QTest::newRow("negative section") << QVariant(-1234.5) << money << u"-$1,234.50"_s;
    QTest::newRow("negative, one section") << QVariant(-5.0) << total << u"-$5.00"_s;
    // -0.001 rounds to 0.00, so the positive section is chosen and the result is never "-$0.00".
    QTest::newRow("rounds to zero, not negative") << QVariant(-0.001) << money << u"$0.00"_s;
    // 0.125 is exact in binary, so getting 0.13 shows that halves round up and not to even.
    QTest::newRow("half cent rounds up") << QVariant(0.125) << total << u"$0.13"_s;
    QTest::newRow("zero") << QVariant(0.0) << total << u"$0.00"_s;
    // An empty format leaves an integer as plain digits, with no thousands separators.
    QTest::newRow("integer value") << QVariant(71446) << QString() << u"71446"_s;
    // In these formats "mm" is the month, while "nn" in the date-and-time row is the minutes.
    QTest::newRow("date") << QVariant(QDate(2026, 3, 7)) << u"dd/mm/yyyy"_s << u"07/03/2026"_s;
    // A date-time given a date-only format drops its time part.
    QTest::newRow("date-time as date") << QVariant(QDateTime(QDate(2026, 12, 31), QTime(23, 5)))
                                       << u"dd/mm/yyyy"_s << u"31/12/2026"_s;
    QTest::newRow("date and time") << QVariant(QDateTime(QDate(2026, 1, 2), QTime(9, 4, 5)))
                                   << u"dd/mm/yyyy hh:nn:ss"_s << u"02/01/2026 09:04:05"_s;
    // A null value gives a null string whatever the format is.
    QTest::newRow("null") << QVariant() << money << QString();
    // A value that is not a number passes through a numeric format unchanged.
    QTest::newRow("text through money") << QVariant(u"n/a"_s) << money << u"n/a"_s;
}

void TestReport::formats()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(FormatReportValue(value, format), expected);
}

void TestReport::pagesNumberedPerGroup()
{
    // Two columns: the group key "Invoice" and the detail text "Line".
    TTableReportData data({u"Invoice"_s, u"Line"_s});
    // A4 portrait holds about 40 six-millimetre lines: 100 lines run over three pages.
    for (int i = 0; i < 100; ++i)
        data.AddRow({1, u"line %1"_s.arg(i)});
    // A second invoice value starts a new group, which begins on a fresh page and restarts the
    // numbering, so the fourth page reads "Page 1 of 1".
    data.AddRow({2, u"other"_s});
    // Run lays the rows out through the layout's bands into finished pages. The third argument is
    // passed empty here.
    const TReportDocument doc = TReportEngine::Run(InvoiceLikeLayout(), data, {});
    // The engine gives three pages to invoice 1 and one page to invoice 2.
    QCOMPARE(doc.PageCount(), 4);
    const QStringList numbers = {u"Page 1 of 3"_s, u"Page 2 of 3"_s, u"Page 3 of 3"_s,
                                 u"Page 1 of 1"_s};
    for (int page = 0; page < 4; ++page)
        QCOMPARE(CountText(doc.Pages.at(page), numbers.at(page)), 1);
    // Titles once per page: the group header's on each invoice's first page, the page
    // header's on the later ones.
    QCOMPARE(CountText(doc.Pages.at(0), u"TAX INVOICE"_s), 1);
    // "Date" sits in both the group header and the page header. Finding it exactly once per page
    // shows the page header is skipped on a group's first page and the group header is not
    // repeated on later pages.
    for (int page = 0; page < 4; ++page)
        QCOMPARE(CountText(doc.Pages.at(page), u"Date"_s), 1);
    QCOMPARE(CountText(doc.Pages.at(1), u"TAX INVOICE"_s), 0);
    QCOMPARE(CountText(doc.Pages.at(2), u"TAX INVOICE"_s), 0);
    QCOMPARE(CountText(doc.Pages.at(3), u"TAX INVOICE"_s), 1);
    // Every line once, in order, and the total only after the last.
    QStringList lines;
    // Collects the detail texts across all pages in order, to show that page breaks neither drop
    // nor repeat a row.
    for (const TReportPage& page : doc.Pages)
        for (const TReportItem& item : page.Items)
            if (item.Text.startsWith(u"line "_s))
                lines << item.Text;
    QCOMPARE(lines.size(), 100);
    QCOMPARE(lines.last(), u"line 99"_s);
    // The group footer appears only once, after the group's last row on page 3, and not at the
    // page break before it.
    QCOMPARE(CountText(doc.Pages.at(2), u"Total"_s), 1);
    QCOMPARE(CountText(doc.Pages.at(1), u"Total"_s), 0);
    // Nothing runs into the footer.
    for (const TReportPage& page : doc.Pages)
        for (const TReportItem& item : page.Items)
            if (!item.Text.startsWith(u"Page"_s))
                QVERIFY2(item.Rect.bottom() <= 297 - 10 - 8 + 0.001, qPrintable(item.Text));
}

void TestReport::noRowsGiveOneBlankPage()
{
    const TTableReportData data({u"Invoice"_s, u"Line"_s});
    const TReportDocument doc = TReportEngine::Run(InvoiceLikeLayout(), data, {});
    // With no rows the engine still returns one page, but it prints no band at all, not even the
    // page header or the page footer.
    QCOMPARE(doc.PageCount(), 1);
    QVERIFY(doc.Pages.first().Items.isEmpty());
    // With no paper set, the page is A4 portrait, 210 by 297 mm.
    QCOMPARE(doc.Pages.first().SizeMm.toSize(), QSize(210, 297));
}

void TestReport::emptyLinesDropped()
{
    TReportLayout layout;
    // FieldLines joins the five columns into one text with one value per line.
    TReportElement block = Field({u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}, {0, 0, 80, 5},
                                 TReportElementKind::FieldLines);
    // Grows lets the block become taller than its 5 mm rectangle so that every line fits.
    block.Grows = true;
    layout.Bands = {{TReportBandKind::Detail, 5, TReportPrintOn::EveryPage, {block}}};
    TTableReportData data({u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s});
    // The null value and the blank-only " " are both dropped, so five columns give three lines
    // with no empty ones between them.
    data.AddRow({u"O'Brien Ltd"_s, QVariant(), u"1 Quay St"_s, u" "_s, u"Auckland"_s});
    const TReportDocument doc = TReportEngine::Run(layout, data, {});
    QCOMPARE(doc.Pages.first().Items.first().Text, u"O'Brien Ltd\n1 Quay St\nAuckland"_s);
}

void TestReport::growingTextPushesTheNextBand()
{
    TReportLayout layout;
    // A narrow 20 by 4 mm field with Grows set, so long text must wrap and grow downward.
    TReportElement address = Field({u"Address"_s}, {0, 0, 20, 4});
    address.Grows = true;
    layout.Bands = {{TReportBandKind::Detail, 5, TReportPrintOn::EveryPage, {address}}};
    TTableReportData data({u"Address"_s});
    data.AddRow({u"Unit 4 the long warehouse building at the end of the road"_s});
    data.AddRow({u"short"_s});
    const TReportDocument doc = TReportEngine::Run(layout, data, {});
    const QList<TReportItem>& items = doc.Pages.first().Items;
    // Each row gives exactly one item.
    QCOMPARE(items.size(), 2);
    // The long row's item is marked to wrap.
    QVERIFY(items.at(0).Wrap);
    // The 4 mm rectangle has grown past 10 mm to hold the wrapped lines.
    QVERIFY2(items.at(0).Rect.height() > 10,
             qPrintable(QString::number(items.at(0).Rect.height())));
    // The next row starts below the grown item rather than at the fixed 5 mm step. The 0.001
    // allows for floating-point rounding.
    QVERIFY(items.at(1).Rect.top() >= items.at(0).Rect.bottom() - 0.001);
}

void TestReport::findRunsThroughThePages()
{
    TTableReportData data({u"Invoice"_s, u"Line"_s});
    // Row 70 becomes "Needle here", which falls on the second page (index 1).
    for (int i = 0; i < 100; ++i)
        data.AddRow({1, i == 70 ? u"Needle here"_s : u"line %1"_s.arg(i)});
    data.AddRow({2, u"needle again"_s});
    const TReportDocument doc = TReportEngine::Run(InvoiceLikeLayout(), data, {});
    // Find ignores case, so "NEEDLE" matches "Needle here". Page is a zero-based index.
    const TReportMatch first = doc.Find(u"NEEDLE"_s);
    QCOMPARE(first.Page, 1);
    // Passing the previous match continues the search after it, which reaches invoice 2 on page
    // index 3.
    const TReportMatch second = doc.Find(u"needle"_s, first);
    QCOMPARE(second.Page, 3);
    // Searching past the last match, or for text that does not occur, returns a match whose
    // Found() is false.
    QVERIFY(!doc.Find(u"needle"_s, second).Found());
    QVERIFY(!doc.Find(u"haystack"_s).Found());
    // PageText joins a page's item texts with newlines in item order, so the group header's labels
    // come before the detail line.
    QVERIFY(doc.PageText(3).startsWith(u"TAX INVOICE\nDate\nneedle again"_s));
}

void TestReport::layoutFileLoads()
{
    // The margins array maps to QMarginsF in the order left, top, right, bottom, as the comparison
    // below shows. The detail band gives no printOn.
    const QByteArray json = R"({
        "name": "Invoice list", "paper": "A4", "orientation": "landscape",
        "margins": [10, 10, 10, 5], "group": "Invoice",
        "bands": [
          {"kind": "pageHeader", "height": 8, "printOn": "laterPagesOfGroup",
           "elements": [{"kind": "label", "rect": [0, 0, 30, 5], "text": "Date",
                         "font": {"size": 10, "bold": true}}]},
          {"kind": "detail", "height": 5, "elements": [
             {"kind": "field", "rect": [0, 0, 30, 5], "fields": ["Amount"],
              "format": "$#,0.00;-$#,0.00", "align": "right"},
             {"kind": "line", "rect": [0, 5, 100, 0], "lineWidth": 0.5}]}
        ]})";
    TReportLayout layout;
    QString error;
    // Parse fills the layout and returns true, or returns false with the reason in error. Its
    // second argument is passed empty.
    QVERIFY2(ReportFile::Parse(json, {}, &layout, &error), qPrintable(error));
    QCOMPARE(layout.Name, u"Invoice list"_s);
    QCOMPARE(layout.Orientation, QPageLayout::Landscape);
    QCOMPARE(layout.Margins, QMarginsF(10, 10, 10, 5));
    QCOMPARE(layout.Bands.size(), 2);
    QCOMPARE(layout.Bands.at(0).PrintOn, TReportPrintOn::LaterPagesOfGroup);
    QVERIFY(layout.Bands.at(0).Elements.at(0).Font.Bold);
    const TReportElement& amount = layout.Bands.at(1).Elements.at(0);
    // "align": "right" becomes a Qt::Alignment flag set, so it is tested with & rather than
    // equality.
    QVERIFY(amount.Align & Qt::AlignRight);
    TTableReportData data({u"Invoice"_s, u"Amount"_s});
    data.AddRow({1, -1234.5});
    const TReportDocument doc = TReportEngine::Run(layout, data, {});
    // Landscape swaps the sheet to 297 by 210 mm.
    QCOMPARE(doc.Pages.first().SizeMm.toSize(), QSize(297, 210));
    // The page header is skipped on the group's first page and the line element has no text, so
    // the page text is the formatted amount alone.
    QCOMPARE(doc.PageText(0), u"-$1,234.50"_s);
}

void TestReport::layoutFileErrors_data()
{
    // Each row gives malformed layout JSON and the start of the expected message. Only the prefix
    // is compared, so lists of allowed values need not be written out in full.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    // A JSON syntax error reports the byte offset at which parsing failed.
    QTest::newRow("not json") << QByteArray("{") << u"not JSON at offset 1"_s;
    QTest::newRow("not an object") << QByteArray("[]") << u"the layout is not a JSON object"_s;
    // Bands and elements are counted from 1 in the messages.
    QTest::newRow("bad band") << QByteArray(R"({"bands": [{"kind": "middle"}]})")
                              << u"band 1: unknown value \"middle\" (one of title, pageHeader"_s;
    QTest::newRow("bad rect")
        << QByteArray(
               R"({"bands": [{"kind": "detail", "elements": [{"kind": "label", "rect": [1]}]}]})")
        << u"band 1, element 1: \"rect\" needs four numbers"_s;
    // An image element's file is read at parse time, so a missing file fails the whole parse.
    QTest::newRow("missing image")
        << QByteArray(
               R"({"bands": [{"kind": "detail", "elements": [{"kind": "image", "rect": [0,0,1,1], "image": "nope.png"}]}]})")
        << u"band 1, element 1: cannot read the image"_s;
    QTest::newRow("bad margins") << QByteArray(R"({"margins": [1, 2]})")
                                 << u"margins: four numbers needed"_s;
}

void TestReport::layoutFileErrors()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    TReportLayout layout;
    // A name set before the call must survive a failed parse unchanged.
    layout.Name = u"kept"_s;
    QString message;
    QVERIFY(!ReportFile::Parse(json, {}, &layout, &message));
    QVERIFY2(message.startsWith(error), qPrintable(message));
    QCOMPARE(layout.Name, u"kept"_s);
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
