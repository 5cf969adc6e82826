// The driver screen against a real kivo-server: its layout and lists, showing a listed
// driver, saving new and shown drivers, and when New asks about changes.
#include "client/framework/DBGrid.h"
#include "client/framework/DBGridModel.h"
#include "client/framework/DBGridView.h"
#include "client/framework/EditorLook.h"
#include "client/invoicing/DriverInvoiceReport.h"
#include "client/people/Driver.h"
#include "client/people/DriverFrame.h"
#include "client/report/ReportPreviewForm.h"
#include "client/report/ReportViewer.h"
#include "tests/client/data/AdminLogOn.h"
#include "tests/client/tables/DataShell.h"
#include "tests/fixtures/FixtureRows.h"
#include "tests/fixtures/ScreenWindow.h"
#include "tests/fixtures/TestServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QTabWidget>
#include <QtTest>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Tests the driver frame against a running test server: captions, pages, labels and list columns,
// the city list read from the Area table, showing a driver picked in the list, saving new and
// edited drivers, when New asks to save, editor colours on focus, and reach on a small work area.
// initTestCase prepares the server once with Fill. Each init logs on as admin, rewrites the Driver
// table to the three StoredDrivers and opens a fresh, shown, active frame, so no test depends on
// another's saves. TextColumns gives the text order used by TStoredDriver, ShownTexts and
// StoredTexts; editors are named "ed" plus the column.
const QStringList TextColumns = {u"DriverID"_s,       u"FirstName"_s,  u"LastName"_s,
                                 u"Phone"_s,          u"Mobile"_s,     u"PagerNumber"_s,
                                 u"Email"_s,          u"Domain"_s,     u"StreetAddress1"_s,
                                 u"StreetAddress2"_s, u"StreetArea"_s, u"GSTNumber"_s};
const QStringList FlagColumns = {u"CompanyDriver"_s, u"Active"_s};

// A driver as stored: the texts in TextColumns' order, then the two flags.
struct TStoredDriver {
    // Indexed like TextColumns: Texts[0] is the driver ID and Texts[3] the phone.
    QStringList Texts;
    bool CompanyDriver;
    bool Active;
};

const QList<TStoredDriver>& StoredDrivers()
{
    // Driver 1 is active and has both invoices. Driver 2 is inactive and has a quote in its last
    // name. Driver 3 is an active company driver living in Newton.
    static const QList<TStoredDriver> drivers = {
        {{u"1"_s, u"Ana"_s, u"Cruz"_s, u"09 555 0101"_s, u"021 555 0102"_s, u"026 0103"_s,
          u"ana@cruz.example"_s, u"KIVO"_s, u"1 Queen St"_s, u"Level 2"_s, u"City"_s,
          u"12-345-678"_s},
         false,
         true},
        {{u"2"_s, u"Ben"_s, u"O'Hale"_s, u"09 555 0201"_s, QString(), QString(), QString(),
          QString(), u"2 Bay Rd"_s, QString(), u"Avon"_s, QString()},
         false,
         false},
        {{u"3"_s, u"Cy"_s, u"Park"_s, QString(), u"022 555 0301"_s, QString(), u"cy@park.example"_s,
          QString(), u"3 Hill Rd"_s, QString(), u"Newton"_s, u"98-765-432"_s},
         true,
         true},
    };
    return drivers;
}

// Areas out of order, and two invoices of driver 1.
void Fill(TDatabase& db)
{
    using FixtureRows::Exec;
    // Inserted as Newton, Avon, City, so cityListFromAreas can show that the frame sorts them.
    for (const QString& area : {u"Newton"_s, u"Avon"_s, u"City"_s})
        Exec(db, u"insert into Area (Area, Zone, Dispatch) values (?, 1, 0)"_s,
             {TValue::Text(area)});
    // Both invoices belong to driver 1. Each insert binds the invoice number, then the from, to
    // and invoice dates.
    const QString invoice = u"insert into InvoicesDriver (DriverID, DriverInvoice, FromDate, "
                            "ToDate, InvoiceDate, InvoiceTotal) values ('1', ?, ?, ?, ?, 10)"_s;
    Exec(db, invoice,
         {TValue::Int(101), TValue::DateTime(46000), TValue::DateTime(46006),
          TValue::DateTime(46007)});
    Exec(db, invoice,
         {TValue::Int(102), TValue::DateTime(46007), TValue::DateTime(46013),
          TValue::DateTime(46014)});
}

