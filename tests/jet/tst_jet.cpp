/*
 * Runs Jet query text through TranslateJet and checks the outcome by its effects rather than by
 * the produced SQLite text. Value rows run each query against a small test database once per store
 * and compare one cell of the first result row. Other slots check, from the translated statement
 * alone, the collected parameter names, the tables read, the statement kind and the SQL after
 * table names are swapped for their sources. Error slots expect a TJetError from translation or a
 * TDbError from running. Each `_data` slot declares its columns before adding rows, and the values
 * streamed into each row must follow that column order.
 */
#include "server/db/DbError.h"
#include "server/db/Statement.h"
#include "server/jet/JetTranslator.h"
#include "tests/jet/JetTestDatabase.h"

#include <QTest>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

// Registering TKind with the meta-type system is what lets tables_data use it as a QTest column
// type and tables() QFETCH it.
Q_DECLARE_METATYPE(TJetStatement::TKind)

// Jet text translated and run against a small database; the tests look at the values that
// come back rather than at the SQLite text.
class TJetTranslatorTest : public QObject {
    Q_OBJECT

private slots:
    void values_data();
    void values();
    void parameters_data();
    void parameters();
    void tables_data();
    void tables();
    void readsGoToTheirSources_data();
    void readsGoToTheirSources();
    void errors_data();
    void errors();
    void failuresWhileRunning_data();
    void failuresWhileRunning();
    void clashingColumnsKeepTheirNames();
    void numberedMaxSkipsOtherIds();

private:
    // Each row once per store.
    static void Row(const char* name, const QString& jet, const QVariant& expected,
                    const QString& column = {})
    {
        // Each call adds two rows, named "sqlite/<name>" and "postgres/<name>". The streamed order
        // (store, jet, column, expected) must match the addColumn order in values_data, which is
        // why column is streamed before expected even though it comes last in the parameter list.
        for (const char* store : {"sqlite", "postgres"})
            QTest::addRow("%s/%s", store, name)
                << QString::fromLatin1(store) << jet << column << expected;
    }
};

