// What the query window works out without widgets: each row's value checked
// by its field's kind and turned into a condition, the conditions joined, the
// history of values typed and its file, and the comparisons AppFilter
// remembers per user and window.

#include "fixture.h"

#include "client/data/app_state.h"
#include "client/data/master_lists.h"
#include "client/data/query_filter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace sylvar::client::testing {
namespace {

// Turns UTF-8 literals into QString, since the captions and values below are Chinese text.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The fields of a QueryField are, in order: the column, the caption used in messages and as the
// history key, the value kind, a length limit, and an index. The index is what AppFilter stores as
// FieldIndex, for example 1 for this field and 5 for kRegion.
const QueryField kName{QStringLiteral("MC"), S("名称"), QueryValueKind::Text, 50, 1};
const QueryField kShort{QStringLiteral("JC"), S("简称"), QueryValueKind::Text, 4, 2};
// A limit of 0 turns off the length check, as the 60-character value accepted for this field
// shows.
const QueryField kRegion{QStringLiteral("aDQMC"), S("地区"), QueryValueKind::Text, 0, 5}; // derived
const QueryField kCredit{QStringLiteral("XYED"), S("信用额度"), QueryValueKind::Number, 0, 7};
const QueryField kDate{QStringLiteral("RQ"), S("日期"), QueryValueKind::Date, 0, 9};

// The caption lists are in the order of the window's choices, and ComparisonOf maps a caption back
// to its comparison.
TEST(QueryFilterTest, TheComparisonsAndCombinationsAreListedInTheWindowsOrder) {
    EXPECT_EQ(ComparisonCaptions(),
              (QStringList{S("等于"), S("包含"), S("大于等于"), S("小于等于"), S("大于"), S("小于"),
                           S("全等于"), S("不等于"), S("为空值"), S("不为空值")}));
    EXPECT_EQ(CombinationCaptions(), (QStringList{S("并且"), S("或者")}));
    const struct {
        Comparison comparison;
        const char* caption;
        bool emptiness;
    } cases[] = {
        {Comparison::Equal, "等于", false},       {Comparison::Contains, "包含", false},
        {Comparison::AtLeast, "大于等于", false}, {Comparison::AtMost, "小于等于", false},
        {Comparison::Greater, "大于", false},     {Comparison::Less, "小于", false},
        {Comparison::Exactly, "全等于", false},   {Comparison::NotEqual, "不等于", false},
        {Comparison::IsEmpty, "为空值", true},    {Comparison::IsNotEmpty, "不为空值", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComparisonCaption(c.comparison), S(c.caption));
        EXPECT_EQ(ComparisonOf(S(c.caption)), c.comparison) << c.caption;
        // Only the two emptiness comparisons report true here; they are the ones whose typed value
        // is ignored.
        EXPECT_EQ(TestsEmptiness(c.comparison), c.emptiness) << c.caption;
    }
    // A caption that is not in the list gives no comparison rather than a default.
    EXPECT_EQ(ComparisonOf(S("相似")), std::nullopt);
}

// What became of a row's value: accepted, or refused with the cursor going to
// the value or to the comparison.
enum class Outcome { Accepted, ValueRefused, ComparisonRefused };

// longText is 60 characters, more than any limit used here. It is only paired with kRegion, whose
// limit of 0 means it is never measured.
TEST(QueryFilterTest, AValueIsCheckedByItsFieldsKindAndBecomesItsCondition) {
    const QString longText = QString(60, QChar(u'东'));
    constexpr Outcome A = Outcome::Accepted;
    constexpr Outcome V = Outcome::ValueRefused;
    constexpr Outcome C = Outcome::ComparisonRefused;
    const struct Case {
        const char* what;
        QueryField field;
        Comparison comparison;
        QString value;
        Outcome outcome;
        QString expected; // the condition when accepted, else the message
    } cases[] = {
        {"等于 on a text begins with", kName, Comparison::Equal, S("华"), A, S("(MC like '华%')")},
        {"包含 on a text", kRegion, Comparison::Contains, S("东"), A, S("(aDQMC like '%东%')")},
        {"全等于 on a text", kName, Comparison::Exactly, S("华东"), A, S("(MC = '华东')")},
        {"不等于 on a text", kName, Comparison::NotEqual, S("b"), A, S("(MC <> 'b')")},
        {"大于 on a text", kName, Comparison::Greater, S("b"), A, S("(MC > 'b')")},
        {"quotes doubled", kName, Comparison::Exactly, S("O'Neil"), A, S("(MC = 'O''Neil')")},
        {"quotes doubled in like", kName, Comparison::Contains, S("a'b"), A, S("(MC like '%a''b%')")},
        {"thousands separators", kCredit, Comparison::AtLeast, S("1,200"), A, S("(XYED >= '1200')")},
        {"a negative number", kCredit, Comparison::NotEqual, S("-3.5"), A, S("(XYED <> '-3.5')")},
        {"小于等于 on a number", kCredit, Comparison::AtMost, S("100"), A, S("(XYED <= '100')")},
        {"全等于 on a number", kCredit, Comparison::Exactly, S("7"), A, S("(XYED = '7')")},
        {"等于 on a number", kCredit, Comparison::Equal, S("7"), A, S("(XYED = '7')")},
        {"a date with dashes", kDate, Comparison::Greater, S("2004-3-5"), A, S("(RQ > '2004-3-5')")},
        {"a date with dots", kDate, Comparison::Equal, S("2004.3.5"), A, S("(RQ = '2004-3-5')")},
        {"a date with slashes", kDate, Comparison::Less, S("2004/3/5"), A, S("(RQ < '2004-3-5')")},
        {"a date's digits kept", kDate, Comparison::AtMost, S("2004.03.05"), A, S("(RQ <= '2004-03-05')")},
        {"包含 on a number", kCredit, Comparison::Contains, S("5"), C,
         S("'信用额度'不能用'包含'进行比较, 请重新选择.")},
        {"包含 on a date", kDate, Comparison::Contains, S("2004"), C,
         S("'日期'不能用'包含'进行比较, 请重新选择.")},
        {"not a number", kCredit, Comparison::Equal, S("12a"), V,
         S("在'信用额度'中输入的'12a'不是有效数值, 请重新输入.")},
        {"not a number, shown as typed", kCredit, Comparison::Greater, S("1,2x"), V,
         S("在'信用额度'中输入的'1,2x'不是有效数值, 请重新输入.")},
        {"not a finite number", kCredit, Comparison::Equal, S("nan"), V,
         S("在'信用额度'中输入的'nan'不是有效数值, 请重新输入.")},
        {"no month 13", kDate, Comparison::Equal, S("2004-13-5"), V,
         S("在'日期'中输入的'2004-13-5'不是有效日期, 请重新输入.")},
        {"no February 30, shown as typed", kDate, Comparison::Equal, S("2004.2.30"), V,
         S("在'日期'中输入的'2004.2.30'不是有效日期, 请重新输入.")},
        {"not a date", kDate, Comparison::Equal, S("abc"), V,
         S("在'日期'中输入的'abc'不是有效日期, 请重新输入.")},
        {"为空值 on a number", kCredit, Comparison::IsEmpty, S(""), A, S("(XYED = 0)")},
        {"不为空值 on a number ignores the value", kCredit, Comparison::IsNotEmpty, S("abc"), A,
         S("(XYED <> 0)")},
        {"为空值 on a text", kName, Comparison::IsEmpty, S(""), A, S("(MC = null)")},
        {"不为空值 on a text", kName, Comparison::IsNotEmpty, S(""), A, S("(MC <> null)")},
        {"为空值 on a date", kDate, Comparison::IsEmpty, S("x"), A, S("(RQ = null)")},
        {"不为空值 on a date", kDate, Comparison::IsNotEmpty, S(""), A, S("(RQ <> null)")},
        {"为空值 with a long value", kShort, Comparison::IsEmpty, S("华东大区域"), A, S("(JC = null)")},
        {"too long for the field", kShort, Comparison::Equal, S("华东大区域"), V,
         S("在'简称'中输入的查询内容太长, 请重新输入.")},
        {"as long as the field", kShort, Comparison::Equal, S("华东大区"), A, S("(JC like '华东大区%')")},
        {"characters outside the basic plane count once", kShort, Comparison::Exactly, S("𠀀𠀀𠀀𠀀"), A,
         S("(JC = '𠀀𠀀𠀀𠀀')")},
        {"a derived column is not measured", kRegion, Comparison::Equal, longText, A,
         S("(aDQMC like '") + longText + S("%')")},
    };
    for (const Case& c : cases) {
        // The last member is orNext. False means this row joins the next one with "and".
        const QueryRow row{c.field, c.comparison, c.value, false};
        const QueryValueCheck check = CheckQueryValue(row);
        // A refusal says which part is at fault: comparisonAtFault sends the cursor to the
        // comparison, otherwise to the value.
        const Outcome outcome = check.ok ? A : check.comparisonAtFault ? C : V;
        EXPECT_EQ(outcome, c.outcome) << c.what;
        // The condition is built from the checked value, not the typed one. For example, "1,200"
        // becomes '1200', and "2004.3.5" becomes '2004-3-5' with its digits kept as typed.
        const QString result = check.ok ? QueryCondition(row, check.value) : check.message;
        EXPECT_EQ(result, c.expected) << c.what;
        if (check.ok) {
            // An accepted value must carry no leftover message.
            EXPECT_EQ(check.message, QString()) << c.what;
        }
    }
}

// These are the two rows of the window's own example: a name starting with 华, and a region
// containing 东.
TEST(QueryFilterTest, TheConditionsOfTheExampleJoinAsTheFilter) {
    const QueryRow rows[] = {{kName, Comparison::Equal, S("华"), false},
                             {kRegion, Comparison::Contains, S("东"), false}};
    QList<std::pair<QString, bool>> conditions;
    for (const QueryRow& row : rows)
        conditions.append({QueryCondition(row, CheckQueryValue(row).value), row.orNext});
    EXPECT_EQ(JoinQueryConditions(conditions), S("(MC like '华%') and (aDQMC like '%东%')"));
}

TEST(QueryFilterTest, ConditionsJoinByTheWordOfEachRowAndTheLastWordIsDropped) {
    const struct {
        QList<std::pair<QString, bool>> conditions;
        const char* expected;
    } cases[] = {
        {{}, ""},
        {{{"(A)", false}}, "(A)"},
        {{{"(A)", true}}, "(A)"}, // 或者 on the last row joins nothing
        {{{"(A)", false}, {"(B)", false}}, "(A) and (B)"},
        {{{"(A)", true}, {"(B)", true}}, "(A) or (B)"},
        {{{"(A)", true}, {"(B)", false}, {"(C)", true}}, "(A) or (B) and (C)"},
        {{{"(A)", false}, {"(B)", true}, {"(C)", false}}, "(A) and (B) or (C)"},
    };
    // Each flag chooses "or" or "and" before the next condition, and the last flag is dropped. No
    // brackets are added, so "(A) or (B) and (C)" is left for the server to group.
    for (const auto& c : cases)
        EXPECT_EQ(JoinQueryConditions(c.conditions), S(c.expected)) << c.expected;
}

TEST(QueryFilterTest, AValueGoesToTheFrontOfItsHistoryAsAWholeEntry) {
    const struct {
        const char* history;
        const char* value;
        const char* expected;
    } cases[] = {
        {"", "华东", "华东|"},
        {"华东|东北|", "东", "东|华东|东北|"}, // 东 is part of entries, not one of them
        {"华东|东北|", "东北", "东北|华东|"},
        {"abc|Def|ghi|", "DEF", "DEF|abc|ghi|"}, // letter case ignored, the new spelling kept
        {"a|b|", "a|c", "a|b|"},                 // "|" separates entries: such a value is not kept
        {"a|b|", "", "a|b|"},
        {"a|b", "c", "c|a|b|"},
    };
    // The value is put at the front, and any existing entry equal to it, ignoring letter case, is
    // removed. Every entry ends with "|". An empty value, or one containing "|", leaves the
    // history as it was. A history lacking its final bar gets one.
    for (const auto& c : cases)
        EXPECT_EQ(PushQueryHistory(S(c.history), S(c.value)), S(c.expected)) << c.history << " + " << c.value;
    // QueryHistoryValues splits on "|" and drops the empty piece after the final bar.
    EXPECT_EQ(QueryHistoryValues(S("华东|东北|")), (QStringList{S("华东"), S("东北")}));
    EXPECT_TRUE(QueryHistoryValues(QString()).isEmpty());
}

TEST(QueryFilterTest, AHistoryKeepsTheTwentyMostRecentValues) {
    QString history;
    // Twenty-one pushes against a limit of twenty: v1, the oldest, is the one dropped.
    for (int i = 1; i <= 21; ++i)
        history = PushQueryHistory(history, QStringLiteral("v%1").arg(i));
    QStringList values = QueryHistoryValues(history);
    ASSERT_EQ(values.size(), 20);
    EXPECT_EQ(values.front(), QStringLiteral("v21"));
    EXPECT_EQ(values.back(), QStringLiteral("v2"));
    EXPECT_FALSE(values.contains(QStringLiteral("v1")));
    // An old value typed again moves to the front, the count staying.
    values = QueryHistoryValues(PushQueryHistory(history, QStringLiteral("V5")));
    ASSERT_EQ(values.size(), 20);
    EXPECT_EQ(values.front(), QStringLiteral("V5"));
    EXPECT_FALSE(values.contains(QStringLiteral("v5")));
    EXPECT_EQ(values.back(), QStringLiteral("v2"));
}

QString FileText(const QString& path) {
    QFile file(path);
    // Gives an empty string when the file cannot be opened, for instance when it was never
    // written.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(QueryFilterTest, TheHistoryFileHasAnUnnamedSectionWithTheRowAndAKeyPerField) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The file lives at Filter/<window>.ini under the folder given. A new file starts at row 1 and
    // is not created until something is recorded.
    QueryHistoryFile file(folder.path(), QStringLiteral("frmKh"));
    EXPECT_EQ(file.Path(), QDir(folder.path()).filePath(QStringLiteral("Filter/frmKh.ini")));
    EXPECT_EQ(file.Row(), 1);
    EXPECT_EQ(file.History(S("名称")), QString());
    EXPECT_FALSE(QFile::exists(file.Path()));

    file.Record(S("名称"), S("华"));
    file.Record(S("地区"), S("东"));
    file.Record(S("名称"), S("华南"));
    // The file has a section with an empty name, then Row, then one key per caption. Record writes
    // at once, carrying the current row with it, and the newest value comes first.
    EXPECT_EQ(FileText(file.Path()), S("[]\nRow=1\n名称=华南|华|\n地区=东|\n")); // Record writes
    // SetRow changes only the object in memory; the file keeps Row=1 until Save.
    file.SetRow(3);
    ASSERT_TRUE(file.Save());
    EXPECT_EQ(FileText(file.Path()), S("[]\nRow=3\n名称=华南|华|\n地区=东|\n"));

    // A second object on the same folder and window reads back what the first one saved.
    const QueryHistoryFile again(folder.path(), QStringLiteral("frmKh"));
    EXPECT_EQ(again.Row(), 3);
    EXPECT_EQ(again.History(S("名称")), S("华南|华|"));
    EXPECT_EQ(again.History(S("地区")), S("东|"));
    // Each window has its own file.
    EXPECT_EQ(QueryHistoryFile(folder.path(), QStringLiteral("frmGys")).Row(), 1);
}

TEST(QueryFilterTest, AHistoryFileWrittenElsewhereInTheSameFormReads) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Filter")));
    {
        QFile out(QDir(folder.path()).filePath(QStringLiteral("Filter/frmHp.ini")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The file is written by hand with CRLF line ends to show they are read like the "\n" the
        // class writes itself.
        out.write(S("[]\r\nRow=2\r\n品名=螺丝|螺母|\r\n").toUtf8());
    }
    QueryHistoryFile file(folder.path(), QStringLiteral("frmHp"));
    EXPECT_EQ(file.Row(), 2);
    EXPECT_EQ(file.History(S("品名")), S("螺丝|螺母|"));
    // Record rewrites the file keeping the row read from it, 2, and moves 螺母, already an entry, to
    // the front.
    file.Record(S("品名"), S("螺母"));
    const QueryHistoryFile again(folder.path(), QStringLiteral("frmHp"));
    EXPECT_EQ(again.Row(), 2);
    EXPECT_EQ(again.History(S("品名")), S("螺母|螺丝|"));
}

// Each test runs as a fixed user, since AppFilter rows are keyed by CurrentUser.ID. The whole
// record is saved and restored, because CurrentUser is global state that would otherwise leak into
// later tests.
class QueryFilterTableTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        saved_ = CurrentUser;
        CurrentUser.ID = kUser;
    }
    void TearDown() override {
        CurrentUser = saved_;
        ClientTest::TearDown();
    }

