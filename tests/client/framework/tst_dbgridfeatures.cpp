// What the shared grid does beyond showing and editing rows: hidden columns and the header
// menu, sorting on raw values, local filters, footers, row styles, command check boxes, lookup
// columns and stored layouts. Against a real kivo-server.
#include "client/data/DBQuery.h"
#include "client/framework/DBGrid.h"
#include "client/framework/DBGridFooter.h"
#include "client/framework/DBGridModel.h"
#include "client/framework/DBGridView.h"
#include "client/framework/GridLayoutStore.h"
#include "tests/client/data/AdminLogOn.h"
#include "tests/fixtures/FixtureRows.h"
#include "tests/fixtures/ScriptedPrompts.h"
#include "tests/fixtures/TestServer.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Four jobs of one day: job numbers whose text order differs from their number order, two
// drivers, charges to add up.
void FourJobs(TDatabase& db)
{
    using FixtureRows::Exec;
    // Driver keys are text, so wherever drivers are ordered by DriverID, '12' comes before '7'.
    // The lookup test below depends on that order.
    Exec(db, u"insert into Driver (DriverID, FirstName, LastName, Active) values "
             "('7', 'Ana', 'Tui', -1), ('12', 'Bob', 'Reid', -1)"_s);
    // All four jobs use one statement with different bound values. The charges add up to 10.5 + 20
    // + 1.25 + 3 = 34.75, and driver 7's two jobs give 10.5 + 1.25 = 11.75. These are the footer
    // sums checked later.
    const QString job = u"insert into DispatchesToday (CustomerID, DateIn, JobRef, DriverID, "
                        "Charge, Cancelled, TimeIn) values (?, 46000, ?, ?, ?, ?, ?)"_s;
    Exec(db, job,
         {TValue::Text(u"ACME"_s), TValue::Small(9), TValue::Text(u"7"_s), TValue::Float(10.5),
          TValue::Bool(false), TValue::DateTime(0.5)});
    Exec(db, job,
         {TValue::Text(u"ACME"_s), TValue::Small(10), TValue::Text(u"12"_s), TValue::Float(20),
          TValue::Bool(true), TValue::DateTime(0.25)});
    Exec(db, job,
         {TValue::Text(u"ZED"_s), TValue::Small(100), TValue::Text(u"7"_s), TValue::Float(1.25),
          TValue::Bool(false), TValue::DateTime(0.75)});
    // Job 2 has neither a driver nor a time. That makes it the row that sorts first on time and
    // the row that gets the yellow style.
    Exec(db, job,
         {TValue::Text(u"ZED"_s), TValue::Small(2), TValue::Null(TFieldType::Text),
          TValue::Float(3), TValue::Bool(false), TValue::Null(TFieldType::DateTime)});
}

// The tests refer to these seven columns by position: 0 Customer, 1 Job (count footer), 2 Time In,
// 3 Charge (sum footer), 4 Cancelled as a command check box, and 5 and 6 hidden from the start.
QList<TDBGridColumn> JobColumns()
{
    return {{u"CustomerID"_s, u"Customer"_s},
            {.FieldName = u"JobRef"_s, .Caption = u"Job"_s, .Summary = TColumnSummary::Count},
            {u"TimeIn"_s, u"Time In"_s, u"hh:mm:ss"_s},
            {.FieldName = u"Charge"_s, .Summary = TColumnSummary::Sum},
            {.FieldName = u"Cancelled"_s, .CheckCommand = true},
            {.FieldName = u"DateIn"_s, .Caption = u"Date In"_s, .Hidden = true},
            {.FieldName = u"Notes"_s, .Hidden = true}};
}

} // namespace

// initTestCase starts one server for the whole class, so rows a test writes are still there for
// the tests after it. init and cleanup rebuild only the queries and the grid.
class TestDBGridFeatures : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void hiddenColumnsShownFromHeaderMenu();
    void sortsOnRawValues_data();
    void sortsOnRawValues();
    void headerClickSortsThenReverses();
    void filterKeepsMatchingRows_data();
    void filterKeepsMatchingRows();
    void footerFollowsShownRows();
    void rowStylesColourAndStrikeRows();
    void commandCheckBoxLeavesRowAlone();
    void lookupColumnPicksAndEmptiesKey();
    void layoutSurvivesStore();
    void malformedLayoutChangesNothing_data();
    void malformedLayoutChangesNothing();