void TJetTranslatorTest::values_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("column");    // empty: the first column
    QTest::addColumn<QVariant>("expected"); // invalid: Null

    // A default-constructed QVariant is invalid, which the expected column reads as Null.
    const QVariant null;
    // Strings
    Row("apostrophe in value", u"select CustomerName from Customer where CustomerID='OBRIEN'"_s,
        u"O'Brien & Sons"_s);
    // Inside a single-quoted literal, two apostrophes stand for one, so the literal matches the
    // stored "O'Brien & Sons".
    Row("doubled quote in literal",
        u"select CustomerID from Customer where CustomerName='O''Brien & Sons'"_s, u"OBRIEN"_s);
    // In a double-quoted literal, "" stands for one quote: "it's ""x""" is it's "x", and & appends
    // 'y' to give it's "x"y.
    Row("double-quoted literal", u"select \"it's \"\"x\"\"\" & 'y'"_s, u"it's \"x\"y"_s);
    // Lowercase 'acme' still finds the row whose ID is ACME, so the expected value is the stored
    // spelling.
    Row("text compares without case", u"select CustomerID from Customer where CustomerID='acme'"_s,
        u"ACME"_s);
    // Concatenation
    Row("null operand of &", u"select FirstName & ' ' & LastName from Driver where DriverID='10'"_s,
        u"Bob "_s);
    // & treats a Null operand as empty text, so the result is just "x"; only when every operand is
    // Null is the result Null.
    Row("null operand first", u"select Null & 'x'"_s, u"x"_s);
    Row("all operands null", u"select Null & Null"_s, null);
    // + binds tighter than &: JobRef + 1 is 7 + 1 = 8, then 'ACME' & 8 gives ACME8.
    Row("& below +", u"select CustomerID & JobRef + 1 from DispatchesToday where JobRef=7"_s,
        u"ACME8"_s);
    // 2 * 3 is evaluated first, giving 'n' & 6 = n6.
    Row("& below *", u"select 'n' & 2 * 3"_s, u"n6"_s);
    // The comparison binds looser than &, so (CustomerID & 'x') = 'ACMEx' matches exactly one
    // customer.
    Row("& above comparison", u"select count(*) from Customer where CustomerID & 'x' = 'ACMEx'"_s,
        1);
    // Not applies to the whole comparison, leaving the other two of the three customers.
    Row("& above Not", u"select count(*) from Customer where not CustomerID & 'x' = 'ACMEx'"_s, 2);
    Row("& inside a function call", u"select UCase('a' & 'b')"_s, u"AB"_s);
    Row("& in a subquery",
        u"select (select FirstName & '-' & LastName from Driver where DriverID='9')"_s,
        u"Ann-Smith"_s);
    // A whole-valued float concatenates without a decimal part: 8.0 gives "8", and a stored Charge
    // of 4 gives "n4".
    Row("whole float as whole number", u"select 'n' & 8.0"_s, u"n8"_s);
    Row("whole float column", u"select 'n' & Charge from DispatchesOld where JobRef=1"_s, u"n4"_s);
    Row("fraction", u"select 'n' & 2.5"_s, u"n2.5"_s);
    // Large numbers concatenate in exponent form, 1e20 becoming "1E+20".
    Row("large number", u"select 'n' & 1e20"_s, u"n1E+20"_s);
    // True and False
    Row("True is -1", u"select True"_s, -1);
    // Because True is -1, 5 - True is 5 - (-1) = 6.
    Row("5-True stays arithmetic", u"select 5-True"_s, 6);
    Row("Active=True", u"select count(*) from Customer where Active=True"_s, 2);
    Row("Active=False", u"select count(*) from Customer where Active=False"_s, 1);
    Row("Cancelled=0", u"select count(*) from DispatchesToday where Cancelled=0"_s, 6);
    // True is -1 and False is 0, so a descending sort puts 0 before -1 and the inactive OLD
    // customer comes first.
    Row("order by flag desc puts False first",
        u"select CustomerID from Customer order by Active desc, CustomerID"_s, u"OLD"_s);
    Row("True as a value", u"select CustomerID, True as Archived from Customer"_s, -1,
        u"Archived"_s);
    // Dates
    Row("month first", u"select #03/31/2004#"_s, 38077);
    Row("iso", u"select #2004-03-31#"_s, 38077);
    Row("short month and day", u"select #3/1/2004#"_s, 38047);
    // 31 cannot be a month, so the text is read day first and gives the same day as 03/31/2004.
    Row("day first when month first is no date", u"select #31/03/2004#"_s, 38077);
    Row("two-digit year", u"select #03/31/04#"_s, 38077);
    // The time adds a fraction of a day: 18:00 is 18/24 = 0.75, giving 38077.75.
    Row("with time", u"select #2004-03-31 18:00:00#"_s, 38077.75);
    // 12:30 PM is noon plus 30 minutes: 0.5 + 30/1440 of a day.
    Row("with pm", u"select #03/31/2004 12:30:00 PM#"_s, 38077 + 0.5 + 30.0 / 1440);
    // 12:00 AM is midnight, so no fraction is added.
    Row("with am", u"select #03/31/2004 12:00:00 AM#"_s, 38077);
    // A time without a date is only the fraction: 10:30 is 630/1440 = 0.4375.
    Row("time only", u"select #10:30:00#"_s, 0.4375);
    // The closing # is followed directly by "and" with no space, which must still read as a
    // keyword.
    Row("date against a word",
        u"select count(*) from DispatchesToday where DateIn=#2004-03-31#and Cancelled=0"_s, 6);
    // A date after a minus sign acts as its day number: 38078 - 38077 = 1.
    Row("date after minus", u"select 38078-#03/31/2004#"_s, 1);
    // Aggregates and keywords
    Row("distinctrow",
        u"select count(*) from (select distinctrow CustomerID from DispatchesToday)"_s, 2);
    // first and last take the value from the first and last row of the group (45 and 90 here).
    Row("first", u"select first(Minutes) from ZoneTime where TimeFrameID='b'"_s, 45);
    // A Null in the first row is returned as Null rather than skipped.
    Row("first keeps a null first row",
        u"select First(Minutes) from ZoneTime where TimeFrameID='c'"_s, null);
    Row("last", u"select last(Minutes) from ZoneTime where TimeFrameID='b'"_s, 90);
    // The inner first() refers to the outer alias d, so it is evaluated per outer row.
    Row("correlated first",
        u"select (select first(minutes) from zonetime where zonetime.timeframeid=d.timeframeid) from DispatchesToday d where JobRef=8"_s,
        45);
    // Arithmetic Jet ranks differently
    Row("division is real", u"select 7/2"_s, 3.5);
    Row("division of a column", u"select JobRef / 2 + 1 from DispatchesToday where JobRef=7"_s,
        4.5);
    Row("integer division", u"select 7 \\ 2"_s, 3);
    // Each level of brackets was once written out twice, so 40 levels never finished.
    Row("deeply nested brackets",
        u"select "_s + QString(40, u'(') + u"7 \\ 2 & 'x'"_s + QString(40, u')'), u"3x"_s);
    Row("integer division rounds halves to even", u"select 2.5 \\ 1"_s, 2);
    Row("integer division above +", u"select 10 \\ 3 + 1"_s, 4);
    // Mod binds looser than *: 7 Mod (2 * 3) = 7 Mod 6 = 1.
    Row("mod below *", u"select 7 Mod 2 * 3"_s, 1);
    // The smallest 64-bit integer Mod -1 must give 0.
    Row("least integer Mod -1", u"select (-9223372036854775807 - 1) Mod -1"_s, 0);
    // The sign follows the dividend: -7 mod 3 is -1.
    Row("mod of negative", u"select -7 mod 3"_s, -1);
    // ^ binds tighter than unary minus: -(2^2) = -4.
    Row("power above negation", u"select -2^2"_s, -4);
    // ^ groups left to right: (2^3)^2 = 64, not 2^9.
    Row("power left to right", u"select 2^3^2"_s, 64);
    // The second minus is a negation, so 5 - (-3) = 8.
    Row("minus minus", u"select 5--3"_s, 8);
    // Jet functions
    Row("UCase", u"select UCase(CustomerName) from Customer where CustomerID='ACME'"_s,
        u"ACME COURIERS"_s);
    // Driver 10 has a Null LastName, so Nz returns its fallback; the row below shows a non-Null
    // value passing through unchanged.
    Row("Nz", u"select Nz(LastName, 'none') from Driver where DriverID='10'"_s, u"none"_s);
    Row("Nz of a value", u"select Nz(FirstName, 'none') from Driver where DriverID='10'"_s,
        u"Bob"_s);
    Row("Year", u"select Year(#2004-03-31#)"_s, 2004);
    Row("Month of a column", u"select Month(DateIn) from DispatchesOld where JobRef=1"_s, 3);
    Row("Day", u"select Day(#2004-03-31 10:00#)"_s, 31);
    Row("Hour", u"select Hour(TimeIn) from DispatchesToday where JobRef=10"_s, 11);
    // Left('Kivo', 2) is "Ki", Mid('Kivo', 3) is "vo", Right('Kivo', 1) is "o", giving "Kivoo".
    Row("Left Mid Right", u"select Left('Kivo', 2) & Mid('Kivo', 3) & Right('Kivo', 1)"_s,
        u"Kivoo"_s);
    // Mid's start is 1-based, so two characters from position 2 give "iv".
    Row("Mid with length", u"select Mid('Kivo', 2, 2)"_s, u"iv"_s);
    Row("Len", u"select Len(CustomerName) from Customer where CustomerID='OLD'"_s, 6);
    // Val drops spaces and stops at the first non-digit: " 12 5abc" reads as 125.
    Row("Val", u"select Val(' 12 5abc')"_s, 125);
    // Int rounds down (-2.5 becomes -3), while Fix below drops the fraction (-2).
    Row("Int", u"select Int(-2.5)"_s, -3);
    Row("Fix", u"select Fix(-2.5)"_s, -2);
    Row("IIf", u"select IIf(Active, 'yes', 'no') from Customer where CustomerID='OLD'"_s, u"no"_s);
    // Date() must equal the whole-day part of Now().
    Row("Date is today", u"select Date() = Int(Now())"_s, 1);
    // Left followed by "(" is the string function; "left join" later in the same text is the join
    // keyword.
    Row("Left function beside LEFT JOIN",
        u"select Left(c.CustomerName, 4) from Customer c left join DispatchesToday d on c.CustomerID = d.CustomerID where d.JobRef = 7"_s,
        u"Acme"_s);
    // Other syntax
    Row("bracketed names", u"select [CustomerName] from [Customer] where [CustomerID]='ACME'"_s,
        u"Acme Couriers"_s);
    // The checked column is found by its alias, since * puts the Driver columns first.
    Row("star and expression",
        u"select *, FirstName & ' ' & LastName as FullName from Driver where DriverID='9'"_s,
        u"Ann Smith"_s, u"FullName"_s);
    Row("is null", u"select count(*) from DispatchesToday where DriverID Is Null"_s, 2);
    Row("not equal", u"select count(*) from DispatchesToday where DriverID <> ''"_s, 4);
    Row("like with %", u"select CustomerName from Customer where CustomerName like 'o''b%'"_s,
        u"O'Brien & Sons"_s);
    // The find dialog's escaped wildcards: '_' and '%' typed by the user are text.
    Row("like with an escaped underscore",
        u"select count(*) from Customer where CustomerName like 'o\\_b%' escape '\\'"_s, 0);
    Row("like with an unescaped underscore",
        u"select count(*) from Customer where CustomerName like 'o_b%'"_s, 1);
    // An escaped % matches a literal percent sign, and no customer name contains one.
    Row("like with an escaped percent sign",
        u"select count(*) from Customer where CustomerName like '%\\%%' escape '\\'"_s, 0);
    // Each like carries its own escape clause; only the second pattern matches "Acme Couriers".
    Row("escape clause beside another like",
        u"select CustomerID from Customer where CustomerName like 'Acme\\_%' escape '\\' or "
        "CustomerName like 'Acme %' escape '\\'"_s,
        u"ACME"_s);
    // The order by names the first select's table; sorted descending, OLD comes first.
    Row("union ordered by a qualified column",
        u"select CustomerID from Customer union select CustomerID from DispatchesOld order by Customer.CustomerID desc"_s,
        u"OLD"_s);
    // CR LF pairs count as ordinary whitespace between tokens.
    Row("line breaks", u"select\r\nCustomerID\r\nfrom Customer\r\nwhere Active=False"_s, u"OLD"_s);
}

