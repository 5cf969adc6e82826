/*
 * Tests the protocol library's building blocks: typed values encoded as CBOR and read back, date
 * numbers counted in days from 30 December 1899, frames made of a four-byte big-endian length
 * followed by a CBOR body, result sets, parameter lists, and doubles clamped to integers. Most
 * tests encode with one half of the API, decode with the other, and compare the two results.
 * Data-driven rows feed malformed bodies, several of them found by fuzzing, and expect the reader
 * or decoder to report failure instead of returning data. Each test builds its own TFrameReader,
 * so no state is shared between tests.
 */
#include "protocol/CborNumber.h"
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
    void RequestWithMalformedParamsRefused_data();
    void RequestWithMalformedParamsRefused();
    void DoublesGiveClampedIntegers_data();
    void DoublesGiveClampedIntegers();
    void FindParamIgnoresCase();
};

// Holds one row per value kind, together with edge values: the lowest qint16 for Small, the
// highest qint32 for Int, an empty text, and a blob containing a NUL and a 0xff byte.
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
    // 38077.5 is noon on 31 March 2004, as the DateNumbers rows show.
    QTest::newRow("datetime") << TValue::DateTime(38077.5);
    QTest::newRow("memo") << TValue::Memo(u"line one\nline two"_s);
    QTest::newRow("blob") << TValue::Blob(QByteArray("\0\1\2\xff", 4));
    QTest::newRow("null") << TValue::Null();
}

void TestProtocol::ValueRoundTrip()
{
    QFETCH(TValue, value);
    // The value is taken through raw bytes and QCborValue::fromCbor, so the test covers the
    // serialised form and not only the in-memory QCborValue.
    const QByteArray bytes = value.ToTypedCbor().toCbor();
    bool ok = false;
    const TValue back = TValue::FromTypedCbor(QCborValue::fromCbor(bytes), &ok);
    QVERIFY(ok);
    QCOMPARE(back, value);
}

// A null carries its field type across the wire. Reading a null Text value as a string gives an
// empty string.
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

// Days count from 30 December 1899, and the fraction is the time of day. For example, 2004-03-31
// 12:00 is 38077 + 12/24 = 38077.5. Before the epoch the count stays linear: 29 December 06:00 is
// -1 + 6/24 = -0.75.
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
    // Every row is checked in both directions.
    QCOMPARE(DateNumber::ToDateTime(days), dateTime);
}

// FromTime yields only the fraction of a day. 14:07:09 is about 0.588, strictly between 0 and 1.
void TestProtocol::TimeOfDayHasNoDatePart()
{
    const double time = DateNumber::FromTime(QTime(14, 7, 9));
    QVERIFY(time > 0.0 && time < 1.0);
    QCOMPARE(DateNumber::ToTime(time), QTime(14, 7, 9));
    // A value a hair below midnight rounds into the next day, not to 23:59:59.999.
    QCOMPARE(DateNumber::ToDateTime(38077.9999999999), QDateTime(QDate(2004, 4, 1), QTime(0, 0)));
}

// The two-frame stream is split at every byte offset, so each possible partial header and partial
// body is buffered in turn. Next must yield nothing until a whole frame is in, and it must never
// fail.
void TestProtocol::FramesSplitAnywhere()
{
    QCborMap first;
    first.insert(u"t"_s, u"ping"_s);
    first.insert(u"id"_s, 1);
    QCborMap second;
    second.insert(u"t"_s, u"query"_s);
    second.insert(u"sql"_s, u"select 1"_s);
    const QByteArray stream = Frame::Encode(first) + Frame::Encode(second);
    // The bound includes the full size, so the last pass appends the whole stream first and an
    // empty second half.
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        TFrameReader reader;
        reader.Append(stream.left(cut));
        QList<QCborMap> frames;
        // Next is drained until it yields nothing, because one Append can complete zero, one or
        // two frames.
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

// The reader's limit is 1024 bytes. A header announcing 0xFFFFFFFF bytes must fail at once from
// the four header bytes alone, rather than wait for a body that would exceed the limit.
void TestProtocol::OversizedFrameRefusedWithoutWaiting()
{
    TFrameReader reader(1024);
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian<quint32>(0xFFFFFFFFu, header.data());
    reader.Append(header);
    QVERIFY(!reader.Next());
    QVERIFY(reader.Failed());
    QVERIFY(reader.Error().contains(u"exceeds"_s));
    // The four header bytes do not stay buffered after the failure.
    QCOMPARE(reader.Buffered(), 0);
}

// Each body arrives with a correct length prefix, so the frame is complete and any failure must
// come from the body itself: bytes that are not CBOR, an array instead of a map, or a map that
// ends early.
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
    // The prefix holds the exact body length in big-endian order.
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), frame.data());
    TFrameReader reader;
    reader.Append(frame + body);
    QVERIFY(!reader.Next());
    QVERIFY(reader.Failed());
}

