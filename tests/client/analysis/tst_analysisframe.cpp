// The data analysis screen against a real kivo-server: the filter cases, Select at the
// threshold, the generation request and its warning, the week dates, the export of the marked
// customers through the CSV writer and through a writer that records the formats, the
// job rows' colours, opening a job by double-click, and the charts' figures, print and picture.
#include "client/analysis/AnalysisChart.h"
#include "client/analysis/AnalysisData.h"
#include "client/analysis/AnalysisFooter.h"
#include "client/analysis/AnalysisFrame.h"
#include "client/data/DBQuery.h"
#include "client/data/MainData.h"
#include "client/framework/MainShellApi.h"
#include "client/framework/Settings.h"
#include "client/invoicing/DateBox.h"
#include "client/invoicing/InvoiceFrame.h"
#include "protocol/DateNumber.h"
#include "tests/fixtures/FixtureRows.h"
#include "tests/fixtures/ScriptedPrompts.h"
#include "tests/fixtures/TestServer.h"
#include "tests/fixtures/XlsFile.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A Wednesday. It is the frame's default "today", so the date fields default to the week from
// Sunday 11 to Saturday 17 April 2004, the week of most fixture jobs.
const QDate Apr14{2004, 4, 14};

// The main window as the analysis screen sees it: the real data module on the test server,
// scripted prompts, and the jobs it was asked to show.
class TAnalysisShell : public IMainShell {
public:
    // The settings file lives in a temporary folder. FFolder is declared before FSettings, so the
    // folder exists before its path is used here.
    TAnalysisShell()
        : FSettings(FFolder.filePath(u"Kivo.ini"_s))
    {}

    TGenericMDIChildForm* OpenWorkScreen(const QMetaObject&) override { return nullptr; }
    // Records every request to show jobs, so that a double-click test can check the keys and the
    // archived flag.
    void ShowFoundJobs(const QStringList& keys, bool archived) override
    {
        Shown << keys;
        ShownArchived = archived;
    }
    void RunFind() override {}
    QString DefaultCustomerID() const override { return {}; }
    QString DefaultCustomerName() const override { return {}; }
    bool IsTest() const override { return false; }
    int InvoiceMode() const override { return 0; }
    TMainData& Data() override { return FData; }
    TSettings& Settings() override { return FSettings; }
    // Any screen path that asks for security fails the test at once instead of running without a
    // security module.
    TSecurity& Security() override { throw std::logic_error("no security here"); }
    TPrompts& Prompts() override { return ScriptedPrompts; }

    TScriptedPrompts ScriptedPrompts;
    QList<QStringList> Shown;
    bool ShownArchived = false;

private:
    QTemporaryDir FFolder;
    TSettings FSettings;
    // Built from ScriptedPrompts, which is declared earlier and so is constructed first.
    TMainData FData{ScriptedPrompts};
};

// Points the connection at the test server as Admin and activates it. It returns true only if
// LoginResult arrives within 30 seconds and its first argument is true.
bool LogOn(TDBConnection& connection, const TTestServer& server)
{
    connection.SetHost(u"127.0.0.1"_s);
    connection.SetPort(server.Port());
    connection.SetUserName(u"Admin"_s);
    connection.SetPassword(server.Options().AdminPassword);
    // The spy is attached before Activate, so a result emitted during Activate is not missed.
    QSignalSpy login(&connection, &TDBConnection::LoginResult);
    connection.Activate();
    return login.wait(30000) && login.constFirst().constFirst().toBool();
}

// One row of DispatchesOld as the fixture writes it; a null Invoice is written as a null text
// value, which marks the job as not invoiced.
struct TFixtureJob {
    int JobRef;
    const char* Customer;
    const char* Invoice; // nullptr: not invoiced
    QDate DateIn;
    QTime TimeIn;
    int Zones;
    double Charge;
    double Redemption;
};

// A1 has two jobs of the week of 14 April 2004 worth exactly 100.00 (one of 15 zones, one of
// 120); B2 one of 99.99 that week and an invoiced one of March; "C 3" one the week after;
// E5 none.
void Fill(TDatabase& db)
{
    using FixtureRows::Exec;
    // "C 3" carries a space to exercise the quoting of the selected-customers list. E5 has no job,
    // so its total is null.
    const QList<QStringList> customers = {{u"A1"_s, u"Alpha One"_s},
                                          {u"B2"_s, u"Beta Two"_s},
                                          {u"C 3"_s, u"Gamma Three"_s},
                                          {u"E5"_s, u"Epsilon Five"_s}};
    for (const QStringList& c : customers)
        Exec(db, u"insert into Customer (CustomerID, CustomerName, Active) values (?, ?, -1)"_s,
             {TValue::Text(c[0]), TValue::Text(c[1])});
    Exec(db, u"insert into Driver (DriverID, FirstName, LastName, Active) values"
             " ('7', 'Ana', 'Cruz', -1)"_s);
    Exec(db, u"insert into TimeFrame (TimeFrameID, TimeFrame) values ('A', 'Standard')"_s);
    // The one invoice the database starts with. Job 202 refers to it, which makes that job
    // invoiced, and generateAnsweredNoSendsNothing expects the table to still hold just this row.
    Exec(db,
         u"insert into InvoicesCustomer (CustomerInvoice, CustomerID, InvoiceDate)"
         " values (71000, 'B2', ?)"_s,
         {TValue::DateTime(DateNumber::FromDate(QDate(2004, 3, 31)))});
    // The totals the tests rely on: A1 is 60 + 40 = 100.00 with redemption 30 + 20 = 50.00; B2 is
    // 99.99 open, or 599.99 with its invoiced job; C 3 is 150.00 in the following week.
    const QList<TFixtureJob> jobs = {
        {101, "A1", nullptr, {2004, 4, 12}, {9, 0}, 15, 60, 30},
        {102, "A1", nullptr, {2004, 4, 12}, {8, 0}, 120, 40, 20},
        {201, "B2", nullptr, {2004, 4, 13}, {10, 30}, 3, 99.99, 50},
        {202, "B2", "71000", {2004, 3, 1}, {11, 0}, 2, 500, 250},
        {301, "C 3", nullptr, {2004, 4, 20}, {12, 0}, 4, 150, 75},
    };
    // Only the values listed per job vary; addresses, areas, driver, time frame, reference and
    // contact are the same for every row. JobRef and Zones go in as 16-bit integers.
    for (const TFixtureJob& job : jobs)
        Exec(db,
             u"insert into DispatchesOld (JobRef, CustomerID, CustomerInvoice, DateIn, TimeIn,"
             " OriginAddress, OriginArea, DestinationAddress, DestinationArea, Zones, Charge,"
             " Redemption, DriverID, TimeFrameID, CustomerRef, OriginContact, JobDelivered)"
             " values (?, ?, ?, ?, ?, '1 Queen St', 'City', '2 King St', 'Avon', ?, ?, ?, '7',"
             " 'A', 'REF', 'Sam', -1)"_s,
             {TValue::Small(qint16(job.JobRef)), TValue::Text(QString::fromUtf8(job.Customer)),
              job.Invoice ? TValue::Text(QString::fromUtf8(job.Invoice))
                          : TValue::Null(TFieldType::Text),
              TValue::DateTime(DateNumber::FromDate(job.DateIn)),
              TValue::DateTime(DateNumber::FromTime(job.TimeIn)), TValue::Small(qint16(job.Zones)),
              TValue::Float(job.Charge), TValue::Float(job.Redemption)});
}

