// The dispatch board against a real kivo-server, driven as a dispatcher works it: through its
// grids' check boxes, driver drop-downs, keys and buttons, every question scripted.
#include "client/dispatch/DelStatus.h"
#include "client/dispatch/DispatchingFrame.h"
#include "client/framework/DBGrid.h"
#include "client/framework/DBGridModel.h"
#include "client/framework/DBGridView.h"
#include "client/jobs/Job.h"
#include "protocol/DateNumber.h"
#include "server/db/Database.h"
#include "tests/client/data/AdminLogOn.h"
#include "tests/client/dispatch/DispatchShell.h"
#include "tests/client/jobs/JobsFixture.h"
#include "tests/fixtures/ScreenWindow.h"
#include "tests/fixtures/TestServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Today's date in the DateNumber form that DateIn is stored in; every job of the day is dated with
// it.
double Today()
{
    return DateNumber::FromDate(QDate::currentDate());
}

// A time of day as a fraction of a day. For example, At(10, 0) is 36 000 000 / 86 400 000, or
// about 0.4167, which is the form TimeIn and the other stamps take.
double At(int hour, int minute, int second = 0)
{
    return QTime(hour, minute, second).msecsSinceStartOfDay() / 86400000.0;
}

// One job of today in its dispatch state: a driver, stamps and flags as given.
void AddJob(TDatabase& db, int jobRef, const QString& customer, const QString& driver, int status,
            JobsFixture::TColumnValues more = {})
{
    // Default columns for every job. JobRef is written as a 16-bit value, so job numbers must fit
    // in that range. The Charge of 999 lets the restore test see that the price is recalculated.
    JobsFixture::TColumnValues columns = {
        {u"CustomerID"_s, TValue::Text(customer)},
        {u"JobRef"_s, TValue::Small(static_cast<qint16>(jobRef))},
        {u"DateIn"_s, TValue::DateTime(Today())},
        {u"TimeIn"_s, TValue::DateTime(At(10, 0))},
        {u"Status"_s, TValue::Small(static_cast<qint16>(status))},
        {u"OriginAddress"_s, TValue::Text(u"%1 Queen St"_s.arg(jobRef))},
        {u"OriginArea"_s, TValue::Text(u"City"_s)},
        {u"DestinationAddress"_s, TValue::Text(u"2 Wharf Rd"_s)},
        {u"DestinationArea"_s, TValue::Text(u"Harbour"_s)},
        {u"TimeFrameID"_s, TValue::Text(u"r"_s)},
        {u"Zones"_s, TValue::Small(4)},
        {u"CustomerContact"_s, TValue::Text(u"Jo"_s)},
        {u"Charge"_s, TValue::Float(999)},
    };
    // A driver column is written only when one is given.
    if (!driver.isEmpty())
        columns.append({u"DriverID"_s, TValue::Text(driver)});
    // The stamps build on each other with the status. A status 1 job gets only TimeOut at 10:05. A
    // status 2 job also gets acknowledged at 10:10. A status 3 job is in addition delivered at
    // 10:40.
    if (status >= 1)
        columns.append({u"TimeOut"_s, TValue::DateTime(At(10, 5))});
    if (status >= 2)
        columns.append({{u"JobAcknowledged"_s, TValue::Bool(true)},
                        {u"TimeAcknowledged"_s, TValue::DateTime(At(10, 10))}});
    if (status >= 3)
        columns.append({{u"JobDelivered"_s, TValue::Bool(true)},
                        {u"TimeDelivered"_s, TValue::DateTime(At(10, 40))}});
    // Extra columns, such as the cancellation flags, go after the defaults.
    columns.append(more);
    JobsFixture::AddRow(db, u"DispatchesToday"_s, columns);
}

// The office's pricing tables (rush jobs allotted an hour), two drivers, and a day's jobs:
//   101 pending, 102 pending with a driver, 103 dispatched, 104 in progress, 105 completed,
//   106 cancelled, 107 dispatched and cancelled by the customer, 108 in progress and
//   cancelled by the customer.
void DispatchDay(TDatabase& db)
{
    JobsFixture::AddPricingTables(db);
    // Rush jobs get 60 minutes, which the status tests rely on. Every customer is made active (-1
    // is true). D9 is inactive, so the board must leave it out of its driver filter.
    db.ExecScript(u"update ZoneTime set Minutes = 60 where TimeFrameID = 'r';"
                  "update ZoneTime set Minutes = 30 where TimeFrameID = 's';"
                  "update Customer set Active = -1;"
                  "insert into Driver (DriverID, FirstName, LastName, Active) values"
                  " ('D1', 'Ann', 'Able', -1), ('D2', 'Bob', 'Baker', -1),"
                  " ('D9', 'Old', 'Hand', 0);"_s);
    AddJob(db, 101, u"PLAIN"_s, {}, 0);
    AddJob(db, 102, u"PLAIN"_s, u"D1"_s, 0);
    AddJob(db, 103, u"PLAIN"_s, u"D1"_s, 1);
    // A customer ID with an apostrophe, so the cancel question is shown with a quote in it.
    AddJob(db, 104, u"O'Brien"_s, u"D2"_s, 2);
    AddJob(db, 105, u"PLAIN"_s, u"D2"_s, 3);
    AddJob(
        db, 106, u"PLAIN"_s, u"D1"_s, 1,
        {{u"Cancelled"_s, TValue::Bool(true)}, {u"TimeCancelled"_s, TValue::DateTime(At(10, 30))}});
    // Jobs 107 and 108 are cancelled only by the customer. They stay on their lists and are drawn
    // struck through.
    AddJob(db, 107, u"FLATRE"_s, u"D2"_s, 1, {{u"CustomerCancelled"_s, TValue::Bool(true)}});
    AddJob(db, 108, u"PLAIN"_s, u"D1"_s, 2, {{u"CustomerCancelled"_s, TValue::Bool(true)}});
}

