/*
 * Formats numbers by digit-placeholder patterns and derives edit patterns from display patterns.
 * FormatFloat splits the pattern at the point and rounds once to the most decimals allowed with
 * RoundValue. It then trims and pads the whole and fractional digits to the pattern's minimums,
 * and only after that groups thousands and adds the sign.
 */
#include "client/data/format.h"

#include "common/values.h"

#include <cmath>

namespace sylvar::client {

QString FormatFloat(const QString& pattern, double value) {
    if (!std::isfinite(value))
        return QString::number(value);
    const qsizetype point = pattern.indexOf(u'.');
    const QString intPattern = point < 0 ? pattern : pattern.left(point);
    const QString fracPattern = point < 0 ? QString() : pattern.mid(point + 1);
    const bool grouping = intPattern.contains(u',');
    const int minInt = int(intPattern.count(u'0'));
    const int minFrac = int(fracPattern.count(u'0'));
    const int maxFrac = minFrac + int(fracPattern.count(u'#'));

    // Rounding comes before the fixed-point text, so later trimming never changes the value:
    // "#,0.##" with 2.999 rounds to 3, prints "3.00", and trims to "3".
    const double rounded = RoundValue(value, maxFrac);
    const QString plain = QString::number(std::fabs(rounded), 'f', maxFrac);
    QString whole = plain.section(u'.', 0, 0);
    QString frac = maxFrac > 0 ? plain.section(u'.', 1, 1) : QString();
    while (frac.size() > minFrac && frac.endsWith(u'0'))
        frac.chop(1);
    // Leading zeros only as far as the pattern asks for them.
    while (!whole.isEmpty() && whole.front() == u'0' && whole.size() > minInt)
        whole.remove(0, 1);
    while (whole.size() < minInt)
        whole.prepend(u'0');
    if (grouping) {
        // Commas go in from the right every three digits, so "1234567" becomes "1,234,567"; the
        // loop stops before index 0, so there is never a leading comma.
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, u',');
    }
    QString text = frac.isEmpty() ? whole : whole + u'.' + frac;
    const bool anyDigit = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit() && c != u'0'; });
    // The minus sign is added only when a nonzero digit shows, so -0.001 under "0.00" prints
    // "0.00" and not "-0.00".
    if (rounded < 0 && anyDigit)
        text.prepend(u'-');
    return text;
}

QString EditFormatOf(const QString& displayFormat) {
    QString f = QString(displayFormat).remove(u',');
    // A "#" before a "0" of the whole part adds nothing: "#0.00" is "0.00".
    const qsizetype point = f.indexOf(u'.');
    const QString whole = point < 0 ? f : f.left(point);
    if (whole.contains(u'0')) {
        while (f.startsWith(u'#'))
            f.remove(0, 1);
    }
    return f;
}

QString DateText(const QDate& date) {
    return date.isValid() ? date.toString(kDateFormat) : QString();
}

} // namespace sylvar::client
