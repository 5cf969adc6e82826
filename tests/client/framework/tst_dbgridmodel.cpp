// The dataset grid: what it shows, how edits, new rows and deletions reach the server, and
// how a refused row is reported and dropped. Against a real kivo-server.
#include "client/data/DBQuery.h"
#include "client/framework/DBGrid.h"
#include "client/framework/DBGridModel.h"
#include "client/framework/DBGridView.h"
#include "tests/client/data/AdminLogOn.h"
#include "tests/fixtures/FixtureRows.h"
#include "tests/fixtures/ScriptedPrompts.h"
#include "tests/fixtures/TestServer.h"

#include <QApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Day numbers as the tables hold them.
double DayNumber(const QDate& date)
{
    // Days are counted from 30 December 1899, so 31 December 1899 is day 1 and later dates count
    // up from there.
    return static_cast<double>(QDate(1899, 12, 30).daysTo(date));
}

void SmallOffice(TDatabase& db)
{
    using FixtureRows::Exec;
    const QString timeFrame = u"insert into TimeFrame (TimeFrameID, TimeFrame, BillFactor) "
                              "values (?, ?, ?)"_s;
    // Time frames go in as C, A, B, so the table's insert order differs from key order. Grids see
    // them as A, B, C through the statement's order by.
    Exec(db, timeFrame, {TValue::Text(u"C"_s), TValue::Text(u"Express"_s), TValue::Float(2)});
    Exec(db, timeFrame, {TValue::Text(u"A"_s), TValue::Text(u"Ordinary"_s), TValue::Float(1)});
    Exec(db, timeFrame, {TValue::Text(u"B"_s), TValue::Text(u"Urgent"_s), TValue::Float(1.5)});
    const QString area = u"insert into Area (Area, Zone, Dispatch) values (?, ?, ?)"_s;
    // Ordered by Area the rows are Avon, Newton, so the integer cell, Newton's Zone 4, is grid row
    // 1.
    Exec(db, area, {TValue::Text(u"Newton"_s), TValue::Small(4), TValue::Small(0)});
    Exec(db, area, {TValue::Text(u"Avon"_s), TValue::Small(2), TValue::Small(1)});
    const QString exception =
        u"insert into TimeFrameException (CustomerID, TimeFrameID, TFFlatRate, TFRate) "
        "values (?, ?, ?, ?)"_s;
    // ACME's TFFlatRate is true. This is the check box shown checked and then unchecked by the
    // tests.
    Exec(db, exception,
         {TValue::Text(u"ACME"_s), TValue::Text(u"A"_s), TValue::Bool(true), TValue::Float(9)});
    Exec(db, exception,
         {TValue::Text(u"ZED"_s), TValue::Text(u"A"_s), TValue::Bool(false), TValue::Float(3)});
    const QString invoice = u"insert into InvoicesCustomer (CustomerInvoice, CustomerID, "
                            "InvoiceDate) values (?, ?, ?)"_s;
    // Invoice 7, dated 14 March 2026, is the date cell. Invoice 8 gives the grid a second row to
    // move to.
    Exec(db, invoice,
         {TValue::Int(7), TValue::Text(u"ACME"_s), TValue::DateTime(DayNumber({2026, 3, 14}))});
    Exec(db, invoice,
         {TValue::Int(8), TValue::Text(u"ZED"_s), TValue::DateTime(DayNumber({2026, 4, 1}))});
}

// Where one kind of value lives in the fixture.
struct TCell {
    QString Table;
    QString Key;
    QString KeyValue;
    QString Field;
};

TCell CellOf(const QString& kind)
{
    // An unknown kind gets a TCell of empty strings from value().
    static const QHash<QString, TCell> cells = {
        {u"text"_s, {u"TimeFrame"_s, u"TimeFrameID"_s, u"B"_s, u"TimeFrame"_s}},
        {u"float"_s, {u"TimeFrame"_s, u"TimeFrameID"_s, u"B"_s, u"BillFactor"_s}},
        {u"integer"_s, {u"Area"_s, u"Area"_s, u"Newton"_s, u"Zone"_s}},
        {u"yes/no"_s, {u"TimeFrameException"_s, u"CustomerID"_s, u"ACME"_s, u"TFFlatRate"_s}},
        {u"date"_s, {u"InvoicesCustomer"_s, u"CustomerInvoice"_s, u"7"_s, u"InvoiceDate"_s}},
    };
    return cells.value(kind);
}

