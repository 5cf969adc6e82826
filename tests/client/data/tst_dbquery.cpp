// TDBQuery against a real kivo-server: parameters, opening, navigation, bookmarks, views,
// calculated fields, editing and posting, server methods, metadata and cached updates.
#include "client/data/DBConnection.h"
#include "client/data/DBQuery.h"
#include "client/data/SqlQuote.h"
#include "protocol/DateNumber.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "tests/fixtures/TestServer.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// Milliseconds the login spy in initTestCase waits for the LoginResult signal before the test
// fails.
constexpr int WaitMs = 10000;

// Runs the callable and returns the message of any TDBError it throws, or an empty string when it
// returns normally. That is why rows expecting success compare against QString(). Exceptions of
// other types are not caught and reach QtTest.
template <typename F>
QString DBErrorOf(F&& request)
{
    try {
        request();
    } catch (const TDBError& error) {
        return error.Message();
    }
    return {};
}

// Inserts one Customer row through a prepared statement, binding id, name and phone to positions 1
// to 3. WeightLimit is always 10.5 and Active is always -1. Later tests rely on those fixed
// values, for example the rejected "heavy" assignment leaving 10.5 in place.
void AddCustomer(TDatabase& db, const QString& id, const QString& name, const QString& phone)
{
    TStatement insert(db, u"insert into Customer (CustomerID, CustomerName, Phone, WeightLimit, "
                          "Active) values (?, ?, ?, 10.5, -1)"_s);
    insert.Bind(1, TValue::Text(id));
    insert.Bind(2, TValue::Text(name));
    insert.Bind(3, TValue::Text(phone));
    insert.Execute();
}

// Seeds the server database through FServer.Prepare before it starts. The five areas sort as
// Airport, Brooklyn, Central, Docks, East, so "order by area" puts Docks at row 3 and East at row
// 4. Only Airport and Brooklyn have Dispatch 0. Zones 3,1,2,5,4 give the labels the
// calculated-field test expects.
void Fixture(TDatabase& db)
{
    db.ExecScript(u"insert into Area (Area, Zone, Dispatch) values ('Airport', 3, 0);"
                  "insert into Area (Area, Zone, Dispatch) values ('Brooklyn', 1, 0);"
                  "insert into Area (Area, Zone, Dispatch) values ('Central', 2, 1);"
                  "insert into Area (Area, Zone, Dispatch) values ('Docks', 5, 1);"
                  "insert into Area (Area, Zone, Dispatch) values ('East', 4, 1);"_s);
    AddCustomer(db, u"ACME"_s, u"Acme Freight"_s, u"555-0100"_s);
    AddCustomer(db, u"OBRIEN"_s, u"O'Brien Legal"_s, u"555-0101"_s);
    // One customer per test that changes or deletes a row, so tests do not disturb each other's
    // data. Each gets the name "Customer <id>" and phone 555-0199, which the assertions compare
    // against.
    for (const auto& id : {u"EDIT1"_s, u"KEY1"_s, u"BEFORE1"_s, u"NULL1"_s, u"DEL1"_s, u"CACHE1"_s,
                           u"CACHE2"_s, u"LOST1"_s, u"SAME1"_s, u"GONE1"_s, u"READ1"_s})
        AddCustomer(db, id, u"Customer "_s + id, u"555-0199"_s);
}
} // namespace

// QtTest runs each private slot as a test function, calling initTestCase first and passing each
// *_data slot's rows to the slot of the same name.
class TestDBQuery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void ParamsParsedFromSql_data();
    void ParamsParsedFromSql();
    void ParamValuesKeptWhileTheirNameStays();
    void TypedParamsReachTheServer_data();
    void TypedParamsReachTheServer();
    void OpenFetchesTypedRows();
    void ServerErrorsBecomeDBErrors_data();
    void ServerErrorsBecomeDBErrors();
    void Navigation_data();
    void Navigation();
    void RefreshStaysOnTheRowNumber();
    void BookmarksSurviveInsertAndDelete();
    void DisableControlsNests();
    void CalculatedFieldFollowsEveryChange();
    void FieldAssignments_data();
    void FieldAssignments();
    void SettersNeedEditOrInsert();
    void EditPostsOnlyAssignedColumns();
    void EditOfTheKeyUsesTheOldKey();
    void ColumnChangedElsewhereIsNotOverwritten();
    void UnchangedAssignmentIsNotSent();
    void ReadValuesAreComparedAgainst();
    void DeleteOfAGoneRowIsReported();
    void InsertAndDelete();
    void DuplicateKeyReachesOnPostErrorAndCaller();
    void BeforePostAssignmentsArePosted();
    void EmptyTextStoresNull();
    void ServerMethodOutputByPosition_data();
    void ServerMethodOutputByPosition();
    void ServerMethodOutputByName();
    void MetaDataNamesTheDatabase();
    void ExecSqlCountsRows();
    void CachedUpdatesWaitForApply();
    void ManualUpdatesStayLocal();

private:
    // A value as the server has it now, read through another session.
    QString ServerValue(const QString& sql);
    // Opens a query owned by the caller that holds at most the one customer with this id. It sets
    // Customer as the update table and CustomerID as the prime field, so Edit, Insert and Delete
    // are posted to that table by that key.
    std::unique_ptr<TDBQuery> Customer(const QString& id);

    // Server process the queries talk to; it is prepared and started once for all tests in
    // initTestCase.
    TTestServer FServer;
    // A second, administrative session used to change rows behind the query's back and to read
    // what the server really holds.
    std::unique_ptr<TProtocolClient> FAdmin;
    // The logged-in connection every server-bound TDBQuery in the tests is built on.
    std::unique_ptr<TDBConnection> FConnection;
};