void TJetTranslatorTest::values()
{
    QFETCH(QString, jet);
    QFETCH(QString, column);
    QFETCH(QVariant, expected);
    KIVO_JET_DATABASE(db);
    TResultSet result;
    // A database error becomes a test failure carrying its message instead of escaping the test
    // function.
    try {
        result = db.Run(jet);
    } catch (const TDbError& error) {
        QFAIL(qPrintable(error.Message()));
    }
    // Rows[0] is indexed below, so an empty result must fail here first.
    QVERIFY(!result.Rows.isEmpty());
    // An empty column name means the first column; a name missing from the result gives a negative
    // index, which the next check reports.
    const int index = column.isEmpty() ? 0 : result.ColumnIndex(column);
    QVERIFY2(index >= 0, qPrintable(column));
    const TValue& value = result.Rows[0][index];
    // On a mismatch, the message shows the translation for the dialect of the store under test, so
    // the failing SQL can be read.
    QVERIFY2(
        SameValue(value, expected),
        qPrintable(u"%1 <> %2 from %3"_s.arg(
            Describe(value), expected.toString(),
            TranslateJet(jet, {},
                         db.Database().IsSqlite() ? TJetDialect::Sqlite : TJetDialect::Postgres)
                .Sql)));
}

void TJetTranslatorTest::parameters_data()
{
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("as written") << u"select * from Customer where CustomerID=:CustomerID"_s
                                << QStringList{u"CustomerID"_s};
    // :Cust and :CUST count as one parameter listed once under its first spelling; names appear in
    // order of first use.
    QTest::newRow("one name in two spellings")
        << u"select * from Customer where CustomerID=:Cust or CustomerName=:CUST or Phone=:Other"_s
        << QStringList{u"Cust"_s, u"Other"_s};
    // Colons inside quoted literals and # dates are not parameters.
    QTest::newRow("no parameter inside literals")
        << u"select 'hh:nn:ss', \"a:b\", #10:30:00# from Customer where CustomerID=:Name"_s
        << QStringList{u"Name"_s};
    // A parameter written directly after "=" with no space is still found.
    QTest::newRow("after =") << u"update DispatchesToday set TimeOut =:SetTime"_s
                             << QStringList{u"SetTime"_s};
    QTest::newRow("none") << u"select 'a:b' from Customer"_s << QStringList();
}

