// The common functions over a real server: the scratch pool, scalar and field
// queries, placeholders, reference checks, prices, document numbers, the
// refused-row message, the operation log row and cell geometry.

#include "fixture.h"

#include "client/data/app_state.h"
#include "common/values.h"

#include <QFont>

namespace sylvar::client::testing {
namespace {

class CommonTest : public ClientTest {};

// Three queries in a row reuse one scratch dataset, because each closes it before the next starts.
TEST_F(CommonTest, ScratchPoolGrowsOnlyWhenNested) {
    EXPECT_EQ(data->ScratchPoolSize(), 0);
    for (int i = 0; i < 3; ++i)
        QueryScalar(QStringLiteral("select count(*) from DQ"));
    EXPECT_EQ(data->ScratchPoolSize(), 1);

    ClientDataSet& outer = ScratchDataSet();
    EXPECT_EQ(outer.Name(), QStringLiteral("TMP0"));
    EXPECT_EQ(outer.ProviderName, QStringLiteral("pTmp"));
    outer.CommandText = QStringLiteral("select * from DQ");
    outer.Open();
    // While the caller holds TMP0 open, a query takes a second one.
    QueryScalar(QStringLiteral("select count(*) from CK"));
    ClientDataSet& inner = ScratchDataSet();
    EXPECT_EQ(inner.Name(), QStringLiteral("TMP1"));
    EXPECT_EQ(data->ScratchPoolSize(), 2);
    outer.Close();
    // The pool is searched from the start.
    EXPECT_EQ(&ScratchDataSet(), &outer);

    // A failing query does not keep its scratch dataset out of the pool.
    EXPECT_THROW(QueryScalar(QStringLiteral("select NOPE from NOWHERE")), wire::WireError);
    // The failing query took TMP0, the first closed one, and gave it back, so no third dataset is
    // created.
    EXPECT_EQ(&ScratchDataSet(), &outer);
    EXPECT_EQ(data->ScratchPoolSize(), 2);
}

TEST_F(CommonTest, ScalarQueriesAndStatements) {
    // The ? marks are bound in order from the list, and the return value is the affected row
    // count.
    EXPECT_EQ(ExecStatement(QStringLiteral("insert into DQ (ID, MC) values (?, ?)"), {1, QStringLiteral("North")}), 1);
    exec(QStringLiteral("insert into DQ (ID, MC) values (2, 'South')"));
    EXPECT_TRUE(QueryHasRows(QStringLiteral("select * from DQ where MC = ?"), {QStringLiteral("North")}));
    EXPECT_FALSE(QueryHasRows(QStringLiteral("select * from DQ where ID > 5")));
    EXPECT_EQ(QueryScalar(QStringLiteral("select MC from DQ order by ID desc")).toString(), QStringLiteral("South"));
    // Without a row: "" for text, 0 for numbers and yes/no, null otherwise.
    struct Case {
        const char* sql;
        QVariant expected;
    };
    const Case cases[] = {
        {"select MC from DQ where ID = 0", QString()},
        {"select ID from DQ where ID = 0", qint64(0)},
        {"select QCJE from ZH where ID = 0", 0.0},
        {"select YHL from ZH where ID = 0", qint64(0)},
        {"select CSRQ from YG where ID = 0", QVariant()},
    };
    for (const Case& c : cases) {
        const QVariant v = QueryScalar(QString::fromLatin1(c.sql));
        EXPECT_EQ(v.isNull(), c.expected.isNull()) << c.sql;
        if (!c.expected.isNull()) {
            // The type is compared as well, so the double 0.0 for QCJE and the integer 0 for ID
            // and the yes/no YHL are told apart.
            EXPECT_EQ(v.typeId(), c.expected.typeId()) << c.sql;
            EXPECT_EQ(v, c.expected) << c.sql;
        }
    }
    // The stale entry must vanish: the list is replaced by the query's rows, not appended to.
    QStringList names{QStringLiteral("stale")};
    FillListFromQuery(names, QStringLiteral("select MC from DQ order by MC desc"));
    EXPECT_EQ(names, (QStringList{QStringLiteral("South"), QStringLiteral("North")}));
    EXPECT_EQ(ExecStatement(QStringLiteral("delete from DQ where ID = 2")), 1);
}

TEST_F(CommonTest, FillFieldsCopiesColumnsInOrderOrClears) {
    exec(QStringLiteral("insert into ZH (ID, MC, QCJE) values (1, 'Bank', 50)"));
    exec(QStringLiteral("insert into SFKFS (ID, MC, ZHID) values (1, 'Card', 0)"));
    ClientDataSet& target = openWith(QStringLiteral("Sfkfs"), QStringLiteral("select * from SFKFS"));
    // The columns map in order, ID to ZHID and MC to MC; the space after the semicolon is
    // tolerated. A found row puts the target in Edit.
    EXPECT_TRUE(FillFields(QStringLiteral("select ID, MC from ZH where ID = 1"), target, QStringLiteral("ZHID; MC"),
                           true));
    EXPECT_EQ(target.State(), DataSetState::Edit);
    EXPECT_EQ(target.FieldByName(QStringLiteral("ZHID")).AsInteger(), 1);
    EXPECT_EQ(target.FieldByName(QStringLiteral("MC")).AsString(), QStringLiteral("Bank"));
    target.Post();

    // No row with clearing off returns false and leaves the target in Browse with its values.
    EXPECT_FALSE(FillFields(QStringLiteral("select ID, MC from ZH where ID = 9"), target, QStringLiteral("ZHID;MC"),
                            false));
    EXPECT_EQ(target.State(), DataSetState::Browse); // untouched
    EXPECT_EQ(target.FieldByName(QStringLiteral("MC")).AsString(), QStringLiteral("Bank"));

    // No row with clearing on still returns false but empties the fields to 0 and an empty string;
    // Cancel drops that edit.
    EXPECT_FALSE(FillFields(QStringLiteral("select ID, MC from ZH where ID = 9"), target, QStringLiteral("ZHID;MC"),
                            true));
    EXPECT_EQ(target.FieldByName(QStringLiteral("ZHID")).Value(), QVariant(qint64(0)));
    EXPECT_EQ(target.FieldByName(QStringLiteral("MC")).Value(), QVariant(QString()));
    target.Cancel();
}

TEST_F(CommonTest, PlaceholdersBecomeLiteralsThatTheServerReadsBack) {
    exec(QStringLiteral("insert into YG (ID, BH, XM, CSRQ, JBGZ, LZ) values (1, 'E1', 'O''Neil', #1990-02-03#, "
                        "1234.5, true)"));
    ClientDataSet& yg = openWith(QStringLiteral("Yg"), QString());
    // Text is quoted with the inner quote doubled, numbers stay bare and dates are written in #
    // marks.
    EXPECT_EQ(ExpandPlaceholders(yg, QStringLiteral("XM = [XM] and ID = [ID] and CSRQ = [CSRQ] and JBGZ = [JBGZ]")),
              QStringLiteral("XM = 'O''Neil' and ID = 1 and CSRQ = #1990-02-03# and JBGZ = 1234.5"));
    // Text without a closed bracket pair passes through unchanged.
    EXPECT_EQ(ExpandPlaceholders(yg, QStringLiteral("no placeholders; [ unclosed")),
              QStringLiteral("no placeholders; [ unclosed"));
    // A bracketed name that is no field of the dataset throws instead of being left in the text.
    EXPECT_THROW(ExpandPlaceholders(yg, QStringLiteral("[NOPE]")), DataSetError);

    // Quotes of every kind inside a typed text stay text on the server.
    for (const QString& name : {QStringLiteral("O'Neil"), QStringLiteral("'';--"),
                                QStringLiteral("a'b'c'")}) {
        yg.Edit();
        yg.FieldByName(QStringLiteral("XM")).SetValue(name);
        yg.Post();
        // ApplyUpdates(0) returns the number of refused rows, here 0, so the server holds the new
        // name before it is queried.
        ASSERT_EQ(yg.ApplyUpdates(0), 0);
        EXPECT_TRUE(QueryHasRows(ExpandPlaceholders(yg, QStringLiteral("select * from YG where XM = [XM] and "
                                                                       "CSRQ = [CSRQ] and BH = [BH]"))))
            << name.toStdString();
        // Each quote is doubled and two enclosing quotes are added; '';-- has 2 quotes, so 2 × 2 +
        // 2 = 6.
        EXPECT_EQ(SqlText(name).count(u'\''), name.count(u'\'') * 2 + 2);
    }
    // Every edit updated the same row, so the table still holds one.
    EXPECT_EQ(QueryScalar(QStringLiteral("select count(*) from YG")).toLongLong(), 1);
}

TEST_F(CommonTest, HasReferencesChecksEachTableWithItsCondition) {
    exec(QStringLiteral("insert into HPLB (ID, MC) values (1, 'Cat')"));
    for (int id = 1; id <= 3; ++id)
        exec(QStringLiteral("insert into HP (ID, BH, HPLBID, PM) values (%1, 'G%1', 1, 'P%1')").arg(id));
    exec(QStringLiteral("insert into CGSH (ZBID, HH, HPID, SL) values (1, 1, 2, 1)"));
    exec(QStringLiteral("insert into HPKC (CKID, HPID, QCS, JCS) values (1, 3, 0, 0)"));
    ClientDataSet& hp = openWith(QStringLiteral("Hp"), QStringLiteral("select * from HP order by ID"));
    struct Case {
        int good;
        const char* tables;
        const char* conditions;
        bool referenced;
    };
    // Good 2 appears in CGSH and good 3 in HPKC with JCS 0. The last case shows HPKC finding
    // nothing for good 2 while CGSH still matches, so one referencing table is enough.
    const Case cases[] = {
        {2, "CGDD;CGSH", "HPID = [ID]", true},   // one condition serves both tables
        {1, "CGDD;CGSH", "HPID = [ID]", false},
        {3, "CGSH;HPKC", "HPID = [ID];", true},  // an empty piece repeats the previous
        {3, "CGSH;HPKC", "HPID = [ID];HPID = -1", false},
        {2, "", "HPID = [ID]", false},           // no tables, no references
        {2, "HPKC;CGSH", "HPID = [ID] and JCS > 0;HPID = [ID]", true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(hp.Locate(QStringLiteral("ID"), {c.good}));
        EXPECT_EQ(HasReferences(hp, QString::fromLatin1(c.tables), QString::fromLatin1(c.conditions)), c.referenced)
            << c.good << " " << c.tables << " " << c.conditions;
    }
}

TEST_F(CommonTest, SellingPriceOfAGoodInAPriceKind) {
    exec(QStringLiteral("insert into HPSJ (SJZLID, HPID, SJ) values (2, 7, 12.5)"));
    // The good comes first and the price kind second; a missing pair gives 0.
    EXPECT_DOUBLE_EQ(SellingPrice(7, 2), 12.5);
    EXPECT_DOUBLE_EQ(SellingPrice(7, 1), 0);
    EXPECT_DOUBLE_EQ(SellingPrice(8, 2), 0);
}

TEST_F(CommonTest, DocumentNumbersFollowTheHighestOfTheDay) {
    const QDate day(2026, 3, 15);
    auto receipt = [](int id, const char* number) {
        exec(QStringLiteral("insert into CGSHZB (ID, DJBH, GYSID, CKID) values (%1, '%2', 1, 1)")
                 .arg(id)
                 .arg(QString::fromLatin1(number)));
    };
    // A number is the prefix, the date as yymmdd and a four-digit sequence, so the first of the
    // day ends in 0001.
    EXPECT_EQ(NewDjbh(QStringLiteral("CS"), QStringLiteral("CGSHZB"), day), QStringLiteral("CS2603150001"));
    receipt(1, "CS2603150001");
    receipt(2, "CS2603150005"); // a gap is not refilled
    // The next number follows the day's highest, 0005, giving 0006.
    EXPECT_EQ(NewDjbh(QStringLiteral("CS"), QStringLiteral("CGSHZB"), day), QStringLiteral("CS2603150006"));
    // Another day, another table and another prefix have their own sequences.
    EXPECT_EQ(NewDjbh(QStringLiteral("CS"), QStringLiteral("CGSHZB"), day.addDays(1)), QStringLiteral("CS2603160001"));
    EXPECT_EQ(NewDjbh(QStringLiteral("CS"), QStringLiteral("CGTHZB"), day), QStringLiteral("CS2603150001"));
    EXPECT_EQ(NewDjbh(QStringLiteral("CT"), QStringLiteral("CGSHZB"), day), QStringLiteral("CT2603150001"));
    // Opening balances (negative ID) do not count.
    receipt(-4, "CS2603150099");
    // The row with a negative ID holds 0099 but is ignored, so the next is still 0006.
    EXPECT_EQ(NewDjbh(QStringLiteral("CS"), QStringLiteral("CGSHZB"), day), QStringLiteral("CS2603150006"));
    EXPECT_EQ(NewDjbh(QStringLiteral("XD"), QStringLiteral("XSKDZB"), QDate(2009, 1, 2)),
              QStringLiteral("XD0901020001"));

    // Numbers typed by hand that sort highest are passed over: the day goes on
    // numbering after its highest four-digit sequence.
    receipt(3, "CS260315AB12");
    receipt(4, "CS260315Z");
    // Both hand-typed numbers sort above 0005 but have no four-digit sequence, so 0006 is still
    // next.
    EXPECT_EQ(NewDjbh(QStringLiteral("CS"), QStringLiteral("CGSHZB"), day), QStringLiteral("CS2603150006"));
    exec(QStringLiteral("update CGSHZB set DJBH = 'CS2603150009' where ID = 3"));
    // Once a row holds 0009 the next number is 0010.
    EXPECT_EQ(NewDjbh(QStringLiteral("CS"), QStringLiteral("CGSHZB"), day), QStringLiteral("CS2603150010"));
}

TEST(FitColumnWidthTest, CutsToTheColumnsWidthInCharactersAsTheDatabaseCountsThem) {
    // This one character takes two UTF-16 code units.
    const QString wide = QString::fromUcs4(U"\U00020000"); // one character, two UTF-16 units
    const QString nineteen(19, u'a');
    struct Case {
        const char* table;
        const char* column;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {"AppLog", "cName", QStringLiteral("sales-desk-03.branch.example.com"),
         QStringLiteral("sales-desk-03.branch")},
        {"AppLog", "cName", QString(20, u'x'), QString(20, u'x')},
        {"AppLog", "cName", QString(21, u'x'), QString(20, u'x')},
        {"AppLog", "uName", QString(25, QChar(0x5F20)), QString(20, QChar(0x5F20))}, // 张 is one character
        {"AppLog", "cName", nineteen + wide, nineteen + wide}, // 20 characters in 21 units: it fits
        {"AppLog", "cName", nineteen + wide + u'b', nineteen + wide},
        {"AppLog", "cName", QString(20, u'a') + wide, QString(20, u'a')}, // the pair is never split
        {"AppLog", "CZ", QString(31, u'o'), QString(30, u'o')},
        {"AppLog", "cName", QString(), QString()},
        {"AppLog", "RQ", QStringLiteral("2026-03-15 and more text"),
         QStringLiteral("2026-03-15 and more text")},
        {"AppSelect", "DATASELECT", QString(300, u'm'), QString(300, u'm')}, // memo: no width
        {"NoSuchTable", "cName", QString(30, u'n'), QString(30, u'n')},
    };
    // cName and uName are cut to 20 characters and CZ to 30. RQ, the memo column and an unknown
    // table are returned uncut. Example: "sales-desk-03.branch" is exactly 20 characters.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column + " " + c.text.toStdString());
        EXPECT_EQ(FitColumnWidth(QString::fromLatin1(c.table), QString::fromLatin1(c.column), c.text),
                  c.expected);
    }
}

TEST_F(CommonTest, TheLogRowOfALongComputerNameIsWrittenWithTheNameCut) {
    const QString computer = QStringLiteral("sales-desk-03.branch.example.com");
    data->SignIn(QStringLiteral("SYS"), QString(), computer); // the session says the same as the row
    // CurrentUser is replaced only for the log write and restored right after, so later code sees
    // the signed-in user.
    const CurrentUserRecord saved = CurrentUser;
    CurrentUser = {};
    CurrentUser.Code = QStringLiteral("SYS");
    CurrentUser.Name = QStringLiteral("管理员");
    CurrentUser.ComputerName = computer;
    WriteAppLog(QStringLiteral("进入系统"));
    CurrentUser = saved;
    ClientDataSet& log = ScratchDataSet();
    log.CommandText = QStringLiteral("select uName, cName, CZ, RQ, SJ from AppLog");
    log.Open();
    ASSERT_EQ(log.RecordCount(), 1);
    EXPECT_EQ(log[QStringLiteral("uName")].toString(), QStringLiteral("管理员"));
    // The computer name is cut to the 20 characters cName holds before the row is written.
    EXPECT_EQ(log[QStringLiteral("cName")].toString(), QStringLiteral("sales-desk-03.branch"));
    EXPECT_EQ(log[QStringLiteral("CZ")].toString(), QStringLiteral("进入系统"));
    EXPECT_EQ(log[QStringLiteral("RQ")].toDate(), QDate::currentDate());
    // Only the length of the time text is checked, as its value depends on when the test runs.
    EXPECT_EQ(log[QStringLiteral("SJ")].toString().size(), 5);
    log.Close();
}

TEST(ReconcileMessageTest, TranslatesTheCommonDatabaseMessages) {
    struct Case {
        const char* server;
        const char* shown;
    };
    const Case cases[] = {
        {"Record changed by another user", "记录正被其他用户使用!"},
        {"The changes were not successful because they would create duplicate values in the index",
         "已有重复资料!"},
        {"duplicate values ... Record changed by another user", "记录正被其他用户使用!"}, // the first test wins
        {"constraint failed", "constraint failed"},
    };
    // A text holding both known phrases maps to the first one tested. Any other text is returned
    // unchanged.
    for (const Case& c : cases)
        EXPECT_EQ(ReconcileMessage(QString::fromUtf8(c.server)), QString::fromUtf8(c.shown));
}

TEST(CellDrawingTest, TextSitsTwoPixelsInOrCentred) {
    const QFontMetrics metrics{QFont()};
    const QString text = QStringLiteral("1,234.50");
    const int w = metrics.horizontalAdvance(text);
    const int h = metrics.height();
    const QRect cell(10, 20, 101, 31);
    // The vertical position is the same for every alignment, even plain AlignLeft; for example,
    // with h = 17 it is 20 + 7 = 27.
    const int top = 20 + (31 - h) / 2;
    EXPECT_EQ(CellTextOrigin(metrics, Qt::AlignLeft, cell, text), QPoint(12, top));
    // Right alignment keeps a 2-pixel gap from the right edge: 10 + 101 − 2 − w.
    EXPECT_EQ(CellTextOrigin(metrics, Qt::AlignRight | Qt::AlignVCenter, cell, text), QPoint(10 + 101 - 2 - w, top));
    EXPECT_EQ(CellTextOrigin(metrics, Qt::AlignHCenter, cell, text), QPoint(10 + (101 - w) / 2, top));
}

// With no box service installed (no windows), a box takes its default button
// or else the one that changes nothing.
TEST(UnattendedMessagesTest, TakeTheDefaultOrTheRefusingAnswer) {
    // Removes any box service, so questions are answered without showing anything.
    SetAppMessages(nullptr);
    const struct {
        MessageButtons buttons;
        MessageButton defaultButton;
        MessageButton expected;
    } cases[] = {
        {MessageButton::Yes | MessageButton::No, MessageButton::NoButton, MessageButton::No},
        {MessageButton::Yes | MessageButton::No | MessageButton::Cancel, MessageButton::NoButton, MessageButton::Cancel},
        {MessageButton::Yes | MessageButton::No, MessageButton::Yes, MessageButton::Yes},
        {MessageButton::Ok, MessageButton::NoButton, MessageButton::Ok},
    };
    // Without a default, Cancel wins where offered and otherwise No. A given default such as Yes
    // is taken, and a lone Ok is returned as Ok.
    for (const auto& c : cases)
        EXPECT_EQ(AppMessages().question(QStringLiteral("提示"), QStringLiteral("删除？"), c.buttons, c.defaultButton),
                  c.expected);
}

} // namespace
} // namespace sylvar::client::testing
