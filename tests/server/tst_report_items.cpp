// The report explorer's coded messages against a real kivo-server: the filter structure
// (1008), a report selected (5001), the structures of its filters (5002), the explorer
// opened (5006) and a report's merge data (5007).
#include "protocol/DateNumber.h"
#include "protocol/ProtocolError.h"
#include "server/db/Database.h"
#include "tests/fixtures/FixtureRows.h"
#include "tests/fixtures/TestServer.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Checks the report explorer's coded requests through an admin client, looking at their answers,
// the rows they store and their refusals. Q_DECLARE_METATYPE lets TValue be a QTest data column.
// initTestCase seeds three customers, one folder, six report items (each layout or saved filter
// leads to one outcome) and two extra users, then starts the server. Later slots use that one
// server, and most use the admin connection made there. Values go out through Ids, which names
// them by position, and merge answers are read through Csv.
Q_DECLARE_METATYPE(TValue)

namespace {
// Object and right numbers handed to FixtureRows::AddRight. Only reader gets a right, ReadRight on
// ReportingObject. The rights rows expect that to allow 5006, 5001 and 5007 but not 1008 or 5002.
constexpr int ReportingObject = 5;
constexpr int ReadRight = 1;
constexpr int EditRight = 2;

// Customers listed by a stored report; the filters keep the one in Area.
const char CustomerLayout[] = R"({
  "name": "Customers",
  "sql": "select CustomerID, CustomerName, StreetArea, Active from Customer",
  "orderBy": "CustomerID",
  "filterFields": [{"field": "StreetArea", "type": "text"}, {"field": "CustomerName"}],
  "bands": [{"kind": "detail", "elements": [
    {"kind": "field", "rect": [0, 0, 40, 5], "fields": ["CustomerName"]}]}]
})";

// Active is stored as -1, which the merge CSV is expected to show as True.
void AddCustomer(TDatabase& db, const QString& id, const QString& name, const QString& area)
{
    FixtureRows::Exec(db,
                      u"insert into Customer (CustomerID, CustomerName, StreetArea, Active)"
                      " values (?, ?, ?, -1)"_s,
                      {TValue::Text(id), TValue::Text(name), TValue::Text(area)});
}

// Every item goes into folder 1, which initTestCase creates, with ItemType 1. A null QString
// stores a typed Memo null rather than an empty memo, so items with no saved filters have NULL in
// Filters.
void AddItem(TDatabase& db, int id, const QString& name, const QByteArray& layout,
             const QString& filters)
{
    FixtureRows::Exec(db,
                      u"insert into rbItem (ItemId, FolderId, Name, ItemType, Template, Filters)"
                      " values (?, 1, ?, 1, ?, ?)"_s,
                      {TValue::Int(id), TValue::Text(name), TValue::Blob(layout),
                       filters.isNull() ? TValue::Null(TFieldType::Memo) : TValue::Memo(filters)});
}

// The sql is spliced into a JSON string without escaping, so it must hold no double quote or
// backslash.
QByteArray LayoutWithSql(const QString& sql)
{
    return u"{\"sql\": \"%1\", \"bands\": []}"_s.arg(sql).toUtf8();
}

// Positional naming, e.g. Ids({Int(2), Text("A\ttext"), Text()}) gives FastAdd0 = 2, FastAdd1 =
// "A\ttext" and FastAdd2 as empty text, all input parameters.
TParamList Ids(const QList<TValue>& values)
{
    TParamList params;
    for (qsizetype i = 0; i < values.size(); ++i)
        params.append({u"FastAdd%1"_s.arg(i), values.at(i), TParamDir::In});
    return params;
}

// A merge answer is one row carrying FileName and the CSV text in Data.
QString Csv(const TResultSet& answer)
{
    return answer.Value(0, u"Data"_s).AsString();
}
} // namespace

