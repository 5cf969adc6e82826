// The persistent record base: next ids, opening by key, saving with the audit stamp,
// against a real kivo-server.
#include "client/data/Generic.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "tests/client/data/AdminLogOn.h"
#include "tests/fixtures/ScriptedPrompts.h"
#include "tests/fixtures/TestServer.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Exercises the persistent record base against a live server seeded by AddRecords. It covers next
// ids taken from the largest value of a column, opening a record by its key for reading or
// editing, and saving with created and modified stamps. initTestCase starts the server once and
// logs on. Before each test, init builds fresh scripted prompts and a TTestCustomer bound to the
// shared connection, and cleanup destroys them again. Who is the name the record context reports,
// and the audit columns are expected to carry it. A test that expects an error prompt announces it
// with Expect before the call that shows it.
const QString Who = u"Dispatcher Dan"_s;

// A customer with the one column a test needs, saved the way every record saves.
class TTestCustomer : public TGeneric {
public:
    // Sets one key field and one empty key value, so KeyValues[0] exists for Load, Save and the
    // tests to overwrite.
    explicit TTestCustomer(TRecordContext context)
        : TGeneric(std::move(context))
    {
        TableName = u"Customer"_s;
        KeyFields = {u"CustomerID"_s};
        KeyValues = {QString()};
    }

    // Copies CustomerID into the key before opening read-only with a quoted key. It returns false
    // only when Open refuses, and otherwise reads the name from the opened query.
    bool Load() override
    {
        KeyValues[0] = CustomerID;
        if (!Open(false, true))
            return false;
        CustomerName = Query.FieldByName(u"CustomerName"_s).AsString();
        return true;
    }

    bool Save() override
    {
        // The first callback runs before the row is written and fills the key. A blank CustomerID
        // gets the next id (11 with the seeded ids 1, 5 and 10), while a key set by the caller is
        // kept. Once an id is assigned it stays, so a later save with Mode set to Changed targets
        // the same row.
        return SaveRow(
            true,
            [this] {
                if (CustomerID.isEmpty())
                    CustomerID = QString::number(NextIdFor(*Connection, TableName, KeyFields[0]));
                KeyValues[0] = CustomerID;
            },
            [this](TDBQuery& row) {
                row.FieldByName(u"CustomerID"_s).SetAsString(CustomerID);
                row.FieldByName(u"CustomerName"_s).SetAsString(CustomerName);
            });
    }

    void NewRecord() override
    {
        // The base call sets Mode to New, as baseDefaults shows. Clearing CustomerID makes the
        // next Save draw a fresh id.
        TGeneric::NewRecord();
        CustomerID.clear();
        CustomerName.clear();
    }

    QString CustomerID;
    QString CustomerName;
};

// Customers numbered 1, 5 and 10 (as text), regular jobs grouped by customer with ids that
// are zero, negative or positive, and no zone times.
void AddRecords(TDatabase& db)
{
    // The doubled quote stores the id O'Brien for the quoted-key test. The ZERO, NEG and POS
    // groups give the next-id edge cases, and no ZoneTime rows are inserted, so that table stays
    // empty.
    db.ExecScript(u"insert into Customer (CustomerID, CustomerName) values"
                  " ('1', 'Alpha Couriers'), ('5', 'Beta Freight'), ('10', 'Gamma Print'),"
                  " ('O''Brien', 'O''Brien Legal');"
                  "insert into DispatchesRegular (RegularID, CustomerID) values"
                  " (0, 'ZERO'), (-5, 'NEG'), (-2, 'NEG'), (3, 'POS'), (7, 'POS');"_s);
}

} // namespace

class TestGeneric : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void baseDefaults();
    void setConnectionReachesQuery();
    void nextId_data();
    void nextId();
    void nextIdFailure();
    void openForReading_data();
    void openForReading();
    void openForEditing_data();
    void openForEditing();
    void saveStampsCreatedThenModified();
    void saveFailureIsShown();

private:
    TRow AuditOf(const QString& customerId);

    // The server and connection live for the whole test case. The prompts and the record are
    // rebuilt for every test.
    TTestServer FServer;
    TDBConnection FConnection;
    std::unique_ptr<TScriptedPrompts> FPrompts;
    std::unique_ptr<TTestCustomer> FRecord;
};

