// The invoice screen against a real kivo-server: its controls and dates in both modes, the
// generation request and its completion notice, printing, the summary, and the accounting
// export compared byte for byte with a file written by hand.
#include "client/data/DBQuery.h"
#include "client/data/MainData.h"
#include "client/framework/EditorLook.h"
#include "client/framework/ListField.h"
#include "client/framework/MainShellApi.h"
#include "client/framework/Settings.h"
#include "client/invoicing/AccountingFile.h"
#include "client/invoicing/DateBox.h"
#include "client/invoicing/InvoiceExportExceptionForm.h"
#include "client/invoicing/InvoiceFrame.h"
#include "protocol/DateNumber.h"
#include "tests/client/invoicing/RecordingOutput.h"
#include "tests/fixtures/FixtureRows.h"
#include "tests/fixtures/ScriptedPrompts.h"
#include "tests/fixtures/TestServer.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The fixed "today" of every frame; 2004 is a leap year, so its February ends on the 29th.
const QDate Feb10{2004, 2, 10};

// The main window as the invoice screen sees it: the real data module on the test server,
// settings in a temporary folder, the invoicing mode of the pressed button, scripted prompts
// (the data module's broadcasts included).
class TInvoiceShell : public IMainShell {
public:
    // FFolder is declared before FSettings, so the temporary folder exists when the settings file
    // path is taken from it.
    TInvoiceShell()
        : FSettings(FFolder.filePath(u"Kivo.ini"_s))
    {
        // The account code appears in every line of the accounting export that
        // exportMatchesFileByteForByte compares.
        FSettings.AccountingSettings().AccountCode = u"48001"_s;
    }

    TGenericMDIChildForm* OpenWorkScreen(const QMetaObject&) override { return nullptr; }
    void ShowFoundJobs(const QStringList&, bool) override {}
    void RunFind() override {}
    QString DefaultCustomerID() const override { return {}; }
    QString DefaultCustomerName() const override { return {}; }
    bool IsTest() const override { return false; }
    // Read by the frame as it is built, so OpenFrame sets it before constructing one.
    int InvoiceMode() const override { return Mode; }
    TMainData& Data() override { return FData; }
    TSettings& Settings() override { return FSettings; }
    // Any use of security by the invoice screen throws and fails the test instead of passing
    // silently.
    TSecurity& Security() override { throw std::logic_error("no security here"); }
    TPrompts& Prompts() override { return ScriptedPrompts; }

    int Mode = 0;
    // Declared before FData, which is built on it, so the data module's broadcasts go to the same
    // scripted prompts.
    TScriptedPrompts ScriptedPrompts;

private:
    QTemporaryDir FFolder;
    TSettings FSettings;
    TMainData FData{ScriptedPrompts};
};

// Returns true only if a LoginResult arrives within 30 seconds and its first argument is true.
bool LogOn(TDBConnection& connection, const TTestServer& server, const QString& user,
           const QString& password)
{
    connection.SetHost(u"127.0.0.1"_s);
    connection.SetPort(server.Port());
    connection.SetUserName(user);
    connection.SetPassword(password);
    // The spy is attached before Activate, so a result emitted at once is not missed.
    QSignalSpy login(&connection, &TDBConnection::LoginResult);
    connection.Activate();
    return login.wait(30000) && login.constFirst().constFirst().toBool();
}

TValue Day(int year, int month, int day)
{
    return TValue::DateTime(DateNumber::FromDate(QDate(year, month, day)));
}

struct TFixtureJob {
    int JobRef;
    const char* Customer;
    const char* Invoice; // nullptr: not invoiced
    QDate DateIn;
    const char* Origin;
    const char* OriginArea;
    const char* Destination;
    const char* DestinationArea;
    double Charge;
    // Defaults let most jobs give only a charge; job 1234 sets all four, which add up to the 7.50
    // in the export: 4 + 1 + 0 + 2.5.
    double CallOut = 0;
    double VanHire = 0;
    double Weight = 0;
};

