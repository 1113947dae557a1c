// The customer sales pair in its windows over a real server, as a clerk: the
// summary with its condition line, detail, chart and its print, a new period
// in the open window, and the detail with its heading, rounded lines, red
// return, value label, the document of a row, rights and column layout.
#include "client/documents/dispatcher.h"
#include "client/documents/register_documents.h"
#include "client/reports/windows.h"
#include "client/tools/dbgrid.h"
#include "client/tools/filter.h"
#include "client/tools/column_layout.h"
#include "client/data/user_options.h"
#include "tests/client/basic/fixture.h"

#include <QAction>
#include <QChartView>
#include <QLabel>
#include <QBarSeries>
#include <QBarSet>
#include <QPieSeries>
#include <QTableWidget>

using namespace sylvar::client;
using namespace sylvar::client::reports;

namespace {

class ReportWindows : public sylvar::client::testing::BasicTest {
protected:
    void SetUp() override {
        BasicTest::SetUp();
        // Customer 1 has a credit sale of 2 × 10 = 20 on 12-05 and a return of 1 × 10 on 12-06, so
        // its net is 10. Customer 2 has one sale of 7.5 on 12-07. Customer 3 points at region 9,
        // which has no row, and has no documents.
        for (const char* sql : {
                 "insert into DQ (ID, MC) values (1, '华东')",
                 "insert into CK (ID, XH, MC) values (1, 1, '主仓')",
                 "insert into KH (ID, BH, MC, DQID) values (1, 'K001', '甲商贸', 1)",
                 "insert into KH (ID, BH, MC, DQID) values (2, 'K002', '乙商行', 1)",
                 "insert into KH (ID, BH, MC, DQID) values (3, 'K003', '丙无地区', 9)",
                 "insert into HPLB (ID, MC) values (1, '五金')",
                 "insert into HP (ID, BH, PM, DW, HPLBID) values (1, 'H1', '螺丝', '个', 1)",
                 "insert into XSKDZB (ID, DJBH, RQ, KHID, XSLX, JE) values (1, 'XD2612050001', #2026-12-05#, 1, 2, 20)",
                 "insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ, NSL, CBDJ) values (1, 1, #2026-12-05#, 1, 2, 10, 100, 6)",
                 "insert into XSKDZB (ID, DJBH, RQ, KHID, XSLX, JE) values (2, 'XD2612070001', #2026-12-07#, 2, 1, 7.5)",
                 "insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ, NSL, CBDJ) values (2, 1, #2026-12-07#, 1, 1, 7.5, 100, 6)",
                 "insert into XSTHZB (ID, DJBH, RQ, KHID, CKID, JE) values (1, 'XT2612060001', #2026-12-06#, 1, 1, 10)",
                 "insert into XSTH (ZBID, HH, RQ, HPID, SL, DJ, NSL, CBDJ) values (1, 1, #2026-12-06#, 1, 1, 10, 100, 6)",
             })
            exec(QString::fromUtf8(sql));
        // Report windows read their period from LastConditions when they open, so it has to be set
        // before any window is built.
        LastConditions() = december();
        RegisterDocumentWindows();
    }
    void TearDown() override {
        // These data sets belong to the TDataBb instance, not to the windows, so they are closed
        // here to keep one test's rows out of the next.
        for (const char* name : {"KhXsHz", "KhXsMx", "XsddQk", "XsMlNb", "XsMlNbMx", "YskMx", "YskZlfx"})
            TDataBb::Instance().DataSet(QString::fromLatin1(name)).Close();
        BasicTest::TearDown();
    }
    // The whole of December 2026 with no subject chosen.
    static Conditions december() {
        Conditions c;
        c.start = QDate(2026, 12, 1);
        c.end = QDate(2026, 12, 31);
        return c;
    }
};

// The summary keeps the detail it opened, to look at it before it closes.
class Summary : public TfrmComTjfx {
public:
    using TfrmComTjfx::TfrmComTjfx;
    // Optional check run on the detail while it is up.
    std::function<void(TfrmComMx&)> look;
    // Replaces the modal run of the detail: it is shown, handed to look and closed again, and 0 is
    // returned. look takes the dialog as a TfrmComMx.
    int ExecDetail(QDialog& detail) override {
        detail.show();
        if (look)
            look(static_cast<TfrmComMx&>(detail));
        detail.close();
        return 0;
    }
};

TEST_F(ReportWindows, TheSummaryShowsItsPeriodOpensTheDetailAndTakesANewPeriod) {
    Summary w(*findReport(QStringLiteral("frmBbKhXsHz")));
    w.show();
    ClientDataSet& ds = *w.MainDataSet;
    // Only customers 1 and 2 have December documents, so customer 3 gets no row.
    ASSERT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(w.labTj->text(), QStringLiteral("统计日期: 2026-12-01 至 2026-12-31"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("MC")).AsString(), QStringLiteral("甲商贸"));
    // 甲商贸's amount is its sale of 20 less its return of 10.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("JEA")).DisplayText(), QStringLiteral("10.00"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("cMC")).AsString(), QStringLiteral("甲商贸"));
    EXPECT_FALSE(ds.FieldByName(QStringLiteral("JEB")).Visible); // no tax on the documents
    EXPECT_TRUE(w.aMx->isEnabled());
    // The grid's print source starts its heading with the window's condition line and has one row
    // per grid row.
    EXPECT_EQ(w.PrintSourceOf(w.DBGrid1).heading.value(0), QStringLiteral("统计日期: 2026-12-01 至 2026-12-31"));
    EXPECT_EQ(w.PrintSourceOf(w.DBGrid1).rows.size(), 2);
    // The summary offers no adding or changing of rows.
    EXPECT_FALSE(w.aNew->isVisible());
    EXPECT_FALSE(w.aModify->isEnabled());

    // 明细资料 on the first row: the customer's lines over the same period.
    bool looked = false;
    w.look = [&](TfrmComMx& detail) {
        looked = true;
        EXPECT_EQ(detail.Period.subjectId, 1);
        EXPECT_EQ(detail.Period.start, QDate(2026, 12, 1));
        // Customer 1 has two lines in December: the sale and the return.
        EXPECT_EQ(detail.MainDataSet->RecordCount(), 2);
        // The single total is 20 less the returned 10.
        EXPECT_EQ(detail.ValueLabels(),
                  (QList<QPair<QString, QString>>{{QStringLiteral("销售金额合计:"), QStringLiteral("10.00")}}));
        EXPECT_EQ(detail.Label1->text(), QStringLiteral("客  户  销  售  明  细  表"));
        EXPECT_EQ(detail.Heading().value(1).second, QStringLiteral("甲商贸"));
        // the return is drawn red
        detail.MainDataSet->Last();
        EXPECT_EQ(detail.MainDataSet->FieldByName(QStringLiteral("LX")).AsString(), QStringLiteral("销售退货"));
        // The return sorts last, at row 1; the sale row has no colour of its own, so its QColor is
        // invalid.
        EXPECT_EQ(detail.DBGrid1->RowColour(1), QColor(Qt::red));
        EXPECT_FALSE(detail.DBGrid1->RowColour(0).isValid());
        ASSERT_NE(detail.aDj, nullptr);
        EXPECT_TRUE(detail.aDj->isEnabled());
    };
    // aMx opens the detail for the current row, the first, and ExecDetail runs look while the
    // detail is shown.
    w.aMx->trigger();
    EXPECT_TRUE(looked);

    // The chart: a pie of the amounts by customer, titled with the caption.
    w.aFxt->trigger();
    EXPECT_TRUE(w.pnlFxt->isVisible());
    auto* view = w.pnlFxt->findChild<QChartView*>(QStringLiteral("DBChart1"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->chart()->title(), QStringLiteral("客户销售汇总表"));
    auto* pie = qobject_cast<QPieSeries*>(view->chart()->series().value(0));
    ASSERT_NE(pie, nullptr);
    // One slice for each customer row.
    EXPECT_EQ(pie->count(), 2);
    // 打印 and 预览 take the chart while it shows.
    const PrintSource chart = w.PrintSourceOf(w.DBGrid1);
    EXPECT_EQ(chart.title, QStringLiteral("客户销售汇总表"));
    EXPECT_EQ(chart.heading, QStringList{QStringLiteral("统计日期: 2026-12-01 至 2026-12-31")});
    EXPECT_TRUE(chart.columns.isEmpty());
    EXPECT_FALSE(chart.picture.isNull());
    EXPECT_TRUE(PrintHtml(chart).contains(QLatin1String(PrintPictureUrl)));
    w.aFxt->trigger();
    // With the chart hidden, printing takes the grid's two rows again.
    EXPECT_EQ(w.PrintSourceOf(w.DBGrid1).rows.size(), 2);

    // The menu command again with another period: the same window, new rows.
    Conditions november = december();
    november.start = QDate(2026, 11, 1);
    november.end = QDate(2026, 11, 30);
    LastConditions() = november;
    // ConditionsChanged reads LastConditions again into the same window. ds still refers to its
    // main data set, which November leaves empty, so aMx has no row to open.
    w.ConditionsChanged();
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_EQ(w.labTj->text(), QStringLiteral("统计日期: 2026-11-01 至 2026-11-30"));
    EXPECT_FALSE(w.aMx->isEnabled());
}

TEST_F(ReportWindows, TheDetailOpensTheRowsDocumentAndAnEmptyOneTotalsZero) {
    Conditions c = december();
    c.subjectId = 1;
    {
        TfrmComMx w(*findReport(QStringLiteral("frmBbKhXsMx")), c);
        w.show();
        ASSERT_EQ(w.MainDataSet->RecordCount(), 2);
        w.MainDataSet->Last(); // the return
        QString shown;
        // The previous step is returned so it can be put back once aDj has run, leaving later code
        // with the normal step.
        const ShowDocumentStep before = SetShowDocumentStep([&](QDialog& document) { shown = document.objectName(); });
        w.aDj->trigger();
        SetShowDocumentStep(before);
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.value(0).text.toStdString();
        w.close();
    }
    c.subjectId = 3; // without a region: no line of its is a sales line
    TfrmComMx empty(*findReport(QStringLiteral("frmBbKhXsMx")), c);
    empty.show();
    EXPECT_EQ(empty.MainDataSet->RecordCount(), 0);
    // With no row, 查看单据 is disabled and the total still shows 0.00 rather than blank.
    EXPECT_FALSE(empty.aDj->isEnabled());
    EXPECT_EQ(empty.ValueLabels().value(0).second, QStringLiteral("0.00"));
}

// 查找 answered by the test: the filter the query window would build.
class Detail : public TfrmComMx {
public:
    using TfrmComMx::TfrmComMx;
    QString filter;
    // Never shows the query window: the test's filter is put in as its result and Accepted is
    // returned.
    int ExecQueryWindow(TfrmFilter& window) override {
        window.FilterText = filter;
        return QDialog::Accepted;
    }
};

TEST_F(ReportWindows, TheDetailsQueryTotalsWhatItFindsAndPrintsWhatItShows) {
    Conditions c = december();
    c.subjectId = 1;
    Detail w(*findReport(QStringLiteral("frmBbKhXsMx")), c);
    w.show();
    w.MainDataSet->Last();
    const PrintSource printed = w.PrintSourceOf();
    // RecNo counts from zero, so 1 is the last of the two rows. Building the print walked the rows
    // but left the cursor where it was.
    EXPECT_EQ(w.MainDataSet->RecNo(), 1); // the user stays on his row
    EXPECT_EQ(printed.title, QStringLiteral("客户销售明细表"));
    EXPECT_EQ(printed.heading.value(2), QStringLiteral("查看日期: 2026-12-01 至 2026-12-31"));
    ASSERT_EQ(printed.rows.size(), 2);
    // rowColours runs parallel to rows: invalid for the sale, red for the return, and the HTML
    // writes the red as a font colour.
    EXPECT_EQ(printed.rowColours, (QList<QColor>{QColor(), QColor(Qt::red)})); // the return prints red
    EXPECT_TRUE(PrintHtml(printed).contains(QStringLiteral("<font color=\"#ff0000\">")));
    // Each total prints as its label and value joined by a space.
    EXPECT_EQ(printed.totals, QStringList{QStringLiteral("销售金额合计: 10.00")});

    w.filter = QStringLiteral("LX = '销售退货'");
    w.aSearch->trigger();
    EXPECT_EQ(w.MainDataSet->RecordCount(), 1);
    // Only the return is found, and it counts as −10 in the total.
    EXPECT_EQ(w.ValueLabels().value(0).second, QStringLiteral("-10.00"));
    // 全部 drops the filter: both rows and the total of 10 come back.
    w.aAll->trigger();
    EXPECT_EQ(w.MainDataSet->RecordCount(), 2);
    EXPECT_EQ(w.ValueLabels().value(0).second, QStringLiteral("10.00"));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.value(0).text.toStdString();
}

// An order list colours each order by its state and opens the order; the
// year's margins draw bars per month and open a month's lines.
TEST_F(ReportWindows, TheOrderListColoursItsStatesAndTheYearOpensItsMonths) {
    // Order 1 is tied to sale 1 by DDID; it ordered 2 and the sale sold 2. Order 2 has ZT 1. Order
    // 3 is untouched.
    for (const char* sql : {
             "insert into XSDDZB (ID, DJBH, RQ, KHID, JE, ZT) values (1, 'XO2612020001', #2026-12-02#, 1, 20, 0)",
             "insert into XSDD (ZBID, HH, HPID, SL, DJ, NSL) values (1, 1, 1, 2, 10, 100)",
             "insert into XSDDZB (ID, DJBH, RQ, KHID, JE, ZT) values (2, 'XO2612030001', #2026-12-03#, 2, 50, 1)",
             "insert into XSDD (ZBID, HH, HPID, SL, DJ, NSL) values (2, 1, 1, 5, 10, 100)",
             "insert into XSDDZB (ID, DJBH, RQ, KHID, JE, ZT) values (3, 'XO2612040001', #2026-12-04#, 2, 10, 0)",
             "insert into XSDD (ZBID, HH, HPID, SL, DJ, NSL) values (3, 1, 1, 1, 10, 100)",
             "update XSKD set DDID = 1 where ZBID = 1",
         })
        exec(QString::fromUtf8(sql));
    Summary orders(*findReport(QStringLiteral("frmBbXsddQk")));
    orders.show();
    ASSERT_EQ(orders.MainDataSet->RecordCount(), 3);
    // Expected in row order: order 1 complete in blue, order 2 stopped in red, order 3 running
    // with no colour.
    const QStringList states = {QStringLiteral("执行完毕"), QStringLiteral("中止执行"), QStringLiteral("执行中")};
    const QList<QColor> colours = {QColor(Qt::blue), QColor(Qt::red), QColor()};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(orders.MainDataSet->DisplayTextAt(row, orders.MainDataSet->FieldByName(QStringLiteral("DDZT")).Index()),
                  states[row]);
        EXPECT_EQ(orders.DBGrid1->RowColour(row), colours[row]) << row;
    }
    EXPECT_FALSE(orders.aFxt->isVisible()); // no chart
    QString shown;
    // Records the document aMx opens instead of showing it; restored right after.
    const ShowDocumentStep before = SetShowDocumentStep([&](QDialog& document) { shown = document.objectName(); });
    orders.aMx->trigger(); // the first order
    SetShowDocumentStep(before);
    EXPECT_FALSE(shown.isEmpty());
    orders.close();

    // Only the year is set; this report reads no start or end date.
    Conditions year;
    year.year = 2026;
    LastConditions() = year;
    Summary months(*findReport(QStringLiteral("frmBbXsMlNb")));
    months.show();
    // One row per month of 2026.
    ASSERT_EQ(months.MainDataSet->RecordCount(), 12);
    EXPECT_EQ(months.labTj->text(), QStringLiteral("统计年份: 2026年"));
    months.aFxt->trigger();
    auto* bars = qobject_cast<QBarSeries*>(
        months.pnlFxt->findChild<QChartView*>(QStringLiteral("DBChart1"))->chart()->series().value(0));
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->count(), 3); // 销售金额, 销售成本, 销售毛利
    // Every bar set holds one value per month.
    EXPECT_EQ(bars->barSets().value(0)->count(), 12);
    months.aFxt->trigger();
    // The last row is December, whose detail spans the whole month.
    months.MainDataSet->Last(); // December
    bool looked = false;
    months.look = [&](TfrmComMx& detail) {
        looked = true;
        EXPECT_EQ(detail.Period.start, QDate(2026, 12, 1));
        EXPECT_EQ(detail.Period.end, QDate(2026, 12, 31));
        EXPECT_EQ(detail.Heading().value(0).second, QStringLiteral("2026年12月"));
        // December's lines: the two sales and the return.
        EXPECT_EQ(detail.MainDataSet->RecordCount(), 3);
    };
    months.aMx->trigger();
    EXPECT_TRUE(looked);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.value(0).text.toStdString();
}

