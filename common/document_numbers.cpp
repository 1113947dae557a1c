/*
 * Builds document numbers as a key plus a four-digit serial, and finds the next serial by scanning
 * the numbers already issued under that key.
 */
#include "common/document_numbers.h"

#include <algorithm>

namespace sylvar {

namespace {

constexpr qsizetype kKeyLength = 8; // two-letter prefix and yyMMdd
constexpr qsizetype kSerialLength = 4;

} // namespace

QString DocumentNumberKey(const QString& prefix, const QDate& date) {
    return prefix + date.toString(QStringLiteral("yyMMdd"));
}

int DocumentNumberSerial(const QString& number) {
    // mid returns fewer than four characters for a short number, e.g. "CS26031" gives an empty
    // serial, so it counts as hand-typed.
    const QString serial = number.mid(kKeyLength, kSerialLength);
    if (serial.size() != kSerialLength)
        return -1;
    int value = 0;
    for (const QChar c : serial) {
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

QString NextDocumentNumber(const QString& prefix, const QDate& date, const QStringList& numbersOfTheDay) {
    const QString key = DocumentNumberKey(prefix, date);
    int highest = 0;
    for (const QString& number : numbersOfTheDay) {
        if (number.startsWith(key, Qt::CaseInsensitive))
            highest = std::max(highest, DocumentNumberSerial(number));
    }
    // Zero-padded to four digits: highest 7 gives 0008; past 9999 the serial simply grows to five
    // digits.
    return key + QStringLiteral("%1").arg(highest + 1, int(kSerialLength), 10, QChar(u'0'));
}

} // namespace sylvar
