// The invoice documents against a real kivo-server: the statements they build, the
// parameter, and the pages they lay out (totals, page runs, address block, an apostrophe,
// the empty case), the devices, and a PDF read back with pdftotext.
#include "client/data/DBQuery.h"
#include "client/invoicing/CustomerInvoiceReport.h"
#include "client/invoicing/DriverInvoiceReport.h"
#include "client/report/ReportOutput.h"
#include "protocol/DateNumber.h"
#include "tests/client/data/AdminLogOn.h"
#include "tests/client/invoicing/InvoiceFixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Remembers what was sent to the screen or the printer.
class TRecordingOutput : public IReportOutput {
public:
    // Keeps only the page count of each document, which is all the device checks compare.
    void Preview(const TReportDocument& document) override { Previewed << document.PageCount(); }
    bool Print(const TReportDocument& document) override
    {
        Printed << document.PageCount();
        // Always reports a successful print.
        return true;
    }
    QList<int> Previewed;
    QList<int> Printed;
};

// The fixed leading lines BuildSql must return; a where line, when one applies, and then the order
// line follow them.
const QStringList CustomerSelect = {
    u"select DispatchesOld.CustomerID,Customer.CustomerName,Customer.ContactName,Customer.ContactTitle,"_s,
    u"Customer.BillAddress1,Customer.BillAddress2,Customer.BillArea,InvoicesCustomer.CustomerInvoice,"_s,
    u"InvoicesCustomer.InvoiceDate,DispatchesOld.DateIn,DispatchesOld.JobRef,DispatchesOld.CustomerRef,"_s,
    u"DispatchesOld.CustomerRef2,"_s,
    u"DispatchesOld.OriginArea,DispatchesOld.OriginAddress,DispatchesOld.DestinationArea,"_s,
    u"DispatchesOld.DestinationAddress,DispatchesOld.Cancelled,DispatchesOld.Charge,TimeFrame.TimeFrame,"_s,
    u"DispatchesOld.Charge + DispatchesOld.CallOutCharge + DispatchesOld.WeightCharge + DispatchesOld.VanHireCharge as TotalCharge"_s,
    u"from TimeFrame inner join((Customer right join DispatchesOld on Customer.CustomerID = DispatchesOld.CustomerID)"_s,
    u"inner join InvoicesCustomer on DispatchesOld.CustomerInvoice = InvoicesCustomer.CustomerInvoice)on TimeFrame.TimeFrameID = DispatchesOld.TimeFrameID"_s};
const QString CustomerOrder =
    u"order by DispatchesOld.CustomerID,InvoicesCustomer.CustomerInvoice,DispatchesOld.DateIn,DispatchesOld.TimeIn"_s;
const QStringList DriverSelect = {
    u"SELECT DispatchesOld.DriverID, Driver.FirstName, Driver.LastName, Driver.PagerNumber, InvoicesDriver.DriverInvoice,"_s,
    u"InvoicesDriver.InvoiceDate, DispatchesOld.DateIn, DispatchesOld.JobRef, DispatchesOld.OriginArea,"_s,
    u"DispatchesOld.OriginAddress, DispatchesOld.DestinationArea, DispatchesOld.DestinationAddress, DispatchesOld.Redemption,"_s,
    u"TimeFrame.TimeFrame, DispatchesOld.CustomerID, DispatchesOld.CustomerRef, Driver.GSTNumber"_s,
    u"FROM TimeFrame INNER JOIN (Driver RIGHT JOIN (DispatchesOld"_s,
    u"INNER JOIN InvoicesDriver ON DispatchesOld.DriverInvoice = InvoicesDriver.DriverInvoice)"_s,
    u"ON Driver.DriverID = DispatchesOld.DriverID) ON TimeFrame.TimeFrameID = DispatchesOld.TimeFrameID"_s};
const QString DriverOrder =
    u"order by DispatchesOld.DriverID,InvoicesDriver.DriverInvoice,DispatchesOld.DateIn,DispatchesOld.TimeIn"_s;