// Header captions in the order they appear on screen, skipping hidden columns. This makes a moved
// section show up in its new place.
QStringList Captions(const TDBGrid& grid)
{
    QStringList captions;
    const QHeaderView* header = grid.View->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!grid.View->isColumnHidden(column))
            captions << grid.Model->headerData(column, Qt::Horizontal).toString();
    }
    return captions;
}

// Field names whose cells accept edits or checks. Only the first row's flags are read, so an empty
// grid returns an empty list.
QStringList Editable(const TDBGrid& grid)
{
    QStringList fields;
    for (int column = 0; column < grid.Model->columnCount(); ++column)
        if (grid.Model->rowCount() > 0 && grid.Model->flags(grid.Model->index(0, column)) &
                                              (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))
            fields << grid.Model->FieldName(column);
    return fields;
}

// The job numbers of a grid, top to bottom.
QStringList Jobs(const TDBGrid& grid)
{
    // Reads the displayed JobRef text of each model row, so the order is the model's current sort.
    QStringList jobs;
    const int column = grid.Model->ColumnOf(u"JobRef"_s);
    for (int row = 0; row < grid.Model->rowCount(); ++row)
        jobs << grid.Model->index(row, column).data().toString();
    return jobs;
}

// The model row that shows the job, or -1 when the grid does not show it.
int RowOf(const TDBGrid& grid, int jobRef)
{
    return static_cast<int>(Jobs(grid).indexOf(QString::number(jobRef)));
}

} // namespace

// Each test gets a fresh server loaded with the DispatchDay data and a fresh shell with its own
// settings file. A board is opened on that shell before the test runs and closed after it.
class TestDispatching : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensWithItsListsAndColumns_data();
    void opensWithItsListsAndColumns();
    void bookedJobShowsAtNextRefresh();
    void jobTravelsThroughTheLists();
    void cancelAsks_data();
    void cancelAsks();
    void restoreResetsAndReprices();
    void deleteKeyResetsOnlyWhereItMay_data();
    void deleteKeyResetsOnlyWhereItMay();
    void clearingDriverReturnsJobToPending();
    void driverFilterHoldsAcrossRefreshes();
    void delStatusByClock_data();
    void delStatusByClock();
    void customerCancelledRowsStruckRed();
    void refreshKeepsCurrentJob();
    void layoutSurvivesCloseAndReopen();
    void doubleClickOpensJob();
    void twoBoardsSeeEachOther();
    void secondDriverChangeIsRefused();
    void timerWaitsWhileAsking();
    void autoDispatchSwitchesTheServer();
    void archivedWhileEditedShowsServerText();
    void serverGoneMidRefreshThenBack();

private:
    TDispatchingFrame* Open(TDispatchShell& shell, TScreenWindow& window);
    QVariant Stored(int jobRef, const QString& field);
    void PickDriver(TDBGrid& grid, int jobRef, const QString& driverId);
    void Tick(TDBGrid& grid, int jobRef, const QString& field, bool ticked);

    // Kept across the test, so a server started again in serverGoneMidRefreshThenBack listens on
    // the same port the board's connection uses.
    std::unique_ptr<TTestServer> FServer;
    std::unique_ptr<TPortHold> FPort;
    std::unique_ptr<TDispatchShell> FShell;
    TScreenWindow FWindow;
    // The board open in FWindow. It is reset when the window closes and set again by Open.
    TDispatchingFrame* F = nullptr;
};

// C locale for the whole run, so locale-dependent formatting does not vary from machine to
// machine.
void TestDispatching::initTestCase()
{
    QLocale::setDefault(QLocale::c());
}

void TestDispatching::init()
{
    FPort = std::make_unique<TPortHold>();
    TTestServer::TOptions options;
    options.ListenPort = FPort->Port();
    FServer = std::make_unique<TTestServer>(options);
    // Loads the day's pricing tables, drivers and jobs before the server starts.
    FServer->Prepare(DispatchDay);
    QVERIFY2(FServer->Start(), qPrintable(FServer->Log()));
    FShell = std::make_unique<TDispatchShell>();
    F = Open(*FShell, FWindow);
    QVERIFY(F);
}

// Tears down in reverse order of use. The window goes first because the board runs on the shell's
// data. The shell goes next because its connection talks to the server. The port hold goes last.
void TestDispatching::cleanup()
{
    FWindow.Close();
    F = nullptr;
    FShell.reset();
    FServer.reset();
    FPort.reset();
}

// Logs the shell on as administrator unless it is already connected, then opens a board. The
// board's clock is fixed at 10:20 today, which is the time the cancel test expects to see stamped.
TDispatchingFrame* TestDispatching::Open(TDispatchShell& shell, TScreenWindow& window)
{
    // A shell that is already connected, as on a reopen, is not logged on a second time.
    if (!shell.Data().DBConnection.Active() && !LogOnAdmin(shell.Data().DBConnection, *FServer))
        return nullptr;
    auto* frame = window.Open<TDispatchingFrame>(shell);
    if (frame)
        frame->Clock = [] { return QDateTime(QDate::currentDate(), QTime(10, 20)); };
    return frame;
}

// Reads one column of a job straight from the server through a separate admin connection,
// bypassing the board. It returns "(no job)" once the row is gone, for example after archiving. A
// null column gives an invalid QVariant; anything else comes back as text.
QVariant TestDispatching::Stored(int jobRef, const QString& field)
{
    auto admin = FServer->ConnectAdmin();
    const TResultSet result = admin->Query(
        {u"select %1 from DispatchesToday where JobRef = %2"_s.arg(field).arg(jobRef)});
    if (result.Rows.isEmpty())
        return u"(no job)"_s;
    const TValue& value = result.Rows[0][0];
    return value.IsNull() ? QVariant() : QVariant(value.AsString());
}

