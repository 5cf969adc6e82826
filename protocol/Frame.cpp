#include "Frame.h"

#include <QCborValue>
#include <QtEndian>

using namespace Qt::Literals::StringLiterals;

namespace Frame {

QByteArray Encode(const QCborMap& message)
{
    const QByteArray body = message.toCborValue().toCbor();
    QByteArray frame(HeaderSize, Qt::Uninitialized);
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), frame.data());
    frame.append(body);
    return frame;
}

} // namespace Frame

std::optional<QCborMap> TFrameReader::Next()
{
    if (Failed() || FBuffer.size() < Frame::HeaderSize)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(FBuffer.constData());
    if (static_cast<quint64>(length) > static_cast<quint64>(FMaxSize)) {
        FError = u"frame of %1 bytes exceeds the limit of %2"_s.arg(length).arg(FMaxSize);
        FBuffer.clear();
        return std::nullopt;
    }
    if (FBuffer.size() < Frame::HeaderSize + static_cast<qsizetype>(length))
        return std::nullopt;
    const QByteArray body = FBuffer.mid(Frame::HeaderSize, length);
    FBuffer.remove(0, Frame::HeaderSize + length);
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(body, &error);
    if (error.error != QCborError::NoError) {
        FError = u"malformed frame: %1"_s.arg(error.errorString());
        FBuffer.clear();
        return std::nullopt;
    }
    if (!value.isMap()) {
        FError = u"malformed frame: not a map"_s;
        FBuffer.clear();
        return std::nullopt;
    }
    return value.toMap();
}
