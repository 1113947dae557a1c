/*
 * Checks the number and date text helpers against expected strings. FormatFloat is tried with the
 * catalogue's display patterns, covering grouping, optional digits, rounding, the sign of values
 * that round to zero, and a zero shown under an all-optional pattern. EditFormatOf is checked on
 * its own and then fed back into FormatFloat, so the text typed in an editor has no separators.
 * DateText is checked for a valid date and an invalid one.
 */
#include "client/data/format.h"

#include <gtest/gtest.h>

namespace sylvar::client {
namespace {

TEST(FormatFloat, PatternsOfTheCatalogue) {
    struct Case {
        const char* pattern;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"#,0.00", 1234567.891, "1,234,567.89"},
        {"#,0.00", 0, "0.00"},
        {"#,0.00", 1.7000000000000002, "1.70"},
        {"#,0.00", -1234.5, "-1,234.50"},
        {"#,0.00", 2.675, "2.68"},   // halves away from zero, through the decimal form
        {"#,0.00", -0.004, "0.00"},  // no minus sign before a zero
        {"#,0.###", 1234.5, "1,234.5"},
        {"#,0.###", 3, "3"},
        {"#,0.###", 0.12345, "0.123"},
        {"#,#.##", 0, ""},           // limits show nothing for zero
        {"#,#.##", 0.5, ".5"},
        {"#,#.##", 12345.678, "12,345.68"},
        {"0.00", 1234.5, "1234.50"},
        {"0.###", 999.9996, "1000"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
    };
    // Each failure message names its pattern and value, so a failing row of the table can be told
    // from the others.
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromLatin1(c.pattern), c.value), QString::fromLatin1(c.text))
            << c.pattern << " " << c.value;
}

TEST(FormatFloat, EditFormatDropsSeparators) {
    EXPECT_EQ(EditFormatOf(QStringLiteral("#,0.00")), QStringLiteral("0.00"));
    EXPECT_EQ(EditFormatOf(QStringLiteral("#,0.###")), QStringLiteral("0.###"));
    // Only the comma is removed and each placeholder stays, so the "#" before the comma survives
    // and "#,#.##" becomes "##.##".
    EXPECT_EQ(EditFormatOf(QStringLiteral("#,#.##")), QStringLiteral("##.##"));
    // All places in "##.##" are optional, so 12345.5 keeps one decimal with no trailing zero and
    // no grouping.
    EXPECT_EQ(FormatFloat(EditFormatOf(QStringLiteral("#,#.##")), 12345.5), QStringLiteral("12345.5"));
    EXPECT_EQ(FormatFloat(EditFormatOf(QStringLiteral("#,0.00")), 1234.5), QStringLiteral("1234.50"));
    EXPECT_EQ(DateText(QDate(2026, 3, 5)), QStringLiteral("2026-03-05"));
    // An invalid (null) QDate gives an empty string rather than a date text.
    EXPECT_EQ(DateText(QDate()), QString());
}

} // namespace
} // namespace sylvar::client
