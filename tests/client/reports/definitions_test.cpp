// The customer sales pair as its windows and the command line compute it,
// over one small company: credit and cash deliveries, a line at half price,
// a return, a line dated outside the period under a header inside it, and a
// customer without a region.
#include "client/reports/definitions.h"
#include "common/menu_catalogue.h"
#include "server/providers.h"
#include "tests/server/test_server.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <numeric>

#include <gtest/gtest.h>

using namespace sylvar;
using namespace sylvar::client::reports;

namespace {

class CustomerSales : public ::testing::Test {
protected:
    void SetUp() override {
        c = server.connect();
        // One row a statement, as the client's dialect writes them.
        for (const char* sql : {
                 "insert into DQ (ID, MC) values (1, '华东')",
                 "insert into KH (ID, BH, MC, DQID) values (1, 'K001', '甲商贸', 1)",
                 "insert into KH (ID, BH, MC, DQID) values (2, 'K002', '乙商行', 1)",
                 "insert into KH (ID, BH, MC, DQID) values (3, 'K003', '丙无地区', 9)",
                 "insert into HPLB (ID, MC) values (1, '五金')",
                 "insert into HP (ID, BH, PM, DW, HPLBID) values (1, 'H1', '螺丝', '个', 1)",
                 "insert into HP (ID, BH, PM, DW, HPLBID) values (2, 'H2', '螺母', '个', 1)",
                 // a credit delivery: 2 × 10.00, 1 × 5.35 at 50 %, and a line dated before the period
                 "insert into XSKDZB (ID, DJBH, RQ, KHID, XSLX, YWY, JE) values "
                 "(1, 'XD2612050001', #2026-12-05#, 1, 2, '王', 22.68)",
                 "insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ, NSL, CBDJ) values (1, 1, #2026-12-05#, 1, 2, 10, 100, 6)",
                 "insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ, NSL, CBDJ) values (1, 2, #2026-12-05#, 2, 1, 5.35, 50, 2)",
                 "insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ, NSL, CBDJ) values (1, 3, #2026-11-30#, 1, 4, 10, 100, 6)",
                 // a cash delivery of the second customer, one of the customer without region
                 "insert into XSKDZB (ID, DJBH, RQ, KHID, XSLX, JE) values (2, 'XD2612070001', #2026-12-07#, 2, 1, 7.5)",
                 "insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ, NSL, CBDJ) values (2, 1, #2026-12-07#, 1, 1, 7.5, 100, 6)",
                 "insert into XSKDZB (ID, DJBH, RQ, KHID, XSLX, JE) values (3, 'XD2612080001', #2026-12-08#, 3, 2, 100)",
                 "insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ, NSL, CBDJ) values (3, 1, #2026-12-08#, 1, 1, 100, 100, 6)",
                 // a return of one unit
                 "insert into XSTHZB (ID, DJBH, RQ, KHID, JE) values (1, 'XT2612060001', #2026-12-06#, 1, 10)",
                 "insert into XSTH (ZBID, HH, RQ, HPID, SL, DJ, NSL, CBDJ) values (1, 1, #2026-12-06#, 1, 1, 10, 100, 6)",
             })
            c->call(wire::ExecuteRequest{QStringLiteral("pTmp"), QString::fromUtf8(sql), {}});
    }

    ReportResult run(const char* window, Conditions conditions) {
        const ReportDefinition* report = findReport(QString::fromLatin1(window));
        EXPECT_NE(report, nullptr) << window;
        return runReport(*report, conditions, queryOver(*c));
    }
    static Conditions december(qint64 subject = 0) {
        Conditions k;
        k.start = QDate(2026, 12, 1);
        k.end = QDate(2026, 12, 31);
        k.subjectId = subject;
        return k;
    }
    static QVariant cell(const ReportResult& r, int row, const char* column) {
        const qsizetype at = r.rows.columns.indexOf(QString::fromLatin1(column));
        EXPECT_GE(at, 0) << column;
        return r.rows.rows.value(row).value(at);
    }