// The text of the page's item that contains `part`.
QString ItemWith(const TReportPage& page, const QString& part)
{
    // Returns the first item containing the part, or an empty string when no item does.
    for (const TReportItem& item : page.Items)
        if (item.Text.contains(part))
            return item.Text;
    return {};
}

int Count(const QString& text, const QString& line)
{
    // Counts whole lines only: "Page 1 of 3" matches the line "Page 1 of 3" but not a line such as
    // "Page 1 of 30".
    return static_cast<int>(text.split(u'\n').count(line));
}

// True when every line occurs in the text, in this order.
bool InOrder(const QString& text, const QStringList& lines, QString* missing)
{
    // Each search starts just past the end of the previous match, so the lines must occur in
    // sequence without overlapping. With text "a\nb" and lines {"b","a"}, "b" is found at 2, the
    // search resumes at 3, and "a" is reported missing.
    qsizetype from = 0;
    for (const QString& line : lines) {
        const qsizetype at = text.indexOf(line, from);
        // The caller must pass a non-null missing pointer, since it is written on the first
        // failure.
        if (at < 0) {
            *missing = line;
            return false;
        }
        from = at + line.size();
    }
    return true;
}

} // namespace

class TestInvoicing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void statements_data();
    void statements();
    void dateParameterPicksOneRun();
    void hundredShowsGstAndTotal();
    void longInvoiceRunsOverThreePages();
    void addressBlockDropsEmptyLines();
    void apostropheInCustomer();
    void nothingMatchedGivesOneBlankPage();
    void driverInvoice();
    void devices();
    void pdfReadsBack();

private:
    // Built per call from the shared connection, the demo firm settings and the single recorder,
    // so every report in the class writes into the same FOutput.
    TInvoiceReportContext Context() { return {&FConnection, TFirmSettings::Demo(), &FOutput}; }
    TReportDocument Customer(const QString& person, int number, QDate date = {});

    TTestServer FServer;
    TDBConnection FConnection;
    TRecordingOutput FOutput;
};

void TestInvoicing::initTestCase()
{
    // The fixture must be loaded before Start so the invoices exist when the tests query them.
    FServer.Prepare(InvoiceFixture::Fill);
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
    QVERIFY(LogOnAdmin(FConnection, FServer));
}

// With the default, invalid date, only the person and the number select invoices.
TReportDocument TestInvoicing::Customer(const QString& person, int number, QDate date)
{
    TCustomerInvoiceReport report(Context(), person, number);
    report.InvoiceDate = date;
    return report.Render();
}

void TestInvoicing::statements_data()
{
    QTest::addColumn<bool>("driver");
    QTest::addColumn<QString>("person");
    QTest::addColumn<int>("number");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("where");
    const QDate date = InvoiceFixture::MarchRun;
    // When a number is given, the date is left out of the where line even though it is set.
    QTest::newRow("person and number, date ignored")
        << false << u"ABC"_s << 71446 << date
        << u"where InvoicesCustomer.CustomerID='ABC' and InvoicesCustomer.CustomerInvoice=71446"_s;
    QTest::newRow("date only") << false << QString() << 0 << date
                               << u"where InvoicesCustomer.InvoiceDate=:InvoiceDate"_s;
    QTest::newRow("person and date")
        << false << u"ABC"_s << 0 << date
        << u"where InvoicesCustomer.CustomerID='ABC' and InvoicesCustomer.InvoiceDate=:InvoiceDate"_s;
    QTest::newRow("number only") << false << QString() << 71446 << QDate()
                                 << u"where InvoicesCustomer.CustomerInvoice=71446"_s;
    // The single quote in O'B appears doubled inside the SQL literal.
    QTest::newRow("person only, quote doubled")
        << false << u"O'B"_s << 0 << QDate() << u"where InvoicesCustomer.CustomerID='O''B'"_s;
    // With no person, number or date there is no where line at all, only the select and the order.
    QTest::newRow("nothing: every invoice") << false << QString() << 0 << QDate() << QString();
    QTest::newRow("driver person and number, date ignored")
        << true << u"7"_s << 502 << date
        << u"where InvoicesDriver.DriverID='7' and InvoicesDriver.DriverInvoice=502"_s;
    QTest::newRow("driver date only")
        << true << QString() << 0 << date << u"where InvoicesDriver.InvoiceDate=:InvoiceDate"_s;
    QTest::newRow("driver person and date")
        << true << u"7"_s << 0 << date
        << u"where InvoicesDriver.DriverID='7' and InvoicesDriver.InvoiceDate=:InvoiceDate"_s;
    QTest::newRow("driver nothing") << true << QString() << 0 << QDate() << QString();
}

