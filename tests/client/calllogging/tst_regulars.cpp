// The regular jobs screen against a real kivo-server, driven through its widgets.
#include "client/calllogging/RegularsFrame.h"
#include "client/framework/DBGrid.h"
#include "client/framework/DBGridModel.h"
#include "client/framework/DBGridView.h"
#include "client/framework/GenericMDIChildForm.h"
#include "client/framework/ListField.h"
#include "client/jobs/RegularJob.h"
#include "protocol/DateNumber.h"
#include "server/db/Database.h"
#include "tests/client/calllogging/CallShell.h"
#include "tests/client/data/AdminLogOn.h"
#include "tests/client/jobs/JobsFixture.h"
#include "tests/fixtures/ScreenWindow.h"
#include "tests/fixtures/TestServer.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The question the frame asks before leaving an entry with unsaved changes;
// changedEntryAsksBeforeNew queues its answer against this exact text.
const QString ChangesMade =
    u"Changes have been made to this entry. Do you want to save these changes?"_s;
// The warning a refused save must show; savingRefused expects it once for each of its three data
// rows.
const QString RequiredFields = u"Cannot save, not all required fields have been entered."_s;
// The warning expected when typing an unknown customer and tabbing away finds no match.
const QString NoResults = u"Could not find any results with the quick search. Use the find "
                          "button to do a more specific search."_s;

// The columns only the producer of the daily jobs writes.
const QStringList ProducerColumns = {u"DriverID"_s, u"DateLastDispatched"_s, u"DateIn"_s,
                                     u"OriginContact"_s, u"Charge"_s};

// The pricing office (see JobsFixture.h), O'Brien's street address and remembered lists, and
// regular 500 of PLAIN (City to Harbour) with the producer's columns filled.
void AddOffice(TDatabase& db)
{
    // The script's doubled quotes are SQL escapes, so the stored values are O'Brien, King's Cross
    // and so on, which is what the resolving tests compare against.
    JobsFixture::AddPricingTables(db);
    db.ExecScript(
        u"update Customer set StreetAddress1 = '12 Quay St', StreetArea = 'King''s Cross'"
        " where CustomerID = 'O''Brien';"
        "insert into CustomerReference (CustomerID, Reference) values ('O''Brien', 'PO 1');"
        "insert into CustomerAddress (CustomerID, Address, Area) values"
        " ('O''Brien', '3 Known St', 'Harbour');"_s);
    // TimeIn 0.375 is a fraction of a day (0.375 × 24 = 9), so the form shows 09:00. Orientation 1
    // checks edTo, and Zones 1 and TimeFrameID b deliberately disagree with what the form works
    // out from the areas (4 and r). The producer columns are filled so a save can be shown to
    // leave them untouched.
    JobsFixture::AddRow(
        db, u"DispatchesRegular"_s,
        {{u"RegularID"_s, TValue::Int(500)},
         {u"CustomerID"_s, TValue::Text(u"PLAIN"_s)},
         {u"CustomerContact"_s, TValue::Text(u"Jo"_s)},
         {u"CustomerRef"_s, TValue::Text(u"P-5"_s)},
         {u"Orientation"_s, TValue::Int(1)},
         {u"OriginAddress"_s, TValue::Text(u"1 Queen St"_s)},
         {u"OriginArea"_s, TValue::Text(u"City"_s)},
         {u"DestinationAddress"_s, TValue::Text(u"9 Dock Rd"_s)},
         {u"DestinationArea"_s, TValue::Text(u"Harbour"_s)},
         {u"DestinationContact"_s, TValue::Text(u"Dee"_s)},
         {u"TimeIn"_s, TValue::DateTime(0.375)},
         {u"TimeFrameID"_s, TValue::Text(u"b"_s)},
         {u"Zones"_s, TValue::Int(1)},
         {u"Notes"_s, TValue::Text(u"Mondays"_s)},
         {u"DriverID"_s, TValue::Text(u"D1"_s)},
         {u"DateLastDispatched"_s, TValue::DateTime(DateNumber::FromDate(QDate(2024, 3, 15)))},
         {u"DateIn"_s, TValue::DateTime(DateNumber::FromDate(QDate(2024, 3, 8)))},
         {u"OriginContact"_s, TValue::Text(u"Origin Olly"_s)},
         {u"Charge"_s, TValue::Float(15)}});
}

