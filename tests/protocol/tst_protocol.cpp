#include "protocol/DateNumber.h"
#include "protocol/Frame.h"
#include "protocol/ResultSet.h"
#include "protocol/Value.h"

#include <QCborArray>
#include <QCborStreamWriter>
#include <QtEndian>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestProtocol : public QObject {
    Q_OBJECT
private slots:
    void ValueRoundTrip_data();
    void ValueRoundTrip();
    void NullKeepsItsType();
    void DateNumbers_data();
    void DateNumbers();
    void TimeOfDayHasNoDatePart();
    void FramesSplitAnywhere();
    void OversizedFrameRefusedWithoutWaiting();
    void MalformedFrames_data();
    void MalformedFrames();
    void ResultSetRoundTrip();
    void EmptyResultRoundTrip();
    void FrameFromEncodedRows();
    void ResultDecodeRefusesGarbage_data();
    void ResultDecodeRefusesGarbage();
    void ParamsRoundTrip();
    void FindParamIgnoresCase();
};

void TestProtocol::ValueRoundTrip_data()
{
    QTest::addColumn<TValue>("value");
    QTest::newRow("text") << TValue::Text(u"O'Brien & Sons"_s);
    QTest::newRow("empty text") << TValue::Text(QString(u""_s));
    QTest::newRow("small") << TValue::Small(-32768);
    QTest::newRow("int") << TValue::Int(2147483647);
    QTest::newRow("true") << TValue::Bool(true);
    QTest::newRow("false") << TValue::Bool(false);
    QTest::newRow("float") << TValue::Float(7.2);
    QTest::newRow("datetime") << TValue::DateTime(38077.5);
    QTest::newRow("memo") << TValue::Memo(u"line one\nline two"_s);
    QTest::newRow("blob") << TValue::Blob(QByteArray("\0\1\2\xff", 4));
    QTest::newRow("null") << TValue::Null();
}

void TestProtocol::ValueRoundTrip()
{
    QFETCH(TValue, value);
    const QByteArray bytes = value.ToTypedCbor().toCbor();
    bool ok = false;
    const TValue back = TValue::FromTypedCbor(QCborValue::fromCbor(bytes), &ok);
    QVERIFY(ok);
    QCOMPARE(back, value);
}

void TestProtocol::NullKeepsItsType()
{
    const TValue null = TValue::Null(TFieldType::Text);
    bool ok = false;
    const TValue back = TValue::FromTypedCbor(null.ToTypedCbor(), &ok);
    QVERIFY(ok);
    QVERIFY(back.IsNull());
    QCOMPARE(back.Type(), TFieldType::Text);
    QCOMPARE(back.AsString(), QString());
}

void TestProtocol::DateNumbers_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<double>("days");
    QTest::newRow("epoch") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
    QTest::newRow("31 March 2004") << QDateTime(QDate(2004, 3, 31), QTime(0, 0)) << 38077.0;
    QTest::newRow("noon") << QDateTime(QDate(2004, 3, 31), QTime(12, 0)) << 38077.5;
    QTest::newRow("before epoch") << QDateTime(QDate(1899, 12, 29), QTime(6, 0)) << -0.75;
}

void TestProtocol::DateNumbers()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(double, days);
    QCOMPARE(DateNumber::FromDateTime(dateTime), days);
    QCOMPARE(DateNumber::ToDateTime(days), dateTime);
}

void TestProtocol::TimeOfDayHasNoDatePart()
{
    const double time = DateNumber::FromTime(QTime(14, 7, 9));
    QVERIFY(time > 0.0 && time < 1.0);
    QCOMPARE(DateNumber::ToTime(time), QTime(14, 7, 9));
    // A value a hair below midnight rounds into the next day, not to 23:59:59.999.
    QCOMPARE(DateNumber::ToDateTime(38077.9999999999), QDateTime(QDate(2004, 4, 1), QTime(0, 0)));
}

