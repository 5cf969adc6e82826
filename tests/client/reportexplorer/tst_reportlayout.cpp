// Stored layouts without a server: a fault is reported with the line it is on, and the
// filters become a statement whose values are all bound parameters.
#include "client/report/ReportFile.h"
#include "protocol/DateNumber.h"
#include "protocol/ReportQuery.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Registers TValue with the meta-type system so QList<TValue> can be a data column in build_data.
Q_DECLARE_METATYPE(TValue)

class TestReportLayout : public QObject {
    Q_OBJECT
private slots:
    void faultLine_data();
    void faultLine();
    void source();
    void build_data();
    void build();
    void refused_data();
    void refused();
    void conditionLinesRoundTrip();
};

void TestReportLayout::faultLine_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not JSON")
        << u"{\n  \"name\": \"x\",\n  \"bands\": [\n    {\"kind\": \"detail\",,}\n]}"_s << 4
        << u"not JSON at offset"_s;
    QTest::newRow("element with a bad rect")
        << u"{\n\"bands\": [\n {\"kind\": \"title\"},\n {\"kind\": \"detail\", \"elements\": [\n"
           "   {\"kind\": \"label\", \"rect\": [0, 0, 10, 5]},\n"
           "   {\"kind\": \"field\", \"rect\": [0, 0]}\n ]}\n]}"_s
        << 6 << u"band 2, element 2: \"rect\" needs four numbers"_s;
    QTest::newRow("unknown band kind")
        << u"{\"name\": \"a, \\\"b\\\" ]\",\n\"bands\": [\n {\"kind\": \"detail\"},\n\n {\"kind\": \"middle\"}]}"_s
        << 5 << u"band 2: unknown value \"middle\""_s;
    QTest::newRow("filter field that is not a name")
        << u"{\"sql\": \"select 1\",\n\"filterFields\": [{\"field\": \"a;drop\"}]}"_s << 0
        << u"filterFields, entry 1: \"a;drop\" is not a field name"_s;
}

void TestReportLayout::faultLine()
{
    QFETCH(QString, layout);
    QFETCH(int, line);
    QFETCH(QString, reason);
    TReportLayout read;
    QString error;
    // Starts at -1 so the comparison shows Parse wrote the line, even when it is 0.
    int at = -1;
    QVERIFY(!ReportFile::Parse(layout.toUtf8(), QString(), &read, &error, &at));
    // Only the start of the message is compared, so text after the reason, such as the offset for
    // bad JSON, may vary.
    QVERIFY2(error.startsWith(reason), qPrintable(error));
    QCOMPARE(at, line);
}

void TestReportLayout::source()
{
    TReportLayout read;
    QString error;
    // The second filter field has no type and no caption; it is expected to read back as Text.
    QVERIFY2(ReportFile::Parse(R"({"sql": "select A from T", "orderBy": "A",
        "filterFields": [{"field": "A", "type": "date", "caption": "Day"}, {"field": "B"}]})",
                               QString(), &read, &error),
             qPrintable(error));
    QCOMPARE(read.Source.Sql, u"select A from T"_s);
    QCOMPARE(read.Source.OrderBy, u"A"_s);
    QCOMPARE(read.Source.Fields.size(), 2);
    QCOMPARE(read.Source.Fields[0].Type, TFilterFieldType::Date);
    QCOMPARE(read.Source.Fields[0].Caption, u"Day"_s);
    QCOMPARE(read.Source.Fields[1].Type, TFilterFieldType::Text);
}

namespace {
// Offers three filter fields, one of each type, and orders by A; both build and refused use it.
TReportSource Source()
{
    return {u"select A, B, D from T"_s,
            u"A"_s,
            {{u"A"_s, TFilterFieldType::Text, u"A"_s},
             {u"B"_s, TFilterFieldType::Number, u"B"_s},
             {u"D"_s, TFilterFieldType::Date, u"D"_s}}};
}
} // namespace