// Prepare must come before Start so the fixture rows exist when clients connect. On failure the
// server log is printed.
void TestDBQuery::initTestCase()
{
    FServer.Prepare(Fixture);
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
    FAdmin = FServer.ConnectAdmin();
    FConnection = std::make_unique<TDBConnection>();
    FConnection->SetPort(FServer.Port());
    FConnection->SetUserName(u"Admin"_s);
    FConnection->SetPassword(FServer.Options().AdminPassword);
    QSignalSpy login(FConnection.get(), &TDBConnection::LoginResult);
    FConnection->Activate();
    // Login completes asynchronously and is reported by LoginResult. The spy waits for it, and its
    // first argument must be true.
    QVERIFY(login.wait(WaitMs));
    QVERIFY(login.first().first().toBool());
}

// Returns the first column of the first row as text. When there is no row it returns a marker that
// never equals an expected value, instead of indexing an empty result.
QString TestDBQuery::ServerValue(const QString& sql)
{
    const TResultSet result = FAdmin->Query({sql});
    return result.Rows.isEmpty() ? u"<no row>"_s : result.Rows[0][0].AsString();
}

// The parameter is set before Open, so the select runs with that id; an unknown id gives an empty,
// open dataset.
std::unique_ptr<TDBQuery> TestDBQuery::Customer(const QString& id)
{
    auto query = std::make_unique<TDBQuery>(FConnection.get());
    query->SetSql({u"select * from customer"_s, u"where customerid=:CustomerID"_s});
    query->ParamByName(u"CustomerID"_s).SetAsString(id);
    query->SetUpdateTable(u"Customer"_s);
    query->SetPrimeFields({u"CustomerID"_s});
    query->Open();
    return query;
}

// Each row lists the SQL lines and the parameter names expected in order of first appearance. A
// name found again in another case, like :FIRST after :First, is not added twice, and the first
// spelling is kept.
void TestDBQuery::ParamsParsedFromSql_data()
{
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("one") << QStringList{u"select * from customer"_s,
                                        u"where customerid=:CustomerID"_s}
                         << QStringList{u"CustomerID"_s};
    QTest::newRow("in order, once each, any case")
        << QStringList{u"select * from x where a=:First and b=:second"_s, u"or c=:FIRST"_s}
        << QStringList{u"First"_s, u"second"_s};
    // Colons inside single or double quotes, #date# literals and [bracketed] names are skipped, so
    // only :Real is a parameter.
    QTest::newRow("quotes, dates and brackets ignored")
        << QStringList{u"select * from x where a=':NotMe' and b=\"x:y\""_s,
                       u"and d=#03/05/2004 10:30:00# and [odd:name]=:Real"_s}
        << QStringList{u"Real"_s};
    // The doubled quote does not end the string literal, so ":no" stays text and the scan resumes
    // only at the real closing quote.
    QTest::newRow("doubled quote stays inside the text")
        << QStringList{u"update x set a='it''s :no' where b=:Yes"_s} << QStringList{u"Yes"_s};
    // A colon followed by digits is not read as a name, while one followed by an underscore is.
    QTest::newRow("time of day is not a parameter")
        << QStringList{u"select 10:30 as t, :_x1 as u"_s} << QStringList{u"_x1"_s};
    QTest::newRow("none") << QStringList{u"select * from area"_s} << QStringList{};
}

// Checks the parsed names both from whole SQL and from the same lines added one at a time.
// Appending must parse each new line into the same parameters.
void TestDBQuery::ParamsParsedFromSql()
{
    QFETCH(QStringList, sql);
    QFETCH(QStringList, names);
    TDBQuery query;
    query.SetSql(sql);
    QStringList found;
    for (int i = 0; i < query.ParamCount(); ++i)
        found.append(query.Param(i).Name());
    QCOMPARE(found, names);

    // Line by line gives the same.
    query.ClearSql();
    // Clearing the SQL also drops every parameter.
    QCOMPARE(query.ParamCount(), 0);
    for (const auto& line : sql)
        query.AddSql(line);
    QCOMPARE(query.ParamCount(), names.size());
}

// Replacing the SQL keeps a parameter's value when its name survives in any case, adds new names
// as Null, and drops names that are gone. FindParam reports a missing name without throwing, while
// ParamByName and Param throw a TDBError.
void TestDBQuery::ParamValuesKeptWhileTheirNameStays()
{
    TDBQuery query;
    query.SetSql({u"select :A as a, :B as b"_s});
    // Lower-case "a" finds :A, so lookup ignores case.
    query.ParamByName(u"a"_s).SetAsString(u"first"_s);
    query.ParamByName(u"B"_s).SetAsInteger(2);
    // ":b" matches the old "B", so the integer 2 carries over while A is removed.
    query.SetSql({u"select :b as b, :C as c"_s});
    QCOMPARE(query.ParamCount(), 2);
    QCOMPARE(query.ParamByName(u"B"_s).AsInteger(), 2);
    QVERIFY(query.ParamByName(u"c"_s).IsNull());
    QVERIFY(!query.FindParam(u"A"_s));
    QCOMPARE(DBErrorOf([&] { query.ParamByName(u"A"_s); }), u"Parameter 'A' not found"_s);
    QCOMPARE(DBErrorOf([&] { query.Param(5); }), u"List index out of bounds (5)"_s);
}

// kind indexes the setters array in the test; kind 6 is the Null case, marked by an empty expected
// string.
void TestDBQuery::TypedParamsReachTheServer_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("string") << 0 << u"O'Brien"_s;
    QTest::newRow("integer") << 1 << u"42"_s;
    QTest::newRow("float") << 2 << u"2.5"_s;
    QTest::newRow("boolean") << 3 << u"True"_s;
    QTest::newRow("date") << 4 << u"05/03/2004"_s;
    QTest::newRow("date-time") << 5 << u"05/03/2004 14:07:09"_s;
    QTest::newRow("null") << 6 << QString();
}

