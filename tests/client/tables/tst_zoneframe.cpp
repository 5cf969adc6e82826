// The zones screen: the matrix it shows, which cells take edits, and how pending edits are
// written, kept or dropped.
#include "client/framework/DBGrid.h"
#include "client/framework/DBGridModel.h"
#include "client/framework/DBGridView.h"
#include "client/tables/ZoneFrame.h"
#include "client/tables/ZoneList.h"
#include "tests/client/data/AdminLogOn.h"
#include "tests/client/tables/DataShell.h"
#include "tests/client/tables/TablesFixture.h"
#include "tests/fixtures/FixtureRows.h"
#include "tests/fixtures/ScreenWindow.h"
#include "tests/fixtures/TestServer.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <memory>

using namespace Qt::Literals::StringLiterals;

// Lets TPromptAnswer be used as a QTest data column in the close and apply tests.
Q_DECLARE_METATYPE(TPromptAnswer)

namespace {

// Must match the screen's question word for word, because scripted answers check the text that is
// shown.
const QString ChangesMade =
    u"Changes have been made to this entry. Do you want to save these changes?"_s;

// Cell edits as "origin|destination|zones".
struct TCellEdit {
    int Origin;
    int Destination;
    int Zones;
};

// Splits each text on '|' and expects three integer parts, so "5|3|4" becomes origin 5,
// destination 3 and 4 zones.
QList<TCellEdit> EditsOf(const QStringList& texts)
{
    QList<TCellEdit> edits;
    for (const QString& text : texts) {
        const QStringList parts = text.split(u'|');
        edits.append({parts[0].toInt(), parts[1].toInt(), parts[2].toInt()});
    }
    return edits;
}

} // namespace

// A new server is prepared for every test, so each test starts from the fixture rows. This also
// lets the refused-entry test alone get a trigger.
class TestZoneFrame : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void zoneList_data();
    void zoneList();
    void matrixColumnsAndCount();
    void editableCells_data();
    void editableCells();
    void selectedCellLook_data();
    void selectedCellLook();
    void saveWritesPendingEntries_data();
    void saveWritesPendingEntries();
    void savedCountServesBothDirections();
    void refusedEntryReportedOthersWritten();
    void closeWithPendingChanges_data();
    void closeWithPendingChanges();
    void apply_data();
    void apply();
    void reachableOnLaptop();

private:
    QModelIndex Cell(int origin, int destination) const;
    // Types the count into the cell's editor and confirms it with Enter.
    void TypeInto(int origin, int destination, int zones);
    QStringList ZonesTable() const;

    std::unique_ptr<TTestServer> FServer;
    std::unique_ptr<TDataShell> FShell;
    std::unique_ptr<TZoneFrame> FFrame;
};

void TestZoneFrame::init()
{
    FServer = std::make_unique<TTestServer>();
    // currentTestFunction names the test that init is running for, so only the refused-entry test
    // gets the trigger.
    const bool refusing =
        QByteArray(QTest::currentTestFunction()) == "refusedEntryReportedOthersWritten";
    FServer->Prepare([refusing](TDatabase& db) {
        TablesFixture::Fill(db);
        // The table refuses counts for zone 5.
        if (refusing)
            FixtureRows::Exec(db, u"create trigger NoZoneFive before insert on Zones "
                                  "when new.Origin = 5 begin "
                                  "select raise(abort, 'Zone 5 is closed'); end"_s);
    });
    QVERIFY2(FServer->Start(), qPrintable(FServer->Log()));
    FShell = std::make_unique<TDataShell>();
    QVERIFY(LogOnAdmin(FShell->FData.DBConnection, *FServer));
    FFrame = std::make_unique<TZoneFrame>(*FShell);
    FFrame->Initialise();
    FFrame->resize(900, 600);
    FFrame->show();
    QApplication::setActiveWindow(FFrame.get());
    QVERIFY(QTest::qWaitForWindowActive(FFrame.get()));
    // Key clicks in TypeInto and the other tests are sent to the view, which needs focus to handle
    // them.
    FFrame->ZoneGrid->View->setFocus();
}

void TestZoneFrame::cleanup()
{
    // Torn down in reverse order: the frame, then the shell, then the server it was logged on to.
    FFrame.reset();
    FShell.reset();
    FServer.reset();
}

