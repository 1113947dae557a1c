// The customer sales pair in its windows over a real server: the summary
// with its condition line, detail and chart, a new period in the open
// window, and the detail with its heading, rounded lines, red return, value
// label and the document of a row.
#include "client/documents/dispatcher.h"
#include "client/documents/register_documents.h"
#include "client/reports/windows.h"
#include "client/tools/dbgrid.h"
#include "client/tools/filter.h"
#include "tests/client/data/fixture.h"

#include <QAction>
#include <QChartView>
#include <QLabel>
#include <QPieSeries>

using namespace sylvar::client;
using namespace sylvar::client::reports;

namespace {

class ReportWindows : public sylvar::client::testing::ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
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
        LastConditions() = december();
        RegisterDocumentWindows();
    }
    void TearDown() override {
        for (const char* name : {"KhXsHz", "KhXsMx"})
            TDataBb::Instance().DataSet(QString::fromLatin1(name)).Close();
        ClientTest::TearDown();
    }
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
    std::function<void(TfrmComMx&)> look;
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
    ASSERT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(w.labTj->text(), QStringLiteral("统计日期: 2026-12-01 至 2026-12-31"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("MC")).AsString(), QStringLiteral("甲商贸"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("JEA")).DisplayText(), QStringLiteral("10.00"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("cMC")).AsString(), QStringLiteral("甲商贸"));
    EXPECT_FALSE(ds.FieldByName(QStringLiteral("JEB")).Visible); // no tax on the documents
    EXPECT_TRUE(w.aMx->isEnabled());
    EXPECT_EQ(w.PrintSourceOf(w.DBGrid1).heading.value(0), QStringLiteral("统计日期: 2026-12-01 至 2026-12-31"));
    EXPECT_EQ(w.PrintSourceOf(w.DBGrid1).rows.size(), 2);
    EXPECT_FALSE(w.aNew->isVisible());
    EXPECT_FALSE(w.aModify->isEnabled());

    // 明细资料 on the first row: the customer's lines over the same period.
    bool looked = false;
    w.look = [&](TfrmComMx& detail) {
        looked = true;
        EXPECT_EQ(detail.Period.subjectId, 1);
        EXPECT_EQ(detail.Period.start, QDate(2026, 12, 1));
        EXPECT_EQ(detail.MainDataSet->RecordCount(), 2);
        EXPECT_EQ(detail.ValueLabels(),
                  (QList<QPair<QString, QString>>{{QStringLiteral("销售金额合计:"), QStringLiteral("10.00")}}));
        EXPECT_EQ(detail.Label1->text(), QStringLiteral("客  户  销  售  明  细  表"));
        EXPECT_EQ(detail.Heading().value(1).second, QStringLiteral("甲商贸"));
        // the return is drawn red
        detail.MainDataSet->Last();
        EXPECT_EQ(detail.MainDataSet->FieldByName(QStringLiteral("LX")).AsString(), QStringLiteral("销售退货"));
        EXPECT_EQ(detail.DBGrid1->RowColour(1), QColor(Qt::red));
        EXPECT_FALSE(detail.DBGrid1->RowColour(0).isValid());
        ASSERT_NE(detail.aDj, nullptr);
        EXPECT_TRUE(detail.aDj->isEnabled());
    };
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
    EXPECT_EQ(pie->count(), 2);
    w.aFxt->trigger();

    // The menu command again with another period: the same window, new rows.
    Conditions november = december();
    november.start = QDate(2026, 11, 1);
    november.end = QDate(2026, 11, 30);
    LastConditions() = november;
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
    EXPECT_FALSE(empty.aDj->isEnabled());
    EXPECT_EQ(empty.ValueLabels().value(0).second, QStringLiteral("0.00"));
}

// 查找 answered by the test: the filter the query window would build.
class Detail : public TfrmComMx {
public:
    using TfrmComMx::TfrmComMx;
    QString filter;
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
    const PrintSource printed = w.PrintSourceOf();
    EXPECT_EQ(printed.title, QStringLiteral("客户销售明细表"));
    EXPECT_EQ(printed.heading.value(2), QStringLiteral("查看日期: 2026-12-01 至 2026-12-31"));
    ASSERT_EQ(printed.rows.size(), 2);
    EXPECT_EQ(printed.totals, QStringList{QStringLiteral("销售金额合计: 10.00")});

    w.filter = QStringLiteral("LX = '销售退货'");
    w.aSearch->trigger();
    EXPECT_EQ(w.MainDataSet->RecordCount(), 1);
    EXPECT_EQ(w.ValueLabels().value(0).second, QStringLiteral("-10.00"));
    w.aAll->trigger();
    EXPECT_EQ(w.MainDataSet->RecordCount(), 2);
    EXPECT_EQ(w.ValueLabels().value(0).second, QStringLiteral("10.00"));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.value(0).text.toStdString();
}

} // namespace