// Collects a combo box's item texts in index order; an empty box gives an empty list, so whole
// lists can be compared with QCOMPARE.
QStringList Texts(const QComboBox& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.itemText(i);
    return texts;
}

} // namespace

// The server and the logged-on shell live for the whole run, while a fresh regulars frame is
// opened before each test and closed after it. The database therefore carries over between tests,
// but the form state does not.
class TestRegulars : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsANewRegular();
    void bandsReachableOnLaptop();
    void gridColumns();
    void newRegularTakesIdFromServer();
    void quickSearchWithoutResult();
    void resolvingFillsByOrientation_data();
    void resolvingFillsByOrientation();
    void doubleClickShowsRegular();
    void f4ResolvesCustomer();
    void savingKeepsProducerColumns();
    void savingRefused_data();
    void savingRefused();
    void savingNewRegularRemembersAddress();
    void changedEntryAsksBeforeNew_data();
    void changedEntryAsksBeforeNew();

private:
    void DoubleClickRegular(int regularId);
    int GridRowOf(int regularId) const;
    QString GridText(int regularId, const QString& field) const;
    TRow RegularRow(int regularId, const QStringList& columns);

    // Started once in initTestCase and seeded with AddOffice.
    TTestServer FServer;
    // Holds the database connection and the scripted prompts every test queues answers on.
    std::unique_ptr<TCallShell> FShell;
    TScreenWindow FWindow;
    // The frame opened for the current test; it is null between tests.
    TRegularsFrame* F = nullptr;
};

// Prepare must run before Start so the seeded rows exist. The shell is created only after the
// server is up, because it is logged on against it. The server log is printed if the server fails
// to start.
void TestRegulars::initTestCase()
{
    FServer.Prepare(AddOffice);
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
    FShell = std::make_unique<TCallShell>();
    QVERIFY(LogOnAdmin(FShell->Data().DBConnection, FServer));
}

// Each test starts on the frame as it opens, that is, a new regular already holding an id.
void TestRegulars::init()
{
    F = FWindow.Open<TRegularsFrame>(*FShell);
    QVERIFY(F);
}

// An answer queued but never consumed fails here. This catches a prompt the test expected but the
// frame never raised. Shown prompts are then cleared so the next test starts with none.
void TestRegulars::cleanup()
{
    FWindow.Close();
    F = nullptr;
    QCOMPARE(FShell->ScriptedPrompts.PendingAnswers(), 0);
    FShell->ScriptedPrompts.ClearShown();
}

// Scans column 0 (Job ID) as an integer and returns -1 when the regular is not listed.
int TestRegulars::GridRowOf(int regularId) const
{
    const TDBGridModel& model = *F->grdRegulars->Model;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, 0).data().toInt() == regularId)
            return row;
    }
    return -1;
}

// Finds the column by its field name rather than its header text, so a renamed header does not
// break the lookup.
QString TestRegulars::GridText(int regularId, const QString& field) const
{
    const TDBGridModel& model = *F->grdRegulars->Model;
    return model.index(GridRowOf(regularId), model.ColumnOf(field)).data().toString();
}

void TestRegulars::bandsReachableOnLaptop()
{
    // Events are processed after the resize so layout has run before reachability is checked; a
    // failure names the band by its object name.
    FWindow.Area->resize(LaptopWorkArea);
    QCoreApplication::processEvents();
    for (QWidget* band :
         QList<QWidget*>{F->pnlJobDetails, F->pnlJobReference, F->grpOrientation, F->tvRegulars})
        QVERIFY2(Reachable(*band), qPrintable(band->objectName()));
}

void TestRegulars::DoubleClickRegular(int regularId)
{
    // Selects the cell in Cust ID, then clicks and double-clicks its centre, as a user would. The
    // events are then processed so the frame's handlers have run before the caller inspects the
    // form.
    const int row = GridRowOf(regularId);
    QVERIFY(row >= 0);
    TDBGridView& view = *F->tvRegulars;
    const QModelIndex cell = view.model()->index(row, 1);
    view.setCurrentIndex(cell);
    const QPoint at = view.visualRect(cell).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
}