// Covers a text column width, typed nulls in two columns, an out parameter and a rows-affected
// count. EncodeFrame(42) wraps the result in a frame whose head PeekHead reads back as type
// "result" with id 42.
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
    // Column names are matched regardless of case, so "jobref" finds JobRef. Row 5 of a two-row
    // result gives a null value rather than failing.
    QCOMPARE(back.Value(0, u"jobref"_s).AsInteger(), 7);
    QVERIFY(back.Value(1, u"CustomerID"_s).IsNull());
    QVERIFY(back.Value(5, u"CustomerID"_s).IsNull());
}

// One reader carries both frames, so the first must be taken out whole before the second is read.
// Decoding the column-less result into the same back object leaves it with no columns, so Decode
// replaces what was there before.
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
    // The outer array is opened without a length, as a server streaming rows would do. Each inner
    // array holds three cells, one for each of the three columns.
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
    // Id 300 and rows affected 2 must come back unchanged. In the Mixed column, typed Text, the
    // integer 5 and the double 2.5 must arrive as the texts "5" and "2.5", while the null and the
    // booleans keep their own kinds.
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

// Every row must make Decode return false. "cut short" is a valid map with its last two bytes
// removed.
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
    // Found by fuzz_resultset: a frame that ends inside a row kept the reader going for ever.
    QTest::newRow("ends inside a row") << QByteArray::fromHex(
        "a4617466726573756c746269640367636f6c756d6e7388a2616e6a437573746f6d65724944627479"
        "03a3616e6c437573746f6d65724e616d656274790161771828a2616e66426f6f6b656462747906a2"
        "616e674163636f756e7462747904a2616e654e6f74657362747907a2616e645261746562747905a2"
        "616e645a6f6e6562747902a2616e644c6f676f6274790864726f77738288016441636d65fba36172"
        "6674406573756c7462696404686166666563746564a461");
    QTest::newRow("ends inside a cell's text")
        << QByteArray::fromHex("a267636f6c756d6e7381a1616e616164726f77738181666b6976");
    QTest::newRow("ends inside the out parameters")
        << QByteArray::fromHex("a1636f757482a2616e6161617682016c");
    // Found by fuzz_resultset: columns given twice made rows shorter than the columns.
    const QCborArray columns{QCborMap{{u"n"_s, u"a"_s}, {u"ty"_s, 1}}};
    const QCborArray rows{QCborArray{u"x"_s}};
    QTest::newRow("columns twice")
        << QByteArray::fromHex("a3") + QCborValue(u"columns"_s).toCbor() +
               QCborValue(columns).toCbor() + QCborValue(u"rows"_s).toCbor() +
               QCborValue(rows).toCbor() + QCborValue(u"columns"_s).toCbor() +
               QCborValue(columns).toCbor();
    QTest::newRow("columns after the rows")
        << QByteArray::fromHex("a2") + QCborValue(u"rows"_s).toCbor() + QCborValue(rows).toCbor() +
               QCborValue(u"columns"_s).toCbor() + QCborValue(columns).toCbor();
    QTest::newRow("rows twice") << QByteArray::fromHex("a3") + QCborValue(u"columns"_s).toCbor() +
                                       QCborValue(columns).toCbor() +
                                       QCborValue(u"rows"_s).toCbor() + QCborValue(rows).toCbor() +
                                       QCborValue(u"rows"_s).toCbor() + QCborValue(rows).toCbor();
}