// Customers ABC and ABD share the link name ACME, NOL has none; invoices of 15/03/2004 hold
// five jobs, two of them NOL's; job 1300 of February is not invoiced yet.
void Fill(TDatabase& db)
{
    using FixtureRows::Exec;
    const QList<QStringList> customers = {{u"ABC"_s, u"Abc Traders"_s, u"ACME"_s},
                                          {u"ABD"_s, u"Abd Holdings"_s, u"ACME"_s},
                                          {u"NOL"_s, u"No Link Ltd"_s, {}},
                                          {u"XYZ"_s, u"Xyz Limited"_s, u"XYZCO"_s},
                                          {u"O'B"_s, u"O'Brien & Sons"_s, u"OBRIEN"_s}};
    // An empty link name is stored as null, as for NOL, the customer the export lists as an
    // exception.
    for (const QStringList& c : customers)
        Exec(db,
             u"insert into Customer (CustomerID, CustomerName, LinkName, Active)"
             " values (?, ?, ?, -1)"_s,
             {TValue::Text(c[0]), TValue::Text(c[1]),
              c[2].isEmpty() ? TValue::Null(TFieldType::Text) : TValue::Text(c[2])});
    Exec(db, u"insert into Driver (DriverID, FirstName, LastName, Active) values"
             " ('7', 'Ana', 'Cruz', -1)"_s);
    Exec(db, u"insert into Driver (DriverID, FirstName, LastName, Active) values"
             " ('8', 'Ben', 'Hale', -1)"_s);
    Exec(db, u"insert into TimeFrame (TimeFrameID, TimeFrame) values ('A', 'Standard')"_s);
    // Four invoices share 15/03/2004, one is 29/02/2004 and one 16/03/2004, giving the three
    // distinct dates of the invoice date list.
    const QList<std::tuple<int, const char*, TValue>> invoices = {
        {71446, "ABC", Day(2004, 3, 15)}, {71447, "ABD", Day(2004, 3, 15)},
        {71448, "NOL", Day(2004, 3, 15)}, {71449, "XYZ", Day(2004, 3, 15)},
        {71450, "ABC", Day(2004, 2, 29)}, {71451, "XYZ", Day(2004, 3, 16)}};
    for (const auto& [number, customer, date] : invoices)
        Exec(db,
             u"insert into InvoicesCustomer (CustomerInvoice, CustomerID, InvoiceDate)"
             " values (?, ?, ?)"_s,
             {TValue::Int(number), TValue::Text(QString::fromUtf8(customer)), date});
    // Job 1235's "|" splits its export field, 1238 brings é and a negative charge, 1239 brings Ō,
    // which the export cannot hold, and 1300 alone is uninvoiced.
    const QList<TFixtureJob> jobs = {
        {1234,
         "ABC",
         "71446",
         {2004, 3, 15},
         "12 Queen St",
         "City",
         "4 High St",
         "Newmarket",
         4,
         1,
         0,
         2.5},
        {1235, "ABD", "71447", {2004, 3, 14}, "Unit 3|5 Bay Rd", "Avon", "9 Park Ave", "City", 10},
        {1236, "NOL", "71448", {2004, 3, 14}, "1 A St", "City", "2 B St", "City", 11},
        {1237, "NOL", "71448", {2004, 3, 15}, "3 C St", "City", "4 D St", "City", 12},
        {1238, "XYZ", "71449", {2004, 3, 15}, "1 Main St", "Avon", "Caf\u00e9 Rd", "Newton", -5},
        {1239,
         "XYZ",
         "71451",
         {2004, 3, 16},
         "1 Main St",
         "Avon",
         "\u014ctahuhu Rd",
         "\u014ctahuhu",
         8},
        {1240, "ABC", "71450", {2004, 2, 20}, "5 E St", "City", "6 F St", "City", 30},
        {1300, "ABC", nullptr, {2004, 2, 10}, "7 G St", "City", "8 H St", "City", 20},
    };
    // JobRef is stored as a 16-bit value, which the fixture's numbers up to 1300 fit; every job
    // gets driver 7, time frame A and a redemption of half its charge.
    for (const TFixtureJob& job : jobs)
        Exec(db,
             u"insert into DispatchesOld (JobRef, CustomerID, CustomerInvoice, DateIn,"
             " OriginAddress, OriginArea, DestinationAddress, DestinationArea, Charge,"
             " CallOutCharge, VanHireCharge, WeightCharge, Redemption, DriverID, TimeFrameID,"
             " JobDelivered, TimeDelivered) values"
             " (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '7', 'A', -1, 0.5)"_s,
             {TValue::Small(qint16(job.JobRef)), TValue::Text(QString::fromUtf8(job.Customer)),
              job.Invoice ? TValue::Text(QString::fromUtf8(job.Invoice))
                          : TValue::Null(TFieldType::Text),
              TValue::DateTime(DateNumber::FromDate(job.DateIn)),
              TValue::Text(QString::fromUtf8(job.Origin)),
              TValue::Text(QString::fromUtf8(job.OriginArea)),
              TValue::Text(QString::fromUtf8(job.Destination)),
              TValue::Text(QString::fromUtf8(job.DestinationArea)), TValue::Float(job.Charge),
              TValue::Float(job.CallOut), TValue::Float(job.VanHire), TValue::Float(job.Weight),
              TValue::Float(job.Charge / 2)});
    // A user who may see the invoices but not generate them.
    FixtureRows::AddUser(db, u"reader"_s, u"reader-secret"_s);
    FixtureRows::AddGroup(db, u"Readers"_s);
    FixtureRows::AddMember(db, u"reader"_s, u"Readers"_s);
    // The group's rights are granted on items 1 to 14, each at level 1.
    for (int item = 1; item <= 14; ++item)
        FixtureRows::AddRight(db, u"Readers"_s, item, 1);
}

// The folder of hand-written expected files is fixed at compile time.
QString ExpectedFile(const QString& name)
{
    return QStringLiteral(KIVO_TEST_DATA_DIR "/") + name;
}