// The stored value, read the way the expected value is typed.
QVariant Stored(TDBConnection& connection, const TCell& cell, QMetaType::Type type)
{
    // A separate query reads what the server holds, not the grid's pending edits.
    TDBQuery query(&connection);
    query.SetSql(
        {u"select %1 from %2"_s.arg(cell.Field, cell.Table), u"where %1=:Key"_s.arg(cell.Key)});
    // The key is bound as a string for every kind, including invoice number 7.
    query.ParamByName(u"Key"_s).SetAsString(cell.KeyValue);
    query.Open();
    // No matching row gives an invalid QVariant.
    if (query.IsEmpty())
        return {};
    TDBField field = query.Field(0);
    // The value is read as the expected value's type so QCOMPARE compares like with like. For
    // example, BillFactor 1.5 comes back as a double and not as "1.5". Any other type falls back
    // to text.
    switch (type) {
    case QMetaType::Bool:
        return field.AsBoolean();
    case QMetaType::QDate:
        return field.AsQDateTime().date();
    case QMetaType::Double:
        return field.AsFloat();
    case QMetaType::Int:
        return static_cast<int>(field.AsInteger());
    default:
        return field.AsString();
    }
}

// The time frames as the table holds them, by key: "ID|name|factor".
QStringList TimeFrames(TDBConnection& connection)
{
    TDBQuery query(&connection);
    query.SetSql({u"select * from TimeFrame"_s, u"order by TimeFrameID"_s});
    query.Open();
    QStringList rows;
    // BillFactor is read as text, so 1.5 appears as "1.5" in the row string.
    for (query.First(); !query.Eof(); query.Next())
        rows << u"%1|%2|%3"_s.arg(query.FieldByName(u"TimeFrameID"_s).AsString(),
                                  query.FieldByName(u"TimeFrame"_s).AsString(),
                                  query.FieldByName(u"BillFactor"_s).AsString());
    return rows;
}

// The time frames as SmallOffice stores them, in key order.
const QStringList StartingTimeFrames = {u"A|Ordinary|1"_s, u"B|Urgent|1.5"_s, u"C|Express|2"_s};

} // namespace

// Unlike the features test, each test gets its own server from init, so every test starts from
// SmallOffice's rows.
class TestDBGridModel : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void columnsCaptionsAndOrder();
    void shownValues_data();
    void shownValues();
    void editPostedOnLeavingRow_data();
    void editPostedOnLeavingRow();
    void typedEditPostedWithEnter();
    void rowStaysInEditUntilLeft();
    void appendAndDelete_data();
    void appendAndDelete();
    void untouchedNewRowGoesAway();
    void refusedPostShowsServerText_data();
    void refusedPostShowsServerText();
    void datasetReportsItsOwnPostErrors();
    void dateTypedInColumnFormat();
    void reopenedDatasetShowsNewRows();
    void readOnlyCellsRefuseEdits();

private:
    // A grid over a statement of one table, posting rows by the key; shown and current.
    TDBGrid& Grid(const TCell& cell, const QStringList& fields);
    TDBGrid& TimeFrameGrid();
    // The grid row whose first column shows the text.
    int RowOf(const QString& key) const;
    void MoveTo(int row, int column = 0);

    std::unique_ptr<TTestServer> FServer;
    std::unique_ptr<TScriptedPrompts> FPrompts;
    std::unique_ptr<TDBConnection> FConnection;
    std::unique_ptr<TDBQuery> FQuery;
    std::unique_ptr<TDBGrid> FGrid;
};

void TestDBGridModel::init()
{
    FServer = std::make_unique<TTestServer>();
    FServer->Prepare(SmallOffice);
    QVERIFY2(FServer->Start(), qPrintable(FServer->Log()));
    FPrompts = std::make_unique<TScriptedPrompts>();
    FConnection = std::make_unique<TDBConnection>();
    QVERIFY(LogOnAdmin(*FConnection, *FServer));
}