private:
    TDBGrid& MakeGrid();
    QStringList Column(int column) const;

    TTestServer FServer;
    TScriptedPrompts FPrompts;
    TDBConnection FConnection;
    // FJobs is the grid's dataset and FDrivers the list a lookup column picks from. Both are made
    // and opened anew by init for each test.
    std::unique_ptr<TDBQuery> FJobs;
    std::unique_ptr<TDBQuery> FDrivers;
    std::unique_ptr<TDBGrid> FGrid;
};

void TestDBGridFeatures::initTestCase()
{
    // The fixture rows are given before the server starts. If the start fails, the server's log
    // becomes the failure text.
    FServer.Prepare(FourJobs);
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
    QVERIFY(LogOnAdmin(FConnection, FServer));
}

void TestDBGridFeatures::init()
{
    FJobs = std::make_unique<TDBQuery>(&FConnection);
    // Rows come ordered by customer and then job, and are posted back to DispatchesToday by the
    // pair CustomerID, JobRef.
    FJobs->SetSql({u"select * from DispatchesToday"_s, u"order by CustomerID, JobRef"_s});
    FJobs->SetUpdateTable(u"DispatchesToday"_s);
    FJobs->SetPrimeFields({u"CustomerID"_s, u"JobRef"_s});
    FJobs->Open();
    FDrivers = std::make_unique<TDBQuery>(&FConnection);
    // DriverName joins first and last name, for example 'Bob Reid', which the lookup box shows in
    // its second column.
    FDrivers->SetSql({u"select DriverID, FirstName & ' ' & LastName as DriverName from Driver"_s,
                      u"order by DriverID"_s});
    FDrivers->Open();
}

void TestDBGridFeatures::cleanup()
{
    // The grid was built over *FJobs, so it is destroyed before the query it refers to.
    FGrid.reset();
    FJobs.reset();
    FDrivers.reset();
}

void TestDBGridFeatures::cleanupTestCase()
{
    FServer.Stop();
}

TDBGrid& TestDBGridFeatures::MakeGrid()
{
    // This replaces any grid already made. The view's object name tvJobs is the name the layout
    // store files its entry under.
    FGrid = std::make_unique<TDBGrid>(*FJobs, FPrompts);
    FGrid->View->setObjectName(u"tvJobs"_s);
    FGrid->Model->SetColumns(JobColumns());
    FGrid->resize(700, 300);
    FGrid->show();
    QApplication::setActiveWindow(FGrid.get());
    // A window that never becomes active only warns, so the test goes on and fails only on what it
    // checks.
    if (!QTest::qWaitForWindowActive(FGrid.get()))
        qWarning("grid window did not become active");
    return *FGrid;
}

QStringList TestDBGridFeatures::Column(int column) const
{
    // Reads one column's display text in the model's row order, so the list reflects the current
    // sort and filter.
    QStringList shown;
    for (int row = 0; row < FGrid->Model->rowCount(); ++row)
        shown << FGrid->Model->index(row, column).data().toString();
    return shown;
}

void TestDBGridFeatures::hiddenColumnsShownFromHeaderMenu()
{
    TDBGrid& grid = MakeGrid();
    QStringList hidden;
    for (int column = 0; column < grid.Model->columnCount(); ++column)
        if (grid.View->isColumnHidden(column))
            hidden << grid.Model->FieldName(column);
    QCOMPARE(hidden, (QStringList{u"DateIn"_s, u"Notes"_s}));

    QMenu menu;
    // The menu holds one checkable action per column, in column order, checked while the column is
    // shown. Each action takes the caption, or the field name when there is none, as Cancelled and
    // Notes show.
    grid.View->FillColumnMenu(menu);
    QStringList entries;
    for (QAction* action : menu.actions())
        entries << action->text() + (action->isChecked() ? u"+"_s : u"-"_s);
    QCOMPARE(entries, (QStringList{u"Customer+"_s, u"Job+"_s, u"Time In+"_s, u"Charge+"_s,
                                   u"Cancelled+"_s, u"Date In-"_s, u"Notes-"_s}));
    // Action 5 is Date In, so triggering it shows a hidden column. Action 0 hides Customer.
    menu.actions().at(5)->trigger();
    QVERIFY(!grid.View->isColumnHidden(5));
    menu.actions().at(0)->trigger();
    QVERIFY(grid.View->isColumnHidden(0));
    // A reopened dataset does not undo the user's choice.
    FJobs->Close();
    FJobs->Open();
    QVERIFY(!grid.View->isColumnHidden(5));
    QVERIFY(grid.View->isColumnHidden(0));
}