// The two flags as a stored row reads them back.
QStringList FlagTexts(bool companyDriver, bool active)
{
    // Expected flag texts go through the same TValue conversion as a stored boolean read back, so
    // they match whatever AsString produces.
    return {TValue::Bool(companyDriver).AsString(), TValue::Bool(active).AsString()};
}

// Toggled from the keyboard, as a user tabbing through the screen does.
void Tick(QCheckBox* box)
{
    // Space toggles a check box through user input, so any change tracking bound to its signals
    // reacts as it would for a user.
    QTest::keyClick(box, Qt::Key_Space);
}

} // namespace

class TestDriverFrame : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void captionAndPages();
    void detailLabels_data();
    void detailLabels();
    void driverListColumns();
    void driverListActiveFirst();
    void columnMenuShowsHiddenColumns();
    void invoiceColumns();
    void cityListFromAreas();
    void doubleClickShowsDriver_data();
    void doubleClickShowsDriver();
    void invoiceDoubleClickPreviews();
    void newDriverIsNumberedAndListed_data();
    void newDriverIsNumberedAndListed();
    void emptyLastNameSavesNothing();
    void savingShownDriverEditsItsRow_data();
    void savingShownDriverEditsItsRow();
    void newUnticksActive();
    void newAsksOnlyAboutCountedChanges_data();
    void newAsksOnlyAboutCountedChanges();
    void doubleClickReplacesWithoutAsking();
    void showEntryLoadsById();
    void entryColours_data();
    void entryColours();
    void reachableOnLaptop();

private:
    void ResetDrivers();
    void DoubleClickDriver(const QString& id);
    QStringList ShownTexts() const;
    QStringList StoredTexts(const QString& id) const;
    QStringList ListedIds() const;
    int DriverCount() const;
    TScriptedPrompts& Prompts() const { return FShell->ScriptedPrompts; }

    TTestServer FServer;
    std::unique_ptr<TDataShell> FShell;
    std::unique_ptr<TDriverFrame> FFrame;
};

void TestDriverFrame::initTestCase()
{
    // The fixture rows are prepared before the server starts; if it fails to start, the message
    // carries the server's log.
    FServer.Prepare(Fill);
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
}

void TestDriverFrame::init()
{
    FShell = std::make_unique<TDataShell>();
    // The logon must come before ResetDrivers, which uses this connection. The frame is built
    // afterwards, so its lists read the reset rows.
    QVERIFY(LogOnAdmin(FShell->FData.DBConnection, FServer));
    ResetDrivers();
    FFrame = std::make_unique<TDriverFrame>(*FShell);
    FFrame->Initialise();
    FFrame->resize(1000, 600);
    FFrame->show();
    // An active window is needed for the focus checks in the save and colour tests.
    QApplication::setActiveWindow(FFrame.get());
    QVERIFY(QTest::qWaitForWindowActive(FFrame.get()));
}

void TestDriverFrame::cleanup()
{
    // The frame is built from the shell, so it is destroyed first.
    FFrame.reset();
    FShell.reset();
}

// Every test starts from the three stored drivers.
void TestDriverFrame::ResetDrivers()
{
    TDBConnection& connection = FShell->FData.DBConnection;
    TDBQuery query(&connection);
    query.AddSql(u"delete from Driver"_s);
    query.ExecSql();
    QStringList params;
    // Placeholders are built from the same combined list as the column names, so ":DriverID" pairs
    // with DriverID, and so on.
    for (const QString& column : TextColumns + FlagColumns)
        params << u":"_s + column;
    query.SetSql({u"insert into Driver (%1)"_s.arg((TextColumns + FlagColumns).join(u", "_s)),
                  u"values (%1)"_s.arg(params.join(u", "_s))});
    // One prepared insert is reused: each driver's parameters are set and then executed.
    for (const TStoredDriver& driver : StoredDrivers()) {
        for (int column = 0; column < TextColumns.size(); ++column)
            query.ParamByName(TextColumns[column]).SetAsString(driver.Texts[column]);
        query.ParamByName(u"CompanyDriver"_s).SetAsBoolean(driver.CompanyDriver);
        query.ParamByName(u"Active"_s).SetAsBoolean(driver.Active);
        query.ExecSql();
    }
}