void TJetTranslatorTest::parameters()
{
    QFETCH(QString, jet);
    QFETCH(QStringList, names);

    const TJetStatement translated = TranslateJet(jet);
    QCOMPARE(translated.ParamNames, names);
    TJetTestDatabase db;
    // The translated SQL is prepared on a real database, so the parameter names SQLite reports can
    // be compared with ParamNames.
    TStatement statement(db.Database(), translated.Sql);
    QStringList bound;
    // SQLite parameter indexes start at 1, so the loop runs through ParameterCount inclusive.
    for (int i = 1; i <= statement.ParameterCount(); ++i)
        bound.append(statement.ParameterName(i));
    QStringList lower;
    for (const QString& name : names)
        lower.append(name.toLower());
    // The bound names come back lowercased, so they are compared with lowercased copies of the
    // expected names.
    QCOMPARE(bound, lower);
}

void TJetTranslatorTest::tables_data()
{
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<TJetStatement::TKind>("kind");

    using K = TJetStatement::TKind;
    // Tables are listed in the order they appear in the text, spelled as written: zonetime, in the
    // select list, comes before the FROM tables.
    QTest::newRow("join group and subquery")
        << u"SELECT DispatchesToday.*, (select first(minutes) from zonetime where zonetime.timeframeid=dispatchestoday.timeframeid) as Minutes FROM (Customer LEFT JOIN DispatchesToday ON Customer.CustomerID = DispatchesToday.CustomerID) LEFT JOIN Driver on DispatchesToday.DriverID=Driver.DriverID"_s
        << QStringList{u"zonetime"_s, u"Customer"_s, u"DispatchesToday"_s, u"Driver"_s}
        << K::Select;
    QTest::newRow("nested right joins")
        << u"SELECT 1 FROM TimeFrame INNER JOIN (Driver RIGHT JOIN (DispatchesOld INNER JOIN InvoicesDriver ON DispatchesOld.DriverInvoice = InvoicesDriver.DriverInvoice) ON Driver.DriverID = DispatchesOld.DriverID) ON TimeFrame.TimeFrameID = DispatchesOld.TimeFrameID"_s
        << QStringList{u"TimeFrame"_s, u"Driver"_s, u"DispatchesOld"_s, u"InvoicesDriver"_s}
        << K::Select;
    // Aliases such as c, cu and ug are not listed as tables.
    QTest::newRow("aliases")
        << u"select distinct c.customerid from (customer as c inner join customeruser cu on c.customerid = cu.customerid) inner join sysusergroup ug on cu.usergroup=ug.groupname"_s
        << QStringList{u"customer"_s, u"customeruser"_s, u"sysusergroup"_s} << K::Select;
    QTest::newRow("comma list and in-subquery")
        << u"select * from Area a, [Zones] where a.Zone in (select Zones from ZoneTime where Zones in (1, 2))"_s
        << QStringList{u"Area"_s, u"Zones"_s, u"ZoneTime"_s} << K::Select;
    QTest::newRow("union")
        << u"select CustomerID from (DispatchesToday) union select CustomerID from DispatchesOld order by CustomerID"_s
        << QStringList{u"DispatchesToday"_s, u"DispatchesOld"_s} << K::Select;
    // Customer and customer are one table, listed once under its first spelling.
    QTest::newRow("each once")
        << u"select * from Customer where CustomerID in (select customerid from customer)"_s
        << QStringList{u"Customer"_s} << K::Select;
    QTest::newRow("insert")
        << u"insert into customeraddress (customerid,address,area) values ('A','B','C')"_s
        << QStringList{u"customeraddress"_s} << K::Insert;
    QTest::newRow("update") << u"update DispatchesToday set Cancelled = True where JobRef = 5"_s
                            << QStringList{u"DispatchesToday"_s} << K::Update;
    QTest::newRow("delete") << u"delete from customeruser where customerid='A'"_s
                            << QStringList{u"customeruser"_s} << K::Delete;
    // Outer parentheses still yield a Select.
    QTest::newRow("parenthesised select")
        << u"(select 1 from SysUserList)"_s << QStringList{u"SysUserList"_s} << K::Select;
    // Statements that are not select, insert, update or delete are Other and list no tables.
    QTest::newRow("other") << u"create table t (a int)"_s << QStringList() << K::Other;
}