// One cell as a writer was given it.
struct TWrittenCell {
    // A number is kept as text with two decimals; Number tells WriteNumber cells from WriteText
    // cells.
    QString Value;
    TCellFormat Format;
    bool Number;
};

// A writer that keeps what it is given, formats included.
class TRecordingWriter : public TSpreadsheetWriter {
public:
    void Open(const QString& fileName, const QString& sheetName) override
    {
        FileName = fileName;
        SheetName = sheetName;
    }
    // Rendering to two decimals lets tests compare strings, for example 100 becomes "100.00". A
    // later write to the same cell replaces the earlier one.
    void WriteNumber(int row, int col, double value, TCellFormat format) override
    {
        Cells[{row, col}] = {QString::number(value, 'f', 2), format, true};
    }
    void WriteText(int row, int col, const QString& value, TCellFormat format) override
    {
        Cells[{row, col}] = {value, format, false};
    }
    void SetColumnWidth(int col, double characters) override { Widths[col] = characters; }
    void Close() override { Closed = true; }

    // One more than the highest row index written, so no cells gives 0 and cells in rows 0..4 give
    // 5.
    int Rows() const
    {
        int rows = 0;
        for (auto it = Cells.cbegin(); it != Cells.cend(); ++it)
            rows = std::max(rows, it.key().first + 1);
        return rows;
    }
    // Reads columns 0 to columns - 1, with missing cells as empty text, then drops trailing empty
    // entries. A row with values only in columns 8 and 9 gives ten entries, the first eight empty.
    QStringList Row(int row, int columns = 19) const
    {
        QStringList values;
        for (int col = 0; col < columns; ++col)
            values << Cells.value({row, col}).Value;
        while (!values.isEmpty() && values.constLast().isEmpty())
            values.removeLast();
        return values;
    }

    QString FileName;
    QString SheetName;
    QMap<std::pair<int, int>, TWrittenCell> Cells;
    QMap<int, double> Widths;
    bool Closed = false;
};

// Lists each model row as "ID:total" with two decimals, or "ID:" when the total is null, as for
// E5, which has no jobs.
QStringList CustomerTotals(const TCustomerSelectionModel& model)
{
    QStringList totals;
    for (int row = 0; row < model.rowCount(); ++row) {
        const TValue total = model.Row(row).TotalCharge;
        totals << model.Row(row).CustomerID + u':' +
                      (total.IsNull() ? QString() : QString::number(total.AsFloat(), 'f', 2));
    }
    return totals;
}

} // namespace

// The server is filled and started once for the class. init and cleanup give each test a fresh
// shell, and OpenFrame gives it a fresh frame logged on anew, so the state of one test's screen
// never reaches the next.
class TestAnalysisFrame : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void controlsBeforeApply();
    void weekDates_data();
    void weekDates();
    void filters_data();
    void filters();
    void footersAndJobLevel();
    void selectAtThreshold();
    void clearUnmarksAll();
    void generateWithNothingSelectedWarns();
    void generateParamsQuoteTheList();
    void generateAnsweredNoSendsNothing();
    void exportOneCustomerToCsv();
    void exportFormats();
    void exportToXlsKeepsDarkRed();
    void exportUnwritableFileShowsError();
    void exportCancelledWritesNothing();
    void jobColoursOnScreen();
    void doubleClickOpensArchivedJob();
    void chartFigures_data();
    void chartFigures();
    void chartPrintsAndSaves();
    void chartTellsSameNamesApart();
    // Last: it invoices the jobs of the week.
    void generateForMarkedCustomers();

private:
    // Injects the given date as today so that the date defaults are fixed. The frame is shown and
    // made active because the tests click its buttons and grab its drawing.
    void OpenFrame(const QDate& today = Apr14);
    void Apply();
    int RowOf(const QString& customerId) const;
    // The controls of the selection and invoice groups.
    QList<QWidget*> GatedControls() const;
    TScriptedPrompts& Prompts() { return FShell->ScriptedPrompts; }

    TTestServer FServer;
    std::unique_ptr<TAnalysisShell> FShell;
    std::unique_ptr<TAnalysisFrame> FFrame;
    QTemporaryDir FDir;
};

void TestAnalysisFrame::initTestCase()
{
    FServer.Prepare(Fill);
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
}