// Opens the driver editor on the job's row and chooses a driver, or presses Delete for none. It
// then emits activated, as closing the drop-down would, which is what makes the board post the
// choice.
void TestDispatching::PickDriver(TDBGrid& grid, int jobRef, const QString& driverId)
{
    const int row = RowOf(grid, jobRef);
    QVERIFY(row >= 0);
    const QModelIndex cell = grid.Model->index(row, grid.Model->ColumnOf(u"DriverID"_s));
    grid.View->setCurrentIndex(cell);
    grid.View->edit(cell);
    // The editor is found as the cell's index widget; a cell that opens no combo box fails the
    // test here.
    auto* box = qobject_cast<QComboBox*>(grid.View->indexWidget(cell));
    QVERIFY(box);
    if (driverId.isEmpty()) {
        QTest::keyClick(box, Qt::Key_Delete);
    } else {
        box->setCurrentIndex(box->findText(driverId));
        QVERIFY(box->currentIndex() >= 0);
    }
    emit box->activated(box->currentIndex());
}

// Sets the check box through the model's CheckStateRole, as a click on it would, after making that
// row current. Any question the board asks comes up during setData.
void TestDispatching::Tick(TDBGrid& grid, int jobRef, const QString& field, bool ticked)
{
    const int row = RowOf(grid, jobRef);
    QVERIFY2(row >= 0, qPrintable(u"job %1 not in %2"_s.arg(jobRef).arg(grid.objectName())));
    const QModelIndex box = grid.Model->index(row, grid.Model->ColumnOf(field));
    grid.View->setCurrentIndex(box);
    QVERIFY(grid.Model->setData(box, ticked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
}

// For each grid: its visible captions in order, the fields that can be edited, and the jobs it
// shows from top to bottom on opening.
void TestDispatching::opensWithItsListsAndColumns_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("editable");
    QTest::addColumn<QStringList>("jobs");
    QTest::newRow("pending") << u"tvPending"_s
                             << QStringList{u"CustomerID"_s, u"Job"_s,           u"From Address"_s,
                                            u"From Area"_s,  u"Address To"_s,    u"Area To"_s,
                                            u"Time In"_s,    u"Dest. Contact"_s, u"Cancelled"_s,
                                            u"Driver"_s,     u"Driver Name"_s}
                             << QStringList{u"Cancelled"_s, u"DriverID"_s}
                             << QStringList{u"102"_s, u"101"_s};
    // Job 106 also has status 1, but because it is cancelled it shows on the cancelled list, not
    // here. Job 107, cancelled only by the customer, stays.
    QTest::newRow("dispatched") << u"tvDispatched"_s
                                << QStringList{u"CustomerID"_s, u"Job"_s,        u"From Address"_s,
                                               u"From Area"_s,  u"Address To"_s, u"Area To"_s,
                                               u"Time In"_s,    u"Out"_s,        u"Ack"_s,
                                               u"Cancelled"_s,  u"Driver"_s,     u"Driver Name"_s}
                                << QStringList{u"JobAcknowledged"_s, u"Cancelled"_s, u"DriverID"_s}
                                << QStringList{u"107"_s, u"103"_s};
    QTest::newRow("in progress")
        << u"tvProgress"_s
        << QStringList{u"CustomerID"_s,   u"Job Ref"_s,    u"Cust Contact"_s, u"Cust Ref"_s,
                       u"From Address"_s, u"From Area"_s,  u"Address To"_s,   u"Area To"_s,
                       u"Dest Contact"_s, u"Date In"_s,    u"Time In"_s,      u"Time Out"_s,
                       u"Cancelled"_s,    u"Zones"_s,      u"Delivered"_s,    u"Del.Status"_s,
                       u"Driver ID"_s,    u"Driver Name"_s}
        << QStringList{u"Cancelled"_s, u"JobDelivered"_s, u"DriverID"_s}
        << QStringList{u"108"_s, u"104"_s};
    // Only the Cancelled box can be changed here; unticking it restores the job.
    QTest::newRow("cancelled") << u"tvCancelled"_s
                               << QStringList{u"CustomerID"_s,   u"Job"_s,
                                              u"Cancelled"_s,    u"Time Cancelled"_s,
                                              u"From Address"_s, u"From Area"_s,
                                              u"Address To"_s,   u"Area To"_s,
                                              u"Time In"_s,      u"Out"_s,
                                              u"Informed"_s,     u"Driver"_s,
                                              u"Driver Name"_s}
                               << QStringList{u"Cancelled"_s} << QStringList{u"106"_s};
    // Every shown column of the completed list can be edited except the driver's name. That gives
    // 14 field names against 15 captions.
    QTest::newRow("completed")
        << u"tvCompleted"_s
        << QStringList{u"Customer ID"_s,    u"Job Ref"_s,   u"Time In"_s,    u"Time Out"_s,
                       u"Time Delivered"_s, u"Date In"_s,   u"Cust Ref"_s,   u"Cust Contact"_s,
                       u"From Address"_s,   u"From Area"_s, u"Address To"_s, u"Area To"_s,
                       u"Dest Contact"_s,   u"Driver ID"_s, u"Driver Name"_s}
        << QStringList{u"CustomerID"_s,
                       u"JobRef"_s,
                       u"TimeIn"_s,
                       u"TimeOut"_s,
                       u"TimeDelivered"_s,
                       u"DateIn"_s,
                       u"CustomerRef"_s,
                       u"CustomerContact"_s,
                       u"OriginAddress"_s,
                       u"OriginArea"_s,
                       u"DestinationAddress"_s,
                       u"DestinationArea"_s,
                       u"DestinationContact"_s,
                       u"DriverID"_s}
        << QStringList{u"105"_s};
}

void TestDispatching::opensWithItsListsAndColumns()
{
    QFETCH(QString, grid);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, editable);
    QFETCH(QStringList, jobs);
    QCOMPARE(F->Caption(), u"Dispatching"_s);
    QCOMPARE(FWindow.Child->windowTitle(), u"Dispatching"_s);
    auto* view = F->findChild<TDBGridView*>(grid);
    QVERIFY(view);
    auto* list = qobject_cast<TDBGrid*>(view->parentWidget());
    QVERIFY(list);
    QCOMPARE(Captions(*list), captions);
    QCOMPARE(Editable(*list), editable);
    QCOMPARE(Jobs(*list), jobs);
    // The rest of the row is there for the header menu.
    QVERIFY(list->Model->ColumnOf(u"Notes"_s) >= 0);
    QVERIFY(view->isColumnHidden(list->Model->ColumnOf(u"Notes"_s)));
    // Auto dispatch starts off, and the filter starts on all drivers.
    QVERIFY(!F->edAutoDispatch->isChecked());
    QCOMPARE(F->edDriver->currentText(), TDispatchingFrame::AllDrivers());
    QCOMPARE(F->edDriver->count(), 3); // the inactive driver is not offered
    QVERIFY(F->edDispatchTimer->isActive());
    // The 20-second interval is the Frequency set in TDispatchShell's settings.
    QCOMPARE(F->edDispatchTimer->interval(), 20000);
    QVERIFY(FShell->ScriptedPrompts.Shown().isEmpty());
}

