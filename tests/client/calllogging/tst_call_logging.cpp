// The call logging screen against a real kivo-server, driven through its widgets.
#include "client/calllogging/CallLoggingFrame.h"
#include "client/calllogging/ItemEditForm.h"
#include "client/framework/GenericMDIChildForm.h"
#include "client/framework/ListField.h"
#include "client/jobs/Job.h"
#include "client/jobs/TimeOfDay.h"
#include "client/search/SearchResultList.h"
#include "protocol/DateNumber.h"
#include "server/db/Database.h"
#include "tests/client/calllogging/CallShell.h"
#include "tests/client/data/AdminLogOn.h"
#include "tests/client/jobs/JobsFixture.h"
#include "tests/fixtures/ScreenWindow.h"
#include "tests/fixtures/TestServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using JobsFixture::AddRow;

namespace {

// Each prompt text below is passed to Expect or Answer, so it has to match, word for word, the
// text the screen shows; any change to the wording on the screen has to be made here too.
const QString ChangesMade =
    u"Changes have been made to this entry. Do you want to save these changes?"_s;
const QString NotInList = u"The value entered is not in the list"_s;
// The two string literals are joined into one, so the message is a single sentence. Its wording
// includes the space after "find".
const QString NoResults = u"Could not find any results with the quick search. Use the find "
                          "button to do a more specific search."_s;
// The fixture day, written day/month/year, as ShowJob takes it. It names the same day as Day(),
// which is the DateIn of every job added in AddOffice.
const QString ShownDay = u"15/03/2024"_s;

// The fixture day as a date number. It is stored as DateIn for jobs 900, 901 and 950, and
// savingShownJobKeepsDateAndTime compares the saved DateIn against it.
double Day()
{
    return DateNumber::FromDate(QDate(2024, 3, 15));
}

// The pricing office (see JobsFixture.h) with Outback dispatched only, every customer
// active, O'Brien's street address and remembered lists, a customer whose references are
// locked, and on 15/03/2024 job 900 (invoiced) and job 901 (O'Brien's, open).
void AddOffice(TDatabase& db)
{
    // The pricing tables have to exist before the script below, because the script updates the
    // Area and Customer rows they add.
    JobsFixture::AddPricingTables(db);
    // Only Outback is dispatched, so it is left out of the area lists while Local Only is ticked.
    // startsAnEntry and fixedListsRefuseOtherTexts depend on this. The doubled quotes are SQL
    // escapes for O'Brien and King's Cross.
    db.ExecScript(
        u"update Area set Dispatch = 0; update Area set Dispatch = 1 where Area = 'Outback';"
        "update Customer set Active = 1;"
        "update Customer set StreetAddress1 = '12 Quay St', StreetArea = 'King''s Cross'"
        " where CustomerID = 'O''Brien';"
        "update Customer set StreetAddress1 = '5 Main Rd', StreetArea = 'City'"
        " where CustomerID = 'PLAIN';"
        "insert into Customer (CustomerID, CustomerName, ZoneRate, ZoneRedemption, WeightCharge,"
        " WeightLimit, Active, ReferenceLocked, StreetAddress1, StreetArea) values ('LOCKED',"
        " 'Locked Refs', 2.5, 1.2, 2, 5, 1, 1, '1 Lock Rd', 'City');"
        // Based outside the local areas; its route to Harbour is priced by a zone exception.
        "insert into Customer (CustomerID, CustomerName, ZoneRate, ZoneRedemption, WeightCharge,"
        " WeightLimit, Active, StreetAddress1, StreetArea) values ('SKYLINE', 'Skyline Air"
        " Freight', 2.5, 1.2, 2, 5, 1, '1 Runway Rd', 'Outback');"
        "insert into ZoneException (CustomerID, OriginArea, DestinationArea, Zones) values"
        " ('SKYLINE', 'Outback', 'Harbour', 4);"
        "insert into CustomerReference (CustomerID, Reference) values ('O''Brien', 'PO 1'),"
        " ('LOCKED', 'L-1');"
        "insert into CustomerAddress (CustomerID, Address, Area) values"
        " ('O''Brien', '3 Known St', 'Harbour'), ('LOCKED', '8 Gate Rd', 'Hills');"_s);
    // These columns are shared by all three jobs. Status must stay the last entry, because job 950
    // takes every entry but the last and then adds its own Status.
    const JobsFixture::TColumnValues common = {
        {u"DateIn"_s, TValue::DateTime(Day())},
        {u"TimeIn"_s, TValue::DateTime(0.375)},
        {u"CustomerID"_s, TValue::Text(u"O'Brien"_s)},
        {u"CustomerContact"_s, TValue::Text(u"Jo"_s)},
        {u"TimeFrameID"_s, TValue::Text(u"r"_s)},
        {u"CustomerRef"_s, TValue::Text(u"PO 1"_s)},
        {u"OriginAddress"_s, TValue::Text(u"1 Pier Rd"_s)},
        {u"OriginArea"_s, TValue::Text(u"City"_s)},
        {u"DestinationAddress"_s, TValue::Text(u"3 Known St"_s)},
        {u"DestinationArea"_s, TValue::Text(u"Harbour"_s)},
        {u"Zones"_s, TValue::Int(4)},
        {u"Charge"_s, TValue::Float(18)},
        {u"Redemption"_s, TValue::Float(6)},
        {u"Status"_s, TValue::Int(2)}};
    // Setting CustomerInvoice is what makes job 900 invoiced. invoicedJobIsReadOnly expects its
    // boxes to be locked, while job 901, which has no invoice, stays editable.
    AddRow(db, u"DispatchesToday"_s,
           JobsFixture::TColumnValues{{u"JobRef"_s, TValue::Int(900)},
                                      {u"CustomerInvoice"_s, TValue::Text(u"77"_s)}} +
               common);
    // Job 901 is the open job. The tests that show, change and save an existing job use it.
    AddRow(db, u"DispatchesToday"_s,
           JobsFixture::TColumnValues{{u"JobRef"_s, TValue::Int(901)}} + common);
    // The archived job has Status 3 instead of 2. showsArchivedJob expects it to show with
    // Delivered ticked, while the status 2 jobs show with Ack ticked.
    AddRow(db, u"DispatchesOld"_s,
           JobsFixture::TColumnValues{{u"JobRef"_s, TValue::Int(950)},
                                      {u"CustomerRef2"_s, TValue::Text(u"ARCHIVED"_s)}} +
               common.mid(0, common.size() - 1) +
               JobsFixture::TColumnValues{{u"Status"_s, TValue::Int(3)}});
}

// Returns the item texts in list order, so a test can compare the whole contents of a combo box,
// order included, in one QCOMPARE.
QStringList Texts(const QComboBox& list)
{
    // Starts empty, so a list with no items gives an empty QStringList.
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.itemText(i);
    return texts;
}

} // namespace