void TestAnalysisFrame::init()
{
    // Each test starts from new settings, new prompts and a data module that is not yet connected.
    FShell = std::make_unique<TAnalysisShell>();
}

void TestAnalysisFrame::cleanup()
{
    // The frame was built on the shell, so it is destroyed first.
    FFrame.reset();
    FShell.reset();
}

void TestAnalysisFrame::OpenFrame(const QDate& today)
{
    QVERIFY(LogOn(FShell->Data().DBConnection, FServer));
    FFrame = std::make_unique<TAnalysisFrame>(*FShell);
    FFrame->Today = [today] { return today; };
    FFrame->Initialise();
    FFrame->resize(1300, 700);
    FFrame->show();
    QApplication::setActiveWindow(FFrame.get());
    QVERIFY(QTest::qWaitForWindowActive(FFrame.get()));
}

void TestAnalysisFrame::Apply()
{
    // Apply counts as done only once the customer table is open.
    QTest::mouseClick(FFrame->btnApply, Qt::LeftButton);
    QVERIFY(FFrame->tbCustomerSelection->Open());
}

// Rows are ordered by total and change with the filter, so tests find a customer by its id.
// Returns -1 when the customer is not shown.
int TestAnalysisFrame::RowOf(const QString& customerId) const
{
    const TCustomerSelectionModel& model = *FFrame->tbCustomerSelection;
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.Row(row).CustomerID == customerId)
            return row;
    return -1;
}

// Apply must enable these controls, and before it they are disabled.
QList<QWidget*> TestAnalysisFrame::GatedControls() const
{
    return {FFrame->edCharge,  FFrame->btnSelect,     FFrame->btnClear,
            FFrame->btnExport, FFrame->edAccountDate, FFrame->btnGenerate};
}

void TestAnalysisFrame::controlsBeforeApply()
{
    OpenFrame();
    QCOMPARE(FFrame->Caption(), u"Data Analysis"_s);
    QCOMPARE(FFrame->edIncludeInvoiced->text(), u"Include Invoiced Jobs"_s);
    QVERIFY(!FFrame->edIncludeInvoiced->isChecked());
    // The default Select threshold is 100.
    QCOMPARE(FFrame->edCharge->value(), 100.0);
    QCOMPARE(FFrame->btnGenerate->toolTip(), u"Generate Invoices for Selected Customers"_s);
    QStringList captions;
    for (QPushButton* button : {FFrame->btnApply, FFrame->btnSelect, FFrame->btnClear,
                                FFrame->btnExport, FFrame->btnGenerate})
        captions << button->text();
    QCOMPARE(captions,
             (QStringList{u"Apply"_s, u"Select"_s, u"Clear"_s, u"Export"_s, u"Generate"_s}));
    // Nothing is queried until Apply; the selection and invoice groups wait for it.
    QCOMPARE(FFrame->tbCustomerSelection->rowCount(), 0);
    for (QWidget* control : GatedControls())
        QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
    QVERIFY(FFrame->btnApply->isEnabled());
    Apply();
    for (QWidget* control : GatedControls())
        QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
    // The first customer is the current one.
    QCOMPARE(FFrame->grdAnalysis->currentIndex().row(), 0);
}

// A week runs from Sunday to Saturday. Wednesday the 14th gives 11 to 17, Sunday the 18th starts
// its own week, and Saturday the 17th ends the week begun on the 11th.
void TestAnalysisFrame::weekDates_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::newRow("Wednesday 14 April 2004") << Apr14 << u"11/04/2004"_s << u"17/04/2004"_s;
    QTest::newRow("a Sunday") << QDate(2004, 4, 18) << u"18/04/2004"_s << u"24/04/2004"_s;
    QTest::newRow("a Saturday") << QDate(2004, 4, 17) << u"11/04/2004"_s << u"17/04/2004"_s;
}

void TestAnalysisFrame::weekDates()
{
    QFETCH(QDate, today);
    OpenFrame(today);
    QTEST(FFrame->edStartDate->text(), "start");
    QTEST(FFrame->edEndDate->text(), "end");
    // The account date defaults to today itself, not to the week's end.
    QCOMPARE(FFrame->edAccountDate->Date(), today);
}

// The filter text uses #MM/DD/YYYY# dates after two leading spaces, and is empty when there is no
// date and invoiced jobs are included. Customers are listed highest total first: without invoiced
// jobs C 3 150.00 leads, and with them B2 599.99 leads. An end date of 17 April drops C 3's job of
// the 20th. E5 is listed only in the rows without dates.
void TestAnalysisFrame::filters_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<bool>("invoiced");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("customers");
    QTest::newRow("no dates, invoiced jobs excluded")
        << QDate() << QDate() << false << u"  CustomerInvoice is null"_s
        << QStringList{u"C 3:150.00"_s, u"A1:100.00"_s, u"B2:99.99"_s, u"E5:"_s};
    QTest::newRow("only an end date, invoiced jobs excluded")
        << QDate() << QDate(2004, 4, 17) << false
        << u"  DateIn<=#04/17/2004# and CustomerInvoice is null"_s
        << QStringList{u"A1:100.00"_s, u"B2:99.99"_s};
    QTest::newRow("the week, invoiced jobs excluded")
        << QDate(2004, 4, 11) << QDate(2004, 4, 17) << false
        << u"  DateIn>=#04/11/2004# and DateIn<=#04/17/2004# and CustomerInvoice is null"_s
        << QStringList{u"A1:100.00"_s, u"B2:99.99"_s};
    QTest::newRow("no dates, invoiced jobs included")
        << QDate() << QDate() << true << QString()
        << QStringList{u"B2:599.99"_s, u"C 3:150.00"_s, u"A1:100.00"_s, u"E5:"_s};
    QTest::newRow("March, invoiced jobs included")
        << QDate(2004, 3, 1) << QDate(2004, 3, 31) << true
        << u"  DateIn>=#03/01/2004# and DateIn<=#03/31/2004#"_s << QStringList{u"B2:500.00"_s};
}

