/*
 * Checks small date and text helpers against fixed expected values: month lengths and month bounds
 * under Gregorian leap rules, the position of the nth separator in a string, menu captions cut
 * before an accelerator, the machine name, and first-letter codes made from Chinese names. Each
 * test stands alone and needs no setup.
 */
#include "common/dates.h"
#include "common/pinyin.h"
#include "common/text.h"

#include <gtest/gtest.h>

using namespace sylvar;

TEST(MonthDays, FollowsGregorianLeapYears) {
    EXPECT_EQ(MonthDays(2000, 2), 29);
    // 1900 is divisible by 100 but not by 400, so its February has 28 days, while 2000 is
    // divisible by 400 and keeps 29.
    EXPECT_EQ(MonthDays(1900, 2), 28);
    EXPECT_EQ(MonthDays(2024, 2), 29);
    EXPECT_EQ(MonthDays(2026, 2), 28);
    const int expected[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(MonthDays(2023, m), expected[m - 1]) << m;
    // A month outside 1..12 throws instead of wrapping into the next year.
    EXPECT_THROW(MonthDays(2023, 13), std::out_of_range);
}

TEST(MonthStartEnd, BoundTheMonth) {
    EXPECT_EQ(MonthStart(QDate(2024, 2, 17)), QDate(2024, 2, 1));
    EXPECT_EQ(MonthEnd(QDate(2024, 2, 17)), QDate(2024, 2, 29));
    EXPECT_EQ(MonthEnd(QDate(2026, 12, 1)), QDate(2026, 12, 31));
    EXPECT_EQ(MonthStart(QDate(2026, 12, 31)), QDate(2026, 12, 1));
}

TEST(NthSeparator, FindsTheNthOccurrence) {
    // The result is a 1-based position: in "a|b|c" the second '|' is the fourth character, so 4. A
    // missing occurrence gives 0, as does an empty string.
    EXPECT_EQ(NthSeparator(u'|', QStringLiteral("a|b|c"), 2), 4);
    EXPECT_EQ(NthSeparator(u'|', QStringLiteral("a|b"), 5), 0);
    EXPECT_EQ(NthSeparator(u'|', QStringLiteral("|"), 1), 1);
    EXPECT_EQ(NthSeparator(u'|', QString(), 1), 0);
    // Positions count characters, not UTF-8 bytes, so each Chinese character counts as one.
    EXPECT_EQ(NthSeparator(u'|', QStringLiteral("甲|乙|丙"), 2), 4);
}

TEST(StripAccelerator, CutsBeforeTheFirstAccelerator) {
    EXPECT_EQ(StripAccelerator(QStringLiteral("查看单据(&E)")), QStringLiteral("查看单据"));
    EXPECT_EQ(StripAccelerator(QStringLiteral("退出系统")), QStringLiteral("退出系统"));
    // Only the text before the first "(&" is kept, so a later accelerator and the text between
    // them are dropped too.
    EXPECT_EQ(StripAccelerator(QStringLiteral("a(&B)c(&D)")), QStringLiteral("a"));
    EXPECT_EQ(StripAccelerator(QStringLiteral("(&X)")), QString());
}

TEST(LocalComputerName, IsNotEmpty) {
    EXPECT_FALSE(LocalComputerName().isEmpty());
}

TEST(PinyinInitials, FormCodesFromNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"洗洁精", "XJJ"}, {"华东地区", "HDDQ"}, {"银行", "YX"} /* the most common reading of 行 */,
        {"A4纸 500张", "A4Z500Z"}, {"", ""}, {"（箱）", "X"},
    };
    // ASCII letters and digits are kept, each Chinese character gives its initial, and spaces and
    // full-width brackets give nothing, so "A4纸 500张" becomes "A4Z500Z".
    for (const auto& [name, code] : cases)
        EXPECT_EQ(PinyinInitials(QString::fromUtf8(name)), QString::fromLatin1(code)) << name;
}
