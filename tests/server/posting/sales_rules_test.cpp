/*
 * Checks how sales documents post against a PostingTest database: deliveries, receipts, returns
 * and orders are saved, modified and removed through the fixture's save, apply and remove helpers.
 * After each step the test asserts stock, the customer's QMJE and YXJE, and account balances. The
 * constructor sets up two goods, two warehouses holding 100 of each good, two customers and two
 * accounts of 1000, so every expected figure is a difference from those starting values. Later
 * steps pass the values saved earlier, often built with merged, as the old row, so each step
 * within a test depends on the one before it.
 */
#include "fixture.h"

namespace sylvar::server::testing {
namespace {

class SalesRulesTest : public PostingTest {
protected:
    SalesRulesTest() {
        good(1, 5, 4);
        good(2, 2, 2);
        for (int w : {1, 2}) {
            warehouse(w);
            stockRow(1, w, 100);
            stockRow(2, w, 100);
        }
        customer(1);
        customer(2);
        account(1, 1000);
        account(2, 1000);
    }

    // Header row for pXskdzb with customer 1 and account 1. The kind goes to XSLX and decides what
    // the amount does: kind 2 raises QMJE by JE, and kind 0 posts nothing. YSJE starts at 0 so
    // that receipt lines can add to it.
    static Row delivery(int id, int kind, double amount, int warehouse = 1) {
        return {{"ID", id}, {"KHID", 1}, {"CKID", warehouse}, {"XSLX", kind}, {"ZHID", 1}, {"JE", amount}, {"YSJE", 0.0}};
    }
    // Line row bound to its header through ZBID and numbered by HH; CBDJ and NSL are the same for
    // every line built here.
    static Row line(int header, int hh, int good, double quantity, double price, int warehouse = 1) {
        return {{"ZBID", header}, {"HH", hh},     {"HPID", good},       {"SL", quantity},
                {"DJ", price},    {"CBDJ", 5.0},  {"CKID", warehouse},  {"NSL", 100.0}};
    }
    // Figures read back from KH for one customer, QMJE and YXJE, so that each assertion can name
    // the customer whose balance it checks.
    double receivable(int id = 1) { return column("KH", "QMJE", id); }
    double advance(int id = 1) { return column("KH", "YXJE", id); }
};

TEST_F(SalesRulesTest, CreditDeliveryRaisesTheReceivableAndTakesGoodsOutWithoutTouchingCosts) {
    const Row head = delivery(1, 2, 500);
    const Row l1 = line(1, 1, 1, 30, 10);
    const Row l2 = line(1, 2, 2, 100, 2);
    save("pXskdzb", ins(head), "pXskd", {ins(l1), ins(l2)});
    EXPECT_EQ(receivable(), 500);
    EXPECT_EQ(accountBalance(1), 1000);
    // Warehouse 1 now holds 100 − 30 = 70 of good 1 and 100 − 100 = 0 of good 2. The account stays
    // at 1000 because a kind 2 delivery moves its amount to the receivable only.
    EXPECT_EQ(stock(1, 1), 70);
    EXPECT_EQ(stock(2, 1), 0);
    // The cost and HP's JJ/JJJ keep the values good 1 was set up with, so a delivery changes
    // neither.
    EXPECT_EQ(cost(1), 5);
    EXPECT_EQ(rows(QStringLiteral("SELECT JJ, JJJ FROM HP WHERE ID = 1"), QStringLiteral("/")),
              QStringLiteral("4/0"));

    // a price change alone moves nothing; a quantity change does
    apply("pXskd", {mod(l1, {{"DJ", 12.0}})});
    EXPECT_EQ(stock(1, 1), 70);
    // The old row must carry the price already saved (12). Raising the quantity from 30 to 130
    // then takes another 100 out: 70 − 100 = −30.
    apply("pXskd", {mod(merged(l1, {{"DJ", 12.0}}), {{"SL", 130.0}})});
    EXPECT_EQ(stock(1, 1), -30); // deliveries may drive stock negative

    // Removal passes the lines as they are stored now. Giving back 130 returns good 1 from −30 to
    // 100, good 2 gets its 100 back, and the 500 leaves the receivable.
    remove("pXskdzb", head, "pXskd", {merged(l1, {{"DJ", 12.0}, {"SL", 130.0}}), l2});
    EXPECT_EQ(receivable(), 0);
    EXPECT_EQ(stock(1, 1), 100);
    EXPECT_EQ(stock(2, 1), 100);
}

TEST_F(SalesRulesTest, ChangingTheWarehouseMovesEachLineBeforeTheChangedLinesAreApplied) {
    const Row head = delivery(1, 2, 0);
    const Row l1 = line(1, 1, 1, 3, 0);
    const Row l2 = line(1, 2, 2, 7, 0);
    save("pXskdzb", ins(head), "pXskd", {ins(l1), ins(l2)});
    save("pXskdzb", mod(head, {{"CKID", 2}}), "pXskd", {del(l2), mod(l1, {{"CKID", 2}, {"SL", 5.0}})});
    EXPECT_EQ(stock(1, 1), 100);
    EXPECT_EQ(stock(1, 2), 95);
    EXPECT_EQ(stock(2, 1), 100);
    EXPECT_EQ(stock(2, 2), 100); // the deleted line comes back where the header had moved it
    // deleting the document with its lines still present empties nothing twice
    apply("pXskdzb", {del(merged(head, {{"CKID", 2}}))});
    EXPECT_EQ(stock(1, 2), 100);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM XSKD")), 0);
}

TEST_F(SalesRulesTest, ReceiptSettlesDeliveriesAndKeepsTheRestAsAdvance) {
    // QMJE is set directly so that the settlements below have a receivable to reduce.
    sql(QStringLiteral("UPDATE KH SET QMJE = 2000 WHERE ID = 1"));
    apply("pXskdzb", {ins(delivery(1, 0, 0)), ins(delivery(2, 0, 0))}); // kind 0 posts no amount
    ASSERT_EQ(receivable(), 2000);

    // 300 received for two deliveries of 200 and 100
    const Row r1 = {{"ID", 1}, {"KHID", 1}, {"ZHID", 1}, {"JE", 300.0}, {"JEB", 0.0}, {"SYJY", false}};
    // Each receipt line settles one delivery through DDID. QMJE falls by JE − JEB (300 − 0) and
    // account 1 rises by the full 300.
    save("pXsskzb", ins(r1), "pXssk",
         {ins({{"ZBID", 1}, {"HH", 1}, {"DDID", 1}, {"JE", 200.0}}),
          ins({{"ZBID", 1}, {"HH", 2}, {"DDID", 2}, {"JE", 100.0}})});
    EXPECT_EQ(receivable(), 1700);
    EXPECT_EQ(accountBalance(1), 1300);
    EXPECT_EQ(column("XSKDZB", "YSJE", 1), 200);
    EXPECT_EQ(column("XSKDZB", "YSJE", 2), 100);

    // 1000 received, 600 settled: 400 becomes advance
    const Row r2 = {{"ID", 2}, {"KHID", 1}, {"ZHID", 2}, {"JE", 1000.0}, {"JEB", 400.0}, {"SYJY", false}};
    const Row s = {{"ZBID", 2}, {"HH", 1}, {"DDID", 1}, {"JE", 600.0}};
    save("pXsskzb", ins(r2), "pXssk", {ins(s)});
    EXPECT_EQ(receivable(), 1100);
    EXPECT_EQ(advance(), 400);
    EXPECT_EQ(accountBalance(2), 2000);
    // Delivery 1's YSJE adds the new settlement to the earlier one: 200 + 600.
    EXPECT_EQ(column("XSKDZB", "YSJE", 1), 800);

    // moved to the other customer and account in one save
    apply("pXsskzb", {mod(r2, {{"KHID", 2}, {"ZHID", 1}})});
    // The old posting is taken back from customer 1 and account 2 before the new one is made:
    // customer 1 returns to 1700 with no advance, and customer 2 starts from 0 and goes to 0 − 600
    // = −600 with 400 of advance. Account 1 becomes 1300 + 1000 = 2300 and account 2 returns to
    // 1000.
    EXPECT_EQ(receivable(1), 1700);
    EXPECT_EQ(advance(1), 0);
    EXPECT_EQ(receivable(2), -600);
    EXPECT_EQ(advance(2), 400);
    EXPECT_EQ(accountBalance(1), 2300);
    EXPECT_EQ(accountBalance(2), 1000);

    // Removing the receipt reverses every effect on customer 2 and account 1, and delivery 1's
    // YSJE drops by the 600 back to 200.
    remove("pXsskzb", merged(r2, {{"KHID", 2}, {"ZHID", 1}}), "pXssk", {s});
    EXPECT_EQ(receivable(2), 0);
    EXPECT_EQ(advance(2), 0);
    EXPECT_EQ(accountBalance(1), 1300);
    EXPECT_EQ(column("XSKDZB", "YSJE", 1), 200);
}

TEST_F(SalesRulesTest, CashReturnPaysBackAndPutsGoodsBackUntilItIsDeleted) {
    // A return of kind 1 (THLX) pays JE back from the account: 1000 − 100 = 900. Its line puts 4
    // of good 1 back into warehouse 1: 100 + 4 = 104.
    const Row head = {{"ID", 1}, {"KHID", 1}, {"CKID", 1}, {"THLX", 1}, {"ZHID", 1}, {"JE", 100.0}};
    const Row l = line(1, 1, 1, 4, 25);
    save("pXsthzb", ins(head), "pXsth", {ins(l)});
    EXPECT_EQ(accountBalance(1), 900);
    EXPECT_EQ(stock(1, 1), 104);
    EXPECT_EQ(receivable(), 0);
    remove("pXsthzb", head, "pXsth", {l});
    EXPECT_EQ(accountBalance(1), 1000);
    EXPECT_EQ(stock(1, 1), 100);
}

TEST_F(SalesRulesTest, ReturnCreditedToTheAdvanceFollowsKindAndWarehouseChanges) {
    // A return of kind 2 credits JE to YXJE (100) instead of the account, so account 1 stays at
    // 1000.
    const Row head = {{"ID", 1}, {"KHID", 1}, {"CKID", 1}, {"THLX", 2}, {"ZHID", 1}, {"JE", 100.0}};
    const Row l = line(1, 1, 1, 4, 25);
    save("pXsthzb", ins(head), "pXsth", {ins(l)});
    EXPECT_EQ(advance(), 100);
    EXPECT_EQ(accountBalance(1), 1000);

    // In one save the kind becomes 1 and the warehouse and account change. The 100 leaves YXJE and
    // is paid from account 2 (900), and the 4 returned units move from warehouse 1 to warehouse 2.
    save("pXsthzb", mod(head, {{"CKID", 2}, {"THLX", 1}, {"ZHID", 2}}), "pXsth", {mod(l, {{"CKID", 2}})});
    EXPECT_EQ(advance(), 0);
    EXPECT_EQ(accountBalance(1), 1000);
    EXPECT_EQ(accountBalance(2), 900);
    EXPECT_EQ(stock(1, 1), 100);
    EXPECT_EQ(stock(1, 2), 104);
    EXPECT_EQ(receivable(), 0); // a return never touches the receivable

    // deleted with its line still present: the goods leave again
    apply("pXsthzb", {del(merged(head, {{"CKID", 2}, {"THLX", 1}, {"ZHID", 2}}))});
    EXPECT_EQ(stock(1, 2), 100);
    EXPECT_EQ(accountBalance(2), 1000);
}

TEST_F(SalesRulesTest, DeletedOrderTakesItsLines) {
    const Row order = {{"ID", 1}, {"KHID", 1}, {"JE", 50.0}};
    // An order's line moves no stock, so warehouse 1 still holds 100 after it is saved.
    save("pXsddzb", ins(order), "pXsdd", {ins({{"ZBID", 1}, {"HH", 1}, {"HPID", 1}, {"SL", 10.0}})});
    EXPECT_EQ(stock(1, 1), 100);
    // Deleting the order header also deletes its XSDD lines.
    apply("pXsddzb", {del(order)});
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM XSDD")), 0);
}

} // namespace
} // namespace sylvar::server::testing