void TestDriverFrame::DoubleClickDriver(const QString& id)
{
    TDBGridView* view = FFrame->tvDriver;
    // Column 1 is the first name. An ID that is not listed gives row -1 and an invalid index,
    // which the next check rejects.
    const QModelIndex found = view->model()->index(ListedIds().indexOf(id), 1);
    QVERIFY(found.isValid());
    const QPoint at = view->visualRect(found).center();
    // A single click first selects the row, then the double click opens it, as a user's clicks do.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

QStringList TestDriverFrame::ShownTexts() const
{
    QStringList texts;
    for (const QString& column : TextColumns) {
        const QString name = u"ed"_s + column;
        // edStreetArea is a combo box; every other text column is a line edit.
        if (auto* combo = FFrame->findChild<QComboBox*>(name))
            texts << combo->currentText();
        else
            texts << FFrame->findChild<QLineEdit*>(name)->text();
    }
    return texts;
}

QStringList TestDriverFrame::StoredTexts(const QString& id) const
{
    TDBQuery query(&FShell->FData.DBConnection);
    query.SetSql({u"select * from Driver where DriverID=:DriverID"_s});
    query.ParamByName(u"DriverID"_s).SetAsString(id);
    query.Open();
    QStringList texts;
    // A missing row gives an empty list, which never equals an expected row.
    if (query.IsEmpty())
        return texts;
    // The flags are appended after the twelve texts, in FlagColumns order, to match FlagTexts.
    for (const QString& column : TextColumns + FlagColumns)
        texts << query.FieldByName(column).AsString();
    return texts;
}

QStringList TestDriverFrame::ListedIds() const
{
    QStringList ids;
    const TDBGridModel* model = FFrame->DriversGrid->Model;
    for (int row = 0; row < model->rowCount(); ++row)
        ids << model->index(row, 0).data().toString();
    return ids;
}

int TestDriverFrame::DriverCount() const
{
    TDBQuery query(&FShell->FData.DBConnection);
    query.AddSql(u"select * from Driver"_s);
    query.Open();
    return query.RecordCount();
}

void TestDriverFrame::captionAndPages()
{
    QCOMPARE(FFrame->Caption(), u"Driver"_s);
    // The frame's generic record and its driver are the same object.
    QVERIFY(FFrame->Record.get() == FFrame->Driver);
    QCOMPARE(FFrame->Driver->Query.Connection(), &FShell->FData.DBConnection);
    QCOMPARE(FFrame->FirstField.data(), FFrame->edFirstName);
    QCOMPARE(FFrame->PageControl1->count(), 2);
    QCOMPARE(FFrame->PageControl1->tabText(0), u"Driver Details"_s);
    QCOMPARE(FFrame->PageControl1->tabText(1), u"Invoices"_s);
    QCOMPARE(FFrame->PageControl1->currentWidget(), FFrame->tsDriverDetails);
    QCOMPARE(FFrame->Splitter->widget(0), FFrame->PageControl1);
    QCOMPARE(FFrame->Splitter->widget(1), FFrame->DriversGrid);
    QCOMPARE(FFrame->DriversGrid->BandTitle(), u"All Drivers"_s);
    QCOMPARE(FFrame->tvDriver, FFrame->DriversGrid->View);
    QCOMPARE(FFrame->tvInvoice, FFrame->grdInvoice->View);
    // The ID cannot be typed; it is assigned when a new driver is saved.
    QVERIFY(FFrame->edDriverID->isReadOnly());
    QCOMPARE(FFrame->edCompanyDriver->text(), u"Company Driver"_s);
    QCOMPARE(FFrame->edActive->text(), u"Active"_s);
}

void TestDriverFrame::detailLabels_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("label");
    const QList<std::pair<QString, QString>> labels = {
        {u"edDriverID"_s, u"Driver ID"_s},
        {u"edFirstName"_s, u"First Name"_s},
        {u"edLastName"_s, u"Last Name"_s},
        {u"edPhone"_s, u"Phone Number"_s},
        {u"edPagerNumber"_s, u"Pager Number"_s},
        {u"edMobile"_s, u"Mobile Number"_s},
        {u"edGSTNumber"_s, u"GST Number"_s},
        {u"edEmail"_s, u"Email Address"_s},
        {u"edDomain"_s, u"Domain"_s},
        {u"edStreetAddress1"_s, u"Street Address 1"_s},
        {u"edStreetAddress2"_s, u"Street Address 2"_s},
        {u"edStreetArea"_s, u"City"_s},
    };
    for (const auto& [editor, label] : labels)
        QTest::newRow(qPrintable(editor)) << editor << label;
}

