// The time-frame screen: its three grids and their datasets, and an edit reaching the table.
#include "client/framework/DBGrid.h"
#include "client/framework/DBGridModel.h"
#include "client/framework/DBGridView.h"
#include "client/tables/TimeFrameFrame.h"
#include "tests/client/data/AdminLogOn.h"
#include "tests/client/tables/DataShell.h"
#include "tests/client/tables/TablesFixture.h"
#include "tests/fixtures/ScreenWindow.h"
#include "tests/fixtures/TestServer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QtTest>
#include <memory>

using namespace Qt::Literals::StringLiterals;

// The server is prepared and started once for the whole class, while init builds a new shell and
// screen for each test. A row one test writes therefore stays in the tables for the later tests,
// so newZoneTimeReachesTable deletes the row it adds.
class TestTimeFrameFrame : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void captionAndLayout();
    void grids_data();
    void grids();
    void initialiseReopensInOrder();
    void billFactorEditReachesTable();
    void newZoneTimeReachesTable();
    void reachableOnLaptop();

private:
    TDBGrid* GridNamed(const QString& name) const;
    QStringList Rows(const QString& sql, const QStringList& fields) const;

    TTestServer FServer;
    std::unique_ptr<TDataShell> FShell;
    std::unique_ptr<TTimeFrameFrame> FFrame;
};

void TestTimeFrameFrame::initTestCase()
{
    // Prepare must run before Start so the fixture rows are there before the first log-on, and the
    // server's log is printed if it fails to start.
    FServer.Prepare(TablesFixture::Fill);
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
}

void TestTimeFrameFrame::init()
{
    // A new shell for each test gives each screen its own data module and its own scripted
    // prompts.
    FShell = std::make_unique<TDataShell>();
    // The screen's datasets are opened by Initialise on this connection, so the log-on has to come
    // first.
    QVERIFY(LogOnAdmin(FShell->FData.DBConnection, FServer));
    FFrame = std::make_unique<TTimeFrameFrame>(*FShell);
    FFrame->Initialise();
    FFrame->resize(900, 600);
    FFrame->show();
    // Key clicks go to the focus widget, which needs an active window, so each test starts only
    // once the frame has become active.
    QApplication::setActiveWindow(FFrame.get());
    QVERIFY(QTest::qWaitForWindowActive(FFrame.get()));
}

void TestTimeFrameFrame::cleanup()
{
    // Destroyed in the reverse of their creation order: the frame goes before the shell that was
    // passed to its constructor.
    FFrame.reset();
    FShell.reset();
}

// Maps the grid names used in grids_data to the frame's members, and any other name falls through
// to the zone-time grid.
TDBGrid* TestTimeFrameFrame::GridNamed(const QString& name) const
{
    if (name == u"grdTimeFrame"_s)
        return FFrame->grdTimeFrame;
    if (name == u"grdAreaZone"_s)
        return FFrame->grdAreaZone;
    return FFrame->grdZoneTime;
}

// Reads rows through a query of its own on the shell's connection, joining the named fields of
// each row with '|'. The checks therefore see what reached the table, not what the grid displays.
QStringList TestTimeFrameFrame::Rows(const QString& sql, const QStringList& fields) const
{
    TDBQuery query(&FShell->FData.DBConnection);
    query.AddSql(sql);
    query.Open();
    QStringList rows;
    for (query.First(); !query.Eof(); query.Next()) {
        QStringList values;
        for (const QString& field : fields)
            values << query.FieldByName(field).AsString();
        rows << values.join(u'|');
    }
    return rows;
}

void TestTimeFrameFrame::captionAndLayout()
{
    // SaveEntry is expected to succeed even when nothing has been edited.
    QCOMPARE(FFrame->Caption(), u"TimeFrame / Area Zones"_s);
    QVERIFY(FFrame->SaveEntry());
    // The outer splitter puts a vertical splitter on the left, with time frames above zone times,
    // and puts the areas grid on the right.
    QCOMPARE(FFrame->Splitter->orientation(), Qt::Horizontal);
    QCOMPARE(FFrame->Splitter->count(), 2);
    auto* left = qobject_cast<QSplitter*>(FFrame->Splitter->widget(0));
    QVERIFY(left);
    QCOMPARE(left->orientation(), Qt::Vertical);
    QCOMPARE(left->widget(0), FFrame->grdTimeFrame);
    QCOMPARE(left->widget(1), FFrame->grdZoneTime);
    QCOMPARE(FFrame->Splitter->widget(1), FFrame->grdAreaZone);
    // Each tv member must be the View of its grid and not a separate widget.
    QCOMPARE(FFrame->tvTimeFrame, FFrame->grdTimeFrame->View);
    QCOMPARE(FFrame->tvAreaZone, FFrame->grdAreaZone->View);
    QCOMPARE(FFrame->tvZoneTime, FFrame->grdZoneTime->View);
}

