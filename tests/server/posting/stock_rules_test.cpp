/*
 * Checks how stock, cost and money documents post against a PostingTest database. The constructor
 * sets up two goods, three warehouses holding 10 of each good, and two accounts of 1000. A
 * parameterised test runs the same save, modify and delete sequence over four document kinds whose
 * lines move stock in one direction. Separate tests cover counted losses, transfers, other stock
 * changes with give-back figures, cost adjustments, finished goods receipts and money-only
 * documents. As in the sales tests, each step passes the previously saved values as its old row,
 * so the steps must run in the order written.
 */
#include "fixture.h"

namespace sylvar::server::testing {
namespace {

class StockRulesTest : public PostingTest {
protected:
    StockRulesTest() {
        good(1, 5);
        good(2, 2);
        for (int w : {1, 2, 3}) {
            warehouse(w);
            stockRow(1, w, 10);
            stockRow(2, w, 10);
        }
        account(1, 1000);
        account(2, 1000);
    }
    // Line row for the single-warehouse documents. The price defaults to 1 because most of these
    // tests check quantities only.
    static Row line(int header, int hh, int good, double quantity, double price = 1, int warehouse = 1) {
        return {{"ZBID", header}, {"HH", hh}, {"HPID", good}, {"SL", quantity}, {"DJ", price}, {"CKID", warehouse}};
    }
};

// Documents whose lines move stock through one warehouse in a fixed direction.
struct PatternCase {
    // Names of the header and line providers, and the direction (+1 or −1) in which a line's SL
    // changes the warehouse's stock.
    const char* header;
    const char* lines;
    int sign;
};

class StockPatternTest : public StockRulesTest, public ::testing::WithParamInterface<PatternCase> {};

// With d = −1 (pLl), the first save leaves 10 − 4 = 6 of good 1 and 10 − 3 = 7 of good 2. With d =
// +1 it leaves 14 and 13.
TEST_P(StockPatternTest, LinesMoveStockThroughTheHeadersWarehouse) {
    const PatternCase& k = GetParam();
    const int d = k.sign;
    const Row head = {{"ID", 1}, {"CKID", 1}, {"JE", 0.0}};
    const Row l1 = line(1, 1, 1, 4);
    const Row l2 = line(1, 2, 2, 3);
    save(k.header, ins(head), k.lines, {ins(l1), ins(l2)});
    EXPECT_EQ(stock(1, 1), 10 + d * 4);
    EXPECT_EQ(stock(2, 1), 10 + d * 3);

    apply(k.lines, {mod(l1, {{"SL", 6.0}})});
    EXPECT_EQ(stock(1, 1), 10 + d * 6);
    const Row l1b = merged(l1, {{"SL", 6.0}});

    // the warehouse changes, line 2 becomes good 1 and moves with it
    save(k.header, mod(head, {{"CKID", 2}}), k.lines, {mod(l1b, {{"CKID", 2}}), mod(l2, {{"CKID", 2}, {"HPID", 1}})});
    EXPECT_EQ(stock(1, 1), 10);
    EXPECT_EQ(stock(2, 1), 10);
    EXPECT_EQ(stock(1, 2), 10 + d * 9);
    EXPECT_EQ(stock(2, 2), 10);

    // one line deleted alone, then the header with the other line still present
    apply(k.lines, {del(merged(l2, {{"CKID", 2}, {"HPID", 1}}))});
    EXPECT_EQ(stock(1, 2), 10 + d * 6);
    apply(k.header, {del(merged(head, {{"CKID", 2}}))});
    EXPECT_EQ(stock(1, 2), 10);
    // The line table's name is the lines provider's name without its leading 'p', in upper case:
    // "pLl" gives LL.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(k.lines).mid(1).toUpper())), 0);
}

// The test name of each instance is the lines provider's name without the 'p', for example "Kcpd".
INSTANTIATE_TEST_SUITE_P(Documents, StockPatternTest,
                         ::testing::Values(PatternCase{"pLlzb", "pLl", -1}, PatternCase{"pTlzb", "pTl", 1},
                                           PatternCase{"pKcpdzb", "pKcpd", 1}, PatternCase{"pCpjczb", "pCpjc", 1}),
                         [](const ::testing::TestParamInfo<PatternCase>& c) { return std::string(c.param.lines + 1); });

TEST_F(StockRulesTest, CountedLossLowersStockUntilItIsDeleted) {
    // pKcpd moves stock in the + direction, so a counted quantity of −3 gives 10 − 3 = 7.
    const Row l = line(1, 1, 1, -3);
    save("pKcpdzb", ins({{"ID", 1}, {"CKID", 1}}), "pKcpd", {ins(l)});
    EXPECT_EQ(stock(1, 1), 7);
    apply("pKcpd", {del(l)});
    EXPECT_EQ(stock(1, 1), 10);
}

TEST_F(StockRulesTest, TransferMovesBetweenItsWarehousesAndFollowsTheirChanges) {
    // A transfer takes each line's SL out of DCCID and puts it into DRCID. The lines repeat both
    // warehouses of the header.
    const Row head = {{"ID", 1}, {"DCCID", 1}, {"DRCID", 2}};
    const Row l1 = {{"ZBID", 1}, {"HH", 1}, {"HPID", 1}, {"SL", 5.0}, {"DCCID", 1}, {"DRCID", 2}};
    const Row l2 = {{"ZBID", 1}, {"HH", 2}, {"HPID", 2}, {"SL", 2.0}, {"DCCID", 1}, {"DRCID", 2}};
    save("pCkdbzb", ins(head), "pCkdb", {ins(l1), ins(l2)});
    EXPECT_EQ(stock(1, 1), 5);
    EXPECT_EQ(stock(1, 2), 15);

    // target changed to 3 and line 2 deleted in the same save
    save("pCkdbzb", mod(head, {{"DRCID", 3}}), "pCkdb", {del(l2), mod(l1, {{"DRCID", 3}})});
    EXPECT_EQ(stock(1, 2), 10);
    EXPECT_EQ(stock(1, 3), 15);
    EXPECT_EQ(stock(2, 1), 10);
    EXPECT_EQ(stock(2, 2), 10);
    EXPECT_EQ(stock(2, 3), 10);

    // both warehouses swapped, then a line quantity change
    const Row head3 = merged(head, {{"DRCID", 3}});
    const Row l13 = merged(l1, {{"DRCID", 3}});
    // The old 3 → 5...
    save("pCkdbzb", mod(head3, {{"DCCID", 3}, {"DRCID", 1}}), "pCkdb",
         {mod(l13, {{"DCCID", 3}, {"DRCID", 1}, {"SL", 4.0}})});
    EXPECT_EQ(stock(1, 1), 14);
    EXPECT_EQ(stock(1, 3), 6);

    // Deleting the header reverses its remaining line, so good 1 holds 10 in every warehouse
    // again.
    apply("pCkdbzb", {del(merged(head3, {{"DCCID", 3}, {"DRCID", 1}}))});
    for (int w : {1, 2, 3})
        EXPECT_EQ(stock(1, w), 10) << w;
}

TEST_F(StockRulesTest, OtherStockChangeMovesWhatWasNotGivenBack) {
    // With CRLX 1 a line takes SL − THSL out of the warehouse: 10 − 0 leaves 0.
    const Row head = {{"ID", 1}, {"CKID", 1}, {"CRLX", 1}, {"QTKCBDLXID", 1}};
    const Row l = {{"ZBID", 1}, {"HH", 1}, {"HPID", 1}, {"SL", 10.0}, {"THSL", 0.0}, {"CKID", 1}, {"CRLX", 1}};
    save("pQtkcbdzb", ins(head), "pQtkcbd", {ins(l)});
    EXPECT_EQ(stock(1, 1), 0);
    // Setting THSL to 4 puts 4 back, so the net movement is −6.
    apply("pQtkcbd", {mod(l, {{"THSL", 4.0}})});
    EXPECT_EQ(stock(1, 1), 4); // net −6
    apply("pQtkcbd", {del(merged(l, {{"THSL", 4.0}}))});
    EXPECT_EQ(stock(1, 1), 10);

    // a quantity without a give-back figure moves nothing
    const Row bare = {{"ZBID", 1}, {"HH", 2}, {"HPID", 2}, {"SL", 10.0}, {"CKID", 1}, {"CRLX", 1}};
    // The bare line has no THSL value, so good 2 stays at 10.
    apply("pQtkcbd", {ins(bare)});
    EXPECT_EQ(stock(2, 1), 10);
}

TEST_F(StockRulesTest, TurningAnIssueIntoAReceiptAddsTheQuantityTwice) {
    const Row head = {{"ID", 1}, {"CKID", 1}, {"CRLX", 1}};
    const Row l1 = {{"ZBID", 1}, {"HH", 1}, {"HPID", 1}, {"SL", 10.0}, {"THSL", 0.0}, {"CKID", 1}, {"CRLX", 1}};
    const Row l2 = {{"ZBID", 1}, {"HH", 2}, {"HPID", 2}, {"SL", 6.0}, {"THSL", 1.0}, {"CKID", 1}, {"CRLX", 1}};
    save("pQtkcbdzb", ins(head), "pQtkcbd", {ins(l1), ins(l2)});
    EXPECT_EQ(stock(1, 1), 0);
    EXPECT_EQ(stock(2, 1), 5);

    // one save: the kind turns inbound and line 2 is deleted
    save("pQtkcbdzb", mod(head, {{"CRLX", 2}}), "pQtkcbd", {del(l2), mod(l1, {{"CRLX", 2}})});
    EXPECT_EQ(stock(1, 1), 20); // −10 then +20
    EXPECT_EQ(stock(2, 1), 10); // line 2 taken back as the inbound line the header made it

    // the give-back records go with the document
    sql(QStringLiteral("INSERT INTO THGC (ZBID, HH, HPID, SL) VALUES (1, 1, 1, 2), (2, 1, 1, 1)"));
    apply("pQtkcbdzb", {del(merged(head, {{"CRLX", 2}}))});
    EXPECT_EQ(stock(1, 1), 10);
    EXPECT_EQ(rows(QStringLiteral("SELECT ZBID FROM THGC ORDER BY ZBID")), QStringLiteral("2"));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM QTKCBD")), 0);
}

TEST_F(StockRulesTest, CostAdjustmentSetsTheCostAndItsDeletionRestoresTheFormerOne) {
    const Row head = {{"ID", 1}};
    // A cost adjustment line sets good 1's cost to DJ (6). JDJ holds the cost to put back when the
    // line is undone.
    const Row l = {{"ZBID", 1}, {"HH", 1}, {"HPID", 1}, {"SL", 30.0}, {"JDJ", 5.0}, {"DJ", 6.0}};
    save("pChtjzb", ins(head), "pChtj", {ins(l)});
    EXPECT_EQ(cost(1), 6);
    EXPECT_EQ(stock(1, 1), 10); // stock never moves

    // Moving the line to good 2 first restores good 1 to its old JDJ (5) and then sets good 2 to
    // the new DJ (2.5).
    apply("pChtj", {mod(l, {{"HPID", 2}, {"JDJ", 2.0}, {"DJ", 2.5}})});
    EXPECT_EQ(cost(1), 5);
    EXPECT_EQ(cost(2), 2.5);
    // Moving the line back restores good 2 to its JDJ (2) and sets good 1 to 6 again.
    apply("pChtj", {mod(merged(l, {{"HPID", 2}, {"JDJ", 2.0}, {"DJ", 2.5}}), {{"HPID", 1}, {"JDJ", 5.0}, {"DJ", 6.0}})});
    EXPECT_EQ(cost(2), 2);

    // a later receipt changes the cost; deleting the adjustment still restores 5
    save("pCpjczb", ins({{"ID", 1}, {"CKID", 1}}), "pCpjc", {ins(line(1, 1, 1, 30, 10))});
    EXPECT_EQ(cost(1), 8); // (R(30 × 6) + R(30 × 10)) / 60, over three warehouses of 10
    // Even after the receipt changed the cost to 8, deleting the adjustment header puts back the
    // line's JDJ (5) and deletes its CHTJ lines.
    apply("pChtjzb", {del(head)});
    EXPECT_EQ(cost(1), 5);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM CHTJ")), 0);
}

TEST_F(StockRulesTest, FinishedGoodsReceiptKeepsTheAverageCost) {
    // Only warehouse 1 keeps its 10 units of good 1, so the averages below work on those 10 units
    // at cost 5 alone.
    sql(QStringLiteral("UPDATE HPKC SET JCS = 0 WHERE HPID = 1 AND CKID > 1"));
    const Row head = {{"ID", 1}, {"CKID", 1}};
    const Row l1 = line(1, 1, 1, 10, 8);
    save("pCpjczb", ins(head), "pCpjc", {ins(l1)});
    EXPECT_EQ(cost(1), 6.5); // (50 + 80) / 20
    EXPECT_EQ(stock(1, 1), 20);
    // A finished goods receipt does not set HP's JJ, which stays 0.
    EXPECT_EQ(scalar(QStringLiteral("SELECT JJ FROM HP WHERE ID = 1")).toDouble(), 0); // no purchase price

    apply("pCpjc", {mod(l1, {{"DJ", 11.0}})});
    EXPECT_EQ(cost(1), 8); // back to 5 over 10, then (50 + 110) / 20

    // a second line of the same good, then the header deleted with both lines
    apply("pCpjc", {ins(line(1, 2, 1, 20, 2))});
    // A second line for the same good adds 20 × 2 = 40 of value to the 160 already there: (160 +
    // 40) / 40 = 5, with 40 units in stock.
    EXPECT_EQ(cost(1), 5); // (160 + 40) / 40
    apply("pCpjczb", {del(head)});
    // line 1 (10 at 11): (200 − 110) / 30 = 3, stock 30; line 2 (20 at 2): (90 − 40) / 10 = 5
    EXPECT_EQ(cost(1), 5);
    // Both lines leave warehouse 1 in turn: 40 − 10 − 20 leaves 10 units.
    EXPECT_EQ(stock(1, 1), 10);
}

// Documents that only move money through an account.
TEST_F(StockRulesTest, ExpensesIncomeAndTransfersMoveAccountBalances) {
    // An expense of JE takes its amount from ZHID: 1000 − 200 = 800. Changing ZHID moves that
    // charge to account 2.
    const Row expense = {{"ID", 1}, {"ZHID", 1}, {"JE", 200.0}};
    save("pFykzzb", ins(expense), "pFykz", {ins({{"ZBID", 1}, {"HH", 1}, {"SRZCLBID", 1}, {"JE", 200.0}})});
    EXPECT_EQ(accountBalance(1), 800);
    apply("pFykzzb", {mod(expense, {{"ZHID", 2}})});
    EXPECT_EQ(accountBalance(1), 1000);
    EXPECT_EQ(accountBalance(2), 800);
    apply("pFykzzb", {del(merged(expense, {{"ZHID", 2}}))});
    EXPECT_EQ(accountBalance(2), 1000);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM FYKZ")), 0);

    const Row income = {{"ID", 1}, {"ZHID", 1}, {"JE", 50.0}};
    save("pQtsrzb", ins(income), "pQtsr", {ins({{"ZBID", 1}, {"HH", 1}, {"SRZCLBID", 2}, {"JE", 50.0}})});
    // Other income adds JE to ZHID. Changing JE from 50 to 70 replaces the earlier posting, giving
    // 1000 + 70.
    apply("pQtsrzb", {mod(income, {{"JE", 70.0}})});
    EXPECT_EQ(accountBalance(1), 1070);
    apply("pQtsrzb", {del(merged(income, {{"JE", 70.0}}))});
    EXPECT_EQ(accountBalance(1), 1000);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM QTSR")), 0);

    const Row transfer = {{"ID", 1}, {"ZCZHID", 1}, {"ZRZHID", 2}, {"JE", 300.0}};
    // A transfer takes JE out of ZCZHID and puts it into ZRZHID. It is a single provider with no
    // lines.
    apply("pYhckqk", {ins(transfer)});
    EXPECT_EQ(accountBalance(1), 700);
    EXPECT_EQ(accountBalance(2), 1300);
    // The old 1 → 2 transfer of 300 is reversed and a 2 → 1 transfer of 100 is made: account 1 has
    // 1000 + 100 and account 2 has 1000 − 100.
    apply("pYhckqk", {mod(transfer, {{"ZCZHID", 2}, {"ZRZHID", 1}, {"JE", 100.0}})});
    EXPECT_EQ(accountBalance(1), 1100);
    EXPECT_EQ(accountBalance(2), 900);
    apply("pYhckqk", {del(merged(transfer, {{"ZCZHID", 2}, {"ZRZHID", 1}, {"JE", 100.0}}))});
    EXPECT_EQ(accountBalance(1), 1000);
    EXPECT_EQ(accountBalance(2), 1000);

    // an expense may drive the account negative
    apply("pFykzzb", {ins({{"ID", 2}, {"ZHID", 1}, {"JE", 1500.0}})});
    EXPECT_EQ(accountBalance(1), -500);
}

} // namespace
} // namespace sylvar::server::testing