void TestDriverFrame::detailLabels()
{
    QFETCH(QString, editor);
    QFETCH(QString, label);
    // The details page must use a form layout, because each label is found as the label of its
    // editor's field.
    auto* form = qobject_cast<QFormLayout*>(FFrame->tsDriverDetails->layout());
    QVERIFY(form);
    auto* shown = qobject_cast<QLabel*>(
        form->labelForField(FFrame->tsDriverDetails->findChild<QWidget*>(editor)));
    QVERIFY(shown);
    QCOMPARE(shown->text(), label);
}

void TestDriverFrame::driverListColumns()
{
    const TDBGridModel* model = FFrame->DriversGrid->Model;
    QStringList fields;
    QStringList captions;
    QStringList hidden;
    for (int column = 0; column < model->columnCount(); ++column) {
        fields << model->FieldName(column);
        captions << model->headerData(column, Qt::Horizontal).toString();
        if (FFrame->tvDriver->isColumnHidden(column))
            hidden << model->FieldName(column);
    }
    QCOMPARE(fields,
             (QStringList{u"DriverID"_s, u"FirstName"_s, u"LastName"_s, u"Phone"_s, u"Mobile"_s,
                          u"Active"_s, u"PagerNumber"_s, u"StreetAddress1"_s, u"StreetAddress2"_s,
                          u"StreetArea"_s, u"CompanyDriver"_s, u"Email"_s, u"GSTNumber"_s}));
    QCOMPARE(captions,
             (QStringList{u"Driver ID"_s, u"First Name"_s, u"Last Name"_s, u"Phone"_s, u"Mobile"_s,
                          u"Active"_s, u"Pager Number"_s, u"Address"_s, u"Address"_s,
                          u"StreetArea"_s, u"Co Driver"_s, u"Email"_s, u"GST Number"_s}));
    // The first six columns, up to Active, are visible and the other seven are hidden.
    QCOMPARE(hidden, fields.mid(6));
    QVERIFY(model->ReadOnly());
    QVERIFY(FFrame->grdInvoice->Model->ReadOnly());
    QVERIFY(!(model->flags(model->index(0, 1)) & Qt::ItemIsEditable));
    // Read only: Insert adds no row.
    FFrame->tvDriver->setFocus();
    // A read-only model must ignore Insert, leaving the three stored rows.
    QTest::keyClick(FFrame->tvDriver, Qt::Key_Insert);
    QCOMPARE(model->rowCount(), 3);
}

void TestDriverFrame::driverListActiveFirst()
{
    // Sorting Active descending puts the active drivers 1 and 3 ahead of inactive driver 2.
    QCOMPARE(ListedIds(), (QStringList{u"1"_s, u"3"_s, u"2"_s}));
    const TDBGridModel* model = FFrame->DriversGrid->Model;
    QCOMPARE(model->SortColumn(), model->ColumnOf(u"Active"_s));
    QCOMPARE(model->SortOrder(), Qt::DescendingOrder);
    QHeaderView* header = FFrame->tvDriver->horizontalHeader();
    QCOMPARE(header->sortIndicatorSection(), model->ColumnOf(u"Active"_s));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
}