// Sends one typed value as :V and reads it back as column V of the single Airport row. The check
// depends on the type of the value sent: booleans are read with AsBoolean, DateTime values are
// compared by day only, and everything else is compared as text.
void TestDBQuery::TypedParamsReachTheServer()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);
    // 5 March 2004 at 14:07:09, shown in the expected strings as dd/MM/yyyy.
    const QDateTime moment(QDate(2004, 3, 5), QTime(14, 7, 9));
    const std::function<void(TDBParam&)> setters[] = {
        [](TDBParam& p) { p.SetAsString(u"O'Brien"_s); },
        [](TDBParam& p) { p.SetAsInteger(42); },
        [](TDBParam& p) { p.SetAsFloat(2.5); },
        [](TDBParam& p) { p.SetAsBoolean(true); },
        [&](TDBParam& p) { p.SetAsDate(moment.date()); },
        [&](TDBParam& p) { p.SetAsDateTime(moment); },
        [](TDBParam& p) { p.SetAsString(u"x"_s), p.Clear(); },
    };
    TDBQuery query(FConnection.get());
    // The value comes back as the column of a table row, so its type is the column's.
    query.SetSql({u"select :V as V from area where area='Airport'"_s});
    // Parameter lookup is case-insensitive, so "v" reaches :V.
    setters[kind](query.ParamByName(u"v"_s));
    query.Open();
    QCOMPARE(query.RecordCount(), 1);
    TDBField field = query.FieldByName(u"V"_s);
    const TValue& sent = query.ParamByName(u"V"_s).Value();
    // The branch follows the type of the value that was stored, not the row's kind.
    if (sent.Type() == TFieldType::Bool)
        QCOMPARE(field.AsBoolean(), true);
    else if (sent.Type() == TFieldType::DateTime)
        QCOMPARE(DateNumber::ToDateTime(field.AsFloat()).toString(u"dd/MM/yyyy"_s),
                 expected.left(10));
    else
        QCOMPARE(field.AsString(), expected);
    // Only the null row has an empty expected string, so this also checks that every other value
    // arrived non-null.
    QCOMPARE(field.IsNull(), expected.isEmpty());
}

// Open emits DataReset once, and Close emits it again. Field lookup ignores case, but FieldName
// keeps the column's own spelling. The first row is Airport with Zone 3, and Row(4) reads the
// fifth row's values by index.
void TestDBQuery::OpenFetchesTypedRows()
{
    TDBQuery query(FConnection.get());
    QSignalSpy reset(&query, &TDBQuery::DataReset);
    query.SetSql({u"select * from area"_s, u"order by area"_s});
    query.Open();
    QCOMPARE(reset.count(), 1);
    QVERIFY(query.Active());
    QCOMPARE(query.State(), TDatasetState::Browse);
    QCOMPARE(query.RecordCount(), 5);
    QCOMPARE(query.FieldCount(), 4);
    QCOMPARE(query.FieldByName(u"AREA"_s).AsString(), u"Airport"_s);
    QCOMPARE(query.FieldByName(u"area"_s).DataType(), TFieldType::Text);
    QCOMPARE(query.FieldByName(u"Area"_s).Size(), 50);
    QCOMPARE(query.FieldByName(u"zone"_s).DataType(), TFieldType::Small);
    QCOMPARE(query.FieldByName(u"Zone"_s).AsInteger(), 3);
    QCOMPARE(query.Field(1).FieldName(), u"Zone"_s);
    QCOMPARE(query.FieldIndex(u"dispatch"_s), 2);
    QVERIFY(!query.HasField(u"Nope"_s));
    QCOMPARE(DBErrorOf([&] { query.FieldByName(u"Nope"_s); }), u"Field 'Nope' not found"_s);
    QCOMPARE(query.Row(4)[0].AsString(), u"East"_s);

    // A closed query has no rows and reports both Eof and Bof.
    query.Close();
    QCOMPARE(reset.count(), 2);
    QVERIFY(!query.Active());
    QCOMPARE(query.RecordCount(), 0);
    QVERIFY(query.Eof() && query.Bof());

    // A new statement never leaves the old rows showing.
    query.Open();
    // Changing the SQL of an open query closes it, so the next Open runs "order by area desc" and
    // starts at East.
    query.AddSql(u"desc"_s);
    QVERIFY(!query.Active());
    query.Open();
    QCOMPARE(query.FieldByName(u"Area"_s).AsString(), u"East"_s);
}

void TestDBQuery::ServerErrorsBecomeDBErrors_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    // Expected text is a substring of the error; the unknown-table row checks only that the table
    // name appears.
    QTest::newRow("security table") << u"select * from SysUserList"_s
                                    << u"Access to the security table SysUserList is refused"_s;
    QTest::newRow("unknown table") << u"select * from NoSuchTable"_s << u"NoSuchTable"_s;
}

// A failed Open throws a TDBError carrying the server's message and leaves the query inactive.
void TestDBQuery::ServerErrorsBecomeDBErrors()
{
    QFETCH(QString, sql);
    QFETCH(QString, message);
    TDBQuery query(FConnection.get());
    query.SetSql({sql});
    const QString error = DBErrorOf([&] { query.Open(); });
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY(!query.Active());
}

