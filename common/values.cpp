#include "common/values.h"

#include <QDate>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace sylvar {

namespace {

// A finite double as its 15 significant decimal digits: value = 0.d1…d15 × 10^(exp10 + 1).
struct DecimalDigits {
    bool negative = false;
    std::string digits; // exactly 15 digits, the first nonzero unless the value is 0
    int exp10 = 0;      // exponent of the first digit
};

DecimalDigits toDecimalDigits(double value) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    DecimalDigits d;
    const char* p = buf;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    while (*p && *p != 'e') {
        if (*p != '.')
            d.digits.push_back(*p);
        ++p;
    }
    if (*p == 'e')
        d.exp10 = std::atoi(p + 1);
    return d;
}

double parseNumber(const QString& text) {
    const QString t = text.trimmed();
    bool plain = !t.isEmpty();
    for (QChar c : t) {
        if (!(c.isDigit() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u'+' && c != u'e' &&
            c != u'E') {
            plain = false;
            break;
        }
    }
    if (plain) {
        const QByteArray utf8 = t.toLatin1();
        char* end = nullptr;
        const double v = std::strtod(utf8.constData(), &end);
        if (end == utf8.constData() + utf8.size() && std::isfinite(v))
            return v;
    }
    throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

} // namespace

ConversionError::ConversionError(const QString& message) : std::runtime_error(message.toStdString()) {}

bool IsNullValue(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

QString RepeatText(const QString& text, int n) {
    return n <= 0 ? QString() : text.repeated(n);
}

double ToFloat(const QVariant& value) {
    if (IsNullValue(value))
        return 0;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::QString: {
        const QString s = value.toString();
        return s.trimmed().isEmpty() ? 0 : parseNumber(s);
    }
    case QMetaType::QDate:
        // Day numbers count from 1899-12-30, the epoch of the stored date values.
        return double(QDate(1899, 12, 30).daysTo(value.toDate()));
    default: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok)
            throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(value.toString()));
        return v;
    }
    }
}

qint64 ToInteger(const QVariant& value) {
    if (IsNullValue(value))
        return 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    default:
        break;
    }
    const double d = ToFloat(value);
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
        throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(ToNumberText(d)));
    return std::llrint(d); // the default rounding mode rounds halves to even
}

QString ToNumberText(double value) {
    if (!std::isfinite(value))
        return QStringLiteral("0");
    DecimalDigits d = toDecimalDigits(value);
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        return QStringLiteral("0");
    std::string out;
    if (d.negative)
        out.push_back('-');
    const int intDigits = d.exp10 + 1;
    if (intDigits <= 0) {
        out += "0.";
        out.append(size_t(-intDigits), '0');
        out += d.digits;
    } else if (size_t(intDigits) >= d.digits.size()) {
        out += d.digits;
        out.append(size_t(intDigits) - d.digits.size(), '0');
    } else {
        out += d.digits.substr(0, size_t(intDigits));
        out.push_back('.');
        out += d.digits.substr(size_t(intDigits));
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString ToNumberText(const QVariant& value) {
    if (IsNullValue(value))
        return QStringLiteral("0");
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString();
    default:
        return ToNumberText(ToFloat(value));
    }
}

double TextToFloat(const QString& text) {
    if (text.isEmpty())
        return 0;
    QString t = text;
    t.remove(u',');
    try {
        return parseNumber(t);
    } catch (const ConversionError&) {
        throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    }
}

double RoundValue(double value, int decimals) {
    if (!std::isfinite(value))
        return value;
    if (decimals < 0)
        decimals = 0;
    // The amounts of a document, worked out at every keystroke and line, take
    // a shortcut where the decimal text cannot decide otherwise. Below 1e11 in
    // units of the last decimal kept, the 15 significant digits hold at least
    // four more decimals, so a scaled value further than 2e-4 from a half
    // rounds to the same whole number as its text, and that number over the
    // power of ten, both exact, divides to the double the text reads as.
    static constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (decimals <= 8) {
        const double scaled = std::fabs(value) * kPowers[decimals];
        if (scaled < 1e11) {
            const double whole = std::floor(scaled);
            const double fraction = scaled - whole;
            if (std::fabs(fraction - 0.5) > 2e-4) {
                const double n = fraction > 0.5 ? whole + 1 : whole;
                if (n == 0)
                    return 0; // never a negative zero
                return std::copysign(n / kPowers[decimals], value);
            }
        }
    }
    return detail::RoundValueByText(value, decimals);
}

namespace detail {

double RoundValueByText(double value, int decimals) {
    if (!std::isfinite(value))
        return value;
    if (decimals < 0)
        decimals = 0;
    const DecimalDigits d = toDecimalDigits(value);
    const int keep = d.exp10 + 1 + decimals; // digits before the cut
    if (keep >= int(d.digits.size()))
        return std::strtod((std::string(d.negative ? "-" : "") + d.digits + "e" +
                            std::to_string(d.exp10 - int(d.digits.size()) + 1))
                               .c_str(),
                           nullptr);
    if (keep < 0)
        return 0;
    std::string kept = d.digits.substr(0, size_t(keep));
    if (d.digits[size_t(keep)] >= '5') {
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[size_t(i)] == '9')
            kept[size_t(i--)] = '0';
        if (i >= 0)
            ++kept[size_t(i)];
        else
            kept.insert(kept.begin(), '1');
    }
    if (kept.find_first_not_of('0') == std::string::npos)
        return 0; // never a negative zero
    const std::string text = (d.negative ? "-" : "") + kept + "e-" + std::to_string(decimals);
    return std::strtod(text.c_str(), nullptr);
}

} // namespace detail

double RoundValue(const QVariant& value, int decimals) {
    return RoundValue(ToFloat(value), decimals);
}

} // namespace sylvar
