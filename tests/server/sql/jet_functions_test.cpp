// Format, Val, CStr and Int as the translated SQL calls them.

#include "server/sql/jet_functions.h"

#include <QDate>

#include <gtest/gtest.h>

namespace sylvar::sql {
namespace {

TEST(JetFunctions, FormatRoundsHalvesAwayFromZeroThroughTheDecimalForm) {
    struct {
        QVariant value;
        const char* pattern;
        const char* expected;
    } const cases[] = {
        {2.675, "0.00", "2.68"},      {-2.675, "0.00", "-2.68"},   {1.0005, "0.000", "1.001"},
        {2.5, "0", "3"},              {-0.001, "0.00", "0.00"},    {1234567.891, "#,0.00", "1,234,567.89"},
        {0.5, "#.##", ".5"},          {1.0, "0.##", "1."},         {1.25, "0.0##", "1.25"},
        {0.125, "0.0%", "12.5%"},     {qint64(7), "000", "007"},   {QStringLiteral("3.14159"), "0.00", "3.14"},
        {QStringLiteral("abc"), "0.00", "abc"}, {12.5, "Fixed", "12.50"}, {1234.5, "Standard", "1,234.50"},
        {QStringLiteral("2004-03-05"), "yyyy-mm", "2004-03"}, {QStringLiteral("2004-03-05"), "yyyy-m-d", "2004-3-5"},
        {QDate(2004, 12, 1), "yy/mm/dd", "04/12/01"}, {38051.0, "yyyy-mm-dd", "2004-03-05"},
    };
    // The pattern and the value are streamed after a failure so the failing case can be told apart
    // inside the loop.
    for (const auto& c : cases)
        EXPECT_EQ(jetFormat(c.value, QString::fromUtf8(c.pattern)).toString(), QString::fromUtf8(c.expected))
            << c.pattern << " " << c.value.toString().toStdString();
    // A null value stays null whatever the pattern.
    EXPECT_TRUE(jetFormat(QVariant(), QStringLiteral("0.00")).isNull());
}

TEST(JetFunctions, ValReadsTheLeadingNumber) {
    struct {
        QVariant value;
        double expected;
    } const cases[] = {
        {QStringLiteral("2.68"), 2.68}, {QStringLiteral(" 1 200"), 1200}, {QStringLiteral("12abc"), 12},
        {QStringLiteral("abc"), 0},     {QStringLiteral("-.5"), -0.5},    {QStringLiteral("1e3x"), 1000},
        {QStringLiteral("1,200"), 1},   {QStringLiteral(""), 0},          {qint64(3), 3},
    };
    // White space inside the digits is skipped, so " 1 200" is 1200. Reading stops at the first
    // character that cannot continue a number, so "1,200" is 1, and a text with no number gives 0.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(jetVal(c.value).toDouble(), c.expected) << c.value.toString().toStdString();
    EXPECT_TRUE(jetVal(QVariant()).isNull());
    // Format then Val round-trips a rounded amount: 2.675 becomes "2.68", which reads back as
    // 2.68.
    EXPECT_EQ(jetVal(jetFormat(2.675, QStringLiteral("0.00"))).toDouble(), 2.68);
}

TEST(JetFunctions, StrIntAndConcat) {
    EXPECT_EQ(jetStr(2.0).toString(), QStringLiteral("2"));
    EXPECT_EQ(jetStr(0.1 + 0.2).toString(), QStringLiteral("0.3"));
    EXPECT_EQ(jetStr(qint64(-4)).toString(), QStringLiteral("-4"));
    // Int takes the largest whole number not above, so -2.5 gives -3, not the -2 of truncation. A
    // numeric text is read as its number first.
    EXPECT_EQ(jetInt(-2.5).toDouble(), -3);
    EXPECT_EQ(jetInt(QStringLiteral("2.7")).toDouble(), 2);
    // A null operand concatenates as the empty text, and 1.5 appears in its plain form.
    EXPECT_EQ(jetConcat(QVariant(), 1.5), QStringLiteral("1.5"));
}

} // namespace
} // namespace sylvar::sql