// moves is a string of N(ext), P(rior), F(irst) and L(ast). Any other character, such as the space
// in "NP P", is ignored. RecNo counts from 0 and is -1 on an empty result.
void TestDBQuery::Navigation_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("moves");
    QTest::addColumn<int>("recNo");
    QTest::addColumn<bool>("bof");
    QTest::addColumn<bool>("eof");
    const QString five = u"1=1"_s;
    const QString one = u"area='Docks'"_s;
    const QString none = u"1=0"_s;
    QTest::newRow("open") << five << u""_s << 0 << true << false;
    QTest::newRow("next") << five << u"N"_s << 1 << false << false;
    QTest::newRow("to the last row") << five << u"NNNN"_s << 4 << false << false;
    // The fifth Next finds no row: RecNo stays 4 and only Eof turns on.
    QTest::newRow("next past the last") << five << u"NNNNN"_s << 4 << false << true;
    QTest::newRow("further nexts stay") << five << u"NNNNNNN"_s << 4 << false << true;
    // Last lands on row 4 and also sets Eof, so one more Next would not move.
    QTest::newRow("last") << five << u"L"_s << 4 << false << true;
    QTest::newRow("prior from last") << five << u"LP"_s << 3 << false << false;
    // Trace: N to 1, P to 0 with Bof still false, then the second P tries to go before row 0,
    // stays there and sets Bof.
    QTest::newRow("prior past the first") << five << u"NP P"_s << 0 << true << false;
    QTest::newRow("first after last") << five << u"LF"_s << 0 << true << false;
    // With one row, Next cannot move and sets Eof while staying on row 0.
    QTest::newRow("one row: next") << one << u"N"_s << 0 << false << true;
    QTest::newRow("one row: last") << one << u"L"_s << 0 << false << true;
    QTest::newRow("empty") << none << u""_s << -1 << true << true;
    // On an empty result no move changes anything: RecNo stays -1 and both ends stay set.
    QTest::newRow("empty: moves") << none << u"NPLFN"_s << -1 << true << true;
}

void TestDBQuery::Navigation()
{
    QFETCH(QString, where);
    QFETCH(QString, moves);
    QFETCH(int, recNo);
    QFETCH(bool, bof);
    QFETCH(bool, eof);
    TDBQuery query(FConnection.get());
    query.SetSql({u"select * from area where "_s + where, u"order by area"_s});
    query.Open();
    for (const QChar move : moves) {
        if (move == u'N')
            query.Next();
        else if (move == u'P')
            query.Prior();
        else if (move == u'F')
            query.First();
        else if (move == u'L')
            query.Last();
    }
    QCOMPARE(query.RecNo(), recNo);
    QCOMPARE(query.Bof(), bof);
    QCOMPARE(query.Eof(), eof);
    // Empty exactly when there is no current row.
    QCOMPARE(query.IsEmpty(), recNo < 0);
}

// Refresh reloads with one DataReset and returns to the same row number, not the same key; row 3
// is Docks again only because the data did not change.
void TestDBQuery::RefreshStaysOnTheRowNumber()
{
    TDBQuery query(FConnection.get());
    QSignalSpy reset(&query, &TDBQuery::DataReset);
    query.SetSql({u"select * from area order by area"_s});
    query.Open();
    query.MoveTo(3);
    reset.clear();
    query.Refresh();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(query.RecNo(), 3);
    QCOMPARE(query.FieldByName(u"Area"_s).AsString(), u"Docks"_s);
}

// With Manual updates, inserts and deletes change only the local rows. A bookmark follows its row:
// inserting Aardvark at the top moves Docks from 3 to 4. It stays valid while other rows are
// deleted and becomes invalid once Docks itself is deleted.
void TestDBQuery::BookmarksSurviveInsertAndDelete()
{
    TDBQuery query(FConnection.get());
    query.SetSql({u"select * from area order by area"_s});
    query.SetUpdateMethod(TUpdateMethod::Manual);
    query.Open();
    QCOMPARE(query.GetBookmark() > 0, true);
    query.MoveTo(3);
    const TDBQuery::TBookmark docks = query.GetBookmark();
    query.First();
    // Insert puts the new row at the current position, here the first, which pushes every later
    // row down one place.
    query.Insert();
    query.FieldByName(u"Area"_s).SetAsString(u"Aardvark"_s);
    query.Post();
    QCOMPARE(query.RecNo(), 0);
    query.GotoBookmark(docks);
    QCOMPARE(query.RecNo(), 4);
    QCOMPARE(query.FieldByName(u"Area"_s).AsString(), u"Docks"_s);

    query.First();
    // These two deletes remove Aardvark and Airport, leaving Docks at row 2.
    query.Delete();
    query.Delete();
    QVERIFY(query.BookmarkValid(docks));
    query.GotoBookmark(docks);
    QCOMPARE(query.FieldByName(u"Area"_s).AsString(), u"Docks"_s);
    query.Delete();
    QVERIFY(!query.BookmarkValid(docks));
    // Going to a deleted row throws and leaves the cursor where the delete put it, on East.
    QCOMPARE(DBErrorOf([&] { query.GotoBookmark(docks); }), u"Record not found"_s);
    QCOMPARE(query.FieldByName(u"Area"_s).AsString(), u"East"_s);
    query.FreeBookmark(docks);
    // Nothing went to the server.
    QCOMPARE(ServerValue(u"select count(*) from area"_s), u"5"_s);
}

// DisableControls keeps a depth count: two disables need two enables. While it is above zero,
// DataReset, CurrentChanged and RowChanged are held back. The final enable emits a single
// DataReset instead of per-row signals, and an enable with nothing changed emits none.
void TestDBQuery::DisableControlsNests()
{
    TDBQuery query(FConnection.get());
    query.SetSql({u"select * from area order by area"_s});
    query.SetUpdateMethod(TUpdateMethod::Manual);
    query.Open();
    QSignalSpy reset(&query, &TDBQuery::DataReset);
    QSignalSpy current(&query, &TDBQuery::CurrentChanged);
    QSignalSpy row(&query, &TDBQuery::RowChanged);

    query.DisableControls();
    query.DisableControls();
    // Manual mode lets every row be edited without server writes. The loop ends at Eof on row 4.
    while (!query.Eof()) {
        query.Edit();
        query.FieldByName(u"AreaCode"_s).SetAsString(u"X"_s);
        query.Post();
        query.Next();
    }
    query.EnableControls();
    QVERIFY(query.ControlsDisabled());
    QCOMPARE(reset.count() + current.count() + row.count(), 0);
    query.EnableControls();
    QVERIFY(!query.ControlsDisabled());
    QCOMPARE(reset.count(), 1);
    QCOMPARE(current.count() + row.count(), 0);

    query.DisableControls();
    query.EnableControls();
    QCOMPARE(reset.count(), 1);
    // Once controls are enabled, a move from row 4 to row 3 emits CurrentChanged with the new row
    // number.
    query.Prior();
    QCOMPARE(current.count(), 1);
    QCOMPARE(current.first().first().toInt(), 3);
}

