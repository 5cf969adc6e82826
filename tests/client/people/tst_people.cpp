// The customer and driver records: every column loaded and saved, rows that are missing or
// hold Nulls, new records, numbering and audit stamps, against a real kivo-server.
#include "client/data/SqlQuote.h"
#include "client/people/BaseCustomer.h"
#include "client/people/BaseDriver.h"
#include "server/db/Database.h"
#include "tests/client/data/AdminLogOn.h"
#include "tests/fixtures/ScriptedPrompts.h"
#include "tests/fixtures/TestServer.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// User name handed to every record through its context; auditStamps expects it in WhoCreated of a
// new customer.
const QString Who = u"Dispatcher Dan"_s;

using TGetter = std::function<QVariant(TPerson&)>;
using TSetter = std::function<void(TPerson&, const QVariant&)>;

// How a test reaches one member of a record, by the column it maps to.
struct TMember {
    // Returns the member wrapped in a QVariant of the member's own type, so the tests' == checks
    // compare it with the Stored and Edited values as typed.
    TGetter Get;
    // Converts the QVariant with value<T>() before assigning, so an empty QString() clears a text
    // member.
    TSetter Set;
};

// TValueType is deduced from the member pointer. For ID, both arguments are given so that TRecord
// is the concrete record type rather than one deduced from the pointer's type.
template <class TRecord, class TValueType>
TMember Member(TValueType TRecord::*member)
{
    return {[member](TPerson& person) {
                // Precondition: the person must really be a TRecord, that is, made by the same
                // kind's Make; the cast is not checked.
                return QVariant::fromValue(static_cast<TRecord&>(person).*member);
            },
            [member](TPerson& person, const QVariant& value) {
                static_cast<TRecord&>(person).*member = value.value<TValueType>();
            }};
}

// One kind of person: its table, how to make one and its columns with two sets of values,
// one stored by the fixture and one that tests save. Empty text stands for Null.
struct TKind {
    // Name of the table, compared with TableName and used in every hand-written query.
    QString Table;
    // The single key column; constructors are expected to list exactly this one in KeyFields.
    QString Key;
    std::function<std::unique_ptr<TPerson>(TRecordContext)> Make;
    // Keeps the schema's column names beside the members, in a fixed order, so tests can loop over
    // every member of either kind the same way.
    QList<std::pair<QString, TMember>> Columns;
    // Inserted into the server by AddRecords. Every value is non-empty, so EmptyLike on it always
    // yields the member's own type.
    QVariantMap Stored;
    // Never inserted up front; saveWritesEveryColumn writes it both as a new row and over the
    // stored one.
    QVariantMap Edited;
};