// Finds the row whose column 0 holds the origin, then returns the column numbered by the
// destination, because column 0 is the origin itself. Returns an invalid index when no row has
// that origin.
QModelIndex TestZoneFrame::Cell(int origin, int destination) const
{
    const TDBGridModel* model = FFrame->ZoneGrid->Model;
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data().toInt() == origin)
            return model->index(row, destination);
    return {};
}

void TestZoneFrame::TypeInto(int origin, int destination, int zones)
{
    TDBGridView* view = FFrame->ZoneGrid->View;
    view->setCurrentIndex(Cell(origin, destination));
    QTest::keyClick(view, Qt::Key_F2);
    // The zone editor is a spin box. A failing QVERIFY leaves only this helper, so the caller
    // carries on after the failure has been recorded.
    auto* editor = qobject_cast<QSpinBox*>(QApplication::focusWidget());
    QVERIFY(editor);
    // Selecting first makes the typed digits replace the cell's current count.
    editor->selectAll();
    QTest::keyClicks(editor, QString::number(zones));
    QTest::keyClick(editor, Qt::Key_Return);
    // Lets the committed value settle before the caller checks the pending list or the grid.
    QCoreApplication::processEvents();
}

QStringList TestZoneFrame::ZonesTable() const
{
    // Reads Zones directly on the shell's connection, sorted by origin and destination, with each
    // row as origin|destination|zones, which is the shape StartingZones uses.
    TDBQuery query(&FShell->FData.DBConnection);
    query.SetSql({u"select * from Zones"_s, u"order by Origin, Destination"_s});
    query.Open();
    QStringList rows;
    for (query.First(); !query.Eof(); query.Next())
        rows << u"%1|%2|%3"_s.arg(query.FieldByName(u"Origin"_s).AsInteger())
                    .arg(query.FieldByName(u"Destination"_s).AsInteger())
                    .arg(query.FieldByName(u"Zones"_s).AsInteger());
    return rows;
}

void TestZoneFrame::zoneList_data()
{
    QTest::addColumn<QStringList>("puts");
    QTest::addColumn<QList<int>>("indexes");
    QTest::addColumn<QStringList>("entries");
    // Put returns the entry's index, and a new pair is added at the end.
    QTest::newRow("new pairs append") << QStringList{u"5|3|4"_s, u"4|1|2"_s} << QList<int>{0, 1}
                                      << QStringList{u"5|3|4"_s, u"4|1|2"_s};
    // The third put repeats pair 5|3, so it overwrites entry 0 with 6 and returns 0 instead of
    // appending.
    QTest::newRow("same pair keeps its place")
        << QStringList{u"5|3|4"_s, u"4|1|2"_s, u"5|3|6"_s} << QList<int>{0, 1, 0}
        << QStringList{u"5|3|6"_s, u"4|1|2"_s};
    // The pair order matters: 3|5 is a different key from 5|3.
    QTest::newRow("reversed pair is another")
        << QStringList{u"5|3|4"_s, u"3|5|1"_s} << QList<int>{0, 1}
        << QStringList{u"5|3|4"_s, u"3|5|1"_s};
}

void TestZoneFrame::zoneList()
{
    QFETCH(QStringList, puts);
    QFETCH(QList<int>, indexes);
    QFETCH(QStringList, entries);
    TZoneList list;
    // A fresh list is empty and finds nothing.
    QVERIFY(list.IsEmpty());
    QCOMPARE(list.Find(5, 3), -1);
    QList<int> given;
    for (const TCellEdit& edit : EditsOf(puts))
        given << list.Put(edit.Origin, edit.Destination, edit.Zones);
    QCOMPARE(given, indexes);
    QStringList held;
    for (const TZoneEntry& entry : list.Entries())
        held << u"%1|%2|%3"_s.arg(entry.Origin).arg(entry.Destination).arg(entry.Zones);
    QCOMPARE(held, entries);
    // The first entry held must be found at index 0, and a pair that was never put still gives -1.
    const TCellEdit first = EditsOf(entries).first();
    QCOMPARE(list.Find(first.Origin, first.Destination), 0);
    QCOMPARE(list.Find(9, 9), -1);
}

