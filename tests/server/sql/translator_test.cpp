// What the translator decides beyond the corpus: result names and types,
// parameters, the traps of the dialect, and the errors it gives.

#include "fixture.h"

namespace sylvar::sql::testing {
namespace {

using store::ColumnType;

// Translator tests run against the fixture's catalogue and data through its translate and rows
// helpers.
class Translator : public Fixture {};

TEST_F(Translator, AliasReuseBindsToTheAliasOverARealColumn) {
    // CGFKZB has columns JEA (40) and JEB (0); the select list redefines both.
    EXPECT_EQ(rows("select Z.JE * 2 as JEA, 5 as JEB, JEA - JEB as JEC from CGFKZB Z"), QStringList{"80|5|75"});
    // Inside its own definition a name is the column, so this is no cycle.
    EXPECT_EQ(rows("select JEA + 1 as JEA, JEA * 10 as X from CGFKZB"), QStringList{"41|410"});
    // Outside the select list (WHERE) names are columns.
    EXPECT_EQ(rows("select JE * 2 as JEA from CGFKZB where JEA = 40"), QStringList{"80"});
}

TEST_F(Translator, JoinChainsFollowDeclaredAliasesInAnyOrder) {
    // The joined alias may come first in the comma list.
    EXPECT_EQ(rows("select K.BH, D.MC from DQ D, KH K, K left join D on K.DQID = D.ID order by K.BH"),
              (QStringList{"K001|华东", "K002|华北", "K003|null"}));
    // A left join whose right side is already in the chain keeps every row of its left side.
    EXPECT_EQ(rows("select Y.BH, K.BH, D.MC from KH K, DQ D, YG Y, K left join D on K.DQID = D.ID, "
                   "Y left join K on Y.ID = K.ID + 1 order by Y.BH"),
              (QStringList{"01|null|null", "02|K001|华东", "03|K002|华北"}));
    // Declared tables that no join links stay a cross product, as written.
    EXPECT_EQ(rows("select count(*) from HP H, DQ D, CGSH M, M inner join H on M.HPID = H.ID"), QStringList{"6"});
    // H joins D and D joins H, which makes a cycle in the join chain, so the translation is
    // refused rather than ordered.
    EXPECT_THROW(translate("select * from HP H, DQ D, H inner join D on 1 = 1, D inner join H on 1 = 1"), SqlError);
}

TEST_F(Translator, DivisionIsRealAndBackslashIsInteger) {
    EXPECT_EQ(rows("select JSFF / 2 as H, 7 \\ 2 as Q, 7 mod 2 as R, 1 / 4 as F from YG where ID = 1"),
              QStringList{"0.5|3|1|0.25"});
}

TEST_F(Translator, TextOperatorsConcatenate) {
    // '&' reads null as the empty text and numbers in their plain form; '+'
    // on texts keeps null.
    EXPECT_EQ(rows("select BH & '-' & MC as T, MC + '!' as U, ID & '' as N, 2.5 & '' as F, BZ & 'x' as Z, "
                   "BZ + 'x' as V from KH where ID = 1"),
              QStringList{"K001-华联|华联!|1|2.5|x|null"});
}

TEST_F(Translator, TextFunctions) {
    // DJBH "CS0403060001" has 12 characters: left 2 gives CS, mid from position 3 for 6 gives
    // 040306, and right 4 gives 0001. Right with 0 gives the empty text, not null.
    EXPECT_EQ(rows("select left(DJBH, 2) as P, mid(DJBH, 3, 6) as D, len(DJBH) as L, right(DJBH, 4) as S, "
                   "right(DJBH, 0) as E, ucase('ab') as U, trim('  x ') as T, cstr(JE) as C from CGSHZB where ID = 1"),
              QStringList{"CS|040306|12|0001||AB|x|100"});
    // int rounds down (-2.5 to -3) while fix truncates toward zero (-2). nz without a default
    // turns null into the empty text.
    EXPECT_EQ(rows("select nz(SFKFSID, 0) as S, nz(PH) as P, int(-2.5) as I, fix(-2.5) as X, abs(-3) as A "
                   "from CGSHZB where ID = 1"),
              QStringList{"0||-3|-2|3"});
    EXPECT_EQ(rows("select cdate('2004-3-5') as D, cdate(38051) as S from DQ where ID = 1"),
              QStringList{"2004-03-05|2004-03-05"});
}

TEST_F(Translator, DateLiteralsAndTextDatesCompareAsDates) {
    // RQ of document CS0403060001 is 2004-03-06; the literal written without leading zeros still
    // matches it.
    EXPECT_EQ(rows("select DJBH from CGSHZB where RQ = #2004-3-6#"), QStringList{"CS0403060001"});
    EXPECT_EQ(rows("select DJBH from CGSHZB where RQ >= '2004-3-7'"), QStringList{"CS0403070001"});
    // A slash literal starting with the month (#3/7/2004#) and one starting with the year both
    // read as dates.
    EXPECT_EQ(rows("select DJBH from CGSHZB where RQ in (#3/7/2004#, #2004/03/06#) order by DJBH"),
              (QStringList{"CS0403060001", "CS0403070001"}));
    // A date minus a number is a date (03-06 - 5 = 03-01); a date minus a date is a count of days
    // (5).
    EXPECT_EQ(rows("select RQ - 5 as A, RQ - #2004-03-01# as B from CGSHZB where ID = 1"), QStringList{"2004-03-01|5"});
}

TEST_F(Translator, ResultColumnsCarryNamesAndTypes) {
    // Names come from the alias or, for a bare column, from the column; an unnamed expression gets
    // Expr1000. Types follow from the expression: iif over texts gives Text, date + 30 gives Date,
    // count gives Integer, and sum gives Float.
    const Translation t = translate(
        "select H.BH, H.ZT, Z.RQ, JE * 2, iif(ZT, '是', '否') as aZT, Z.RQ + 30 as DUE, count(*) as N, sum(SL) as S, "
        "aX from CGSH M inner join HP H on M.HPID = H.ID inner join CGSHZB Z on Z.ID = M.ZBID, "
        "(select 1 as aX) D group by H.BH, H.ZT, Z.RQ, JE",
        [] {
            TranslateOptions o;
            // The key is written lowercase while the query writes aX, yet column 8 still takes
            // YesNo from it. A derived column's type can come only from the caller.
            o.knownColumns = {{QStringLiteral("ax"), ColumnType::YesNo}};
            return o;
        }());
    ASSERT_EQ(t.kind, StatementKind::Select);
    QStringList names;
    for (const ResultColumn& c : t.columns)
        names.append(c.name);
    EXPECT_EQ(names, (QStringList{"BH", "ZT", "RQ", "Expr1000", "aZT", "DUE", "N", "S", "aX"}));
    EXPECT_EQ(t.columns[0].type, ColumnType::Text);
    EXPECT_EQ(t.columns[1].type, ColumnType::YesNo);
    EXPECT_EQ(t.columns[2].type, ColumnType::Date);
    EXPECT_EQ(t.columns[3].type, ColumnType::Float);
    EXPECT_EQ(t.columns[4].type, ColumnType::Text);
    EXPECT_EQ(t.columns[5].type, ColumnType::Date);
    EXPECT_EQ(t.columns[6].type, ColumnType::Integer);
    EXPECT_EQ(t.columns[7].type, ColumnType::Float);
    EXPECT_EQ(t.columns[8].type, ColumnType::YesNo); // declared by the caller
    // A null literal carries no type, so it comes out as std::nullopt.
    EXPECT_EQ(translate("select null as X from DQ").columns[0].type, std::nullopt);
}

TEST_F(Translator, ParametersAreNumberedTypedAndBound) {
    // Five placeholders but four parameters: the repeated :from uses the first one's slot. Each
    // parameter takes the type of what it is compared with: RQ gives Date, GYSID gives Integer,
    // DJBH gives Text.
    const QString sql = "select DJBH from CGSHZB where RQ between :from and :to and GYSID = ? and DJBH like :p and RQ <> :from";
    const Translation t = translate(sql);
    ASSERT_EQ(t.parameters.size(), 4);
    EXPECT_EQ(t.parameters[0].name, QStringLiteral("from"));
    EXPECT_EQ(t.parameters[0].type, ColumnType::Date);
    EXPECT_EQ(t.parameters[1].type, ColumnType::Date);
    EXPECT_EQ(t.parameters[2].name, QString());
    EXPECT_EQ(t.parameters[2].type, ColumnType::Integer);
    EXPECT_EQ(t.parameters[3].type, ColumnType::Text);
    // Values are bound in parameter order, one for each distinct parameter.
    EXPECT_EQ(rows(sql, QVariantList{QDate(2004, 3, 1), QDate(2004, 3, 6), 1, QStringLiteral("CS%")}),
              QStringList{"CS0403060001"});
    // A typed value with a quote stays a value.
    EXPECT_TRUE(rows("select ID from KH where MC = ?", QVariantList{QStringLiteral("x' or '1'='1")}).isEmpty());
    // In an insert, each parameter takes the type of its target column, and table gives the
    // target's catalogue name.
    const Translation insert = translate("insert into AppDate (uId, DATASET, FIELDNAME, SETDATE) values (:u, :d, :f, :s)");
    EXPECT_EQ(insert.parameters[3].type, ColumnType::Date);
    EXPECT_EQ(insert.table, QStringLiteral("AppDate"));
    const Translation update = translate("update HPKC set JCS = JCS + :q where CKID = :w and HPID = :g");
    // :q takes Float from the JCS it is added to; :w takes Integer from CKID.
    EXPECT_EQ(update.parameters[0].type, ColumnType::Float);
    EXPECT_EQ(update.parameters[1].type, ColumnType::Integer);
    // A parameter added to a date is typed as a number of days (Float), not as a date.
    EXPECT_EQ(translate("select RQ + ? from CGSHZB").parameters[0].type, ColumnType::Float);
}

TEST_F(Translator, LiteralsAreQuotedAndNamesComeFromTheCatalogue) {
    // Doubled quotes escape inside both quote styles, and square brackets name a table or column.
    // Lowercase id still resolves to the ID column.
    EXPECT_EQ(rows("select 'it''s' as T, \"say \"\"hi\"\"\" as U, [MC] from [DQ] where id = 1"),
              QStringList{"it's|say \"hi\"|华东"});
    const Translation t = translate("select bh from hp");
    // The name takes the catalogue's spelling, and the emitted SQL quotes the table name.
    EXPECT_EQ(t.columns[0].name, QStringLiteral("BH"));
    EXPECT_TRUE(t.sql.contains(QLatin1String("\"HP\"")));
}

TEST_F(Translator, TopLimitsRowsEvenInsideUnionsAndSubselects) {
    EXPECT_EQ(rows("select top 2 BH from HP order by BH desc"), (QStringList{"B1", "A2"}));
    // Each TOP limits only its own arm of the union.
    EXPECT_EQ(rows("select top 1 BH from HP union all select top 1 MC from DQ"), (QStringList{"A1", "华东"}));
}

TEST_F(Translator, RefusesWhatItCannotResolve) {
    const char* const bad[] = {
        "select * from NOSUCH",                       // unknown table
        "select NOSUCH from HP",                      // unknown column
        "select X.BH from HP H",                      // unknown alias
        "select ID from HP, HPLB",                    // ambiguous column
        "select nosuch(ID) from HP",                  // unknown function
        "select iif(ZT, 1) from HP",                  // wrong argument count
        "select * from HP where RQ = #2004-13-45#",   // invalid date
        "select BH from HP union all select BH, PM from HP", // union widths differ
        "select BH from HP union all select PM from HP order by XX",
        "insert into DQ (ID, NOSUCH) values (1, 2)",
        "insert into DQ (ID, MC) values (1)",
        "update DQ set NOSUCH = 1",
        "select (select ID, MC from DQ) from HP",
        "select 2 ^ 3 from HP",
        "select * from HP H, HP H",
        "select ID from HP where count(*) > 1",        // aggregates only in select lists, HAVING, ORDER BY
        "select count(*) from HP having count(*) > 1", // HAVING without GROUP BY
        "update HP set JJ = max(JJ)",
        "select * from YHCKQK Z, ZH ZC, Z left join Z on Z.ZCZHID = ZC.ID",
        "select * from YHCKQK Z, ZH ZC, ZH ZR, Z left join ZC on Z.ZCZHID = ZR.ID, Z left join ZR on Z.ZRZHID = ZR.ID",
    };
    for (const char* sql : bad) {
        SCOPED_TRACE(sql);
        // Each entry must be refused when it is translated, before anything runs.
        EXPECT_THROW(translate(QString::fromUtf8(sql)), SqlError);
    }
    try {
        translate("select nosuch(ID) from HP");
        FAIL();
    } catch (const SqlError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("nosuch"))) << e.what();
        // The position is the offset of the unknown name: "select " is 7 characters, so it starts
        // at 7.
        EXPECT_EQ(e.position(), 7);
    }
}