void TestGeneric::initTestCase()
{
    // Prepare runs before Start so the seed rows exist when the server comes up.
    FServer.Prepare(AddRecords);
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
    QVERIFY(LogOnAdmin(FConnection, FServer));
}

void TestGeneric::init()
{
    FPrompts = std::make_unique<TScriptedPrompts>();
    // The record context holds the prompts by reference, plus a callable that names the user.
    FRecord = std::make_unique<TTestCustomer>(TRecordContext{*FPrompts, [] { return Who; }});
    FRecord->SetConnection(&FConnection);
}

void TestGeneric::cleanup()
{
    // The record goes first because its context still refers to the prompts.
    FRecord.reset();
    FPrompts.reset();
}

// Returns the name, then DateCreated, WhoCreated, DateModified and WhoModified, in the order the
// tests index (0 to 4). It returns an empty row when the key is absent.
TRow TestGeneric::AuditOf(const QString& customerId)
{
    TDBQuery query(&FConnection);
    query.SetSql({u"select CustomerName, DateCreated, WhoCreated, DateModified, WhoModified"_s,
                  u"from Customer where CustomerID=:CustomerID"_s});
    query.ParamByName(u"CustomerID"_s).SetAsString(customerId);
    query.Open();
    return query.IsEmpty() ? TRow() : query.Row(0);
}

void TestGeneric::baseDefaults()
{
    // A bare base with no name callback: every default succeeds and shows no prompt, except Open,
    // which returns false.
    TBaseGeneric base(TRecordContext{*FPrompts, {}});
    QCOMPARE(base.Mode, TRecordMode::Unchanged);
    QVERIFY(base.Validate());
    QVERIFY(base.Load());
    QVERIFY(base.Save());
    QVERIFY(!base.Open(true, true));
    base.NewRecord();
    QCOMPARE(base.Mode, TRecordMode::New);
    QVERIFY(FPrompts->Shown().isEmpty());
}

void TestGeneric::setConnectionReachesQuery()
{
    // SetConnection in init must reach both the record and its Query.
    QCOMPARE(FRecord->Connection, &FConnection);
    QCOMPARE(FRecord->Query.Connection(), &FConnection);
}

void TestGeneric::nextId_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("expected");
    // Each row traced: an empty table gives 1, a maximum of 0 gives 1, a maximum of -2 still gives
    // 1, no matching row gives 1, and a maximum of 7 gives 8. The Customer maximum of 10 gives 11,
    // so the O'Brien row does not raise it.
    QTest::newRow("empty table") << u"ZoneTime"_s << u"Zones"_s << QString() << 1;
    QTest::newRow("largest is zero")
        << u"DispatchesRegular"_s << u"RegularID"_s << u"CustomerID='ZERO'"_s << 1;
    QTest::newRow("all negative") << u"DispatchesRegular"_s << u"RegularID"_s
                                  << u"CustomerID='NEG'"_s << 1;
    QTest::newRow("no row matches")
        << u"DispatchesRegular"_s << u"RegularID"_s << u"CustomerID='NONE'"_s << 1;
    QTest::newRow("condition narrows")
        << u"DispatchesRegular"_s << u"RegularID"_s << u"CustomerID='POS'"_s << 8;
    QTest::newRow("whole table") << u"DispatchesRegular"_s << u"RegularID"_s << QString() << 8;
    QTest::newRow("text ids count as numbers")
        << u"Customer"_s << u"CustomerID"_s << QString() << 11;
}

void TestGeneric::nextId()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, condition);
    QFETCH(int, expected);
    // NextId runs on the record's own Query, so Query.Sql is left holding the Max statement.
    // NextIdFor must agree with it on the same connection.
    QCOMPARE(FRecord->NextId(table, field, condition), expected);
    // For example "select Max(RegularID) as MaxID from DispatchesRegular", with " where
    // CustomerID='POS'" as a second element when a condition is given.
    QStringList sql = {u"select Max(%1) as MaxID from %2"_s.arg(field, table)};
    if (!condition.isEmpty())
        sql << u" where "_s + condition;
    QCOMPARE(FRecord->Query.Sql(), sql);
    QCOMPARE(NextIdFor(FConnection, table, field, condition), expected);
    QVERIFY(FPrompts->Shown().isEmpty());
}

