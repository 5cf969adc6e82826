/*
 * Builds and reads frames made of a big-endian length followed by CBOR bytes. Encode writes a
 * zeroed header, appends the map's CBOR and then fills in the header through SetLength.
 * TFrameReader buffers incoming bytes, NextBody cuts off one whole body at a time, and Next parses
 * that body with Parse. A reader's error stays set, so once Failed is true, Next and NextBody
 * return nothing, and the buffer has already been dropped.
 */
#include "protocol/Frame.h"

#include "protocol/CborText.h"

#include <QCborStreamReader>
#include <QCborValue>
#include <QtEndian>

using namespace Qt::Literals::StringLiterals;

namespace Frame {

void SetLength(QByteArray& frame)
{
    // The length counts only the bytes after the header, and the frame must already hold at least
    // HeaderSize bytes to write into.
    qToBigEndian<quint32>(static_cast<quint32>(frame.size() - HeaderSize), frame.data());
}

QByteArray Encode(const QCborMap& message)
{
    QByteArray frame(HeaderSize, '\0');
    frame.append(message.toCborValue().toCbor());
    SetLength(frame);
    return frame;
}

bool Parse(const QByteArray& body, QCborMap* message, QString* error)
{
    QCborParserError parseError;
    const QCborValue value = QCborValue::fromCbor(body, &parseError);
    if (parseError.error != QCborError::NoError) {
        *error = u"malformed frame: %1"_s.arg(parseError.errorString());
        return false;
    }
    if (!value.isMap()) {
        *error = u"malformed frame: not a map"_s;
        return false;
    }
    *message = value.toMap();
    return true;
}

THead PeekHead(const QByteArray& body)
{
    THead head;
    QCborStreamReader reader(body);
    // Anything that is not a map yields the default head: an empty Type and Id -1.
    if (!reader.isMap() || !reader.enterContainer())
        return head;
    // Senders write "t" and "id" first; stop at the first other key.
    QString key;
    // A key that is not text, or a "t" or "id" whose value has an unexpected kind, ends the scan
    // and keeps what was read so far.
    while (reader.hasNext() && ReadCborText(reader, &key)) {
        if (key == u"t" && reader.isString()) {
            if (!ReadCborText(reader, &head.Type))
                break;
        } else if (key == u"id" && reader.isInteger()) {
            head.Id = reader.toInteger();
            // toInteger does not advance the reader; next moves past the value so that the
            // following key can be read.
            reader.next();
        } else {
            break;
        }
    }
    return head;
}

} // namespace Frame

std::optional<QCborMap> TFrameReader::Next()
{
    const auto body = NextBody();
    if (!body)
        return std::nullopt;
    QCborMap message;
    if (!Frame::Parse(*body, &message, &FError)) {
        // A body that is not a CBOR map breaks the stream. The reason stays in FError and the
        // bytes already received are dropped.
        FBuffer.clear();
        return std::nullopt;
    }
    return message;
}

std::optional<QByteArray> TFrameReader::NextBody()
{
    if (Failed() || FBuffer.size() < Frame::HeaderSize)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(FBuffer.constData());
    // The comparison is made in 64 bits. An oversized frame is refused from its header alone,
    // before its bytes arrive.
    if (static_cast<quint64>(length) > static_cast<quint64>(FMaxSize)) {
        FError = u"frame of %1 bytes exceeds the limit of %2"_s.arg(length).arg(FMaxSize);
        FBuffer.clear();
        return std::nullopt;
    }
    // The frame is not complete yet, so the buffer is kept until Append brings more bytes.
    if (FBuffer.size() < Frame::HeaderSize + static_cast<qsizetype>(length))
        return std::nullopt;
    if (FBuffer.size() == Frame::HeaderSize + static_cast<qsizetype>(length)) {
        // The usual case for a large answer: hand the buffer over instead of copying it.
        QByteArray body = std::move(FBuffer);
        // This puts the moved-from buffer back into a known empty state for the next Append.
        FBuffer = QByteArray();
        body.remove(0, Frame::HeaderSize);
        return body;
    }
    // More bytes follow this frame. Its body is copied out and its header and body are removed, so
    // the next frame starts at offset 0.
    QByteArray body = FBuffer.mid(Frame::HeaderSize, length);
    FBuffer.remove(0, Frame::HeaderSize + length);
    return body;
}