void TestDBGridModel::cleanup()
{
    // Teardown runs in reverse order of building: the grid before its query, the query before the
    // connection, and the server last.
    FGrid.reset();
    FQuery.reset();
    FConnection.reset();
    FPrompts.reset();
    FServer.reset();
}

TDBGrid& TestDBGridModel::Grid(const TCell& cell, const QStringList& fields)
{
    FQuery = std::make_unique<TDBQuery>(FConnection.get());
    // The statement is ordered by the cell's key, and rows are posted to the same table by that
    // one key field.
    FQuery->SetSql({u"select * from %1"_s.arg(cell.Table), u"order by %1"_s.arg(cell.Key)});
    FQuery->SetUpdateTable(cell.Table);
    FQuery->SetPrimeFields({cell.Key});
    FQuery->Open();
    FGrid = std::make_unique<TDBGrid>(*FQuery, *FPrompts);
    for (const QString& field : fields)
        FGrid->Model->AddColumn(field);
    FGrid->resize(600, 300);
    FGrid->show();
    QApplication::setActiveWindow(FGrid.get());
    if (!QTest::qWaitForWindowActive(FGrid.get()))
        qWarning("grid window did not become active");
    // Focus goes to the view so that key clicks sent to it are handled there.
    FGrid->View->setFocus();
    return *FGrid;
}

TDBGrid& TestDBGridModel::TimeFrameGrid()
{
    TDBGrid& grid = Grid(CellOf(u"text"_s), {});
    grid.Model->SetColumns({{u"TimeFrameID"_s, u"Time Frame ID"_s},
                            {u"TimeFrame"_s, u"Time Frame"_s},
                            {u"BillFactor"_s, u"Bill Factor Rate"_s}});
    // Sorting on column 0 matches the statement's key order and turns on the header's sort
    // indicator.
    grid.Model->SetSortColumn(0);
    return grid;
}

int TestDBGridModel::RowOf(const QString& key) const
{
    // Rows are searched by the first column's display text. If no row matches, the result is -1.
    for (int row = 0; row < FGrid->Model->rowCount(); ++row)
        if (FGrid->Model->index(row, 0).data().toString() == key)
            return row;
    return -1;
}

void TestDBGridModel::MoveTo(int row, int column)
{
    // Moving the current index to another row is what posts a row in edit, as the tests below
    // show.
    FGrid->View->setCurrentIndex(FGrid->Model->index(row, column));
}