// A file that cannot be opened reads as an empty byte array.
QByteArray Contents(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Drives the invoice screen on the shared server; each test gets a new shell and frame through
// init and OpenFrame.
class TestInvoiceFrame : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void modeNames_data();
    void modeNames();
    void datesOnTenthOfFebruary_data();
    void datesOnTenthOfFebruary();
    void dateBoxesTakeEntryColour_data();
    void dateBoxesTakeEntryColour();
    void personListsHoldActivePeople();
    void invoiceDatesLatestFirst();
    void choosingPrintPersonLimitsDates();
    void generationParams_data();
    void generationParams();
    void generateAnsweredNoSendsNothing();
    void summaryFilter_data();
    void summaryFilter();
    void summarySql();
    void summaryPrints();
    void printInvoices_data();
    void printInvoices();
    void exportMatchesFileByteForByte();
    void exportProposesNameInExportDirectory();
    void exportBadDateStopsBeforeDialog();
    void exportReportsReplacedCharacters();
    void exceptionsPrintEditedList();
    void encodingKeepsWhatItCan();
    void generateRefusedWithoutEditRight();
    void generateWithoutStartDateRefusedOnce();
    void generateCustomerInvoices();
    void generateDriverInvoices();

private:
    void OpenFrame(int mode);
    void Choose(QComboBox* list, const QString& text);
    TScriptedPrompts& Prompts() { return FShell->ScriptedPrompts; }

    // Started once in initTestCase and used by every test; generation tests add rows to it.
    TTestServer FServer;
    std::unique_ptr<TInvoiceShell> FShell;
    std::unique_ptr<TInvoiceFrame> FFrame;
    // Reset in init, so each test sees only its own previews and print jobs.
    TRecordingOutput FOutput;
    // Shared by all tests; init writes its path into each new shell's settings as the export
    // directory.
    QTemporaryDir FExportDir;
};

void TestInvoiceFrame::initTestCase()
{
    FServer.Prepare(Fill);
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
}

void TestInvoiceFrame::init()
{
    // A new shell per test gives fresh settings, a new data module connection and empty scripted
    // prompts.
    FShell = std::make_unique<TInvoiceShell>();
    FShell->Settings().AccountingSettings().ExportDirectory = FExportDir.path();
    FOutput = {};
}

void TestInvoiceFrame::cleanup()
{
    // The frame was built on *FShell, so it is destroyed first.
    FFrame.reset();
    FShell.reset();
}

void TestInvoiceFrame::OpenFrame(int mode)
{
    // Logs on as Admin only if no connection is active, so a test may log on as another user
    // before opening the frame.
    if (!FShell->Data().DBConnection.Active())
        QVERIFY(LogOn(FShell->Data().DBConnection, FServer, u"Admin"_s,
                      FServer.Options().AdminPassword));
    FShell->Mode = mode;
    FFrame = std::make_unique<TInvoiceFrame>(*FShell);
    // Set before Initialise, which works out the default dates from this day.
    FFrame->Today = [] { return Feb10; };
    FFrame->SetReportOutput(&FOutput);
    FFrame->Initialise();
    FFrame->resize(700, 600);
    FFrame->show();
    // The window must be shown and active for the focus and colour checks of
    // dateBoxesTakeEntryColour.
    QApplication::setActiveWindow(FFrame.get());
    QVERIFY(QTest::qWaitForWindowActive(FFrame.get()));
}

void TestInvoiceFrame::Choose(QComboBox* list, const QString& text)
{
    const int index = list->findText(text);
    // Fails with the missing text rather than leaving the list on an unintended entry.
    QVERIFY2(index >= 0, qPrintable(text));
    list->setCurrentIndex(index);
}

void TestInvoiceFrame::modeNames_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("personId");
    QTest::addColumn<QString>("personName");
    QTest::addColumn<bool>("export");
    QTest::newRow("customer") << 0 << u"Generate Customer Invoices"_s << u"Customer"_s
                              << u"InvoicesCustomer"_s << u"Charge"_s << u"CustomerInvoice"_s
                              << u"CustomerID"_s << u"CustomerName"_s << true;
    // Driver mode names a person by joining first and last names and offers no export.
    QTest::newRow("driver") << 1 << u"Generate Driver Invoices"_s << u"Driver"_s
                            << u"InvoicesDriver"_s << u"Redemption"_s << u"DriverInvoice"_s
                            << u"DriverID"_s << u"FirstName & ' ' & LastName"_s << false;
}

void TestInvoiceFrame::modeNames()
{
    QFETCH(int, mode);
    OpenFrame(mode);
    QTEST(FFrame->Caption(), "caption");
    for (QLabel* label : {FFrame->lblPerson1, FFrame->lblPerson2, FFrame->lblPerson})
        QTEST(label->text(), "person");
    QTEST(FFrame->InvoiceTable, "table");
    QTEST(FFrame->AmountField, "amount");
    QTEST(FFrame->InvoiceNoField, "number");
    QTEST(FFrame->PersonIDField, "personId");
    QTEST(FFrame->PersonNameExpr, "personName");
    // The export button is enabled only in customer mode.
    QTEST(FFrame->btnExport->isEnabled(), "export");
    QCOMPARE(FFrame->edPrintDevice->currentText(), u"Screen"_s);
    QCOMPARE(FFrame->edPrintDevice2->currentText(), u"Screen"_s);
    QCOMPARE(FFrame->pnlPrinting->text(), u"Invoice Printing / Exporting"_s);
    QCOMPARE(FFrame->pnlSummaries->text(), u"Invoice Summaries"_s);
    QCOMPARE(FFrame->pnlGeneration->text(), u"Invoice Generation"_s);
    QCOMPARE(FFrame->pnlGeneration->height(), 20);
    QVERIFY(!FFrame->edDueDate->isVisible());
    QVERIFY(!FFrame->lblDueDate->isVisible());
    QCOMPARE(FFrame->FirstField.data(), static_cast<QWidget*>(FFrame->edStartDate));
}