void TestGeneric::nextIdFailure()
{
    // The member NextId shows the error and falls back to 1, while NextIdFor throws TDBError, so
    // callers of the free function must catch it.
    FPrompts->Expect(TPromptKind::Error);
    QCOMPARE(FRecord->NextId(u"NoSuchTable"_s, u"ID"_s), 1);
    QVERIFY(!FPrompts->Shown().constFirst().Text.isEmpty());
    QVERIFY_THROWS_EXCEPTION(TDBError, NextIdFor(FConnection, u"NoSuchTable"_s, u"ID"_s));
}

void TestGeneric::openForReading_data()
{
    QTest::addColumn<QString>("key");
    // quote chooses whether the key is wrapped in quotes; sqlKey is the literal the where clause
    // should end with.
    QTest::addColumn<bool>("quote");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sqlKey");
    QTest::newRow("quoted key") << u"5"_s << true << true << u"Beta Freight"_s << u"'5'"_s;
    QTest::newRow("unquoted key") << u"10"_s << false << true << u"Gamma Print"_s << u"10"_s;
    // A missing key still opens the query, with no rows.
    QTest::newRow("no such key") << u"99"_s << true << true << QString() << u"'99'"_s;
    QTest::newRow("quote inside the key")
        << u"O'Brien"_s << true << true << u"O'Brien Legal"_s << u"'O''Brien'"_s;
    // Embedded quotes are doubled, so the break-out text becomes one literal that matches no
    // customer.
    QTest::newRow("quote breaking out of the key")
        << u"x' or 'a'='a"_s << true << true << QString() << u"'x'' or ''a''=''a'"_s;
    // An unquoted key that is not a number is refused before any SQL runs. Open returns false, and
    // the error prompt names the value and the key field.
    QTest::newRow("unquoted key that is no number")
        << u"1 or 1=1"_s << false << false << QString() << QString();
}

void TestGeneric::openForReading()
{
    QFETCH(QString, key);
    QFETCH(bool, quote);
    QFETCH(bool, opened);
    QFETCH(QString, name);
    QFETCH(QString, sqlKey);
    if (!opened)
        FPrompts->Expect(TPromptKind::Error, u"'1 or 1=1' is not a valid value for CustomerID"_s);
    FRecord->KeyValues[0] = key;
    QCOMPARE(FRecord->Open(false, quote), opened);
    if (!opened)
        return;
    QCOMPARE(FRecord->Query.Sql(),
             QStringList{u"select * from Customer where CustomerID="_s + sqlKey});
    QCOMPARE(FRecord->Query.RecordCount(), name.isEmpty() ? 0 : 1);
    if (!name.isEmpty())
        QCOMPARE(FRecord->Query.FieldByName(u"CustomerName"_s).AsString(), name);
    // Opening for reading leaves the query browsing, not editing.
    QCOMPARE(FRecord->Query.State(), TDatasetState::Browse);
}

void TestGeneric::openForEditing_data()
{
    QTest::addColumn<TRecordMode>("mode");
    QTest::addColumn<TDatasetState>("state");
    // Unchanged and Changed records edit the existing row. A New record inserts, even though key 1
    // already exists.
    QTest::newRow("unchanged") << TRecordMode::Unchanged << TDatasetState::Edit;
    QTest::newRow("changed") << TRecordMode::Changed << TDatasetState::Edit;
    QTest::newRow("new, key taken") << TRecordMode::New << TDatasetState::Insert;
}