void TestDBGridModel::columnsCaptionsAndOrder()
{
    TDBGrid& grid = TimeFrameGrid();
    grid.SetBandTitle(u"Time Frame Settings"_s);
    QCOMPARE(grid.BandTitle(), u"Time Frame Settings"_s);
    QVERIFY(grid.Band->isVisible());
    QStringList captions;
    for (int column = 0; column < grid.Model->columnCount(); ++column)
        captions << grid.Model->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(captions, (QStringList{u"Time Frame ID"_s, u"Time Frame"_s, u"Bill Factor Rate"_s}));
    // The statement orders by key; the grid by its first column, here the same.
    QStringList ids;
    for (int row = 0; row < grid.Model->rowCount(); ++row)
        ids << grid.Model->index(row, 0).data().toString();
    QCOMPARE(ids, (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    QVERIFY(grid.View->horizontalHeader()->isSortIndicatorShown());
    QCOMPARE(grid.View->horizontalHeader()->sortIndicatorSection(), 0);
    QCOMPARE(grid.View->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);

    // Sorted on the name instead, the dataset's own order does not matter.
    grid.Model->SetSortColumn(1);
    QStringList names;
    for (int row = 0; row < grid.Model->rowCount(); ++row)
        names << grid.Model->index(row, 1).data().toString();
    QCOMPARE(names, (QStringList{u"Express"_s, u"Ordinary"_s, u"Urgent"_s}));
    // Grid row 0 is Express, which the dataset holds third in key order A, B, C, so DatasetRow
    // maps it to 2.
    QCOMPARE(grid.Model->DatasetRow(0), 2);
}

void TestDBGridModel::shownValues_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("display");
    QTest::addColumn<QVariant>("edit");
    QTest::addColumn<QVariant>("check");
    QTest::newRow("text") << u"text"_s << QVariant(u"Urgent"_s) << QVariant(u"Urgent"_s)
                          << QVariant();
    QTest::newRow("float") << u"float"_s << QVariant(1.5) << QVariant(1.5) << QVariant();
    QTest::newRow("integer") << u"integer"_s << QVariant(4) << QVariant(4) << QVariant();
    // A yes/no cell has no display or edit value, only a check state. Its flag is therefore
    // checkable rather than editable.
    QTest::newRow("yes/no") << u"yes/no"_s << QVariant() << QVariant() << QVariant(Qt::Checked);
    // Dates display as dd/MM/yyyy text but are edited as a QDate.
    QTest::newRow("date") << u"date"_s << QVariant(u"14/03/2026"_s) << QVariant(QDate(2026, 3, 14))
                          << QVariant();
}

void TestDBGridModel::shownValues()
{
    QFETCH(QString, kind);
    QFETCH(QVariant, display);
    QFETCH(QVariant, edit);
    QFETCH(QVariant, check);
    const TCell cell = CellOf(kind);
    TDBGrid& grid = Grid(cell, {cell.Key, cell.Field});
    const int row = RowOf(cell.KeyValue);
    QVERIFY(row >= 0);
    // Column 1 is the cell's field; column 0 is its key.
    const QModelIndex index = grid.Model->index(row, 1);
    QCOMPARE(index.data(Qt::DisplayRole), display);
    QCOMPARE(index.data(Qt::EditRole), edit);
    QCOMPARE(index.data(Qt::CheckStateRole), check);
    const Qt::ItemFlag editFlag = check.isValid() ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    QVERIFY(grid.Model->flags(index) & editFlag);
}

void TestDBGridModel::editPostedOnLeavingRow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("entered");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("text") << u"text"_s << int(Qt::EditRole) << QVariant(u"Rush"_s)
                          << QVariant(u"Rush"_s);
    QTest::newRow("float") << u"float"_s << int(Qt::EditRole) << QVariant(2.25) << QVariant(2.25);
    // Text such as "3.5" entered in a float column is stored as the number 3.5.
    QTest::newRow("float as text")
        << u"float"_s << int(Qt::EditRole) << QVariant(u"3.5"_s) << QVariant(3.5);
    QTest::newRow("integer") << u"integer"_s << int(Qt::EditRole) << QVariant(9) << QVariant(9);
    QTest::newRow("yes/no") << u"yes/no"_s << int(Qt::CheckStateRole)
                            << QVariant(int(Qt::Unchecked)) << QVariant(false);
    QTest::newRow("date") << u"date"_s << int(Qt::EditRole) << QVariant(QDate(2026, 12, 1))
                          << QVariant(QDate(2026, 12, 1));
    // Text is read day first, so 02/01/2027 is 2 January 2027.
    QTest::newRow("date as text") << u"date"_s << int(Qt::EditRole) << QVariant(u"02/01/2027"_s)
                                  << QVariant(QDate(2027, 1, 2));
}

// The edit is only local until the user leaves the row; then it is in the table.
void TestDBGridModel::editPostedOnLeavingRow()
{
    QFETCH(QString, kind);
    QFETCH(int, role);
    QFETCH(QVariant, entered);
    QFETCH(QVariant, stored);
    const TCell cell = CellOf(kind);
    // The expected value's type decides how Stored reads the table.
    const auto type = static_cast<QMetaType::Type>(stored.typeId());
    const QVariant before = Stored(*FConnection, cell, type);
    TDBGrid& grid = Grid(cell, {cell.Key, cell.Field});
    const int row = RowOf(cell.KeyValue);
    QVERIFY(row >= 0);
    // The row moved to is 1 when the edited row is 0, as it is for the yes/no and date cells, and
    // 0 otherwise.
    const int other = row == 0 ? 1 : 0;
    MoveTo(row, 1);
    QSignalSpy edited(grid.Model, &TDBGridModel::CellEdited);
    // The edit stays local: CellEdited fires once, the row is in edit, and the table still holds
    // the old value.
    QVERIFY(grid.Model->setData(grid.Model->index(row, 1), entered, role));
    QCOMPARE(edited.size(), 1);
    QCOMPARE(grid.Model->EditingRow(), row);
    QCOMPARE(Stored(*FConnection, cell, type), before);

    MoveTo(other, 1);
    QCOMPARE(grid.View->currentIndex().row(), other);
    QCOMPARE(grid.Model->EditingRow(), -1);
    QCOMPARE(Stored(*FConnection, cell, type), stored);
    // A post that succeeds shows no prompt.
    QCOMPARE(FPrompts->Shown().size(), 0);
}