const TKind& CustomerKind()
{
    using C = TBaseCustomer;
    // Built once on first call and returned by reference, so the kind stays valid for the whole
    // run.
    static const TKind kind{
        u"Customer"_s,
        u"CustomerID"_s,
        [](TRecordContext context) { return std::make_unique<C>(std::move(context)); },
        {{u"CustomerID"_s, Member<C, QString>(&C::ID)},
         {u"CustomerName"_s, Member<C>(&C::CustomerName)},
         {u"LinkName"_s, Member<C>(&C::LinkName)},
         {u"ContactName"_s, Member<C>(&C::ContactName)},
         {u"ContactTitle"_s, Member<C>(&C::ContactTitle)},
         {u"Phone"_s, Member<C>(&C::Phone)},
         {u"Fax"_s, Member<C>(&C::Fax)},
         {u"Email"_s, Member<C>(&C::Email)},
         {u"StreetAddress1"_s, Member<C>(&C::StreetAddress1)},
         {u"StreetAddress2"_s, Member<C>(&C::StreetAddress2)},
         {u"StreetArea"_s, Member<C>(&C::StreetArea)},
         {u"BillAddress1"_s, Member<C>(&C::BillAddress1)},
         {u"BillAddress2"_s, Member<C>(&C::BillAddress2)},
         {u"BillArea"_s, Member<C>(&C::BillArea)},
         {u"WeightCharge"_s, Member<C>(&C::WeightCharge)},
         {u"WeightLimit"_s, Member<C>(&C::WeightLimit)},
         {u"ZoneRate"_s, Member<C>(&C::ZoneRate)},
         {u"ZoneRedemption"_s, Member<C>(&C::ZoneRedemption)},
         {u"ReferenceLocked"_s, Member<C>(&C::ReferenceLocked)},
         {u"Active"_s, Member<C>(&C::Active)}},
        {{u"CustomerID"_s, u"O'Brien"_s},
         {u"CustomerName"_s, u"O'Brien Legal"_s},
         {u"LinkName"_s, u"OBRIEN"_s},
         {u"ContactName"_s, u"Pat O'Brien"_s},
         {u"ContactTitle"_s, u"Partner"_s},
         {u"Phone"_s, u"09 555 0101"_s},
         {u"Fax"_s, u"09 555 0102"_s},
         {u"Email"_s, u"pat@obrien.example"_s},
         {u"StreetAddress1"_s, u"1 Queen St"_s},
         {u"StreetAddress2"_s, u"Level 2"_s},
         {u"StreetArea"_s, u"City"_s},
         {u"BillAddress1"_s, u"PO Box 7"_s},
         {u"BillAddress2"_s, u"Shortland St"_s},
         {u"BillArea"_s, u"Newmarket"_s},
         {u"WeightCharge"_s, 3.25},
         {u"WeightLimit"_s, 12.5},
         {u"ZoneRate"_s, 7.5},
         {u"ZoneRedemption"_s, 4.75},
         {u"ReferenceLocked"_s, true},
         {u"Active"_s, true}},
        {{u"CustomerID"_s, u"D'Arcy"_s},
         {u"CustomerName"_s, u"D'Arcy & Sons"_s},
         {u"LinkName"_s, u"DARCY"_s},
         {u"ContactName"_s, u"Jo D'Arcy"_s},
         {u"ContactTitle"_s, QString()},
         {u"Phone"_s, u"07 555 0201"_s},
         {u"Fax"_s, QString()},
         {u"Email"_s, u"jo@darcy.example"_s},
         {u"StreetAddress1"_s, u"4 High St"_s},
         {u"StreetAddress2"_s, QString()},
         {u"StreetArea"_s, u"Newmarket"_s},
         {u"BillAddress1"_s, u"4 High St"_s},
         {u"BillAddress2"_s, QString()},
         {u"BillArea"_s, u"Newmarket"_s},
         {u"WeightCharge"_s, 1.5},
         {u"WeightLimit"_s, 25.0},
         {u"ZoneRate"_s, 6.0},
         {u"ZoneRedemption"_s, 0.0},
         {u"ReferenceLocked"_s, false},
         {u"Active"_s, true}}};
    // The doubles in both sets are exact in binary (3.25, 12.5, 0.0 and so on), so equality still
    // holds after a round trip through the server.
    return kind;
}

