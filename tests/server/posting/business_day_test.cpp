#include "fixture.h"

namespace sylvar::server::testing {
namespace {

// A document as the client holds it: the header and its lines.
struct Document {
    const char* header;
    const char* lines;
    Row head;
    QList<Row> rows;
};

class BusinessDayTest : public PostingTest {
protected:
    QList<Document> day;

    void post(Document d) {
        QList<RowChange> lines;
        for (const Row& r : d.rows)
            lines.append(ins(r));
        save(d.header, ins(d.head), d.lines, lines);
        day.append(std::move(d));
    }
    // Deletes a document of the day the client's way, lines first.
    void removeDocument(int index) {
        const Document d = day.takeAt(index);
        remove(d.header, d.head, d.lines, d.rows);
    }
    static Row goodsLine(int header, int hh, int good, double quantity, double price, int warehouse) {
        return {{"ZBID", header}, {"HH", hh}, {"HPID", good}, {"SL", quantity}, {"DJ", price}, {"CKID", warehouse}};
    }
    static Row settles(int header, int hh, int document, double amount) {
        return {{"ZBID", header}, {"HH", hh}, {"DDID", document}, {"JE", amount}};
    }

    void expectStock(double g1w1, double g1w2, double g2w1, double g2w2) {
        EXPECT_EQ(stock(1, 1), g1w1);
        EXPECT_EQ(stock(1, 2), g1w2);
        EXPECT_EQ(stock(2, 1), g2w1);
        EXPECT_EQ(stock(2, 2), g2w2);
    }
    // supplier 1, customers 1 and 2 (balance, advance), accounts 1 and 2
    void expectBalances(double s1, double s1Advance, double c1, double c1Advance, double c2, double a1, double a2) {
        EXPECT_EQ(column("GYS", "QMJE", 1), s1);
        EXPECT_EQ(column("GYS", "YXJE", 1), s1Advance);
        EXPECT_EQ(column("KH", "QMJE", 1), c1);
        EXPECT_EQ(column("KH", "YXJE", 1), c1Advance);
        EXPECT_EQ(column("KH", "QMJE", 2), c2);
        EXPECT_EQ(column("KH", "YXJE", 2), 0);
        EXPECT_EQ(accountBalance(1), a1);
        EXPECT_EQ(accountBalance(2), a2);
    }
};

TEST_F(BusinessDayTest, MixedDayThenChangesThenEverythingDeletedAgain) {
    // ---- opening figures, entered through the master-data providers
    good(1, 5, 5);
    good(2, 2, 2);
    sql(QStringLiteral("INSERT INTO DQ (ID, MC) VALUES (1, '华东')"));
    apply("pCk", {ins({{"ID", 1}, {"XH", 1}, {"MC", "一号仓"}}), ins({{"ID", 2}, {"XH", 2}, {"MC", "二号仓"}})});
    sql(QStringLiteral("UPDATE HPKC SET JCS = 20 WHERE HPID = 1 AND CKID = 1"));
    sql(QStringLiteral("UPDATE HPKC SET JCS = 50 WHERE HPID = 2 AND CKID = 1"));
    sql(QStringLiteral("UPDATE HPKC SET JCS = 10 WHERE HPID = 2 AND CKID = 2"));
    apply("pGys", {ins({{"ID", 1}, {"BH", "G1"}, {"QCJE", 1000.0}})});
    apply("pKh", {ins({{"ID", 1}, {"BH", "K1"}, {"DQID", 1}, {"QCJE", 500.0}}),
                  ins({{"ID", 2}, {"BH", "K2"}, {"DQID", 1}, {"QCJE", 0.0}})});
    apply("pZh", {ins({{"ID", 1}, {"MC", "现金"}, {"QCJE", 10000.0}}), ins({{"ID", 2}, {"MC", "银行"}, {"QCJE", 20000.0}})});
    expectStock(20, 0, 50, 10);
    expectBalances(1000, 0, 500, 0, 0, 10000, 20000);

    // ---- the day
    // 0: credit receipt into W1: G1 20 @ 6, G2 30 @ 6
    //    G1: (R(20 × 5) + 120) / 40 = 5.5; G2: (R(60 × 2) + 180) / 90 = 3.333; S1 +300
    post({"pCgshzb", "pCgsh", {{"ID", 1}, {"GYSID", 1}, {"CKID", 1}, {"CGLX", 2}, {"ZHID", 1}, {"JE", 300.0}},
          {goodsLine(1, 1, 1, 20, 6, 1), goodsLine(1, 2, 2, 30, 6, 1)}});
    // 1: cash receipt into W2 from A1: G1 10 @ 10; G1: (R(40 × 5.5) + 100) / 50 = 6.4; A1 −100
    post({"pCgshzb", "pCgsh", {{"ID", 2}, {"GYSID", 1}, {"CKID", 2}, {"CGLX", 1}, {"ZHID", 1}, {"JE", 100.0}},
          {goodsLine(2, 1, 1, 10, 10, 2)}});
    EXPECT_EQ(cost(1), 6.4);
    EXPECT_EQ(cost(2), 3.333);
    // 2: credit delivery to C1 from W1: G1 15 @ 40, G2 20 @ 10; C1 +800
    post({"pXskdzb", "pXskd", {{"ID", 1}, {"KHID", 1}, {"CKID", 1}, {"XSLX", 2}, {"ZHID", 1}, {"JE", 800.0}},
          {goodsLine(1, 1, 1, 15, 40, 1), goodsLine(1, 2, 2, 20, 10, 1)}});
    // 3: credit delivery to C2 from W1: G2 25 @ 10; C2 +250
    post({"pXskdzb", "pXskd", {{"ID", 2}, {"KHID", 2}, {"CKID", 1}, {"XSLX", 2}, {"ZHID", 1}, {"JE", 250.0}},
          {goodsLine(2, 1, 2, 25, 10, 1)}});
    // 4: C1 returns G1 2 into W1, credited to the advance: C1 advance +80
    post({"pXsthzb", "pXsth", {{"ID", 1}, {"KHID", 1}, {"CKID", 1}, {"THLX", 2}, {"ZHID", 1}, {"JE", 80.0}},
          {goodsLine(1, 1, 1, 2, 40, 1)}});
    // 5: G2 10 returned to S1 from W1, refunded into A1: A1 +60
    post({"pCgthzb", "pCgth", {{"ID", 1}, {"GYSID", 1}, {"CKID", 1}, {"THLX", 1}, {"ZHID", 1}, {"JE", 60.0}},
          {goodsLine(1, 1, 2, 10, 6, 1)}});
    // 6: 1200 paid to S1 from A2 settling receipt 1 (300) and the opening payable (800): 100 to the advance
    post({"pCgfkzb", "pCgfk",
          {{"ID", 1}, {"GYSID", 1}, {"ZHID", 2}, {"JE", 1200.0}, {"JEB", 100.0}, {"SYJY", false}},
          {settles(1, 1, 1, 300), settles(1, 2, -1, 800)}});
    // 7: 1000 received from C1 into A2 using its advance of 80, settling delivery 1 (800) and the opening 280
    post({"pXsskzb", "pXssk", {{"ID", 1}, {"KHID", 1}, {"ZHID", 2}, {"JE", 1000.0}, {"JEB", -80.0}, {"SYJY", true}},
          {settles(1, 1, 1, 800), settles(1, 2, -1, 280)}});
    // 8: 100 received from C2 into A1 for delivery 2
    post({"pXsskzb", "pXssk", {{"ID", 2}, {"KHID", 2}, {"ZHID", 1}, {"JE", 100.0}, {"JEB", 0.0}, {"SYJY", false}},
          {settles(2, 1, 2, 100)}});
    // 9: G2 5 transferred from W1 to W2
    post({"pCkdbzb", "pCkdb", {{"ID", 1}, {"DCCID", 1}, {"DRCID", 2}},
          {{{"ZBID", 1}, {"HH", 1}, {"HPID", 2}, {"SL", 5.0}, {"DCCID", 1}, {"DRCID", 2}}}});
    // 10: count of W2 finds G1 short by 1
    post({"pKcpdzb", "pKcpd", {{"ID", 1}, {"CKID", 2}}, {goodsLine(1, 1, 1, -1, 6.4, 2)}});
    // 11: expense of 200 from A1
    post({"pFykzzb", "pFykz", {{"ID", 1}, {"ZHID", 1}, {"JE", 200.0}},
          {{{"ZBID", 1}, {"HH", 1}, {"SRZCLBID", 1}, {"ZY", "运费"}, {"JE", 200.0}}}});
    // 12: 500 moved from A1 to A2
    post({"pYhckqk", "", {{"ID", 1}, {"ZCZHID", 1}, {"ZRZHID", 2}, {"JE", 500.0}}, {}});
    // 13: G1 5 issued from W1
    post({"pLlzb", "pLl", {{"ID", 1}, {"CKID", 1}}, {goodsLine(1, 1, 1, 5, 6.4, 1)}});
    // 14: G2 10 @ 4 finished into W1; G2 stock 20 + 15 = 35: (R(35 × 3.333) + 40) / 45 = 156.655 / 45 = 3.481
    post({"pCpjczb", "pCpjc", {{"ID", 1}, {"CKID", 1}}, {goodsLine(1, 1, 2, 10, 4, 1)}});

    // G1 W1: 20 + 20 − 15 + 2 − 5 = 22; G1 W2: 10 − 1 = 9
    // G2 W1: 50 + 30 − 20 − 25 − 10 − 5 + 10 = 30; G2 W2: 10 + 5 = 15
    expectStock(22, 9, 30, 15);
    EXPECT_EQ(cost(1), 6.4);
    EXPECT_EQ(cost(2), 3.481);
    // S1: 1000 + 300 − 1100 = 200, advance 100; C1: 500 + 800 − 1080 = 220, advance 80 − 80 = 0; C2: 250 − 100
    // A1: 10000 − 100 + 60 + 100 − 200 − 500 = 9360; A2: 20000 − 1200 + 1000 + 500 = 20300
    expectBalances(200, 100, 220, 0, 150, 9360, 20300);
    EXPECT_EQ(column("CGSHZB", "YFJE", 1), 300);
    EXPECT_EQ(column("CGSHZB", "YFJE", -1), 800);
    EXPECT_EQ(column("XSKDZB", "YSJE", 1), 800);
    EXPECT_EQ(column("XSKDZB", "YSJE", -1), 280);
    EXPECT_EQ(column("XSKDZB", "YSJE", 2), 100);

    // ---- changes
    // receipt 1: G1 price 6 → 7, total 300 → 320 (S1 +20)
    //   leave 20 @ 6 from stock 31 at 6.4: (R(31 × 6.4) − 120) / 11 = 78.4 / 11 = 7.127
    //   enter 20 @ 7 into stock 11: (R(11 × 7.127) + 140) / 31 = 218.397 / 31 = 7.045; JJ 10 → 7
    {
        Document& d = day[0];
        save(d.header, mod(d.head, {{"JE", 320.0}}), d.lines, {mod(d.rows[0], {{"DJ", 7.0}})});
        d.head = merged(d.head, {{"JE", 320.0}});
        d.rows[0] = merged(d.rows[0], {{"DJ", 7.0}});
    }
    EXPECT_EQ(cost(1), 7.045);
    EXPECT_EQ(rows(QStringLiteral("SELECT JJ, JJJ FROM HP WHERE ID = 1"), QStringLiteral("/")),
              QStringLiteral("7/10"));
    // delivery 1 moves to W2, loses its G2 line and G1 drops to 12: total 800 → 480 (C1 −320)
    //   header: G1 15 and G2 20 back into W1, out of W2; then the G2 line comes back into W2,
    //   the G1 line takes 15 back and 12 out of W2
    {
        Document& d = day[2];
        save(d.header, mod(d.head, {{"CKID", 2}, {"JE", 480.0}}), d.lines,
             {del(d.rows[1]), mod(d.rows[0], {{"CKID", 2}, {"SL", 12.0}})});
        d.head = merged(d.head, {{"CKID", 2}, {"JE", 480.0}});
        d.rows = {merged(d.rows[0], {{"CKID", 2}, {"SL", 12.0}})};
    }
    // the receipt from C2 deleted: delivery 2 unsettled, C2 +100, A1 −100
    removeDocument(8);
    // C1's return deleted: G1 2 leaves W1 again, C1 advance −80
    removeDocument(4);
    // the finished goods deleted: leave 10 @ 4 from stock 50 + 15 at 3.481:
    //   (R(65 × 3.481) − 40) / 55 = 186.265 / 55 = 3.387
    removeDocument(day.size() - 1);

    // G1 W1: 22 + 15 − 2 = 35; G1 W2: 9 − 12 = −3; G2 W1: 30 + 20 − 10 = 40; G2 W2: 15
    expectStock(35, -3, 40, 15);
    EXPECT_EQ(cost(1), 7.045);
    EXPECT_EQ(cost(2), 3.387);
    // S1: 200 + 20; C1: 220 − 320 = −100, advance −80; C2: 150 + 100; A1: 9360 − 100
    expectBalances(220, 100, -100, -80, 250, 9260, 20300);
    EXPECT_EQ(column("XSKDZB", "YSJE", 1), 800);
    EXPECT_EQ(column("XSKDZB", "YSJE", 2), 0);

    // ---- everything deleted again, newest first, lines before headers
    while (!day.isEmpty())
        removeDocument(day.size() - 1);
    expectStock(20, 0, 50, 10);
    expectBalances(1000, 0, 500, 0, 0, 10000, 20000);
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, JE, YFJE FROM CGSHZB ORDER BY ID")),
              QStringLiteral("-1:1000:0"));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, JE, YSJE FROM XSKDZB ORDER BY ID")),
              QStringLiteral("-2:0:0,-1:500:0"));
    for (const char* table : {"CGSH", "XSKD", "XSTH", "CGTH", "CGFK", "XSSK", "CKDB", "KCPD", "FYKZ", "LL", "CPJC"})
        EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), 0) << table;
}

} // namespace
} // namespace sylvar::server::testing