// Typing into a cell's editor and pressing Enter posts the row.
void TestDBGridModel::typedEditPostedWithEnter()
{
    TDBGrid& grid = TimeFrameGrid();
    MoveTo(1, 1);
    // F2 opens the editor on the current cell, B's name. selectAll lets the typed text replace it.
    QTest::keyClick(grid.View, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, u"Same day"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    // Events from closing the editor get a chance to run before the checks.
    QCoreApplication::processEvents();
    QCOMPARE(grid.Model->EditingRow(), -1);
    QCOMPARE(TimeFrames(*FConnection),
             (QStringList{u"A|Ordinary|1"_s, u"B|Same day|1.5"_s, u"C|Express|2"_s}));

    // Enter on the grid itself posts the row being edited.
    QVERIFY(grid.Model->setData(grid.Model->index(2, 2), 2.5));
    QTest::keyClick(grid.View, Qt::Key_Return);
    QCOMPARE(TimeFrames(*FConnection).last(), u"C|Express|2.5"_s);
}

// Several cells of one row go to the server together, once.
void TestDBGridModel::rowStaysInEditUntilLeft()
{
    TDBGrid& grid = TimeFrameGrid();
    MoveTo(0, 1);
    QVERIFY(grid.Model->setData(grid.Model->index(0, 1), u"Standard"_s));
    MoveTo(0, 2);
    QVERIFY(grid.Model->setData(grid.Model->index(0, 2), 1.25));
    // After two edits on row 0 the table is unchanged and the row is still in edit. Both values
    // reach it together when the row is left.
    QCOMPARE(TimeFrames(*FConnection), StartingTimeFrames);
    QCOMPARE(grid.Model->EditingRow(), 0);
    MoveTo(2, 0);
    QCOMPARE(TimeFrames(*FConnection).first(), u"A|Standard|1.25"_s);
}

void TestDBGridModel::appendAndDelete_data()
{
    QTest::addColumn<bool>("byKeys");
    QTest::newRow("keys") << true;
    QTest::newRow("methods") << false;
}

void TestDBGridModel::appendAndDelete()
{
    QFETCH(bool, byKeys);
    TDBGrid& grid = TimeFrameGrid();
    if (byKeys)
        QTest::keyClick(grid.View, Qt::Key_Insert);
    else
        QVERIFY(grid.Model->insertRows(grid.Model->rowCount(), 1));
    QCOMPARE(grid.Model->rowCount(), 4);
    QCOMPARE(grid.Model->EditingRow(), 3);
    if (byKeys)
        QCOMPARE(grid.View->currentIndex(), grid.Model->index(3, 0));
    QVERIFY(grid.Model->setData(grid.Model->index(3, 0), u"D"_s));
    QVERIFY(grid.Model->setData(grid.Model->index(3, 1), u"Overnight"_s));
    QVERIFY(grid.Model->setData(grid.Model->index(3, 2), 0.5));
    if (byKeys)
        QTest::keyClick(grid.View, Qt::Key_Return);
    else
        QVERIFY(grid.Model->submit());
    QCOMPARE(TimeFrames(*FConnection), StartingTimeFrames + QStringList{u"D|Overnight|0.5"_s});

    // Urgent goes.
    if (byKeys) {
        MoveTo(1, 0);
        // A plain Delete does nothing; Ctrl+Delete asks first, Cancel keeps the row.
        QTest::keyClick(grid.View, Qt::Key_Delete);
        // Answers are queued before each key press because the question is asked while the key is
        // handled. Cancel keeps all four rows.
        FPrompts->Answer(TPromptKind::ConfirmOkCancel, TPromptAnswer::Cancel,
                         TDBGridModel::DeleteRecordQuestion());
        QTest::keyClick(grid.View, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(grid.Model->rowCount(), 4);
        FPrompts->Answer(TPromptKind::ConfirmOkCancel, TPromptAnswer::Ok, u"Delete record?"_s);
        QTest::keyClick(grid.View, Qt::Key_Delete, Qt::ControlModifier);
    } else {
        // removeRows deletes without asking.
        QVERIFY(grid.Model->removeRows(1, 1));
    }
    QCOMPARE(grid.Model->rowCount(), 3);
    // With B deleted, C moves up to row 1.
    QCOMPARE(grid.Model->index(1, 0).data().toString(), u"C"_s);
    QCOMPARE(TimeFrames(*FConnection),
             (QStringList{u"A|Ordinary|1"_s, u"C|Express|2"_s, u"D|Overnight|0.5"_s}));
    // The two delete questions by key; the methods ask nothing.
    QCOMPARE(FPrompts->Shown().size(), byKeys ? 2 : 0);
}

void TestDBGridModel::untouchedNewRowGoesAway()
{
    TDBGrid& grid = TimeFrameGrid();
    // The appended row is row 3. Leaving it with no value set removes it instead of posting it.
    QVERIFY(grid.View->AppendRow());
    QCOMPARE(grid.Model->rowCount(), 4);
    MoveTo(0, 0);
    QCOMPARE(grid.Model->rowCount(), 3);
    QCOMPARE(grid.Model->EditingRow(), -1);
    QCOMPARE(TimeFrames(*FConnection), StartingTimeFrames);
}

void TestDBGridModel::refusedPostShowsServerText_data()
{
    QTest::addColumn<bool>("newRow");
    QTest::addColumn<bool>("leaveByEnter");
    QTest::newRow("changed key, row left") << false << false;
    QTest::newRow("changed key, Enter") << false << true;
    QTest::newRow("new row, row left") << true << false;
    QTest::newRow("new row, Enter") << true << true;
}

// A key that is already taken: the server's own text, the user stays on the row, which
// Escape drops.
void TestDBGridModel::refusedPostShowsServerText()
{
    QFETCH(bool, newRow);
    QFETCH(bool, leaveByEnter);
    TDBGrid& grid = TimeFrameGrid();
    // The changed-key cases edit B at row 1; the new-row cases append at row 3. Either way the key
    // is set to A, which is already taken.
    const int row = newRow ? 3 : 1;
    if (newRow)
        QVERIFY(grid.View->AppendRow());
    else
        MoveTo(row, 0);
    QVERIFY(grid.Model->setData(grid.Model->index(row, 0), u"A"_s));
    // The prompt text carries the server's own message in parentheses, which differs between the
    // Postgres and the SQLite backend.
    FPrompts->Expect(TPromptKind::Error,
                     u"The changes you requested to the table were not successful because they "
                     "would create duplicate values in the index, primary key, or relationship. "
                     "(%1)"_s.arg(FServer->OnPostgres()
                                      ? u"duplicate key value violates unique constraint "
                                        "\"timeframe_pkey\""_s
                                      : u"UNIQUE constraint failed: TimeFrame.TimeFrameID"_s));
    if (leaveByEnter)
        QTest::keyClick(grid.View, Qt::Key_Return);
    else
        MoveTo(2, 0);
    // No pending answers means the expected error was shown. The failed post keeps the user on the
    // row, still in edit with the typed key, and the table unchanged.
    QCOMPARE(FPrompts->PendingAnswers(), 0);
    QCOMPARE(grid.View->currentIndex().row(), row);
    QCOMPARE(grid.Model->EditingRow(), row);
    QCOMPARE(grid.Model->index(row, 0).data().toString(), u"A"_s);
    QCOMPARE(TimeFrames(*FConnection), StartingTimeFrames);

    // Escape drops the edit. An appended row is removed, leaving 3 rows, and a changed row gets
    // its key B back.
    QTest::keyClick(grid.View, Qt::Key_Escape);
    QCOMPARE(grid.Model->EditingRow(), -1);
    QCOMPARE(grid.Model->rowCount(), 3);
    if (!newRow)
        QCOMPARE(grid.Model->index(row, 0).data().toString(), u"B"_s);
    // Leaving the row after Escape posts nothing.
    MoveTo(2, 0);
    QCOMPARE(TimeFrames(*FConnection), StartingTimeFrames);
}

// A dataset that reports its own post errors is not reported twice.
void TestDBGridModel::datasetReportsItsOwnPostErrors()
{
    TDBGrid& grid = TimeFrameGrid();
    QStringList reported;
    // Once the dataset's own hook receives the failure, the grid shows no prompt of its own.
    FQuery->OnPostError = [&reported](TDBQuery&, const TDBError& error) {
        reported << error.Message();
    };
    MoveTo(1, 0);
    // C is already taken, so the post made on moving to row 0 fails.
    QVERIFY(grid.Model->setData(grid.Model->index(1, 0), u"C"_s));
    MoveTo(0, 0);
    QCOMPARE(reported.size(), 1);
    QCOMPARE(FPrompts->Shown().size(), 0);
    QCOMPARE(grid.View->currentIndex().row(), 1);
    QCOMPARE(grid.Model->EditingRow(), 1);
}

// The date editor shows and takes the column's format.
void TestDBGridModel::dateTypedInColumnFormat()
{
    const TCell cell = CellOf(u"date"_s);
    TDBGrid& grid = Grid(cell, {cell.Key, cell.Field});
    const int row = RowOf(cell.KeyValue);
    MoveTo(row, 1);
    // The date editor takes the column's dd/MM/yyyy format.
    QTest::keyClick(grid.View, Qt::Key_F2);
    auto* editor = qobject_cast<QDateEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->displayFormat(), u"dd/MM/yyyy"_s);
    QCOMPARE(editor->date(), QDate(2026, 3, 14));
    editor->setDate(QDate(2026, 5, 20));
    // Return commits the date and posts the row without leaving it. The cell then shows the new
    // date in the same format.
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(Stored(*FConnection, cell, QMetaType::QDate), QVariant(QDate(2026, 5, 20)));
    QCOMPARE(grid.Model->index(row, 1).data().toString(), u"20/05/2026"_s);
}

void TestDBGridModel::reopenedDatasetShowsNewRows()
{
    TDBGrid& grid = TimeFrameGrid();
    TDBQuery insert(FConnection.get());
    // The row is inserted through a separate query, so the grid's open dataset does not hold it
    // yet.
    insert.AddSql(u"insert into TimeFrame (TimeFrameID, TimeFrame) values ('0', 'Whenever')"_s);
    insert.ExecSql();
    QSignalSpy reset(grid.Model, &QAbstractItemModel::modelReset);
    // Close empties the model with one reset, and Open adds the second as it re-reads the table
    // with the new row.
    FQuery->Close();
    QCOMPARE(grid.Model->rowCount(), 0);
    FQuery->Open();
    QCOMPARE(reset.size(), 2);
    QCOMPARE(grid.Model->rowCount(), 4);
    // Key '0' sorts before 'A', so the new row is first.
    QCOMPARE(grid.Model->index(0, 1).data().toString(), u"Whenever"_s);
}

void TestDBGridModel::readOnlyCellsRefuseEdits()
{
    TDBGrid& grid = TimeFrameGrid();
    // CanEdit is asked per index. Here column 1 is refused: it loses the editable flag, and
    // setData on it starts no edit.
    grid.Model->CanEdit = [](const QModelIndex& index) { return index.column() != 1; };
    QVERIFY(!(grid.Model->flags(grid.Model->index(0, 1)) & Qt::ItemIsEditable));
    QVERIFY(grid.Model->flags(grid.Model->index(0, 2)) & Qt::ItemIsEditable);
    QVERIFY(!grid.Model->setData(grid.Model->index(0, 1), u"Never"_s));
    QCOMPARE(grid.Model->EditingRow(), -1);
    // Read-only mode refuses even the column CanEdit allows. It also blocks appending and
    // Ctrl+Delete, so the rows and the table stay as they started.
    grid.Model->SetReadOnly(true);
    QVERIFY(!grid.Model->setData(grid.Model->index(0, 2), 3.0));
    QVERIFY(!grid.View->AppendRow());
    QTest::keyClick(grid.View, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(grid.Model->rowCount(), 3);
    QCOMPARE(TimeFrames(*FConnection), StartingTimeFrames);
}

QTEST_MAIN(TestDBGridModel)
#include "tst_dbgridmodel.moc"
