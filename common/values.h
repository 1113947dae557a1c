#pragma once
// Value conversions and decimal rounding used identically by the server's
// posting rules and by the client's windows.

#include <QString>
#include <QVariant>

#include <stdexcept>

namespace sylvar {

// Raised when a text is read as a number and is not one. The message keeps the
// platform wording that the client's error translation recognises.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& message);
};

// True when the variant holds no value: it is invalid or null. An empty text
// or a zero is a value.
bool IsNullValue(const QVariant& value);

// a when the condition holds, else b.
template <typename T>
T IfValue(bool condition, const T& a, const T& b) {
    return condition ? a : b;
}

// The text repeated n times; n <= 0 gives the empty text.
QString RepeatText(const QString& text, int n);

// The value as a number: null, an invalid variant and the empty text give 0;
// a text is read as a number (a text that is not one raises ConversionError).
double ToFloat(const QVariant& value);

// The value rounded to the nearest 64-bit integer, halves to even; null gives 0.
qint64 ToInteger(const QVariant& value);

// "0" for null; otherwise the shortest plain decimal form of the number with at
// most 15 significant digits and no thousands separators ("1234.5", "-0.1").
QString ToNumberText(const QVariant& value);
QString ToNumberText(double value);

// 0 for the empty text; otherwise the text without "," read as a number.
// A text that is not a number raises ConversionError.
double TextToFloat(const QString& text);

// Rounds to n decimals the way a number formatted with "0.00…" and read back
// rounds: through its 15-significant-digit decimal form, halves away from zero.
// RoundValue(2.675, 2) = 2.68, RoundValue(-2.5, 0) = -3.
double RoundValue(double value, int decimals);
double RoundValue(const QVariant& value, int decimals);

namespace detail {
// RoundValue worked out through the decimal text in every case; RoundValue
// takes a shortcut where the text cannot decide otherwise.
double RoundValueByText(double value, int decimals);
} // namespace detail

} // namespace sylvar