// QtTest runs each private slot as a test. initTestCase runs once before all of them, and init and
// cleanup run around every test. A slot ending in _data supplies the rows for the test of the same
// name, and that test runs once per row.
class TestCallLogging : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsAnEntry();
    void customerOutsideLocalAreas();
    void bandsReachableOnLaptop();
    void emptyCustomerFetchesJobRef();
    void quickSearchWithoutResult();
    void quickSearchPicksFromResults();
    void orientationFillsAddresses_data();
    void orientationFillsAddresses();
    void orientationLeavesShownJob();
    void leavingDestinationAreaPrices_data();
    void leavingDestinationAreaPrices();
    void callOutCharges_data();
    void callOutCharges();
    void lockedReference_data();
    void lockedReference();
    void savingNewEntryStampsAndRemembers();
    void savingShownJobKeepsDateAndTime();
    void cancelKeepsEntry();
    void invoicedJobIsReadOnly_data();
    void invoicedJobIsReadOnly();
    void altKeypadPicksOrientation_data();
    void altKeypadPicksOrientation();
    void noteCounter();
    void driverBandFollowsRight_data();
    void driverBandFollowsRight();
    void typedTimeFrameReprices();
    void orientationLeavesShownJobAfterTypedCustomer();
    void newEntryFromAnEditedBoxStartsUnchanged();
    void cancellingAndRestoring();
    void weightCharges();
    void f4ResolvesCustomer();
    void defaultCustomerAndTestLabels();
    void savingRefused_data();
    void savingRefused();
    void yesToSaveQuestionSaves();
    void refusedSaveIsShownAndEntryKept();
    void changeByAnotherUserIsShownAndEntryKept();
    void newEntryAfterInvoicedJobTakesInput();
    void showsArchivedJob();
    void editsLists_data();
    void editsLists();
    void chargeBoxesFollowRatesRight_data();
    void chargeBoxesFollowRatesRight();
    void fixedListsRefuseOtherTexts_data();
    void fixedListsRefuseOtherTexts();

private:
    // Types the customer and leaves the box.
    void EnterCustomer(const QString& text);
    // Brings the screen to a priced job, which several tests use as their starting point.
    void PricePlainJob();
    // The columns of today's live job of the reference, in the order named.
    TRow JobRow(int jobRef, const QStringList& columns);
    // Reads one job reference from the server. This uses up that number, so the screen's next
    // fetch returns the number after it.
    int NextJobRefOnServer();

    // The server holds its database for the whole run. Jobs saved by one test stay there for the
    // tests that follow.
    TTestServer FServer;
    // Created only after the server has started, so that the data module can log on to it.
    std::unique_ptr<TCallShell> FShell;
    TScreenWindow FWindow;
    // Points at the frame inside FWindow's child window. cleanup sets it to null once the window
    // is closed, so no test reaches a destroyed frame.
    TCallLoggingFrame* F = nullptr;
};

void TestCallLogging::initTestCase()
{
    // The office data has to be in the database before Start. Every test depends on these rows.
    FServer.Prepare(AddOffice);
    // When start-up fails, the server log is printed as the failure message.
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
    FShell = std::make_unique<TCallShell>();
    QVERIFY(LogOnAdmin(FShell->Data().DBConnection, FServer));
}

// Rights go back to all granted before each screen opens. Without this, a SetRights call from an
// earlier test would still apply to the next one.
void TestCallLogging::init()
{
    FShell->GrantAll();
    // Each test gets a new screen, starting a new entry in a window that is active and has focus.
    F = FWindow.Open<TCallLoggingFrame>(*FShell);
    QVERIFY(F);
}

void TestCallLogging::cleanup()
{
    // Closing the window destroys the screen and its frame, which leaves the frame pointer below
    // dangling until it is reset.
    FWindow.Close();
    F = nullptr;
    // Each answer a test has scripted must have been used. An expected prompt the screen never
    // showed fails the test here.
    QCOMPARE(FShell->ScriptedPrompts.PendingAnswers(), 0);
    // Clears the record of shown prompts. Tests that check Shown() then see only the prompts from
    // their own run.
    FShell->ScriptedPrompts.ClearShown();
}

void TestCallLogging::EnterCustomer(const QString& text)
{
    // Typing then Tab runs the customer box's exit handler. That handler resolves the customer and
    // fills the boxes that depend on it.
    TypeAndTab(F->edCustomer, text);
}

TRow TestCallLogging::JobRow(int jobRef, const QStringList& columns)
{
    // The column names are joined into the select list, so row.value(0) is the first name given.
    // The job reference is bound as a parameter.
    return JobsFixture::RowOf(
        FShell->Data().DBConnection,
        u"select %1 from DispatchesToday where JobRef = :JobRef"_s.arg(columns.join(u", "_s)),
        {TValue::Int(jobRef)});
}

void TestCallLogging::startsAnEntry()
{
    // The frame's caption and the child window's title are both checked, because the window takes
    // its title from the frame.
    QCOMPARE(F->Caption(), u"Call Logging"_s);
    QCOMPARE(FWindow.Child->windowTitle(), u"Call Logging"_s);
    QVERIFY(F->edLocalOnly->isChecked());
    // The list is in alphabetical order and leaves out Outback, because Local Only is ticked and
    // Outback is the only dispatched area.
    QCOMPARE(Texts(*F->edOriginArea), (QStringList{u"City"_s, u"Harbour"_s, u"Hills"_s,
                                                   u"King's Cross"_s, u"Limbo"_s, u"St Mary's"_s}));
    QCOMPARE(Texts(*F->edDestinationArea), Texts(*F->edOriginArea));
    QCOMPARE(TListField::At(*F->edOriginArea, 1).Key, u"3"_s);
    QCOMPARE(Texts(*F->edTimeFrame), (QStringList{u"Budget"_s, u"Rush"_s, u"Standard"_s}));
    QCOMPARE(TListField::At(*F->edTimeFrame, 1).Key, u"r"_s);
    // A new entry starts with From selected. That is why EnterCustomer fills the origin, not the
    // destination, in the tests that follow.
    QVERIFY(F->edFrom->isChecked());
    QCOMPARE(F->edDateIn->text().trimmed(), QString());
    QVERIFY(F->edJobRef->text().isEmpty());
    QVERIFY(F->edCustomer->hasFocus());
    QVERIFY(!F->edCallOutCharge->isEnabled());
    QVERIFY(!F->lblTest1->isVisible());
    QCOMPARE(F->Job().Mode, TRecordMode::New);
    // Unticking Local Only lists the dispatched areas too.
    QTest::mouseClick(F->edLocalOnly, Qt::LeftButton, {}, QPoint(5, F->edLocalOnly->height() / 2));
    QVERIFY(Texts(*F->edDestinationArea).contains(u"Outback"_s));
}

