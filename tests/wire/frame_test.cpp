/*
 * Checks the framing layer. A frame is a 4-byte big-endian payload length followed by a CBOR map.
 * encodeFrame builds frames and refuses payloads over a limit. FrameReader collects whatever bytes
 * are fed to it, and each call to next returns one complete message, or nothing while a frame is
 * incomplete. A payload that cannot be read is reported and skipped. A length over the limit makes
 * the reader fail for good, because the stream has lost its framing.
 */
#include "wire/frame.h"

#include "wire/errors.h"

#include <QCborArray>
#include <QCborValue>

#include <gtest/gtest.h>

using namespace sylvar::wire;

namespace {

QCborMap message(int n) {
    return {{QStringLiteral("id"), n}, {QStringLiteral("op"), QStringLiteral("fetch")}};
}

QByteArray prefix(quint32 n) {
    // Most significant byte first: 70010 (0x1117A) becomes 00 01 11 7A.
    const char bytes[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    return QByteArray(bytes, 4);
}

// Builds the frame by hand, bypassing encodeFrame's checks, so tests can frame payloads that
// encodeFrame would refuse.
QByteArray rawFrame(const QByteArray& payload) { return prefix(quint32(payload.size())) + payload; }

// Expects next() to raise BadFrame and returns the message.
QString frameError(FrameReader& reader) {
    // Also checks that the error code is BadFrame, so callers only inspect the message.
    try {
        reader.next();
    } catch (const WireError& e) {
        EXPECT_EQ(e.code(), ErrorCode::BadFrame);
        return e.message();
    }
    ADD_FAILURE() << "no error";
    return {};
}

TEST(Frame, PrefixIsBigEndianPayloadLength) {
    const QByteArray frame = encodeFrame(message(1));
    const QByteArray payload = QCborValue(message(1)).toCbor();
    EXPECT_EQ(frame, prefix(quint32(payload.size())) + payload);

    // A 70000-character text makes the payload larger than 65535 bytes, so the third byte from the
    // end of the prefix must be nonzero too.
    QCborMap big{{QStringLiteral("t"), QString(70000, QLatin1Char('x'))}};
    const QByteArray bigFrame = encodeFrame(big);
    EXPECT_EQ(bigFrame.left(4), prefix(quint32(bigFrame.size() - 4)));
}

TEST(FrameReader, ReassemblesFramesFromAnySplit) {
    QByteArray stream;
    for (int i = 1; i <= 3; ++i)
        stream += encodeFrame(message(i));
    // Chunks of 1, 3 and 5 bytes split both prefixes and payloads at varied points. The last size
    // feeds the whole stream at once.
    for (qsizetype chunk : {qsizetype(1), qsizetype(3), qsizetype(5), stream.size()}) {
        FrameReader reader;
        QList<QCborMap> got;
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            reader.feed(stream.mid(at, chunk));
            while (auto m = reader.next())
                got.append(*m);
        }
        ASSERT_EQ(got.size(), 3) << "chunk " << chunk;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(got[i], message(i + 1));
        EXPECT_EQ(reader.pendingBytes(), 0);
    }
}

TEST(FrameReader, WaitsOnTruncatedInput) {
    const QByteArray frame = encodeFrame(message(1));
    // Every cut from 0 up to one short of the frame, including cuts inside the prefix.
    // pendingBytes equal to cut shows that partial input is kept rather than dropped.
    for (qsizetype cut = 0; cut < frame.size(); ++cut) {
        FrameReader reader;
        reader.feed(frame.left(cut));
        EXPECT_FALSE(reader.next()) << "cut " << cut;
        EXPECT_EQ(reader.pendingBytes(), cut);
        reader.feed(frame.mid(cut));
        EXPECT_EQ(reader.next(), message(1)) << "cut " << cut;
    }
}

TEST(FrameReader, LimitIsInclusive) {
    // {"t": text} has 3 bytes of overhead plus the text header.
    const auto payloadOf = [](int textSize) {
        return QCborValue(QCborMap{{QStringLiteral("t"), QString(textSize, QLatin1Char('a'))}}).toCbor();
    };
    const QByteArray atLimit = payloadOf(100);
    // The limit equals the payload size of a 100-character text, and a 101-character text is
    // exactly one byte longer. Both encoder and reader must accept the first and refuse the
    // second.
    const qsizetype limit = atLimit.size();
    FrameReader reader(limit);
    reader.feed(rawFrame(atLimit));
    EXPECT_TRUE(reader.next());
    EXPECT_NO_THROW(encodeFrame(QCborValue::fromCbor(atLimit).toMap(), limit));

    const QByteArray over = payloadOf(101);
    EXPECT_THROW(encodeFrame(QCborValue::fromCbor(over).toMap(), limit), WireError);
    reader.feed(rawFrame(over));
    EXPECT_TRUE(frameError(reader).contains(QStringLiteral("exceeds")));
}

TEST(FrameReader, OversizedLengthPoisonsWithoutBuffering) {
    // One value is a single byte over the default limit, the other the largest a prefix can
    // announce. In both cases the error message must include the announced number.
    for (quint32 announced : {quint32(kMaxFrameSize + 1), quint32(0xffffffff)}) {
        FrameReader reader;
        // Only the prefix arrives: the error must not wait for the announced bytes.
        reader.feed(prefix(announced));
        const QString error = frameError(reader);
        EXPECT_TRUE(error.contains(QString::number(announced))) << qPrintable(error);
        EXPECT_TRUE(reader.failed());
        // The stream has lost its framing: a valid frame after it is not read.
        reader.feed(encodeFrame(message(1)));
        // After failure, fed bytes are discarded and next repeats the same error.
        EXPECT_EQ(reader.pendingBytes(), 0);
        EXPECT_EQ(frameError(reader), error);
    }
}

struct BadPayload {
    const char* name;
    QByteArray payload;
    const char* mentions;
};

class FrameReaderBadPayload : public ::testing::TestWithParam<BadPayload> {};

// Because the prefix was readable, the reader can skip a bad payload without failing, and the
// message after it must still come through.
TEST_P(FrameReaderBadPayload, IsReportedAndSkipped) {
    const BadPayload& c = GetParam();
    FrameReader reader;
    reader.feed(rawFrame(c.payload) + encodeFrame(message(2)));
    const QString error = frameError(reader);
    EXPECT_TRUE(error.contains(QLatin1String(c.mentions), Qt::CaseInsensitive)) << qPrintable(error);
    // The frame was well delimited, so the next one still reads.
    EXPECT_FALSE(reader.failed());
    EXPECT_EQ(reader.next(), message(2));
}

// Each case expects its mentions text, ignoring case, somewhere in the error. The last case is a
// payload of more than 100000 bytes.
INSTANTIATE_TEST_SUITE_P(
    Malformed, FrameReaderBadPayload,
    ::testing::Values(BadPayload{"empty", QByteArray(), "empty"},
                      BadPayload{"truncatedMap", QByteArray::fromHex("a2616101"), "malformed"},
                      BadPayload{"truncatedText", QByteArray::fromHex("a161617a00"), "malformed"},
                      BadPayload{"strayBytes", QByteArray::fromHex("a00000"), "2 stray bytes"},
                      BadPayload{"notAMap", QByteArray::fromHex("83010203"), "not a CBOR map"},
                      BadPayload{"integer", QByteArray::fromHex("01"), "not a CBOR map"},
                      BadPayload{"badUtf8", QByteArray::fromHex("a162c32801"), "malformed"},
                      BadPayload{"reservedByte", QByteArray::fromHex("a1fc01"), "malformed"},
                      BadPayload{"hugeArrayCount", QByteArray::fromHex("a1616b9b00ffffffffffffff"), "malformed"},
                      BadPayload{"hugeTextLength", QByteArray::fromHex("a1616b7b00ffffffffffffff61"), "malformed"},
                      BadPayload{"deepNesting", QByteArray(1, '\xa1') + QByteArray("\x61" "k", 2) +
                                                     QByteArray(100000, '\x81') + QByteArray(1, '\x01'),
                                 "malformed"}),
    [](const auto& param) { return std::string(param.param.name); });

// 5000 frames arrive in a single feed. Repeated next calls must return them all, in order, with
// ids 0 to 4999.
TEST(FrameReader, ManySmallFramesInOneRead) {
    QByteArray stream;
    const int n = 5000;
    for (int i = 0; i < n; ++i)
        stream += encodeFrame(message(i));
    FrameReader reader;
    reader.feed(stream);
    int count = 0;
    while (auto m = reader.next())
        EXPECT_EQ(m->value(QStringLiteral("id")).toInteger(), count++);
    EXPECT_EQ(count, n);
}

} // namespace