// A job saved by the booking screen's record is on the board after the next refresh, not
// before.
void TestDispatching::bookedJobShowsAtNextRefresh()
{
    // The record is built on the board's own record context and connection, with no screen. It is
    // saved straight away, without any charge worked out.
    TJob job(F->RecordContext(), FShell->Data());
    job.SetConnection(&FShell->Data().DBConnection);
    job.NewRecord();
    job.Customer->ID = u"PLAIN"_s;
    job.DateIn = Today();
    job.TimeIn = At(10, 15);
    job.OriginAddress = u"1 Quay St"_s;
    job.OriginArea = u"City"_s;
    job.DestinationAddress = u"9 Dock Rd"_s;
    job.DestinationArea = u"Harbour"_s;
    job.TimeFrameID = u"r"_s;
    job.CustomerContact = u"Kim"_s;
    QVERIFY(job.Save());
    const QString booked = QString::number(job.JobRef);
    // Saving alone does not change the board's lists.
    QVERIFY(!Jobs(*F->grdPending).contains(booked));
    // F5 on the pending view refreshes the board.
    QTest::keyClick(F->tvPending, Qt::Key_F5);
    QVERIFY(Jobs(*F->grdPending).contains(booked));
}

void TestDispatching::jobTravelsThroughTheLists()
{
    // A driver chosen in the pending grid is posted when the drop-down closes.
    PickDriver(*F->grdPending, 101, u"D2"_s);
    QCOMPARE(Stored(101, u"DriverID"_s).toString(), u"D2"_s);
    // Posting a driver does not stamp the time out.
    QVERIFY(Stored(101, u"TimeOut"_s).isNull());
    // The next refresh stamps it as passed to its driver, at the board's time.
    F->Clock = [] { return QDateTime(QDate::currentDate(), QTime(10, 25, 30)); };
    F->actRefreshClick();
    QCOMPARE(Stored(101, u"TimeOut"_s).toDouble(), At(10, 25, 30));
    // Stamped but not yet dispatched, the job stays pending with status 0.
    QVERIFY(Jobs(*F->grdPending).contains(u"101"_s));
    // Dispatch: the server marks it dispatched.
    QTest::mouseClick(F->btnDispatch, Qt::LeftButton);
    // The server sets the status after the click, so the check is retried until it holds.
    QTRY_COMPARE(Stored(101, u"Status"_s).toString(), u"1"_s);
    F->actRefreshClick();
    QVERIFY(!Jobs(*F->grdPending).contains(u"101"_s));
    QVERIFY(Jobs(*F->grdDispatched).contains(u"101"_s));
    // Ack: in progress.
    Tick(*F->grdDispatched, 101, u"JobAcknowledged"_s, true);
    QCOMPARE(Stored(101, u"Status"_s).toString(), u"2"_s);
    // The acknowledgement is stamped from the board's clock, which is still 10:25:30.
    QCOMPARE(Stored(101, u"TimeAcknowledged"_s).toDouble(), At(10, 25, 30));
    // Ticking moves the row between lists at once, without a refresh.
    QVERIFY(!Jobs(*F->grdDispatched).contains(u"101"_s));
    QVERIFY(Jobs(*F->grdProgress).contains(u"101"_s));
    // Delivered: completed.
    Tick(*F->grdProgress, 101, u"JobDelivered"_s, true);
    QCOMPARE(Stored(101, u"Status"_s).toString(), u"3"_s);
    QVERIFY(!Jobs(*F->grdProgress).contains(u"101"_s));
    QCOMPARE(Jobs(*F->grdCompleted), (QStringList{u"105"_s, u"101"_s}));
    // Archive, thought better of, then done.
    FShell->ScriptedPrompts
        .Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::No, TDispatchingFrame::ArchiveQuestion())
        .Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes,
                TDispatchingFrame::ArchiveQuestion());
    // Tab 2 holds the completed list, where the archive button is.
    F->DispatchControl->setCurrentIndex(2);
    QTest::mouseClick(F->edArchiveJobs, Qt::LeftButton);
    QCOMPARE(Stored(101, u"Status"_s).toString(), u"3"_s);
    QTest::mouseClick(F->edArchiveJobs, Qt::LeftButton);
    QTRY_COMPARE(Stored(101, u"Status"_s).toString(), u"(no job)"_s);
    // The archive takes every completed job, 105 as well as 101.
    QCOMPARE(Stored(105, u"Status"_s).toString(), u"(no job)"_s);
    // The list is not refreshed by the archive itself; the next refresh shows it empty.
    QCOMPARE(Jobs(*F->grdCompleted).size(), 2);
    QTest::keyClick(F->tvCompleted, Qt::Key_F5);
    QVERIFY(Jobs(*F->grdCompleted).isEmpty());
    // After the last question the board is no longer busy, so timed refreshes can run.
    QVERIFY(!F->Busy());
}

// The cancel question names the customer ID and job number run together, as in PLAIN102. The
// O'Brien rows check that a quote in the ID comes through.
void TestDispatching::cancelAsks_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("job");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<bool>("yes");
    QTest::newRow("pending, yes") << u"pending"_s << 102 << u"PLAIN"_s << true;
    QTest::newRow("pending, no") << u"pending"_s << 102 << u"PLAIN"_s << false;
    QTest::newRow("dispatched, yes") << u"dispatched"_s << 103 << u"PLAIN"_s << true;
    QTest::newRow("in progress, quoted customer")
        << u"in progress"_s << 104 << u"O'Brien"_s << true;
    QTest::newRow("in progress, no") << u"in progress"_s << 104 << u"O'Brien"_s << false;
}