// The customer's own area is a selectable entry even outside the local areas: the lists
// widen, Local Only shows unticked, and the job prices and saves without touching it.
void TestCallLogging::customerOutsideLocalAreas()
{
    QVERIFY(F->edLocalOnly->isChecked());
    // SKYLINE's street area is Outback. Resolving the customer puts Outback into the origin, even
    // though Outback is not a local area.
    EnterCustomer(u"Skyline"_s);
    QCOMPARE(F->edOriginArea->currentText(), u"Outback"_s);
    // Checks the item at the current index as well as the edit text. This proves Outback was added
    // as a real list entry, not just typed into the box.
    QCOMPARE(F->edOriginArea->itemText(F->edOriginArea->currentIndex()), u"Outback"_s);
    QVERIFY(!F->edLocalOnly->isChecked());
    QVERIFY(Texts(*F->edDestinationArea).contains(u"Outback"_s));
    TypeAndTab(F->edCustomerRef1, u"AWB 7"_s);
    TypeAndTab(F->edDestinationAddress, u"9 Far Rd"_s);
    // The route is Outback to Harbour, so its four zones come from SKYLINE's ZoneException row.
    TypeAndTab(F->edDestinationArea, u"Harbour"_s);
    QCOMPARE(F->edZones->text(), u"4"_s);
    QCOMPARE(F->edCharge->value(), 15.0);
    const int jobRef = F->edJobRef->text().toInt();
    // Saving shows no prompt, which the empty Shown() list on the next line proves. The stored
    // CustomerID is the key SKYLINE, not the text that was typed.
    QVERIFY(F->SaveEntry());
    QVERIFY(FShell->ScriptedPrompts.Shown().isEmpty());
    const TRow row = JobRow(jobRef, {u"CustomerID"_s, u"OriginArea"_s, u"Charge"_s});
    QCOMPARE(row.value(0).AsString(), u"SKYLINE"_s);
    QCOMPARE(row.value(1).AsString(), u"Outback"_s);
    QCOMPARE(row.value(2).AsFloat(), 15.0);
}

void TestCallLogging::bandsReachableOnLaptop()
{
    // Shrinks the area to the laptop work area. Every band below must then still fit wholly in
    // view once it has been scrolled to.
    FWindow.Area->resize(LaptopWorkArea);
    QCoreApplication::processEvents();
    for (QWidget* band : QList<QWidget*>{F->pnlJobReference, F->pnlZoneDetails, F->pnlFlags,
                                         F->pnlExtraCharges, F->pnlInvoiceDetails})
        QVERIFY2(Reachable(*band), qPrintable(band->objectName()));
}

void TestCallLogging::emptyCustomerFetchesJobRef()
{
    // NextJobRefOnServer has used up one number, so the screen's own fetch should return the next
    // one. With 41 used here, the screen should show 42.
    const int expected = NextJobRefOnServer() + 1;
    // Tabbing out of the empty customer box still runs its exit handler, and that handler fetches
    // a job reference.
    Tab(F->edCustomer);
    QCOMPARE(F->edJobRef->text(), QString::number(expected));
    EnterCustomer(u"O'Brien"_s);
    QCOMPARE(F->edCustomer->text(), u"O'Brien Legal"_s);
    // Resolving a customer after the reference has been fetched keeps that number; it does not
    // fetch another one.
    QCOMPARE(F->edJobRef->text(), QString::number(expected));
    // Field width 3 pads the number with spaces on the left. For example, with 42 this gives
    // "O'Brien 42", and with 5 it gives "O'Brien  5".
    QCOMPARE(F->edFullJobRef->text(), u"O'Brien%1"_s.arg(expected, 3));
    // The contact defaults to the user name that TCallShell puts into the database settings.
    QCOMPARE(F->edContact->text(), TCallShell::UserName());
    // The reference and address lists come from O'Brien's rows in CustomerReference and
    // CustomerAddress, which AddOffice adds.
    QCOMPARE(Texts(*F->edCustomerRef1), QStringList{u"PO 1"_s});
    QCOMPARE(Texts(*F->edOriginAddress), QStringList{u"3 Known St"_s});
}

// The last job reference the server handed out, asked through a fresh number.
int TestCallLogging::NextJobRefOnServer()
{
    // Closing before Open forces the query to run again, so each call gets a new number and never
    // reuses the last result.
    TDBQuery& next = FShell->Data().tbGetNextJobRef;
    next.Close();
    next.Open();
    return static_cast<int>(next.ParamByName(u"JobRef"_s).AsInteger());
}

void TestCallLogging::quickSearchWithoutResult()
{
    // No customer matches "Zebra", so the quick search warning must appear. cleanup fails the test
    // if it does not.
    FShell->ScriptedPrompts.Expect(TPromptKind::Warning, NoResults);
    EnterCustomer(u"Zebra"_s);
    // Focus stays in the box and no job reference is fetched, because the customer was never
    // resolved.
    QVERIFY(F->edCustomer->hasFocus());
    QCOMPARE(F->edCustomer->text(), u"Zebra"_s);
    QVERIFY(F->edJobRef->text().isEmpty());
    QVERIFY(!F->CustomerResolved);
}

void TestCallLogging::quickSearchPicksFromResults()
{
    QStringList listed;
    // The handler records the dialog's title followed by the key of each result, then selects
    // FLATTF's row. Pressing Return accepts the dialog, and the handler hands the dialog's result
    // back to the screen.
    FShell->ScriptedPrompts.AnswerDialog<TSearchResultForm>([&](TSearchResultForm& results) {
        listed << results.windowTitle();
        for (int row = 0; row < results.Results().size(); ++row) {
            listed << results.Results().at(row).Key1;
            if (results.Results().at(row).Key1 == u"FLATTF"_s)
                results.ResultDisplayList->setCurrentRow(row);
        }
        QTest::keyClick(&results, Qt::Key_Return);
        return results.result();
    });
    EnterCustomer(u"Flat"_s);
    QCOMPARE(listed.value(0), u"Results Found"_s);
    // Four entries means the title plus three matches for "Flat".
    QCOMPARE(listed.size(), 4);
    QCOMPARE(F->Job().Customer->CustomerID(), u"FLATTF"_s);
    QCOMPARE(F->edCustomer->text(), u"Flat frame"_s);
}

void TestCallLogging::orientationFillsAddresses_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QStringList>("origin");
    QTest::addColumn<QStringList>("destination");
    QTest::addColumn<QString>("focused");
    const QStringList street = {u"12 Quay St"_s, u"King's Cross"_s};
    const QStringList none = {QString(), QString()};
    QTest::newRow("from") << u"edFrom"_s << street << none << u"edDestinationAddress"_s;
    QTest::newRow("to") << u"edTo"_s << none << street << u"edOriginAddress"_s;
    QTest::newRow("neither") << u"edNeither"_s << none << none << u"edOriginAddress"_s;
}

void TestCallLogging::orientationFillsAddresses()
{
    QFETCH(QString, radio);
    QFETCH(QStringList, origin);
    QFETCH(QStringList, destination);
    QFETCH(QString, focused);
    EnterCustomer(u"O'Brien"_s);
    auto* button = F->findChild<QRadioButton*>(radio);
    // From is already selected on a new entry. Clicking Neither first means every row's click is a
    // real change of orientation.
    if (button->isChecked())
        F->edNeither->click();
    // Passes only when the click lands on the button; a miss leaves it unticked and the next check
    // fails.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
    QCoreApplication::processEvents();
    QVERIFY(button->isChecked());
    // In the "to" row, switching away from From empties the origin that From had filled. The
    // street address and area go into the destination instead.
    QCOMPARE((QStringList{F->edOriginAddress->currentText(), F->edOriginArea->currentText()}),
             origin);
    QCOMPARE(
        (QStringList{F->edDestinationAddress->currentText(), F->edDestinationArea->currentText()}),
        destination);
    // Focus moves to the first address box that orientation did not fill. With From selected, that
    // is the destination address.
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
}

