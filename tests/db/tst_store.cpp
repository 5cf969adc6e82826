// The store under the server, on SQLite and on PostgreSQL alike: the schema and its versions,
// parameters, typed columns, text compared without regard to case, failures.
#include "server/db/Database.h"
#include "server/db/DbError.h"
#include "server/db/PgDialect.h"
#include "server/db/Statement.h"
#include "server/schema/Schema.h"
#include "tests/fixtures/TestStores.h"

#include <QTest>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {
// A fresh store with the server's schema.
void OpenWithSchema(TDatabase& db, const QString& address)
{
    db.Open(address);
    Schema::Migrate(db);
}

void AddCustomer(TDatabase& db, const QString& id, const QString& name)
{
    TStatement insert(db, u"insert into Customer (CustomerID, CustomerName, Active, DateCreated,"
                          " WeightLimit) values (:id, :name, :active, :created, :limit)"_s);
    insert.Bind(u"id"_s, TValue::Text(id));
    insert.Bind(u"name"_s, TValue::Text(name));
    insert.Bind(u"active"_s, TValue::Bool(true));
    insert.Bind(u"created"_s, TValue::DateTime(46000.5));
    insert.Bind(u"limit"_s, TValue::Float(12.25));
    QCOMPARE(insert.Execute(), 1);
}

QStringList Column(TDatabase& db, const QString& sql)
{
    TStatement select(db, sql);
    QStringList values;
    while (select.Step())
        values.append(select.Text(0));
    return values;
}

int ErrorCode(const std::function<void()>& run)
{
    try {
        run();
    } catch (const TDbError& error) {
        return error.Code();
    }
    return SQLITE_OK;
}
} // namespace

class TestStore : public QObject {
    Q_OBJECT

private slots:
    void rewrite_data();
    void rewrite();
    void secondStatementRefused_data();
    void secondStatementRefused();
    void schemaInPostgresTerms();

    void schemaAndAdministrator_data() { TestStores::AddRows(); }
    void schemaAndAdministrator();
    void typedColumns_data() { TestStores::AddRows(); }
    void typedColumns();
    void tableColumns_data() { TestStores::AddRows(); }
    void tableColumns();
    void parameters_data() { TestStores::AddRows(); }
    void parameters();
    void textWithoutRegardToCase_data() { TestStores::AddRows(); }
    void textWithoutRegardToCase();
    void failedStatementKeepsTheTransaction_data() { TestStores::AddRows(); }
    void failedStatementKeepsTheTransaction();
    void rollbackUndoes_data() { TestStores::AddRows(); }
    void rollbackUndoes();
    void failures_data() { TestStores::AddRows(); }
    void failures();
    void passwordNotInTheAddress();
};

void TestStore::rewrite_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("named twice") << u"select * from t where a = :id or b = :id and c = :x"_s
                                 << u"select * from t where a = $1 or b = $1 and c = $2"_s
                                 << QStringList{u"id"_s, u"x"_s};
    QTest::newRow("positional") << u"insert into t values (?, ?)"_s
                                << u"insert into t values ($1, $2)"_s
                                << QStringList{QString(), QString()};
    QTest::newRow("quoted and commented")
        << u"select ':a', \"b:c\" -- :d ?\n from t /* ? */ where x = :e"_s
        << u"select ':a', \"b:c\" -- :d ?\n from t /* ? */ where x = $1"_s << QStringList{u"e"_s};
    QTest::newRow("cast") << u"select x::text from t where y = :y"_s
                          << u"select x::text from t where y = $1"_s << QStringList{u"y"_s};
    QTest::newRow("doubled quote") << u"select 'it''s :x' where a = ?;  "_s
                                   << u"select 'it''s :x' where a = $1"_s << QStringList{QString()};
}

void TestStore::rewrite()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QFETCH(QStringList, names);
    const TPgStatementText text = PgDialect::Rewrite(sql);
    QCOMPARE(text.Sql, expected);
    QCOMPARE(text.ParameterNames, names);
}

void TestStore::secondStatementRefused_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("two") << u"select 1; drop table Customer"_s;
    QTest::newRow("after a comment") << u"select 1; -- x\n delete from t"_s;
    QTest::newRow("empty") << u"  -- nothing\n"_s;
}

void TestStore::secondStatementRefused()
{
    QFETCH(QString, sql);
    QVERIFY_THROWS_EXCEPTION(TDbError, PgDialect::Rewrite(sql));
}