// Builds the select list from the given column names, so the row's values come back in that order.
// A missing regular gives an empty row.
TRow TestRegulars::RegularRow(int regularId, const QStringList& columns)
{
    return JobsFixture::RowOf(
        FShell->Data().DBConnection,
        u"select %1 from DispatchesRegular where RegularID = :ID"_s.arg(columns.join(u", "_s)),
        {TValue::Int(regularId)});
}

void TestRegulars::startsANewRegular()
{
    QCOMPARE(F->Caption(), u"Regular Jobs"_s);
    QCOMPARE(FWindow.Child->windowTitle(), u"Regular Jobs"_s);
    // Every area, dispatched ones too, keyed by zone.
    QVERIFY(Texts(*F->edOriginArea).contains(u"Outback"_s));
    QCOMPARE(Texts(*F->edDestinationArea), Texts(*F->edOriginArea));
    // Each area item is keyed by its zone, so Harbour's key is zone 3. The City (1) to Harbour (3)
    // route later works out as four zones.
    QCOMPARE(TListField::At(*F->edOriginArea, F->edOriginArea->findText(u"Harbour"_s)).Key, u"3"_s);
    QCOMPARE(Texts(*F->edTimeFrame), (QStringList{u"Budget"_s, u"Rush"_s, u"Standard"_s}));
    // On opening, the frame is already in New mode with a positive id, before anything is typed.
    QCOMPARE(F->Job().Mode, TRecordMode::New);
    QVERIFY(F->Job().JobRef > 0);
    QVERIFY(F->edCustomer->hasFocus());
    QVERIFY(F->edZones->isReadOnly());
    QVERIFY(!F->DataChanged);
    QCOMPARE(F->edFrom->text(), u"(&1) From"_s);
    QCOMPARE(F->pnlJobDetails->title(), u"Job Details"_s);
    QVERIFY(GridRowOf(500) >= 0);
}

void TestRegulars::gridColumns()
{
    const TDBGridModel& model = *F->grdRegulars->Model;
    QStringList shown;
    QStringList hidden;
    for (int column = 0; column < model.columnCount(); ++column)
        (F->tvRegulars->isColumnHidden(column) ? hidden : shown)
            << model.headerData(column, Qt::Horizontal).toString();
    QCOMPARE(shown, (QStringList{u"Job ID"_s, u"Cust ID"_s, u"Cust Ref"_s, u"From Address"_s,
                                 u"From Area"_s, u"Origin Contact"_s, u"Address To"_s, u"Area To"_s,
                                 u"Dest. Contact"_s, u"TimeIn"_s}));
    QCOMPARE(hidden, (QStringList{u"Customer Contact"_s, u"Orientation"_s, u"TimeFrameID"_s,
                                  u"DriverID"_s, u"DateLastDispatched"_s}));
    // The grid is for picking only: both the model and its cells refuse editing.
    QVERIFY(model.ReadOnly());
    QVERIFY(!(model.flags(model.index(0, 2)) & Qt::ItemIsEditable));
}

// Every new entry holds a fresh id, saved or not.
void TestRegulars::newRegularTakesIdFromServer()
{
    // The second id must be larger, and the first, never saved, must have no row. Starting an
    // entry takes an id without writing a regular.
    const int first = F->Job().JobRef;
    QVERIFY(FWindow.Child->New());
    const int second = F->Job().JobRef;
    QVERIFY(second > first);
    QVERIFY(RegularRow(first, {u"RegularID"_s}).isEmpty());
}

void TestRegulars::quickSearchWithoutResult()
{
    // The warning is queued before typing, because it is raised during the Tab. The customer box
    // then keeps focus and the unknown text.
    FShell->ScriptedPrompts.Expect(TPromptKind::Warning, NoResults);
    TypeAndTab(F->edCustomer, u"Zebra"_s);
    QVERIFY(F->edCustomer->hasFocus());
    QVERIFY(!F->CustomerResolved);
    QCOMPARE(F->edCustomer->text(), u"Zebra"_s);
}