void TestCallLogging::orientationLeavesShownJob()
{
    QVERIFY(F->ShowJob(u"901"_s, ShownDay, false));
    // For a job read from the server, changing the orientation must leave its stored addresses
    // alone. The origin is not cleared, and O'Brien's street address does not replace the
    // destination.
    QTest::mouseClick(F->edTo, Qt::LeftButton, {}, QPoint(5, F->edTo->height() / 2));
    QVERIFY(F->edTo->isChecked());
    QCOMPARE(F->edOriginAddress->currentText(), u"1 Pier Rd"_s);
    QCOMPARE(F->edDestinationAddress->currentText(), u"3 Known St"_s);
    QCOMPARE(F->edDestinationArea->currentText(), u"Harbour"_s);
}

// A customer typed before the job was shown is not this job's: its address stays.
void TestCallLogging::orientationLeavesShownJobAfterTypedCustomer()
{
    // The customer is resolved before the job is shown. Showing job 901 replaces it, so To finds
    // no customer address of this job to fill in.
    EnterCustomer(u"Plain"_s);
    QVERIFY(F->ShowJob(u"901"_s, ShownDay, false));
    QTest::mouseClick(F->edTo, Qt::LeftButton, {}, QPoint(5, F->edTo->height() / 2));
    QCOMPARE(F->edOriginAddress->currentText(), u"1 Pier Rd"_s);
    QCOMPARE(F->edDestinationAddress->currentText(), u"3 Known St"_s);
}

// New from a box whose exit handler would mark the entry changed leaves a fresh entry
// unchanged.
void TestCallLogging::newEntryFromAnEditedBoxStartsUnchanged()
{
    PricePlainJob();
    // Focus sits in the destination area box, so NewEntry takes focus from it and its exit handler
    // runs while the entry is being replaced.
    Focus(F->edDestinationArea);
    // No discards the priced job. The question text comes from TBaseFrame here, while other tests
    // use the ChangesMade constant.
    FShell->ScriptedPrompts.Answer(TPromptKind::ConfirmYesNoCancel, TPromptAnswer::No,
                                   TBaseFrame::ChangesMadeQuestion());
    F->NewEntry();
    QCoreApplication::processEvents();
    QVERIFY(!F->DataChanged);
    // "9 Far Rd" was a first-time destination address, yet the fresh entry must not carry over
    // that flag.
    QVERIFY(!F->Job().NewDestinationAddress);
}

void TestCallLogging::leavingDestinationAreaPrices_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("zones");
    QTest::addColumn<QString>("timeFrame");
    QTest::addColumn<double>("charge");
    QTest::addColumn<double>("redemption");
    // PLAIN uses the zone rows. O'Brien's charge of 18 and redemption of 6 match the values stored
    // on the fixture jobs.
    QTest::newRow("zones row, rush")
        << u"Plain"_s << u"City"_s << u"Harbour"_s << u"4"_s << u"Rush"_s << 15.0 << 7.2;
    QTest::newRow("rate exception")
        << u"O'Brien"_s << u"City"_s << u"Harbour"_s << u"4"_s << u"Rush"_s << 18.0 << 6.0;
    // This route is priced by a zone exception, and the row expects the time frame box to show
    // Budget instead of the default Rush.
    QTest::newRow("zone exception, no zone time")
        << u"O'Brien"_s << u"King's Cross"_s << u"St Mary's"_s << u"7"_s << u"Budget"_s << 17.5
        << 8.4;
}

void TestCallLogging::leavingDestinationAreaPrices()
{
    QFETCH(QString, customer);
    QFETCH(QString, origin);
    QFETCH(QString, destination);
    QFETCH(QString, zones);
    QFETCH(QString, timeFrame);
    QFETCH(double, charge);
    QFETCH(double, redemption);
    EnterCustomer(customer);
    TypeAndTab(F->edOriginArea, origin);
    TypeAndTab(F->edDestinationArea, destination);
    QCOMPARE(F->edZones->text(), zones);
    QCOMPARE(F->edTimeFrame->currentText(), timeFrame);
    QCOMPARE(F->edCharge->value(), charge);
    QCOMPARE(F->edRedemption->value(), redemption);
    // The charge must reach the job record as well as the box. The total equals the charge because
    // no extras are set.
    QCOMPARE(F->Job().Charge, charge);
    QCOMPARE(F->edTotalCost->value(), charge);
    QVERIFY(F->DataChanged);
}

void TestCallLogging::callOutCharges_data()
{
    QTest::addColumn<bool>("editRates");
    QTest::newRow("may edit rates") << true;
    QTest::newRow("may not edit rates") << false;
}

void TestCallLogging::callOutCharges()
{
    QFETCH(bool, editRates);
    if (!editRates) {
        // Bit 0 alone is the same value as the "read only" row of chargeBoxesFollowRatesRight.
        // ApplyPermissions must run again because the screen was opened with every right granted.
        FShell->SetRights(PermissionObject::CustomerRates, 1 << 0);
        F->ApplyPermissions();
    }
    EnterCustomer(u"Plain"_s);
    TypeAndTab(F->edDestinationAddress, u"9 Far Rd"_s);
    TypeAndTab(F->edDestinationArea, u"Harbour"_s);
    QCOMPARE(F->edCharge->value(), 15.0);
    // Call-out replaces the charge: the charge becomes 0, the redemption 2.75 and the call-out
    // charge 4.5, so the total is 4.5.
    QTest::mouseClick(F->edCallOut, Qt::LeftButton, {}, QPoint(5, F->edCallOut->height() / 2));
    QCOMPARE(F->edCharge->value(), 0.0);
    QCOMPARE(F->edRedemption->value(), 2.75);
    QCOMPARE(F->edCallOutCharge->value(), 4.5);
    // The box holds 4.5 with either right, but it takes input only when the user may edit rates.
    QCOMPARE(F->edCallOutCharge->isEnabled(), editRates);
    QCOMPARE(F->edTotalCost->value(), 4.5);
    QTest::mouseClick(F->edVanHire, Qt::LeftButton, {}, QPoint(5, F->edVanHire->height() / 2));
    QCOMPARE(F->edVanHireCharge->value(), 10.0);
    // The van hire of 10 is added to the call-out charge: 4.5 plus 10 gives 14.5.
    QCOMPARE(F->edTotalCost->value(), 14.5);
    QTest::mouseClick(F->edCallOut, Qt::LeftButton, {}, QPoint(5, F->edCallOut->height() / 2));
    QCOMPARE(F->edCharge->value(), 15.0);
    QCOMPARE(F->edRedemption->value(), 7.2);
    // Unticking call-out restores the zone price of 15 and redemption of 7.2. The van hire stays,
    // so the total is 15 plus 10, which is 25.
    QCOMPARE(F->edTotalCost->value(), 25.0);
}