// The calculated field is declared before Open and becomes a fifth field after the four table
// columns. OnCalcFields runs once per fetched row, five calls here, and again whenever a field
// changes during an edit. Cancel restores the stored label. A handler that writes a table column
// makes the recalculation throw.
void TestDBQuery::CalculatedFieldFollowsEveryChange()
{
    TDBQuery query(FConnection.get());
    query.SetSql({u"select * from area order by area"_s});
    query.SetUpdateTable(u"Area"_s);
    query.SetPrimeFields({u"Area"_s});
    query.AddCalculatedField(u"Label"_s, TFieldType::Text, 60);
    int calls = 0;
    query.OnCalcFields = [&calls](TDBQuery& q) {
        ++calls;
        q.FieldByName(u"Label"_s)
            .SetAsString(q.FieldByName(u"Area"_s).AsString() + u'/' +
                         q.FieldByName(u"Zone"_s).AsString());
    };
    query.Open();
    QCOMPARE(calls, 5);
    QCOMPARE(query.FieldCount(), 5);
    QVERIFY(query.FieldByName(u"label"_s).Calculated());
    QVERIFY(!query.FieldByName(u"Zone"_s).Calculated());
    QCOMPARE(query.FieldByName(u"Label"_s).AsString(), u"Airport/3"_s);
    QCOMPARE(query.Row(4).last().AsString(), u"East/4"_s);

    // On East with zone 4, setting Zone to 9 recomputes the label at once, before any post.
    query.Last();
    query.Edit();
    query.FieldByName(u"Zone"_s).SetAsInteger(9);
    QCOMPARE(query.FieldByName(u"Label"_s).AsString(), u"East/9"_s);
    query.Cancel();
    QCOMPARE(query.FieldByName(u"Label"_s).AsString(), u"East/4"_s);

    // Posting sends Zone only: a calculated field is no column of Area.
    query.Edit();
    query.FieldByName(u"Zone"_s).SetAsInteger(6);
    // The label is recomputed from the posted value, and the server row now has Zone 6.
    query.Post();
    QCOMPARE(query.FieldByName(u"Label"_s).AsString(), u"East/6"_s);
    QCOMPARE(ServerValue(u"select Zone from area where area='East'"_s), u"6"_s);

    query.OnCalcFields = [](TDBQuery& q) { q.FieldByName(u"Zone"_s).SetAsInteger(1); };
    // Refresh recalculates every row, and the handler now assigns Zone, a fetched column, which is
    // refused.
    QCOMPARE(DBErrorOf([&] { query.Refresh(); }), u"Field 'Zone' cannot be modified"_s);
}

// Columns: the field, the text given to SetAsString, what AsString shows afterwards (empty meaning
// Null), and the expected error. A rejected text leaves the old value: 10.5 from AddCustomer for
// WeightLimit, Null for DateCreated.
void TestDBQuery::FieldAssignments_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("error");
    QTest::newRow("text") << u"Phone"_s << u"555-0123"_s << u"555-0123"_s << QString();
    QTest::newRow("empty text is Null") << u"Phone"_s << u""_s << QString() << QString();
    QTest::newRow("float from text") << u"WeightLimit"_s << u"2.5"_s << u"2.5"_s << QString();
    // Boolean text is parsed and shown in its own capitalised form.
    QTest::newRow("boolean from text") << u"Active"_s << u"false"_s << u"False"_s << QString();
    QTest::newRow("date from text")
        << u"DateCreated"_s << u"05/03/2004 14:07:09"_s << u"05/03/2004 14:07:09"_s << QString();
    QTest::newRow("date without time")
        << u"DateCreated"_s << u"05/03/2004"_s << u"05/03/2004"_s << QString();
    QTest::newRow("not a number") << u"WeightLimit"_s << u"heavy"_s << u"10.5"_s
                                  << u"'heavy' is not a valid floating point value"_s;
    QTest::newRow("not a date") << u"DateCreated"_s << u"soon"_s << QString()
                                << u"'soon' is not a valid date and time"_s;
}

// Each row edits ACME in Manual mode and cancels, so no assignment reaches the server or carries
// into the next row.
void TestDBQuery::FieldAssignments()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QString, error);
    auto query = Customer(u"ACME"_s);
    query->SetUpdateMethod(TUpdateMethod::Manual);
    query->Edit();
    QCOMPARE(DBErrorOf([&] { query->FieldByName(field).SetAsString(text); }), error);
    QCOMPARE(query->FieldByName(field).AsString(), shown);
    QCOMPARE(query->FieldByName(field).IsNull(), shown.isEmpty());
    query->Cancel();
}

// In Browse state, assigning, clearing and posting are each refused with the same message. On a
// closed dataset Edit fails with a different one.
void TestDBQuery::SettersNeedEditOrInsert()
{
    auto query = Customer(u"ACME"_s);
    const QString refusal = u"Dataset not in edit or insert mode"_s;
    QCOMPARE(DBErrorOf([&] { query->FieldByName(u"Phone"_s).SetAsString(u"1"_s); }), refusal);
    QCOMPARE(DBErrorOf([&] { query->FieldByName(u"Phone"_s).Clear(); }), refusal);
    QCOMPARE(DBErrorOf([&] { query->Post(); }), refusal);
    query->Close();
    QCOMPARE(DBErrorOf([&] { query->Edit(); }),
             u"Cannot perform this operation on a closed dataset"_s);
}

