// The client's side of a "result" frame: the body of a frame from the server, read as the
// columns, rows and output parameters of an answer.
#include "fuzz/FuzzCommon.h"
#include "protocol/Frame.h"
#include "protocol/ResultSet.h"

#include <cstddef>
#include <cstdint>

namespace {

void UseResult(const TResultSet& result)
{
    for (int row = 0; row < result.Rows.size(); ++row) {
        for (const auto& column : result.Columns) {
            const TValue& value = result.Value(row, column.Name);
            (void)value.AsString();
            (void)value.AsInteger();
            (void)value.AsFloat();
            (void)value.AsBool();
            (void)value.AsBlob();
        }
    }
    for (const auto& param : result.OutParams)
        (void)param.Value.AsString();
    (void)result.Value(-1, QString());
    (void)result.Value(static_cast<int>(result.Rows.size()), QStringLiteral("x"));
}

// The frame's body, as TFrameReader::NextBody gives it.
QByteArray Body(const QByteArray& frame)
{
    return frame.mid(Frame::HeaderSize);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TResultSet result;
    if (!TResultSet::Decode(body, &result))
        return 0;
    UseResult(result);

    // What decoded must encode, and its encoding read back must encode the same again.
    const QByteArray once = result.EncodeFrame(1);
    TResultSet again;
    FUZZ_CHECK(TResultSet::Decode(Body(once), &again));
    FUZZ_CHECK(again.Columns.size() == result.Columns.size());
    FUZZ_CHECK(again.Rows.size() == (result.Columns.isEmpty() ? 0 : result.Rows.size()));
    FUZZ_CHECK(again.OutParams.size() == result.OutParams.size());
    const QByteArray twice = again.EncodeFrame(1);
    FUZZ_CHECK(once == twice);
    return 0;
}