    // The stored row as "UseCount FieldIndex Bjfs", or "" when none.
    static QString Stored(qint64 user, const QString& window, const QString& label) {
        // Reads AppFilter straight from the server with bound parameters, bypassing the functions
        // under test, so what they wrote can be checked.
        ClientDataSet& q = ScratchDataSet();
        q.CommandText = QStringLiteral("select UseCount, FieldIndex, Bjfs from AppFilter "
                                       "where uID = ? and FormCaption = ? and FieldCaption = ?");
        q.Params = QVariantList{user, window, label};
        q.Open();
        QString row;
        // No matching row gives an empty string, which the expectations use for "nothing stored".
        if (!q.IsEmpty())
            row = QStringLiteral("%1 %2 %3")
                      .arg(q[QStringLiteral("UseCount")].toInt())
                      .arg(q[QStringLiteral("FieldIndex")].toInt())
                      .arg(q[QStringLiteral("Bjfs")].toString());
        q.Close();
        return row;
    }

    static constexpr qint64 kUser = 7;
    static constexpr qint64 kOtherUser = 8;
    CurrentUserRecord saved_;
};

TEST_F(QueryFilterTableTest, TheJoinedConditionsNarrowTheCustomerListOnTheServer) {
    const char* const regions[] = {"华东", "华南", "东北"};
    for (int i = 0; i < 3; ++i)
        exec(S("insert into DQ (ID, MC) values (%1, %2)").arg(i + 1).arg(SqlText(S(regions[i]))));
    const struct {
        const char* name;
        int region;
        double credit;
    } customers[] = {{"华东贸易", 1, 1200}, {"华南商行", 2, 0}, {"东北公司", 3, 500}, {"O'Neil", 1, 2000}};
    for (int i = 0; i < 4; ++i)
        exec(S("insert into KH (ID, BH, MC, DQID, XYED, QCJE, QMJE, YXJE, ZT) "
               "values (%1, 'K%1', %2, %3, %4, 0, 0, 0, true)")
                 .arg(i + 1)
                 .arg(SqlText(S(customers[i].name)))
                 .arg(customers[i].region)
                 .arg(customers[i].credit));
    const struct {
        QList<QueryRow> rows;
        QStringList codes;
    } cases[] = {
        {{{kName, Comparison::Equal, S("华")}}, {"K1", "K2"}},
        {{{kName, Comparison::Equal, S("华")}, {kRegion, Comparison::Contains, S("东")}}, {"K1"}},
        {{{kCredit, Comparison::AtLeast, S("1,200")}}, {"K1", "K4"}},
        {{{kCredit, Comparison::IsEmpty, S("")}}, {"K2"}},
        {{{kCredit, Comparison::IsNotEmpty, S("")}, {kName, Comparison::IsNotEmpty, S("")}},
         {"K1", "K3", "K4"}},
        {{{kName, Comparison::Exactly, S("O'Neil")}}, {"K4"}},
        {{{kRegion, Comparison::Exactly, S("华南"), true}, {kCredit, Comparison::Greater, S("1500")}},
         {"K2", "K4"}},
        // "a or b and c" is "a or (b and c)".
        {{{kName, Comparison::Contains, S("北"), true},
          {kName, Comparison::Equal, S("华")},
          {kCredit, Comparison::Greater, S("0")}},
         {"K1", "K3"}},
    };
    for (const auto& c : cases) {
        QList<std::pair<QString, bool>> conditions;
        for (const QueryRow& row : c.rows) {
            const QueryValueCheck check = CheckQueryValue(row);
            ASSERT_TRUE(check.ok) << check.message.toStdString();
            conditions.append({QueryCondition(row, check.value), row.orNext});
        }
        // The joined text is the whole filter. For the last case it is "(MC like '%北%') or (MC
        // like '华%') and (XYED > '0')", which matches K3 by its name and K1 by name and credit. K2
        // is left out because its credit is 0.
        const QString filter = JoinQueryConditions(conditions);
        // The filter is set for Kh first and the dataset is then reopened with the full list
        // query, so each case's filter narrows a fresh query.
        data->SetFilter(QStringLiteral("Kh"), filter);
        ClientDataSet& kh = openWith(QStringLiteral("Kh"), CustomerListQuery(RecordStatus::All));
        QStringList codes;
        // Rows come back in code order, so the expected codes are listed ascending.
        for (kh.First(); !kh.Eof(); kh.Next())
            codes.append(kh[QStringLiteral("BH")].toString());
        EXPECT_EQ(codes, c.codes) << filter.toStdString();
    }
}