// Only Phone is assigned, so only Phone is written. The name another session changed in the
// meantime survives on the server. The query's own buffer still shows the name it read, because
// the post does not reread the row.
void TestDBQuery::EditPostsOnlyAssignedColumns()
{
    auto query = Customer(u"EDIT1"_s);
    QSignalSpy row(query.get(), &TDBQuery::RowChanged);
    query->Edit();
    QCOMPARE(query->State(), TDatasetState::Edit);
    query->FieldByName(u"Phone"_s).SetAsString(u"555-0222"_s);
    // Another user changes the name meanwhile; our post must not write it back.
    FAdmin->Exec(
        {u"update customer set CustomerName='Renamed elsewhere' where customerid='EDIT1'"_s});
    query->Post();
    QCOMPARE(query->State(), TDatasetState::Browse);
    QVERIFY(row.count() >= 1);
    QCOMPARE(ServerValue(u"select CustomerName from customer where customerid='EDIT1'"_s),
             u"Renamed elsewhere"_s);
    QCOMPARE(ServerValue(u"select Phone from customer where customerid='EDIT1'"_s), u"555-0222"_s);
    QCOMPARE(query->FieldByName(u"CustomerName"_s).AsString(), u"Customer EDIT1"_s);
}

// Two users edit the same column of one row: the second post is refused, writes nothing and
// keeps the user's entry in the edit buffer.
void TestDBQuery::ColumnChangedElsewhereIsNotOverwritten()
{
    // Both queries read Phone as 555-0199. The first post changes it, so the second one's
    // comparison against its read value fails.
    auto first = Customer(u"LOST1"_s);
    auto second = Customer(u"LOST1"_s);
    first->Edit();
    first->FieldByName(u"Phone"_s).SetAsString(u"555-1111"_s);
    first->Post();
    second->Edit();
    second->FieldByName(u"Phone"_s).SetAsString(u"555-2222"_s);
    second->FieldByName(u"CustomerName"_s).SetAsString(u"Second's name"_s);
    // The failed post writes neither column, even though CustomerName had not been changed
    // elsewhere.
    QCOMPARE(DBErrorOf([&] { second->Post(); }),
             u"This entry was changed by another user. Reload it to see the changes."_s);
    QCOMPARE(second->State(), TDatasetState::Edit);
    QCOMPARE(second->FieldByName(u"Phone"_s).AsString(), u"555-2222"_s);
    QCOMPARE(ServerValue(u"select Phone from customer where customerid='LOST1'"_s), u"555-1111"_s);
    QCOMPARE(ServerValue(u"select CustomerName from customer where customerid='LOST1'"_s),
             u"Customer LOST1"_s);
}

// A column assigned the value it already had is no change: it is not written back over
// another user's change, and does not make the post fail.
void TestDBQuery::UnchangedAssignmentIsNotSent()
{
    auto query = Customer(u"SAME1"_s);
    query->Edit();
    query->FieldByName(u"CustomerName"_s).SetAsString(u"Customer SAME1"_s);
    query->FieldByName(u"Phone"_s).SetAsString(u"555-3333"_s);
    FAdmin->Exec({u"update customer set CustomerName='Renamed' where customerid='SAME1'"_s});
    query->Post();
    QCOMPARE(ServerValue(u"select CustomerName from customer where customerid='SAME1'"_s),
             u"Renamed"_s);
    QCOMPARE(ServerValue(u"select Phone from customer where customerid='SAME1'"_s), u"555-3333"_s);
}

// A record reads its row to show it and again to save it; the post compares with what the
// user saw, so a change made between the two is not overwritten.
void TestDBQuery::ReadValuesAreComparedAgainst()
{
    // The values as first read (Phone 555-0199) are copied out before another session changes
    // Phone to 555-4444.
    const TParamList seen = Customer(u"READ1"_s)->CurrentValues();
    FAdmin->Exec({u"update customer set Phone='555-4444' where customerid='READ1'"_s});
    auto query = Customer(u"READ1"_s);
    query->Edit();
    // The post now compares against the earlier values instead of the 555-4444 this query read.
    query->SetReadValues(seen);
    // Written back as the user saw it: no change, nothing sent.
    query->FieldByName(u"Phone"_s).SetAsString(u"555-0199"_s);
    query->Post();
    QCOMPARE(ServerValue(u"select Phone from customer where customerid='READ1'"_s), u"555-4444"_s);
    query->Edit();
    query->SetReadValues(seen);
    query->FieldByName(u"Phone"_s).SetAsString(u"555-5555"_s);
    // 555-5555 differs from seen, and the server's 555-4444 does not match seen's 555-0199, so the
    // post is refused.
    QCOMPARE(DBErrorOf([&] { query->Post(); }),
             u"This entry was changed by another user. Reload it to see the changes."_s);
    QCOMPARE(ServerValue(u"select Phone from customer where customerid='READ1'"_s), u"555-4444"_s);
}

// The row is deleted by another session first, so the query's Delete finds nothing to remove and
// reports it.
void TestDBQuery::DeleteOfAGoneRowIsReported()
{
    auto query = Customer(u"GONE1"_s);
    FAdmin->Exec({u"delete from customer where customerid='GONE1'"_s});
    QVERIFY(DBErrorOf([&] { query->Delete(); }).contains(u"not found"_s));
}

// The update finds the row by the key as read (KEY1) while writing the new key, so the row is
// renamed rather than a KEY2 row being searched for.
void TestDBQuery::EditOfTheKeyUsesTheOldKey()
{
    auto query = Customer(u"KEY1"_s);
    query->Edit();
    query->FieldByName(u"CustomerID"_s).SetAsString(u"KEY2"_s);
    query->Post();
    QCOMPARE(ServerValue(u"select count(*) from customer where customerid='KEY1'"_s), u"0"_s);
    QCOMPARE(ServerValue(u"select CustomerName from customer where customerid='KEY2'"_s),
             u"Customer KEY1"_s);
}