    sylvar::testing::TestServer server;
    std::unique_ptr<wire::Connection> c;
};

// Summaries add the unrounded line amounts; the period applies to the line
// date; customers without a region or without sales are not listed.
TEST_F(CustomerSales, TheSummaryListsEachCustomersSalesByCode) {
    const ReportResult r = run("frmBbKhXsHz", december());
    ASSERT_EQ(r.rows.rows.size(), 2);
    EXPECT_EQ(cell(r, 0, "BH").toString(), QStringLiteral("K001"));
    EXPECT_DOUBLE_EQ(cell(r, 0, "JEA").toDouble(), 20 + 2.675 - 10);
    EXPECT_DOUBLE_EQ(cell(r, 0, "JEB").toDouble(), 0); // documents carry no tax
    EXPECT_DOUBLE_EQ(cell(r, 0, "JEC").toDouble(), cell(r, 0, "JEA").toDouble());
    EXPECT_EQ(cell(r, 0, "cMC").toString(), QStringLiteral("甲商贸")); // the chart's label
    EXPECT_EQ(cell(r, 1, "BH").toString(), QStringLiteral("K002"));
    EXPECT_DOUBLE_EQ(cell(r, 1, "JEA").toDouble(), 7.5);
    EXPECT_DOUBLE_EQ(r.totals.value(QStringLiteral("JEA")).toDouble(), 20 + 2.675 - 10 + 7.5);
    EXPECT_EQ(conditionLine(r), QStringLiteral("统计日期: 2026-12-01 至 2026-12-31"));

    const ReportDefinition& summary = *findReport(QStringLiteral("frmBbKhXsHz"));
    EXPECT_EQ(summary.drill.to, DrillDown::To::Detail);
    EXPECT_EQ(summary.drill.window, QStringLiteral("frmBbKhXsMx"));
    EXPECT_EQ(summary.drill.keyField, QStringLiteral("ID"));
    EXPECT_EQ(summary.chart.kind, ChartSpec::Kind::Pie);
    EXPECT_EQ(displayText(*summary.data().field(QStringLiteral("JEA")), cell(r, 0, "JEA")), QStringLiteral("12.68"));
}

// Detail rows round each line; the return is negative and marked for red;
// the value label sums the rounded amounts; the heading names the customer.
TEST_F(CustomerSales, TheDetailListsTheCustomersLinesRoundedWithTheTotalLabel) {
    const ReportResult r = run("frmBbKhXsMx", december(1));
    ASSERT_EQ(r.rows.rows.size(), 3);
    QStringList seen;
    for (int i = 0; i < 3; ++i)
        seen.append(QStringLiteral("%1 %2 %3 %4")
                        .arg(cell(r, i, "LX").toString(), cell(r, i, "DJBH").toString(), cell(r, i, "PM").toString(),
                             QString::number(cell(r, i, "JEA").toDouble())));
    // ordered by date and number; the two lines of one delivery in either order
    EXPECT_EQ(seen.mid(0, 2).contains(QStringLiteral("挂帐销售 XD2612050001 螺丝 20")), true) << seen.join(u'|').toStdString();
    EXPECT_EQ(seen.mid(0, 2).contains(QStringLiteral("挂帐销售 XD2612050001 螺母 2.68")), true) << seen.join(u'|').toStdString();
    EXPECT_EQ(seen[2], QStringLiteral("销售退货 XT2612060001 螺丝 -10"));
    EXPECT_DOUBLE_EQ(cell(r, 2, "SL").toDouble(), -1);
    EXPECT_EQ(cell(r, 2, "ZBID").toLongLong(), 1);

    const ReportDefinition& detail = *findReport(QStringLiteral("frmBbKhXsMx"));
    EXPECT_EQ(detail.redType, QStringLiteral("销售退货"));
    EXPECT_EQ(detail.drill.to, DrillDown::To::Document);
    ASSERT_EQ(r.labels.size(), 1);
    EXPECT_EQ(r.labels[0].first, QStringLiteral("销售金额合计:"));
    EXPECT_EQ(r.labels[0].second, QStringLiteral("12.68"));
    EXPECT_EQ(r.heading, (QList<QPair<QString, QString>>{{QStringLiteral("客户编号:"), QStringLiteral("K001")},
                                                        {QStringLiteral("客户名称:"), QStringLiteral("甲商贸")},
                                                        {QStringLiteral("查看日期:"),
                                                         QStringLiteral("2026-12-01 至 2026-12-31")}}));
    const ReportField& rateField = *detail.data().field(QStringLiteral("NSL"));
    EXPECT_EQ(displayText(rateField, 50.0), QStringLiteral("50%"));
}

// A customer without a region has no lines in any sales report: its detail
// is empty and its total label reads 0 in the field's format.
TEST_F(CustomerSales, AnEmptyDetailTotalsZero) {
    const ReportResult r = run("frmBbKhXsMx", december(3));
    EXPECT_TRUE(r.rows.rows.isEmpty());
    ASSERT_EQ(r.labels.size(), 1);
    EXPECT_EQ(r.labels[0].second, QStringLiteral("0.00"));
    EXPECT_EQ(r.heading.value(1).second, QStringLiteral("丙无地区"));
}

TEST(ReportValues, TextSubjectsAreQuotedWithQuotesDoubled) {
    EXPECT_EQ(quoted(QStringLiteral("王")), QStringLiteral("'王'"));
    EXPECT_EQ(quoted(QStringLiteral("O'Neil")), QStringLiteral("'O''Neil'"));
    // Every report is opened by the menu item that names its window, a
    // summary as a child window, a detail modally (or from its summary only).
    for (const ReportDefinition& r : reportDefinitions()) {
        SCOPED_TRACE(r.window.toStdString());
        EXPECT_NO_THROW(r.data());
        if (r.menu.isEmpty()) {
            EXPECT_EQ(r.kind, ReportKind::Detail);
            continue;
        }
        const MenuItem* item = findMenuItem(r.menu);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->window, r.window);
        // A summary that asks nothing opens at once.
        const MenuOpens opens = r.kind == ReportKind::Detail             ? MenuOpens::ReportModal
                                : r.condition == ConditionKind::None ? MenuOpens::Window
                                                                      : MenuOpens::Report;
        EXPECT_EQ(item->opens, opens);
    }
}

