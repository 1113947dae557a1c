// The stock ledgers as their windows and the command line compute them, for
// one warehouse and for all: an opening stock of 10 at 5.00, a receipt of 10
// at 6.00, a sale of 4 priced above its cost 5.50, a transfer of 2 to the
// second warehouse and a stock count of −1, all in one month.
#include "client/reports/definitions.h"
#include "tests/server/test_server.h"

#include <gtest/gtest.h>

using namespace sylvar;
using namespace sylvar::client::reports;

namespace {

class StockLedgers : public ::testing::Test {
protected:
    void SetUp() override {
        c = server.connect();
        for (const char* sql : {
                 "insert into CK (ID, XH, MC) values (1, 1, '一号仓')",
                 "insert into CK (ID, XH, MC) values (2, 2, '二号仓')",
                 "insert into HP (ID, BH, PM, DW, QCJQJ) values (1, 'LS', '螺丝', '个', 5)",
                 "insert into HP (ID, BH, PM, DW, QCJQJ) values (2, 'LM', '螺母', '个', 1)",
                 "insert into HPKC (CKID, HPID, QCS, JCS) values (1, 1, 10, 13)",
                 "insert into HPKC (CKID, HPID, QCS, JCS) values (2, 1, 0, 2)",
                 "insert into HPKC (CKID, HPID, QCS, JCS) values (1, 2, 0, 0)", // never moved: not listed
                 "insert into GYS (ID, BH, MC) values (1, 'G1', '大华厂')",
                 "insert into KH (ID, BH, MC) values (1, 'K1', '甲商贸')",
                 "insert into CGSHZB (ID, DJBH, RQ, GYSID, CGLX, JE, CKID) values (1, 'CS1', #2026-12-05#, 1, 2, 60, 1)",
                 "insert into CGSH (ZBID, HH, RQ, HPID, SL, DJ, NSL, CKID) values (1, 1, #2026-12-05#, 1, 10, 6, 100, 1)",
                 "insert into XSKDZB (ID, DJBH, RQ, KHID, XSLX, JE, CKID) values (1, 'XD1', #2026-12-06#, 1, 1, 48, 1)",
                 "insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ, NSL, CBDJ, CKID) values "
                 "(1, 1, #2026-12-06#, 1, 4, 12, 100, 5.5, 1)",
                 "insert into CKDBZB (ID, DJBH, RQ, DCCID, DRCID) values (1, 'DB1', #2026-12-07#, 1, 2)",
                 "insert into CKDB (ZBID, HH, RQ, HPID, SL, DJ, DCCID, DRCID) values (1, 1, #2026-12-07#, 1, 2, 5.5, 1, 2)",
                 "insert into KCPDZB (ID, DJBH, RQ, CKID) values (1, 'PD1', #2026-12-08#, 1)",
                 "insert into KCPD (ZBID, HH, RQ, HPID, SL, DJ, CKID) values (1, 1, #2026-12-08#, 1, -1, 5.5, 1)",
             })
            c->call(wire::ExecuteRequest{QStringLiteral("pTmp"), QString::fromUtf8(sql), {}});
    }

    ReportResult run(const char* window, qint64 warehouse, qint64 goods = 0) {
        Conditions k;
        k.start = QDate(2026, 12, 1);
        k.end = QDate(2026, 12, 31);
        k.warehouse = warehouse;
        k.subjectId = goods;
        return runReport(*findReport(QString::fromLatin1(window)), k, queryOver(*c));
    }
    static QStringList figures(const ReportResult& r, const QStringList& fields) {
        QStringList out;
        for (const QVariantList& row : r.rows.rows) {
            QStringList values;
            for (const QString& f : fields)
                values.append(QString::number(row.value(r.rows.columns.indexOf(f)).toDouble(), 'f', 2));
            out.append(values.join(u'|'));
        }
        return out;
    }

    sylvar::testing::TestServer server;
    std::unique_ptr<wire::Connection> c;
};

// Sales issue at their cost; a stock count's loss lowers what came in; with
// all warehouses a transfer counts as received and as issued.
TEST_F(StockLedgers, TheSummaryTakesTheOpeningStockAndTheMonthsMovements) {
    const QStringList fields = {"SLA", "JEA", "SLB", "JEB", "SLC", "JEC", "SLD", "JED"};
    const struct {
        qint64 warehouse;
        QString heading;
        QString row;
    } cases[] = {
        {1, QStringLiteral("一号仓"), QStringLiteral("10.00|50.00|9.00|54.50|6.00|33.00|13.00|71.50")},
        {0, QStringLiteral("全部仓库"), QStringLiteral("10.00|50.00|11.00|65.50|6.00|33.00|15.00|82.50")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.warehouse);
        const ReportResult r = run("frmBbCkkcHz", k.warehouse);
        EXPECT_EQ(figures(r, fields), QStringList{k.row});
        EXPECT_EQ(r.heading.value(0).second, k.heading);
    }
}

// The detail's running balance walks from the opening figures to the closing ones.
TEST_F(StockLedgers, TheDetailRunsToTheClosingFigures) {
    const ReportResult r = run("frmBbCkkcMx", 1, 1);
    EXPECT_EQ(figures(r, {"SLA", "JEA", "SLB", "JEB", "JYSL", "JYJE"}),
              (QStringList{"10.00|60.00|0.00|0.00|20.00|110.00", "0.00|0.00|4.00|22.00|16.00|88.00",
                           "0.00|0.00|2.00|11.00|14.00|77.00", "-1.00|-5.50|0.00|0.00|13.00|71.50"}));
    const QList<QPair<QString, QString>> labels = {
        {QStringLiteral("期初数量:"), QStringLiteral("10.00")},   {QStringLiteral("期初金额:"), QStringLiteral("50.00")},
        {QStringLiteral("收入数量:"), QStringLiteral("9")},    {QStringLiteral("收入金额:"), QStringLiteral("54.50")},
        {QStringLiteral("发出数量:"), QStringLiteral("6")},    {QStringLiteral("发出金额:"), QStringLiteral("33.00")},
        {QStringLiteral("期末数量:"), QStringLiteral("13.00")},   {QStringLiteral("期末金额:"), QStringLiteral("71.50")}};
    EXPECT_EQ(r.labels, labels);
    // An empty cell for 0 in the stock ledgers.
    EXPECT_EQ(displayText(*findReport(QStringLiteral("frmBbCkkcMx"))->data().field(QStringLiteral("SLB")), 0.0),
              QString());

    // A good that never moved there: opening 0, no rows.
    const ReportResult idle = run("frmBbCkkcMx", 2, 2);
    EXPECT_TRUE(idle.rows.rows.isEmpty());
    EXPECT_EQ(idle.labels.value(0).second, QStringLiteral("0.00"));
}

} // namespace
