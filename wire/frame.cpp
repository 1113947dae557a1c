/*
 * Encodes and decodes length-prefixed frames. encodeFrame serializes a map and puts its size in
 * front as four big-endian bytes. FrameReader collects incoming bytes, reads each prefix, and
 * hands each complete payload to decodePayload, which accepts exactly one CBOR map. The reader
 * keeps an offset of consumed bytes into its buffer instead of removing each frame, and compacts
 * that buffer only occasionally. An oversized length poisons the reader for good.
 */
#include "wire/frame.h"

#include "wire/errors.h"

#include <QCborStreamReader>
#include <QCborValue>

namespace sylvar::wire {

QByteArray encodeFrame(const QCborMap& message, qsizetype maxFrameSize) {
    const QByteArray payload = QCborValue(message).toCbor();
    // The size is checked before the prefix is built. The quint32 cast below keeps the exact size
    // only while maxFrameSize fits in 32 bits, which the 64 MiB default does.
    if (payload.size() > maxFrameSize)
        throw WireError(ErrorCode::BadFrame,
                        QStringLiteral("message of %1 bytes exceeds the frame limit of %2 bytes")
                            .arg(payload.size())
                            .arg(maxFrameSize));
    const auto n = static_cast<quint32>(payload.size());
    QByteArray frame;
    frame.reserve(kLengthPrefixSize + payload.size());
    // Most significant byte first: a 300-byte payload gets the prefix 00 00 01 2c.
    frame.append(static_cast<char>(n >> 24));
    frame.append(static_cast<char>(n >> 16));
    frame.append(static_cast<char>(n >> 8));
    frame.append(static_cast<char>(n));
    frame.append(payload);
    return frame;
}

QCborMap decodePayload(QByteArrayView payload) {
    if (payload.isEmpty())
        throw WireError(ErrorCode::BadFrame, QStringLiteral("empty frame"));
    QCborStreamReader reader(payload.data(), payload.size());
    // fromCbor reads a single item and stops, so bytes after it are left for the offset check
    // below.
    const QCborValue value = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError)
        throw WireError(ErrorCode::BadFrame, QStringLiteral("malformed CBOR at byte %1: %2")
                                                 .arg(reader.currentOffset())
                                                 .arg(reader.lastError().toString()));
    // For example, two maps written back to back in one payload leave the second map as stray
    // bytes.
    if (reader.currentOffset() != payload.size())
        throw WireError(ErrorCode::BadFrame,
                        QStringLiteral("%1 stray bytes after the message")
                            .arg(payload.size() - reader.currentOffset()));
    if (!value.isMap())
        throw WireError(ErrorCode::BadFrame, QStringLiteral("the message is not a CBOR map"));
    return value.toMap();
}

FrameReader::FrameReader(qsizetype maxFrameSize) : maxFrameSize_(maxFrameSize) {}

void FrameReader::feed(QByteArrayView bytes) {
    if (failed_)
        return;
    // Drop consumed bytes once they dominate, so that many small frames in one
    // large read do not make each extraction copy the rest.
    if (start_ > 0 && start_ >= buffer_.size() / 2) {
        buffer_.remove(0, start_);
        start_ = 0;
    }
    buffer_.append(bytes.data(), bytes.size());
}

std::optional<QCborMap> FrameReader::next() {
    if (failed_)
        throw WireError(ErrorCode::BadFrame, failure_);
    // Fewer than four bytes cannot hold a length yet, so the reader waits for more.
    if (pendingBytes() < kLengthPrefixSize)
        return std::nullopt;
    const auto* p = reinterpret_cast<const uchar*>(buffer_.constData() + start_);
    const quint32 length = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    // The length is judged before any payload is awaited, so an oversized announcement fails at
    // once instead of buffering up to that size.
    if (qsizetype(length) > maxFrameSize_) {
        failed_ = true;
        failure_ = QStringLiteral("frame of %1 bytes exceeds the limit of %2 bytes")
                       .arg(length)
                       .arg(maxFrameSize_);
        // The buffered bytes are discarded and failed_ makes feed drop every later input, so a
        // poisoned reader holds no data.
        buffer_.clear();
        start_ = 0;
        throw WireError(ErrorCode::BadFrame, failure_);
    }
    // For example, a length of 10 with 12 bytes pending leaves 8 after the prefix, so the reader
    // waits for more.
    if (pendingBytes() - kLengthPrefixSize < qsizetype(length))
        return std::nullopt;
    const QByteArrayView payload(buffer_.constData() + start_ + kLengthPrefixSize, length);
    // start_ moves past the frame before decoding, so a payload that fails to decode is skipped
    // and the next call reads the following frame.
    start_ += kLengthPrefixSize + qsizetype(length);
    QCborMap message = decodePayload(payload); // the frame is consumed even when this throws
    // Resets the buffer once everything has been consumed, so a quiet stream returns to an empty
    // buffer without copying.
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    return message;
}

} // namespace sylvar::wire