void TJetTranslatorTest::tables()
{
    QFETCH(QString, jet);
    QFETCH(QStringList, tables);
    QFETCH(TJetStatement::TKind, kind);

    const TJetStatement translated = TranslateJet(jet);
    QCOMPARE(translated.Tables, tables);
    QCOMPARE(translated.Kind, kind);
}

void TJetTranslatorTest::readsGoToTheirSources_data()
{
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("sql");

    // A replaced table gets an AS with its original name, so qualified columns such as
    // Customer.CustomerID still resolve.
    QTest::newRow("keeps the table's name for its columns")
        << u"select Customer.CustomerID from Customer"_s
        << u"select Customer.CustomerID from VisibleCustomer AS Customer"_s;
    // An existing alias is kept and no AS is added.
    QTest::newRow("alias") << u"select c.CustomerID from Customer c"_s
                           << u"select c.CustomerID from VisibleCustomer c"_s;
    QTest::newRow("bracketed, alias with AS")
        << u"select * from [customer] as c"_s << u"select * from VisibleCustomer as c"_s;
    QTest::newRow("join group and comma list")
        << u"select 1 from (Customer inner join DispatchesOld on Customer.CustomerID = "
           "DispatchesOld.CustomerID), Area"_s
        << u"select 1 from (VisibleCustomer AS Customer inner join VisibleDispatchesOld AS "
           "DispatchesOld on Customer.CustomerID = DispatchesOld.CustomerID), Area"_s;
    // Only reads are redirected: the update target keeps its name, while the table in its subquery
    // is replaced.
    QTest::newRow("the written table keeps its name, its subquery does not")
        << u"update DispatchesToday set Notes = 'x' where CustomerID in (select CustomerID "
           "from Customer)"_s
        << u"update DispatchesToday set Notes = 'x' where CustomerID in (select CustomerID "
           "from VisibleCustomer AS Customer)"_s;
    // The insert target stays, and the table read by the inner select is replaced.
    QTest::newRow("insert from a select")
        << u"insert into DispatchesToday (JobRef) select JobRef from DispatchesOld"_s
        << u"insert into DispatchesToday (JobRef) select JobRef from VisibleDispatchesOld AS "
           "DispatchesOld"_s;
    // The delete target is not replaced even though customer has a source.
    QTest::newRow("delete") << u"delete from Customer where 1 = 0"_s
                            << u"delete from Customer where 1 = 0"_s;
}

