// The find statement's text: the criteria as the server receives them and the lines of the
// statement, with the user's quotes, wildcards and escape character kept as text.
#include "client/find/FindStatement.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace FindStatement;

// Each private slot is a Qt Test function. criteria runs once for each row that criteria_data
// adds. The other two slots check whole statements from Build and the column list from
// ColumnsUsed.
class TestFindStatement : public QObject {
    Q_OBJECT

private slots:
    void criteria_data();
    void criteria();
    void jobsWithArchive();
    void customersOrderedBySortFields();
};

// Every field condition in the expected text begins with a space, and conditions are joined with "
// and ". An empty field value adds no condition, and neither does a null date or an empty group
// list.
void TestFindStatement::criteria_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("restricted");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("expected");
    // A default-constructed QDate is null, and a null bound gives no date condition.
    const QDate none;
    // With every input empty, the result is an empty string rather than a lone space.
    QTest::newRow("nothing") << QStringList{u""_s, u""_s} << false << none << none << false
                             << QStringList() << QString();
    QTest::newRow("equality, two entries")
        << QStringList{u"ACME"_s, u"R1"_s} << false << none << none << false << QStringList()
        << u" T.CustomerID= 'ACME' and T.CustomerRef= 'R1'"_s;
    QTest::newRow("partial") << QStringList{u"ac"_s, u""_s} << true << none << none << false
                             << QStringList() << u" T.CustomerID like  'ac%'"_s;
    // The apostrophe is doubled inside the quotes. No escape clause follows, because nothing
    // needed backslash escaping.
    QTest::newRow("apostrophe") << QStringList{u"O'Brien"_s, u""_s} << true << none << none << false
                                << QStringList() << u" T.CustomerID like  'O''Brien%'"_s;
    // Traced: 50%_a\b becomes 50\%\_a\\b, and the partial-match % is appended after the escaping.
    // An escape '\' clause follows because the value needed escaping. In the C++ source each
    // backslash is doubled.
    QTest::newRow("percent, underscore, backslash")
        << QStringList{u"50%_a\\b"_s, u""_s} << true << none << none << false << QStringList()
        << u" T.CustomerID like  '50\\%\\_a\\\\b%' escape '\\'"_s;
    // Without partial matching the value is compared with =, so % is kept as it is and no escape
    // clause is added.
    QTest::newRow("percent without partial match")
        << QStringList{u"50%"_s, u""_s} << false << none << none << false << QStringList()
        << u" T.CustomerID= '50%'"_s;
    // Dates are written as #yyyy-MM-dd# against T.DateIn, the from bound with >= and the to bound
    // with <=.
    QTest::newRow("dates alone") << QStringList{u""_s, u""_s} << false << QDate(2004, 3, 1)
                                 << QDate(2004, 3, 31) << false << QStringList()
                                 << u"T.DateIn >= #2004-03-01# and T.DateIn <= #2004-03-31#"_s;
    QTest::newRow("entry and a date")
        << QStringList{u"A"_s, u""_s} << false << QDate(2004, 3, 1) << none << false
        << QStringList() << u" T.CustomerID= 'A' and T.DateIn >= #2004-03-01#"_s;
    // Group names are quoted with apostrophes doubled and joined by commas without spaces. The
    // UserGroup column carries no table prefix.
    QTest::newRow("groups alone") << QStringList{u""_s, u""_s} << false << none << none << true
                                  << QStringList{u"Harbour Group"_s, u"O'Neill's"_s}
                                  << u" UserGroup in ('Harbour Group','O''Neill''s')"_s;
    QTest::newRow("entry and groups")
        << QStringList{u"A"_s, u""_s} << false << none << none << true << QStringList{u"Dispatch"_s}
        << u" T.CustomerID= 'A' and UserGroup in ('Dispatch')"_s;
    QTest::newRow("restricted without a group")
        << QStringList{u"A"_s, u""_s} << false << none << none << true << QStringList()
        << u" T.CustomerID= 'A'"_s;
}

void TestFindStatement::criteria()
{
    QFETCH(QStringList, values);
    QFETCH(bool, partial);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, restricted);
    QFETCH(QStringList, groups);
    QFETCH(QString, expected);
    TCriteria criteria;
    criteria.Fields = {{u"CustomerID"_s, values.at(0)}, {u"CustomerRef"_s, values.at(1)}};
    criteria.PartialMatch = partial;
    criteria.DateFrom = from;
    criteria.DateTo = to;
    // The third argument is brace-built from the restriction flag and its groups. CustomerID is
    // listed first, which fixes the order of the conditions in the text.
    QCOMPARE(BuildCriteria(u"T"_s, criteria, {restricted, groups}), expected);
}

// With the archive flag, the live and archived tables are each selected and joined by union. Each
// half has a constant Archived column, False in the first half and True in the second. The order
// by puts Archived desc before the definition's order field.
void TestFindStatement::jobsWithArchive()
{
    const TDefinition jobs{
        u"DispatchesToday"_s, {u"CustomerID"_s, u"JobRef"_s}, u"JobRef,DateIn"_s, u"JobRef"_s};
    TCriteria criteria;
    criteria.Fields = {{u"CustomerID"_s, u"HARBOURC"_s}};
    QCOMPARE(
        Build(jobs, criteria, {true, {u"Harbour Group"_s}}, true),
        (QStringList{
            u"select DispatchesToday.CustomerID,DispatchesToday.JobRef"_s,
            u",DispatchesToday.JobRef,DateIn"_s, u",False as Archived"_s,
            u"from (DispatchesToday)"_s,
            u"left join CustomerUser on DispatchesToday.CustomerID = CustomerUser.CustomerID"_s,
            u"where  DispatchesToday.CustomerID= 'HARBOURC' and UserGroup in ('Harbour Group')"_s,
            u"union"_s, u"select dispatchesold.CustomerID,dispatchesold.JobRef"_s,
            u",JobRef,DateIn"_s, u",True as Archived"_s, u"from (DispatchesOld)"_s,
            u"left join CustomerUser on DispatchesOld.CustomerID = CustomerUser.CustomerID"_s,
            u"where  DispatchesOld.CustomerID= 'HARBOURC' and UserGroup in ('Harbour Group')"_s,
            u"order by Archived desc,JobRef"_s}));
}

// With no criteria and no restriction there is no join and no where line. Without the archive flag
// there is no union, yet the False as Archived column is still selected.
void TestFindStatement::customersOrderedBySortFields()
{
    const TDefinition customers{
        u"Customer"_s, {u"CustomerName"_s}, u"CustomerID"_s, u"CustomerName"_s};
    QCOMPARE(
        Build(customers, {}, {}, false),
        (QStringList{u"select Customer.CustomerName"_s, u",Customer.CustomerID"_s,
                     u",False as Archived"_s, u"from (Customer)"_s, u"order by CustomerName"_s}));
    // Traced: the listed fields A and B come first, then the extra columns C and T.B, where the
    // table prefix is dropped and B is not repeated. F from the second argument follows, then the
    // order columns with desc and the brackets removed, giving A,B,C,F,D,E.
    QCOMPARE(ColumnsUsed({u"T"_s, {u"A"_s, u"B"_s}, u"C,T.B"_s, u"D desc,[E]"_s}, {u"F"_s}),
             (QStringList{u"A"_s, u"B"_s, u"C"_s, u"F"_s, u"D"_s, u"E"_s}));
}

// QTEST_APPLESS_MAIN runs the tests without a QApplication, since only strings are built here.
QTEST_APPLESS_MAIN(TestFindStatement)
#include "tst_findstatement.moc"