void TestInvoiceFrame::datesOnTenthOfFebruary_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("customer") << 0;
    QTest::newRow("driver") << 1;
}

void TestInvoiceFrame::datesOnTenthOfFebruary()
{
    QFETCH(int, mode);
    OpenFrame(mode);
    // From Feb10: the start and end dates cover the whole month, the account date is today and the
    // due date is 14 days later, 24/02/2004.
    QCOMPARE(FFrame->edStartDate->Date(), QDate(2004, 2, 1));
    QCOMPARE(FFrame->edEndDate->Date(), QDate(2004, 2, 29));
    QCOMPARE(FFrame->edAccountDate->Date(), QDate(2004, 2, 10));
    QCOMPARE(FFrame->edDueDate->Date(), QDate(2004, 2, 24));
    QCOMPARE(FFrame->edStartDate->text(), u"01/02/2004"_s);
    QCOMPARE(FFrame->edEndDate->text(), u"29/02/2004"_s);
    // Summary dates start empty, so a summary is unfiltered by date until they are entered.
    QVERIFY(!FFrame->edTotalStart->Date().isValid());
    QVERIFY(!FFrame->edTotalEnd->Date().isValid());
}

void TestInvoiceFrame::dateBoxesTakeEntryColour_data()
{
    QTest::addColumn<QString>("editor");
    for (const char* name : {"edStartDate", "edTotalEnd", "edInvoiceNo"})
        QTest::newRow(name) << QString::fromUtf8(name);
}

void TestInvoiceFrame::dateBoxesTakeEntryColour()
{
    QFETCH(QString, editor);
    OpenFrame(0);
    auto* entered = FFrame->findChild<QWidget*>(editor);
    QVERIFY(entered);
    // Focusing another editor first makes the next setFocus a real focus change.
    FFrame->edAccountDate->setFocus();
    entered->setFocus();
    QVERIFY(entered->hasFocus());
    QCOMPARE(TEditorLook::Background(*entered), TEditorLook::CurrentFieldColour());
    FFrame->edAccountDate->setFocus();
    // Polled, since the standard colour comes back after focus has left.
    QTRY_COMPARE(TEditorLook::Background(*entered), TEditorLook::StandardColour(*entered));
}

void TestInvoiceFrame::personListsHoldActivePeople()
{
    OpenFrame(0);
    for (QComboBox* list : {FFrame->edCustomer, FFrame->edCustomer1, FFrame->edCustomer2}) {
        // Customers are listed by name: Abc Traders, Abd Holdings, No Link Ltd, O'Brien & Sons,
        // Xyz Limited, so key XYZ sits at index 4; no one is chosen at first.
        QCOMPARE(list->count(), 5);
        QCOMPARE(list->itemText(0), u"Abc Traders"_s);
        QCOMPARE(TListField::At(*list, 4).Key, u"XYZ"_s);
        QCOMPARE(list->currentText(), QString());
    }
    // The first frame is dropped before a driver-mode frame is opened on the same shell.
    FFrame.reset();
    OpenFrame(1);
    QCOMPARE(FFrame->edCustomer1->count(), 2);
    QCOMPARE(FFrame->edCustomer1->itemText(1), u"Ben Hale"_s);
    QCOMPARE(TListField::At(*FFrame->edCustomer1, 1).Key, u"8"_s);
}

void TestInvoiceFrame::invoiceDatesLatestFirst()
{
    OpenFrame(0);
    QStringList dates;
    for (int i = 0; i < FFrame->edInvoiceDate->count(); ++i)
        dates << FFrame->edInvoiceDate->itemText(i);
    // The four invoices of 15/03/2004 make one entry; the list runs from the latest date.
    QCOMPARE(dates, (QStringList{u"16/03/2004"_s, u"15/03/2004"_s, u"29/02/2004"_s}));
    QCOMPARE(FFrame->edInvoiceDate->currentText(), u"16/03/2004"_s);
}