void TestRegulars::resolvingFillsByOrientation_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QStringList>("origin");
    QTest::addColumn<QStringList>("destination");
    // Matches the street address AddOffice gives O'Brien. "none" means both combos show empty
    // text.
    const QStringList street = {u"12 Quay St"_s, u"King's Cross"_s};
    const QStringList none = {QString(), QString()};
    QTest::newRow("from") << u"edFrom"_s << street << none;
    QTest::newRow("to") << u"edTo"_s << none << street;
    QTest::newRow("neither") << u"edNeither"_s << none << none;
}

// Resolving starts the time in at now, fills the customer's lists and one end of the route.
void TestRegulars::resolvingFillsByOrientation()
{
    QFETCH(QString, radio);
    QFETCH(QStringList, origin);
    QFETCH(QStringList, destination);
    // The radio named in the data row picks which end of the route the customer's street address
    // fills.
    F->findChild<QRadioButton*>(radio)->setChecked(true);
    const QTime before = QTime::currentTime();
    TypeAndTab(F->edCustomer, u"O'Brien"_s);
    const QTime after = QTime::currentTime();
    QVERIFY(F->CustomerResolved);
    QCOMPARE(F->edCustomer->text(), u"O'Brien Legal"_s);
    QCOMPARE(F->Job().Customer->CustomerID(), u"O'Brien"_s);
    const QTime timeIn = F->edTimeIn->time();
    // The lower bound drops the seconds, so a time in set to the whole minute still passes, for
    // example 10:15:00 when the clock read 10:15:42.
    QVERIFY(timeIn >= QTime(before.hour(), before.minute()) && timeIn <= after);
    QCOMPARE(Texts(*F->edCustomerRef1), QStringList{u"PO 1"_s});
    // Both address lists hold the remembered address, whichever end the orientation fills.
    QCOMPARE(Texts(*F->edOriginAddress), QStringList{u"3 Known St"_s});
    QCOMPARE(Texts(*F->edDestinationAddress), QStringList{u"3 Known St"_s});
    QCOMPARE((QStringList{F->edOriginAddress->currentText(), F->edOriginArea->currentText()}),
             origin);
    QCOMPARE(
        (QStringList{F->edDestinationAddress->currentText(), F->edDestinationArea->currentText()}),
        destination);
    QVERIFY(F->DataChanged);
}

// The form shows the regular; its areas give the zone count and the usual time frame.
void TestRegulars::doubleClickShowsRegular()
{
    // Unsaved changes of the entry before are not asked about.
    TypeAndTab(F->edOrigContact, u"Unsaved"_s);
    // No answer is queued, so picking another regular must not ask about the unsaved origin
    // contact.
    DoubleClickRegular(500);
    QCOMPARE(F->Job().JobRef, 500);
    QCOMPARE(F->edCustomer->text(), u"Plain"_s);
    QCOMPARE(F->edTimeIn->time(), QTime(9, 0));
    QCOMPARE(F->edOrigContact->text(), u"Jo"_s);
    QCOMPARE(F->edCustomerRef1->currentText(), u"P-5"_s);
    QCOMPARE(F->edOriginAddress->currentText(), u"1 Queen St"_s);
    QCOMPARE(F->edOriginArea->currentText(), u"City"_s);
    QCOMPARE(F->edDestinationAddress->currentText(), u"9 Dock Rd"_s);
    QCOMPARE(F->edDestinationArea->currentText(), u"Harbour"_s);
    QCOMPARE(F->edDestContact->text(), u"Dee"_s);
    QCOMPARE(F->edNotes->toPlainText(), u"Mondays"_s);
    QVERIFY(F->edTo->isChecked());
    // The row stores 1, but the form shows the zones worked out from City to Harbour and the time
    // frame that goes with them.
    QCOMPARE(F->edZones->text(), u"4"_s);
    QCOMPARE(F->edTimeFrame->currentText(), u"Rush"_s);
    QCOMPARE(F->Job().TimeFrameID, u"r"_s);
    // A regular loaded from the grid is in Changed mode, not New.
    QCOMPARE(F->Job().Mode, TRecordMode::Changed);
    QVERIFY(F->CustomerResolved);
}

