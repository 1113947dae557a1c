#pragma once
// Frames: a 4-byte big-endian payload length followed by the payload, one CBOR
// map. The length comes first so that a reader can wait for a whole message
// without parsing, and can refuse an oversized one before buffering it.

#include <QByteArray>
#include <QByteArrayView>
#include <QCborMap>

#include <optional>

namespace sylvar::wire {

inline constexpr qsizetype kLengthPrefixSize = 4;
// The largest payload either side sends or accepts. Results travel in packets
// of rows, so a frame this large means a runaway or hostile peer.
inline constexpr qsizetype kMaxFrameSize = 64 * 1024 * 1024;

// The frame for a message. Raises WireError(BadFrame) when the encoded payload
// would exceed maxFrameSize.
QByteArray encodeFrame(const QCborMap& message, qsizetype maxFrameSize = kMaxFrameSize);

// Reads one payload: exactly one well-formed CBOR map and nothing after it.
// Raises WireError(BadFrame) otherwise.
QCborMap decodePayload(QByteArrayView payload);

// Cuts a byte stream into frames. Bytes arrive in any split (as they come from
// a socket's readyRead) and are kept until a frame is complete.
//
//   reader.feed(socket.readAll());
//   while (auto message = reader.next()) handle(*message);
//
// Errors surface from next() as WireError(BadFrame):
// - a length above the maximum poisons the reader: the stream has lost
//   its framing, every later next() raises the same error and feed() drops its
//   input; the connection has to be closed. Nothing of the announced size is
//   ever allocated.
// - a complete frame whose payload is not one CBOR map is consumed; the error is
//   raised once and reading goes on with the next frame.
class FrameReader {
public:
    explicit FrameReader(qsizetype maxFrameSize = kMaxFrameSize);

    void feed(QByteArrayView bytes);

    // The next complete message, or nullopt when more bytes are needed.
    std::optional<QCborMap> next();

    // Bytes received and not yet returned as frames.
    qsizetype pendingBytes() const { return buffer_.size() - start_; }
    bool failed() const { return failed_; }

private:
    qsizetype maxFrameSize_;
    QByteArray buffer_;
    qsizetype start_ = 0; // consumed bytes at the front of buffer_
    bool failed_ = false;
    QString failure_;
};

} // namespace sylvar::wire
