// Feeds random and mutated byte streams through FrameReader and the message
// decoders. Whatever arrives, the only acceptable outcomes are a message or a
// WireError. SYLVAR_FUZZ_ITERATIONS runs longer, SYLVAR_FUZZ_SEED varies the
// streams; a failure prints the seed to repeat it.

#include "wire/frame.h"
#include "wire/messages.h"

#include "samples.h"

#include <QCborValue>

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

using namespace sylvar::wire;
using namespace sylvar::wire::test;

namespace {

quint64 envNumber(const char* name, quint64 fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

QByteArray framed(const QByteArray& payload) {
    const auto n = quint32(payload.size());
    const char prefix[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    return QByteArray(prefix, 4) + payload;
}

class Fuzzer {
public:
    explicit Fuzzer(quint64 seed) : rng_(seed) {
        for (const Request& r : sampleRequests())
            payloads_.append(QCborValue(encodeRequest(r)).toCbor());
        qint64 id = 1;
        for (const Result& r : sampleResults())
            payloads_.append(QCborValue(encodeResponse(Response{id++, r})).toCbor());
        payloads_.append(QCborValue(encodeResponse(errorResponse(3, ErrorCode::UnknownCursor, QStringLiteral("x"))))
                             .toCbor());
    }

    // A stream of a few frames, each valid, mutated in its payload (length kept
    // right, so the CBOR parser sees it), mutated anywhere, or random bytes.
    QByteArray stream() {
        QByteArray out;
        for (int frames = pick(1, 4); frames > 0; --frames) {
            QByteArray payload = payloads_[pick(0, int(payloads_.size()) - 1)];
            switch (pick(0, 4)) {
            case 0:
                out += framed(payload);
                break;
            case 1:
            case 2:
                mutate(payload);
                out += framed(payload);
                break;
            case 3: {
                QByteArray frame = framed(payload);
                mutate(frame);
                out += frame;
                break;
            }
            default:
                out += randomBytes(pick(0, 64));
                break;
            }
        }
        return out;
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

private:
    QByteArray randomBytes(int n) {
        QByteArray b(n, Qt::Uninitialized);
        for (char& c : b)
            c = char(pick(0, 255));
        return b;
    }

    void mutate(QByteArray& b) {
        for (int edits = pick(1, 4); edits > 0; --edits) {
            const int at = b.isEmpty() ? 0 : pick(0, int(b.size()) - 1);
            switch (pick(0, 5)) {
            case 0: // flip a bit
                if (!b.isEmpty())
                    b[at] = char(b[at] ^ (1 << pick(0, 7)));
                break;
            case 1: // a byte that often starts a CBOR item header
                if (!b.isEmpty())
                    b[at] = char(pick(0, 7) << 5 | pick(24, 31));
                break;
            case 2:
                b.insert(at, randomBytes(pick(1, 9)));
                break;
            case 3:
                b.remove(at, pick(1, 8));
                break;
            case 4:
                b.truncate(at);
                break;
            default: // repeat a slice, producing runs and deep nesting
                b.insert(at, b.mid(at, pick(1, 6)).repeated(pick(2, 50)));
                break;
            }
        }
    }

    std::mt19937_64 rng_;
    QList<QByteArray> payloads_;
};

TEST(Fuzz, ReaderAndDecodersSurviveAnyInput) {
    const quint64 seed = envNumber("SYLVAR_FUZZ_SEED", 20240229);
    const quint64 iterations = envNumber("SYLVAR_FUZZ_ITERATIONS", 35000);
    SCOPED_TRACE(testing::Message() << "SYLVAR_FUZZ_SEED=" << seed);
    Fuzzer fuzzer(seed);
    // A small limit makes oversized lengths common among random prefixes.
    FrameReader reader(1 << 16);
    quint64 frames = 0, decoded = 0, errors = 0;
    for (quint64 i = 0; i < iterations; ++i) {
        const QByteArray stream = fuzzer.stream();
        for (qsizetype at = 0; at < stream.size();) {
            const qsizetype chunk = fuzzer.pick(1, 200);
            reader.feed(stream.mid(at, chunk));
            at += chunk;
            for (;;) {
                std::optional<QCborMap> message;
                try {
                    message = reader.next();
                } catch (const WireError&) {
                    ++errors;
                    if (reader.failed())
                        reader = FrameReader(1 << 16);
                    continue;
                }
                if (!message)
                    break;
                ++frames;
                try {
                    decodeRequest(*message);
                    ++decoded;
                } catch (const WireError&) {
                    ++errors;
                }
                for (int op = 0; op < int(std::variant_size_v<Result>); ++op) {
                    try {
                        decodeResponse(*message, static_cast<Operation>(op));
                        ++decoded;
                    } catch (const WireError&) {
                        ++errors;
                    }
                }
            }
        }
        // Streams end mid-frame as often as not; start the next one clean.
        if (reader.pendingBytes() > 0)
            reader = FrameReader(1 << 16);
    }
    // Guards against a fuzzer that never gets past the framing.
    EXPECT_GT(frames, iterations / 4);
    EXPECT_GT(decoded, 0u);
    EXPECT_GT(errors, 0u);
}

} // namespace