void TJetTranslatorTest::readsGoToTheirSources()
{
    QFETCH(QString, jet);
    QFETCH(QString, sql);
    // The keys are lowercase, yet Customer and [customer] in the queries still find them.
    const QHash<QString, QString> sources = {{u"customer"_s, u"VisibleCustomer"_s},
                                             {u"dispatchesold"_s, u"VisibleDispatchesOld"_s}};
    // simplified() collapses runs of whitespace, so only the token sequence is compared.
    QCOMPARE(TranslateJet(jet, sources).Sql.simplified(), sql);
}

void TJetTranslatorTest::errors_data()
{
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("message");

    QTest::newRow("unterminated string") << u"select * from Customer where CustomerID='AC"_s
                                         << u"Syntax error in string in query expression ''AC'."_s;
    QTest::newRow("unterminated date")
        << u"select #2004-03-31"_s << u"Syntax error in date in query expression '#2004-03-31'."_s;
    // February 30 does not exist, so a well-formed date can still be rejected.
    QTest::newRow("no such day") << u"select #02/30/2004#"_s
                                 << u"Syntax error in date in query expression '#02/30/2004#'."_s;
    QTest::newRow("no date at all")
        << u"select #soon#"_s << u"Syntax error in date in query expression '#soon#'."_s;
    QTest::newRow("bad time") << u"select #25:00#"_s
                              << u"Syntax error in date in query expression '#25:00#'."_s;
    QTest::newRow("unterminated name")
        << u"select [Customer"_s << u"Invalid bracketing of name '[Customer'."_s;
    QTest::newRow("missing )") << u"select (1"_s << u"Missing ) in query expression 'select (1'."_s;
    QTest::newRow("extra )") << u"select 1)"_s << u"Extra ) in query expression 'select 1)'."_s;
}

void TJetTranslatorTest::errors()
{
    QFETCH(QString, jet);
    QFETCH(QString, message);

    // Translation must throw; a statement that translates fails the test.
    try {
        TranslateJet(jet);
        QFAIL("translated");
    } catch (const TJetError& error) {
        QCOMPARE(error.Message(), message);
    }
}