const TKind& DriverKind()
{
    using D = TBaseDriver;
    static const TKind kind{
        u"Driver"_s,
        u"DriverID"_s,
        [](TRecordContext context) { return std::make_unique<D>(std::move(context)); },
        {{u"DriverID"_s, Member<D, QString>(&D::ID)},
         {u"FirstName"_s, Member<D>(&D::FirstName)},
         {u"LastName"_s, Member<D>(&D::LastName)},
         {u"Phone"_s, Member<D>(&D::Phone)},
         {u"PagerNumber"_s, Member<D>(&D::PagerNumber)},
         {u"Mobile"_s, Member<D>(&D::Mobile)},
         {u"GSTNumber"_s, Member<D>(&D::GSTNumber)},
         {u"Email"_s, Member<D>(&D::Email)},
         {u"Domain"_s, Member<D>(&D::Domain)},
         {u"StreetAddress1"_s, Member<D>(&D::StreetAddress1)},
         {u"StreetAddress2"_s, Member<D>(&D::StreetAddress2)},
         {u"StreetArea"_s, Member<D>(&D::StreetArea)},
         {u"CompanyDriver"_s, Member<D>(&D::CompanyDriver)},
         {u"Active"_s, Member<D>(&D::Active)}},
        {{u"DriverID"_s, u"O'Neill"_s},
         {u"FirstName"_s, u"Sean"_s},
         {u"LastName"_s, u"O'Neill"_s},
         {u"Phone"_s, u"09 555 0301"_s},
         {u"PagerNumber"_s, u"026 1234"_s},
         {u"Mobile"_s, u"021 555 0302"_s},
         {u"GSTNumber"_s, u"12-345-678"_s},
         {u"Email"_s, u"sean@oneill.example"_s},
         {u"Domain"_s, u"KIVO"_s},
         {u"StreetAddress1"_s, u"9 Dock Rd"_s},
         {u"StreetAddress2"_s, u"Flat 3"_s},
         {u"StreetArea"_s, u"Onehunga"_s},
         {u"CompanyDriver"_s, true},
         {u"Active"_s, true}},
        {{u"DriverID"_s, u"D'Cruz"_s},
         {u"FirstName"_s, u"Ana"_s},
         {u"LastName"_s, u"D'Cruz"_s},
         {u"Phone"_s, QString()},
         {u"PagerNumber"_s, QString()},
         {u"Mobile"_s, u"022 555 0401"_s},
         {u"GSTNumber"_s, u"98-765-432"_s},
         {u"Email"_s, QString()},
         {u"Domain"_s, u"KIVO"_s},
         {u"StreetAddress1"_s, u"2 Bay Rd"_s},
         {u"StreetAddress2"_s, QString()},
         {u"StreetArea"_s, u"City"_s},
         {u"CompanyDriver"_s, false},
         {u"Active"_s, true}}};
    return kind;
}

const TKind& KindNamed(const QString& table)
{
    // Any name other than "Driver" gives the customer kind.
    return table == u"Driver"_s ? DriverKind() : CustomerKind();
}

QString SqlValue(const QVariant& value)
{
    // Flags go in as 1 or 0.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? u"1"_s : u"0"_s;
    // QString::number uses six significant digits by default, which is enough for every double
    // here; for example, 3.25 gives "3.25".
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble());
    // Empty text becomes the literal NULL; other text goes through QuotedSql, so the apostrophes
    // in the ids end up inside a quoted literal.
    return value.toString().isEmpty() ? u"NULL"_s : QuotedSql(value.toString());
}

// A QVariantMap iterates in key order, and both lists grow in the same loop, so column i always
// lines up with value i. For example, {Active: true, CustomerID: "3"} gives "insert into Customer
// (Active, CustomerID) values (1, '3');".
QString InsertSql(const QString& table, const QVariantMap& values)
{
    QStringList columns;
    QStringList sqlValues;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns << it.key();
        sqlValues << SqlValue(it.value());
    }
    return u"insert into %1 (%2) values (%3);"_s.arg(table, columns.join(u", "_s),
                                                     sqlValues.join(u", "_s));
}

// The empty value of a member: empty text, 0 or false.
QVariant EmptyLike(const QVariant& value)
{
    // QVariant(metaType) holds that type's default value.
    return QVariant(value.metaType());
}

// A full customer O'Brien and driver O'Neill; customers 3 and 8 and drivers 1 to 8 with
// Nulls in every column but the key and a name (a Null flag is refused by the schema).
void AddRecords(TDatabase& db)
{
    // Only the Stored maps are inserted. Customers 3 and 8 and drivers 1 to 8 make 8 the largest
    // numeric id in both tables, and id 8 is the one saveFailureIsShown collides with.
    QString sql = InsertSql(u"Customer"_s, CustomerKind().Stored) +
                  InsertSql(u"Driver"_s, DriverKind().Stored) +
                  u"insert into Customer (CustomerID, CustomerName) values ('3', 'Three'),"
                  " ('8', 'Eight');"_s;
    // arg(int) writes the plain number, so the ids are '1' to '8'.
    for (int driver = 1; driver <= 8; ++driver)
        sql += u"insert into Driver (DriverID, FirstName) values ('%1', 'Driver');"_s.arg(driver);
    // Run as one script; initTestCase hands this function to Prepare before the server starts.
    db.ExecScript(sql);
}

} // namespace