void TestProtocol::ResultDecodeRefusesGarbage()
{
    QFETCH(QByteArray, body);
    TResultSet result;
    QVERIFY(!TResultSet::Decode(body, &result));
}

// The name, value and direction survive the round trip, including a typed null with the Result
// direction. A bare number is refused in place of a list, and so is a parameter map that gives
// only a name.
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

// Each stream is a whole, well-formed frame. Only the parameter entry is bad: the first element of
// "v" is the type, given as a huge float, as NaN, or as 9, which lies beyond the last type.
void TestProtocol::RequestWithMalformedParamsRefused_data()
{
    QTest::addColumn<QByteArray>("stream");
    // Found by fuzz_frame: a parameter whose type is the float -2.5e35 (a cast out of range).
    QTest::newRow("type given as a huge float") << QByteArray::fromHex(
        "00000053a46174666d6574686f6462696407616e6d4e6578744a6f624e756d62657266706172616d"
        "7382a3616e65536d616c6c61768202226364697265696e6f7574a2616e6452617465617682fafa40"
        "298000000000000000006aa6617465636ff663646972636f7574");
    QTest::newRow("type given as NaN") << Frame::Encode(QCborMap{
        {u"t"_s, u"query"_s},
        {u"id"_s, 1},
        {u"params"_s, QCborArray{QCborMap{{u"n"_s, u"a"_s}, {u"v"_s, QCborArray{qQNaN(), 1}}}}}});
    QTest::newRow("type beyond the last") << Frame::Encode(QCborMap{
        {u"t"_s, u"query"_s},
        {u"id"_s, 1},
        {u"params"_s, QCborArray{QCborMap{{u"n"_s, u"a"_s}, {u"v"_s, QCborArray{9, 1}}}}}});
}

void TestProtocol::RequestWithMalformedParamsRefused()
{
    QFETCH(QByteArray, stream);
    TFrameReader reader;
    reader.Append(stream);
    const auto request = reader.Next();
    // The frame itself must read cleanly, so the refusal is shown to come from ParamsFromCbor
    // alone.
    QVERIFY(request);
    TParamList params;
    QVERIFY(!ParamsFromCbor(request->value(u"params"_s), &params));
}

// The rows show the rules. The whole part is kept by cutting toward zero, so -2.75 becomes -2.
// Values beyond the qint64 range, and infinity, stick at the nearest limit. 2^63 is just past the
// maximum and gives the maximum, -2^63 is exactly the minimum, and NaN gives 0.
void TestProtocol::DoublesGiveClampedIntegers_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<qint64>("expected");
    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    QTest::newRow("whole part") << -2.75 << qint64(-2);
    QTest::newRow("huge") << 1e300 << max;
    QTest::newRow("huge negative") << -1e300 << min;
    QTest::newRow("2^63") << 9223372036854775808.0 << max;
    QTest::newRow("-2^63") << -9223372036854775808.0 << min;
    QTest::newRow("infinity") << qInf() << max;
    QTest::newRow("NaN") << qQNaN() << qint64(0);
}

// Doubles from a peer read as integers (a code, a count, a float column's AsInteger) keep
// to the range instead of an undefined cast.
void TestProtocol::DoublesGiveClampedIntegers()
{
    QFETCH(double, number);
    QFETCH(qint64, expected);
    QCOMPARE(ClampedInteger(number), expected);
    QCOMPARE(CborInteger(QCborValue(number)), expected);
    QCOMPARE(TValue::Float(number).AsInteger(), expected);
    // Read as an Int field, the clamped value is narrowed to qint32. So the maximum is expected as
    // -1, the minimum as 0, and -2 stays -2.
    QCOMPARE(TValue::FromCbor(QCborValue(number), TFieldType::Int).AsInteger(),
             static_cast<qint64>(static_cast<qint32>(expected)));
}

// The name is matched in full but regardless of case, so a mere prefix such as "Customer" finds
// nothing.
void TestProtocol::FindParamIgnoresCase()
{
    const TParamList params = {{u"CustomerID"_s, TValue::Text(u"ACME"_s), TParamDir::In}};
    QVERIFY(FindParam(params, u"customerid"_s));
    QVERIFY(!FindParam(params, u"Customer"_s));
}

QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