void TestDriverFrame::columnMenuShowsHiddenColumns()
{
    QMenu menu;
    FFrame->FillColumnMenu(menu);
    const QList<QAction*> actions = menu.actions();
    // There is one action per list column, 13 in all, checked when the column is visible.
    // Triggering an action toggles its column.
    QCOMPARE(actions.size(), 13);
    QCOMPARE(actions.at(6)->text(), u"Pager Number"_s);
    QVERIFY(actions.at(0)->isChecked());
    QVERIFY(!actions.at(6)->isChecked());
    // Action 6, Pager Number, was hidden and becomes visible; action 1, First Name, was visible
    // and becomes hidden.
    actions.at(6)->trigger();
    QVERIFY(!FFrame->tvDriver->isColumnHidden(6));
    actions.at(1)->trigger();
    QVERIFY(FFrame->tvDriver->isColumnHidden(1));
}

void TestDriverFrame::invoiceColumns()
{
    const TDBGridModel* model = FFrame->grdInvoice->Model;
    QStringList fields;
    QStringList captions;
    for (int column = 0; column < model->columnCount(); ++column) {
        fields << model->FieldName(column);
        captions << model->headerData(column, Qt::Horizontal).toString();
    }
    QCOMPARE(fields,
             (QStringList{u"DriverInvoice"_s, u"FromDate"_s, u"ToDate"_s, u"InvoiceDate"_s}));
    QCOMPARE(captions,
             (QStringList{u"Invoice No"_s, u"From Date"_s, u"To Date"_s, u"Invoice Date"_s}));
}

void TestDriverFrame::cityListFromAreas()
{
    QStringList items;
    for (int item = 0; item < FFrame->edStreetArea->count(); ++item)
        items << FFrame->edStreetArea->itemText(item);
    // The items come back sorted, although Fill inserted them out of order, and no city is
    // selected at the start.
    QCOMPARE(items, (QStringList{u"Avon"_s, u"City"_s, u"Newton"_s}));
    QCOMPARE(FFrame->edStreetArea->currentText(), QString());
}

void TestDriverFrame::doubleClickShowsDriver_data()
{
    QTest::addColumn<int>("driver");
    QTest::addColumn<QStringList>("invoices");
    // Driver 1's invoices are listed newest number first; the other two drivers have none.
    QTest::newRow("driver 1") << 0 << QStringList{u"102"_s, u"101"_s};
    QTest::newRow("inactive, quote") << 1 << QStringList();
    QTest::newRow("company driver") << 2 << QStringList();
}

void TestDriverFrame::doubleClickShowsDriver()
{
    QFETCH(int, driver);
    QFETCH(QStringList, invoices);
    const TStoredDriver& stored = StoredDrivers().at(driver);
    DoubleClickDriver(stored.Texts[0]);
    // All twelve texts must match the stored row, including the apostrophe and empty values.
    QCOMPARE(ShownTexts(), stored.Texts);
    QCOMPARE(FFrame->edCompanyDriver->isChecked(), stored.CompanyDriver);
    QCOMPARE(FFrame->edActive->isChecked(), stored.Active);
    // Showing a listed driver marks the record Changed but counts no change by the user.
    QCOMPARE(FFrame->Driver->Mode, TRecordMode::Changed);
    QVERIFY(!FFrame->DataChanged);
    QStringList listed;
    const TDBGridModel* model = FFrame->grdInvoice->Model;
    for (int row = 0; row < model->rowCount(); ++row)
        listed << model->index(row, 0).data().toString();
    QCOMPARE(listed, invoices);
    QVERIFY(Prompts().Shown().isEmpty());
}