// The report data module: every dataset once, each on a report provider of
// the server, its field names unique and its numbers in their formats.
TEST(ReportDatasets, EveryDatasetIsDeclaredOnceOnAReportProviderWithItsFormats) {
    const QStringList names =
        QStringLiteral("KhXsHz KhXsMx HpXsHz HpXsMx YwyXsHz YwyXsMx DqXsHz DqXsMx HplbXsHz HplbXsMx HpXsMlHz "
                       "HpXsMlMx XsMlAdjs YwyYjtj XsddQk XsMsdj XsMlNb XsMlNbMx GysGhHz GysGhMx HpCgHz HpCgMx "
                       "YwyCgHz YwyCgMx CgddQk CgMfDj CkkcMx CkkcHz HpCwb YfkZb YfkZlfx YskZb YskZlfx YskMx "
                       "YfkMx YskZlMx YfkZlMx RqLsz GysLsz KhLsz SzLsz CkLsz YyqkHz SzHz XjyhHz SzMx XjyhMx "
                       "Yylrb JdqYsk CqYsk JdqYfk CqYfk ZlFxt")
            .split(u' ');
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(std::count_if(reportDatasets().begin(), reportDatasets().end(),
                                [&](const ReportDataset& d) { return d.name == name; }),
                  1);
    }
    EXPECT_EQ(findReportDataset(QStringLiteral("ZlFxt"))->provider(), QStringLiteral("pFxt"));

    const QRegularExpression amounts(QStringLiteral("^(JE[A-D1]?|JYJE|[A-Z]+JE|YYLR|HJ|TS[1-8])$"));
    const QRegularExpression quantities(QStringLiteral("^(SL[A-D1]?|JYSL|ZKCL|C?B?DJ1?)$"));
    QSet<QString> used;
    for (const ReportDataset& d : reportDatasets()) {
        SCOPED_TRACE(d.name.toStdString());
        EXPECT_TRUE(names.contains(d.name));
        EXPECT_NE(server::findProvider(server::Service::Report, d.provider()), nullptr)
            << d.provider().toStdString();
        used.insert(d.provider());
        QSet<QString> fields;
        for (const ReportField& f : d.fields) {
            SCOPED_TRACE(f.name.toStdString());
            EXPECT_FALSE(fields.contains(f.name));
            fields.insert(f.name);
            const QString format = amounts.match(f.name).hasMatch()      ? QStringLiteral("#,0.00")
                                   : quantities.match(f.name).hasMatch() ? QStringLiteral("#,0.###")
                                   : f.name == QLatin1String("NSL")      ? QStringLiteral("0.#")
                                                                         : QString();
            EXPECT_EQ(f.format, format);
            if (!f.hidden) { // the label fits: a Chinese character takes two characters
                const int label = std::accumulate(f.label.begin(), f.label.end(), 0,
                                                  [](int w, QChar c) { return w + (c.unicode() < 0x80 ? 1 : 2); });
                EXPECT_GE(f.width, label) << f.label.toStdString();
            }
        }
    }
    for (const server::Provider& p : server::providers()) {
        if (p.service == server::Service::Report) {
            EXPECT_TRUE(used.contains(p.name)) << p.name.toStdString();
        }
    }

    // dataset, field, label, hidden
    const struct {
        const char* dataset;
        const char* field;
        const char* label;
        bool hidden;
    } spots[] = {
        {"YwyYjtj", "XSJE", "销售金额", false},   {"YwyYjtj", "THJE", "退货金额", false},
        {"YwyYjtj", "YSJE", "已收回金额", false}, {"YwyYjtj", "MSJE", "未收回金额", false},
        {"XsMlNb", "YF", "月份", false},          {"HpXsHz", "PM", "品名规格", false},
        {"HpXsHz", "JEA", "销售金额", false},     {"DqXsHz", "JEB", "销售税额", true},
        {"GysGhHz", "JEA", "进货金额", false},    {"HpCgMx", "JEC", "价税合计", true},
        {"XsMsdj", "JEC", "欠款金额", false},     {"CgMfDj", "JEB", "已付金额", false},
        {"CkkcHz", "SLB", "本期收入数量", false}, {"YfkZb", "JEB", "本期应付款发生数", false},
        {"CqYfk", "MFJE", "未付金额", false},     {"XjyhHz", "YHZH", "银行帐号", false},
        {"Yylrb", "YYLR", "营业利润", false},     {"ZlFxt", "cMC", "cMC", true},
    };
    for (const auto& s : spots) {
        SCOPED_TRACE(std::string(s.dataset) + "." + s.field);
        const ReportDataset* d = findReportDataset(QString::fromLatin1(s.dataset));
        ASSERT_NE(d, nullptr);
        const ReportField* f = d->field(QString::fromLatin1(s.field));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->label, QString::fromUtf8(s.label));
        EXPECT_EQ(f->hidden, s.hidden);
    }
}

} // namespace