void TestAnalysisFrame::filters()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(bool, invoiced);
    OpenFrame();
    FFrame->edStartDate->SetDate(start);
    FFrame->edEndDate->SetDate(end);
    FFrame->edIncludeInvoiced->setChecked(invoiced);
    Apply();
    // The filter built from the date boxes and the check box, compared as text.
    QTEST(FFrame->AnalysisFilter, "filter");
    QTEST(CustomerTotals(*FFrame->tbCustomerSelection), "customers");
    // Apply never marks a customer; marking is left to Select or the box.
    for (int row = 0; row < FFrame->tbCustomerSelection->rowCount(); ++row)
        QVERIFY(!FFrame->tbCustomerSelection->Row(row).Selected);
}

void TestAnalysisFrame::footersAndJobLevel()
{
    OpenFrame();
    Apply();
    const TCustomerSelectionModel& customers = *FFrame->tbCustomerSelection;
    // In the default week, invoiced jobs excluded: charges 100.00 + 99.99 = 199.99 and redemptions
    // 50.00 + 50.00 = 100.00.
    QCOMPARE(customers.FooterText(TCustomerSelectionModel::ColTotalCharge), u"$199.99"_s);
    QCOMPARE(customers.FooterText(TCustomerSelectionModel::ColTotalRedemption), u"$100.00"_s);
    QCOMPARE(customers.FooterText(TCustomerSelectionModel::ColCustomer), QString());
    QStringList headers;
    for (int col = 0; col < customers.columnCount(); ++col)
        headers << customers.headerData(col, Qt::Horizontal).toString();
    // The Select column is the fifth and last.
    QCOMPARE(headers, (QStringList{u"ID"_s, u"Customer"_s, u"Total Charge"_s, u"Total Redemption"_s,
                                   u"Select"_s}));
    // Only the box is editable.
    for (int col = 0; col < customers.columnCount(); ++col)
        QCOMPARE(bool(customers.flags(customers.index(0, col)) & Qt::ItemIsUserCheckable),
                 col == TCustomerSelectionModel::ColSelect);

    // Opening A1's job grid also expands its row in the customer view.
    TJobGrid* grid = FFrame->JobGrid(RowOf(u"A1"_s));
    QVERIFY(grid);
    QVERIFY(FFrame->grdAnalysis->isExpanded(customers.index(RowOf(u"A1"_s), 0)));
    const TJobModel& jobs = *grid->Model;
    QStringList captions;
    // Only the visible columns are collected.
    for (int col = 0; col < jobs.columnCount(); ++col)
        if (!grid->tvAnalysis->isColumnHidden(col))
            captions << jobs.headerData(col, Qt::Horizontal).toString();
    QCOMPARE(
        captions,
        (QStringList{u"Date In"_s, u"Job Ref"_s, u"Origin"_s, u"Origin Area"_s, u"Destination"_s,
                     u"Destination Area"_s, u"Zones"_s, u"Charge"_s, u"Redemption"_s, u"Driver"_s,
                     u"Time In"_s, u"Time Out"_s, u"Time Ack"_s, u"Time Delivered"_s,
                     u"Customer Ref"_s, u"Time Frame"_s, u"Customer Order No"_s, u"Contact"_s}));
    // The other columns are there, hidden.
    QVERIFY(jobs.columnCount() > captions.size());
    // Date in, then time in: 08:00 before 09:00 on the same day.
    QCOMPARE(jobs.data(jobs.index(0, 1)).toString(), u"102"_s);
    QCOMPARE(jobs.data(jobs.index(1, 1)).toString(), u"101"_s);
    // Column 0 is the date in, 10 the time in, 7 the charge and 15 the time frame name.
    QCOMPARE(jobs.data(jobs.index(0, 0)).toString(), u"12/04/2004"_s);
    QCOMPARE(jobs.data(jobs.index(0, 10)).toString(), u"08:00:00"_s);
    QCOMPARE(jobs.data(jobs.index(0, 7)).toString(), u"$40.00"_s);
    QCOMPARE(jobs.data(jobs.index(0, 15)).toString(), u"Standard"_s);
    // The footer counts jobs under Job Ref and sums Charge (60 + 40) and Redemption (30 + 20); the
    // date column has none.
    QCOMPARE(jobs.FooterText(1), u"2 Jobs"_s);
    QCOMPARE(jobs.FooterText(7), u"$100.00"_s);
    QCOMPARE(jobs.FooterText(8), u"$50.00"_s);
    QCOMPARE(jobs.FooterText(0), QString());
    // A customer without jobs in the filter has no job level.
    FFrame->edStartDate->Clear();
    FFrame->edEndDate->Clear();
    Apply();
    // No grid is made and the row has no children.
    QVERIFY(!FFrame->JobGrid(RowOf(u"E5"_s)));
    QCOMPARE(customers.rowCount(customers.index(RowOf(u"E5"_s), 0)), 0);
}