void TJetTranslatorTest::failuresWhileRunning_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("message");

    for (const char* store : {"sqlite", "postgres"}) {
        // Returning the QTestData reference lets each row append its jet and message after the
        // store value, keeping the column order.
        const auto row = [store](const char* name) -> QTestData& {
            return QTest::addRow("%s/%s", store, name) << QString::fromLatin1(store);
        };
        // 0.4 rounds to 0 before the integer division, so the divisor is zero.
        row("division by zero") << u"select 7 \\ 0.4"_s << u"Division by zero"_s;
        // A cast of these to a 64-bit integer was undefined, and the last one trapped the
        // server.
        row("dividend beyond 64 bits") << u"select 1e300 \\ 2"_s << u"Overflow"_s;
        row("divisor beyond 64 bits") << u"select 7 Mod -1e19"_s << u"Overflow"_s;
        // The exact quotient is 2^63, one more than the largest 64-bit integer.
        row("quotient beyond 64 bits")
            << u"select (-9223372036854775807 - 1) \\ -1"_s << u"Overflow"_s;
    }
}

void TJetTranslatorTest::failuresWhileRunning()
{
    QFETCH(QString, jet);
    QFETCH(QString, message);

    KIVO_JET_DATABASE(db);
    try {
        db.Run(jet);
        QFAIL("ran");
    } catch (const TDbError& error) {
        // Only containment is checked, since each store may wrap the message in its own text.
        QVERIFY2(error.Message().contains(message), qPrintable(error.Message()));
    }
}

void TJetTranslatorTest::clashingColumnsKeepTheirNames()
{
    // SQLite keeps the right-joined group as a subquery and calls its second CustomerID
    // column "CustomerID:1"; Jet calls it CustomerID.
    TJetTestDatabase db;
    const TResultSet result = db.Run(
        u"select DispatchesOld.CustomerID, Customer.*, DispatchesOld.JobRef from TimeFrame inner "
        u"join "
        "((Customer right join DispatchesOld on Customer.CustomerID = DispatchesOld.CustomerID) "
        "inner join InvoicesCustomer on DispatchesOld.CustomerInvoice = "
        "InvoicesCustomer.CustomerInvoice) "
        "on TimeFrame.TimeFrameID = DispatchesOld.TimeFrameID order by DispatchesOld.JobRef"_s);
    // Both CustomerID columns keep their plain name rather than a numbered one.
    QCOMPARE(result.Columns[0].Name, u"CustomerID"_s);
    QCOMPARE(result.Columns[1].Name, u"CustomerID"_s);
    QCOMPARE(result.Columns[2].Name, u"CustomerName"_s);
    QCOMPARE(result.Columns.last().Name, u"JobRef"_s);
    // The declared types still come through the group.
    QCOMPARE(result.Columns[0].Type, TFieldType::Text);
    QCOMPARE(result.Columns[result.ColumnIndex(u"Active"_s)].Type, TFieldType::Bool);
    // JobRef keeps its declared Small type even though it is read through the join group.
    QCOMPARE(result.Columns.last().Type, TFieldType::Small);
    // In the second row the dispatch's customer GONE has no Customer row, so the right join leaves
    // the Customer columns Null.
    QCOMPARE(result.Rows.size(), 2);
    QCOMPARE(result.Rows[1][0].AsString(), u"GONE"_s);
    QVERIFY(result.Rows[1][1].IsNull());
}

void TJetTranslatorTest::numberedMaxSkipsOtherIds()
{
    TJetTestDatabase db;
    // The lambda reads column MaxID from row 0 of each result.
    const auto max = [&db](const QString& sql) { return db.Run(sql).Value(0, u"MaxID"_s); };
    // The driver IDs compare as numbers, so 10 beats 9, which would win as text.
    QCOMPARE(max(u"select Max(DriverID) as MaxID from Driver"_s).AsInteger(), 10);
    // No customer ID is numeric yet, so the numbered Max is Null.
    QVERIFY(max(u"select Max(CustomerID) as MaxID from Customer"_s).IsNull());
    // After these inserts, numeric order picks 12, where text order would pick '7'; the qualified
    // column name is handled the same way.
    db.Database().ExecScript(u"insert into Customer (CustomerID) values ('7'), ('12'), ('00')"_s);
    QCOMPARE(max(u"select Max(Customer.CustomerID) as MaxID from Customer"_s).AsInteger(), 12);
    // Other text columns keep Jet's text order.
    QCOMPARE(max(u"select Max(CustomerName) as MaxID from Customer"_s).AsString(), u"Old Co"_s);
}

// Generates a main() that runs the tests without a GUI application object. Including the .moc file
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TJetTranslatorTest)
#include "tst_jet.moc"
