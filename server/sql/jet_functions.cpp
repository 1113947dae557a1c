/*
 * Implements the run-time value functions on QVariant: Format, Val, CStr, Int and the &
 * concatenation. Each turns a null or invalid input into null, except jetConcat, which turns it
 * into empty text through jetStr. jetFormat picks one path by pattern: named formats map to number
 * patterns, a pattern with date letters goes through toDateTime and formatDate, and any other goes
 * through formatNumber, which splits the pattern into a literal prefix, a digit body and a suffix.
 */
#include "server/sql/jet_functions.h"

#include "common/values.h"
#include "server/sql/parser.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace sylvar::sql {

namespace {

// Bool counts as a number, so true formats and converts as 1.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool isIntegral(const QVariant& v) {
    return isNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

// A stored date ('YYYY-MM-DD', optionally with a time) or a day serial.
QDateTime toDateTime(const QVariant& value) {
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    // A day serial counts whole days from 1899-12-30 and its fraction as part of a day: 1.5 gives
    // 1899-12-31 12:00, and -0.25 floors to -1 and gives 1899-12-29 18:00.
    if (isNumber(value)) {
        const double serial = value.toDouble();
        const double days = std::floor(serial);
        QDateTime base(QDate(1899, 12, 30).addDays(qint64(days)), QTime(0, 0));
        return base.addMSecs(qint64(std::llround((serial - days) * 86400000.0)));
    }
    const QString text = value.toString().trimmed();
    // The full date-time form is tried on the first 19 characters, then the date alone on the
    // first 10.
    QDateTime dt = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (dt.isValid())
        return dt;
    const QDate d = parseDateText(text.left(10));
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

// Renders a date pattern: text in double quotes and a character after a backslash are copied, and
// each run of one letter in any case is one field, so "d/m/yy" gives 5/3/04 for 2004-03-05.
QString formatDate(const QDateTime& dt, const QString& pattern) {
    QString out;
    const int n = int(pattern.size());
    for (int i = 0; i < n;) {
        const QChar c = pattern[i];
        if (c == u'"') {
            const int close = int(pattern.indexOf(u'"', i + 1));
            // An unclosed quote copies the rest of the pattern.
            const int end = close < 0 ? n : close;
            out += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == u'\\' && i + 1 < n) {
            out += pattern[i + 1];
            i += 2;
            continue;
        }
        const QChar lower = c.toLower();
        int run = 1;
        while (i + run < n && pattern[i + run].toLower() == lower)
            ++run;
        auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); };
        if (lower == u'y') {
            // One or two y give two digits of the year; three or more give the full year.
            out += run >= 3 ? QString::number(dt.date().year()) : two(dt.date().year() % 100);
        } else if (lower == u'm') {
            out += run >= 2 ? two(dt.date().month()) : QString::number(dt.date().month());
        } else if (lower == u'd') {
            out += run >= 2 ? two(dt.date().day()) : QString::number(dt.date().day());
        } else if (lower == u'h') {
            out += run >= 2 ? two(dt.time().hour()) : QString::number(dt.time().hour());
        } else if (lower == u'n') {
            out += run >= 2 ? two(dt.time().minute()) : QString::number(dt.time().minute());
        } else if (lower == u's') {
            out += run >= 2 ? two(dt.time().second()) : QString::number(dt.time().second());
        } else {
            // Any other run of characters is copied unchanged.
            out += QString(run, c);
        }
        i += run;
    }
    return out;
}