void TestAnalysisFrame::selectAtThreshold()
{
    OpenFrame();
    Apply();
    // The second row is made current so the test can show that Select does not move it.
    FFrame->grdAnalysis->setCurrentIndex(FFrame->tbCustomerSelection->index(1, 0));
    QTest::mouseClick(FFrame->btnSelect, Qt::LeftButton);
    // Exactly 100.00 is marked, 99.99 is not; the current row stays.
    QVERIFY(FFrame->tbCustomerSelection->Row(RowOf(u"A1"_s)).Selected);
    QVERIFY(!FFrame->tbCustomerSelection->Row(RowOf(u"B2"_s)).Selected);
    QCOMPARE(FFrame->grdAnalysis->currentIndex().row(), 1);
    // Lowering the threshold to B2's total marks B2, so the comparison is inclusive at both 100.00
    // and 99.99.
    FFrame->edCharge->setValue(99.99);
    QTest::mouseClick(FFrame->btnSelect, Qt::LeftButton);
    QVERIFY(FFrame->tbCustomerSelection->Row(RowOf(u"B2"_s)).Selected);
    const QModelIndex box =
        FFrame->tbCustomerSelection->index(RowOf(u"B2"_s), TCustomerSelectionModel::ColSelect);
    // A mark made by Select shows as a checked box.
    QCOMPARE(box.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

void TestAnalysisFrame::clearUnmarksAll()
{
    OpenFrame();
    Apply();
    // With threshold 0 every listed customer is marked, and in the default week only A1 and B2 are
    // listed. Each item comes back in single quotes.
    FFrame->edCharge->setValue(0);
    QTest::mouseClick(FFrame->btnSelect, Qt::LeftButton);
    QCOMPARE(FFrame->SelectedCustomerItems(), (QStringList{u"'A1'"_s, u"'B2'"_s}));
    QTest::mouseClick(FFrame->btnClear, Qt::LeftButton);
    QCOMPARE(FFrame->SelectedCustomerItems(), QStringList());
}

void TestAnalysisFrame::generateWithNothingSelectedWarns()
{
    OpenFrame();
    Apply();
    // The frame must show exactly this warning; no pending answer means it did.
    Prompts().Expect(TPromptKind::Warning,
                     u"No customers have been selected for invoice generation."_s);
    QTest::mouseClick(FFrame->btnGenerate, Qt::LeftButton);
    QCOMPARE(Prompts().PendingAnswers(), 0);
}

void TestAnalysisFrame::generateParamsQuoteTheList()
{
    OpenFrame();
    // Clearing the dates brings C 3 into the table.
    FFrame->edStartDate->Clear();
    FFrame->edEndDate->Clear();
    Apply();
    // Ticked by hand, in the grid's box.
    for (const QString& id : {u"A1"_s, u"B2"_s})
        QVERIFY(FFrame->tbCustomerSelection->setData(
            FFrame->tbCustomerSelection->index(RowOf(id), TCustomerSelectionModel::ColSelect),
            Qt::Checked, Qt::CheckStateRole));
    // CommaText joins the quoted ids with commas and no spaces.
    QCOMPARE(Analysis::CommaText(FFrame->SelectedCustomerItems()), u"'A1','B2'"_s);
    // Three: in the table's order, highest total first; the id with a space in double quotes.
    QVERIFY(FFrame->tbCustomerSelection->setData(
        FFrame->tbCustomerSelection->index(RowOf(u"C 3"_s), TCustomerSelectionModel::ColSelect),
        Qt::Checked, Qt::CheckStateRole));
    // The grid's order does not change the table's.
    FFrame->grdAnalysis->sortByColumn(TCustomerSelectionModel::ColID, Qt::AscendingOrder);
    // The model's rows follow the view's sort, yet the list below keeps the order by total.
    QCOMPARE(FFrame->tbCustomerSelection->Row(0).CustomerID, u"A1"_s);
    const QString list = Analysis::CommaText(FFrame->SelectedCustomerItems());
    QCOMPARE(list, u"\"'C 3'\",'A1','B2'"_s);
    FFrame->edStartDate->SetDate({2004, 4, 1});
    FFrame->edEndDate->SetDate({2004, 4, 30});
    // With the dates set to April, the five parameters are FastAdd0..FastAdd4: start, end, the
    // account date twice (Apr14 from the injected today) and the list text.
    const TParamList params = FFrame->GenerationParams(list);
    QCOMPARE(params.size(), 5);
    const double apr14 = DateNumber::FromDate(Apr14);
    const QList<TValue> expected = {TValue::DateTime(DateNumber::FromDate({2004, 4, 1})),
                                    TValue::DateTime(DateNumber::FromDate({2004, 4, 30})),
                                    TValue::DateTime(apr14), TValue::DateTime(apr14),
                                    TValue::Text(list)};
    for (int i = 0; i < params.size(); ++i) {
        QCOMPARE(params.at(i).Name, u"FastAdd%1"_s.arg(i));
        // The index is printed so a failure names the parameter.
        QVERIFY2(params.at(i).Value == expected.at(i), qPrintable(QString::number(i)));
    }
}

void TestAnalysisFrame::generateAnsweredNoSendsNothing()
{
    OpenFrame();
    Apply();
    QTest::mouseClick(FFrame->btnSelect, Qt::LeftButton);
    // Answering No to the generation question must send nothing. The short wait gives any request
    // time to land before the invoices are counted.
    Prompts().Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::No,
                     TInvoiceFrame::GenerateQuestion());
    QTest::mouseClick(FFrame->btnGenerate, Qt::LeftButton);
    QTest::qWait(200);
    TDBQuery query(&FShell->Data().DBConnection);
    query.SetSql({u"select count(*) as N from InvoicesCustomer"_s});
    query.Open();
    // Only the fixture's invoice 71000 remains.
    QCOMPARE(query.FieldByName(u"N"_s).AsInteger(), 1);
}

void TestAnalysisFrame::exportOneCustomerToCsv()
{
    OpenFrame();
    Apply();
    // The default threshold of 100 marks A1 alone.
    QTest::mouseClick(FFrame->btnSelect, Qt::LeftButton); // A1 alone
    const QString fileName = FDir.filePath(u"analysis.csv"_s);
    // The prompts are scripted in the order the export asks them: file name, then the question
    // whether to open, then the expected opening of that file.
    Prompts()
        .AnswerFileName(TPromptKind::SaveFileName, fileName, u"Export"_s)
        .Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes,
                u"Export Completed. Do you want to open the file in Excel?"_s)
        .ExpectOpenDocument(fileName);
    QTest::mouseClick(FFrame->btnExport, Qt::LeftButton);
    QCOMPARE(Prompts().PendingAnswers(), 0);
    // The filter offers xls, xlsx, csv and all files; the .csv name given here picks the CSV
    // writer.
    QCOMPARE(Prompts().Shown().at(0).Filter,
             u"Excel Files (*.xls)|*.xls|Excel 2007 Files (*.xlsx)|*.xlsx|CSV Files (*.csv)|"
             "*.csv|All Files (*.*)|*.*"_s);
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Lines end in CRLF, so the trailing line break leaves a last empty entry, which the expected
    // list ends with.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u"\r\n"_s);
    // Customer row, its jobs by time in, the customer's subtotal, then a Total of every listed
    // customer. The Total is 199.99 though only A1 was exported, and empty times leave empty
    // fields.
    const QStringList expected = {
        u"A1,Alpha One,100.00,50.00,True"_s,
        u",12/04/2004,102,1 Queen St,City,2 King St,Avon,120,40.00,20.00,7,08:00:00,,,,REF,"
        "Standard,,Sam"_s,
        u",12/04/2004,101,1 Queen St,City,2 King St,Avon,15,60.00,30.00,7,09:00:00,,,,REF,"
        "Standard,,Sam"_s,
        u",,,,,,,,100.00,50.00"_s,
        u"Total,,,,,,,,199.99,100.00"_s,
        QString()};
    QCOMPARE(lines, expected);
}