// Shares one server and one admin connection across every slot and data row, so rows a test adds
// either stay for later tests or are deleted by it.
class TestPeople : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void constructorsSetTableAndKey_data();
    void constructorsSetTableAndKey();
    void loadReadsEveryColumn_data();
    void loadReadsEveryColumn();
    void loadOfEmptyColumns_data();
    void loadOfEmptyColumns();
    void loadFailureKeepsMembers_data();
    void loadFailureKeepsMembers();
    // QtTest runs slots in declaration order. The load tests above need the Stored rows, which
    // this one overwrites with the Edited values.
    void saveWritesEveryColumn_data();
    void saveWritesEveryColumn();
    void newRecordClears_data();
    void newRecordClears();
    void newIdsAreNumbered_data();
    void newIdsAreNumbered();
    void auditStamps_data();
    void auditStamps();
    void saveFailureIsShown_data();
    void saveFailureIsShown();

private:
    void AddKindRows();
    std::unique_ptr<TPerson> Make(const TKind& kind);
    TRow RowOf(const TKind& kind, const QString& id, const QStringList& columns);
    void Delete(const TKind& kind, const QStringList& ids);

    TTestServer FServer;
    TDBConnection FConnection;
    // Recreated for every data row, so Shown() only ever holds the prompts of the current row.
    std::unique_ptr<TScriptedPrompts> FPrompts;
};

void TestPeople::initTestCase()
{
    FServer.Prepare(AddRecords);
    // On failure, the server's log becomes the message.
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
    // Every query in the file runs over this one admin log-on.
    QVERIFY(LogOnAdmin(FConnection, FServer));
}

void TestPeople::init()
{
    // Each row starts with no expected or shown prompts.
    FPrompts = std::make_unique<TScriptedPrompts>();
}

void TestPeople::cleanup()
{
    FPrompts.reset();
}

void TestPeople::AddKindRows()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("customer") << u"Customer"_s;
    QTest::newRow("driver") << u"Driver"_s;
}

std::unique_ptr<TPerson> TestPeople::Make(const TKind& kind)
{
    // The context carries the current row's prompts and a callback yielding Who; the callback is
    // what auditStamps later finds in WhoCreated.
    auto person = kind.Make(TRecordContext{*FPrompts, [] { return Who; }});
    // constructorsSetTableAndKey checks that the record's query ends up on this connection.
    person->SetConnection(&FConnection);
    return person;
}

TRow TestPeople::RowOf(const TKind& kind, const QString& id, const QStringList& columns)
{
    TDBQuery query(&FConnection);
    // The id is bound as a parameter, not spliced in, so an id holding an apostrophe matches as
    // written.
    query.SetSql({u"select %1 from %2"_s.arg(columns.join(u", "_s), kind.Table),
                  u"where %1=:ID"_s.arg(kind.Key)});
    query.ParamByName(u"ID"_s).SetAsString(id);
    query.Open();
    // Gives an empty TRow when no row matches; otherwise, the values come in the order of the
    // columns asked for.
    return query.IsEmpty() ? TRow() : query.Row(0);
}

void TestPeople::Delete(const TKind& kind, const QStringList& ids)
{
    for (const QString& id : ids) {
        TDBQuery query(&FConnection);
        // One delete per id, each bound as a parameter like RowOf.
        query.SetSql({u"delete from %1 where %2=:ID"_s.arg(kind.Table, kind.Key)});
        query.ParamByName(u"ID"_s).SetAsString(id);
        query.ExecSql();
    }
}

void TestPeople::constructorsSetTableAndKey_data()
{
    AddKindRows();
}

void TestPeople::constructorsSetTableAndKey()
{
    QFETCH(QString, table);
    const TKind& kind = KindNamed(table);
    const auto person = Make(kind);
    QCOMPARE(person->TableName, kind.Table);
    QCOMPARE(person->KeyFields, QStringList{kind.Key});
    // A fresh record has one key value, an empty string, matching the single key field.
    QCOMPARE(person->KeyValues, QStringList{QString()});
    QCOMPARE(person->Mode, TRecordMode::Unchanged);
    QCOMPARE(person->Query.Connection(), &FConnection);
}