void TestDispatching::cancelAsks()
{
    QFETCH(QString, grid);
    QFETCH(int, job);
    QFETCH(QString, customer);
    QFETCH(bool, yes);
    TDBGrid* list = grid == u"pending"_s      ? F->grdPending
                    : grid == u"dispatched"_s ? F->grdDispatched
                                              : F->grdProgress;
    // The answer is queued against the exact question text.
    FShell->ScriptedPrompts.Answer(
        TPromptKind::ConfirmYesNo, yes ? TPromptAnswer::Yes : TPromptAnswer::No,
        u"You are about to cancel job %1%2. Do you want to proceed?"_s.arg(customer).arg(job));
    Tick(*list, job, u"Cancelled"_s, true);
    QVERIFY(!F->Busy());
    // The flag is read back as its text form, True or False.
    QCOMPARE(Stored(job, u"Cancelled"_s).toString(), yes ? u"True"_s : u"False"_s);
    QCOMPARE(Jobs(*F->grdCancelled).contains(QString::number(job)), yes);
    QCOMPARE(Jobs(*list).contains(QString::number(job)), !yes);
    if (yes) {
        // The cancellation is stamped at 10:20, the clock Open set.
        QCOMPARE(Stored(job, u"TimeCancelled"_s).toDouble(), At(10, 20));
    } else {
        // After a No, the box is unticked again and no row is left in edit.
        const QModelIndex box =
            list->Model->index(RowOf(*list, job), list->Model->ColumnOf(u"Cancelled"_s));
        QCOMPARE(box.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(list->Model->EditingRow(), -1);
    }
}

void TestDispatching::restoreResetsAndReprices()
{
    // Tab 1 holds the cancelled list.
    F->DispatchControl->setCurrentIndex(1);
    // No writes nothing.
    FShell->ScriptedPrompts.Answer(
        TPromptKind::ConfirmYesNo, TPromptAnswer::No,
        u"You are about to restore job PLAIN106. Do you want to proceed?"_s);
    Tick(*F->grdCancelled, 106, u"Cancelled"_s, false);
    QCOMPARE(Stored(106, u"Cancelled"_s).toString(), u"True"_s);
    // The charge is still the 999 from AddJob, so nothing was recalculated.
    QCOMPARE(Stored(106, u"Charge"_s).toString(), u"999"_s);
    // Ticking it again asks nothing.
    Tick(*F->grdCancelled, 106, u"Cancelled"_s, true);

    FShell->ScriptedPrompts.Answer(
        TPromptKind::ConfirmYesNo, TPromptAnswer::Yes,
        u"You are about to restore job PLAIN106. Do you want to proceed?"_s);
    // A Yes puts the job back to pending. It clears the driver, the time out, the cancellation
    // time and the acknowledgement, and it recalculates the charge.
    Tick(*F->grdCancelled, 106, u"Cancelled"_s, false);
    QVERIFY(!F->Busy());
    QCOMPARE(Stored(106, u"Cancelled"_s).toString(), u"False"_s);
    QCOMPARE(Stored(106, u"Status"_s).toString(), u"0"_s);
    QVERIFY(Stored(106, u"TimeOut"_s).isNull());
    QVERIFY(Stored(106, u"TimeCancelled"_s).isNull());
    QCOMPARE(Stored(106, u"JobAcknowledged"_s).toString(), u"False"_s);
    QVERIFY(Stored(106, u"DriverID"_s).toString().isEmpty());
    // Rush (1.5) over 4 zones at 2.5 a zone.
    QCOMPARE(Stored(106, u"Charge"_s).toDouble(), 15.0);
    QVERIFY(Jobs(*F->grdPending).contains(u"106"_s));
    QVERIFY(!Jobs(*F->grdCancelled).contains(u"106"_s));
}

// For each grid: the tab it sits on, the job to select, and whether Delete asks before taking the
// driver off. On pending and cancelled jobs Delete neither asks nor changes anything.
void TestDispatching::deleteKeyResetsOnlyWhereItMay_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("job");
    QTest::addColumn<bool>("asks");
    QTest::newRow("pending") << u"tvPending"_s << 0 << 102 << false;
    QTest::newRow("dispatched") << u"tvDispatched"_s << 0 << 103 << true;
    QTest::newRow("in progress") << u"tvProgress"_s << 1 << 104 << true;
    QTest::newRow("cancelled") << u"tvCancelled"_s << 1 << 106 << false;
    QTest::newRow("completed") << u"tvCompleted"_s << 2 << 105 << true;
}

void TestDispatching::deleteKeyResetsOnlyWhereItMay()
{
    QFETCH(QString, grid);
    QFETCH(int, tab);
    QFETCH(int, job);
    QFETCH(bool, asks);
    F->DispatchControl->setCurrentIndex(tab);
    auto* view = F->findChild<TDBGridView*>(grid);
    auto* list = qobject_cast<TDBGrid*>(view->parentWidget());
    const QString status = Stored(job, u"Status"_s).toString();
    view->setFocus();
    // Delete acts on the current row of the focused view, so the focus and the current index are
    // set first.
    view->setCurrentIndex(list->Model->index(RowOf(*list, job), 0));
    if (asks) {
        // No first: nothing changes, and the timer goes on refreshing.
        FShell->ScriptedPrompts
            .Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::No,
                    TDispatchingFrame::RemoveDriverQuestion())
            .Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes,
                    TDispatchingFrame::RemoveDriverQuestion());
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(Stored(job, u"Status"_s).toString(), status);
        QVERIFY(!F->Busy());
    }
    // For a grid that asks, this second Delete uses the queued Yes. No pending answers remain,
    // which shows that each queued answer was used and that grids which do not ask were given
    // none.
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(FShell->ScriptedPrompts.PendingAnswers(), 0);
    QVERIFY(!F->Busy());
    if (!asks) {
        QCOMPARE(Stored(job, u"Status"_s).toString(), status);
        return;
    }
    // Resetting a job clears its driver, its time out and its delivery, and returns it to status
    // 0, whatever list it was on.
    QCOMPARE(Stored(job, u"Status"_s).toString(), u"0"_s);
    QVERIFY(Stored(job, u"DriverID"_s).toString().isEmpty());
    QVERIFY(Stored(job, u"TimeOut"_s).isNull());
    QCOMPARE(Stored(job, u"JobDelivered"_s).toString(), u"False"_s);
    // The reset job appears on the pending list only after a refresh.
    F->RefreshLists(true);
    QVERIFY(Jobs(*F->grdPending).contains(QString::number(job)));
}

