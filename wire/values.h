#pragma once
// Typed values on the wire: every value a row or a statement parameter holds
// keeps its kind across the connection, so an integer 1 and a real 1.0 stay
// apart and a date never turns into text.

#include <QtCborCommon>
#include <QCborValue>
#include <QVariant>

namespace sylvar::wire {

// RFC 8943 "full-date": a text 'YYYY-MM-DD' under this tag. The same form the
// database stores dates in, so no time zone or epoch ever enters a date.
inline constexpr QCborTag kDateTag = QCborTag(1004);

// null or invalid        -> null
// bool                   -> true / false
// int, qint64 and kin    -> integer (an unsigned value above 2^63-1 is refused)
// double, float          -> double-precision float (-0.0, NaN, infinities kept)
// QString                -> text
// QDate                  -> tag 1004 'YYYY-MM-DD' (an invalid date is null;
//                           years outside 1..9999 are refused)
// QByteArray             -> byte string
// Anything else raises WireError(BadMessage).
QCborValue encodeValue(const QVariant& value);

// The inverse: null gives QVariant(), integers qint64, floats double, text
// QString, dates QDate, byte strings QByteArray, booleans bool. Any other CBOR
// item (arrays, maps, undefined, other tags, a malformed date) raises
// WireError(BadMessage) naming `what`, the place of the value in the message.
QVariant decodeValue(const QCborValue& value, const QString& what = QStringLiteral("value"));

} // namespace sylvar::wire