void TestRegulars::f4ResolvesCustomer()
{
    Focus(F->edCustomer);
    QTest::keyClicks(F->edCustomer, u"Plain"_s);
    // F4 resolves the typed customer without leaving the box, unlike Tab.
    QTest::keyClick(F->edCustomer, Qt::Key_F4);
    QVERIFY(F->CustomerResolved);
    QCOMPARE(F->Job().Customer->CustomerID(), u"PLAIN"_s);
    QVERIFY(F->edCustomer->hasFocus());
}

// Saving writes the template back, leaves the producer's columns alone and refreshes the
// grid; the regular stays on screen.
void TestRegulars::savingKeepsProducerColumns()
{
    // Snapshot of the producer-only columns, compared whole after the save.
    const TRow before = RegularRow(500, ProducerColumns);
    DoubleClickRegular(500);
    TypeAndTab(F->edOrigContact, u"Jo O'Neill"_s);
    QVERIFY(FWindow.Child->Save());
    QVERIFY(!F->DataChanged);
    QVERIFY(RegularRow(500, ProducerColumns) == before);
    const TRow row = RegularRow(500, {u"CustomerContact"_s, u"Zones"_s, u"TimeFrameID"_s});
    QCOMPARE(row.value(0).AsString(), u"Jo O'Neill"_s);
    // The saved values are the ones the form worked out (4 zones, time frame r), replacing the
    // seeded 1 and b.
    QCOMPARE(row.value(1).AsInteger(), 4);
    QCOMPARE(row.value(2).AsString(), u"r"_s);
    QCOMPARE(GridText(500, u"CustomerContact"_s), u"Jo O'Neill"_s);
    QCOMPARE(F->edOrigContact->text(), u"Jo O'Neill"_s);
    QCOMPARE(F->Job().JobRef, 500);
}

void TestRegulars::savingRefused_data()
{
    QTest::addColumn<QString>("box");
    // Each row empties one required box; a time in of 00:00 counts as not entered.
    QTest::newRow("time in 00:00") << u"edTimeIn"_s;
    QTest::newRow("no origin contact") << u"edOrigContact"_s;
    QTest::newRow("no reference") << u"edCustomerRef1"_s;
}

// A refused save stays changed, and the grid is read again all the same.
void TestRegulars::savingRefused()
{
    QFETCH(QString, box);
    DoubleClickRegular(500);
    // A QTimeEdit cannot be typed empty, so the time is set to midnight directly.
    if (box == u"edTimeIn"_s)
        F->edTimeIn->setTime(QTime(0, 0));
    else
        TypeAndTab(F->findChild<QWidget*>(box), QString());
    // Taken after the edits; these are only on screen, so this is still the stored row.
    const TRow before = RegularRow(500, {u"CustomerContact"_s, u"CustomerRef"_s, u"TimeIn"_s});
    // Regular 400 is written straight to the database after the form was loaded. Finding it in the
    // grid after the refused save proves the grid was read again. It is deleted first in case an
    // earlier data row left it behind.
    JobsFixture::Exec(FShell->Data().DBConnection,
                      u"delete from DispatchesRegular where RegularID = :ID"_s, {TValue::Int(400)});
    JobsFixture::Exec(FShell->Data().DBConnection,
                      u"insert into DispatchesRegular (RegularID, CustomerID) values (:ID, :C)"_s,
                      {TValue::Int(400), TValue::Text(u"PLAIN"_s)});
    FShell->ScriptedPrompts.Expect(TPromptKind::Warning, RequiredFields);
    QVERIFY(!FWindow.Child->Save());
    QVERIFY(F->DataChanged);
    QVERIFY(RegularRow(500, {u"CustomerContact"_s, u"CustomerRef"_s, u"TimeIn"_s}) == before);
    QVERIFY(GridRowOf(400) >= 0);
    // Removed again so later tests see the grid without it.
    JobsFixture::Exec(FShell->Data().DBConnection,
                      u"delete from DispatchesRegular where RegularID = :ID"_s, {TValue::Int(400)});
}