void TestDBGridFeatures::sortsOnRawValues_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("jobs");
    // In text order the jobs would come out as 10, 100, 2, 9; the grid sorts on the stored numbers
    // instead.
    QTest::newRow("job numbers, not their text")
        << 1 << int(Qt::AscendingOrder) << QStringList{u"2"_s, u"9"_s, u"10"_s, u"100"_s};
    QTest::newRow("job numbers descending")
        << 1 << int(Qt::DescendingOrder) << QStringList{u"100"_s, u"10"_s, u"9"_s, u"2"_s};
    // Times ascending: job 2's empty time first, then 0.25 (job 10), 0.5 (job 9) and 0.75 (job
    // 100). The sort uses the raw values, not their hh:mm:ss text.
    QTest::newRow("times, empty first")
        << 2 << int(Qt::AscendingOrder) << QStringList{u"2"_s, u"10"_s, u"9"_s, u"100"_s};
    // Charges descending: 20 (job 10), 10.5 (job 9), 3 (job 2), 1.25 (job 100).
    QTest::newRow("charges") << 3 << int(Qt::DescendingOrder)
                             << QStringList{u"10"_s, u"9"_s, u"2"_s, u"100"_s};
}

void TestDBGridFeatures::sortsOnRawValues()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QStringList, jobs);
    TDBGrid& grid = MakeGrid();
    grid.Model->sort(column, Qt::SortOrder(order));
    // Whichever column is sorted, the job column is read back, so each row of data names the jobs
    // in the expected order.
    QCOMPARE(Column(1), jobs);
}

void TestDBGridFeatures::headerClickSortsThenReverses()
{
    TDBGrid& grid = MakeGrid();
    QHeaderView* header = grid.View->horizontalHeader();
    // This point is 5 pixels inside the Job section at half the header's height, so the click
    // lands inside section 1 rather than on its left border.
    const QPoint job(header->sectionViewportPosition(1) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, job);
    QCOMPARE(Column(1), (QStringList{u"2"_s, u"9"_s, u"10"_s, u"100"_s}));
    QCOMPARE(header->sortIndicatorSection(), 1);
    // A second click on the same section reverses the order.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, job);
    QCOMPARE(Column(1), (QStringList{u"100"_s, u"10"_s, u"9"_s, u"2"_s}));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
}

void TestDBGridFeatures::filterKeepsMatchingRows_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("jobs");
    // Driver 7 has jobs 9 and 100. The grid is unsorted, so they come in the dataset's customer
    // order, ACME before ZED.
    QTest::newRow("a driver") << u"DriverID"_s << u"7"_s << QStringList{u"9"_s, u"100"_s};
    QTest::newRow("another") << u"DriverID"_s << u"12"_s << QStringList{u"10"_s};
    // Lower-case 'zed' still matches ZED, so the match ignores case.
    QTest::newRow("case aside") << u"CustomerID"_s << u"zed"_s << QStringList{u"2"_s, u"100"_s};
    // A value no row holds leaves the grid with no rows.
    QTest::newRow("nobody's") << u"DriverID"_s << u"99"_s << QStringList{};
    // The field need not be one of the grid's columns.
    QTest::newRow("hidden field") << u"Cancelled"_s << u"True"_s << QStringList{u"10"_s};
}

void TestDBGridFeatures::filterKeepsMatchingRows()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QStringList, jobs);
    TDBGrid& grid = MakeGrid();
    grid.Model->SetFieldFilter(field, value);
    QCOMPARE(Column(1), jobs);
    // The filter holds for the rows of the next open.
    FJobs->Close();
    FJobs->Open();
    QCOMPARE(Column(1), jobs);
    // Clearing the filter brings back all four rows of the reopened dataset.
    grid.Model->ClearFilter();
    QCOMPARE(grid.Model->rowCount(), 4);
}

void TestDBGridFeatures::footerFollowsShownRows()
{
    TDBGrid& grid = MakeGrid();
    QVERIFY(grid.Footer->isVisible());
    // Over all four shown rows the footers read 4 jobs and a charge total of 34.75. A column with
    // no summary has an empty footer.
    QCOMPARE(grid.Model->FooterText(1), u"4"_s);
    QCOMPARE(grid.Model->FooterText(3), u"34.75"_s);
    QCOMPARE(grid.Model->FooterText(0), QString());
    // With only driver 7's jobs shown, the footers drop to 2 jobs and 10.5 + 1.25 = 11.75.
    grid.Model->SetFieldFilter(u"DriverID"_s, u"7"_s);
    QCOMPARE(grid.Model->FooterText(1), u"2"_s);
    QCOMPARE(grid.Model->FooterText(3), u"11.75"_s);
    // No summaries, no footer.
    grid.Model->SetColumns({{u"JobRef"_s}});
    QVERIFY(!grid.Footer->isVisible());
}