void TestDriverFrame::invoiceDoubleClickPreviews()
{
    // Called directly before any driver is shown; with an empty invoice list it must neither
    // preview nor prompt.
    FFrame->grdInvoiceDblClick(); // no invoices listed yet: nothing happens
    DoubleClickDriver(u"1"_s);
    // The invoice view lies on the second page and has no on-screen cells until that page is
    // current.
    FFrame->PageControl1->setCurrentWidget(FFrame->tsInvoices);
    TDBGridView* view = FFrame->tvInvoice;
    // Row 0 is invoice 102, newest first, which is why InvoiceNo 102 is expected below.
    const QPoint at = view->visualRect(view->model()->index(0, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    // The driver's statement in a preview window (no jobs on it: one blank page).
    QPointer<TReportPreviewForm> preview;
    // The preview is a separate top-level window. QPointer becomes null once that window is
    // deleted.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TReportPreviewForm*>(window))
            preview = form;
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    QCOMPARE(preview->ppViewer1->PageCount(), 1);
    QCOMPARE(FFrame->Driver->DriverReport->PersonID, u"1"_s);
    QCOMPARE(FFrame->Driver->DriverReport->InvoiceNo, 102);
    QVERIFY(Prompts().Shown().isEmpty());
    preview->actClose->trigger();
    // Closing deletes the window later, so the check retries until the pointer clears.
    QTRY_VERIFY(!preview);
}

void TestDriverFrame::newDriverIsNumberedAndListed_data()
{
    QTest::addColumn<bool>("tickActive");
    QTest::newRow("ticked") << true;
    QTest::newRow("left unticked") << false;
}

// Typed as the user does; the focus comes back to the box it was in.
void TestDriverFrame::newDriverIsNumberedAndListed()
{
    QFETCH(bool, tickActive);
    // A fresh frame has no counted changes, so New succeeds without asking.
    QVERIFY(FFrame->NewEntry());
    QTest::keyClicks(FFrame->edFirstName, u"Dee"_s);
    QTest::keyClicks(FFrame->edLastName, u"O'Rourke"_s);
    // Index 1 of the sorted list is City, the area expected in the stored row.
    FFrame->edStreetArea->setCurrentIndex(1);
    if (tickActive)
        Tick(FFrame->edActive);
    // Focus is set before saving; the save must leave it on this box.
    FFrame->edLastName->setFocus();
    QVERIFY(FFrame->SaveEntry());
    // The new driver gets 4, one past the highest stored ID.
    QCOMPARE(FFrame->edDriverID->text(), u"4"_s);
    QVERIFY(!FFrame->DataChanged);
    QCOMPARE(QApplication::focusWidget(), FFrame->edLastName);
    QStringList expected = {u"4"_s, u"Dee"_s, u"O'Rourke"_s};
    // Every text column after the last name stays empty, except StreetArea, which holds City.
    for (int column = 3; column < TextColumns.size(); ++column)
        expected << (TextColumns[column] == u"StreetArea"_s ? u"City"_s : QString());
    QStringList stored = StoredTexts(u"4"_s);
    QCOMPARE(stored.mid(0, TextColumns.size()), expected);
    QCOMPARE(stored.mid(TextColumns.size()), FlagTexts(false, tickActive));
    QVERIFY(ListedIds().contains(u"4"_s));
    // When ticked, the active driver sorts ahead of inactive driver 2, at index 2; when left
    // unticked it comes last, at index 3.
    QCOMPARE(ListedIds().indexOf(u"4"_s), tickActive ? 2 : 3);
    QVERIFY(Prompts().Shown().isEmpty());
}

void TestDriverFrame::emptyLastNameSavesNothing()
{
    QVERIFY(FFrame->NewEntry());
    QTest::keyClicks(FFrame->edFirstName, u"Dee"_s);
    Tick(FFrame->edActive);
    QVERIFY(FFrame->DataChanged);
    // The warning is scripted before SaveEntry, which must show exactly this text.
    Prompts().Expect(TPromptKind::Warning,
                     u"Cannot save, not all required fields have been entered."_s);
    QVERIFY(!FFrame->SaveEntry());
    QCOMPARE(DriverCount(), 3);
    // Nothing is written and no ID is given, while the changed flag stays set so the entry is not
    // lost.
    QCOMPARE(FFrame->edDriverID->text(), QString());
    QVERIFY(FFrame->DataChanged);
    QCOMPARE(ListedIds().size(), 3);
}

// The list row's number stays the current one after the list is reread.
void TestDriverFrame::savingShownDriverEditsItsRow_data()
{
    QTest::addColumn<bool>("afterNew");
    QTest::newRow("shown first") << false;
    // A listed driver shown after New is no new driver: its row is edited, none added.
    QTest::newRow("shown after New") << true;
}

void TestDriverFrame::savingShownDriverEditsItsRow()
{
    QFETCH(bool, afterNew);
    if (afterNew)
        QVERIFY(FFrame->NewEntry());
    DoubleClickDriver(u"2"_s);
    // Saving rereads the list; the row is remembered so the selection can be checked afterwards.
    const int listRow = FFrame->tvDriver->currentIndex().row();
    FFrame->edPhone->clear();
    QTest::keyClicks(FFrame->edPhone, u"09 555 9999"_s);
    Tick(FFrame->edCompanyDriver);
    QVERIFY(FFrame->SaveEntry());
    QCOMPARE(DriverCount(), 3);
    QStringList expected = StoredDrivers().at(1).Texts;
    // Index 3 is Phone. Company driver was ticked on, and Active stays off as stored for driver 2.
    expected[3] = u"09 555 9999"_s;
    expected << FlagTexts(true, false);
    QCOMPARE(StoredTexts(u"2"_s), expected);
    QCOMPARE(FFrame->edDriverID->text(), u"2"_s);
    QCOMPARE(FFrame->tvDriver->currentIndex().row(), listRow);
}

void TestDriverFrame::newUnticksActive()
{
    DoubleClickDriver(u"3"_s);
    QVERIFY(FFrame->edActive->isChecked());
    QVERIFY(FFrame->NewEntry());
    // The main window's New shows the record after the screen's NewEntry.
    FFrame->ShowRecord();
    // Both check boxes must be cleared, even though driver 3 had them ticked.
    QVERIFY(!FFrame->edActive->isChecked());
    QVERIFY(!FFrame->edCompanyDriver->isChecked());
    QCOMPARE(ShownTexts(), QStringList(TextColumns.size(), QString()));
    QCOMPARE(FFrame->Driver->Mode, TRecordMode::New);
    QVERIFY(!FFrame->DataChanged);
    QCOMPARE(QApplication::focusWidget(), FFrame->edFirstName);
    // The invoice list still shows the previous driver's invoices.
    QCOMPARE(FShell->FData.tbDriverInvoice.ParamByName(u"DriverID"_s).AsString(), u"3"_s);
}

void TestDriverFrame::newAsksOnlyAboutCountedChanges_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("answer"); // -1: no question
    QTest::addColumn<bool>("cleared");
    // Answers are stored as ints so -1 can mark a row without a question.
    const int no = static_cast<int>(TPromptAnswer::No);
    const int cancel = static_cast<int>(TPromptAnswer::Cancel);
    // Typing in text boxes alone triggers no question; only the check boxes and the city box count
    // as changes.
    QTest::newRow("text boxes only") << u"text"_s << -1 << true;
    QTest::newRow("company box, No") << u"company"_s << no << true;
    QTest::newRow("active box, No") << u"active"_s << no << true;
    QTest::newRow("city, No") << u"city"_s << no << true;
    QTest::newRow("city, Cancel") << u"city"_s << cancel << false;
}

void TestDriverFrame::newAsksOnlyAboutCountedChanges()
{
    QFETCH(QString, edit);
    QFETCH(int, answer);
    QFETCH(bool, cleared);
    DoubleClickDriver(u"1"_s);
    // The "x" appended here is why the first name reads "Anax" when Cancel keeps the entry.
    QTest::keyClicks(FFrame->edFirstName, u"x"_s);
    QTest::keyClicks(FFrame->edEmail, u"x"_s);
    if (edit == u"company"_s)
        Tick(FFrame->edCompanyDriver);
    else if (edit == u"active"_s)
        Tick(FFrame->edActive);
    else if (edit == u"city"_s)
        FFrame->edStreetArea->setCurrentIndex(0);
    if (answer >= 0)
        Prompts().Answer(TPromptKind::ConfirmYesNoCancel, static_cast<TPromptAnswer>(answer),
                         u"Changes have been made to this entry. Do you want to save these "
                         "changes?"_s);
    QCOMPARE(FFrame->NewEntry(), cleared);
    QCOMPARE(FFrame->edFirstName->text(), cleared ? QString() : u"Anax"_s);
    // Neither No nor Cancel may save, so every row leaves driver 1's stored texts unchanged.
    QCOMPARE(StoredTexts(u"1"_s).mid(0, TextColumns.size()), StoredDrivers().at(0).Texts);
    QCOMPARE(Prompts().Shown().size(), answer >= 0 ? 1 : 0);
}

void TestDriverFrame::doubleClickReplacesWithoutAsking()
{
    DoubleClickDriver(u"1"_s);
    // A counted change is made, and the next double click must still replace the driver without
    // asking.
    Tick(FFrame->edCompanyDriver);
    QVERIFY(FFrame->DataChanged);
    DoubleClickDriver(u"3"_s);
    QCOMPARE(ShownTexts(), StoredDrivers().at(2).Texts);
    QVERIFY(!FFrame->DataChanged);
    QVERIFY(Prompts().Shown().isEmpty());
    // After the replacement nothing counts as changed, so New proceeds with no question.
    QVERIFY(FFrame->NewEntry());
}

void TestDriverFrame::showEntryLoadsById()
{
    // The entry is looked up by its ID alone, with no list click.
    QVERIFY(FFrame->ShowEntry({u"3"_s}));
    QCOMPARE(ShownTexts(), StoredDrivers().at(2).Texts);
    QVERIFY(FFrame->edCompanyDriver->isChecked());
    QVERIFY(!FFrame->DataChanged);
}

void TestDriverFrame::entryColours_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<bool>("coloured");
    QTest::newRow("first name") << u"edFirstName"_s << true;
    QTest::newRow("city") << u"edStreetArea"_s << true;
    QTest::newRow("email") << u"edEmail"_s << false;
    QTest::newRow("domain") << u"edDomain"_s << false;
}