void TestInvoicing::statements()
{
    QFETCH(bool, driver);
    QFETCH(QString, person);
    QFETCH(int, number);
    QFETCH(QDate, date);
    QFETCH(QString, where);
    std::unique_ptr<TBaseInvoiceReport> report;
    if (driver)
        report = std::make_unique<TDriverInvoiceReport>(Context(), person, number);
    else
        report = std::make_unique<TCustomerInvoiceReport>(Context(), person, number);
    report->InvoiceDate = date;
    // Expected lines: the fixed select, the where line when the row has one, then the order line.
    QStringList expected = driver ? DriverSelect : CustomerSelect;
    if (!where.isEmpty())
        expected << where;
    expected << (driver ? DriverOrder : CustomerOrder);
    QCOMPARE(report->BuildSql(), expected);
    // Built afresh each time, not appended to the last print's lines.
    QCOMPARE(report->BuildSql(), expected);
    // The server takes every variant.
    const TReportDocument document = report->Render();
    QVERIFY(document.PageCount() >= 1);
}

void TestInvoicing::dateParameterPicksOneRun()
{
    TCustomerInvoiceReport report(Context(), {}, 0);
    report.InvoiceDate = InvoiceFixture::MarchRun;
    const TReportDocument march = report.Render();
    // The query is read after rendering; the date goes as a single bound parameter converted by
    // DateNumber rather than being written into the SQL text.
    TDBQuery* query = report.Form().GetDataSet();
    QCOMPARE(query->ParamCount(), 1);
    QCOMPARE(query->Param(0).AsDateTime(), DateNumber::FromDate(InvoiceFixture::MarchRun));
    QStringList invoices;
    // Only an invoice's first page carries TAX INVOICE, so each invoice is taken once. The number
    // is the line after "Invoice No:", for example "...Invoice No:\n71446\nAccount..." gives
    // "71446".
    for (int page = 0; page < march.PageCount(); ++page)
        if (march.PageText(page).contains(u"TAX INVOICE"_s))
            invoices << march.PageText(page).section(u"Invoice No:\n"_s, 1).section(u'\n', 0, 0);
    QCOMPARE(invoices, (QStringList{u"71446"_s, u"71447"_s}));
    // The same document prints again with another date.
    report.InvoiceDate = InvoiceFixture::FebruaryRun;
    const TReportDocument february = report.Render();
    QCOMPARE(february.PageCount(), 1);
    QVERIFY(february.PageText(0).contains(u"Invoice No:\n71448"_s));
}

void TestInvoicing::hundredShowsGstAndTotal()
{
    const TReportDocument document = Customer(u"ABC"_s, 71446);
    QCOMPARE(document.PageCount(), 1);
    const QString text = document.PageText(0);
    QString missing;
    // GST is 12.5% of the sub total here: 40 + 60 = 100.00, GST 12.50, total 112.50.
    QVERIFY2(InOrder(text,
                     {u"Charge:"_s, u"TAX INVOICE"_s, u"GST No: 112-233-445"_s,
                      u"Invoice Date:\n31/03/2026"_s, u"Invoice No:\n71446"_s, u"Account:\nABC"_s,
                      u"Date\nOur Ref\nCustomer Ref\nOrigin\nOrigin Area\n"
                      "Destination\nDestination Area\nTime Frame\nCharge"_s,
                      u"21/03/2026\n1\nPO 1 Bay 2\n1 Queen Street\nCity\n"_s, u"$40.00"_s,
                      u"28/03/2026\n2\nPO 2 Bay 2"_s, u"$60.00"_s, u"Sub Total:\n$100.00"_s,
                      u"GST:\n$12.50"_s, u"Total:\n$112.50"_s, u"Page 1 of 1"_s},
                     &missing),
             qPrintable(missing + u" missing from:\n"_s + text));
}

