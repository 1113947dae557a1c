/*
 * Checks the value codec in both directions. Each table case pins the exact CBOR bytes a QVariant
 * encodes to, and the type and value it decodes back to. Separate tests cover negative zero and
 * NaN, values the encoder must refuse, and CBOR items the decoder must refuse. Round trips go
 * through serialized bytes rather than the in-memory QCborValue, so they see what the peer reads.
 * Every refusal is expected as a WireError with code BadMessage, and a decoding refusal must also
 * start its message with the path handed to decodeValue.
 */
#include "wire/values.h"

#include "wire/errors.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace sylvar::wire;

namespace {

// toHex gives lowercase digits, so the expected hex strings in the table must be written in
// lowercase to compare equal.
QByteArray cborHex(const QVariant& v) { return encodeValue(v).toCbor().toHex(); }

// The value after a trip through CBOR bytes, as the peer reads it.
QVariant roundTrip(const QVariant& v) { return decodeValue(QCborValue::fromCbor(encodeValue(v).toCbor())); }

// One table row: the input, the exact encoding, and how the decoded variant must look.
struct ValueCase {
    const char* name;
    QVariant input;
    QByteArray hex;         // the exact CBOR the value travels as
    QMetaType::Type decoded; // UnknownType: decodes to an invalid (null) variant
    // Compared only when decoded is not UnknownType, so null cases leave it empty.
    QVariant expected;
};

class ValueRoundTrip : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueRoundTrip, KeepsKindAndValue) {
    const ValueCase& c = GetParam();
    // The bytes are checked before the round trip, so a change in encoding width or tagging fails
    // here even when the value still decodes correctly.
    EXPECT_EQ(cborHex(c.input), c.hex);
    const QVariant back = roundTrip(c.input);
    // An invalid variant has no meaningful meta type or value to compare, so null cases end after
    // this check.
    if (c.decoded == QMetaType::UnknownType) {
        EXPECT_FALSE(back.isValid());
        return;
    }
    // ASSERT stops the case on a wrong type before the value comparison, and the actual type name
    // is printed. Integers of every input width decode as LongLong: int 5, unsigned 4000000000 and
    // qulonglong 7 all come back as qint64.
    ASSERT_EQ(back.metaType().id(), c.decoded) << back.metaType().name();
    EXPECT_EQ(back, c.expected);
}

// The two ends of the integer range; both must survive the trip unchanged.
const qint64 kMin = std::numeric_limits<qint64>::min();
const qint64 kMax = std::numeric_limits<qint64>::max();

// The lambda turns each case's name into the test name, so names must be unique and use only
// characters gtest accepts in test names.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, ValueRoundTrip,
    ::testing::Values(
        ValueCase{"null", QVariant(), "f6", QMetaType::UnknownType, {}},
        // Database drivers hand out typed nulls; they are nulls all the same.
        ValueCase{"typedNullText", QVariant(QMetaType::fromType<QString>()), "f6", QMetaType::UnknownType, {}},
        ValueCase{"typedNullInteger", QVariant(QMetaType::fromType<qint64>()), "f6", QMetaType::UnknownType, {}},
        ValueCase{"invalidDate", QVariant(QDate()), "f6", QMetaType::UnknownType, {}},
        ValueCase{"true", true, "f5", QMetaType::Bool, true},
        ValueCase{"false", false, "f4", QMetaType::Bool, false},
        ValueCase{"int", 5, "05", QMetaType::LongLong, qint64(5)},
        ValueCase{"negativeInt", -24, "37", QMetaType::LongLong, qint64(-24)},
        ValueCase{"uint", 4000000000u, "1aee6b2800", QMetaType::LongLong, qint64(4000000000)},
        ValueCase{"int64Min", kMin, "3b7fffffffffffffff", QMetaType::LongLong, kMin},
        ValueCase{"int64Max", kMax, "1b7fffffffffffffff", QMetaType::LongLong, kMax},
        ValueCase{"ulonglongInRange", QVariant(qulonglong(7)), "07", QMetaType::LongLong, qint64(7)},
        // A whole real stays a real: never shortened to an integer.
        ValueCase{"realOne", 1.0, "fb3ff0000000000000", QMetaType::Double, 1.0},
        ValueCase{"realTenth", 0.1, "fb3fb999999999999a", QMetaType::Double, 0.1},
        ValueCase{"float", 1.5f, "fb3ff8000000000000", QMetaType::Double, 1.5},
        ValueCase{"infinity", std::numeric_limits<double>::infinity(), "fb7ff0000000000000", QMetaType::Double,
                  std::numeric_limits<double>::infinity()},
        ValueCase{"text", QStringLiteral("进销存"), "69e8bf9be99480e5ad98", QMetaType::QString,
                  QStringLiteral("进销存")},
        ValueCase{"emptyText", QStringLiteral(""), "60", QMetaType::QString, QStringLiteral("")},
        ValueCase{"date", QDate(2024, 2, 29), "d903ec6a323032342d30322d3239", QMetaType::QDate,
                  QDate(2024, 2, 29)},
        ValueCase{"firstDate", QDate(1, 1, 1), "d903ec6a303030312d30312d3031", QMetaType::QDate, QDate(1, 1, 1)},
        ValueCase{"lastDate", QDate(9999, 12, 31), "d903ec6a393939392d31322d3331", QMetaType::QDate,
                  QDate(9999, 12, 31)},
        ValueCase{"bytes", QByteArray("\x00\x01\xff", 3), "430001ff", QMetaType::QByteArray,
                  QByteArray("\x00\x01\xff", 3)},
        ValueCase{"emptyBytes", QByteArray(""), "40", QMetaType::QByteArray, QByteArray()}),
    [](const auto& param) { return std::string(param.param.name); });