void TestPeople::loadReadsEveryColumn_data()
{
    AddKindRows();
}

// The ids hold a quote, which the key doubles.
void TestPeople::loadReadsEveryColumn()
{
    QFETCH(QString, table);
    const TKind& kind = KindNamed(table);
    const auto person = Make(kind);
    // The key member is taken from Stored, so it holds an apostrophe.
    person->ID = kind.Stored.value(kind.Key).toString();
    QVERIFY(person->Load());
    for (const auto& [column, member] : kind.Columns)
        QVERIFY2(member.Get(*person) == kind.Stored.value(column), qPrintable(column));
    // Unlike RowOf, Load is expected to splice the key into its SQL as a QuotedSql literal, giving
    // exactly one line.
    QCOMPARE(person->Query.Sql(), QStringList{u"select * from %1 where %2=%3"_s.arg(
                                      kind.Table, kind.Key, QuotedSql(person->ID))});
    QVERIFY(FPrompts->Shown().isEmpty());
}

void TestPeople::loadOfEmptyColumns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("nameColumn");
    // An empty name marks a row that does not exist; "NOSUCH" is in neither table.
    QTest::newRow("customer, no row")
        << u"Customer"_s << u"NOSUCH"_s << QString() << u"CustomerName"_s;
    QTest::newRow("customer, Nulls") << u"Customer"_s << u"3"_s << u"Three"_s << u"CustomerName"_s;
    QTest::newRow("driver, no row") << u"Driver"_s << u"NOSUCH"_s << QString() << u"FirstName"_s;
    // Driver 2 holds only its key and FirstName; every other column is Null.
    QTest::newRow("driver, Nulls") << u"Driver"_s << u"2"_s << u"Driver"_s << u"FirstName"_s;
}

// Whatever the record held before, a missing row or Null columns read as empty, 0 or
// false; a missing row empties the id too.
void TestPeople::loadOfEmptyColumns()
{
    QFETCH(QString, table);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, nameColumn);
    const TKind& kind = KindNamed(table);
    const auto person = Make(kind);
    // Start from the full Stored values, so any member that Load leaves alone shows up as a
    // mismatch.
    for (const auto& [column, member] : kind.Columns)
        member.Set(*person, kind.Stored.value(column));
    person->ID = id;
    QVERIFY(person->Load());
    for (const auto& [column, member] : kind.Columns) {
        QVariant expected = EmptyLike(kind.Stored.value(column));
        // When the row exists, the key keeps the id asked for; for a missing row, it falls through
        // to EmptyLike and must read empty. For example, customer 3 reads CustomerID "3",
        // CustomerName "Three", WeightCharge 0.0, Active false, and empty text elsewhere.
        if (column == kind.Key && !name.isEmpty())
            expected = id;
        if (column == nameColumn)
            expected = name;
        QVERIFY2(member.Get(*person) == expected, qPrintable(column));
    }
    QVERIFY(FPrompts->Shown().isEmpty());
}

void TestPeople::loadFailureKeepsMembers_data()
{
    AddKindRows();
}

void TestPeople::loadFailureKeepsMembers()
{
    QFETCH(QString, table);
    const TKind& kind = KindNamed(table);
    const auto person = Make(kind);
    for (const auto& [column, member] : kind.Columns)
        member.Set(*person, kind.Edited.value(column));
    // No such table exists on the server, so the select is refused and Load fails.
    person->TableName = u"NoSuchTable"_s;
    // Expect is set before the call so that the scripted prompts answer the error Load raises.
    FPrompts->Expect(TPromptKind::Error);
    QVERIFY(!person->Load());
    QVERIFY(!FPrompts->Shown().constFirst().Text.isEmpty());
    // The Edited values survive the failed Load untouched.
    for (const auto& [column, member] : kind.Columns)
        QVERIFY2(member.Get(*person) == kind.Edited.value(column), qPrintable(column));
}

