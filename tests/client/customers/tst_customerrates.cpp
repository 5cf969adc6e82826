// A customer's exceptions as CSV: what is read, what is refused with its line, what an
// import or an increase changes, and money raised to the cent.
#include "client/customers/CustomerRates.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace CustomerRates;

namespace {

// Read checks area names against this list; namesTakenFromTheLists expects a name in any case and
// with spaces around it to come back spelled as it is here.
const QStringList Areas = {u"City"_s, u"Penrose"_s, u"Onehunga"_s};
const QStringList TimeFrames = {u"Standard"_s, u"Urgent"_s, u"After Hours"_s};

QByteArray File(const QStringList& rows)
{
    return (QStringList{Header()} + rows).join(u"\r\n"_s).toUtf8();
}

// Fills only the fields a zone row carries; Kind keeps TException's default, and the round trip in
// writtenFileReadsBack compares it like any other field.
TException Zone(const QString& from, const QString& to, int zones)
{
    TException e;
    e.OriginArea = from;
    e.DestinationArea = to;
    e.Zones = zones;
    return e;
}

// Builds a Rate or Time Frame exception with both areas left empty, as the area columns of such
// rows are in the file.
TException Rate(TKind kind, int zones, const QString& timeFrame, double rate, double redemption,
                bool flat)
{
    TException e;
    e.Kind = kind;
    e.Zones = zones;
    e.TimeFrame = timeFrame;
    e.Rate = rate;
    e.Redemption = redemption;
    e.FlatRate = flat;
    return e;
}

} // namespace

class TestCustomerRates : public QObject {
    Q_OBJECT
private slots:
    void writtenFileReadsBack();
    void refusedLines_data();
    void refusedLines();
    void namesTakenFromTheLists();
    void changes();
    void raised_data();
    void raised();
};

// Write then Read with the same lists must give back the same exceptions in the same order, with
// no errors.
void TestCustomerRates::writtenFileReadsBack()
{
    const QList<TException> exceptions = {
        Zone(u"City"_s, u"Penrose"_s, 3),
        Rate(TKind::Rate, 2, {}, 12.5, 6.25, false),
        Rate(TKind::TimeFrame, 0, u"After Hours"_s, 45, 25, true),
    };
    const QByteArray file = Write(exceptions);
    QVERIFY(file.startsWith(QByteArray(Header().toUtf8() + "\r\n")));
    // The Rate row has eight fields: empty areas and time frame, money with two decimals (12.5 is
    // written as "12.50") and a false flat rate as "No".
    QVERIFY(file.contains("Rate,,,2,,12.50,6.25,No\r\n"));
    const TRead read = Read(file, Areas, TimeFrames);
    QCOMPARE(read.Errors, QStringList());
    QCOMPARE(read.Exceptions, exceptions);
}

void TestCustomerRates::refusedLines_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown area") << QStringList{u"Zone,City,Penrose,3,,,,"_s,
                                                 u"Zone,City,Nowhere,3,,,,"_s}
                                  << u"Line 3: unknown area \"Nowhere\"."_s;
    QTest::newRow("wrong column count")
        << QStringList{u"Rate,,,2,,12.50,6.25"_s} << u"Line 2: 8 fields expected, 7 found."_s;
    QTest::newRow("text in a number") << QStringList{u"Rate,,,2,,twelve,6.25,No"_s}
                                      << u"Line 2: \"twelve\" is not a number (Rate)."_s;
    QTest::newRow("part of a zone") << QStringList{u"Zone,City,Penrose,2.5,,,,"_s}
                                    << u"Line 2: \"2.5\" is not a whole number of zones."_s;
    QTest::newRow("unknown time frame") << QStringList{u"Time Frame,,,,Whenever,1,1,No"_s}
                                        << u"Line 2: unknown time frame \"Whenever\"."_s;
    QTest::newRow("unknown kind")
        << QStringList{u"Weight,,,,,1,1,No"_s}
        << u"Line 2: unknown kind \"Weight\" (Zone, Rate or Time Frame)."_s;
    QTest::newRow("flat rate neither yes nor no")
        << QStringList{u"Rate,,,2,,1,1,Maybe"_s}
        << u"Line 2: \"Maybe\" is not Yes or No (Flat Rate)."_s;
    QTest::newRow("one exception twice")
        << QStringList{u"Rate,,,2,,1,1,No"_s, u"Zone,City,Penrose,3,,,,"_s, u"Rate,,,2,,5,5,No"_s}
        << u"Line 4: a second row for the rate exception for 2 zones of line 2."_s;
    // The line break sits inside quotes, so it stays in the area name and does not split the row;
    // the bad "x" on the next row is not the first error.
    QTest::newRow("a quoted line break counts")
        << QStringList{u"Zone,\"City\nPenrose\",Penrose,3,,,,"_s, u"Rate,,,x,,1,1,No"_s}
        << u"Line 2: unknown area \"City\nPenrose\"."_s;
}

