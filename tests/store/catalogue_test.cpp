#include "store/catalogue.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

using namespace sylvar::store;

namespace {

struct ExpectedTable {
    QString name;
    QList<std::pair<QString, QString>> columns; // name, type text
    QStringList key;
};

// tables.txt lists every table as the data model describes it.
QList<ExpectedTable> expectedTables() {
    QFile f(QStringLiteral(SYLVAR_TEST_DATA "/store/tables.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QList<ExpectedTable> out;
    for (const QString& raw : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        ExpectedTable t;
        const qsizetype colon = line.indexOf(u':');
        const qsizetype bar = line.indexOf(u'|');
        t.name = line.left(colon);
        for (const QString& c : line.mid(colon + 1, bar - colon - 1).split(u',')) {
            const QString cc = c.trimmed();
            const qsizetype sp = cc.indexOf(u' ');
            t.columns.append({cc.left(sp), cc.mid(sp + 1)});
        }
        t.key = line.mid(bar + 1).split(u' ', Qt::SkipEmptyParts);
        out.append(t);
    }
    return out;
}

} // namespace

TEST(Catalogue, HoldsEveryTableAndColumnWithItsTypeAndKey) {
    const QList<ExpectedTable> expected = expectedTables();
    ASSERT_EQ(expected.size(), tables().size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const ExpectedTable& e = expected[i];
        const Table& t = tables()[i];
        SCOPED_TRACE(e.name.toStdString());
        EXPECT_EQ(t.name, e.name);
        EXPECT_EQ(t.key, e.key);
        ASSERT_EQ(t.columns.size(), e.columns.size());
        for (qsizetype c = 0; c < e.columns.size(); ++c) {
            EXPECT_EQ(t.columns[c].name, e.columns[c].first);
            EXPECT_EQ(t.columns[c].typeText(), e.columns[c].second) << e.columns[c].first.toStdString();
        }
    }
}

TEST(Catalogue, LooksTablesAndColumnsUpWithoutRegardToCase) {
    ASSERT_NE(findTable(QStringLiteral("cgshzb")), nullptr);
    EXPECT_EQ(findTable(QStringLiteral("cgshzb"))->name, QStringLiteral("CGSHZB"));
    EXPECT_EQ(findTable(QStringLiteral("NOPE")), nullptr);
    EXPECT_NE(findTable(QStringLiteral("KH"))->column(QStringLiteral("qmje")), nullptr);
    EXPECT_EQ(findTable(QStringLiteral("KH"))->column(QStringLiteral("XX")), nullptr);
}

TEST(Catalogue, ServerKeptColumnsAndBalancesAreMarked) {
    const QStringList kept = {"HPKC.JCS", "HP.JQJ",   "HP.JJ",    "HP.JJJ",      "KH.QMJE",    "GYS.QMJE",
                              "ZH.QMJE",  "KH.YXJE", "GYS.YXJE", "CGSHZB.YFJE", "XSKDZB.YSJE"};
    QStringList found;
    QStringList unwritable;
    for (const Table& t : tables()) {
        for (const Column& c : t.columns) {
            if (c.kept)
                found.append(t.name + u'.' + c.name);
            if (!c.writable)
                unwritable.append(t.name + u'.' + c.name);
        }
    }
    found.sort();
    QStringList expectedKept = kept;
    expectedKept.sort();
    EXPECT_EQ(found, expectedKept);
    EXPECT_EQ(unwritable, (QStringList{"KH.QMJE", "GYS.QMJE", "ZH.QMJE", "AppUser.uPassword"}));
}

TEST(Catalogue, CaptionsFormatsAndCodeTexts) {
    struct Case {
        const char* table;
        const char* column;
        const char* caption;
        const char* format;
    };
    const Case cases[] = {
        {"HP", "BH", "编号", ""},           {"HP", "JQJ", "加权价", "#,0.###"},
        {"KH", "QCJE", "期初应收款", "#,0.00"}, {"GYS", "QCJE", "期初应付款", "#,0.00"},
        {"KH", "XYED", "信用额度", "#,#.##"}, {"HPKC", "JCS", "结存数", "#,0.###"},
        {"CGFKZB", "JE", "付款金额", "#,0.00"}, {"XSSKZB", "JE", "收款金额", "#,0.00"},
        {"CGSHZB", "JE", "总金额", "#,0.00"},   {"KCPD", "SL", "盈亏数量", "#,0.###"},
        {"CHTJ", "DJ", "新加权价", "#,0.###"},  {"THGC", "RQ", "退还日期", ""},
        {"AppLog", "CZ", "操作", ""},
    };
    for (const Case& c : cases) {
        const Column* col = findTable(QString::fromLatin1(c.table))->column(QString::fromLatin1(c.column));
        ASSERT_NE(col, nullptr) << c.table << "." << c.column;
        EXPECT_EQ(col->caption, QString::fromUtf8(c.caption)) << c.table << "." << c.column;
        EXPECT_EQ(col->displayFormat, QString::fromUtf8(c.format)) << c.table << "." << c.column;
    }
    EXPECT_EQ(findTable(QStringLiteral("KH"))->column(QStringLiteral("QCJE"))->editFormat(), QStringLiteral("#0.00"));

    struct Code {
        const char* table;
        const char* column;
        int value;
        const char* text;
    };
    const Code codes[] = {
        {"HP", "HPSXID", 2, "服务/劳务"},          {"HPHSFF", "LB", 5, "折扣"},
        {"CGSHZB", "CGLX", 2, "挂帐"},             {"XSKDZB", "XSLX", 1, "现款"},
        {"CGSHZB", "FPLX", 3, "增值税发票"},       {"CGTHZB", "THLX", 2, "退款转入预付款"},
        {"XSTHZB", "THLX", 1, "退现款给客户"},     {"CGFKZB", "FKLX", 2, "预付款"},
        {"XSSKZB", "FKLX", 1, "应收款"},           {"QTKCBDZB", "CRLX", 2, "入库类(增加库存)"},
        {"QTKCBD", "CRLX", 1, "出库类(减少库存)"}, {"ZH", "YHL", 0, "现金类"},
        {"SRZCLB", "SRL", 1, "收入类"},            {"QTKCBDLX", "THBZ", 0, "不需要"},
        {"KH", "ZT", 1, "√"},                      {"KH", "ZT", 0, ""},
        {"YG", "JSFF", 2, "计件"},                 {"CGFKZB", "SYJY", 1, "是"},
        {"CGSHZB", "CGLX", 0, ""},
    };
    for (const Code& c : codes) {
        const Column* col = findTable(QString::fromLatin1(c.table))->column(QString::fromLatin1(c.column));
        EXPECT_EQ(col->codeText(c.value), QString::fromUtf8(c.text)) << c.table << "." << c.column << "=" << c.value;
    }
}