void TestInvoiceFrame::choosingPrintPersonLimitsDates()
{
    OpenFrame(0);
    Choose(FFrame->edCustomer1, u"Abc Traders"_s);
    // setCurrentIndex does not emit activated, so the signal is raised by hand as a user choice
    // would.
    emit FFrame->edCustomer1->activated(FFrame->edCustomer1->currentIndex());
    QCOMPARE(FFrame->DateListFilter, u"CustomerID='ABC'"_s);
    FFrame->edInvoiceNo->setFocus();
    // The date list is reloaded once focus moves on; ABC's invoices give 15/03/2004 and
    // 29/02/2004.
    QTRY_COMPARE(FFrame->edInvoiceDate->count(), 2);
    QCOMPARE(FFrame->edInvoiceDate->itemText(1), u"29/02/2004"_s);
    QCOMPARE(FFrame->edInvoiceDate->currentText(), u"16/03/2004"_s); // the text stays

    // The summary's list runs the same handler, which still looks at the printing person.
    Choose(FFrame->edCustomer1, u"O'Brien & Sons"_s);
    Choose(FFrame->edCustomer2, u"Xyz Limited"_s);
    emit FFrame->edCustomer2->activated(FFrame->edCustomer2->currentIndex());
    // The apostrophe in O'B is doubled inside the quoted filter.
    QCOMPARE(FFrame->DateListFilter, u"CustomerID='O''B'"_s);
    FFrame->edCustomer1->setCurrentIndex(-1);
    FFrame->edCustomer1->setEditText({});
    // Clearing the printing person and activating with -1 removes the filter.
    emit FFrame->edCustomer1->activated(-1);
    QCOMPARE(FFrame->DateListFilter, QString());
}

void TestInvoiceFrame::generationParams_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QVariant>("fifth");
    QTest::newRow("customer, none chosen") << 0 << QString() << QVariant(QString());
    QTest::newRow("customer ABC") << 0 << u"Abc Traders"_s << QVariant(u"'ABC'"_s);
    // Here the key is quoted without doubling its apostrophe, unlike the summary and date-list
    // filters.
    QTest::newRow("apostrophe") << 0 << u"O'Brien & Sons"_s << QVariant(u"'O'B'"_s);
    QTest::newRow("driver") << 1 << u"Ana Cruz"_s << QVariant();
}

void TestInvoiceFrame::generationParams()
{
    QFETCH(int, mode);
    QFETCH(QString, customer);
    QFETCH(QVariant, fifth);
    OpenFrame(mode);
    if (!customer.isEmpty())
        Choose(FFrame->edCustomer, customer);
    const TParamList params = FFrame->GenerationParams();
    // Customer mode sends a fifth parameter naming the customer; driver mode sends three.
    QCOMPARE(params.size(), mode == 0 ? 5 : 3);
    const QList<QDate> dates = {{2004, 2, 1}, {2004, 2, 29}, {2004, 2, 10}, {2004, 2, 24}};
    // Only the first three dates are compared in driver mode, since the loop stops at the
    // parameter count.
    for (int i = 0; i < params.size() && i < 4; ++i) {
        QCOMPARE(params[i].Name, u"FastAdd%1"_s.arg(i));
        QCOMPARE(params[i].Value.Type(), TFieldType::DateTime);
        QCOMPARE(params[i].Value.AsFloat(), DateNumber::FromDate(dates[i]));
    }
    if (mode == 0) {
        QCOMPARE(params[4].Name, u"FastAdd4"_s);
        QCOMPARE(params[4].Value.Type(), TFieldType::Text);
        QCOMPARE(params[4].Value.AsString(), fifth.toString());
    }
}

void TestInvoiceFrame::generateAnsweredNoSendsNothing()
{
    OpenFrame(0);
    Prompts().Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::No,
                     TInvoiceFrame::GenerateQuestion());
    QTest::mouseClick(FFrame->GenerateBtn, Qt::LeftButton);
    QCOMPARE(Prompts().PendingAnswers(), 0);
    // Gives a late completion notice time to arrive; only the question may have been shown.
    QTest::qWait(300);
    QCOMPARE(Prompts().Shown().size(), 1); // no completion notice follows
}

void TestInvoiceFrame::summaryFilter_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QString>("filter");
    QTest::newRow("nothing") << 0 << QString() << QDate() << QDate() << QString();
    QTest::newRow("end date only")
        << 0 << QString() << QDate() << QDate(2004, 3, 31) << u"  InvoiceDate<=#03/31/2004#"_s;
    QTest::newRow("start date only")
        << 0 << QString() << QDate(2004, 2, 1) << QDate() << u"  InvoiceDate>=#02/01/2004#"_s;
    QTest::newRow("all three")
        << 0 << u"O'Brien & Sons"_s << QDate(2004, 2, 1) << QDate(2004, 3, 31)
        << u"InvoicesCustomer.CustomerID='O''B' and InvoiceDate>=#02/01/2004# and "
           "InvoiceDate<=#03/31/2004#"_s;
    // A driver filter qualifies the ID with InvoicesDriver.
    QTest::newRow("driver") << 1 << u"Ana Cruz"_s << QDate() << QDate()
                            << u"InvoicesDriver.DriverID='7'"_s;
}

void TestInvoiceFrame::summaryFilter()
{
    QFETCH(int, mode);
    QFETCH(QString, person);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    OpenFrame(mode);
    if (!person.isEmpty())
        Choose(FFrame->edCustomer2, person);
    FFrame->edTotalStart->SetDate(start);
    FFrame->edTotalEnd->SetDate(end);
    QTEST(FFrame->SummaryFilter(), "filter");
}