void TestCustomerRates::refusedLines()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, error);
    const TRead read = Read(File(rows), Areas, TimeFrames);
    // value(0) gives an empty string when Read found no error, so a row that is wrongly accepted
    // fails the comparison instead of reading past the list.
    QCOMPARE(read.Errors.value(0), error);
}

void TestCustomerRates::namesTakenFromTheLists()
{
    // The blank row is skipped, which leaves three exceptions from four rows; "$9" and "yes" are
    // accepted, and quotes are taken off the kind and the numbers.
    const TRead read =
        Read(File({u"Zone, city ,PENROSE,3,,,,"_s, u"Time Frame,,,,urgent,$9,4.5,yes"_s, u""_s,
                   u"\"Rate\",,,\"1\",,\"1,000.00\",1,No"_s}),
             Areas, TimeFrames);
    QCOMPARE(read.Errors, QStringList());
    QCOMPARE(read.Exceptions.size(), 3);
    // A spreadsheet's thousands, quoted.
    QCOMPARE(read.Exceptions.at(2).Rate, 1000.0);
    QCOMPARE(read.Exceptions.at(0).OriginArea, u"City"_s);
    QCOMPARE(read.Exceptions.at(0).DestinationArea, u"Penrose"_s);
    QCOMPARE(read.Exceptions.at(1).TimeFrame, u"Urgent"_s);
    QCOMPARE(read.Exceptions.at(1).Rate, 9.0);
    QVERIFY(read.Exceptions.at(1).FlatRate);
    // A file with only a header whose columns differ from Header() gives exactly one error.
    QCOMPARE(Read("Kind,Zones\r\n", Areas, TimeFrames).Errors.size(), 1);
}

void TestCustomerRates::changes()
{
    const QList<TException> stored = {Zone(u"City"_s, u"Penrose"_s, 3),
                                      Rate(TKind::Rate, 2, {}, 12.5, 6.25, false),
                                      Rate(TKind::TimeFrame, 0, u"Urgent"_s, 9, 4.5, false)};
    const QList<TException> imported = {Zone(u"city"_s, u"penrose"_s, 3),
                                        Rate(TKind::Rate, 2, {}, 13.75, 6.25, true),
                                        Zone(u"City"_s, u"Onehunga"_s, 4)};
    // "city"/"penrose" equal "City"/"Penrose", so that zone gives no line; a changed row lists
    // each changed field from old to new, with money as $ and two decimals. In the expected list,
    // changes come first, then additions, then removals.
    QCOMPARE(
        Changes(stored, imported),
        (QStringList{u"Rate exception for 2 zones: rate $12.50 to $13.75, flat rate no to yes"_s,
                     u"Added zone exception City to Onehunga: 4 zones"_s,
                     u"Removed time frame exception Urgent: rate $9.00, redemption $4.50"_s}));
    QVERIFY(Changes(stored, stored).isEmpty());
}

void TestCustomerRates::raised_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("expected");
    // 12.50 × 1.10 = 13.75. In the next rows 4.15 × 1.10 = 4.565 must round up to 4.57, while 4.14
    // × 1.10 = 4.554 gives 4.55.
    QTest::newRow("10% of 12.50") << 12.5 << 10.0 << 13.75;
    QTest::newRow("half a cent rounds up") << 4.15 << 10.0 << 4.57;
    QTest::newRow("just under half a cent") << 4.14 << 10.0 << 4.55;
    // 19.99 × 1.025 = 20.48975, which rounds to 20.49; a negative percent lowers the amount, so 10
    // × 0.95 = 9.5.
    QTest::newRow("2.5% of 19.99") << 19.99 << 2.5 << 20.49;
    QTest::newRow("nothing stays nothing") << 0.0 << 10.0 << 0.0;
    QTest::newRow("a decrease") << 10.0 << -5.0 << 9.5;
}

void TestCustomerRates::raised()
{
    QFETCH(double, amount);
    QFETCH(double, percent);
    QFETCH(double, expected);
    QCOMPARE(Raised(amount, percent), expected);
}

QTEST_GUILESS_MAIN(TestCustomerRates)
#include "tst_customerrates.moc"