// Inserts a comma before each position that leaves a multiple of three digits, so "1234567" gives
// 1,234,567.
QString groupThousands(const QString& digits) {
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

QString formatNumber(double value, QString pattern) {
    // Literal text around the digit placeholders is kept as it stands.
    static const QRegularExpression body(QStringLiteral("[0#][0#,.%]*|\\.[0#][0#,%]*"));
    const QRegularExpressionMatch m = body.match(pattern);
    // A pattern without 0 or # falls back to the plain number text.
    if (!m.hasMatch())
        return ToNumberText(value);
    const QString prefix = pattern.left(m.capturedStart());
    const QString suffix = pattern.mid(m.capturedEnd());
    QString number = m.captured();
    // A % anywhere multiplies by 100, and one inside the body moves to the front of the suffix, so
    // 0.125 under "0.0%" gives 12.5%.
    const bool percent = number.contains(u'%') || suffix.contains(u'%');
    QString tail = suffix;
    if (number.contains(u'%') && !suffix.contains(u'%'))
        tail.prepend(u'%');
    number.remove(u'%');
    if (percent)
        value *= 100;
    const int dot = int(number.indexOf(u'.'));
    const QString intPattern = dot < 0 ? number : number.left(dot);
    const QString fracPattern = dot < 0 ? QString() : number.mid(dot + 1).remove(u',');
    const bool grouping = intPattern.contains(u',');
    // Each 0 before the point is a required digit; after the point the number of places sets the
    // maximum decimals, and its leading zeros set how many are always kept.
    const int minIntDigits = int(intPattern.count(u'0'));
    const int maxDecimals = int(fracPattern.size());
    int minDecimals = 0;
    for (QChar c : fracPattern) {
        if (c != u'0')
            break;
        ++minDecimals;
    }
    // For "0.##" with 2.5, maxDecimals is 2 and minDecimals 0, so "2.50" loses its trailing zero
    // to give 2.5; "#,##0.00" with 1234.5 gives 1,234.50.
    const double rounded = RoundValue(value, maxDecimals);
    QString digits = QString::number(std::fabs(rounded), 'f', maxDecimals);
    QString intDigits = digits.section(u'.', 0, 0);
    QString fracDigits = maxDecimals > 0 ? digits.section(u'.', 1, 1) : QString();
    while (fracDigits.size() > minDecimals && fracDigits.endsWith(u'0'))
        fracDigits.chop(1);
    // With no required integer digit a zero whole part is dropped, so "#.##" with 0.5 gives .5.
    if (intDigits == QLatin1String("0") && minIntDigits == 0)
        intDigits.clear();
    while (intDigits.size() < minIntDigits)
        intDigits.prepend(u'0');
    if (grouping)
        intDigits = groupThousands(intDigits);
    QString text = intDigits;
    if (dot >= 0)
        text += u'.' + fracDigits; // Jet keeps the point even with no decimals left ("1.")
    // The sign goes before the literal prefix, so -3 under "$0" gives -$3.
    const bool negative = rounded < 0 && (rounded != 0.0);
    return (negative ? QStringLiteral("-") : QString()) + prefix + text + tail;
}

} // namespace

QVariant jetFormat(const QVariant& value, const QString& patternIn) {
    if (value.isNull() || !value.isValid())
        return QVariant();
    // Only the first ;-separated section of the pattern is used.
    QString pattern = patternIn.section(u';', 0, 0);
    // Named formats are matched after trimming and without regard to case.
    const QString named = pattern.trimmed().toLower();
    if (named == QLatin1String("fixed"))
        pattern = QStringLiteral("0.00");
    else if (named == QLatin1String("standard"))
        pattern = QStringLiteral("#,##0.00");
    else if (named == QLatin1String("percent"))
        pattern = QStringLiteral("0.00%");
    else if (named == QLatin1String("general number") || pattern.isEmpty())
        return isNumber(value) ? QVariant(ToNumberText(value.toDouble())) : QVariant(value.toString());
    static const QRegularExpression dateLetters(QStringLiteral("[yYmMdDhHnNsS]"));
    // Any of these letters, in either case, sends the value down the date path, even inside
    // literal text.
    if (pattern.contains(dateLetters)) {
        const QDateTime dt = toDateTime(value);
        return dt.isValid() ? QVariant(formatDate(dt, pattern)) : QVariant(value.toString());
    }
    double number = 0;
    if (isNumber(value)) {
        number = value.toDouble();
    } else {
        try {
            number = TextToFloat(value.toString().trimmed());
        } catch (const ConversionError&) {
            // Text that is not a number comes back unchanged.
            return value.toString();
        }
    }
    return formatNumber(number, pattern);
}

QVariant jetVal(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return QVariant();
    if (isNumber(value))
        return value.toDouble();
    QString text = value.toString();
    // Character by character: a pattern compiled on every call cost more than the rest of Val.
    text.removeIf([](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; });
    // Only a leading number counts: "-.5e2x" gives -50 and "abc" gives 0.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured().toDouble() : 0.0;
}

QVariant jetStr(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return QVariant();
    // Integral values, bool included, print through toLongLong, so true gives "1".
    if (isIntegral(value))
        return QString::number(value.toLongLong());
    if (isNumber(value))
        return ToNumberText(value.toDouble());
    return value.toString();
}

QVariant jetInt(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return QVariant();
    if (isIntegral(value))
        return value.toLongLong();
    // Uses floor rather than truncation, so -2.5 gives -3; text goes through TextToFloat, which
    // can throw ConversionError.
    return std::floor(isNumber(value) ? value.toDouble() : TextToFloat(value.toString().trimmed()));
}

QString jetConcat(const QVariant& a, const QVariant& b) {
    // A null side gives an invalid QVariant from jetStr, whose toString is empty, so null & "a" is
    // "a".
    return jetStr(a).toString() + jetStr(b).toString();
}

} // namespace sylvar::sql