TEST_F(QueryFilterTableTest, TheLastComparisonOfEachFieldIsRememberedPerUserAndWindowAndForgottenPerWindow) {
    const QString customers = QStringLiteral("frmKh");
    const QString suppliers = QStringLiteral("frmGys");
    // Two uses of the customers' window, one of the suppliers'.
    RememberComparison(customers, kName, Comparison::Equal);
    RememberComparison(customers, kRegion, Comparison::Contains);
    // This second use of 名称 in the customers' window raises its count to 2 and replaces 等于 with
    // 全等于.
    RememberComparison(customers, kName, Comparison::Exactly);
    RememberComparison(suppliers, kName, Comparison::Greater);
    // Changing CurrentUser.ID alone decides whose rows the next call writes.
    CurrentUser.ID = kOtherUser;
    RememberComparison(customers, kName, Comparison::NotEqual);
    CurrentUser.ID = kUser;

    const struct {
        qint64 user;
        QString window;
        QString label;
        QString stored;
    } rows[] = {
        {kUser, customers, S("名称"), S("2 1 全等于")}, {kUser, customers, S("地区"), S("1 5 包含")},
        {kUser, suppliers, S("名称"), S("1 1 大于")},   {kOtherUser, customers, S("名称"), S("1 1 不等于")},
        {kOtherUser, suppliers, S("名称"), S("")},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Stored(r.user, r.window, r.label), r.stored) << r.user << ' ' << r.window.toStdString();
    // RememberedComparisons reads only the current user's rows for the window, mapping each field
    // caption to its comparison caption.
    EXPECT_EQ(RememberedComparisons(customers),
              (QMap<QString, QString>{{S("名称"), S("全等于")}, {S("地区"), S("包含")}}));
    EXPECT_EQ(RememberedComparisons(suppliers), (QMap<QString, QString>{{S("名称"), S("大于")}}));

    // Forgetting removes only the current user's rows for this window. The suppliers' window and
    // the other user's row for the same window stay.
    ForgetComparisons(customers);
    EXPECT_TRUE(RememberedComparisons(customers).isEmpty());
    EXPECT_EQ(RememberedComparisons(suppliers), (QMap<QString, QString>{{S("名称"), S("大于")}}));
    EXPECT_EQ(Stored(kOtherUser, customers, S("名称")), S("1 1 不等于"));
    CurrentUser.ID = kOtherUser;
    // Switched to the other user, the customers' window still shows that user's remembered
    // comparison.
    EXPECT_EQ(RememberedComparisons(customers), (QMap<QString, QString>{{S("名称"), S("不等于")}}));
}

} // namespace
} // namespace sylvar::client::testing