void TestInvoiceFrame::summarySql()
{
    OpenFrame(1);
    FFrame->edTotalEnd->SetDate({2004, 3, 31});
    // The amount summed is the redemption, and the person's name is grouped on as well as its ID
    // and the invoice date.
    QCOMPARE(FFrame->SummarySql(),
             (QStringList{u"SELECT InvoicesDriver.DriverID as PersonID,FirstName & ' ' & LastName "
                          "as PersonName,InvoicesDriver.InvoiceDate, Sum(DispatchesOld.Redemption)"
                          " AS SumOfCharge"_s,
                          u"FROM (InvoicesDriver INNER JOIN DispatchesOld ON "
                          "InvoicesDriver.DriverInvoice = DispatchesOld.DriverInvoice)"_s,
                          u"inner join driver on invoicesdriver.driverid=driver.driverid"_s,
                          u"where   InvoiceDate<=#03/31/2004#"_s,
                          u"GROUP BY InvoicesDriver.DriverID,FirstName & ' ' & LastName,"
                          "InvoicesDriver.InvoiceDate"_s}));
}

void TestInvoiceFrame::summaryPrints()
{
    OpenFrame(0);
    FFrame->edTotalStart->SetDate({2004, 3, 15});
    FFrame->edTotalEnd->SetDate({2004, 3, 15});
    // With Printer the summary goes to Print and nothing to Preview.
    FFrame->edPrintDevice2->setCurrentText(u"Printer"_s);
    QTest::mouseClick(FFrame->btnTotals, Qt::LeftButton);
    QCOMPARE(FOutput.Printed.size(), 1);
    QVERIFY(FOutput.Previewed.isEmpty());
    const QString page = FOutput.Printed[0].PageText(0);
    // The 15/03/2004 invoices sum to 4 + 10 + 23 - 5 = 32: ABC 4, ABD 10, NOL 11 + 12 and XYZ -5.
    for (const QString& text :
         {u"Invoice Summary"_s, u"ID"_s, u"Name"_s, u"Invoice Date"_s, u"Charges"_s,
          u"Abc Traders"_s, u"$4.00"_s, u"No Link Ltd"_s, u"$23.00"_s, u"-$5.00"_s, u"Total"_s,
          u"$32.00"_s, u"Page 1 of 1"_s})
        QVERIFY2(page.contains(text), qPrintable(text + u" in "_s + page));
    QVERIFY(page.indexOf(u"Abc Traders"_s) < page.indexOf(u"Total"_s));
}

void TestInvoiceFrame::printInvoices_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("where");
    QTest::newRow("person and date")
        << 0 << u"Abc Traders"_s << QString() << u"15/03/2004"_s << u"Screen"_s
        << u"where InvoicesCustomer.CustomerID='ABC' and InvoicesCustomer.InvoiceDate=:InvoiceDate"_s;
    // A valid invoice number decides the where clause even when a date is entered.
    QTest::newRow("number wins over date")
        << 0 << QString() << u"71446"_s << u"15/03/2004"_s << u"Printer"_s
        << u"where InvoicesCustomer.CustomerInvoice=71446"_s;
    // Neither value parses, so no where line is expected and value(0) of the empty filter gives an
    // empty string.
    QTest::newRow("number not a number, date not a date")
        << 0 << QString() << u"7a"_s << u"31/02/2004"_s << u"Screen"_s << QString();
    QTest::newRow("driver") << 1 << u"Ana Cruz"_s << QString() << QString() << u"Screen"_s
                            << u"where InvoicesDriver.DriverID='7'"_s;
}

void TestInvoiceFrame::printInvoices()
{
    QFETCH(int, mode);
    QFETCH(QString, person);
    QFETCH(QString, number);
    QFETCH(QString, date);
    QFETCH(QString, device);
    QFETCH(QString, where);
    OpenFrame(mode);
    if (!person.isEmpty())
        Choose(FFrame->edCustomer1, person);
    FFrame->edInvoiceNo->setText(number);
    FFrame->edInvoiceDate->setEditText(date);
    FFrame->edPrintDevice->setCurrentText(device);
    FFrame->btnPrintClick();
    // btnPrintClick is called directly, so the document is made without a mouse click.
    QCOMPARE(FFrame->Documents.size(), size_t(1));
    const QStringList sql = FFrame->Documents.back()->SQL;
    QCOMPARE(sql.filter(u"where"_s).value(0), where);
    QCOMPARE((device == u"Printer"_s ? FOutput.Printed : FOutput.Previewed).size(), 1);
    // Each print makes a new document; the earlier one stays for its preview.
    FFrame->btnPrintClick();
    QCOMPARE(FFrame->Documents.size(), size_t(2));
}