void TestInvoicing::longInvoiceRunsOverThreePages()
{
    // Both March invoices: ABC's single page, then O'B's three.
    const TReportDocument document = Customer({}, 0, InvoiceFixture::MarchRun);
    // The March run gives 1 + 3 = 4 pages, ABC's invoice first.
    QCOMPARE(document.PageCount(), 4);
    const QStringList numbers = {u"Page 1 of 1"_s, u"Page 1 of 3"_s, u"Page 2 of 3"_s,
                                 u"Page 3 of 3"_s};
    for (int page = 0; page < 4; ++page) {
        const QString text = document.PageText(page);
        QCOMPARE(Count(text, numbers.at(page)), 1);
        // The titles once on every page: from the group header on an invoice's first page,
        // from the page header on the later ones.
        QCOMPARE(Count(text, u"Destination Area"_s), 1);
        // Only pages 0 and 1 start an invoice, so only they carry TAX INVOICE.
        QCOMPARE(Count(text, u"TAX INVOICE"_s), page < 2 ? 1 : 0);
    }
    // The sub total of 937.50 appears only after the last detail line, on page 3 of O'B's invoice,
    // and not on its second page.
    QVERIFY(document.PageText(3).contains(u"Sub Total:\n$937.50"_s));
    QVERIFY(!document.PageText(2).contains(u"Sub Total:"_s));
}

void TestInvoicing::addressBlockDropsEmptyLines()
{
    const TReportDocument document = Customer(u"ABC"_s, 71446);
    // ABC leaves some address fields empty, so its block has three lines; O'B fills all five.
    QCOMPARE(ItemWith(document.Pages.first(), u"ABC Ltd"_s), u"ABC Ltd\n1 Quay St\nAuckland"_s);
    const TReportDocument full = Customer(u"O'B"_s, 71447);
    QCOMPARE(ItemWith(full.Pages.first(), u"O'Brien"_s),
             u"O'Brien & Sons\nAccounts Payable\nPO Box 9\nParnell\nAuckland"_s);
}

void TestInvoicing::apostropheInCustomer()
{
    // Number 0 and no date select every O'B invoice; the apostrophe, doubled in the SQL, shows
    // unchanged on the page.
    const TReportDocument document = Customer(u"O'B"_s, 0);
    QCOMPARE(document.PageCount(), 3);
    QVERIFY(document.PageText(0).contains(u"Account:\nO'B"_s));
}

void TestInvoicing::nothingMatchedGivesOneBlankPage()
{
    // Invoice 99999 matches nothing, yet the document still has one page, with no items on it; the
    // unmatched driver invoice also gives one page.
    const TReportDocument document = Customer(u"ABC"_s, 99999);
    QCOMPARE(document.PageCount(), 1);
    QVERIFY(document.Pages.first().Items.isEmpty());
    TDriverInvoiceReport driver(Context(), u"8"_s, 503);
    QCOMPARE(driver.Render().PageCount(), 1);
}

