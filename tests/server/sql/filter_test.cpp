// Dataset filters as the lookup windows and the query builder write them.

#include "server/sql/error.h"
#include "server/sql/filter.h"

#include <QDate>

#include <gtest/gtest.h>

namespace sylvar::sql {
namespace {

using store::ColumnType;

const QList<FilterColumn> columns = {
    {QStringLiteral("BH"), ColumnType::Text},     {QStringLiteral("MC"), ColumnType::Text},
    {QStringLiteral("SL"), ColumnType::Float},    {QStringLiteral("HPSXID"), ColumnType::Integer},
    {QStringLiteral("RQ"), ColumnType::Date},     {QStringLiteral("SRL"), ColumnType::YesNo},
    {QStringLiteral("aZKCL"), ColumnType::Float}, {QStringLiteral("aGYSMC"), ColumnType::Text},
};

// Rows in the column order above; dates arrive as QDate or as stored text.
const QList<QVariantList> rows = {
    {"A1", "华联螺丝", 5.0, 1, QDate(2004, 3, 5), 1, 15.0, "供一"},
    {"a2", "Bolt's", 1200.0, 2, QStringLiteral("2004-03-06"), 0, 0.0, QVariant()},
    {"B1", "", QVariant(), 1, QVariant(), false, QVariant(), "东方"},
};

// The indexes of the rows that pass.
QList<int> passing(const QString& expression) {
    const RowFilter f = RowFilter::compile(expression, columns);
    QList<int> out;
    for (int i = 0; i < rows.size(); ++i)
        if (f.matches(rows[i]))
            out.append(i);
    return out;
}

TEST(RowFilter, ConditionsReadValuesAsTheFieldsType) {
    struct {
        const char* expression;
        QList<int> expected;
    } const cases[] = {
        {"", {0, 1, 2}},
        {"(SL >= '5')", {0, 1}},
        {"(SL >= '1,200')", {1}},
        {"(SL = 5)", {0}},
        {"HPSXID = 1", {0, 2}},
        {"HPSXID <> 1", {1}},
        {"(RQ >= '2004-3-6')", {1}},
        {"(RQ <= #2004-03-05#)", {0}},
        {"(RQ = '2004/3/5')", {0}},
        {"SRL = False", {1, 2}},
        {"SRL = True", {0}},
        {"(BH = 'a1')", {0}},          // text compares ignore letter case
        {"(BH > 'A2')", {2}},
        {"aZKCL <> 0", {0}},
        {"(aGYSMC like '%东%')", {2}},
        {"(MC like '华%')", {0}},
        {"BH like 'a%'", {0, 1}},      // LIKE ignores letter case
        {"BH like 'A_'", {0, 1}},
        {"BH not like 'A%'", {2}},
        {"MC like '%''%'", {1}},       // a doubled quote is one quote
        {"(SL = '0')", {}},            // null is no number
        {"(RQ = null)", {2}},
        {"(RQ <> null)", {0, 1}},
        {"(MC = null)", {2}},          // an empty text counts as no value
        {"(aGYSMC <> null)", {0, 2}},
        {"SL is null", {2}},
        {"[SL] is not null", {0, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(passing(QString::fromUtf8(c.expression)), c.expected) << c.expression;
}

TEST(RowFilter, AndBindsTighterThanOr) {
    // a or b and c = a or (b and c): row 0 passes by a alone.
    EXPECT_EQ(passing("BH = 'A1' or BH = 'a2' and SL > 2000"), QList<int>{0});
    EXPECT_EQ(passing("(BH = 'A1' or BH = 'a2') and SL > 2000"), QList<int>{});
    EXPECT_EQ(passing("BH = 'A1' AND SL > 2000 Or BH = 'B1'"), QList<int>{2});
    EXPECT_EQ(passing("not BH = 'A1' and not (SL > 2)"), QList<int>{2});
    // As the query builder writes it, conditions one after another.
    EXPECT_EQ(passing(" (MC like '华%') and (aGYSMC like '%供%') or  (BH like 'B%')"), (QList<int>{0, 2}));
}

TEST(RowFilter, RefusesBadExpressionsWithoutSideEffects) {
    const char* const bad[] = {
        "(NOSUCH = '1')", "(SL >= 'abc')", "(RQ = '2004-13-01')", "(SRL = 'maybe')", "(BH = )", "BH = 'x' and",
        "(BH = 'x'", "BH 'x'", "SL > null", "BH like SL", "'x' = BH", "BH = 'x' BH = 'y'",
    };
    RowFilter kept = RowFilter::compile(QStringLiteral("BH = 'A1'"), columns);
    for (const char* expression : bad) {
        EXPECT_THROW(kept = RowFilter::compile(QString::fromUtf8(expression), columns), SqlError) << expression;
        EXPECT_TRUE(kept.matches(rows[0]));
        EXPECT_FALSE(kept.matches(rows[1]));
    }
    try {
        RowFilter::compile(QStringLiteral("(aXX = '1')"), columns);
        FAIL();
    } catch (const SqlError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("aXX"))) << e.what();
    }
}

} // namespace
} // namespace sylvar::sql