void TestTimeFrameFrame::grids_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("band");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("firstColumn");
    // The first-column values are listed ascending, as grids() expects them on screen.
    QTest::newRow("time frames") << u"grdTimeFrame"_s << u"Time Frame Settings"_s
                                 << QStringList{u"TimeFrameID"_s, u"TimeFrame"_s, u"BillFactor"_s}
                                 << QStringList{u"Time Frame ID"_s, u"Time Frame"_s,
                                                u"Bill Factor Rate"_s}
                                 << QStringList{u"E"_s, u"N"_s, u"U"_s};
    QTest::newRow("areas") << u"grdAreaZone"_s << u"Area Zone Settings"_s
                           << QStringList{u"Area"_s, u"Zone"_s, u"Dispatch"_s}
                           << QStringList{u"Area"_s, u"Zone"_s, u"Dispatch"_s}
                           << QStringList{u"Avon"_s, u"City"_s, u"Newton"_s};
    // Zone times are checked as 1 then 2, which is also the order in which they were inserted.
    QTest::newRow("zone times") << u"grdZoneTime"_s << u"Zone Time Settings"_s
                                << QStringList{u"Zones"_s, u"TimeFrameID"_s, u"Minutes"_s}
                                << QStringList{u"Zones"_s, u"Time Frame"_s, u"Minutes"_s}
                                << QStringList{u"1"_s, u"2"_s};
}

// The first column of the time-frame and area grids is shown ascending whatever the
// statement's order (time frames come by name).
void TestTimeFrameFrame::grids()
{
    QFETCH(QString, grid);
    QFETCH(QString, band);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, firstColumn);
    const TDBGrid* shown = GridNamed(grid);
    QCOMPARE(shown->BandTitle(), band);
    QVERIFY(shown->Band->isVisible());
    QStringList shownFields;
    QStringList shownCaptions;
    // Field names come from the model and captions from its horizontal header, read one column at
    // a time, so both the order and the count of columns are checked.
    for (int column = 0; column < shown->Model->columnCount(); ++column) {
        shownFields << shown->Model->FieldName(column);
        shownCaptions << shown->Model->headerData(column, Qt::Horizontal).toString();
    }
    QCOMPARE(shownFields, fields);
    QCOMPARE(shownCaptions, captions);
    QStringList values;
    // Only column 0 is read. For example, the time frames were inserted as U, N, E but must come
    // out as E, N, U.
    for (int row = 0; row < shown->Model->rowCount(); ++row)
        values << shown->Model->index(row, 0).data().toString();
    QCOMPARE(values, firstColumn);
    // All three grids accept edits.
    QVERIFY(!shown->Model->ReadOnly());
}

void TestTimeFrameFrame::initialiseReopensInOrder()
{
    TMainData& data = FShell->FData;
    QStringList events;
    // Each DataReset is logged as an open or a close, depending on whether the dataset is active
    // when it fires, so the log records the order in which Initialise acts.
    for (TDBQuery* dataset : {&data.tbTimeFrame, &data.tbArea, &data.tbZoneTime}) {
        const QString name = dataset == &data.tbTimeFrame ? u"time frames"_s
                             : dataset == &data.tbArea    ? u"areas"_s
                                                          : u"zone times"_s;
        connect(dataset, &TDBQuery::DataReset, this, [&events, dataset, name] {
            events << (dataset->Active() ? u"open "_s : u"close "_s) + name;
        });
    }
    FFrame->Initialise();
    // All three datasets close before any of them reopens, and both passes go in the order time
    // frames, areas, zone times.
    QCOMPARE(events, (QStringList{u"close time frames"_s, u"close areas"_s, u"close zone times"_s,
                                  u"open time frames"_s, u"open areas"_s, u"open zone times"_s}));
    // The lambdas capture the local events list by reference, so they are disconnected before that
    // list goes out of scope.
    for (TDBQuery* dataset : {&data.tbTimeFrame, &data.tbArea, &data.tbZoneTime})
        disconnect(dataset, nullptr, this, nullptr);
}

