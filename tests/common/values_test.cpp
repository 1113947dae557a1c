/*
 * Tests numeric conversion helpers. RoundValue rounds halves away from zero as if working on
 * decimal text, and its fast path is compared bit for bit with detail::RoundValueByText. Other
 * tests cover number-to-text output, text and variant conversion that throws ConversionError on
 * bad input, halves-to-even rounding in ToInteger, and two small utilities.
 */
#include "common/values.h"

#include <gtest/gtest.h>

#include <QDate>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <random>
#include <vector>

using namespace sylvar;

namespace {

// One parameterised case: rounding value to decimals places must give exactly expected.
struct RoundCase {
    double value;
    int decimals;
    double expected;
};

class RoundValueTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundValueTest, RoundsThroughDecimalTextHalvesAwayFromZero) {
    const RoundCase c = GetParam();
    const double r = RoundValue(c.value, c.decimals);
    EXPECT_EQ(r, c.expected) << c.value << " to " << c.decimals;
    // A zero result must be positive zero, so -0.0004 rounded to three places gives 0, not -0.
    EXPECT_FALSE(std::signbit(r) && r == 0) << "negative zero for " << c.value;
}

// The last case, 1.5 with -1 decimals, gives 2, the same as rounding to 0 decimals.
INSTANTIATE_TEST_SUITE_P(Cases, RoundValueTest,
                         ::testing::Values(
                             // binary values just below a half still round up through 15 digits
                             RoundCase{2.675, 2, 2.68}, RoundCase{1.005, 2, 1.01}, RoundCase{0.125, 2, 0.13},
                             RoundCase{2.5, 0, 3}, RoundCase{-2.5, 0, -3}, RoundCase{0.5, 0, 1},
                             RoundCase{1.23456, 3, 1.235}, RoundCase{-1.23456, 3, -1.235},
                             RoundCase{1.2344999, 3, 1.234}, RoundCase{9.9995, 3, 10.0},
                             RoundCase{999.9999, 2, 1000.0}, RoundCase{0.0004, 3, 0}, RoundCase{-0.0004, 3, 0},
                             RoundCase{0.0005, 3, 0.001}, RoundCase{0.00049, 3, 0}, RoundCase{0, 2, 0},
                             RoundCase{123456789.125, 2, 123456789.13}, RoundCase{1e20, 2, 1e20},
                             RoundCase{3.0 * 1.1, 2, 3.3}, RoundCase{10.0 / 3.0, 3, 3.333},
                             RoundCase{-0.5, 0, -1}, RoundCase{1.5, -1, 2}));

// The shortcut for everyday amounts gives the very double the decimal text
// gives: prices times quantities, values a hair off a half either way, sums
// of many lines, and values across the magnitudes.
TEST(RoundValue, TheShortcutAgreesWithTheDecimalTextToTheBit) {
    // The fixed seed makes the same random values on every run, so any failure can be reproduced.
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> values;
    for (int i = 0; i < 8000; ++i) {
        const double price = std::round(unit(random) * 1e6) / 100;  // up to 10,000.00
        // The quantity has three decimals and runs from -20 to 80, so some products are negative.
        const double quantity = std::round(unit(random) * 1e5) / 1000 - 20;
        values.push_back(price * quantity);
        values.push_back(price * 1.13);
        // half is a whole number plus .5, so half / 1000 lies exactly on a rounding boundary at
        // three decimals, for example 1234567.5 / 1000 = 1234.5675.
        const double half = std::round(unit(random) * 1e7) + 0.5;
        values.push_back(half / 1000);
        // nextafter moves one representable step toward zero, so the value sits a hair below the
        // half. The next line steps away from zero and negates, giving a value a hair beyond a
        // negative half.
        values.push_back(std::nextafter(half, 0.0) / 100);
        values.push_back(-std::nextafter(half, 1e9) / 10);
        // Multiplies a factor of either sign, below one half in size, by a power of ten from
        // 10^-12 to 10^17, so the values span many magnitudes.
        values.push_back((unit(random) - 0.5) * std::pow(10.0, std::floor(unit(random) * 30) - 12));
    }
    double sum = 0;
    // A running sum of 2000 amounts between 12.50 and 13.49 gathers the binary error that long
    // totals carry.
    for (int i = 0; i < 2000; ++i)
        values.push_back(sum += 12.5 + (i % 100) * 0.01);
    int differences = 0;
    for (const double v : values) {
        for (int decimals = 0; decimals <= 9; ++decimals) {
            const double fast = RoundValue(v, decimals), text = detail::RoundValueByText(v, decimals);
            // memcmp compares bit patterns, so 0.0 against -0.0 also counts as a difference. Only
            // the first five differences are printed, to keep the output short.
            if (std::memcmp(&fast, &text, sizeof fast) != 0 && ++differences <= 5)
                ADD_FAILURE() << std::setprecision(17) << v << " to " << decimals << ": " << fast << " against "
                              << text;
        }
    }
    EXPECT_EQ(differences, 0);
}