void TestStore::schemaInPostgresTerms()
{
    QStringList domains;
    const QString sql = PgDialect::Schema(
        u"CREATE TABLE T (A TEXT(10) COLLATE NOCASE NOT NULL PRIMARY KEY, B BIT NOT NULL"
        " DEFAULT 0, C DATETIME, D DOUBLE, E INTEGER, F MEMO TEXT, G BLOB, H SMALLINT,"
        " TextSize INTEGER);\nCREATE INDEX I ON T (A COLLATE NOCASE)"_s,
        &domains);
    QCOMPARE(sql, u"CREATE TABLE T (A \"TEXT(10)\" NOT NULL PRIMARY KEY, B \"BIT\" NOT NULL"
                  " DEFAULT 0, C \"DATETIME\", D double precision, E bigint, F \"MEMO TEXT\","
                  " G bytea, H SMALLINT, TextSize bigint);\nCREATE INDEX I ON T (A)"_s);
    QCOMPARE(domains, (QStringList{u"TEXT(10)"_s, u"BIT"_s, u"DATETIME"_s, u"MEMO TEXT"_s}));
    const auto names = PgDialect::SchemaNames(
        u"-- The Notes\nCREATE TABLE IF NOT EXISTS Jobs (CustomerID TEXT(10), Zones INTEGER,\n"
        " Notes TEXT(20) DEFAULT (1), PRIMARY KEY (CustomerID, Zones));\n"
        "ALTER TABLE Jobs ADD COLUMN DateIn DATETIME"_s);
    QStringList written;
    for (const auto& name : names)
        written.append(name.Table + u'.' + name.Column);
    QCOMPARE(written, (QStringList{u"Jobs.CustomerID"_s, u"Jobs.Zones"_s, u"Jobs.Notes"_s,
                                   u"Jobs.DateIn"_s}));
}

void TestStore::schemaAndAdministrator()
{
    KIVO_SCRATCH_STORE(scratch);
    TDatabase db;
    db.Open(scratch.Address());
    QCOMPARE(Schema::Version(db), 0);
    Schema::Migrate(db);
    QCOMPARE(Schema::Version(db), Schema::CurrentVersion());
    QVERIFY(Schema::HasNoUsers(db));
    Schema::CreateAdministrator(db, u"first"_s);
    Schema::CreateAdministrator(db, u"second"_s); // again: replaces the password
    QCOMPARE(Column(db, u"select UserName from SysUserList"_s), QStringList{u"Admin"_s});
    QCOMPARE(Column(db, u"select count(*) from SysPermission where Name = 'Admin'"_s),
             QStringList{QString::number(Schema::PermissionObjectCount)});
    // Reopened, nothing is done again.
    db.Close();
    db.Open(scratch.Address());
    Schema::Migrate(db);
    QCOMPARE(Schema::Version(db), Schema::CurrentVersion());
    QVERIFY(!Schema::HasNoUsers(db));
}

void TestStore::typedColumns()
{
    KIVO_SCRATCH_STORE(scratch);
    TDatabase db;
    OpenWithSchema(db, scratch.Address());
    AddCustomer(db, u"ACME"_s, u"Acme Ltd"_s);
    TStatement select(db, u"select CustomerID, Active, DateCreated, WeightLimit, ReferenceLocked,"
                          " WeightLimit * 2 as Twice, count(*) over () as Many, ContactName"
                          " from Customer"_s);
    const TResultSet result = select.FetchAll();
    QCOMPARE(result.Columns.size(), 8);
    const QList<TFieldType> types = {TFieldType::Text,  TFieldType::Bool, TFieldType::DateTime,
                                     TFieldType::Float, TFieldType::Bool, TFieldType::Float,
                                     TFieldType::Int,   TFieldType::Text};
    const QStringList names = {u"CustomerID"_s,  u"Active"_s,          u"DateCreated"_s,
                               u"WeightLimit"_s, u"ReferenceLocked"_s, u"Twice"_s,
                               u"Many"_s,        u"ContactName"_s};
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(result.Columns[i].Name, names[i]);
        QCOMPARE(result.Columns[i].Type, types[i]);
    }
    QCOMPARE(result.Columns[0].Width, 10);
    QCOMPARE(result.Columns[7].Width, 50);
    QCOMPARE(result.Rows.size(), 1);
    const TRow& row = result.Rows[0];
    QCOMPARE(row[0], TValue::Text(u"ACME"_s));
    QCOMPARE(row[1], TValue::Bool(true));
    QCOMPARE(row[2], TValue::DateTime(46000.5));
    QCOMPARE(row[3], TValue::Float(12.25));
    QCOMPARE(row[4], TValue::Bool(false));
    QCOMPARE(row[5], TValue::Float(24.5));
    QCOMPARE(row[6], TValue::Int(1));
    QVERIFY(row[7].IsNull());
    // True is stored as Jet's -1.
    QCOMPARE(Column(db, u"select Active from Customer"_s), QStringList{u"-1"_s});
    // Every column of the table by its own name.
    TStatement all(db, u"select * from customer"_s);
    QVERIFY(all.Step());
    QCOMPARE(all.ColumnName(0), u"CustomerID"_s);
    QCOMPARE(all.Column(1).Name, u"CustomerName"_s);
}