void TestProtocol::FramesSplitAnywhere()
{
    QCborMap first;
    first.insert(u"t"_s, u"ping"_s);
    first.insert(u"id"_s, 1);
    QCborMap second;
    second.insert(u"t"_s, u"query"_s);
    second.insert(u"sql"_s, u"select 1"_s);
    const QByteArray stream = Frame::Encode(first) + Frame::Encode(second);
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        TFrameReader reader;
        reader.Append(stream.left(cut));
        QList<QCborMap> frames;
        while (auto frame = reader.Next())
            frames.append(*frame);
        reader.Append(stream.mid(cut));
        while (auto frame = reader.Next())
            frames.append(*frame);
        QVERIFY(!reader.Failed());
        QCOMPARE(frames.size(), 2);
        QCOMPARE(frames[0], first);
        QCOMPARE(frames[1], second);
    }
}

void TestProtocol::OversizedFrameRefusedWithoutWaiting()
{
    TFrameReader reader(1024);
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian<quint32>(0xFFFFFFFFu, header.data());
    reader.Append(header);
    QVERIFY(!reader.Next());
    QVERIFY(reader.Failed());
    QVERIFY(reader.Error().contains(u"exceeds"_s));
    QCOMPARE(reader.Buffered(), 0);
}

void TestProtocol::MalformedFrames_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("not cbor") << QByteArray("\xff\xff\xff", 3);
    QTest::newRow("array, not map") << QCborValue(QCborArray{1, 2}).toCbor();
    QTest::newRow("truncated map") << QByteArray("\xa2\x61t", 3);
}

void TestProtocol::MalformedFrames()
{
    QFETCH(QByteArray, body);
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), frame.data());
    TFrameReader reader;
    reader.Append(frame + body);
    QVERIFY(!reader.Next());
    QVERIFY(reader.Failed());
}

void TestProtocol::ResultSetRoundTrip()
{
    TResultSet result;
    result.Columns = {{u"CustomerID"_s, TFieldType::Text, 10},
                      {u"JobRef"_s, TFieldType::Small, 0},
                      {u"Cancelled"_s, TFieldType::Bool, 0},
                      {u"DateIn"_s, TFieldType::DateTime, 0}};
    result.Rows.append(
        {TValue::Text(u"ACME"_s), TValue::Small(7), TValue::Bool(false), TValue::DateTime(38077)});
    result.Rows.append({TValue::Null(TFieldType::Text), TValue::Small(8), TValue::Bool(true),
                        TValue::Null(TFieldType::DateTime)});
    result.OutParams.append(TParam{u"JobRef"_s, TValue::Int(9), TParamDir::Out});
    result.RowsAffected = 2;
    TFrameReader reader;
    reader.Append(result.EncodeFrame(42));
    const auto body = reader.NextBody();
    QVERIFY(body);
    const Frame::THead head = Frame::PeekHead(*body);
    QCOMPARE(head.Type, u"result"_s);
    QCOMPARE(head.Id, 42);
    TResultSet back;
    QVERIFY(TResultSet::Decode(*body, &back));
    QCOMPARE(back.Columns.size(), 4);
    QCOMPARE(back.Columns[0].Width, 10);
    QCOMPARE(back.Rows, result.Rows);
    QCOMPARE(back.OutParams.size(), 1);
    QCOMPARE(back.OutParams[0].Value.AsInteger(), 9);
    QCOMPARE(back.RowsAffected, 2);
    QCOMPARE(back.Value(0, u"jobref"_s).AsInteger(), 7);
    QVERIFY(back.Value(1, u"CustomerID"_s).IsNull());
    QVERIFY(back.Value(5, u"CustomerID"_s).IsNull());
}