// NEW1 does not exist, so the query opens empty. Append adds a local row in Insert state that
// already counts in RecordCount. Post inserts only the assigned columns, and Delete then removes
// the row from both the server and the query.
void TestDBQuery::InsertAndDelete()
{
    auto query = Customer(u"NEW1"_s);
    QVERIFY(query->IsEmpty());
    query->Append();
    QCOMPARE(query->State(), TDatasetState::Insert);
    QCOMPARE(query->RecordCount(), 1);
    query->FieldByName(u"CustomerID"_s).SetAsString(u"NEW1"_s);
    query->FieldByName(u"CustomerName"_s).SetAsString(u"New Customer"_s);
    query->Post();
    QCOMPARE(ServerValue(u"select CustomerName from customer where customerid='NEW1'"_s),
             u"New Customer"_s);
    // A column not assigned keeps the table's default.
    QCOMPARE(ServerValue(u"select Active from customer where customerid='NEW1'"_s), u"False"_s);

    query->Delete();
    QVERIFY(query->IsEmpty());
    QVERIFY(query->Eof() && query->Bof());
    QCOMPARE(ServerValue(u"select count(*) from customer where customerid='NEW1'"_s), u"0"_s);

    auto gone = Customer(u"DEL1"_s);
    FAdmin->Exec({u"delete from customer where customerid='DEL1'"_s});
    // When the server has no row to delete, the local row stays, so the count is still 1.
    QVERIFY(DBErrorOf([&] { gone->Delete(); }).contains(u"not found"_s));
    QCOMPARE(gone->RecordCount(), 1);
}

// Inserting a second ACME fails on the primary key. OnPostError sees the query still in Insert
// state, and the same TDBError then reaches the caller. The server keeps its one original row, and
// Cancel returns to it.
void TestDBQuery::DuplicateKeyReachesOnPostErrorAndCaller()
{
    auto query = Customer(u"ACME"_s);
    QStringList reported;
    query->OnPostError = [&reported](TDBQuery& q, const TDBError& error) {
        QCOMPARE(q.State(), TDatasetState::Insert);
        reported.append(error.Message());
    };
    query->Append();
    query->FieldByName(u"CustomerID"_s).SetAsString(u"ACME"_s);
    query->FieldByName(u"CustomerName"_s).SetAsString(u"Second Acme"_s);
    const QString error = DBErrorOf([&] { query->Post(); });
    QVERIFY2(error.contains(u"duplicate values in the index, primary key, or relationship"_s),
             qPrintable(error));
    QCOMPARE(reported, QStringList{error});
    QCOMPARE(query->State(), TDatasetState::Insert);
    QCOMPARE(ServerValue(u"select count(*) from customer where customerid='ACME'"_s), u"1"_s);
    QCOMPARE(ServerValue(u"select CustomerName from customer where customerid='ACME'"_s),
             u"Acme Freight"_s);
    query->Cancel();
    QCOMPARE(query->State(), TDatasetState::Browse);
    QCOMPARE(query->RecordCount(), 1);
    QCOMPARE(query->FieldByName(u"CustomerName"_s).AsString(), u"Acme Freight"_s);
}

// BeforePost runs before the update is built, so a column it assigns is sent along with the user's
// change. ContactName is not set by AddCustomer, so the handler writes Phone.
void TestDBQuery::BeforePostAssignmentsArePosted()
{
    auto query = Customer(u"BEFORE1"_s);
    query->BeforePost = [](TDBQuery& q) {
        if (q.FieldByName(u"ContactName"_s).IsNull())
            q.FieldByName(u"Phone"_s).SetAsString(u"no contact"_s);
    };
    query->Edit();
    query->FieldByName(u"CustomerName"_s).SetAsString(u"Checked"_s);
    query->Post();
    QCOMPARE(ServerValue(u"select Phone from customer where customerid='BEFORE1'"_s),
             u"no contact"_s);
    QCOMPARE(ServerValue(u"select CustomerName from customer where customerid='BEFORE1'"_s),
             u"Checked"_s);
}

void TestDBQuery::EmptyTextStoresNull()
{
    auto query = Customer(u"NULL1"_s);
    query->Edit();
    // A null QString assigned as text makes the field Null, and Null is what gets stored.
    query->FieldByName(u"Phone"_s).SetAsString(QString());
    QVERIFY(query->FieldByName(u"Phone"_s).IsNull());
    query->Post();
    QCOMPARE(ServerValue(u"select count(*) from customer where customerid='NULL1' and "
                         "phone is null"_s),
             u"1"_s);
}

// Admin belongs to the Admin group but not to Drivers; member is the expected boolean output.
void TestDBQuery::ServerMethodOutputByPosition_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("member");
    QTest::newRow("member") << u"Admin"_s << true;
    QTest::newRow("not a member") << u"Drivers"_s << false;
}

// Inputs are named by position, "0" and "1". Open appends the output as parameter "2". Each pass
// closes and sets the method again; ParamCount is 2 after the two adds, so the previous call's
// parameters are gone.
void TestDBQuery::ServerMethodOutputByPosition()
{
    QFETCH(QString, group);
    QFETCH(bool, member);
    TDBQuery query(FConnection.get());
    // The same request dataset serves call after call, as the security component uses it.
    for (int call = 0; call < 2; ++call) {
        query.Close();
        query.SetServerMethod(u"SecurityDM.UserInGroup"_s);
        query.AddParam(u"0"_s).SetAsString(u"Admin"_s);
        query.AddParam(u"1"_s).SetAsString(group);
        QCOMPARE(query.ParamCount(), 2);
        query.Open();
        QCOMPARE(query.ParamCount(), 3);
        QCOMPARE(query.Param(2).Name(), u"2"_s);
        QCOMPARE(query.Param(2).AsBoolean(), member);
    }
    QCOMPARE(query.Mode(), TQueryMode::ServerMethod);
    query.Close();
    // An empty method name returns the query to SQL mode.
    query.SetServerMethod(QString());
    QCOMPARE(query.Mode(), TQueryMode::Sql);
}