void TestCallLogging::lockedReference_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("remembered");
    QTest::newRow("locked, unknown") << u"Locked"_s << u"L-9"_s << true << false;
    // The reference matches a listed one without regard to case. "l-1" is accepted for LOCKED, and
    // "po 1" is not counted as a new reference for O'Brien.
    QTest::newRow("locked, listed other case") << u"Locked"_s << u"l-1"_s << false << false;
    QTest::newRow("open, unknown") << u"O'Brien"_s << u"PO 9"_s << false << true;
    QTest::newRow("open, listed") << u"O'Brien"_s << u"po 1"_s << false << false;
}

void TestCallLogging::lockedReference()
{
    QFETCH(QString, customer);
    QFETCH(QString, reference);
    QFETCH(bool, refused);
    QFETCH(bool, remembered);
    EnterCustomer(customer);
    QCOMPARE(F->Job().Customer->ReferenceLocked, customer == u"Locked"_s);
    // Only the refused row shows a warning. For the other rows, an unexpected prompt would be left
    // unanswered.
    if (refused)
        FShell->ScriptedPrompts.Expect(TPromptKind::Warning, NotInList);
    TypeAndTab(F->edCustomerRef1, reference);
    // A refused reference keeps focus in the box, so the user has to correct it before moving on.
    QCOMPARE(F->edCustomerRef1->hasFocus(), refused);
    // Only a customer whose references are not locked may add a reference, and only one not
    // already listed is flagged to be remembered when the job is saved.
    QCOMPARE(F->Job().NewReference, remembered);
}

void TestCallLogging::savingNewEntryStampsAndRemembers()
{
    EnterCustomer(u"O'Brien"_s);
    const int jobRef = F->edJobRef->text().toInt();
    TypeAndTab(F->edCustomerRef1, u"PO 77"_s);
    // A first-time address clears the area the customer's street address put there.
    TypeAndTab(F->edOriginAddress, u"7 Fresh Lane"_s);
    QCOMPARE(F->edOriginArea->currentText(), QString());
    QVERIFY(F->Job().NewOriginAddress);
    TypeAndTab(F->edOriginArea, u"City"_s);
    TypeAndTab(F->edDestinationAddress, u"3 Known St"_s);
    // "3 Known St" is one of O'Brien's remembered addresses, so it brings its area, Harbour, with
    // it and is not flagged as new.
    QCOMPARE(F->edDestinationArea->currentText(), u"Harbour"_s);
    QVERIFY(!F->Job().NewDestinationAddress);
    TypeAndTab(F->edDestinationArea, u"Harbour"_s);
    // The one-second margin on both sides covers the time the save takes and the rounding of the
    // stored time.
    const double before = DateNumber::FromTime(QTime::currentTime().addSecs(-1));
    // F9 saves from whichever box has focus. The save also begins the next entry, which the checks
    // after the database reads rely on.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    QCoreApplication::processEvents();
    const double after = DateNumber::FromTime(QTime::currentTime().addSecs(1));

    const TRow row = JobRow(jobRef, {u"DateIn"_s, u"TimeIn"_s, u"CustomerID"_s, u"Charge"_s,
                                     u"TimeFrameID"_s, u"CustomerContact"_s});
    QVERIFY(!row.isEmpty());
    // A new entry is stamped with today's date when it is saved, not with the fixture day.
    QCOMPARE(DateNumber::ToDate(row.value(0).AsFloat()), QDate::currentDate());
    const double timeIn = TimeOfDay::TimeOf(row.value(1).AsFloat());
    QVERIFY2(timeIn >= before && timeIn <= after, qPrintable(QString::number(timeIn)));
    QCOMPARE(row.value(2).AsString(), u"O'Brien"_s);
    // O'Brien's rate exception prices the route at 18, and the default time frame key "r" is
    // stored with it.
    QCOMPARE(row.value(3).AsFloat(), 18.0);
    QCOMPARE(row.value(4).AsString(), u"r"_s);
    QCOMPARE(row.value(5).AsString(), TCallShell::UserName());
    // The first-time origin address is remembered together with the area typed after it.
    const TRow address = JobsFixture::RowOf(
        FShell->Data().DBConnection,
        u"select Area from CustomerAddress where CustomerID = :CustomerID and Address = :Address"_s,
        {TValue::Text(u"O'Brien"_s), TValue::Text(u"7 Fresh Lane"_s)});
    QCOMPARE(address.value(0).AsString(), u"City"_s);
    const TRow reference = JobsFixture::RowOf(
        FShell->Data().DBConnection,
        u"select Reference from CustomerReference where CustomerID = :CustomerID and Reference = :Reference"_s,
        {TValue::Text(u"O'Brien"_s), TValue::Text(u"PO 77"_s)});
    QVERIFY(!reference.isEmpty());

    // The next entry has begun; Ctrl+Space repeats the customer and the reference.
    QVERIFY(F->edJobRef->text().isEmpty());
    QVERIFY(F->edCustomer->hasFocus());
    // Ctrl+Space is pressed in the customer box of the new entry. The customer and reference are
    // repeated from the entry just saved.
    QTest::keyClick(F->edCustomer, Qt::Key_Space, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QCOMPARE(F->edCustomer->text(), u"O'Brien Legal"_s);
    QCOMPARE(F->edCustomerRef1->currentText(), u"PO 77"_s);
    QVERIFY(F->edDestinationAddress->hasFocus());
    // The repeat fetches a new job reference, which has to be later than the saved job's.
    QVERIFY(F->edJobRef->text().toInt() > jobRef);
}

void TestCallLogging::savingShownJobKeepsDateAndTime()
{
    // The time passed to ShowJob does not replace the job's stored time: the box shows the stored
    // value 0.375.
    QVERIFY(F->ShowJob(u"901"_s, ShownDay + u" 10:00:00"_s, false));
    QCOMPARE(F->edTimeIn->text(), TimeOfDay::TimeText(0.375));
    QCOMPARE(F->Job().Mode, TRecordMode::Changed);
    TypeAndTab(F->edContact, u"Maria"_s);
    // Saving a shown job rewrites only what was changed. DateIn and TimeIn keep their stored
    // values, and are not stamped with the current time.
    QVERIFY(F->SaveEntry());
    const TRow row = JobRow(901, {u"DateIn"_s, u"TimeIn"_s, u"CustomerContact"_s});
    QCOMPARE(row.value(0).AsFloat(), Day());
    QCOMPARE(TimeOfDay::TimeOf(row.value(1).AsFloat()), 0.375);
    QCOMPARE(row.value(2).AsString(), u"Maria"_s);
}

void TestCallLogging::cancelKeepsEntry()
{
    QVERIFY(F->ShowJob(u"901"_s, ShownDay, false));
    TypeAndTab(F->edCustomerRef2, u"ORD 5"_s);
    QVERIFY(F->DataChanged);
    const QString date = F->edDateIn->text();
    // Cancel answers the save question. New must then return false and leave the shown job, and
    // its unsaved change, exactly as they were.
    FShell->ScriptedPrompts.Answer(TPromptKind::ConfirmYesNoCancel, TPromptAnswer::Cancel,
                                   ChangesMade);
    QVERIFY(!FWindow.Child->New());
    QCOMPARE(F->edDateIn->text(), date);
    QCOMPARE(F->edJobRef->text(), u"901"_s);
    QCOMPARE(F->edCustomerRef2->text(), u"ORD 5"_s);
    QCOMPARE(F->edCustomer->text(), u"O'Brien Legal"_s);
    QVERIFY(F->DataChanged);
}

void TestCallLogging::invoicedJobIsReadOnly_data()
{
    QTest::addColumn<QString>("jobRef");
    QTest::addColumn<bool>("editable");
    QTest::newRow("invoiced") << u"900"_s << false;
    QTest::newRow("not invoiced") << u"901"_s << true;
}

void TestCallLogging::invoicedJobIsReadOnly()
{
    QFETCH(QString, jobRef);
    QFETCH(bool, editable);
    QVERIFY(F->ShowJob(jobRef, ShownDay, false));
    QCOMPARE(F->edCustomerRef1->isEnabled(), editable);
    QCOMPARE(F->edOriginArea->isEnabled(), editable);
    QCOMPARE(F->edContact->isReadOnly(), !editable);
    QCOMPARE(F->edCallOut->isEnabled(), editable);
    QCOMPARE(F->edWeight->isReadOnly(), !editable);
    // The total is always read-only, even on the editable job, because the screen calculates it.
    QVERIFY(F->edTotalCost->isReadOnly());
    QVERIFY(F->edAck->isChecked());
    // The status buttons are disabled for both jobs. Job 900 has Status 2, which shows as Ack.
    for (QRadioButton* radio : {F->edReady, F->edAck, F->edDelivered})
        QVERIFY(!radio->isEnabled());
    QCOMPARE(F->edCharge->value(), 18.0);
}

void TestCallLogging::altKeypadPicksOrientation_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("radio");
    QTest::newRow("1") << int(Qt::Key_1) << u"edFrom"_s;
    QTest::newRow("2") << int(Qt::Key_2) << u"edTo"_s;
    QTest::newRow("3") << int(Qt::Key_3) << u"edNeither"_s;
}

