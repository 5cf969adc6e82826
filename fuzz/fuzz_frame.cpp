// The server's side of a connection: a byte stream from a peer cut into frames, each
// frame's map read as a request and its parameters decoded as the handlers do.
#include "fuzz/FuzzCommon.h"
#include "protocol/CborNumber.h"
#include "protocol/Frame.h"
#include "protocol/Messages.h"
#include "protocol/ResultSet.h"

#include <QCborArray>

#include <cstddef>
#include <cstdint>

namespace {

// Frames are kept small so that a header announcing more costs a refusal, not memory.
constexpr qsizetype MaxFrame = 1 << 16;

// Every conversion a handler or a bound statement may ask of a value.
void UseValue(const TValue& value)
{
    (void)value.AsString();
    (void)value.AsInteger();
    (void)value.AsFloat();
    (void)value.AsBool();
    (void)value.AsBlob();
    (void)FieldTypeName(value.Type());
    bool ok = false;
    const TValue again = TValue::FromTypedCbor(value.ToTypedCbor(), &ok);
    FUZZ_CHECK(ok);
    FUZZ_CHECK(again.Type() == value.Type());
    FUZZ_CHECK(again.IsNull() == value.IsNull());
}

void UseParams(const QCborValue& entry)
{
    TParamList params;
    if (!ParamsFromCbor(entry, &params))
        return;
    for (const auto& param : params)
        UseValue(param.Value);
    (void)FindParam(params, QStringLiteral("id"));
    TParamList again;
    FUZZ_CHECK(ParamsFromCbor(ParamsToCbor(params), &again));
    FUZZ_CHECK(again.size() == params.size());
}

// What the session reads of a request before and while handling it.
void UseRequest(const QCborMap& request)
{
    (void)request.value(Msg::Type).toString();
    if (request.value(Msg::Id).isInteger())
        (void)request.value(Msg::Id).toInteger();
    (void)request.value(Msg::Sql).toString();
    UseParams(request.value(Msg::Params));
    for (const QCborValue& step : request.value(Msg::Steps).toArray())
        UseParams(step.toMap().value(Msg::Params));
    for (const auto& key : request.value(Msg::Keys).toArray())
        (void)key.toString();
    UseParams(request.value(Msg::OldKey));
    UseParams(request.value(Msg::Values));
    UseParams(request.value(Msg::OldValues));
    (void)static_cast<int>(CborInteger(request.value(Msg::Code)));
    (void)CborInteger(request.value(Msg::Protocol));
    // A bare typed value, as one entry of a parameter carries it.
    bool ok = false;
    const TValue value = TValue::FromTypedCbor(request.value(Msg::Value), &ok);
    if (ok)
        UseValue(value);
}

struct TOutcome {
    QList<QCborMap> Frames;
    bool Failed = false;
};

// Reads the stream as the session does: everything that has arrived, then frames until
// none is complete.
void Drain(TFrameReader& reader, TOutcome& outcome)
{
    while (auto frame = reader.Next())
        outcome.Frames.append(*frame);
    outcome.Failed = reader.Failed();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks how the stream is cut into reads; the rest is the stream.
    std::uint32_t seed = data[0];
    const QByteArray stream(reinterpret_cast<const char*>(data + 1),
                            static_cast<qsizetype>(size - 1));

    TFrameReader whole(MaxFrame);
    TOutcome all;
    whole.Append(stream);
    Drain(whole, all);

    TFrameReader pieces(MaxFrame);
    TOutcome cut;
    qsizetype at = 0;
    while (at < stream.size() && !cut.Failed) {
        seed = seed * 1103515245u + 12345u;
        const qsizetype chunk = 1 + static_cast<qsizetype>((seed >> 16) % 17u);
        pieces.Append(stream.mid(at, chunk));
        at += chunk;
        Drain(pieces, cut);
    }

    // However the bytes arrive, the same frames come out and the same failure.
    FUZZ_CHECK(all.Failed == cut.Failed);
    FUZZ_CHECK(all.Frames == cut.Frames);
    if (all.Failed)
        FUZZ_CHECK(whole.Error() == pieces.Error());

    for (const QCborMap& request : all.Frames)
        UseRequest(request);

    // The client's side: bodies handed over unparsed, their head peeked first.
    TFrameReader client(MaxFrame);
    client.Append(stream);
    while (auto body = client.NextBody()) {
        const Frame::THead head = Frame::PeekHead(*body);
        (void)head;
        QCborMap message;
        QString reason;
        if (Frame::Parse(*body, &message, &reason))
            FUZZ_CHECK(reason.isEmpty());
        else
            FUZZ_CHECK(!reason.isEmpty());
    }
    return 0;
}