// Typed into the grid and confirmed with Enter, as the user does it.
void TestTimeFrameFrame::billFactorEditReachesTable()
{
    TDBGridView* view = FFrame->tvTimeFrame;
    view->setFocus();
    // Column 2 is the bill factor. Row 1 holds Normal because the grid shows the time frames
    // sorted E, N, U.
    view->setCurrentIndex(view->model()->index(1, 2)); // Normal
    // F2 opens the cell editor, which takes focus, so the editor is found through the focus
    // widget.
    QTest::keyClick(view, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    // Selecting the old value 1 first makes the typed text replace it instead of being added to
    // it.
    editor->selectAll();
    QTest::keyClicks(editor, u"1.125"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    // Lets the edit be posted before the table is read back.
    QCoreApplication::processEvents();
    QCOMPARE(Rows(u"select * from TimeFrame order by TimeFrameID"_s,
                  {u"TimeFrameID"_s, u"TimeFrame"_s, u"BillFactor"_s}),
             (QStringList{u"E|Express|1.5"_s, u"N|Normal|1.125"_s, u"U|Direct|2"_s}));
    // No prompt appears for a plain cell edit.
    QCOMPARE(FShell->ScriptedPrompts.Shown().size(), 0);
}

void TestTimeFrameFrame::newZoneTimeReachesTable()
{
    TDBGridView* view = FFrame->tvZoneTime;
    view->setFocus();
    // Insert adds a row to the grid, taking it from the two fixture zone times to three.
    QTest::keyClick(view, Qt::Key_Insert);
    TDBGridModel* model = FFrame->grdZoneTime->Model;
    QCOMPARE(model->rowCount(), 3);
    // The values are set through the model rather than typed in.
    QVERIFY(model->setData(model->index(2, 0), 3));
    QVERIFY(model->setData(model->index(2, 1), u"U"_s));
    QVERIFY(model->setData(model->index(2, 2), 45));
    // Moving to another row comes before the table is read, and the new row is expected to be in
    // the table by then.
    view->setCurrentIndex(model->index(0, 0));
    QCOMPARE(Rows(u"select * from ZoneTime order by Zones"_s,
                  {u"Zones"_s, u"TimeFrameID"_s, u"Minutes"_s}),
             (QStringList{u"1|N|60"_s, u"2|E|90"_s, u"3|U|45"_s}));
    // And out again.
    view->setCurrentIndex(model->index(2, 0));
    // Scripts the OK answer for the exact confirmation that Ctrl+Delete raises. Without it, the
    // scripted prompts would report an unscripted prompt.
    FShell->ScriptedPrompts.Answer(TPromptKind::ConfirmOkCancel, TPromptAnswer::Ok,
                                   u"Delete record?"_s);
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    // Only zone 3 goes, which leaves the table as the fixture had it.
    QCOMPARE(Rows(u"select * from ZoneTime order by Zones"_s, {u"Zones"_s}),
             (QStringList{u"1"_s, u"2"_s}));
}

// On the office laptop the three grids can be scrolled into view.
void TestTimeFrameFrame::reachableOnLaptop()
{
    TScreenWindow window;
    // A second frame is opened on the same shell inside the screen window, so the resize acts on
    // that window's area and not on the fixture frame.
    TTimeFrameFrame* frame = window.Open<TTimeFrameFrame>(*FShell);
    QVERIFY(frame);
    window.Area->resize(LaptopWorkArea);
    // Lets the layout follow the new size before reachability is checked.
    QCoreApplication::processEvents();
    for (QWidget* grid : QList<QWidget*>{frame->tvTimeFrame, frame->tvAreaZone, frame->tvZoneTime})
        QVERIFY2(Reachable(*grid), qPrintable(grid->objectName()));
}

QTEST_MAIN(TestTimeFrameFrame)
#include "tst_timeframeframe.moc"