// The receivable ledger shows each row's running balance and keeps it, with
// the opening and closing balances, while 查找 narrows the rows; the ageing
// titles its buckets by the bounds and sums them in 资料统计 and the chart.
class Ageing : public Summary {
public:
    using Summary::Summary;
    // The first row is the bucket titles; later rows are the values.
    QStringList shown; // 资料统计's rows, cells joined by "|"
    // Reads the sgTj table of the totals box without showing it; a missing cell gives an empty
    // string, a missing table gives no rows, and Accepted is returned.
    int ExecTotals(QDialog& box) override {
        auto* table = box.findChild<QTableWidget*>(QStringLiteral("sgTj"));
        for (int r = 0; table && r < table->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->columnCount(); ++c)
                cells.append(table->item(r, c) ? table->item(r, c)->text() : QString());
            shown.append(cells.join(u'|'));
        }
        return QDialog::Accepted;
    }
};

TEST_F(ReportWindows, TheLedgerKeepsItsBalancesAndTheAgeingItsBuckets) {
    // The ID −1 sales row, with no number and no date, holds customer 1's opening 500. The receipt
    // of 20 on 12-10 is tied to sale 1, whose received amount becomes 20.
    for (const char* sql : {
             "insert into XSKDZB (ID, DJBH, KHID, XSLX, JE, YSJE) values (-1, '', 1, 2, 500, 0)",
             "insert into XSSKZB (ID, DJBH, RQ, KHID, JE) values (1, 'XS2612100001', #2026-12-10#, 1, 20)",
             "insert into XSSK (ZBID, HH, DDID, JE) values (1, 1, 1, 20)",
             "update XSKDZB set YSJE = 20 where ID = 1",
         })
        exec(QString::fromUtf8(sql));
    Conditions c = december();
    c.subjectId = 1;
    Detail ledger(*findReport(QStringLiteral("frmBbYskMx")), c);
    ledger.show();
    // 12-05 credit sale 20, 12-06 return 10, 12-10 money 20, after the opening 500
    ASSERT_EQ(ledger.MainDataSet->RecordCount(), 3);
    // Balances run 500 + 20 = 520 after the sale, 510 after the return and 490 after the receipt.
    const int balance = ledger.MainDataSet->FieldByName(QStringLiteral("JYJE")).Index();
    EXPECT_EQ(ledger.MainDataSet->DisplayTextAt(0, balance), QStringLiteral("520.00"));
    EXPECT_EQ(ledger.MainDataSet->DisplayTextAt(2, balance), QStringLiteral("490.00"));
    // Money received, 30, is the return of 10 plus the receipt of 20, and the closing balance is
    // 500 + 20 − 30 = 490.
    const QList<QPair<QString, QString>> labels = {{QStringLiteral("期初余额:"), QStringLiteral("500.00")},
                                                   {QStringLiteral("应收金额:"), QStringLiteral("20.00")},
                                                   {QStringLiteral("收款金额:"), QStringLiteral("30.00")},
                                                   {QStringLiteral("期末余额:"), QStringLiteral("490.00")}};
    EXPECT_EQ(ledger.ValueLabels(), labels);
    ledger.filter = QStringLiteral("LX = '销售收款'");
    ledger.aSearch->trigger();
    ASSERT_EQ(ledger.MainDataSet->RecordCount(), 1);
    // After 查找 the one receipt row keeps the 490 worked out over all three rows, not a balance
    // over the found row alone.
    EXPECT_EQ(ledger.MainDataSet->DisplayTextAt(0, balance), QStringLiteral("490.00"));
    EXPECT_EQ(ledger.ValueLabels().value(0).second, QStringLiteral("500.00"));
    // No sale is among the found rows, so the receivable is 0 while the opening and closing
    // balances stay.
    EXPECT_EQ(ledger.ValueLabels().value(1).second, QStringLiteral("0.00"));
    EXPECT_EQ(ledger.ValueLabels().value(3).second, QStringLiteral("490.00"));
    EXPECT_EQ(ledger.PrintSourceOf().rows.value(0).last(), QStringLiteral("490.00"));
    ledger.close();

    Conditions cutOff;
    cutOff.date = QDate(2026, 12, 31);
    // Seven bounds give eight buckets, 1 to 10 days up to more than 365 days; 总计 comes after them,
    // nine cells in all.
    cutOff.buckets = {10, 20, 30, 45, 60, 90, 365};
    LastConditions() = cutOff;
    Ageing ageing(*findReport(QStringLiteral("frmBbYskZlfx")));
    ageing.show();
    // Only customer 1 has any receivable.
    ASSERT_EQ(ageing.MainDataSet->RecordCount(), 1);
    QStringList titles;
    for (const GridColumn& column : ageing.DBGrid1->Columns())
        titles.append(column.FieldName + u'=' + column.Title);
    EXPECT_TRUE(titles.contains(QStringLiteral("TS1=1至10天"))) << titles.join(u' ').toStdString();
    EXPECT_EQ(ageing.DBGrid1->Tag, 1); // titles of the day: no column layout kept
    // The totals box gives three rows: the titles, then two value rows.
    ageing.aTotal->trigger();
    ASSERT_EQ(ageing.shown.size(), 3);
    EXPECT_TRUE(ageing.shown[0].startsWith(QStringLiteral("1至10天|11至20天|")));
    EXPECT_TRUE(ageing.shown[0].endsWith(QStringLiteral("365天以上|总计")));
    // 12-05's 20 settled, the opening 500 oldest: 27 days is in 21至30天
    EXPECT_EQ(ageing.shown[1], QStringLiteral("0.00|0.00|0.00|0.00|0.00|0.00|0.00|500.00|500.00"));
    // The third row has 100.00 in the same two cells as the 500.
    EXPECT_EQ(ageing.shown[2], QStringLiteral("0.00|0.00|0.00|0.00|0.00|0.00|0.00|100.00|100.00"));
    ageing.aFxt->trigger();
    auto* pie = qobject_cast<QPieSeries*>(
        ageing.pnlFxt->findChild<QChartView*>(QStringLiteral("DBChart1"))->chart()->series().value(0));
    ASSERT_NE(pie, nullptr);
    // A single slice, for the only bucket holding an amount.
    EXPECT_EQ(pie->count(), 1);
    EXPECT_TRUE(pie->slices().value(0)->label().startsWith(QStringLiteral("365天以上")));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.value(0).text.toStdString();
}