void TestCallLogging::altKeypadPicksOrientation()
{
    QFETCH(int, key);
    QFETCH(QString, radio);
    // Only the key 1 row ticks Neither, moving off the default From. For keys 2 and 3, From stays
    // ticked. In every row the target button therefore starts unticked.
    F->edNeither->setChecked(key == Qt::Key_1);
    Focus(F->edContact);
    // An Alt+keypad digit selects an orientation and moves focus to that button.
    QTest::keyClick(F->edContact, static_cast<Qt::Key>(key), Qt::AltModifier | Qt::KeypadModifier);
    auto* button = F->findChild<QRadioButton*>(radio);
    QVERIFY(button->isChecked());
    QVERIFY(button->hasFocus());
    // The digit was not typed: the box holds what resolving the empty customer put there.
    QCOMPARE(F->edContact->text(), TCallShell::UserName());
}

void TestCallLogging::noteCounter()
{
    // " -   Time In  Job " is all of the summary of an empty entry.
    QCOMPARE(F->lblNoteSize->text(), u"(142)"_s);
    // Leaving the empty customer box fetches the job reference, which the summary names.
    Focus(F->edNotes);
    QTest::keyClicks(F->edNotes, u"abc"_s);
    const auto jobText = F->edFullJobRef->text().size();
    QCOMPARE(jobText, 3);
    // The limit is 160. Take away 18 for the empty summary, 3 for the fetched job reference and 3
    // for "abc": 136.
    QCOMPARE(F->lblNoteSize->text(), u"(%1)"_s.arg(160 - 18 - jobText - 3));
    F->edTo->click();
    // Changing the orientation with no customer leaves the summary unchanged, so the count stays
    // the same.
    QCOMPARE(F->lblNoteSize->text(), u"(%1)"_s.arg(160 - 18 - jobText - 3));
    EnterCustomer(u"O'Brien"_s);
    // To: origin address and area (emptied), customer, time in (none yet), job.
    const QString summary = u"  - O'Brien Legal Time In  Job "_s + F->edFullJobRef->text();
    QVERIFY(F->edFullJobRef->text().startsWith(u"O'Brien"_s));
    // Clicking From and then To builds the summary for To. That summary includes the customer,
    // whose text now lengthens it.
    F->edFrom->click();
    F->edTo->click();
    QCOMPARE(F->lblNoteSize->text(), u"(%1)"_s.arg(160 - summary.size() - 3));
}

void TestCallLogging::driverBandFollowsRight_data()
{
    QTest::addColumn<int>("rights");
    QTest::addColumn<bool>("visible");
    QTest::newRow("read") << 1 << true;
    QTest::newRow("none") << 0 << false;
}

void TestCallLogging::driverBandFollowsRight()
{
    QFETCH(int, rights);
    QFETCH(bool, visible);
    // Only DriverRedemptions is restricted; every other object keeps all rights. A right of 1
    // shows the driver band, and 0 hides it.
    FShell->SetRights(PermissionObject::DriverRedemptions, rights);
    F->ApplyPermissions();
    QCOMPARE(F->pnlDriver->isVisible(), visible);
}

// Plain, City to Harbour: four zones at Rush.
void TestCallLogging::PricePlainJob()
{
    EnterCustomer(u"Plain"_s);
    TypeAndTab(F->edDestinationAddress, u"9 Far Rd"_s);
    TypeAndTab(F->edDestinationArea, u"Harbour"_s);
    // A failed comparison here ends only this helper. The calling test goes on, but it is already
    // marked as failed.
    QCOMPARE(F->edCharge->value(), 15.0);
}

void TestCallLogging::typedTimeFrameReprices()
{
    PricePlainJob();
    const QString before = F->Job().TimeFrameID;
    // Typing reprices nothing until the box is left.
    Focus(F->edTimeFrame);
    F->edTimeFrame->clearEditText();
    // Lowercase text is accepted and resolves to the time frame with key "s". The key and prices
    // change only when Tab runs the exit handler.
    QTest::keyClicks(F->edTimeFrame, u"standard"_s);
    QCOMPARE(F->Job().TimeFrameID, before);
    Tab(F->edTimeFrame);
    QCOMPARE(F->Job().TimeFrameID, u"s"_s);
    QCOMPARE(F->edCharge->value(), 12.0);
    // Standard prices the route at 12. Both time frames keep the redemption at 0.48 of the charge:
    // 7.2 of 15, and 5.76 of 12.
    QCOMPARE(F->edRedemption->value(), 5.76);
    QCOMPARE(F->edTotalCost->value(), 12.0);
}