// The server and admin client live for the whole run, so initTestCase must succeed first. The
// slots that count Customer rows rely on no slot adding customers.
class TReportItemsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void filterStructureStored();
    void itemSelectedAnswers();
    void itemSelectedUnknown_data();
    void itemSelectedUnknown();
    void itemStructuresStored();
    void explorerOpenedAcknowledged();

    void mergeData_data();
    void mergeData();
    void mergeDataFollowsStatementRules_data();
    void mergeDataFollowsStatementRules();

    void rights_data();
    void rights();

private:
    TTestServer FServer;
    std::unique_ptr<TProtocolClient> FAdmin;
};

void TReportItemsTest::initTestCase()
{
    // The callback runs on the database before the server starts, so the seeded rows are there
    // from its first request.
    FServer.Prepare([](TDatabase& db) {
        AddCustomer(db, u"OBRIEN"_s, u"O'Brien \"Couriers\", Ltd"_s, u"Mt Eden"_s);
        AddCustomer(db, u"SMITH"_s, u"Smith & Sons"_s, u"City"_s);
        AddCustomer(db, u"KELLY"_s, u"Kelly's Cafe"_s, u"Mt Eden"_s);
        FixtureRows::Exec(db,
                          u"insert into rbFolder (FolderId, Name, ParentId) values (1, 'F', 0)"_s);
        // No saved filters, so merging item 1 yields every customer.
        AddItem(db, 1, u"Customers"_s, CustomerLayout, {});
        // One condition per line, with tab-separated conjunction, field, operator and value. The
        // second value begins with an apostrophe. Both customers in Mt Eden pass the first line,
        // but only the name holding "'Brien" passes the second.
        AddItem(db, 2, u"Mt Eden customers"_s, CustomerLayout,
                u"and\tStreetArea\t=\tMt Eden\nand\tCustomerName\tcontains\t'Brien"_s);
        // Items 3 to 6 each fail merging differently: a security table, a statement that writes, a
        // filter field outside filterFields, and a layout that is not JSON.
        AddItem(db, 3, u"Users"_s, LayoutWithSql(u"select * from SysUserList"_s), {});
        AddItem(db, 4, u"Wipe"_s, LayoutWithSql(u"delete from Customer"_s), {});
        AddItem(db, 5, u"Unknown field"_s, CustomerLayout, u"and\tPassword\t=\tx"_s);
        AddItem(db, 6, u"Broken"_s, "{ not json", {});
        // reader gets only the read right; nobody gets no right at all.
        FixtureRows::AddUser(db, u"reader"_s, u"reader-pw"_s);
        FixtureRows::AddRight(db, u"reader"_s, ReportingObject, ReadRight);
        FixtureRows::AddUser(db, u"nobody"_s, u"nobody-pw"_s);
    });
    // On failure the server log becomes the message.
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
    FAdmin = FServer.ConnectAdmin();
}

void TReportItemsTest::filterStructureStored()
{
    // Each line is field, type and caption, separated by tabs.
    const QByteArray structure = "DateIn\tdate\tDate\nCustomerID\ttext\tCustomer's id";
    FAdmin->RequestCoded(1008, Ids({TValue::Blob(structure)}), false);
    // A second store must replace the first, so one row remains and it holds the longer structure.
    FAdmin->RequestCoded(1008, Ids({TValue::Blob(structure + "\nJobRef\tnumber")}), false);
    const TResultSet rows = FAdmin->Query({u"select Id, Structure from rbFilterStructure"_s});
    QCOMPARE(rows.Rows.size(), 1);
    QCOMPARE(rows.Value(0, u"Structure"_s).AsBlob(), structure + "\nJobRef\tnumber");
}

void TReportItemsTest::itemSelectedAnswers()
{
    // 5001 is sent with the third argument true, and its answer comes back in OutParams under the
    // same FastAdd names: FastAdd0 the id, FastAdd1 the item's name.
    const TResultSet answer = FAdmin->RequestCoded(5001, Ids({TValue::Int(2)}), true);
    const TParam* id = FindParam(answer.OutParams, u"FastAdd0"_s);
    const TParam* name = FindParam(answer.OutParams, u"FastAdd1"_s);
    QVERIFY(id && name);
    QCOMPARE(id->Value.AsInteger(), 2);
    QCOMPARE(name->Value.AsString(), u"Mt Eden customers"_s);
}