// The whole path into an Excel 97 file, read back: the 15-zone job in dark red, the 120-zone job
// in the normal colour, money as numbers.
void TestAnalysisFrame::exportToXlsKeepsDarkRed()
{
    OpenFrame();
    Apply();
    QTest::mouseClick(FFrame->btnSelect, Qt::LeftButton); // A1 alone
    const QString fileName = FDir.filePath(u"analysis.xls"_s);
    Prompts()
        .AnswerFileName(TPromptKind::SaveFileName, fileName, u"Export"_s)
        .Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::No,
                u"Export Completed. Do you want to open the file in Excel?"_s);
    QTest::mouseClick(FFrame->btnExport, Qt::LeftButton);
    QCOMPARE(Prompts().PendingAnswers(), 0);
    // Rows as in the CSV: 0 is the customer, 1 is job 102, 2 is job 101, 3 the subtotal and 4 the
    // Total.
    const TXlsSheet sheet = ReadXlsSheet(fileName);
    QCOMPARE(sheet.Name, u"Kivo Analysis"_s);
    const auto cell = [&](int row, int col) { return sheet.Cells.value({row, col}); };
    QCOMPARE(cell(0, 0).Value.toString(), u"A1"_s);
    QCOMPARE(cell(1, 2).Value.toString(), u"102"_s);
    // Job 102 of 120 zones and its charge keep the normal colour, 0; job 101 of 15 zones and its
    // charge are dark red.
    QCOMPARE(cell(1, 2).Rgb, 0u);
    QCOMPARE(cell(1, 8).Rgb, 0u);
    QCOMPARE(cell(2, 2).Value.toString(), u"101"_s);
    QCOMPARE(cell(2, 2).Rgb, 0x800000u);
    QCOMPARE(cell(2, 8).Rgb, 0x800000u);
    // The charge comes back as a number, not text.
    QCOMPARE(cell(2, 8).Value.toDouble(), 60.0);
    QCOMPARE(cell(4, 0).Value.toString(), u"Total"_s);
    QCOMPARE(cell(4, 8).Value.toDouble(), 199.99);
    QCOMPARE(cell(4, 9).Value.toDouble(), 100.0);
}

void TestAnalysisFrame::exportFormats()
{
    OpenFrame();
    Apply();
    QTest::mouseClick(FFrame->btnSelect, Qt::LeftButton);
    // WriteExport is called directly, so no prompt or file is involved.
    TRecordingWriter writer;
    FFrame->WriteExport(writer);
    // The same five rows as the file exports.
    QCOMPARE(writer.Rows(), 5);
    const auto format = [&](int row, int col) { return writer.Cells.value({row, col}).Format; };
    // The customer row: text plain, totals currency, the flag as text.
    QCOMPARE(format(0, 0), TCellFormat::Plain);
    QCOMPARE(format(0, 2), TCellFormat::Currency);
    // The customer total is written with WriteNumber.
    QVERIFY(writer.Cells.value({0, 2}).Number);
    QCOMPARE(writer.Cells.value({0, 4}).Value, u"True"_s);
    QCOMPARE(format(0, 4), TCellFormat::Plain);
    // Job 102 of 120 zones: the normal formats; job 101 of 15 zones: dark red.
    QCOMPARE(writer.Cells.value({1, 2}).Value, u"102"_s);
    QCOMPARE(format(1, 7), TCellFormat::Plain);
    QCOMPARE(format(1, 8), TCellFormat::Currency);
    QCOMPARE(writer.Cells.value({2, 2}).Value, u"101"_s);
    for (int col : {1, 2, 3, 7, 10, 11, 16})
        QCOMPARE(format(2, col), TCellFormat::PlainDarkRed);
    QCOMPARE(format(2, 8), TCellFormat::CurrencyDarkRed);
    QCOMPARE(format(2, 9), TCellFormat::CurrencyDarkRed);
    // JobRef and Zones are short integers: text.
    QVERIFY(!writer.Cells.value({2, 2}).Number);
    QVERIFY(!writer.Cells.value({2, 7}).Number);
    // Empty values leave their cells out.
    QVERIFY(!writer.Cells.contains({2, 12}));
    // Subtotal and total.
    QCOMPARE(writer.Row(3), (QStringList{{}, {}, {}, {}, {}, {}, {}, {}, u"100.00"_s, u"50.00"_s}));
    QCOMPARE(format(3, 8), TCellFormat::Currency);
    QCOMPARE(writer.Row(4),
             (QStringList{u"Total"_s, {}, {}, {}, {}, {}, {}, {}, u"199.99"_s, u"100.00"_s}));
    QCOMPARE(format(4, 0), TCellFormat::Plain);
    QCOMPARE(format(4, 9), TCellFormat::Currency);
    // The second column is given a width of at least ten characters.
    QVERIFY(writer.Widths.value(1) >= 10);
    // Nothing marked: only the Total row.
    QTest::mouseClick(FFrame->btnClear, Qt::LeftButton);
    TRecordingWriter empty;
    FFrame->WriteExport(empty);
    // With nothing marked no customer rows are written, but the Total row still is.
    QCOMPARE(empty.Rows(), 1);
    QCOMPARE(empty.Row(0).value(0), u"Total"_s);
}