void TestInvoiceFrame::exportMatchesFileByteForByte()
{
    OpenFrame(0);
    Choose(FFrame->edInvoiceDate, u"15/03/2004"_s);
    const QString fileName = FExportDir.filePath(u"Kivo20040315.txt"_s);
    QFile::remove(fileName);
    QStringList shown;
    // The scripted name has no .txt, and the confirmation names the file with it, so the screen
    // adds the extension; the file was removed above, which brings the create question.
    Prompts()
        .AnswerFileName(TPromptKind::SaveFileName, FExportDir.filePath(u"Kivo20040315"_s))
        .Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes,
                u"%1\nThis file does not exist.\nDo you want to create it?"_s.arg(fileName))
        .Expect(TPromptKind::Information, u"3 invoice records have been exported."_s)
        .AnswerDialog<TInvoiceExportExceptionForm>([&](TInvoiceExportExceptionForm& form) {
            shown = {form.windowTitle(), form.lblExplanation->text(),
                     form.edCustomerList->toPlainText()};
            // Closing the form lets the export finish, so the remaining checks see the written
            // file.
            form.btnClose->click();
            return form.result();
        });
    QTest::mouseClick(FFrame->btnExport, Qt::LeftButton);
    QCOMPARE(Prompts().PendingAnswers(), 0);
    QCOMPARE(shown, (QStringList{u"Invoice Export Exceptions"_s,
                                 TInvoiceExportExceptionForm::Explanation(), u"No Link Ltd"_s}));
    const QByteArray written = Contents(fileName);
    QCOMPARE(written, Contents(ExpectedFile(u"Kivo20040315.txt"_s)));
    // What the expected file says, line by line.
    const QList<QByteArray> lines = written.split('\n');
    QCOMPARE(lines.size(), 7); // six lines and the end after the last CR LF
    QCOMPARE(lines[0].count('\t'), 20);
    // Each line ends in CR LF, so splitting on LF leaves a lone CR for each blank line.
    QCOMPARE(lines[1], QByteArray("\r"));
    QCOMPARE(
        lines[2],
        QByteArray("ACME\t\t\t\t\t\t71446\t15/03/2004\t\t\t\t15/03/2004 Job 1234 from 12 Queen "
                   "St, City to 4 High St, Newmarket\t48001\t7.50\t\t\t\t\t\t\tS\r"));
    QCOMPARE(lines[3].count('\t'), 21);     // the "|" in its address splits a field
    QVERIFY(lines[3].startsWith("ACME\t")); // one group with ABC's job, no empty line between
    QCOMPARE(lines[4], QByteArray("\r"));
    // Café keeps its é as one byte, 0xE9.
    QVERIFY(lines[5].contains("Caf\xe9 Rd"));
    QVERIFY(lines[5].contains("\t-5.00\t"));
}

void TestInvoiceFrame::exportProposesNameInExportDirectory()
{
    OpenFrame(0);
    Choose(FFrame->edInvoiceDate, u"29/02/2004"_s);
    // An empty file name ends the export after the save dialog, which alone is shown.
    Prompts().AnswerFileName(TPromptKind::SaveFileName, {});
    FFrame->btnExportClick();
    QCOMPARE(Prompts().Shown().size(), 1);
    const TShownPrompt shown = Prompts().Shown().first();
    // The proposed name is Kivo with the chosen date as yyyymmdd, inside the export directory.
    QCOMPARE(shown.Folder, QDir(FExportDir.path()).filePath(u"Kivo20040229"_s));
    QCOMPARE(shown.Filter, u"Text Files (*.txt)|*.txt|All Files (*.*)|*.*"_s);
}

void TestInvoiceFrame::exportBadDateStopsBeforeDialog()
{
    OpenFrame(0);
    FFrame->edInvoiceDate->setEditText(u"30/02/2004"_s);
    // 30 February does not exist, so the export shows this error and opens no dialog.
    Prompts().Expect(TPromptKind::Error, u"'30/02/2004' is not a valid date"_s);
    FFrame->btnExportClick();
    QCOMPARE(Prompts().PendingAnswers(), 0);
    QCOMPARE(Prompts().Shown().size(), 1);
}

void TestInvoiceFrame::exportReportsReplacedCharacters()
{
    OpenFrame(0);
    Choose(FFrame->edInvoiceDate, u"16/03/2004"_s);
    const QString fileName = FExportDir.filePath(u"march16.txt"_s);
    QFile existing(fileName);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    // Longer than the export, so a file that was only overwritten, not truncated, would still hold
    // "earlier".
    existing.write("earlier content that is longer than the export itself, to be replaced\n");
    existing.close();
    // The file already exists, so no create question comes; the one record is 71451, job 1239 with
    // its Ō.
    Prompts()
        .AnswerFileName(TPromptKind::SaveFileName, fileName)
        .Expect(TPromptKind::Information, u"1 invoice records have been exported."_s)
        .Expect(TPromptKind::Warning, u"The export file cannot hold these characters, so each "
                                      "was written as \"?\": \u014c"_s);
    FFrame->btnExportClick();
    QCOMPARE(Prompts().PendingAnswers(), 0);
    const QByteArray written = Contents(fileName);
    // Each Ō became "?", and the charge of 8 is written as 8.00.
    QVERIFY(written.contains("to ?tahuhu Rd, ?tahuhu\t48001\t8.00\t"));
    QVERIFY(!written.contains("earlier"));
}