void TReportItemsTest::itemSelectedUnknown_data()
{
    QTest::addColumn<TValue>("id");
    QTest::addColumn<QString>("error");
    QTest::newRow("no such item") << TValue::Int(99) << u"There is no report item 99"_s;
    // A text id is refused and quoted back as given, not run as part of a statement.
    QTest::newRow("not a number") << TValue::Text(u"1 or 1=1"_s)
                                  << u"A report item is named by its id, not '1 or 1=1'"_s;
    // A null id is quoted back as empty quotes.
    QTest::newRow("null") << TValue::Null(TFieldType::Int)
                          << u"A report item is named by its id, not ''"_s;
}

void TReportItemsTest::itemSelectedUnknown()
{
    QFETCH(TValue, id);
    QFETCH(QString, error);
    // ServerErrorOf yields the server's error text, or an empty string when the call succeeds.
    QCOMPARE(ServerErrorOf([&] { FAdmin->RequestCoded(5001, Ids({id}), true); }), error);
}

void TReportItemsTest::itemStructuresStored()
{
    // The first store gives an empty filter structure. The second replaces both texts for item 2,
    // and its apostrophe is kept as given.
    FAdmin->RequestCoded(
        5002, Ids({TValue::Int(2), TValue::Text(u"A\ttext"_s), TValue::Text(QString())}), false);
    FAdmin->RequestCoded(5002,
                         Ids({TValue::Int(2), TValue::Text(u"Master's\ttext"_s),
                              TValue::Text(u"StreetArea\ttext"_s)}),
                         false);
    const TResultSet rows =
        FAdmin->Query({u"select ItemId, MasterStructure, FilterStructure from rbItemStructure"_s});
    QCOMPARE(rows.Rows.size(), 1);
    QCOMPARE(rows.Value(0, u"ItemId"_s).AsInteger(), 2);
    QCOMPARE(rows.Value(0, u"MasterStructure"_s).AsString(), u"Master's\ttext"_s);
    QCOMPARE(rows.Value(0, u"FilterStructure"_s).AsString(), u"StreetArea\ttext"_s);
    // An unknown item gets the same message as with 5001.
    QCOMPARE(ServerErrorOf([&] {
                 FAdmin->RequestCoded(5002, Ids({TValue::Int(42), TValue::Text({})}), false);
             }),
             u"There is no report item 42"_s);
}

void TReportItemsTest::explorerOpenedAcknowledged()
{
    // Sent with an empty body, and acknowledged with no rows affected.
    QCOMPARE(FAdmin->RequestCoded(5006, u""_s).RowsAffected, 0);
}

void TReportItemsTest::mergeData_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("csv");
    // Rows follow the layout's orderBy (KELLY, OBRIEN, SMITH) and each line ends in CRLF. A value
    // holding quotes and a comma is wrapped in double quotes with each inner quote doubled.
    // Apostrophes and ampersands stay bare, and Active -1 becomes True.
    QTest::newRow("every row, quotes doubled")
        << 1 << u"Customers.csv"_s
        << u"CustomerID,CustomerName,StreetArea,Active\r\n"
           "KELLY,Kelly's Cafe,Mt Eden,True\r\n"
           "OBRIEN,\"O'Brien \"\"Couriers\"\", Ltd\",Mt Eden,True\r\n"
           "SMITH,Smith & Sons,City,True\r\n"_s;
    // The file name is the report's name plus .csv. The two saved conditions leave one customer.
    QTest::newRow("saved filters, an apostrophe in the value")
        << 2 << u"Mt Eden customers.csv"_s
        << u"CustomerID,CustomerName,StreetArea,Active\r\n"
           "OBRIEN,\"O'Brien \"\"Couriers\"\", Ltd\",Mt Eden,True\r\n"_s;
}