void TestAnalysisFrame::exportUnwritableFileShowsError()
{
    OpenFrame();
    Apply();
    // The folder does not exist, so the file cannot be created; the error must name the file, and
    // the busy cursor must be gone afterwards.
    const QString fileName = FDir.filePath(u"missing/folder/analysis.csv"_s);
    Prompts().AnswerFileName(TPromptKind::SaveFileName, fileName).Expect(TPromptKind::Error);
    QTest::mouseClick(FFrame->btnExport, Qt::LeftButton);
    QCOMPARE(Prompts().PendingAnswers(), 0);
    QVERIFY2(Prompts().Shown().constLast().Text.contains(fileName),
             qPrintable(Prompts().Shown().constLast().Text));
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void TestAnalysisFrame::exportCancelledWritesNothing()
{
    OpenFrame();
    Apply();
    // An empty file name stands for a cancelled dialog: nothing follows it, so only that one
    // prompt is shown.
    Prompts().AnswerFileName(TPromptKind::SaveFileName, {});
    QTest::mouseClick(FFrame->btnExport, Qt::LeftButton);
    QCOMPARE(Prompts().PendingAnswers(), 0);
    QCOMPARE(Prompts().Shown().size(), 1);
}

void TestAnalysisFrame::jobColoursOnScreen()
{
    OpenFrame();
    Apply();
    TJobGrid* grid = FFrame->JobGrid(RowOf(u"A1"_s));
    QVERIFY(grid);
    const TJobModel& jobs = *grid->Model;
    // Row 0 is job 102 of 120 zones, row 1 job 101 of 15.
    for (int col : {0, 6, 7, 17}) {
        QCOMPARE(jobs.index(0, col).data(Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(51, 102, 153));
        QCOMPARE(jobs.index(1, col).data(Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(Qt::red));
    }
    TJobGrid* other = FFrame->JobGrid(RowOf(u"B2"_s));
    QVERIFY(other);
    // B2's first job returns no foreground at all, leaving the view's default colour.
    QVERIFY(!other->Model->index(0, 0).data(Qt::ForegroundRole).isValid());
    // As drawn: the job row of 15 zones shows red text.
    QCoreApplication::processEvents();
    QTRY_VERIFY(grid->isVisible());
    // The drawn viewport is scanned within the cell of job 101's Job Ref column, stopping at the
    // first strongly red pixel.
    const QImage drawn = grid->tvAnalysis->viewport()->grab().toImage();
    const QRect cell = grid->tvAnalysis->visualRect(jobs.index(1, 2));
    bool red = false;
    for (int x = cell.left(); x <= cell.right() && !red; ++x)
        for (int y = cell.top(); y <= cell.bottom() && !red; ++y) {
            const QColor pixel = drawn.pixelColor(x, y);
            red = pixel.red() > 200 && pixel.green() < 80 && pixel.blue() < 80;
        }
    QVERIFY(red);
}

void TestAnalysisFrame::doubleClickOpensArchivedJob()
{
    OpenFrame();
    Apply();
    TJobGrid* grid = FFrame->JobGrid(RowOf(u"A1"_s));
    QVERIFY(grid);
    QCoreApplication::processEvents();
    QTRY_VERIFY(grid->tvAnalysis->isVisible());
    QWidget* viewport = grid->tvAnalysis->viewport();
    // The centre of job 101's Job Ref cell. A single click selects the row before the double-click
    // opens it.
    const QPoint at = grid->tvAnalysis->visualRect(grid->Model->index(1, 2)).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    // The key passed on is the job ref with its date in. Archived is true because the fixture jobs
    // are stored in DispatchesOld.
    QCOMPARE(FShell->Shown, (QList<QStringList>{{u"101"_s, u"12/04/2004"_s}}));
    QVERIFY(FShell->ShownArchived);
}

// Weeks start on Sunday, and every week in the range appears, with 0.00 when it has no jobs. In
// "everything", job 202 of 1 March falls in the week of 29 February and job 301 in the week of 18
// April. Top customers are listed by name, largest charge first.
void TestAnalysisFrame::chartFigures_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<bool>("invoiced");
    QTest::addColumn<QStringList>("weeks");
    QTest::addColumn<QStringList>("top");
    QTest::newRow("the week") << QDate(2004, 4, 11) << QDate(2004, 4, 17) << false
                              << QStringList{u"11/04/2004:199.99"_s}
                              << QStringList{u"Alpha One:100.00"_s, u"Beta Two:99.99"_s};
    QTest::newRow("everything") << QDate() << QDate() << true
                                << QStringList{u"29/02/2004:500.00"_s, u"07/03/2004:0.00"_s,
                                               u"14/03/2004:0.00"_s,   u"21/03/2004:0.00"_s,
                                               u"28/03/2004:0.00"_s,   u"04/04/2004:0.00"_s,
                                               u"11/04/2004:199.99"_s, u"18/04/2004:150.00"_s}
                                << QStringList{u"Beta Two:599.99"_s, u"Gamma Three:150.00"_s,
                                               u"Alpha One:100.00"_s};
    QTest::newRow("a fortnight with an empty week")
        << QDate(2004, 4, 4) << QDate(2004, 4, 17) << false
        << QStringList{u"04/04/2004:0.00"_s, u"11/04/2004:199.99"_s}
        << QStringList{u"Alpha One:100.00"_s, u"Beta Two:99.99"_s};
}

void TestAnalysisFrame::chartFigures()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(bool, invoiced);
    OpenFrame();
    FFrame->edStartDate->SetDate(start);
    FFrame->edEndDate->SetDate(end);
    FFrame->edIncludeInvoiced->setChecked(invoiced);
    Apply();
    QStringList weeks;
    for (const Analysis::TWeekRevenue& week : FFrame->Chart->Weeks())
        weeks << week.Start.toString(u"dd/MM/yyyy"_s) + u':' + QString::number(week.Charge, 'f', 2);
    QTEST(weeks, "weeks");
    QStringList top;
    for (const TCustomerRevenue& customer : FFrame->Chart->TopCustomers())
        top << customer.Name + u':' + QString::number(customer.Charge, 'f', 2);
    QTEST(top, "top");
    // What is drawn: one series of one bar per week and two axes, also after a second Apply.
    Apply();
    QChart& chart = *FFrame->Chart->chWeeks->chart();
    QCOMPARE(chart.series().size(), 1);
    QCOMPARE(chart.axes().size(), 2);
    auto* bars = qobject_cast<QBarSeries*>(chart.series().constFirst());
    QVERIFY(bars);
    QCOMPARE(bars->barSets().size(), 1);
    // One bar per week listed above.
    QCOMPARE(bars->barSets().constFirst()->count(), weeks.size());
    QCOMPARE(FFrame->Chart->chCustomers->chart()->axes().size(), 2);
}

void TestAnalysisFrame::chartPrintsAndSaves()
{
    OpenFrame();
    Apply();
    const QString pdf = FDir.filePath(u"chart.pdf"_s);
    // The print setup is accepted and the callback sends the printer's output to a PDF file, which
    // must then begin with the PDF header.
    Prompts().AnswerPrintSetup(true, [pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    });
    QTest::mouseClick(FFrame->Chart->btnPrintChart, Qt::LeftButton);
    QCOMPARE(Prompts().PendingAnswers(), 0);
    QFile printed(pdf);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    QVERIFY(printed.readAll().startsWith("%PDF"));

    // The name is given without an extension, and the saved file gains ".png".
    const QString png = FDir.filePath(u"chart"_s);
    Prompts().AnswerFileName(TPromptKind::SaveFileName, png, u"Save Chart"_s);
    QTest::mouseClick(FFrame->Chart->btnSaveChart, Qt::LeftButton);
    QCOMPARE(Prompts().Shown().constLast().Filter, TAnalysisChart::PngFilter());
    QImage picture(png + u".png"_s);
    QVERIFY(!picture.isNull());
    QVERIFY(picture.width() >= 640);
    // Not blank: the bars are drawn in the chart colour.
    bool bar = false;
    // Every second pixel is tested for the exact bar colour, stopping at the first match.
    for (int y = 0; y < picture.height() && !bar; y += 2)
        for (int x = 0; x < picture.width() && !bar; x += 2)
            bar = picture.pixelColor(x, y) == QColor(51, 102, 153);
    QVERIFY(bar);

    // A cancelled print setup makes Print return false.
    Prompts().AnswerPrintSetup(false);
    QVERIFY(!FFrame->Chart->Print());
}

void TestAnalysisFrame::chartTellsSameNamesApart()
{
    // A chart on its own, with its own prompts and no frame or server.
    TScriptedPrompts prompts;
    TAnalysisChart chart(prompts);
    // Each customer is given as id, name and charge. The two customers named Harbour get their ids
    // added to tell them apart, and Kiwi, whose name is unique, keeps it bare.
    chart.Refresh(
        {{QDate(2004, 4, 11), 5}},
        {{u"H1"_s, u"Harbour"_s, 30}, {u"K1"_s, u"Kiwi"_s, 20}, {u"H2"_s, u"Harbour"_s, 10}});
    const QList<QAbstractAxis*> axes = chart.chCustomers->chart()->axes(Qt::Vertical);
    QCOMPARE(axes.size(), 1);
    auto* names = qobject_cast<QBarCategoryAxis*>(axes.constFirst());
    QVERIFY(names);
    // From the bottom up: the largest at the top.
    QCOMPARE(names->categories(), (QStringList{u"Harbour (H2)"_s, u"Kiwi"_s, u"Harbour (H1)"_s}));
}

void TestAnalysisFrame::generateForMarkedCustomers()
{
    OpenFrame();
    Apply();
    // A threshold of 99.99 marks A1 and B2, and their totals give the 199.99 expected in the
    // message.
    FFrame->edCharge->setValue(99.99);
    QTest::mouseClick(FFrame->btnSelect, Qt::LeftButton);
    Prompts()
        .Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes, TInvoiceFrame::GenerateQuestion())
        .Expect(TPromptKind::Information, u"Customer invoice generation has been completed: 2 "
                                          "invoice(s) made, total $199.99."_s);
    QTest::mouseClick(FFrame->btnGenerate, Qt::LeftButton);
    // Generation goes through the server, so the test allows up to 20 seconds for the final
    // message.
    QTRY_COMPARE_WITH_TIMEOUT(Prompts().PendingAnswers(), 0, 20000);
    TDBQuery query(&FShell->Data().DBConnection);
    query.SetSql({u"select CustomerID, InvoiceDate from InvoicesCustomer"
                  " where CustomerInvoice<>71000 order by CustomerID"_s});
    query.Open();
    QCOMPARE(query.RecordCount(), 2);
    QCOMPARE(query.FieldByName(u"CustomerID"_s).AsString(), u"A1"_s);
    // The new invoices carry the account date, which defaults to the injected today.
    QCOMPARE(query.FieldByName(u"InvoiceDate"_s).AsDateTime(), DateNumber::FromDate(Apr14));
    query.Next();
    QCOMPARE(query.FieldByName(u"CustomerID"_s).AsString(), u"B2"_s);
    // The selection stays.
    QVERIFY(FFrame->tbCustomerSelection->Row(RowOf(u"A1"_s)).Selected);
}

QTEST_MAIN(TestAnalysisFrame)
#include "tst_analysisframe.moc"
