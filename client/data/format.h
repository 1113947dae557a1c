#pragma once
// Number and date texts of the client: display patterns such as "#,0.00",
// "#,0.###", "#,#.##" and "0.00", and the one date form "yyyy-MM-dd".

#include <QDate>
#include <QString>

namespace sylvar::client {

// The value formatted with a pattern of digit placeholders: "0" always shows a
// digit, "#" only a significant one, "," before the point groups thousands.
// The value is first rounded to the pattern's decimals, halves away from zero.
// "#,#.##" shows 0 as the empty text; "#,0.###" shows 1234.5 as "1,234.5".
QString FormatFloat(const QString& pattern, double value);

// The pattern without thousands separators, for typing numbers: "#,0.00"
// becomes "0.00", "#,#.##" becomes "##.##".
QString EditFormatOf(const QString& displayFormat);

// Dates are shown and typed as yyyy-MM-dd everywhere.
inline const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
QString DateText(const QDate& date);

} // namespace sylvar::client