void TestProtocol::EmptyResultRoundTrip()
{
    TResultSet result;
    result.Columns = {{u"CustomerID"_s, TFieldType::Text, 10}};
    TFrameReader reader;
    reader.Append(result.EncodeFrame(7));
    TResultSet back;
    QVERIFY(TResultSet::Decode(*reader.NextBody(), &back));
    QCOMPARE(back.Columns.size(), 1);
    QCOMPARE(back.Rows.size(), 0);
    reader.Append(TResultSet().EncodeFrame(8));
    QVERIFY(TResultSet::Decode(*reader.NextBody(), &back));
    QVERIFY(back.Columns.isEmpty());
}

void TestProtocol::FrameFromEncodedRows()
{
    // Rows as the server writes them while stepping: numbers of a column typed text only
    // once every row was seen still arrive as text.
    QByteArray rows;
    QCborStreamWriter writer(&rows);
    writer.startArray();
    writer.startArray(3);
    writer.append(u"ACME"_s);
    writer.append(qint64(5));
    writer.append(true);
    writer.endArray();
    writer.startArray(3);
    writer.append(nullptr);
    writer.append(2.5);
    writer.append(false);
    writer.endArray();
    writer.endArray();
    const QList<TColumn> columns = {{u"CustomerID"_s, TFieldType::Text, 10},
                                    {u"Mixed"_s, TFieldType::Text, 255},
                                    {u"Active"_s, TFieldType::Bool, 0}};
    TFrameReader reader;
    reader.Append(ResultFrame(300, columns, rows, 2));
    const auto body = reader.NextBody();
    QVERIFY(body);
    QCOMPARE(Frame::PeekHead(*body).Id, 300);
    TResultSet result;
    QVERIFY(TResultSet::Decode(*body, &result));
    QCOMPARE(result.Columns.size(), 3);
    QCOMPARE(result.Rows.size(), 2);
    QCOMPARE(result.Rows[0][1], TValue::Text(u"5"_s));
    QCOMPARE(result.Rows[1][1], TValue::Text(u"2.5"_s));
    QVERIFY(result.Rows[1][0].IsNull());
    QCOMPARE(result.Rows[0][2], TValue::Bool(true));
    QCOMPARE(result.RowsAffected, 2);
}

void TestProtocol::ResultDecodeRefusesGarbage_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("not cbor") << QByteArray("\xff\x00", 2);
    QTest::newRow("a list") << QCborValue(QCborArray{1}).toCbor();
    QTest::newRow("rows not a list")
        << QCborValue(QCborMap{{u"columns"_s, QCborArray{}}, {u"rows"_s, 5}}).toCbor();
    QTest::newRow("column not a map")
        << QCborValue(QCborMap{{u"columns"_s, QCborArray{7}}}).toCbor();
    QTest::newRow("cut short")
        << QCborValue(QCborMap{{u"t"_s, u"result"_s}, {u"id"_s, 1}}).toCbor().chopped(2);
}

void TestProtocol::ResultDecodeRefusesGarbage()
{
    QFETCH(QByteArray, body);
    TResultSet result;
    QVERIFY(!TResultSet::Decode(body, &result));
}

void TestProtocol::ParamsRoundTrip()
{
    const TParamList params = {{u"SearchText"_s, TValue::Text(u"ac"_s), TParamDir::In},
                               {u"JobRef"_s, TValue::Null(TFieldType::Int), TParamDir::Result}};
    TParamList back;
    QVERIFY(ParamsFromCbor(ParamsToCbor(params), &back));
    QCOMPARE(back.size(), 2);
    QCOMPARE(back[0].Value, params[0].Value);
    QCOMPARE(back[1].Dir, TParamDir::Result);
    QVERIFY(!ParamsFromCbor(QCborValue(42), &back));
    QVERIFY(!ParamsFromCbor(QCborArray{QCborMap{{u"n"_s, u"x"_s}}}, &back));
}

void TestProtocol::FindParamIgnoresCase()
{
    const TParamList params = {{u"CustomerID"_s, TValue::Text(u"ACME"_s), TParamDir::In}};
    QVERIFY(FindParam(params, u"customerid"_s));
    QVERIFY(!FindParam(params, u"Customer"_s));
}

QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