void TestCallLogging::cancellingAndRestoring()
{
    PricePlainJob();
    // Ticking Cancelled clears the charge and redemption and stamps a cancellation time.
    QTest::mouseClick(F->edCancelled, Qt::LeftButton, {}, QPoint(5, F->edCancelled->height() / 2));
    QCOMPARE(F->edCharge->value(), 0.0);
    QCOMPARE(F->edRedemption->value(), 0.0);
    QVERIFY(TimeOfDay::ReadTime(F->edTimeCancelled->text()) > 0);
    // Unticking it restores the zone price and clears the cancellation time. The time in, stamped
    // meanwhile, remains.
    QTest::mouseClick(F->edCancelled, Qt::LeftButton, {}, QPoint(5, F->edCancelled->height() / 2));
    QCOMPARE(F->edCharge->value(), 15.0);
    QCOMPARE(F->edRedemption->value(), 7.2);
    QVERIFY(F->edTimeCancelled->text().isEmpty());
    QVERIFY(TimeOfDay::ReadTime(F->edTimeIn->text()) > 0);
}

void TestCallLogging::weightCharges()
{
    PricePlainJob();
    TypeAndTab(F->edWeight, u"30"_s);
    QCOMPARE(F->Job().Weight, 30.0);
    // PLAIN pays WeightCharge 2 per WeightLimit 5 kg over the free 25 kg: 5 kg over is 2.00.
    QCOMPARE(F->Job().WeightCharge, 2.0);
    QCOMPARE(F->edWeightCharge->value(), 2.0);
    // The total is the charge of 15 plus the weight charge of 2, which is 17.
    QCOMPARE(F->edTotalCost->value(), 17.0);
    // Letters are not taken.
    QTest::keyClicks(F->edWeight, u"kg"_s);
    QCOMPARE(F->edWeight->text(), u"30"_s);
}

void TestCallLogging::f4ResolvesCustomer()
{
    Focus(F->edCustomer);
    QTest::keyClicks(F->edCustomer, u"Plain"_s);
    // F4 resolves the customer while focus stays in the box. The origin address and job reference
    // are filled just as they are by Tab.
    QTest::keyClick(F->edCustomer, Qt::Key_F4);
    QVERIFY(F->CustomerResolved);
    QCOMPARE(F->edCustomer->text(), u"Plain"_s);
    QCOMPARE(F->edOriginAddress->currentText(), u"5 Main Rd"_s);
    QVERIFY(!F->edJobRef->text().isEmpty());
}

void TestCallLogging::defaultCustomerAndTestLabels()
{
    // The window opened by init is closed so that init can open it again, this time with the
    // default customer and test mode set.
    FWindow.Close();
    FShell->DefaultName = u"Plain"_s;
    FShell->Test = true;
    init();
    // The shell values are reset before the checks, which shows the screen read them when it
    // opened. Later tests then open with neither value set.
    FShell->DefaultName.clear();
    FShell->Test = false;
    QCOMPARE(F->edCustomer->text(), u"Plain"_s);
    QVERIFY(F->CustomerResolved);
    QCOMPARE(F->edOriginAddress->currentText(), u"5 Main Rd"_s);
    QVERIFY(F->lblTest1->isVisible());
    QVERIFY(F->lblTest2->isVisible());
    QCOMPARE(F->lblTest1->text(), u"TEST ENVIRONMENT"_s);
}

void TestCallLogging::savingRefused_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("message");
    // Two blanks count as no reference. The second row has a reference but no destination, so it
    // fails the required-fields check instead.
    QTest::newRow("no reference") << u"  "_s << u"You must enter a customer reference."_s;
    QTest::newRow("no destination")
        << u"PO 1"_s << u"Cannot save, not all required fields have been entered."_s;
}

void TestCallLogging::savingRefused()
{
    QFETCH(QString, reference);
    QFETCH(QString, message);
    EnterCustomer(u"O'Brien"_s);
    TypeAndTab(F->edCustomerRef1, reference);
    FShell->ScriptedPrompts.Expect(TPromptKind::Warning, message);
    // A refused save leaves the entry on screen, still marked as changed and keeping its job
    // reference.
    QVERIFY(!FWindow.Child->Save());
    QVERIFY(F->DataChanged);
    QVERIFY(!F->edJobRef->text().isEmpty());
    QCOMPARE(F->edCustomer->text(), u"O'Brien Legal"_s);
}

void TestCallLogging::yesToSaveQuestionSaves()
{
    EnterCustomer(u"Plain"_s);
    TypeAndTab(F->edCustomerRef1, u"P-1"_s);
    // From has filled the origin: Tab goes on to the destination.
    QVERIFY(F->edDestinationAddress->hasFocus());
    QTest::keyClicks(F->edDestinationAddress, u"9 Far Rd"_s);
    Tab(F->edDestinationAddress);
    TypeAndTab(F->edDestinationArea, u"Harbour"_s);
    const int jobRef = F->edJobRef->text().toInt();
    // Yes saves the entry before the new one begins. The saved CustomerRef then proves that the
    // save took place.
    FShell->ScriptedPrompts.Answer(TPromptKind::ConfirmYesNoCancel, TPromptAnswer::Yes,
                                   ChangesMade);
    FWindow.Child->New();
    QCOMPARE(JobRow(jobRef, {u"CustomerRef"_s}).value(0).AsString(), u"P-1"_s);
    QVERIFY(F->edJobRef->text().isEmpty());
    QVERIFY(!F->DataChanged);
    // The entry was started twice, so there is no previous customer to repeat.
    QVERIFY(F->LastCustomerName.isEmpty());
    QVERIFY(F->LastCustomerRef.isEmpty());
}

// Another call taker took the job's reference meanwhile: the server's refusal is shown and
// the booking stays on screen to be saved again.
void TestCallLogging::refusedSaveIsShownAndEntryKept()
{
    EnterCustomer(u"Plain"_s);
    TypeAndTab(F->edCustomerRef1, u"P-9"_s);
    QTest::keyClicks(F->edDestinationAddress, u"9 Far Rd"_s);
    Tab(F->edDestinationAddress);
    TypeAndTab(F->edDestinationArea, u"Harbour"_s);
    const QString jobRef = F->edJobRef->text();
    // A second admin connection plays the other call taker. It inserts a row with this entry's job
    // reference, so the screen's insert collides with it.
    auto other = FServer.ConnectAdmin();
    other->Exec({u"insert into DispatchesToday (JobRef, DateIn, CustomerID) values (%1, 1, "
                 "'PLAIN')"_s.arg(jobRef)});
    // No text is given for the prompt, because the message comes from the server. The next check
    // only looks for "duplicate values" in it.
    FShell->ScriptedPrompts.Expect(TPromptKind::Error);
    QVERIFY(!F->SaveEntry());
    QVERIFY(FShell->ScriptedPrompts.Shown().constLast().Text.contains(u"duplicate values"_s));
    QVERIFY(F->DataChanged);
    QCOMPARE(F->edJobRef->text(), jobRef);
    QCOMPARE(F->edCustomerRef1->currentText(), u"P-9"_s);
    QCOMPARE(F->edDestinationAddress->currentText(), u"9 Far Rd"_s);
    QCOMPARE(F->edCustomer->text(), u"Plain"_s);
    // The row from the other connection is deleted so that later tests do not find this job
    // reference already taken.
    other->Exec({u"delete from DispatchesToday where JobRef = %1"_s.arg(jobRef)});
}