// A new record appends even when its key is taken; the server then refuses the post.
void TestGeneric::openForEditing()
{
    QFETCH(TRecordMode, mode);
    QFETCH(TDatasetState, state);
    FRecord->Mode = mode;
    FRecord->KeyValues[0] = u"1"_s;
    // Opening for editing sets up the update table, the key fields taken from KeyFields, and
    // posting after each row.
    QVERIFY(FRecord->Open(true, true));
    QCOMPARE(FRecord->Query.State(), state);
    QCOMPARE(FRecord->Query.UpdateTable(), u"Customer"_s);
    QCOMPARE(FRecord->Query.PrimeFields(), QStringList{u"CustomerID"_s});
    QCOMPARE(FRecord->Query.UpdateMethod(), TUpdateMethod::AfterPost);
    // Writes back the seeded values, so the Edit cases post without changing row 1.
    FRecord->Query.FieldByName(u"CustomerID"_s).SetAsString(u"1"_s);
    FRecord->Query.FieldByName(u"CustomerName"_s).SetAsString(u"Alpha Couriers"_s);
    if (state == TDatasetState::Insert) {
        // The server refuses the duplicate key with a thrown TDBError rather than a prompt. Cancel
        // then takes the query out of Insert.
        QVERIFY_THROWS_EXCEPTION(TDBError, FRecord->Query.Post());
        FRecord->Query.Cancel();
    } else {
        FRecord->Query.Post();
    }
    QVERIFY(FPrompts->Shown().isEmpty());
}

void TestGeneric::saveStampsCreatedThenModified()
{
    FRecord->NewRecord();
    FRecord->CustomerName = u"Delta Logistics"_s;
    // The window is widened by a second on each side so that clock resolution cannot fail the
    // check.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QVERIFY(FRecord->Save());
    QCOMPARE(FRecord->Mode, TRecordMode::Unchanged);
    // The next id after the seeded maximum of 10. QtTest runs the slots in declaration order, so
    // nextId's expectation of 11 holds before this row exists.
    QCOMPARE(FRecord->CustomerID, u"11"_s);
    TRow created = AuditOf(FRecord->CustomerID);
    QCOMPARE(created.size(), 5);
    QCOMPARE(created.at(0).AsString(), u"Delta Logistics"_s);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    // The stamp is kept as a float so the second save can be compared for exact equality, proving
    // DateCreated was not rewritten.
    const double createdAt = created.at(1).AsFloat();
    QVERIFY(!created.at(1).IsNull());
    QCOMPARE(created.at(2).AsString(), Who);
    // After the first save, both modified columns are still null.
    QVERIFY(created.at(3).IsNull());
    QVERIFY(created.at(4).IsNull());

    FRecord->CustomerName = u"Delta Logistics Ltd"_s;
    // Mode is set by hand so Save updates the row instead of inserting it.
    FRecord->Mode = TRecordMode::Changed;
    QVERIFY(FRecord->Save());
    const TRow modified = AuditOf(FRecord->CustomerID);
    QCOMPARE(modified.at(0).AsString(), u"Delta Logistics Ltd"_s);
    QCOMPARE(modified.at(1).AsFloat(), createdAt);
    QCOMPARE(modified.at(2).AsString(), Who);
    // The second save stamps DateModified at or after the creation time; WhoModified is expected
    // to stay null.
    QVERIFY(!modified.at(3).IsNull());
    QVERIFY(modified.at(3).AsFloat() >= createdAt);
    QVERIFY(modified.at(4).IsNull());

    // Load reopens the row by the id and reads back the updated name.
    FRecord->CustomerID = u"11"_s;
    QVERIFY(FRecord->Load());
    QCOMPARE(FRecord->CustomerName, u"Delta Logistics Ltd"_s);
    const QDateTime stamp = FRecord->Query.FieldByName(u"DateCreated"_s).AsQDateTime();
    QVERIFY2(stamp >= before && stamp <= after, qPrintable(stamp.toString(Qt::ISODate)));
    QVERIFY(FPrompts->Shown().isEmpty());
}

// A new customer whose key is taken: the server's refusal is shown, the record stays new.
void TestGeneric::saveFailureIsShown()
{
    FRecord->NewRecord();
    // The explicit key is kept by Save's key step, so the insert collides with the seeded Beta
    // Freight row.
    FRecord->CustomerID = u"5"_s;
    FRecord->CustomerName = u"Beta Again"_s;
    FPrompts->Expect(TPromptKind::Error);
    // The refusal comes back as a shown prompt and a false result, not an exception. Mode stays
    // New, and the seeded row keeps its name.
    QVERIFY(!FRecord->Save());
    QCOMPARE(FRecord->Mode, TRecordMode::New);
    QVERIFY(!FPrompts->Shown().constFirst().Text.isEmpty());
    QCOMPARE(AuditOf(u"5"_s).at(0).AsString(), u"Beta Freight"_s);
}

QTEST_MAIN(TestGeneric)
#include "tst_generic.moc"