void TestDispatching::clearingDriverReturnsJobToPending()
{
    // Another driver only changes the driver.
    PickDriver(*F->grdDispatched, 103, u"D2"_s);
    QCOMPARE(Stored(103, u"DriverID"_s).toString(), u"D2"_s);
    QCOMPARE(Stored(103, u"Status"_s).toString(), u"1"_s);
    // No driver: back to pending, with the time out kept.
    PickDriver(*F->grdDispatched, 103, QString());
    QVERIFY(Stored(103, u"DriverID"_s).isNull());
    QCOMPARE(Stored(103, u"Status"_s).toString(), u"0"_s);
    // The 10:05 time out from AddJob survives the reset.
    QCOMPARE(Stored(103, u"TimeOut"_s).toDouble(), At(10, 5));
    F->actRefreshClick();
    QVERIFY(Jobs(*F->grdPending).contains(u"103"_s));
    QVERIFY(!Jobs(*F->grdDispatched).contains(u"103"_s));
    QVERIFY(FShell->ScriptedPrompts.Shown().isEmpty());
}

void TestDispatching::driverFilterHoldsAcrossRefreshes()
{
    // Bob Baker is D2, who has 107 dispatched, 104 in progress and 105 completed, and nothing
    // pending or cancelled.
    F->edDriver->setCurrentIndex(F->edDriver->findText(u"Bob Baker"_s));
    const auto check = [this] {
        QCOMPARE(Jobs(*F->grdPending), QStringList());
        QCOMPARE(Jobs(*F->grdDispatched), QStringList{u"107"_s});
        QCOMPARE(Jobs(*F->grdProgress), QStringList{u"104"_s});
        QCOMPARE(Jobs(*F->grdCancelled), QStringList());
        QCOMPARE(Jobs(*F->grdCompleted), QStringList{u"105"_s});
    };
    // The filter must hold after a manual refresh, after tab changes followed by a timer tick, and
    // after a full refresh.
    check();
    F->actRefreshClick();
    check();
    F->DispatchControl->setCurrentIndex(1);
    F->DispatchControl->setCurrentIndex(2);
    F->edDispatchTimerTimer();
    check();
    F->RefreshLists(true);
    check();
    // Index 0, all drivers, brings back the jobs of D1 and of no driver.
    F->edDriver->setCurrentIndex(0);
    QCOMPARE(Jobs(*F->grdPending), (QStringList{u"102"_s, u"101"_s}));
    QCOMPARE(Jobs(*F->grdCancelled), QStringList{u"106"_s});
}

void TestDispatching::delStatusByClock_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QString>("status");
    // Job 104: logged at 10:00, a rush job allotted 60 minutes, warned from 10:12 (80 %).
    QTest::newRow("before the warning") << QTime(10, 11, 59) << u"Acknowledged"_s;
    QTest::newRow("inside the warning") << QTime(10, 12, 1) << u"Del.Due"_s;
    QTest::newRow("a second before due") << QTime(10, 59, 59) << u"Del.Due"_s;
    QTest::newRow("at due") << QTime(11, 0, 0) << u"Acknowledged"_s;
    QTest::newRow("a second after") << QTime(11, 0, 1) << u"Over Due"_s;
}

void TestDispatching::delStatusByClock()
{
    QFETCH(QTime, now);
    QFETCH(QString, status);
    // The clock is fixed at the row's time, and the in-progress tab is refreshed so the status is
    // worked out again.
    F->Clock = [now] { return QDateTime(QDate::currentDate(), now); };
    F->DispatchControl->setCurrentIndex(1);
    F->actRefreshClick();
    TDBGrid& grid = *F->grdProgress;
    const QModelIndex cell =
        grid.Model->index(RowOf(grid, 104), grid.Model->ColumnOf(u"DelStatus"_s));
    QCOMPARE(cell.data().toString(), status);
    const QVariant colour = cell.data(Qt::ForegroundRole);
    // The shell's warning colour is blue and its overdue colour red. An Acknowledged cell has no
    // foreground colour.
    if (status == u"Del.Due"_s)
        QCOMPARE(colour.value<QColor>(), QColor(Qt::blue));
    else if (status == u"Over Due"_s)
        QCOMPARE(colour.value<QColor>(), QColor(Qt::red));
    else
        QVERIFY(!colour.isValid());
    // No font is set for the status cell; only customer-cancelled rows get a font of their own.
    QVERIFY(!cell.data(Qt::FontRole).isValid());
}

void TestDispatching::customerCancelledRowsStruckRed()
{
    // At 11:30 both 104 and 108 are past due.
    F->Clock = [] { return QDateTime(QDate::currentDate(), QTime(11, 30)); };
    F->RefreshLists(true);
    // The customer-cancelled jobs, 107 dispatched and 108 in progress, are red and struck through
    // from the first column on.
    for (auto [grid, job] : {std::pair{F->grdDispatched, 107}, std::pair{F->grdProgress, 108}}) {
        const QModelIndex cell = grid->Model->index(RowOf(*grid, job), 0);
        QCOMPARE(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QVERIFY(cell.data(Qt::FontRole).value<QFont>().strikeOut());
    }
    // The ordinary rows beside them are not struck through.
    QVERIFY(!F->grdDispatched->Model->index(RowOf(*F->grdDispatched, 103), 0)
                 .data(Qt::FontRole)
                 .isValid());
    // Over due first in the in-progress list: both are, the struck one wins its colour.
    QCOMPARE(Jobs(*F->grdProgress), (QStringList{u"108"_s, u"104"_s}));
    // The customer's cancellation is finished by the dispatcher's.
    FShell->ScriptedPrompts.Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes);
    Tick(*F->grdDispatched, 107, u"Cancelled"_s, true);
    QVERIFY(Jobs(*F->grdCancelled).contains(u"107"_s));
}

