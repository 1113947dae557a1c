#pragma once
// Jet's value functions as the translated SQL needs them at run time. They
// are plain functions of QVariant so that the engine's registered functions
// and the tests share one implementation.

#include <QString>
#include <QVariant>

namespace sylvar::sql {

// Format(value, pattern). Number patterns ("0.00", "0.000", "#,0.00", "0.##",
// "0%", and the names Fixed, Standard, Percent) round through
// sylvar::RoundValue, halves away from zero; a pattern with y, m or d formats
// a date ("yyyy-mm", "yyyy-mm-dd"). Null stays null; a text that is no number
// comes back unchanged under a number pattern.
QVariant jetFormat(const QVariant& value, const QString& pattern);
// Val(value): the number at the start of the text, spaces ignored, 0 when
// there is none ("12abc" 12, "1 200" 1200, "abc" 0). Null stays null.
QVariant jetVal(const QVariant& value);
// CStr(value): numbers in their plain form ("2", "2.5"); null stays null.
QVariant jetStr(const QVariant& value);
// Int(value): the largest integer not above the number (Int(-2.5) = -3).
QVariant jetInt(const QVariant& value);
// a & b: null counts as the empty text.
QString jetConcat(const QVariant& a, const QVariant& b);

} // namespace sylvar::sql