void TestReportLayout::build_data()
{
    QTest::addColumn<QString>("filters");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QList<TValue>>("values");
    QTest::newRow("none") << QString() << QString() << QList<TValue>();
    // Everything after the third tab is one value bound as :f0, so the apostrophe and "or 1=1 --"
    // never reach the statement text.
    QTest::newRow("apostrophe stays a value")
        << u"and\tA\t=\tO'Brien' or 1=1 --"_s << u"\nwhere A = :f0"_s
        << QList<TValue>{TValue::Text(u"O'Brien' or 1=1 --"_s)};
    // Each value gets the next parameter, :f0 then :f1; "is empty" becomes "is null" and binds
    // nothing, so two values remain: 2.5 as Float and the mm/dd/yyyy date as a date number.
    QTest::newRow("and, or, typed values")
        << u"and\tB\t>=\t2.5\nor\tD\t=\t12/31/2026\nand\tA\tis empty\t"_s
        << u"\nwhere B >= :f0\nor D = :f1\nand A is null"_s
        << QList<TValue>{TValue::Float(2.5),
                         TValue::DateTime(DateNumber::FromDate(QDate(2026, 12, 31)))};
    // contains wraps the value in % and escapes % and _ with a backslash: "50%_off" becomes
    // "%50\%\_off%", matched with escape '\'.
    QTest::newRow("contains finds % and _ literally")
        << u"and\tA\tcontains\t50%_off"_s << u"\nwhere A like :f0 escape '\\'"_s
        << QList<TValue>{TValue::Text(u"%50\\%\\_off%"_s)};
}

void TestReportLayout::build()
{
    QFETCH(QString, filters);
    QFETCH(QString, where);
    QFETCH(QList<TValue>, values);
    QList<TReportCondition> conditions;
    QString error;
    QVERIFY2(ReportQuery::ParseConditions(filters, &conditions, &error), qPrintable(error));
    TReportStatement statement;
    QVERIFY2(ReportQuery::Build(Source(), conditions, &statement, &error), qPrintable(error));
    // The source statement is wrapped as a subquery named ReportData, the where clause follows,
    // then the order by from the source.
    QCOMPARE(statement.Sql, u"select * from (\nselect A, B, D from T\n) as ReportData"_s + where +
                                u"\norder by A"_s);
    QCOMPARE(statement.Params.size(), values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        QCOMPARE(statement.Params[i].Value, values[i]);
}

void TestReportLayout::refused_data()
{
    QTest::addColumn<QString>("filters");
    QTest::addColumn<QString>("error");
    QTest::newRow("field not offered")
        << u"and\tPassword\t=\tx"_s
        << u"Password is not a field the filters of this report may use"_s;
    // The whole text between the tabs is looked up as one field name, so "A=1 or B" is refused
    // rather than split.
    QTest::newRow("field smuggling SQL")
        << u"and\tA=1 or B\t=\tx"_s
        << u"A=1 or B is not a field the filters of this report may use"_s;
    QTest::newRow("not a number") << u"and\tB\t=\tten"_s << u"\"ten\" is not a number for B"_s;
    QTest::newRow("not a date") << u"and\tD\t=\t31/12/2026"_s
                                << u"\"31/12/2026\" is not a date (mm/dd/yyyy) for D"_s;
    QTest::newRow("unknown operator")
        << u"and\tA\t; delete\tx"_s << u"filter line 1: unknown operator \"; delete\""_s;
    QTest::newRow("not and/or") << u"xor\tA\t=\tx"_s
                                << u"filter line 1 is not \"and|or, field, operator, value\""_s;
}

void TestReportLayout::refused()
{
    QFETCH(QString, filters);
    QFETCH(QString, error);
    QList<TReportCondition> conditions;
    QString found;
    TReportStatement statement;
    // The && stops at the first failure, so the message from either step lands in found.
    const bool built = ReportQuery::ParseConditions(filters, &conditions, &found) &&
                       ReportQuery::Build(Source(), conditions, &statement, &found);
    QVERIFY(!built);
    QCOMPARE(found, error);
}

void TestReportLayout::conditionLinesRoundTrip()
{
    // The first value holds a tab and a line break, the very separators of the text form.
    const QList<TReportCondition> conditions = {
        {u"and"_s, u"A"_s, u"="_s, u"tab\there, line\nbreak"_s},
        {u"or"_s, u"B"_s, u"<>"_s, u"7"_s},
    };
    QList<TReportCondition> read;
    QString error;
    QVERIFY(ReportQuery::ParseConditions(ReportQuery::ConditionsText(conditions), &read, &error));
    QCOMPARE(read.size(), 2);
    // Both come back as spaces, so each condition stays one line of four tab-separated columns.
    QCOMPARE(read[0].Value, u"tab here, line break"_s);
    QCOMPARE(read[1].Join, u"or"_s);
    QCOMPARE(read[1].Value, u"7"_s);
}

QTEST_GUILESS_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