// A typed address that the customer has not used is added to the customer's addresses.
void TestRegulars::savingNewRegularRemembersAddress()
{
    const int regularId = F->Job().JobRef;
    TypeAndTab(F->edCustomer, u"O'Brien"_s);
    TypeAndTab(F->edCustomerRef1, u"PO 1"_s);
    TypeAndTab(F->edOrigContact, u"Pat"_s);
    // Orientation is still From, so resolving O'Brien filled the origin with the street address.
    QCOMPARE(F->edOriginAddress->currentText(), u"12 Quay St"_s);
    Focus(F->edOriginAddress);
    QTest::keyClick(F->edOriginAddress, Qt::Key_Tab);
    QCoreApplication::processEvents();
    // Only 3 Known St is remembered for O'Brien, so leaving 12 Quay St in the origin marks it as a
    // new address.
    QVERIFY(F->Job().NewOriginAddress);
    // City (1) to Harbour (3): four zones at Rush, once the destination's area is known.
    F->edOriginArea->setCurrentIndex(F->edOriginArea->findText(u"City"_s));
    // The zones stay empty while the destination area is unknown.
    QVERIFY(F->edZones->text().isEmpty());
    // A remembered address brings its area with it and is not marked new.
    TypeAndTab(F->edDestinationAddress, u"3 Known St"_s);
    QCOMPARE(F->edDestinationArea->currentText(), u"Harbour"_s);
    QVERIFY(!F->Job().NewDestinationAddress);
    QCOMPARE(F->edZones->text(), u"4"_s);
    QCOMPARE(F->edTimeFrame->currentText(), u"Rush"_s);
    QVERIFY(FWindow.Child->Save());
    const TRow row =
        RegularRow(regularId, {u"CustomerID"_s, u"OriginAddress"_s, u"OriginArea"_s, u"Zones"_s,
                               u"CustomerContact"_s, u"DriverID"_s, u"Charge"_s});
    QCOMPARE(row.value(0).AsString(), u"O'Brien"_s);
    QCOMPARE(row.value(1).AsString(), u"12 Quay St"_s);
    QCOMPARE(row.value(2).AsString(), u"City"_s);
    QCOMPARE(row.value(3).AsInteger(), 4);
    QCOMPARE(row.value(4).AsString(), u"Pat"_s);
    // A new regular leaves the producer's columns null.
    QVERIFY(row.value(5).IsNull() && row.value(6).IsNull());
    const TRow address = JobsFixture::RowOf(
        FShell->Data().DBConnection,
        u"select Area from CustomerAddress where CustomerID = :C and Address = :A"_s,
        {TValue::Text(u"O'Brien"_s), TValue::Text(u"12 Quay St"_s)});
    // Saving stores the new address with the origin area chosen on the form.
    QCOMPARE(address.value(0).AsString(), u"City"_s);
    QVERIFY(GridRowOf(regularId) >= 0);
    QCOMPARE(F->Job().Mode, TRecordMode::Unchanged);
}

void TestRegulars::changedEntryAsksBeforeNew_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("started");
    // Cancel keeps the changed entry; No discards it and starts a new one. Yes is not covered
    // here.
    QTest::newRow("cancel") << int(TPromptAnswer::Cancel) << false;
    QTest::newRow("no") << int(TPromptAnswer::No) << true;
}

void TestRegulars::changedEntryAsksBeforeNew()
{
    QFETCH(int, answer);
    QFETCH(bool, started);
    const int regularId = F->Job().JobRef;
    TypeAndTab(F->edOrigContact, u"Someone"_s);
    // Queued before New, because New raises the question synchronously.
    FShell->ScriptedPrompts.Answer(TPromptKind::ConfirmYesNoCancel,
                                   static_cast<TPromptAnswer>(answer), ChangesMade);
    // When the new entry starts, the contact is cleared, the id changes and the entry is no longer
    // marked as changed. After Cancel, all three stay as they were.
    QCOMPARE(FWindow.Child->New(), started);
    QCOMPARE(F->edOrigContact->text().isEmpty(), started);
    QCOMPARE(F->Job().JobRef != regularId, started);
    QCOMPARE(F->DataChanged, !started);
}

// The class is declared in this .cpp with Q_OBJECT, so its moc output has to be included here.
QTEST_MAIN(TestRegulars)
#include "tst_regulars.moc"
