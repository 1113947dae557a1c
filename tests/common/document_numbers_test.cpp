/*
 * Checks how document numbers are made. Each is a prefix, a two-digit year, month and day, then a
 * four-digit serial one above the day's highest well-formed serial. Numbers whose tail is not four
 * ASCII digits are ignored, prefix matching ignores letter case, and numbers from other days or
 * prefixes do not count.
 */
#include "common/document_numbers.h"

#include <gtest/gtest.h>

using namespace sylvar;

TEST(DocumentNumbers, NextFollowsTheHighestFourDigitSerialOfTheDay) {
    const QDate day(2026, 3, 15);
    struct Case {
        const char* what;
        QStringList numbers;
        const char* next;
    };
    const Case cases[] = {
        {"the day's first", {}, "CS2603150001"},
        {"after the highest, gaps not refilled",
         {"CS2603150001", "CS2603150005", "CS2603150003"},
         "CS2603150006"},
        {"typed by hand and sorting highest",
         {"CS2603150004", "CS260315AB12", "CS260315ZZZZ"},
         "CS2603150005"},
        {"only hand-typed ones", {"CS260315AB12", "CS260315 001", "CS260315"}, "CS2603150001"},
        {"short of four characters", {"CS2603150002", "CS260315001"}, "CS2603150003"},
        {"in another letter case", {"cs2603150007"}, "CS2603150008"},
        {"of another day or prefix", {"CS2603160009", "CT2603150009", "XCS260315000"}, "CS2603150001"},
        {"full-width digits are typed by hand", {QStringLiteral("CS260315１２３４")}, "CS2603150001"},
        {"the last serial of a day", {"CS2603159998"}, "CS2603159999"},
    };
    // Each case's what text is streamed into its failure message, so a failing case is named.
    for (const Case& c : cases)
        EXPECT_EQ(NextDocumentNumber(QStringLiteral("CS"), day, c.numbers), QString::fromLatin1(c.next))
            << c.what;

    // Year 2009 gives "09", and the single-digit month and day are zero-padded, giving "XD090102".
    EXPECT_EQ(DocumentNumberKey(QStringLiteral("XD"), QDate(2009, 1, 2)), QStringLiteral("XD090102"));
    EXPECT_EQ(DocumentNumberSerial(QStringLiteral("CS2603150042")), 42);
    // A trailing non-digit gives -1, and so does a number two characters short.
    EXPECT_EQ(DocumentNumberSerial(QStringLiteral("CS260315004a")), -1);
    EXPECT_EQ(DocumentNumberSerial(QStringLiteral("CS26031500")), -1);
}