void TestStore::tableColumns()
{
    KIVO_SCRATCH_STORE(scratch);
    TDatabase db;
    OpenWithSchema(db, scratch.Address());
    const QList<TStoreColumn> columns = db.Store().Columns(u"SysPermission"_s);
    QCOMPARE(columns.size(), 3);
    QCOMPARE(columns[0].Name, u"Name"_s);
    QCOMPARE(columns[0].Stored.toLower(), u"name"_s);
    QCOMPARE(columns[0].DeclaredType, u"TEXT(50)"_s);
    QVERIFY(columns[0].Key);
    QCOMPARE(columns[1].Name, u"ItemID"_s);
    QCOMPARE(columns[1].DeclaredType, u"INTEGER"_s);
    QVERIFY(columns[1].Key);
    QCOMPARE(columns[2].Name, u"Permission"_s);
    QVERIFY(!columns[2].Key);
    // The stored name is the one a statement quotes.
    TStatement quoted(db, u"select \"%1\" from SysPermission"_s.arg(columns[2].Stored));
    QVERIFY(!quoted.Step());
    QVERIFY(db.Store().Columns(u"NoSuchTable"_s).isEmpty());
}

void TestStore::parameters()
{
    KIVO_SCRATCH_STORE(scratch);
    TDatabase db;
    OpenWithSchema(db, scratch.Address());
    const QByteArray bytes("\x00\x01\xff:?'", 6);
    TStatement insert(
        db, u"insert into rbFilterStructure (Id, Structure, Modified) values (?, ?, ?)"_s);
    QCOMPARE(insert.ParameterCount(), 3);
    insert.Bind(1, TValue::Int(7));
    insert.Bind(2, TValue::Blob(bytes));
    insert.Bind(3, TValue::Null(TFieldType::DateTime));
    QCOMPARE(insert.Execute(), 1);
    insert.Reset();
    insert.Bind(1, TValue::Int(8));
    QCOMPARE(insert.Execute(), 1); // unbound parameters are Null
    TStatement select(db, u"select Id, Structure, Modified from rbFilterStructure where Id = :id"
                          " or Id = :id + 100 order by Id"_s);
    QCOMPARE(select.ParameterCount(), 1);
    QCOMPARE(select.ParameterName(1), u"id"_s);
    select.Bind(u"id"_s, TValue::Int(7));
    const TResultSet result = select.FetchAll();
    QCOMPARE(result.Rows.size(), 1);
    QCOMPARE(result.Rows[0][1], TValue::Blob(bytes));
    QVERIFY(result.Rows[0][2].IsNull());
    QVERIFY_THROWS_EXCEPTION(TDbError, select.Bind(u"nobody"_s, TValue::Int(1)));

    const QString text = u"Zoë's \"route\" — 北"_s;
    AddCustomer(db, u"A1"_s, text);
    TStatement byName(db, u"select CustomerID from Customer where CustomerName = ?"_s);
    byName.Bind(1, TValue::Text(text));
    QVERIFY(byName.Step());
    QCOMPARE(byName.Text(0), u"A1"_s);

    TStatement update(db, u"update Customer set WeightLimit = :w where CustomerID like 'a%'"_s);
    update.Bind(u"w"_s, TValue::Float(0.1 + 0.2));
    QCOMPARE(update.Execute(), 1);
    QCOMPARE(db.Changes(), 1);
    TStatement limit(db, u"select WeightLimit from Customer"_s);
    QVERIFY(limit.Step());
    QCOMPARE(limit.Float(0), 0.1 + 0.2); // every bit of a double
}