void TestDBGridFeatures::rowStylesColourAndStrikeRows()
{
    TDBGrid& grid = MakeGrid();
    // sort keeps QAbstractItemModel's default ascending order, so the rows run 2, 9, 10, 100 by
    // job.
    grid.Model->sort(1);
    // RowStyle is given the dataset row, not the grid row. The lambda therefore reads FJobs
    // directly, and a style stays with its row through sorting.
    grid.Model->RowStyle = [this](int datasetRow) {
        TRowStyle style;
        // The cancelled test comes first, so a cancelled row with no driver would be red and
        // struck out, not yellow.
        if (FJobs->Row(datasetRow).at(FJobs->FieldIndex(u"Cancelled"_s)).AsBool()) {
            style.Text = Qt::red;
            style.StrikeOut = true;
        } else if (FJobs->Row(datasetRow).at(FJobs->FieldIndex(u"DriverID"_s)).IsNull()) {
            style.Background = Qt::yellow;
        }
        return style;
    };
    // Rows by job number: 2 (no driver), 9, 10 (cancelled), 100.
    const QModelIndex cancelled = grid.Model->index(2, 3);
    QCOMPARE(cancelled.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QVERIFY(cancelled.data(Qt::FontRole).value<QFont>().strikeOut());
    // The cancelled style sets no background, so that role holds no value at all rather than a
    // default colour.
    QVERIFY(!grid.Model->index(2, 0).data(Qt::BackgroundRole).isValid());
    QCOMPARE(grid.Model->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    // Job 9 matches neither case, so its cells carry no foreground and no font.
    QVERIFY(!grid.Model->index(1, 1).data(Qt::ForegroundRole).isValid());
    QVERIFY(!grid.Model->index(1, 1).data(Qt::FontRole).isValid());
    // The values themselves are unchanged.
    QCOMPARE(grid.Model->index(2, 1).data().toString(), u"10"_s);
}

void TestDBGridFeatures::commandCheckBoxLeavesRowAlone()
{
    TDBGrid& grid = MakeGrid();
    grid.Model->sort(1);
    QSignalSpy clicked(grid.Model, &TDBGridModel::CheckClicked);
    // Ascending by job, grid row 1 is job 9 and column 4 is Cancelled.
    const QModelIndex box = grid.Model->index(1, 4); // job 9, not cancelled
    QVERIFY(grid.Model->flags(box) & Qt::ItemIsUserCheckable);
    // The setData call succeeds and reports the click once, with the index and the new state. The
    // checks after it show the dataset is not edited: it stays in Browse, the box still reads
    // unchecked, and no row is in edit.
    QVERIFY(grid.Model->setData(box, Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.at(0).at(0).value<QModelIndex>(), box);
    QCOMPARE(clicked.at(0).at(1).toBool(), true);
    QCOMPARE(FJobs->State(), TDatasetState::Browse);
    QCOMPARE(box.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(grid.Model->EditingRow(), -1);
}

void TestDBGridFeatures::lookupColumnPicksAndEmptiesKey()
{
    TDBGrid& grid = MakeGrid();
    // The lookup becomes column 7, after the seven columns of JobColumns.
    QList<TDBGridColumn> columns = JobColumns();
    columns.append({.FieldName = u"DriverID"_s,
                    .Caption = u"Driver"_s,
                    .Lookup = {FDrivers.get(), u"DriverID"_s, u"DriverName"_s}});
    grid.Model->SetColumns(columns);
    grid.Model->sort(1);
    QSignalSpy closed(grid.View, &TDBGridView::LookupClosed);
    const QModelIndex driver = grid.Model->index(0, 7); // job 2, no driver
    grid.View->setCurrentIndex(driver);
    grid.View->edit(driver);
    auto* box = qobject_cast<QComboBox*>(grid.View->indexWidget(driver));
    QVERIFY(box);
    // The box holds two drivers, each row with key and name. Ordered by the text key, '12' (Bob
    // Reid) is entry 0 and '7' is entry 1.
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->model()->columnCount(), 2);
    QCOMPARE(box->model()->index(0, 1).data().toString(), u"Bob Reid"_s);
    // An empty key selects no entry.
    QCOMPARE(box->currentIndex(), -1);
    // Picking entry 1 and emitting activated, as a user's choice does, writes the key 7 into the
    // cell (the key, not the name). It also closes the lookup and leaves the row in edit until
    // PostRow sends it.
    box->setCurrentIndex(1);
    emit box->activated(1);
    QCOMPARE(closed.size(), 1);
    QCOMPARE(driver.data().toString(), u"7"_s);
    QCOMPARE(grid.Model->EditingRow(), 0);
    QVERIFY(grid.Model->PostRow());

    // Delete in the open drop-down empties the cell.
    grid.View->edit(driver);
    box = qobject_cast<QComboBox*>(grid.View->indexWidget(driver));
    QVERIFY(box);
    // Reopened on the same cell, the box shows the key that was just posted.
    QCOMPARE(box->currentText(), u"7"_s);
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(box->currentIndex(), -1);
    // Activated with -1 empties the cell. Posting then stores NULL, which a separate query reads
    // back.
    emit box->activated(-1);
    QVERIFY(driver.data().toString().isEmpty());
    QVERIFY(grid.Model->PostRow());
    TDBQuery check(&FConnection);
    check.SetSql({u"select DriverID from DispatchesToday where JobRef = 2"_s});
    check.Open();
    // Job 2 ends with no driver again, as the fixture had it, which matters because the server is
    // shared with later tests.
    QVERIFY(check.Field(0).IsNull());
}

void TestDBGridFeatures::layoutSurvivesStore()
{
    // The temporary folder and its INI file are removed when the test ends.
    QTemporaryDir folder;
    const TGridLayoutStore store(folder.filePath(u"Kivo.ini"_s), u"Software\\Kivo\\TestGrids"_s);
    {
        TDBGrid& grid = MakeGrid();
        QHeaderView* header = grid.View->horizontalHeader();
        // The section is moved by its current visual index, so Charge (logical 3) lands in visual
        // position 0 wherever it was before.
        header->moveSection(header->visualIndex(3), 0); // Charge first
        header->resizeSection(2, 140);
        grid.View->setColumnHidden(0, true);
        grid.View->setColumnHidden(5, false);
        grid.Model->sort(1, Qt::DescendingOrder);
        store.Save(*grid.View);
    }
    // The first grid is destroyed, so the restore works on a new grid that has only the column
    // defaults.
    FGrid.reset();
    TDBGrid& grid = MakeGrid();
    // The new grid starts unsorted, so the sort checked below can only come from the store.
    QCOMPARE(grid.Model->SortColumn(), -1);
    store.Restore(*grid.View);
    QHeaderView* header = grid.View->horizontalHeader();
    QCOMPARE(header->logicalIndex(0), 3);
    QCOMPARE(header->sectionSize(2), 140);
    QVERIFY(grid.View->isColumnHidden(0));
    QVERIFY(!grid.View->isColumnHidden(5));
    // Column 6 was never touched and stays hidden, as JobColumns sets it.
    QVERIFY(grid.View->isColumnHidden(6));
    QCOMPARE(grid.Model->SortColumn(), 1);
    QCOMPARE(grid.Model->SortOrder(), Qt::DescendingOrder);
    // The restored sort is applied to the rows, not just recorded: 100, 10, 9, 2.
    QCOMPARE(Column(1), (QStringList{u"100"_s, u"10"_s, u"9"_s, u"2"_s}));
    // A filter is not part of a layout.
    grid.Model->SetFieldFilter(u"DriverID"_s, u"7"_s);
    QVERIFY(!grid.View->SaveLayout().contains(u"DriverID"_s));
    // Kept under the key given, one entry per view.
    QSettings file(folder.filePath(u"Kivo.ini"_s), QSettings::IniFormat);
    // The key was given with backslashes and is read here with slashes. Its last part is the
    // view's object name set in MakeGrid.
    QVERIFY(file.contains(u"Software/Kivo/TestGrids/tvJobs"_s));
}

void TestDBGridFeatures::malformedLayoutChangesNothing_data()
{
    QTest::addColumn<QString>("layout");
    QTest::newRow("empty") << QString();
    QTest::newRow("not json") << u"columns=1,2,3"_s;
    QTest::newRow("a list") << u"[1,2]"_s;
    // This is well-formed JSON, but it names only a field and sort field the grid does not have.
    QTest::newRow("unknown fields")
        << u"{\"columns\":[{\"field\":\"Gone\",\"position\":0,\"width\":9,\"hidden\":true}],"
           "\"sortField\":\"Gone\"}"_s;
}

void TestDBGridFeatures::malformedLayoutChangesNothing()
{
    QFETCH(QString, layout);
    TDBGrid& grid = MakeGrid();
    // The whole layout is compared as text before and after, so any column, width or sort change
    // would show.
    const QString before = grid.View->SaveLayout();
    grid.View->RestoreLayout(layout);
    QCOMPARE(grid.View->SaveLayout(), before);
}

QTEST_MAIN(TestDBGridFeatures)
#include "tst_dbgridfeatures.moc"