// Email and domain keep their look when entered.
void TestDriverFrame::entryColours()
{
    QFETCH(QString, editor);
    QFETCH(bool, coloured);
    auto* entered = FFrame->findChild<QWidget*>(editor);
    // The background before focus is the baseline. Focusing a coloured editor switches it to the
    // current-field colour, and leaving restores the baseline.
    const QColor before = TEditorLook::Background(*entered);
    entered->setFocus();
    QVERIFY(entered->hasFocus());
    QCOMPARE(TEditorLook::Background(*entered),
             coloured ? TEditorLook::CurrentFieldColour() : before);
    FFrame->edLastName->setFocus();
    QVERIFY(FFrame->edLastName->hasFocus());
    QCOMPARE(TEditorLook::Background(*entered), before);
}

// On the office laptop every editor and both lists can be scrolled into view.
void TestDriverFrame::reachableOnLaptop()
{
    TScreenWindow window;
    // A second frame opens inside the screen window; Open returns null if it could not be made.
    TDriverFrame* frame = window.Open<TDriverFrame>(*FShell);
    QVERIFY(frame);
    window.Area->resize(LaptopWorkArea);
    // Events are processed so the layout adapts to the smaller area before reach is checked.
    QCoreApplication::processEvents();
    const QList<QWidget*> controls = {
        frame->edDriverID,      frame->edFirstName,      frame->edLastName,
        frame->edPhone,         frame->edPagerNumber,    frame->edMobile,
        frame->edGSTNumber,     frame->edEmail,          frame->edDomain,
        frame->edCompanyDriver, frame->edStreetAddress1, frame->edStreetAddress2,
        frame->edStreetArea,    frame->edActive,         frame->tvDriver};
    // The failure message names the control that cannot be reached.
    for (QWidget* control : controls)
        QVERIFY2(Reachable(*control), qPrintable(control->objectName()));
    // The invoice list sits on its own page, which must be current before its reach is checked.
    frame->PageControl1->setCurrentWidget(frame->tsInvoices);
    QVERIFY(Reachable(*frame->tvInvoice));
}

QTEST_MAIN(TestDriverFrame)
#include "tst_driverframe.moc"