// With no parameters declared, Open adds JobRef as an Out parameter. When the caller declares it
// as Result, that parameter is filled in place and no second one is added. The second reference is
// checked to be no smaller than the first.
void TestDBQuery::ServerMethodOutputByName()
{
    TDBQuery query(FConnection.get());
    query.SetServerMethod(u"OdbcDM.GetNextJobRef"_s);
    query.Open();
    const qint64 first = query.ParamByName(u"JobRef"_s).AsInteger();
    QVERIFY(first > 0);
    QCOMPARE(query.ParamByName(u"jobref"_s).Dir(), TParamDir::Out);

    // Declared by the caller as a result parameter: filled in place.
    TDBQuery declared(FConnection.get());
    declared.SetServerMethod(u"OdbcDM.GetNextJobRef"_s);
    declared.AddParam(u"JobRef"_s, TParamDir::Result);
    declared.Open();
    QCOMPARE(declared.ParamCount(), 1);
    QCOMPARE(declared.Param(0).Dir(), TParamDir::Result);
    QVERIFY(declared.Param(0).AsInteger() >= first);
}

void TestDBQuery::MetaDataNamesTheDatabase()
{
    TDBQuery query(FConnection.get());
    // A metadata request is a third mode besides SQL and server method, and it returns one row.
    query.SetMetaDataRequest(u"Database"_s);
    QCOMPARE(query.Mode(), TQueryMode::MetaData);
    query.Open();
    QCOMPARE(query.RecordCount(), 1);
    QVERIFY(!query.FieldByName(u"Database"_s).AsString().isEmpty());
}

// ExecSql runs a statement without opening the query and returns the affected row count. Dispatch
// 0 matches Airport and Brooklyn, giving 2.
void TestDBQuery::ExecSqlCountsRows()
{
    TDBQuery query(FConnection.get());
    query.SetSql({u"update area set AreaCode=:Code"_s, u"where Dispatch=:Dispatch"_s});
    query.ParamByName(u"Code"_s).SetAsString(u"LOC"_s);
    query.ParamByName(u"Dispatch"_s).SetAsInteger(0);
    QCOMPARE(query.ExecSql(), 2);
    QVERIFY(!query.Active());
    QCOMPARE(ServerValue(u"select count(*) from area where AreaCode='LOC'"_s), u"2"_s);
    // QuotedSql builds a literal from text containing a quote. With "where 1=0" no row is touched,
    // so the count is 0.
    query.SetSql({u"update area set AreaCode=" + QuotedSql(u"O'K"_s) + u" where 1=0"_s});
    QCOMPARE(query.ExecSql(), 0);
}

// In Cached mode, posts are only queued. The two edits of CACHE1 count as one pending update, plus
// deleting CACHE2 and inserting CACHE3, for 3 in all. The server is unchanged until ApplyUpdates,
// which sends them all and empties the queue.
void TestDBQuery::CachedUpdatesWaitForApply()
{
    TDBQuery query(FConnection.get());
    query.SetSql(
        {u"select * from customer where customerid like 'CACHE%'"_s, u"order by customerid"_s});
    query.SetUpdateTable(u"Customer"_s);
    query.SetPrimeFields({u"CustomerID"_s});
    query.SetUpdateMethod(TUpdateMethod::Cached);
    query.Open();
    QCOMPARE(query.RecordCount(), 2);
    query.Edit();
    query.FieldByName(u"Phone"_s).SetAsString(u"555-0301"_s);
    query.Post();
    query.Edit();
    query.FieldByName(u"Fax"_s).SetAsString(u"555-0302"_s);
    query.Post();
    // Rows come ordered by id, so Next moves from CACHE1 to CACHE2, which is deleted.
    query.Next();
    query.Delete();
    query.Append();
    query.FieldByName(u"CustomerID"_s).SetAsString(u"CACHE3"_s);
    query.FieldByName(u"CustomerName"_s).SetAsString(u"Cached"_s);
    query.Post();
    QCOMPARE(query.PendingUpdateCount(), 3);
    const QString count = u"select count(*) from customer where customerid like 'CACHE%'"_s;
    QCOMPARE(ServerValue(count), u"2"_s);
    QCOMPARE(ServerValue(u"select Phone from customer where customerid='CACHE1'"_s), u"555-0199"_s);

    query.ApplyUpdates();
    QCOMPARE(query.PendingUpdateCount(), 0);
    // Both cached edits reached the same row: Phone and Fax are joined by the SQL "||" operator.
    QCOMPARE(ServerValue(u"select Phone || '/' || Fax from customer where customerid='CACHE1'"_s),
             u"555-0301/555-0302"_s);
    QCOMPARE(ServerValue(u"select count(*) from customer where customerid='CACHE2'"_s), u"0"_s);
    QCOMPARE(ServerValue(u"select CustomerName from customer where customerid='CACHE3'"_s),
             u"Cached"_s);
}

// Manual mode keeps a posted edit in the local buffer only; the server still has the fixture name.
void TestDBQuery::ManualUpdatesStayLocal()
{
    auto query = Customer(u"OBRIEN"_s);
    query->SetUpdateMethod(TUpdateMethod::Manual);
    query->Edit();
    query->FieldByName(u"CustomerName"_s).SetAsString(u"Local only"_s);
    query->Post();
    QCOMPARE(query->FieldByName(u"CustomerName"_s).AsString(), u"Local only"_s);
    QCOMPARE(ServerValue(u"select CustomerName from customer where customerid='OBRIEN'"_s),
             u"O'Brien Legal"_s);
}

// Provides main, which creates the application object and runs every test slot. The moc include is
// needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDBQuery)
#include "tst_dbquery.moc"