void TestInvoicing::driverInvoice()
{
    TDriverInvoiceReport report(Context(), u"7"_s, 502);
    const TReportDocument document = report.Render();
    QCOMPARE(document.PageCount(), 2);
    // Page size is kept in millimetres: A4, 210 by 297.
    QCOMPARE(document.Pages.first().SizeMm.toSize(), QSize(210, 297));
    const QString first = document.PageText(0);
    QString missing;
    QVERIFY2(InOrder(first,
                     {u"Kivo Couriers Ltd"_s, u"Ph: 09 555 0100"_s, u"Fax: 09 555 0199"_s,
                      u"TAX INVOICE"_s, u"GST No:\n12-345-678"_s, u"Pay:"_s,
                      u"Invoice Date:\n31/03/2026"_s, u"Ana Cruz"_s, u"Invoice No:\n502"_s,
                      u"026 0103"_s, u"Account:\n7"_s,
                      u"Date\nCustomer\nJob Ref\nOrigin Area\nDestination Area\nTime Frame\n"
                      "Redemption"_s,
                      u"01/03/2026\nO'B\n1\nCity\nNewton\nStandard\n$8.25"_s},
                     &missing),
             qPrintable(missing + u" missing from:\n"_s + first));
    const QString second = document.PageText(1);
    // Page 2's header titles end in Charge, and Redemption appears nowhere on that page.
    QVERIFY(second.contains(u"Time Frame\nCharge\n"_s));
    QVERIFY(!second.contains(u"Redemption"_s));
    // 75 × 8.25 = 618.75; GST 77.34375 and total 696.09375, each from the sub total.
    QVERIFY2(InOrder(second,
                     {u"Sub Total:\n$618.75"_s, u"GST:\n$77.34"_s, u"Total:\n$696.09"_s,
                      u"Page 2 of 2"_s},
                     &missing),
             qPrintable(missing + u" missing from:\n"_s + second));
}

void TestInvoicing::devices()
{
    // FOutput is shared with every other test, so earlier recordings are cleared first.
    FOutput.Previewed.clear();
    FOutput.Printed.clear();
    TCustomerInvoiceReport report(Context(), u"O'B"_s, 71447);
    // The Screen device goes to Preview and the Printer device to Print, each recording O'B's
    // three pages once.
    report.Print(u"Screen"_s);
    report.Print(u"Printer"_s);
    QCOMPARE(FOutput.Previewed, QList<int>{3});
    QCOMPARE(FOutput.Printed, QList<int>{3});
}

void TestInvoicing::pdfReadsBack()
{
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    // The PDF check needs the external tool and is skipped, not failed, when the tool is absent.
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"march.pdf"_s);
    TCustomerInvoiceReport report(Context(), {}, 0);
    report.InvoiceDate = InvoiceFixture::MarchRun;
    // Writes the whole March run, both invoices, to the file.
    report.PrintToPdf(pdf);
    QProcess process;
    // -layout keeps each row's columns on one line, and "-" sends the text to standard output.
    process.start(pdftotext, {u"-layout"_s, pdf, u"-"_s});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    // Runs of spaces from the column layout count as one.
    const QString text = QString::fromUtf8(process.readAllStandardOutput())
                             .replace(QRegularExpression(u" +"_s), u" "_s);
    // pdftotext ends each page with a form feed, so four pages give four.
    QCOMPARE(text.count(u'\f'), 4);
    QString missing;
    // The layout puts the firm's header lines between the invoice fields, so the expected order
    // interleaves them, and the same lines must follow across all four pages.
    QVERIFY2(
        InOrder(
            text,
            {u"Charge:"_s,
             u"TAX INVOICE"_s,
             u"ABC Ltd"_s,
             u"GST No: 112-233-445"_s,
             u"Invoice Date: 31/03/2026"_s,
             u"Kivo Couriers Ltd"_s,
             u"Invoice No: 71446"_s,
             u"Account: ABC"_s,
             u"Ph: 09 555 0100"_s,
             u"Date Our Ref Customer Ref Origin Origin Area Destination Destination Area Time Frame Charge"_s,
             u"21/03/2026 1 PO 1 Bay 2 1 Queen Street City"_s,
             u"$40.00"_s,
             u"Sub Total: $100.00"_s,
             u"GST: $12.50"_s,
             u"Total: $112.50"_s,
             u"Page 1 of 1"_s,
             u"O'Brien & Sons"_s,
             u"Invoice No: 71447"_s,
             u"Page 1 of 3"_s,
             u"Page 2 of 3"_s,
             u"Sub Total: $937.50"_s,
             u"Page 3 of 3"_s},
            &missing),
        qPrintable(missing + u" missing from:\n"_s + text));
}

QTEST_MAIN(TestInvoicing)
#include "tst_invoicing.moc"