void TestDispatching::refreshKeepsCurrentJob()
{
    TDBGrid& grid = *F->grdPending;
    // Column 3 is made current as well, so the test can check that the column survives the refresh
    // too.
    grid.View->setCurrentIndex(grid.Model->index(RowOf(grid, 101), 3));
    // Another job comes in above it.
    auto admin = FServer->ConnectAdmin();
    // Job 150 is logged at 0.5, which is noon. It sorts above the others on the pending list.
    admin->Exec({u"insert into DispatchesToday (CustomerID, DateIn, JobRef, TimeIn, Status) "
                 "values ('PLAIN', %1, 150, 0.5, 0)"_s.arg(Today())});
    F->actRefreshClick();
    QCOMPARE(Jobs(grid).first(), u"150"_s);
    // After the refresh, the current row follows job 101 to its new position instead of staying at
    // the same row number.
    QCOMPARE(grid.View->currentIndex().row(), RowOf(grid, 101));
    QCOMPARE(grid.View->currentIndex().column(), 3);
}

void TestDispatching::layoutSurvivesCloseAndReopen()
{
    QHeaderView* header = F->tvPending->horizontalHeader();
    const int address = F->grdPending->Model->ColumnOf(u"OriginAddress"_s);
    const int notes = F->grdPending->Model->ColumnOf(u"Notes"_s);
    // Each part of the layout is changed: a section's width, its position, a hidden column shown,
    // and the completed list's sort.
    header->resizeSection(address, 211);
    header->moveSection(header->visualIndex(address), 0);
    F->tvPending->setColumnHidden(notes, false);
    F->grdCompleted->Model->sort(F->grdCompleted->Model->ColumnOf(u"TimeDelivered"_s));
    // The layout is kept when the window closes; close returning true means the board agreed to
    // close.
    QVERIFY(FWindow.Child->close());
    FWindow.Close();

    // The same shell, with the same settings file and an open connection, so the layout is read
    // back from its settings.
    F = Open(*FShell, FWindow);
    QVERIFY(F);
    header = F->tvPending->horizontalHeader();
    QCOMPARE(header->sectionSize(address), 211);
    QCOMPARE(header->logicalIndex(0), address);
    QVERIFY(!F->tvPending->isColumnHidden(notes));
    QCOMPARE(F->grdCompleted->Model->SortColumn(),
             F->grdCompleted->Model->ColumnOf(u"TimeDelivered"_s));
    // Filters are not part of it.
    QCOMPARE(F->edDriver->currentIndex(), 0);
}

void TestDispatching::doubleClickOpensJob()
{
    TDBGrid& grid = *F->grdPending;
    const QModelIndex cell = grid.Model->index(RowOf(grid, 102), 2);
    grid.View->setCurrentIndex(cell);
    // A double-click passes the job number and its date, as dd/MM/yyyy, to the shell's
    // ShowFoundJobs for today's jobs, which are not archived.
    emit grid.View->doubleClicked(cell);
    QCOMPARE(FShell->FoundJobs.size(), 1);
    QCOMPARE(FShell->FoundJobs.first(),
             (QStringList{u"102"_s, QDate::currentDate().toString(u"dd/MM/yyyy"_s)}));
    QCOMPARE(FShell->FoundArchived, false);
}

// A change made on one board shows on another at its next timed refresh.
void TestDispatching::twoBoardsSeeEachOther()
{
    // A second shell, with its own connection, settings and prompts, stands for another
    // dispatcher's machine.
    TDispatchShell otherShell;
    TScreenWindow otherWindow;
    TDispatchingFrame* other = Open(otherShell, otherWindow);
    QVERIFY(other);
    Tick(*F->grdDispatched, 103, u"JobAcknowledged"_s, true);
    // The other board does not change until its own timer ticks.
    QVERIFY(Jobs(*other->grdDispatched).contains(u"103"_s));
    other->edDispatchTimerTimer();
    QVERIFY(!Jobs(*other->grdDispatched).contains(u"103"_s));
    other->DispatchControl->setCurrentIndex(1);
    // Tab 1 holds the in-progress list.
    QVERIFY(Jobs(*other->grdProgress).contains(u"103"_s));
    otherWindow.Close();
}

// Two dispatchers give the same job another driver: the second is told, and the first's
// choice stands.
void TestDispatching::secondDriverChangeIsRefused()
{
    TDispatchShell otherShell;
    TScreenWindow otherWindow;
    TDispatchingFrame* other = Open(otherShell, otherWindow);
    QVERIFY(other);
    // The first board gives job 103 to D2, while the other board still shows it with D1.
    PickDriver(*F->grdDispatched, 103, u"D2"_s);
    QCOMPARE(Stored(103, u"DriverID"_s).toString(), u"D2"_s);

    // One error is expected on the other board when its stale change is posted.
    otherShell.ScriptedPrompts.Expect(TPromptKind::Error);
    PickDriver(*other->grdDispatched, 103, QString());
    QCOMPARE(otherShell.ScriptedPrompts.Shown().size(), 1);
    QVERIFY(!otherShell.ScriptedPrompts.Shown().first().Text.isEmpty());
    QCOMPARE(Stored(103, u"DriverID"_s).toString(), u"D2"_s);
    QCOMPARE(Stored(103, u"Status"_s).toString(), u"1"_s);
    // Its board now shows the job as it is.
    QCOMPARE(other->grdDispatched->Model->EditingRow(), -1);
    const int row = RowOf(*other->grdDispatched, 103);
    QCOMPARE(other->grdDispatched->Model
                 ->index(row, other->grdDispatched->Model->ColumnOf(u"DriverID"_s))
                 .data()
                 .toString(),
             u"D2"_s);
    otherWindow.Close();
}