// storedParameterValue turns a bound value into the form its column type stores. Dates become
// yyyy-MM-dd text; yes/no becomes 1 or 0, with any nonzero number such as -1 counting as yes;
// Float accepts grouping commas. Without a type, a value is stored by what it already is.
TEST(ParameterValues, TakeTheStoredFormOfTheirType) {
    using store::ColumnType;
    struct {
        QVariant value;
        ValueType type;
        QVariant expected;
    } const cases[] = {
        {QDate(2004, 3, 5), ColumnType::Date, QStringLiteral("2004-03-05")},
        {QStringLiteral("2004-3-5"), ColumnType::Date, QStringLiteral("2004-03-05")},
        {QStringLiteral("2004/3/5"), ColumnType::Date, QStringLiteral("2004-03-05")},
        {true, ColumnType::YesNo, 1},
        {QStringLiteral("False"), ColumnType::YesNo, 0},
        {-1, ColumnType::YesNo, 1},
        {QStringLiteral("1,200.5"), ColumnType::Float, 1200.5},
        {2.5, ColumnType::Text, QStringLiteral("2.5")},
        {QDate(2004, 3, 5), std::nullopt, QStringLiteral("2004-03-05")},
        {false, std::nullopt, 0},
        {QStringLiteral("x"), std::nullopt, QStringLiteral("x")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(storedParameterValue(c.value, c.type), c.expected) << c.value.toString().toStdString();
    // A null value stays null whatever the type.
    EXPECT_TRUE(storedParameterValue(QVariant(), ColumnType::Date).isNull());
    // A value that cannot take its type is refused with SqlError instead of being stored as it is.
    EXPECT_THROW(storedParameterValue(QStringLiteral("2004-13-01"), ColumnType::Date), SqlError);
    EXPECT_THROW(storedParameterValue(QStringLiteral("abc"), ColumnType::Integer), SqlError);
}

TEST(ReadOnly, AcceptsOnlySelect) {
    // With readOnly set, only a select translates; every insert, update and delete is refused.
    TranslateOptions options;
    options.readOnly = true;
    EXPECT_NO_THROW(translate(QStringLiteral("select * from HP"), options));
    EXPECT_THROW(translate(QStringLiteral("update HP set JJ = 1"), options), SqlError);
    EXPECT_THROW(translate(QStringLiteral("delete from HP"), options), SqlError);
    EXPECT_THROW(translate(QStringLiteral("insert into DQ (ID) values (1)"), options), SqlError);
}

} // namespace
} // namespace sylvar::sql::testing