void TestZoneFrame::matrixColumnsAndCount()
{
    const TDBGridModel* model = FFrame->ZoneGrid->Model;
    QStringList captions;
    for (int column = 0; column < model->columnCount(); ++column)
        captions << model->headerData(column, Qt::Horizontal).toString();
    // An origin column followed by one column per destination, 1 to 5.
    QCOMPARE(captions, (QStringList{u"Origin"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
    // Column 3, destination 3, is fed by the field Z3.
    QCOMPARE(model->FieldName(3), u"Z3"_s);
    // One row per origin zone. The count spin box and DestinationCount agree with it.
    QCOMPARE(model->rowCount(), 5);
    QCOMPARE(FFrame->edZoneCount->value(), 5);
    QCOMPARE(FFrame->DestinationCount(), 5);
    QCOMPARE(FFrame->Label1->text(), u"Zone Count"_s);
    QCOMPARE(FFrame->ApplyBtn->text(), u"Apply"_s);
    // The stored pair 4|2 fills both cell (4,2) and its mirror (2,4).
    QCOMPARE(Cell(4, 2).data().toInt(), 3);
    QCOMPARE(Cell(2, 4).data().toInt(), 3);
    // Loading the matrix leaves nothing pending.
    QVERIFY(FFrame->Pending().IsEmpty());
}

void TestZoneFrame::editableCells_data()
{
    QTest::addColumn<int>("origin");
    QTest::addColumn<int>("destination");
    QTest::addColumn<bool>("editable");
    // A cell is editable when its destination is not greater than its origin and it is not in
    // column 0.
    QTest::newRow("below the diagonal") << 5 << 3 << true;
    QTest::newRow("on the diagonal") << 3 << 3 << true;
    QTest::newRow("first destination") << 1 << 1 << true;
    QTest::newRow("above the diagonal") << 3 << 5 << false;
    QTest::newRow("just above") << 4 << 5 << false;
    QTest::newRow("origin column") << 3 << 0 << false;
}

// Cells that may not be edited do not open an editor and show the button face.
void TestZoneFrame::editableCells()
{
    QFETCH(int, origin);
    QFETCH(int, destination);
    QFETCH(bool, editable);
    const QModelIndex cell = Cell(origin, destination);
    // ZoneGridEditing, the item flags and whether F2 opens an editor must all agree.
    QCOMPARE(FFrame->ZoneGridEditing(cell), editable);
    QCOMPARE(bool(cell.flags() & Qt::ItemIsEditable), editable);
    TDBGridView* view = FFrame->ZoneGrid->View;
    view->setCurrentIndex(cell);
    QTest::keyClick(view, Qt::Key_F2);
    QCOMPARE(qobject_cast<QSpinBox*>(QApplication::focusWidget()) != nullptr, editable);
    // Escape closes the editor, or reaches the view if no editor opened.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    const QBrush buttonFace = QApplication::palette(view).brush(QPalette::Button);
    // Editable cells leave the background to the view, while locked cells get the palette's button
    // brush.
    QCOMPARE(cell.data(Qt::BackgroundRole), editable ? QVariant() : QVariant(buttonFace));
    // setData refuses a locked cell, and only an accepted edit enters the pending list.
    QCOMPARE(FFrame->ZoneGrid->Model->setData(cell, 9), editable);
    QCOMPARE(FFrame->Pending().Count(), editable ? 1 : 0);
}

void TestZoneFrame::selectedCellLook_data()
{
    QTest::addColumn<int>("origin");
    QTest::addColumn<int>("destination");
    QTest::addColumn<QColor>("colour");
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    QTest::newRow("editable") << 5 << 3 << QColor(255, 255, 164);
    // Selecting a locked cell does not recolour it, so it keeps the button face.
    QTest::newRow("above the diagonal") << 3 << 5 << buttonFace;
}

void TestZoneFrame::selectedCellLook()
{
    QFETCH(int, origin);
    QFETCH(int, destination);
    QFETCH(QColor, colour);
    TDBGridView* view = FFrame->ZoneGrid->View;
    const QModelIndex cell = Cell(origin, destination);
    view->setCurrentIndex(cell);
    // Setting the current index must also select the cell, or the selected colour would not be
    // painted.
    QVERIFY(view->selectionModel()->isSelected(cell));
    // The viewport is grabbed so the pixel comes from what was actually painted.
    const QImage shot = view->viewport()->grab().toImage();
    const QRect rect = view->visualRect(cell);
    // Away from the text; the style may shade the fill slightly.
    const QColor drawn(shot.pixel(rect.right() - 4, rect.center().y()));
    // Takes the largest difference over the three colour channels, and anything up to 8 counts as
    // a match.
    const int off =
        qMax(qAbs(drawn.red() - colour.red()),
             qMax(qAbs(drawn.green() - colour.green()), qAbs(drawn.blue() - colour.blue())));
    QVERIFY2(off <= 8, qPrintable(drawn.name() + u" drawn, "_s + colour.name() + u" expected"_s));
}

void TestZoneFrame::saveWritesPendingEntries_data()
{
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<int>("pending");
    QTest::addColumn<QStringList>("table");
    QTest::newRow("new pair inserted")
        << QStringList{u"5|3|4"_s} << 1 << QStringList{u"2|1|2"_s, u"4|2|3"_s, u"5|3|4"_s};
    // Two edits to one cell leave a single pending entry holding the last value.
    QTest::newRow("same cell twice, last value") << QStringList{u"5|3|4"_s, u"5|3|6"_s} << 1
                                                 << QStringList{u"2|1|2"_s, u"4|2|3"_s, u"5|3|6"_s};
    // An edit to a stored pair updates that row instead of inserting a second one.
    QTest::newRow("existing pair updated")
        << QStringList{u"4|2|7"_s} << 1 << QStringList{u"2|1|2"_s, u"4|2|7"_s};
    // 2|1 and 4|2 update existing rows and 3|3 is inserted with 0 zones. The table is read back
    // sorted, so the order in which they are written does not show.
    QTest::newRow("insert and update, rows apart")
        << QStringList{u"4|2|1"_s, u"3|3|0"_s, u"2|1|5"_s} << 3
        << QStringList{u"2|1|5"_s, u"3|3|0"_s, u"4|2|1"_s};
}

void TestZoneFrame::saveWritesPendingEntries()
{
    QFETCH(QStringList, edits);
    QFETCH(int, pending);
    QFETCH(QStringList, table);
    for (const TCellEdit& edit : EditsOf(edits))
        TypeInto(edit.Origin, edit.Destination, edit.Zones);
    QCOMPARE(FFrame->Pending().Count(), pending);
    // Nothing reaches the table until SaveEntry.
    QCOMPARE(ZonesTable(), TablesFixture::StartingZones());
    QVERIFY(FFrame->SaveEntry());
    QCOMPARE(ZonesTable(), table);
    QVERIFY(FFrame->Pending().IsEmpty());
    // A save that works raises no prompt.
    QCOMPARE(FShell->ScriptedPrompts.Shown().size(), 0);
}

// After Apply reloads the matrix, the saved count shows in both directions.
void TestZoneFrame::savedCountServesBothDirections()
{
    TypeInto(5, 3, 4);
    QVERIFY(FFrame->SaveEntry());
    QTest::mouseClick(FFrame->ApplyBtn, Qt::LeftButton);
    // Apply rebuilds the matrix from the table, so the mirror cell (3,5) shows the count stored
    // only for 5|3.
    QCOMPARE(Cell(5, 3).data().toInt(), 4);
    QCOMPARE(Cell(3, 5).data().toInt(), 4);
    // The zone count is unchanged, so there are still six columns.
    QCOMPARE(FFrame->ZoneGrid->Model->columnCount(), 6);
}

// A refused entry is reported with the server's text; the others are written all the same
// and the list is emptied.
void TestZoneFrame::refusedEntryReportedOthersWritten()
{
    // Inserting 5|3 trips the trigger, while 4|2 updates an existing row that the insert trigger
    // does not touch.
    TypeInto(5, 3, 4);
    TypeInto(4, 2, 7);
    // Expects an error prompt carrying the trigger's message.
    FShell->ScriptedPrompts.Expect(TPromptKind::Error, u"Zone 5 is closed"_s);
    // SaveEntry still returns true after an entry is refused.
    QVERIFY(FFrame->SaveEntry());
    // No answers left means the expected error was shown.
    QCOMPARE(FShell->ScriptedPrompts.PendingAnswers(), 0);
    QCOMPARE(ZonesTable(), (QStringList{u"2|1|2"_s, u"4|2|7"_s}));
    QVERIFY(FFrame->Pending().IsEmpty());
    // The shared dataset is left closed, with nothing of this screen's posting set up.
    QCOMPARE(FShell->FData.tbGeneric.State(), TDatasetState::Inactive);
    QVERIFY(FShell->FData.tbGeneric.UpdateTable().isEmpty());
}

void TestZoneFrame::closeWithPendingChanges_data()
{
    QTest::addColumn<TPromptAnswer>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("pending");
    QTest::addColumn<QStringList>("table");
    const QStringList starting = TablesFixture::StartingZones();
    // Yes writes the pending 5|3 and lets the screen close, No drops it and closes, and Cancel
    // keeps it and keeps the screen open.
    QTest::newRow("yes saves") << TPromptAnswer::Yes << true << 0
                               << QStringList{u"2|1|2"_s, u"4|2|3"_s, u"5|3|4"_s};
    QTest::newRow("no drops") << TPromptAnswer::No << true << 0 << starting;
    QTest::newRow("cancel keeps") << TPromptAnswer::Cancel << false << 1 << starting;
}

void TestZoneFrame::closeWithPendingChanges()
{
    QFETCH(TPromptAnswer, answer);
    QFETCH(bool, closes);
    QFETCH(int, pending);
    QFETCH(QStringList, table);
    // With nothing pending, CloseQuery allows the close without asking. No answer is scripted yet,
    // so any prompt here would be reported as unscripted.
    QVERIFY(FFrame->CloseQuery());
    TypeInto(5, 3, 4);
    FShell->ScriptedPrompts.Answer(TPromptKind::ConfirmYesNoCancel, answer, ChangesMade);
    QCOMPARE(FFrame->CloseQuery(), closes);
    QCOMPARE(FShell->ScriptedPrompts.PendingAnswers(), 0);
    QCOMPARE(FFrame->Pending().Count(), pending);
    QCOMPARE(ZonesTable(), table);
    // In every case the grid still shows the typed 4, because CloseQuery does not reload the
    // matrix.
    QCOMPARE(Cell(5, 3).data().toInt(), 4);
}

void TestZoneFrame::apply_data()
{
    QTest::addColumn<TPromptAnswer>("answer");
    QTest::addColumn<int>("pending");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QStringList>("table");
    const QStringList starting = TablesFixture::StartingZones();
    const QStringList saved = {u"2|1|2"_s, u"4|2|3"_s, u"5|3|4"_s};
    // shown is what cell (5,3) holds after Apply. It is 4 after saving and reloading, 0 after
    // dropping and reloading an empty pair, and 4 when Cancel leaves the grid as it was.
    QTest::newRow("yes saves and reloads") << TPromptAnswer::Yes << 0 << 4 << saved;
    QTest::newRow("no drops and reloads") << TPromptAnswer::No << 0 << 0 << starting;
    QTest::newRow("cancel keeps the edit") << TPromptAnswer::Cancel << 1 << 4 << starting;
}

// The zone count goes back to the matrix's size whatever was typed there.
void TestZoneFrame::apply()
{
    QFETCH(TPromptAnswer, answer);
    QFETCH(int, pending);
    QFETCH(int, shown);
    QFETCH(QStringList, table);
    TypeInto(5, 3, 4);
    // 9 is typed into the count, yet every row ends with six columns.
    FFrame->edZoneCount->setValue(9);
    // With edits pending, Apply asks the same save question as closing.
    FShell->ScriptedPrompts.Answer(TPromptKind::ConfirmYesNoCancel, answer, ChangesMade);
    QTest::mouseClick(FFrame->ApplyBtn, Qt::LeftButton);
    QCOMPARE(FShell->ScriptedPrompts.PendingAnswers(), 0);
    QCOMPARE(FFrame->Pending().Count(), pending);
    QCOMPARE(ZonesTable(), table);
    QCOMPARE(Cell(5, 3).data().toInt(), shown);
    // After Cancel the count must be back at 5, the matrix's size.
    if (answer == TPromptAnswer::Cancel)
        QCOMPARE(FFrame->edZoneCount->value(), 5);
    QCOMPARE(FFrame->ZoneGrid->Model->columnCount(), 6);
}

// On the office laptop the count, Apply and the matrix can be scrolled into view.
void TestZoneFrame::reachableOnLaptop()
{
    TScreenWindow window;
    // Opens a second frame on the same shell inside the screen window, as the time-frame test
    // does.
    TZoneFrame* frame = window.Open<TZoneFrame>(*FShell);
    QVERIFY(frame);
    window.Area->resize(LaptopWorkArea);
    // Lets the layout follow the resize before reachability is checked.
    QCoreApplication::processEvents();
    for (QWidget* control : QList<QWidget*>{frame->edZoneCount, frame->ApplyBtn, frame->ZoneGrid})
        QVERIFY2(Reachable(*control), qPrintable(control->objectName()));
}

QTEST_MAIN(TestZoneFrame)
#include "tst_zoneframe.moc"