// Two users change the contact of one job: the second save is refused with the reason, the
// first user's contact stays and the second keeps his entry.
void TestCallLogging::changeByAnotherUserIsShownAndEntryKept()
{
    QVERIFY(F->ShowJob(u"901"_s, ShownDay, false));
    TypeAndTab(F->edContact, u"Kim"_s);
    auto other = FServer.ConnectAdmin();
    // The other user changes the stored row after the screen has read it. The screen's save then
    // finds the job changed underneath it.
    other->Exec({u"update DispatchesToday set CustomerContact = 'Lee' where JobRef = 901"_s});
    FShell->ScriptedPrompts.Expect(
        TPromptKind::Error,
        u"This entry was changed by another user. Reload it to see the changes."_s);
    QVERIFY(!F->SaveEntry());
    QVERIFY(F->DataChanged);
    QCOMPARE(F->edContact->text(), u"Kim"_s);
    QCOMPARE(F->edJobRef->text(), u"901"_s);
    // The server still holds the other user's contact, because the refused save wrote nothing.
    QCOMPARE(JobRow(901, {u"CustomerContact"_s}).value(0).AsString(), u"Lee"_s);
}

void TestCallLogging::newEntryAfterInvoicedJobTakesInput()
{
    QVERIFY(F->ShowJob(u"900"_s, ShownDay, false));
    QVERIFY(F->edContact->isReadOnly());
    // New clears the read-only state left by the invoiced job. A new entry is always written to
    // DispatchesToday.
    FWindow.Child->New();
    QVERIFY(!F->edContact->isReadOnly());
    QVERIFY(F->edCustomerRef1->isEnabled());
    QVERIFY(F->edCallOut->isEnabled());
    QVERIFY(F->edTotalCost->isReadOnly());
    QVERIFY(F->edCustomer->text().isEmpty());
    QCOMPARE(F->Job().Mode, TRecordMode::New);
    QCOMPARE(F->Job().TableName, u"DispatchesToday"_s);
}

void TestCallLogging::showsArchivedJob()
{
    // With true as the last argument, job 950 is found in DispatchesOld, and the job records that
    // table for its save.
    QVERIFY(F->ShowJob(u"950"_s, ShownDay, true));
    QCOMPARE(F->Job().TableName, u"DispatchesOld"_s);
    QCOMPARE(F->edCustomerRef2->text(), u"ARCHIVED"_s);
    QVERIFY(F->edDelivered->isChecked());
}

void TestCallLogging::editsLists_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("refilled");
    // LOCKED has one reference and one address. The editor receives the list, the customer key and
    // a list type: 0 for references and 1 for addresses. Both address buttons open the same list.
    QTest::newRow("references") << u"btnEditReference"_s
                                << QStringList{u"L-1"_s, u"LOCKED"_s, u"0"_s}
                                << u"edCustomerRef1"_s;
    QTest::newRow("origin addresses")
        << u"btnEditAddress1"_s << QStringList{u"8 Gate Rd"_s, u"LOCKED"_s, u"1"_s}
        << u"edOriginAddress"_s;
    QTest::newRow("destination addresses")
        << u"btnEditAddress2"_s << QStringList{u"8 Gate Rd"_s, u"LOCKED"_s, u"1"_s}
        << u"edDestinationAddress"_s;
}

void TestCallLogging::editsLists()
{
    QFETCH(QString, button);
    QFETCH(QStringList, shown);
    QFETCH(QString, refilled);
    EnterCustomer(u"Locked"_s);
    QStringList given;
    FShell->ScriptedPrompts.AnswerDialog<TItemEditForm>([&](TItemEditForm& editor) {
        given = editor.Items();
        given << editor.PersonID() << QString::number(editor.ListType());
        // Rejecting leaves the list unchanged, yet the screen still refills the box from the
        // server. The box then holds exactly the one stored item.
        return int(QDialog::Rejected);
    });
    F->findChild<QToolButton*>(button)->click();
    QCOMPARE(given, shown);
    QCOMPARE(Texts(*F->findChild<QComboBox*>(refilled)), QStringList{shown.constFirst()});
}

void TestCallLogging::fixedListsRefuseOtherTexts_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    QTest::newRow("origin area, unknown") << u"edOriginArea"_s << u"Atlantis"_s << true;
    // Area names match without regard to case, so "harbour" is accepted.
    QTest::newRow("origin area, other case") << u"edOriginArea"_s << u"harbour"_s << false;
    QTest::newRow("destination area, unknown") << u"edDestinationArea"_s << u"Atlantis"_s << true;
    // Outback is refused in the destination because Local Only starts ticked, and that leaves the
    // only dispatched area out of the list.
    QTest::newRow("destination area, dispatched only")
        << u"edDestinationArea"_s << u"Outback"_s << true;
    QTest::newRow("time frame, unknown") << u"edTimeFrame"_s << u"Slow"_s << true;
    QTest::newRow("time frame, listed") << u"edTimeFrame"_s << u"Budget"_s << false;
}

void TestCallLogging::fixedListsRefuseOtherTexts()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(bool, refused);
    auto* combo = F->findChild<QComboBox*>(box);
    if (refused)
        FShell->ScriptedPrompts.Expect(TPromptKind::Warning, NotInList);
    TypeAndTab(combo, text);
    // A refused text keeps focus in the box, while an accepted one lets Tab move on.
    QCOMPARE(combo->hasFocus(), refused);
}

void TestCallLogging::chargeBoxesFollowRatesRight_data()
{
    QTest::addColumn<int>("rights");
    QTest::addColumn<bool>("readOnly");
    // Bit value 3 gives read and edit, and 1 alone gives read only. Both 1 and 0 leave every
    // charge box read-only.
    QTest::newRow("read and edit") << 3 << false;
    QTest::newRow("read only") << 1 << true;
    QTest::newRow("none") << 0 << true;
}

void TestCallLogging::chargeBoxesFollowRatesRight()
{
    QFETCH(int, rights);
    QFETCH(bool, readOnly);
    FShell->SetRights(PermissionObject::CustomerRates, rights);
    F->ApplyPermissions();
    QCOMPARE(F->edCharge->isReadOnly(), readOnly);
    QCOMPARE(F->edZones->isReadOnly(), readOnly);
    for (QDoubleSpinBox* box : {F->edCallOutCharge, F->edVanHireCharge, F->edWeightCharge})
        QCOMPARE(box->isReadOnly(), readOnly);
    QVERIFY(F->edTotalCost->isReadOnly());
}

// Creates the application object and runs every test slot. The moc include has to follow, because
// this file declares a Q_OBJECT class.
QTEST_MAIN(TestCallLogging)
#include "tst_call_logging.moc"