void TestPeople::saveWritesEveryColumn_data()
{
    AddKindRows();
}

// Written as a new row, then the stored one is edited into the same values under its own
// key; both read back column by column, empty text as Null.
void TestPeople::saveWritesEveryColumn()
{
    QFETCH(QString, table);
    const TKind& kind = KindNamed(table);
    const QString storedId = kind.Stored.value(kind.Key).toString();
    // The first pass inserts the Edited row under its own key, D'Arcy or D'Cruz; the second
    // overwrites the Stored row under its own key.
    for (const bool isNew : {true, false}) {
        const auto person = Make(kind);
        // Called before the members are set, since NewRecord empties texts and would wipe the
        // Edited values.
        if (isNew)
            person->NewRecord();
        for (const auto& [column, member] : kind.Columns)
            member.Set(*person, kind.Edited.value(column));
        // Set after the loop, because the loop also writes the Edited key into ID.
        if (!isNew)
            person->ID = storedId;
        QVERIFY(person->Save());
        QCOMPARE(person->Mode, TRecordMode::Unchanged);

        // keys() is sorted, so RowOf returns the columns in this same order and row.at(i) belongs
        // to columns[i].
        const QStringList columns = kind.Edited.keys();
        const TRow row = RowOf(kind, person->ID, columns);
        QCOMPARE(row.size(), columns.size());
        for (int i = 0; i < columns.size(); ++i) {
            QVariant expected = kind.Edited.value(columns[i]);
            // The key is compared with the id actually saved: the Edited key in the first pass,
            // storedId in the second.
            if (columns[i] == kind.Key)
                expected = person->ID;
            const TValue& value = row.at(i);
            // Only empty text may be Null. A 0.0 or false must arrive as a value, for example
            // ZoneRedemption 0.0 in the customer's Edited set.
            const bool emptyText =
                expected.typeId() == QMetaType::QString && expected.toString().isEmpty();
            QVERIFY2(emptyText == value.IsNull(), qPrintable(columns[i]));
            // The server value is read back in the expected value's own type, so the QVariant
            // comparison is like for like.
            const QVariant stored = expected.typeId() == QMetaType::Bool ? QVariant(value.AsBool())
                                    : expected.typeId() == QMetaType::Double
                                        ? QVariant(value.AsFloat())
                                        : QVariant(value.AsString());
            QVERIFY2(stored == expected, qPrintable(columns[i]));
        }

        // A second record loaded from the server must match the saved one member by member.
        const auto reloaded = Make(kind);
        reloaded->ID = person->ID;
        QVERIFY(reloaded->Load());
        for (const auto& [column, member] : kind.Columns)
            QVERIFY2(member.Get(*reloaded) == member.Get(*person), qPrintable(column));
    }
    QVERIFY(FPrompts->Shown().isEmpty());
}

void TestPeople::newRecordClears_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("flags");
    QTest::newRow("customer, flags set") << u"Customer"_s << true;
    QTest::newRow("customer, flags clear") << u"Customer"_s << false;
    QTest::newRow("driver, flags set") << u"Driver"_s << true;
    QTest::newRow("driver, flags clear") << u"Driver"_s << false;
}

// Texts and numbers are emptied; a customer's flags stay, a driver becomes active and keeps
// CompanyDriver.
void TestPeople::newRecordClears()
{
    QFETCH(QString, table);
    QFETCH(bool, flags);
    const TKind& kind = KindNamed(table);
    const auto person = Make(kind);
    for (const auto& [column, member] : kind.Columns) {
        const QVariant stored = kind.Stored.value(column);
        // Every flag is forced to the row's value, so both true and false are checked as starting
        // states.
        member.Set(*person, stored.typeId() == QMetaType::Bool ? QVariant(flags) : stored);
    }
    person->NewRecord();
    QCOMPARE(person->Mode, TRecordMode::New);
    for (const auto& [column, member] : kind.Columns) {
        QVariant expected = EmptyLike(kind.Stored.value(column));
        if (expected.typeId() == QMetaType::Bool)
            expected = (table == u"Driver"_s && column == u"Active"_s) || flags;
        QVERIFY2(member.Get(*person) == expected, qPrintable(column));
    }
}