void TReportItemsTest::mergeData()
{
    QFETCH(int, item);
    QFETCH(QString, fileName);
    QFETCH(QString, csv);
    const TResultSet answer = FAdmin->RequestCoded(5007, Ids({TValue::Int(item)}), false);
    QCOMPARE(answer.Value(0, u"FileName"_s).AsString(), fileName);
    QCOMPARE(Csv(answer), csv);
    // Nothing was changed on the way.
    QCOMPARE(FAdmin->Query({u"select count(*) as N from Customer"_s}).Value(0, u"N"_s).AsInteger(),
             3);
}

void TReportItemsTest::mergeDataFollowsStatementRules_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("error");
    QTest::newRow("security table")
        << 3
        << u"Access to the security table SysUserList is refused; users, groups and rights are "
           "changed through the security functions"_s;
    // The expected text depends on which database the server runs on. Either way the delete does
    // not run, as the count in mergeDataFollowsStatementRules checks.
    QTest::newRow("a statement that writes")
        << 4
        << (FServer.OnPostgres() ? u"syntax error at or near"_s
                                 : u"near \"delete\": syntax error"_s);
    QTest::newRow("a filter on a field the report does not offer")
        << 5
        << u"The report Unknown field cannot be merged: Password is not a field the filters "
           "of this report may use"_s;
    QTest::newRow("a layout that is not JSON")
        << 6 << u"The report Broken cannot be merged: the layout is not a JSON object"_s;
}

void TReportItemsTest::mergeDataFollowsStatementRules()
{
    QFETCH(int, item);
    QFETCH(QString, error);
    const QString shown =
        ServerErrorOf([&] { FAdmin->RequestCoded(5007, Ids({TValue::Int(item)}), false); });
    // Only the start is compared, since the database's message may go on with more detail.
    QVERIFY2(shown.startsWith(error), qPrintable(shown));
    // Three customers remain, so item 4's delete changed nothing.
    QCOMPARE(FAdmin->Query({u"select count(*) as N from Customer"_s}).Value(0, u"N"_s).AsInteger(),
             3);
}

void TReportItemsTest::rights_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("error");
    // %1 takes the action, e.g. "open reports".
    const QString none = u"You do not have the right to %1."_s;
    // An empty error means the request must succeed for that user.
    QTest::newRow("reader opens the explorer") << u"reader"_s << 5006 << QString();
    QTest::newRow("reader selects a report") << u"reader"_s << 5001 << QString();
    QTest::newRow("reader takes merge data") << u"reader"_s << 5007 << QString();
    QTest::newRow("reader stores a structure")
        << u"reader"_s << 1008 << none.arg(u"change the filter structure"_s);
    QTest::newRow("reader stores filters")
        << u"reader"_s << 5002 << none.arg(u"store report filters"_s);
    QTest::newRow("nobody opens the explorer")
        << u"nobody"_s << 5006 << none.arg(u"open reports"_s);
    QTest::newRow("nobody takes merge data")
        << u"nobody"_s << 5007 << none.arg(u"take the merge data of reports"_s);
}

void TReportItemsTest::rights()
{
    QFETCH(QString, user);
    QFETCH(int, code);
    QFETCH(QString, error);
    // Each row logs on anew; the seeded password is the user name plus "-pw".
    auto client = FServer.Connect(user, user + u"-pw"_s);
    // The same three values go with every code: item 1 and two empty texts, enough for 5002's
    // three positions.
    const TParamList params = Ids({TValue::Int(1), TValue::Text({}), TValue::Text({})});
    // As in itemSelectedAnswers, only 5001 is sent with the third argument true.
    QCOMPARE(ServerErrorOf([&] { client->RequestCoded(code, params, code == 5001); }), error);
}

QTEST_GUILESS_MAIN(TReportItemsTest)
#include "tst_report_items.moc"
