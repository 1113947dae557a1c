#include "posting/fixture.h"

#include "server/check.h"

using namespace sylvar;
using namespace sylvar::server;
using namespace sylvar::server::testing;

namespace {

const QDate kDay(2025, 1, 1);

// A small company saved through the posting rules as the client saves it,
// with the amounts that make a loose or a naive check go wrong: line amounts
// just below a half cent in binary that the window rounds up (1.005, 2.675),
// a negative count, give-backs of 0.1 + 0.2, many small amounts added in
// another order, opening balances that all carry one number, and one number
// in two tables.
class ConsistencyCheck : public PostingTest {
protected:
    void SetUp() override {
        sql(QStringLiteral("INSERT INTO HP (ID, BH) VALUES (1, 'H1')"));
        apply("pDq", {ins({{"ID", 1}, {"MC", "华东"}})});
        apply("pCk", {ins({{"ID", 1}, {"XH", 1}, {"MC", "一号仓"}}), ins({{"ID", 2}, {"XH", 2}, {"MC", "二号仓"}})});
        sql(QStringLiteral("UPDATE HPKC SET QCS = 5, JCS = 5 WHERE CKID = 1"));
        apply("pZh", {ins({{"ID", 1}, {"MC", "现金"}, {"QCJE", 1000.0}}), ins({{"ID", 2}, {"MC", "银行"}, {"QCJE", 0.0}})});
        apply("pKh", {ins({{"ID", 1}, {"BH", "K1"}, {"DQID", 1}, {"QCJE", 200.0}}),
                      ins({{"ID", 2}, {"BH", "K2"}, {"DQID", 1}, {"QCJE", 36069.07}})});
        apply("pGys", {ins({{"ID", 1}, {"BH", "G1"}, {"QCJE", 50.0}}), ins({{"ID", 2}, {"BH", "G2"}, {"QCJE", 0.0}})});
        ASSERT_EQ(scalar(QStringLiteral("SELECT count(*) FROM CGSHZB WHERE DJBH = '期初应付'")).toInt(), 2);

        const auto head = [](int id, const QString& number, Row more) {
            more.insert(Row{{"ID", id}, {"DJBH", number}, {"RQ", kDay}});
            return ins(std::move(more));
        };
        const auto line = [](int zbid, int hh, Row more) {
            more.insert(Row{{"ZBID", zbid}, {"HH", hh}, {"RQ", kDay}});
            return ins(std::move(more));
        };
        const auto priced = [&](int zbid, int hh, double sl, double dj, Row more = {}) {
            more.insert(Row{{"HPID", 1}, {"SL", sl}, {"DJ", dj}, {"NSL", 100.0}});
            return line(zbid, hh, std::move(more));
        };

        // 1.005 is 1.00499… in binary and 2.675 is 2.67499…: the window
        // rounds them to 1.01 and 2.68
        save("pCgddzb", head(1, "CD2501010001", {{"GYSID", 1}, {"JE", 3.69}}), "pCgdd",
             {priced(1, 1, 1, 1.005), priced(1, 2, 1, 2.675)});
        save("pCgshzb", head(1, "CS2501010001", {{"GYSID", 1}, {"CKID", 1}, {"CGLX", 2}, {"JE", 300.0}}), "pCgsh",
             {priced(1, 1, 10, 30, {{"CKID", 1}})});
        save("pCgshzb",
             head(2, "CS2501010002", {{"GYSID", 2}, {"CKID", 1}, {"CGLX", 1}, {"ZHID", 1}, {"JE", 3.69}}), "pCgsh",
             {priced(2, 1, 1, 1.005, {{"CKID", 1}, {"DDID", 1}}), priced(2, 2, 1, 2.675, {{"CKID", 1}, {"DDID", 1}})});
        save("pCgfkzb", head(1, "CF2501010001", {{"GYSID", 1}, {"ZHID", 1}, {"FKLX", 1}, {"JE", 100.0}, {"JEB", 0.0}}),
             "pCgfk", {line(1, 1, {{"DDID", 1}, {"JE", 100.0}})});
        // sales orders and deliveries number separately with one prefix
        save("pXsddzb", head(1, "XD2501010001", {{"KHID", 1}, {"JE", 80.0}}), "pXsdd", {priced(1, 1, 2, 40)});
        save("pXskdzb", head(1, "XD2501010001", {{"KHID", 1}, {"CKID", 1}, {"XSLX", 1}, {"ZHID", 1}, {"JE", 80.0}}),
             "pXskd", {priced(1, 1, 2, 40, {{"CKID", 1}})});
        save("pCkdbzb", head(1, "DB2501010001", {{"DCCID", 1}, {"DRCID", 2}, {"JE", 15.0}}), "pCkdb",
             {line(1, 1, {{"DCCID", 1}, {"DRCID", 2}, {"HPID", 1}, {"SL", 3.0}, {"DJ", 5.0}})});
        // a loss rounds away from zero; a count without lines totals 0
        save("pKcpdzb", head(1, "CP2501010001", {{"CKID", 1}, {"JE", -2.68}}), "pKcpd",
             {line(1, 1, {{"CKID", 1}, {"HPID", 1}, {"SL", -1.0}, {"DJ", 2.675}})});
        save("pKcpdzb", head(2, "CP2501010002", {{"CKID", 1}, {"JE", 0.0}}), "pKcpd", {});
        save("pChtjzb", head(1, "TJ2501010001", {{"JE", 1.01}}), "pChtj",
             {line(1, 1, {{"HPID", 1}, {"SL", 3.0}, {"JDJ", 1.1}, {"DJ", 1.435}})});

        // an outgoing change of 2, of which 0.1 and 0.2 were given back: the
        // return window sums the records and saves the line's THSL
        const Row change{{"ZBID", 1}, {"HH", 1}, {"RQ", kDay}, {"CKID", 2}, {"CRLX", 1},
                         {"HPID", 1}, {"SL", 2.0}, {"DJ", 5.0},  {"THSL", 0.0}};
        save("pQtkcbdzb", head(1, "QB2501010001", {{"CKID", 2}, {"CRLX", 1}, {"JE", 10.0}}), "pQtkcbd", {ins(change)});
        apply("pThgc", {line(1, 1, {{"HPID", 1}, {"SL", 0.1}, {"DJ", 5.0}}),
                        line(1, 2, {{"HPID", 1}, {"SL", 0.2}, {"DJ", 5.0}})});
        apply("pQtkcbd", {mod(change, {{"THSL", 0.1 + 0.2}})});

        // many small amounts: ten expense lines of 0.1 total 1.00, and the
        // account takes twenty incomes of 0.1 + 0.2 one by one
        QList<RowChange> expenseLines;
        for (int hh = 1; hh <= 10; ++hh)
            expenseLines.append(line(1, hh, {{"SRZCLBID", 1}, {"JE", 0.1}}));
        save("pFykzzb", head(1, "KZ2501010001", {{"ZHID", 2}, {"JE", 1.0}}), "pFykz", expenseLines);
        for (int id = 1; id <= 20; ++id) {
            save("pQtsrzb", head(id, QStringLiteral("SR250101%1").arg(id, 4, 10, QChar(u'0')),
                                 {{"ZHID", 2}, {"JE", 0.3}}),
                 "pQtsr", {line(id, 1, {{"SRZCLBID", 2}, {"JE", 0.1}}), line(id, 2, {{"SRZCLBID", 2}, {"JE", 0.2}})});
        }
        apply("pYhckqk", {ins({{"ID", 1}, {"RQ", kDay}, {"ZCZHID", 1}, {"ZRZHID", 2}, {"JE", 5.0}})});
    }
};

TEST_F(ConsistencyCheck, APostedCompanyIsClean) {
    EXPECT_EQ(checkConsistency(db), QStringList());
}

// Each change is made behind the rules' back and undone before the next.
TEST_F(ConsistencyCheck, NamesEveryValueChangedBehindTheRulesBack) {
    struct Case {
        const char* what;
        const char* change;
        QStringList expected;
    };
    const Case cases[] = {
        {"a cent on a large receivable", "UPDATE KH SET QMJE = QMJE + 0.01 WHERE ID = 2",
         {"receivable of customer 2: kept 36069.08, documents give 36069.07"}},
        {"half a cent", "UPDATE KH SET QMJE = QMJE + 0.005 WHERE ID = 2",
         {"receivable of customer 2: kept 36069.075, documents give 36069.07"}},
        {"less than half a cent", "UPDATE KH SET QMJE = QMJE + 0.004 WHERE ID = 2", {}},
        {"a thousandth of stock", "UPDATE HPKC SET JCS = JCS + 0.001 WHERE CKID = 2",
         {"stock of good 1 in warehouse 2: kept 1.301, documents give 1.3"}},
        {"less than half a thousandth of stock", "UPDATE HPKC SET JCS = JCS + 0.0004 WHERE CKID = 2", {}},
        {"several values, in the order of the checks",
         "UPDATE HPKC SET JCS = JCS + 1 WHERE CKID = 2; UPDATE KH SET QMJE = 0 WHERE ID = 1; "
         "UPDATE CGSHZB SET YFJE = 99 WHERE ID = 1",
         {"stock of good 1 in warehouse 2: kept 2.3, documents give 1.3",
          "receivable of customer 1: kept 0, documents give 200",
          "paid amount of purchase receipt 1: kept 99, documents give 100"}},
        // the index refuses it now; a file from before it holds one
        {"a number given twice", "DROP INDEX ux_CGSHZB_DJBH; UPDATE CGSHZB SET DJBH = 'CS2501010001' WHERE ID = 2",
         {"document number CS2501010001 used by 2 purchase receipts (IDs 1, 2)"}},
        {"a returned quantity that moved stock but has no record", "UPDATE QTKCBD SET THSL = 0.2",
         {"stock of good 1 in warehouse 2: kept 1.3, documents give 1.2",
          "returned quantity of line 1 of other stock change 1 (QB2501010001): kept 0.2, return records give 0.3"}},
        {"a return record changed", "UPDATE THGC SET SL = 0.25 WHERE HH = 2",
         {"returned quantity of line 1 of other stock change 1 (QB2501010001): kept 0.3, return records give 0.35"}},
        {"a header total", "UPDATE CGDDZB SET JE = JE + 0.01",
         {"total of purchase order 1 (CD2501010001): kept 3.7, lines give 3.69"}},
        {"the lines of a header", "DELETE FROM CGDD",
         {"total of purchase order 1 (CD2501010001): kept 3.69, lines give 0"}},
        {"a new cost", "UPDATE CHTJ SET DJ = 1.44",
         {"total of cost adjustment 1 (TJ2501010001): kept 1.01, lines give 1.02"}},
        {"an expense line", "UPDATE FYKZ SET JE = 0.11 WHERE HH = 1",
         {"total of expense 1 (KZ2501010001): kept 1, lines give 1.01"}},
    };
    ASSERT_EQ(checkConsistency(db), QStringList());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.begin();
        sql(QString::fromLatin1(c.change));
        EXPECT_EQ(checkConsistency(db), c.expected);
        db.rollback();
    }
}

} // namespace