void TestInvoiceFrame::exceptionsPrintEditedList()
{
    TRecordingOutput output;
    TInvoiceExportExceptionForm form({u"No Link Ltd"_s, u"Other Co"_s}, output);
    QCOMPARE(form.edCustomerList->toPlainText(), u"No Link Ltd\nOther Co"_s);
    // The list is edited before printing, so the printed page must hold the edited text.
    form.edCustomerList->setPlainText(u"No Link Ltd\nOther Co\nA note"_s);
    QTest::mouseClick(form.btnPrint, Qt::LeftButton);
    QCOMPARE(output.Printed.size(), 1);
    const QString page = output.Printed[0].PageText(0);
    QVERIFY(page.contains(u"These customers had invoices"_s));
    QVERIFY(page.indexOf(u"No Link Ltd"_s) < page.indexOf(u"A note"_s));
    QVERIFY(form.isSizeGripEnabled());
}

void TestInvoiceFrame::encodingKeepsWhatItCan()
{
    const TAccountingFile file =
        TAccountingFile::Encode({u"\u20ac5 caf\u00e9"_s, {}, u"\u2603 \u014c \u2603"_s});
    // € becomes the byte 0x80 and é 0xE9; ☃ and Ō have no byte and become "?"; every line, the
    // empty one included, ends in CR LF.
    QCOMPARE(file.Bytes, QByteArray("\x80"
                                    "5 caf\xe9\r\n\r\n? ? ?\r\n"));
    // Each replaced character is listed once, in the order first met, though ☃ occurs twice.
    QCOMPARE(file.Replaced, u"\u2603\u014c"_s);
}

void TestInvoiceFrame::generateRefusedWithoutEditRight()
{
    // Logging on before OpenFrame keeps it from logging on as Admin.
    QVERIFY(LogOn(FShell->Data().DBConnection, FServer, u"reader"_s, u"reader-secret"_s));
    OpenFrame(0);
    Prompts()
        .Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes, TInvoiceFrame::GenerateQuestion())
        .Expect(TPromptKind::Error, u"You do not have the right to generate customer invoices."_s);
    QTest::mouseClick(FFrame->GenerateBtn, Qt::LeftButton);
    QCOMPARE(Prompts().PendingAnswers(), 0);
}

// The refusal comes as the answer to the request, shown once, and nothing is invoiced.
void TestInvoiceFrame::generateWithoutStartDateRefusedOnce()
{
    OpenFrame(0);
    // Without a start date the first parameter is not a date, and the server's refusal names it as
    // FastAdd0.
    FFrame->edStartDate->Clear();
    Prompts()
        .Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes, TInvoiceFrame::GenerateQuestion())
        .Expect(TPromptKind::Error, u"Customer invoice generation was refused: the start date "
                                    "(FastAdd0) is not a date. Nothing was invoiced."_s);
    QTest::mouseClick(FFrame->GenerateBtn, Qt::LeftButton);
    QCOMPARE(Prompts().PendingAnswers(), 0);
    QTest::qWait(300);
    // Two prompts only: the question and the single refusal, even after waiting for a repeat.
    QCOMPARE(Prompts().Shown().size(), 2);
}

void TestInvoiceFrame::generateCustomerInvoices()
{
    OpenFrame(0);
    Choose(FFrame->edCustomer, u"Abc Traders"_s);
    Prompts()
        .Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes, TInvoiceFrame::GenerateQuestion())
        .Expect(TPromptKind::Information, u"Customer invoice generation has been completed: 1 "
                                          "invoice(s) made, total $20.00."_s);
    QTest::mouseClick(FFrame->GenerateBtn, Qt::LeftButton);
    // Generation completes asynchronously, so the test polls for up to 20 seconds until the
    // expected notice has been shown.
    QTRY_COMPARE_WITH_TIMEOUT(Prompts().PendingAnswers(), 0, 20000);
    TDBQuery query(&FShell->Data().DBConnection);
    // 71452 is the number after the fixture's highest, 71451; its $20.00 is job 1300's charge,
    // ABC's one uninvoiced job between 01/02 and 29/02/2004.
    query.SetSql({u"select * from InvoicesCustomer where CustomerInvoice=71452"_s});
    query.Open();
    QCOMPARE(query.RecordCount(), 1);
    QCOMPARE(query.FieldByName(u"CustomerID"_s).AsString(), u"ABC"_s);
    // The invoice takes the account date, Feb10, and the due date 14 days later.
    QCOMPARE(query.FieldByName(u"InvoiceDate"_s).AsDateTime(), DateNumber::FromDate(Feb10));
    QCOMPARE(query.FieldByName(u"DueDate"_s).AsDateTime(),
             DateNumber::FromDate(QDate(2004, 2, 24)));
    // Nothing on the screen changed.
    QCOMPARE(FFrame->edCustomer->currentText(), u"Abc Traders"_s);
}

void TestInvoiceFrame::generateDriverInvoices()
{
    OpenFrame(1);
    Prompts()
        .Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes, TInvoiceFrame::GenerateQuestion())
        .Expect(TPromptKind::Information, u"Driver invoice generation has been completed: 1 "
                                          "invoice(s) made, total $25.00."_s);
    QTest::mouseClick(FFrame->GenerateBtn, Qt::LeftButton);
    // Only the completion notice is checked; its total comes from the server's generation for
    // driver 7.
    QTRY_COMPARE_WITH_TIMEOUT(Prompts().PendingAnswers(), 0, 20000);
}

QTEST_MAIN(TestInvoiceFrame)
#include "tst_invoiceframe.moc"
