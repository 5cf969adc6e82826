#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QString>
#include <optional>

// A frame is a 4-byte big-endian length followed by that many bytes of one CBOR map.
namespace Frame {

// Frames larger than this are refused unless a peer is configured otherwise. Large
// enough for a whole month of archived jobs in one result set.
constexpr qsizetype DefaultMaxSize = 64 * 1024 * 1024;
constexpr qsizetype HeaderSize = 4;

QByteArray Encode(const QCborMap& message);
// Fills the length header of a frame whose CBOR bytes follow its first HeaderSize bytes.
void SetLength(QByteArray& frame);
// Parses a frame's bytes into its map; false with a reason when they are not one.
bool Parse(const QByteArray& body, QCborMap* message, QString* error);

// The type ("t") and id of a frame, read from its first entries without parsing the rest.
struct THead {
    QString Type;
    qint64 Id = -1;
};
THead PeekHead(const QByteArray& body);

} // namespace Frame

// Cuts a byte stream into frames. Bytes are kept only as they arrive, so a header that
// announces 4 GiB costs nothing until the bytes come (and is refused at once anyway).
class TFrameReader {
public:
    explicit TFrameReader(qsizetype maxSize = Frame::DefaultMaxSize)
        : FMaxSize(maxSize)
    {}

    void Append(const QByteArray& bytes) { FBuffer.append(bytes); }

    // The next complete frame, or nothing when more bytes are needed or the stream is
    // broken (see Failed/Error).
    std::optional<QCborMap> Next();
    // The next complete frame's CBOR bytes, unparsed; only its length is checked.
    std::optional<QByteArray> NextBody();

    bool Failed() const { return !FError.isEmpty(); }
    const QString& Error() const { return FError; }
    qsizetype Buffered() const { return FBuffer.size(); }

private:
    qsizetype FMaxSize;
    QByteArray FBuffer;
    QString FError;
};