namespace sylvar::sql::testing {
namespace {

// Only the Engine spells what differs between engines: another engine's
// parameters and conditions come out in its own form.
TEST(EngineSeam, AnotherEngineSpellsParametersAndConditions) {
    class Numbered : public SqliteEngine {
    public:
        // Parameters are numbered $1, $2 and so on instead of SQLite's form.
        QString parameter(int number) const override { return QStringLiteral("$%1").arg(number); }
        QString predicate(const QString& value, ValueType type) const override {
            // A yes/no value used as a condition that is not already parenthesised becomes (value
            // <> 0); every other value passes through unchanged.
            return type == store::ColumnType::YesNo && !value.startsWith(u'(') ? QStringLiteral("(%1 <> 0)").arg(value)
                                                                               : value;
        }
    } engine;
    const Translation t = translate(QStringLiteral("select BH from HP where not ZT and ID = :id"), engine);
    // The expected text shows both hooks at work: ZT is wrapped as a comparison before NOT
    // applies, and :id comes out as $1.
    EXPECT_EQ(t.sql, QStringLiteral("SELECT \"HP\".\"BH\" AS \"BH\" FROM \"HP\" WHERE ((NOT (\"HP\".\"ZT\" <> 0)) AND "
                                    "(\"HP\".\"ID\" = $1))"));
}

} // namespace
} // namespace sylvar::sql::testing