void TestStore::textWithoutRegardToCase()
{
    KIVO_SCRATCH_STORE(scratch);
    TDatabase db;
    OpenWithSchema(db, scratch.Address());
    AddCustomer(db, u"bravo"_s, u"b"_s);
    AddCustomer(db, u"Alpha"_s, u"a"_s);
    AddCustomer(db, u"CHARLIE"_s, u"c"_s);
    QCOMPARE(Column(db, u"select CustomerID from Customer order by CustomerID"_s),
             (QStringList{u"Alpha"_s, u"bravo"_s, u"CHARLIE"_s}));
    QCOMPARE(Column(db, u"select CustomerID from Customer where CustomerID = 'ALPHA'"_s),
             QStringList{u"Alpha"_s});
    QCOMPARE(Column(db, u"select CustomerID from Customer where CustomerID like 'c%'"_s),
             QStringList{u"CHARLIE"_s});
    TStatement bound(db, u"select CustomerName from Customer where CustomerID = ?"_s);
    bound.Bind(1, TValue::Text(u"BRAVO"_s));
    QVERIFY(bound.Step());
    QCOMPARE(bound.Text(0), u"b"_s);
    // A key that differs only in case is the same key.
    const int code = ErrorCode([&] { AddCustomer(db, u"ALPHA"_s, u"again"_s); });
    QCOMPARE(code & 0xff, SQLITE_CONSTRAINT);
}

void TestStore::failedStatementKeepsTheTransaction()
{
    KIVO_SCRATCH_STORE(scratch);
    TDatabase db;
    OpenWithSchema(db, scratch.Address());
    {
        TTransaction transaction(db);
        QVERIFY(db.InTransaction());
        AddCustomer(db, u"ONE"_s, u"1"_s);
        QCOMPARE(ErrorCode([&] { AddCustomer(db, u"one"_s, u"dup"_s); }) & 0xff, SQLITE_CONSTRAINT);
        QVERIFY_THROWS_EXCEPTION(TDbError, TStatement(db, u"select * from NoSuchTable"_s).Step());
        AddCustomer(db, u"TWO"_s, u"2"_s);
        transaction.Commit();
    }
    QVERIFY(!db.InTransaction());
    QCOMPARE(Column(db, u"select CustomerID from Customer order by CustomerID"_s),
             (QStringList{u"ONE"_s, u"TWO"_s}));
}

void TestStore::rollbackUndoes()
{
    KIVO_SCRATCH_STORE(scratch);
    TDatabase db;
    OpenWithSchema(db, scratch.Address());
    {
        TTransaction transaction(db);
        AddCustomer(db, u"GONE"_s, u"x"_s);
    }
    QVERIFY(!db.InTransaction());
    QCOMPARE(Column(db, u"select count(*) from Customer"_s), QStringList{u"0"_s});
}

void TestStore::failures()
{
    KIVO_SCRATCH_STORE(scratch);
    TDatabase db;
    OpenWithSchema(db, scratch.Address());
    QVERIFY_THROWS_EXCEPTION(TDbError, TStatement(db, u"select * from NoSuchTable"_s).Step());
    QVERIFY_THROWS_EXCEPTION(TDbError, TStatement(db, u"selec 1"_s).Step());
    try {
        TStatement(db, u"select 1; delete from Customer"_s).Step();
        QFAIL("a second statement ran");
    } catch (const TDbError& error) {
        QCOMPARE(error.Message(), u"Characters found after end of SQL statement."_s);
    }
    // Nothing half done: the store still answers.
    QCOMPARE(Column(db, u"select count(*) from SysUserList"_s), QStringList{u"0"_s});
}

void TestStore::passwordNotInTheAddress()
{
    TDatabase db;
    for (const QString& address : {u"postgresql://kivo:secret@127.0.0.1:1/kivo"_s,
                                   u"postgresql://kivo@127.0.0.1:1/kivo?password=secret"_s}) {
        try {
            db.Open(address);
            QFAIL("opened");
        } catch (const TDbError& error) {
            QVERIFY2(!error.Message().contains(u"secret"_s), qPrintable(error.Message()));
            QVERIFY2(error.Message().contains(u"PGPASSWORD"_s), qPrintable(error.Message()));
        }
    }
    QVERIFY_THROWS_EXCEPTION(TDbError, db.Open(u"postgresql://kivo@127.0.0.1:1/kivo"_s));
}

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