void TestPeople::newIdsAreNumbered_data()
{
    AddKindRows();
}

// The largest numeric id is 8; "10" follows "9" although "9" sorts above it as text, and
// the ids that are not numbers do not count.
void TestPeople::newIdsAreNumbered()
{
    QFETCH(QString, table);
    const TKind& kind = KindNamed(table);
    // Two saves in a row: the first takes 9, and the second sees 9 as the largest and takes 10.
    for (const QString& expected : {u"9"_s, u"10"_s}) {
        const auto person = Make(kind);
        person->NewRecord();
        // The ID is left empty after NewRecord, so Save has to pick the number itself.
        QVERIFY(person->Save());
        QCOMPARE(person->ID, expected);
        QCOMPARE(person->KeyValues, QStringList{expected});
        QCOMPARE(RowOf(kind, expected, {kind.Key}).value(0).AsString(), expected);
    }
    // Removes both rows, so 8 is again the largest number for later tests.
    Delete(kind, {u"9"_s, u"10"_s});
    QVERIFY(FPrompts->Shown().isEmpty());
}

void TestPeople::auditStamps_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("stamped");
    QTest::newRow("customer") << u"Customer"_s << true;
    QTest::newRow("driver") << u"Driver"_s << false;
}

// A new customer gets created stamps, a saved one the modified date; drivers get none.
void TestPeople::auditStamps()
{
    QFETCH(QString, table);
    QFETCH(bool, stamped);
    const TKind& kind = KindNamed(table);
    // The order fixes the indexes: 0 and 1 are the created stamps, 2 and 3 the modified ones.
    const QStringList audit = {u"DateCreated"_s, u"WhoCreated"_s, u"DateModified"_s,
                               u"WhoModified"_s};
    const auto person = Make(kind);
    person->NewRecord();
    // Set after NewRecord, which would otherwise clear it; a text id also keeps the numbered ids
    // out of the way.
    person->ID = u"AUDIT"_s;
    QVERIFY(person->Save());
    const TRow created = RowOf(kind, u"AUDIT"_s, audit);
    QCOMPARE(created.size(), 4);
    // For a driver, every stamp stays Null; AsString on a Null reads as empty.
    QCOMPARE(created.at(0).IsNull(), !stamped);
    QCOMPARE(created.at(1).AsString(), stamped ? Who : QString());
    QVERIFY(created.at(2).IsNull());

    // Forcing Changed makes the second Save update the AUDIT row instead of inserting it again.
    person->Mode = TRecordMode::Changed;
    QVERIFY(person->Save());
    const TRow modified = RowOf(kind, u"AUDIT"_s, audit);
    // The created stamps must not move on an update; the date is compared as a float.
    QCOMPARE(modified.at(0).AsFloat(), created.at(0).AsFloat());
    QCOMPARE(modified.at(1).AsString(), created.at(1).AsString());
    QCOMPARE(modified.at(2).IsNull(), !stamped);
    // Even a customer gets no WhoModified, only DateModified.
    QVERIFY(modified.at(3).IsNull());
    Delete(kind, {u"AUDIT"_s});
    QVERIFY(FPrompts->Shown().isEmpty());
}

void TestPeople::saveFailureIsShown_data()
{
    AddKindRows();
}

// A new person under a taken id: the server's refusal is shown and the record stays new.
void TestPeople::saveFailureIsShown()
{
    QFETCH(QString, table);
    const TKind& kind = KindNamed(table);
    const auto person = Make(kind);
    person->NewRecord();
    // Id 8 already exists in both tables from AddRecords, so the insert is refused.
    person->ID = u"8"_s;
    FPrompts->Expect(TPromptKind::Error);
    QVERIFY(!person->Save());
    // Mode stays New, so a retry with another id would still insert.
    QCOMPARE(person->Mode, TRecordMode::New);
    QVERIFY(!FPrompts->Shown().constFirst().Text.isEmpty());
}

QTEST_MAIN(TestPeople)
#include "tst_people.moc"
