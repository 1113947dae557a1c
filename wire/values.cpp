/*
 * Converts QVariant values to CBOR items for the wire and back. encodeValue picks a form from the
 * variant's meta type and decodeValue from the CBOR item's type. Dates go through two helpers that
 * write and read a fixed ten-character text under kDateTag. Neither direction keeps state, and
 * each throws WireError(BadMessage) on anything it has no form for.
 */
#include "wire/values.h"

#include "common/values.h"
#include "wire/errors.h"

#include <QDate>
#include <QMetaType>

#include <limits>

namespace sylvar::wire {

namespace {

// An invalid date becomes null rather than an error, so a variant holding a default QDate still
// travels.
QCborValue encodeDate(const QDate& date) {
    if (!date.isValid())
        return QCborValue(nullptr);
    // The year field is exactly four digits, so year 987 is written as '0987'; a fifth digit, or a
    // year of 0 or below, would give text that decodeDate's fixed-length check rejects.
    if (date.year() < 1 || date.year() > 9999)
        throw WireError(ErrorCode::BadMessage,
                        QStringLiteral("date year %1 is outside 1..9999").arg(date.year()));
    // Formatted by hand: QDate::toString pads years below 1000 inconsistently
    // across locales and Qt versions, and the wire form is fixed.
    return QCborValue(kDateTag, QStringLiteral("%1-%2-%3")
                                    .arg(date.year(), 4, 10, QLatin1Char('0'))
                                    .arg(date.month(), 2, 10, QLatin1Char('0'))
                                    .arg(date.day(), 2, 10, QLatin1Char('0')));
}

QDate decodeDate(const QString& text) {
    // Exactly 'YYYY-MM-DD' in ASCII digits; QDate::fromString would also take
    // other digit scripts and signs.
    if (text.size() != 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return {};
    // Returns -1 on any non-ASCII-digit, so the caller only needs a sign test; four digits at most
    // keep n below 10000, so it cannot overflow.
    auto digits = [&](int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            n = n * 10 + (c - u'0');
        }
        return n;
    };
    const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    // Year 0 ('0000') is refused here; a month or day of 0 passes this test but QDate then rejects
    // it.
    if (year < 1 || month < 0 || day < 0)
        return {};
    return QDate(year, month, day); // invalid for month 13, February 30 and the like
}

} // namespace

// The IsNullValue test runs before the type switch, so a value it accepts is sent as null whatever
// its type.
QCborValue encodeValue(const QVariant& value) {
    if (IsNullValue(value))
        return QCborValue(nullptr);
    switch (value.metaType().id()) {
    case QMetaType::Nullptr:
        return QCborValue(nullptr);
    case QMetaType::Bool:
        return QCborValue(value.toBool());
    // Every type here fits qint64, UInt's 4294967295 included, so widening through toLongLong
    // loses nothing.
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QCborValue(value.toLongLong());
    case QMetaType::ULong:
    // These may be 64 bits wide; 2^63 and above are refused instead of wrapping to a negative
    // integer.
    case QMetaType::ULongLong: {
        const qulonglong n = value.toULongLong();
        if (n > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            throw WireError(ErrorCode::BadMessage,
                            QStringLiteral("integer %1 does not fit 64 signed bits").arg(n));
        return QCborValue(static_cast<qint64>(n));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // Float is widened to double, so it decodes as double.
        return QCborValue(value.toDouble());
    case QMetaType::QString:
        return QCborValue(value.toString());
    case QMetaType::QDate:
        return encodeDate(value.toDate());
    case QMetaType::QByteArray:
        return QCborValue(value.toByteArray());
    default:
        throw WireError(ErrorCode::BadMessage,
                        QStringLiteral("a value of type %1 cannot be sent")
                            .arg(QString::fromLatin1(value.metaType().name())));
    }
}

// The kind survives a round trip but not the width: a UShort comes back as qint64 and a float as
// double.
QVariant decodeValue(const QCborValue& value, const QString& what) {
    switch (value.type()) {
    case QCborValue::Null:
        return QVariant();
    case QCborValue::False:
        return QVariant(false);
    case QCborValue::True:
        return QVariant(true);
    case QCborValue::Integer:
        return QVariant(value.toInteger());
    case QCborValue::Double:
        return QVariant(value.toDouble());
    case QCborValue::String:
        return QVariant(value.toString());
    case QCborValue::ByteArray:
        return QVariant(value.toByteArray());
    case QCborValue::Tag:
        // A tag 1004 item whose content is not text falls through to the generic error below.
        if (value.tag() == kDateTag && value.taggedValue().isString()) {
            const QDate date = decodeDate(value.taggedValue().toString());
            if (date.isValid())
                return QVariant(date);
            throw WireError(ErrorCode::BadMessage,
                            QStringLiteral("%1: '%2' is not a date 'YYYY-MM-DD'")
                                .arg(what, value.taggedValue().toString().left(40)));
        }
        break;
    default:
        break;
    }
    throw WireError(ErrorCode::BadMessage,
                    QStringLiteral("%1: unsupported CBOR item (type %2)")
                        .arg(what)
                        .arg(static_cast<int>(value.type())));
}

} // namespace sylvar::wire