// While a question is up its row stays put: the timer's ticks do nothing until it is answered.
void TestDispatching::timerWaitsWhileAsking()
{
    auto admin = FServer->ConnectAdmin();
    bool busy = false;
    QStringList pendingDuringTick;
    // This runs while the cancel question is up. It records whether the board is busy, logs job
    // 150 on the server, fires a timer tick, and notes what the pending list showed.
    FShell->ScriptedPrompts.WhileAsking = [&] {
        busy = F->Busy();
        admin->Exec({u"insert into DispatchesToday (CustomerID, DateIn, JobRef, TimeIn, Status) "
                     "values ('PLAIN', %1, 150, 0.5, 0)"_s.arg(Today())});
        F->edDispatchTimerTimer();
        pendingDuringTick = Jobs(*F->grdPending);
    };
    FShell->ScriptedPrompts.Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::No);
    Tick(*F->grdPending, 102, u"Cancelled"_s, true);
    // Cleared, so later questions in the test do not run it again.
    FShell->ScriptedPrompts.WhileAsking = nullptr;
    QVERIFY(busy);
    // The tick made while asking left the list as it was, without job 150.
    QCOMPARE(pendingDuringTick, (QStringList{u"102"_s, u"101"_s}));
    QVERIFY(!F->Busy());
    F->edDispatchTimerTimer();
    // The first tick after the answer brings job 150 in, above the other jobs.
    QCOMPARE(Jobs(*F->grdPending), (QStringList{u"150"_s, u"102"_s, u"101"_s}));
}

// Ticked, the server dispatches stamped jobs by itself; unticking is sent as quietly.
void TestDispatching::autoDispatchSwitchesTheServer()
{
    // A refresh stamps the time out on a pending job that already has a driver.
    F->actRefreshClick(); // stamps job 102, which has a driver
    QVERIFY(!Stored(102, u"TimeOut"_s).isNull());
    QCOMPARE(Stored(102, u"Status"_s).toString(), u"0"_s);
    F->edAutoDispatch->setChecked(true);
    // The server does the dispatching itself, so the check waits up to 20 seconds for it.
    QTRY_COMPARE_WITH_TIMEOUT(Stored(102, u"Status"_s).toString(), u"1"_s, 20000);
    F->edAutoDispatch->setChecked(false);
    // Neither ticking nor unticking auto dispatch asks anything.
    QVERIFY(FShell->ScriptedPrompts.Shown().isEmpty());
}

// A completed job being corrected is archived by someone else meanwhile: the post is refused
// with the server's text, and once the edit is dropped the board carries on.
void TestDispatching::archivedWhileEditedShowsServerText()
{
    F->DispatchControl->setCurrentIndex(2);
    TDBGrid& grid = *F->grdCompleted;
    const QModelIndex reference =
        grid.Model->index(RowOf(grid, 105), grid.Model->ColumnOf(u"CustomerRef"_s));
    grid.View->setCurrentIndex(reference);
    // The reference is changed in the model, which puts the row in edit without posting it.
    QVERIFY(grid.Model->setData(reference, u"PO 77"_s, Qt::EditRole));
    auto admin = FServer->ConnectAdmin();
    // The archive is started from the admin connection with the same message code the board sends,
    // so job 105 goes while it is still being edited.
    admin->SendCoded(TDispatchingFrame::ArchiveJobsMessage, QString());
    QTRY_COMPARE(Stored(105, u"Status"_s).toString(), u"(no job)"_s);
    // The timer leaves the row being edited alone.
    F->edDispatchTimerTimer();
    // The edit is still open, on the same job's row.
    QCOMPARE(grid.Model->EditingRow(), RowOf(grid, 105));

    // Posting the stale row is refused, and the refusal comes up as a single error with the
    // server's text.
    FShell->ScriptedPrompts.Expect(TPromptKind::Error);
    QVERIFY(!grid.Model->PostRow());
    QCOMPARE(FShell->ScriptedPrompts.Shown().size(), 1);
    QVERIFY(!FShell->ScriptedPrompts.Shown().first().Text.isEmpty());
    // Escape drops the edit. A refresh then shows the completed list empty.
    QTest::keyClick(grid.View, Qt::Key_Escape);
    F->actRefreshClick();
    QVERIFY(Jobs(grid).isEmpty());
}

// The server stops under a refresh: the failure is shown once, the board stays up, and after
// the connection is back a refresh works again.
void TestDispatching::serverGoneMidRefreshThenBack()
{
    QVERIFY(FServer->Stop());
    // Two errors are queued, one for each failure the refresh runs into.
    FShell->ScriptedPrompts.Expect(TPromptKind::Error).Expect(TPromptKind::Error);
    F->actRefreshClick();
    QCOMPARE(FShell->ScriptedPrompts.Shown().size(), 2); // the stamp, then the lists
    for (const TShownPrompt& shown : FShell->ScriptedPrompts.Shown())
        QVERIFY(!shown.Text.isEmpty());
    // The board is not left busy after the failed refresh.
    QVERIFY(!F->Busy());

    // A new server, on the same held port and with the same day's data, stands in for the one that
    // was stopped.
    TTestServer::TOptions options;
    options.ListenPort = FPort->Port();
    FServer = std::make_unique<TTestServer>(options);
    FServer->Prepare(DispatchDay);
    QVERIFY2(FServer->Start(), qPrintable(FServer->Log()));
    // The connection comes back by itself; the check waits up to 20 seconds for it.
    QTRY_VERIFY_WITH_TIMEOUT(FShell->Data().DBConnection.Active(), 20000);
    // Earlier errors are cleared, so only prompts from the next refresh are counted.
    FShell->ScriptedPrompts.ClearShown();
    F->RefreshLists(true);
    QVERIFY(FShell->ScriptedPrompts.Shown().isEmpty());
    // The pending list is back as the day's data first had it.
    QCOMPARE(Jobs(*F->grdPending), (QStringList{u"102"_s, u"101"_s}));
}

QTEST_MAIN(TestDispatching)
#include "tst_dispatching.moc"