TEST_F(ReportWindows, TheDetailFollowsTheGroupsRightsAndKeepsTheUsersColumns) {
    // 打印 and 查看单据 withheld; a row naming the window's own column settings changes nothing.
    for (const char* action : {"aPrint", "aDj", "aSetColumn"})
        exec(QStringLiteral("insert into AppGroupAction (gName, mName, aName, fName) values ('业务组', 'mnuBbKhXsMx', "
                            "'%1', 'frmBbKhXsMx')")
                 .arg(QLatin1String(action)));
    // The user's options are put back at the end, so the Save setting does not leak into later
    // tests.
    const UserOptions saved = CurrentUserOptions();
    CurrentUserOptions().columnLayout = UserOptions::LayoutSaving::Save;
    Conditions c = december();
    c.subjectId = 1;
    // Where the grid's column files for this window and grid are written: .int when the window
    // first shows, .cur when it closes.
    const QString base = ColumnFileBase(7, QStringLiteral("frmBbKhXsMx"), QStringLiteral("DBGrid1"));
    {
        TfrmComMx w(*findReport(QStringLiteral("frmBbKhXsMx")), c);
        w.show();
        ASSERT_EQ(w.MainDataSet->RecordCount(), 2);
        EXPECT_FALSE(w.aPrint->isEnabled());
        // The preview action takes its state from 打印, which is withheld.
        EXPECT_FALSE(w.aPreview->isEnabled()); // follows 打印
        EXPECT_FALSE(w.aDj->isEnabled());
        EXPECT_TRUE(w.aSetColumn->isEnabled());
        EXPECT_EQ(w.DBGrid1->Columns()[0].TitleAlignment, Qt::AlignCenter);
        EXPECT_TRUE(QFile::exists(base + ".int"));
        // A width changed by the user, to be written to the .cur file on close.
        w.DBGrid1->Columns()[0].Width = 33;
        w.close();
    }
    // If the file cannot be read, value_or gives an empty list and value(0) a default column, so
    // the check fails instead of crashing.
    EXPECT_EQ(ParseColumnsText(ReadTextFile(base + ".cur")).value_or(QList<GridColumn>{}).value(0).Width, 33);
    TfrmComMx again(*findReport(QStringLiteral("frmBbKhXsMx")), c);
    again.show();
    // A new window picks up the saved width from the .cur file.
    EXPECT_EQ(again.DBGrid1->Columns()[0].Width, 33);
    again.close();
    CurrentUserOptions() = saved;
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.value(0).text.toStdString();
}

} // namespace