// These values cannot be table cases: -0.0 == 0.0 and NaN != NaN under EXPECT_EQ, so the sign bit
// and NaN-ness are checked directly.
TEST(ValueCodec, NegativeZeroAndNanSurvive) {
    const QVariant zero = roundTrip(-0.0);
    ASSERT_EQ(zero.metaType().id(), QMetaType::Double);
    EXPECT_TRUE(std::signbit(zero.toDouble()));

    const QVariant nan = roundTrip(std::nan(""));
    ASSERT_EQ(nan.metaType().id(), QMetaType::Double);
    EXPECT_TRUE(std::isnan(nan.toDouble()));
}

// The qulonglong maximum lies above the qint64 maximum, so unlike qulonglong(7) it has no LongLong
// form. Years 10000 and -44 fall outside the 1..9999 range that the firstDate and lastDate cases
// accept.
TEST(ValueCodec, RefusesValuesThatCannotTravel) {
    const QList<QVariant> refused{
        QVariant(std::numeric_limits<qulonglong>::max()),
        QVariant(QDate(10000, 1, 1)),
        QVariant(QDate(-44, 3, 15)),
        QVariant(QDateTime(QDate(2024, 1, 1), QTime(12, 0))), // dates carry no time of day here
        QVariant(QStringList{QStringLiteral("a")}),
        QVariant(QVariantMap{{QStringLiteral("a"), 1}}),
    };
    // Reaching ADD_FAILURE means encodeValue returned instead of throwing. The meta type name is
    // printed so the failing value can be identified.
    for (const QVariant& v : refused) {
        try {
            encodeValue(v);
            ADD_FAILURE() << "encoded " << v.metaType().name();
        } catch (const WireError& e) {
            EXPECT_EQ(e.code(), ErrorCode::BadMessage) << v.metaType().name();
        }
    }
}

// Each item is decoded with a path, so the test can check that the error names the field it came
// from.
TEST(ValueCodec, RefusesForeignCborItemsNamingTheField) {
    const QList<QByteArray> foreign{
        "80",                                  // array
        "a0",                                  // map
        "f7",                                  // undefined
        "f0",                                  // simple value 16
        "c074323032342d30312d30315430303a30303a30305a", // tag 0 date-time
        "c11a65920080",                        // tag 1 epoch seconds
        "d903ec01",                            // date tag over an integer
        "d903ec6a323032342d31332d3031",        // 2024-13-01
        "d903ec6a323032332d30322d3239",        // 2023-02-29
        "d903ec68323032342d312d31",            // 2024-1-1
        "d903ec6a2b3032342d30312d3031",        // +024-01-01
        "d903ec6a303030302d30312d3031",        // year 0
        "d903ec6b323032342d30312d303120",      // trailing space
        "d903ed6a323032342d30312d3031",        // tag 1005
    };
    for (const QByteArray& hex : foreign) {
        // The hex is parsed into a QCborValue first, so decodeValue sees the item exactly as a
        // received message would hold it.
        const QCborValue item = QCborValue::fromCbor(QByteArray::fromHex(hex));
        try {
            decodeValue(item, QStringLiteral("rows[3][1]"));
            ADD_FAILURE() << "decoded " << hex.constData();
        } catch (const WireError& e) {
            EXPECT_EQ(e.code(), ErrorCode::BadMessage) << hex.constData();
            // The message must begin with the given path followed by ": ", so a reader can see
            // which field was wrong.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("rows[3][1]: "))) << e.what();
        }
    }
}

// Full-width digits are not ASCII, so this text must be refused even though its digits form a real
// date.
TEST(ValueCodec, DateDigitsMustBeAscii) {
    // Full-width digits read as a date by lenient parsers; the wire form is ASCII only.
    const QCborValue item(kDateTag, QStringLiteral("２０２４-01-01"));
    EXPECT_THROW(decodeValue(item), WireError);
}

} // namespace