TEST(RoundValue, TakesVariantsThroughToFloat) {
    // A null variant rounds as 0, and a string is parsed before rounding, so "2.675" gives 2.68.
    EXPECT_EQ(RoundValue(QVariant(), 2), 0);
    EXPECT_EQ(RoundValue(QVariant(QStringLiteral("2.675")), 2), 2.68);
    EXPECT_EQ(RoundValue(QVariant(qint64(7)), 2), 7);
}

TEST(ToNumberText, GivesShortestPlainDecimal) {
    const std::pair<double, const char*> cases[] = {
        {0, "0"},         {-0.0, "0"},          {5, "5"},           {-12.5, "-12.5"},      {0.1, "0.1"},
        {1234.5, "1234.5"}, {1.0 / 3, "0.333333333333333"}, {1e20, "100000000000000000000"},
        {1.5e-7, "0.00000015"}, {2.675, "2.675"}, {123456789012.345, "123456789012.345"},
    };
    // The output never uses an exponent and stops at 15 significant digits, so 1/3 shows fifteen
    // 3s and 1e20 is written out in full.
    for (const auto& [value, text] : cases)
        EXPECT_EQ(ToNumberText(value), QString::fromLatin1(text)) << value;
    EXPECT_EQ(ToNumberText(QVariant()), QStringLiteral("0"));
    // An integer above 2^53 keeps every digit instead of losing precision in a double.
    EXPECT_EQ(ToNumberText(QVariant(qint64(9007199254740993))), QStringLiteral("9007199254740993"));
}

TEST(TextToFloat, RemovesThousandsSeparatorsAndRefusesOtherText) {
    EXPECT_EQ(TextToFloat(QStringLiteral("1,234.5")), 1234.5);
    EXPECT_EQ(TextToFloat(QString()), 0);
    EXPECT_EQ(TextToFloat(QStringLiteral("-0.25")), -0.25);
    // Surrounding spaces are ignored.
    EXPECT_EQ(TextToFloat(QStringLiteral(" 12 ")), 12);
    // Each bad text must throw a ConversionError whose message holds the phrase checked below. A
    // text that converts is reported as accepted.
    for (const char* bad : {"abc", "1.2.3", "12元", "inf", "nan", "0x10", "-", ","}) {
        try {
            TextToFloat(QString::fromUtf8(bad));
            ADD_FAILURE() << "accepted " << bad;
        } catch (const ConversionError& e) {
            EXPECT_NE(std::string(e.what()).find("is not a valid floating point value"), std::string::npos);
        }
    }
}

TEST(ToFloat, NullAndEmptyAreZeroOtherValuesConvert) {
    EXPECT_EQ(ToFloat(QVariant()), 0);
    // A variant typed as double but holding null still gives 0.
    EXPECT_EQ(ToFloat(QVariant(QMetaType(QMetaType::Double))), 0); // typed null
    EXPECT_EQ(ToFloat(QVariant(QString())), 0);
    EXPECT_EQ(ToFloat(QVariant(true)), 1);
    EXPECT_EQ(ToFloat(QVariant(QStringLiteral("3.5"))), 3.5);
    // Dates convert to a day count in which 1899-12-31 is day 1.
    EXPECT_EQ(ToFloat(QVariant(QDate(1899, 12, 31))), 1);
    EXPECT_THROW(ToFloat(QVariant(QStringLiteral("x"))), ConversionError);
}

TEST(ToInteger, RoundsHalvesToEven) {
    // Unlike RoundValue, halves go to the nearest even integer: 2.5 gives 2, 3.5 gives 4, and -0.5
    // gives 0.
    const std::pair<double, qint64> cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4, 2}, {2.6, 3}, {-0.5, 0}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(ToInteger(QVariant(value)), expected) << value;
    EXPECT_EQ(ToInteger(QVariant()), 0);
    EXPECT_EQ(ToInteger(QVariant(qint64(1) << 60)), qint64(1) << 60);
    // 1e30 is outside the qint64 range, so the conversion throws instead of wrapping.
    EXPECT_THROW(ToInteger(QVariant(1e30)), ConversionError);
}

TEST(RepeatTextAndIfValue, Basics) {
    EXPECT_EQ(RepeatText(QStringLiteral("ab"), 3), QStringLiteral("ababab"));
    EXPECT_EQ(RepeatText(QStringLiteral("ab"), 0), QString());
    // A negative count gives an empty string, like zero.
    EXPECT_EQ(RepeatText(QStringLiteral("ab"), -2), QString());
    EXPECT_EQ(IfValue(true, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("a"));
    EXPECT_EQ(IfValue(false, 1, 2), 2);
}

} // namespace
