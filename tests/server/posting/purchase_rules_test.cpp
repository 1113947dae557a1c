/*
 * Checks the posting rules for purchase documents. Receipt lines move stock, the moving average
 * cost JQJ and the prices JJ/JJJ. Header amounts go to the supplier's QMJE or through an account,
 * payments settle receipts' YFJE and draw on the advance YXJE, returns take goods out, and orders
 * post nothing. The fixture subclass seeds two goods with zero stock in two warehouses, two
 * suppliers and two accounts of 5000. Parameterized suites cover the average-cost arithmetic and
 * the document kinds. Several tests pass merged rows back as the next old row, so each save starts
 * from what the previous one stored.
 */
#include "fixture.h"

namespace sylvar::server::testing {
namespace {

class PurchaseRulesTest : public PostingTest {
protected:
    // Good 1 starts with cost 0 and JJ 4, and every good has a zero stock row in both warehouses.
    // Both accounts start at 5000, the base the balance checks count from.
    PurchaseRulesTest() {
        good(1, 0, 4); // last purchase price 4
        good(2);
        for (int w : {1, 2}) {
            warehouse(w);
            stockRow(1, w);
            stockRow(2, w);
        }
        supplier(1);
        supplier(2);
        account(1, 5000);
        account(2, 5000);
    }

    // A receipt header from supplier 1 paying through account 1, whose kind goes into CGLX. DJBH
    // ends in the ID zero-padded to four digits.
    static Row receipt(int id, int kind, double amount, int warehouse = 1) {
        return {{"ID", id},      {"DJBH", QStringLiteral("CS260305%1").arg(id, 4, 10, QLatin1Char('0'))},
                {"GYSID", 1},    {"CKID", warehouse},
                {"CGLX", kind},  {"ZHID", 1},
                {"JE", amount},  {"YFJE", 0.0}};
    }
    // A line of header ZBID at position HH. NSL 100 and DDID 0 are the same on every line built
    // here.
    static Row line(int header, int hh, int good, double quantity, double price, int warehouse = 1) {
        return {{"ZBID", header}, {"HH", hh},        {"HPID", good},         {"SL", quantity},
                {"DJ", price},    {"CKID", warehouse}, {"NSL", 100.0}, {"DDID", 0}};
    }
    double payable(int id = 1) { return column("GYS", "QMJE", id); }
    double advance(int id = 1) { return column("GYS", "YXJE", id); }
    // JJ and JJJ of a good joined by '/', with null shown as null.
    QString prices(int good) {
        return rows(QStringLiteral("SELECT JJ, JJJ FROM HP WHERE ID = %1").arg(good), QStringLiteral("/"));
    }
};

// Two receipts are posted and then their lines deleted. Inserting a line moves the line price into
// JJ and the previous JJ into JJJ, so the prices go from 5/4 to 6/5.
TEST_F(PurchaseRulesTest, ReceiptLinesKeepAverageCostStockAndPurchasePrices) {
    const Row a = line(1, 1, 1, 10, 5);
    save("pCgshzb", ins(receipt(1, 2, 50)), "pCgsh", {ins(a)});
    EXPECT_EQ(cost(1), 5);
    EXPECT_EQ(stock(1, 1), 10);
    EXPECT_EQ(prices(1), QStringLiteral("5/4"));

    const Row b = line(2, 1, 1, 10, 6);
    save("pCgshzb", ins(receipt(2, 2, 60)), "pCgsh", {ins(b)});
    EXPECT_EQ(cost(1), 5.5); // R((R(10 × 5) + R(10 × 6)) / 20)
    EXPECT_EQ(prices(1), QStringLiteral("6/5"));

    apply("pCgsh", {del(b)});
    EXPECT_EQ(cost(1), 5); // R((R(20 × 5.5) − R(10 × 6)) / 10)
    EXPECT_EQ(stock(1, 1), 10);
    EXPECT_EQ(prices(1), QStringLiteral("6/5")); // deleting never touches the prices

    // With no stock left, the cost becomes 0 rather than being divided by zero stock.
    apply("pCgsh", {del(a)});
    EXPECT_EQ(cost(1), 0); // the last units left
    EXPECT_EQ(stock(1, 1), 0);
}

// AverageCost with stock spread over warehouses, three-decimal rounding of
// each product and of the result (halves away from zero), and leaving stock.
struct CostCase {
    // stock1 and stock2 are good 1's stock in warehouses 1 and 2 before the movement, and cost is
    // its starting JQJ. enter chooses between inserting the line and deleting one already stored.
    const char* name;
    double stock1, stock2, cost;
    bool enter;
    double quantity, price;
    double expected;
};

class AverageCostTest : public PurchaseRulesTest, public ::testing::WithParamInterface<CostCase> {};

// Sets cost and both warehouses' stock by SQL, then applies either an inserted line or the
// deletion of a stored one. Either way, the rule sees the stock from before the movement.
TEST_P(AverageCostTest, ComputesTheNewCostFromTheStockBeforeTheMovement) {
    const CostCase& k = GetParam();
    // Formatting with 'g' and 17 digits writes the cost unrounded, so 1.2345 reaches the table as
    // is.
    sql(QStringLiteral("UPDATE HP SET JQJ = %1 WHERE ID = 1").arg(k.cost, 0, 'g', 17));
    sql(QStringLiteral("UPDATE HPKC SET JCS = %1 WHERE HPID = 1 AND CKID = 1").arg(k.stock1));
    sql(QStringLiteral("UPDATE HPKC SET JCS = %1 WHERE HPID = 1 AND CKID = 2").arg(k.stock2));
    const Row l = line(1, 1, 1, k.quantity, k.price);
    if (k.enter) {
        apply("pCgsh", {ins(l)});
    } else {
        // The line is stored by raw SQL so that no posting runs before the deletion being
        // measured.
        sql(QStringLiteral("INSERT INTO CGSH (ZBID, HH, HPID, SL, DJ, CKID) VALUES (1, 1, 1, %1, %2, 1)")
                .arg(k.quantity)
                .arg(k.price));
        apply("pCgsh", {del(l)});
    }
    EXPECT_DOUBLE_EQ(cost(1), k.expected);
}

// Each expected value is R((R(S × c) ± R(q × p)) / (S ± q)), where S is the stock summed over both
// warehouses and R rounds to three decimals. For example, StockGoingNegativeStillDivides gives (0
// − R(2 × 3)) / (0 − 2) = 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, AverageCostTest,
    ::testing::Values(
        CostCase{"IntoEmptyStockTakesThePrice", 0, 0, 7, true, 3, 2.5, 2.5},
        CostCase{"StockOfAllWarehousesCounts", 3, 7, 5, true, 10, 6, 5.5},        // (50 + 60) / 20
        CostCase{"StockTimesCostIsRoundedFirst", 1, 0, 1.2345, true, 1, 0, 0.618}, // R(1.235 / 2), not R(0.61725)
        CostCase{"HalvesRoundAwayFromZero", 4, 0, 1, true, 4, 1.001, 1.001},         // 8.004 / 8 = 1.0005
        CostCase{"LeavingBelowZeroValueGivesANegativeCost", 10, 0, 5, false, 5, 20, -10}, // (50 − 100) / 5
        CostCase{"NothingLeftGivesZero", 2, 3, 5, false, 5, 9, 0},
        CostCase{"StockGoingNegativeStillDivides", 0, 0, 5, false, 2, 3, 3}), // (0 − 6) / −2
    [](const ::testing::TestParamInfo<CostCase>& c) { return std::string(c.param.name); });

// JJ/JJJ shift on any line save whose price differs from the current JJ. A price of 5 against JJ 5
// changes nothing. Once JJ has become 7, even a modify that changes only SL shifts the prices to
// 5/7.
TEST_F(PurchaseRulesTest, PurchasePriceMovesOnlyWhenItDiffersAndOnEveryLineSave) {
    sql(QStringLiteral("UPDATE HP SET JJ = 5, JJJ = 3 WHERE ID = 1"));
    const Row l = line(1, 1, 1, 10, 5);
    apply("pCgsh", {ins(l)});
    EXPECT_EQ(prices(1), QStringLiteral("5/3")); // same price: untouched

    sql(QStringLiteral("UPDATE HP SET JJ = 7 WHERE ID = 1")); // a later receipt elsewhere
    apply("pCgsh", {mod(l, {{"SL", 12.0}})});              // the price itself did not change
    EXPECT_EQ(prices(1), QStringLiteral("5/7"));

    sql(QStringLiteral("UPDATE HP SET JJ = NULL, JJJ = NULL WHERE ID = 2"));
    apply("pCgsh", {ins(line(1, 2, 2, 1, 0))}); // no price and a price of 0 are the same
    EXPECT_EQ(prices(2), QStringLiteral("null/null"));
    // JJJ takes the old JJ, which is null, so the prices read 2.5/null.
    apply("pCgsh", {mod(line(1, 2, 2, 1, 0), {{"DJ", 2.5}})});
    EXPECT_EQ(prices(2), QStringLiteral("2.5/null"));
}

// Changing a line's good reverses the old posting on good 1, returning its stock and cost to 0. It
// then posts the new one on good 2: 10 units at cost 2 plus 10 at price 4, with JJ/JJJ becoming
// 4/0.
TEST_F(PurchaseRulesTest, ModifiedLineTakesBackTheOldGoodAndPostsTheNewOne) {
    sql(QStringLiteral("UPDATE HPKC SET JCS = 10 WHERE HPID = 2 AND CKID = 1"));
    sql(QStringLiteral("UPDATE HP SET JQJ = 2 WHERE ID = 2"));
    const Row l = line(1, 1, 1, 10, 5);
    apply("pCgsh", {ins(l)});
    apply("pCgsh", {mod(l, {{"HPID", 2}, {"DJ", 4.0}})});
    EXPECT_EQ(stock(1, 1), 0);
    EXPECT_EQ(cost(1), 0);
    EXPECT_EQ(stock(2, 1), 20);
    EXPECT_EQ(cost(2), 3); // (20 + 40) / 20
    EXPECT_EQ(prices(2), QStringLiteral("4/0"));
}

// Credit documents go to the party, cash documents through the account; the
// same for purchases and sales with the signs of each side.
struct KindCase {
    // kind is written to kindColumn. partyChange is the expected move of the party's QMJE, and
    // accountChange the expected move of account 1 from 5000.
    const char* name;
    const char* provider;
    const char* partyTable;
    const char* partyColumn;
    const char* kindColumn;
    int kind;
    double partyChange, accountChange;
};

class DocumentKindTest : public PurchaseRulesTest, public ::testing::WithParamInterface<KindCase> {};

// Inserts a header with JE 1000 for party 1 and checks where the amount lands. Deleting the header
// must return both balances to their start.
TEST_P(DocumentKindTest, AmountGoesToThePartyOrTheAccount) {
    const KindCase& k = GetParam();
    // Customer 1 is seeded here, since the fixture constructor seeds only suppliers.
    customer(1);
    const Row head = {{"ID", 1},
                      {QString::fromLatin1(k.partyColumn), 1},
                      {QString::fromLatin1(k.kindColumn), k.kind},
                      {"ZHID", 1},
                      {"CKID", 1},
                      {"JE", 1000.0}};
    apply(k.provider, {ins(head)});
    EXPECT_EQ(column(k.partyTable, "QMJE", 1), k.partyChange);
    EXPECT_EQ(accountBalance(1), 5000 + k.accountChange);
    apply(k.provider, {del(head)});
    EXPECT_EQ(column(k.partyTable, "QMJE", 1), 0);
    EXPECT_EQ(accountBalance(1), 5000);
}

// Kind 2 moves the party's QMJE, kind 1 moves the account, and kind 0 moves neither. A cash
// receipt takes 1000 from the account, while a cash delivery adds 1000 to it.
INSTANTIATE_TEST_SUITE_P(Cases, DocumentKindTest,
                         ::testing::Values(KindCase{"CreditReceipt", "pCgshzb", "GYS", "GYSID", "CGLX", 2, 1000, 0},
                                           KindCase{"CashReceipt", "pCgshzb", "GYS", "GYSID", "CGLX", 1, 0, -1000},
                                           KindCase{"OpeningKindReceipt", "pCgshzb", "GYS", "GYSID", "CGLX", 0, 0, 0},
                                           KindCase{"CreditDelivery", "pXskdzb", "KH", "KHID", "XSLX", 2, 1000, 0},
                                           KindCase{"CashDelivery", "pXskdzb", "KH", "KHID", "XSLX", 1, 0, 1000}),
                         [](const ::testing::TestParamInfo<KindCase>& c) { return std::string(c.param.name); });

// Each modify reverses the old posting and applies the new one in a single save. Going from cash
// to credit returns 1000 to account 1 and charges supplier 1. Switching supplier and amount moves
// the 1000 off supplier 1 and 900 onto supplier 2. Going back to cash on account 2 clears supplier
// 2 and takes 900 from account 2.
TEST_F(PurchaseRulesTest, ChangingTheKindPartyOrAccountMovesTheAmountInOneSave) {
    const Row cash = receipt(1, 1, 1000);
    apply("pCgshzb", {ins(cash)});
    apply("pCgshzb", {mod(cash, {{"CGLX", 2}})});
    EXPECT_EQ(accountBalance(1), 5000);
    EXPECT_EQ(payable(1), 1000);

    const Row credit = merged(cash, {{"CGLX", 2}});
    apply("pCgshzb", {mod(credit, {{"GYSID", 2}, {"JE", 900.0}})});
    EXPECT_EQ(payable(1), 0);
    EXPECT_EQ(payable(2), 900);

    // the account only matters for cash
    const Row moved = merged(credit, {{"GYSID", 2}, {"JE", 900.0}});
    apply("pCgshzb", {mod(moved, {{"ZHID", 2}, {"CGLX", 1}})});
    EXPECT_EQ(payable(2), 0);
    EXPECT_EQ(accountBalance(1), 5000);
    EXPECT_EQ(accountBalance(2), 4100);
}

TEST_F(PurchaseRulesTest, ChangingTheWarehouseMovesTheLinesBeforeTheChangedLinesAreSaved) {
    const Row head = receipt(1, 2, 0);
    const Row l1 = line(1, 1, 1, 10, 5);
    const Row l2 = line(1, 2, 2, 4, 1);
    save("pCgshzb", ins(head), "pCgsh", {ins(l1), ins(l2)});
    // one save: the warehouse changes, line 1 grows to 12, line 2 is deleted
    save("pCgshzb", mod(head, {{"CKID", 2}}), "pCgsh", {del(l2), mod(l1, {{"CKID", 2}, {"SL", 12.0}})});
    EXPECT_EQ(stock(1, 1), 0);
    EXPECT_EQ(stock(1, 2), 12);
    EXPECT_EQ(stock(2, 1), 0);
    EXPECT_EQ(stock(2, 2), 0); // the deleted line leaves the warehouse the header moved it to
    EXPECT_EQ(cost(2), 0);
}

// Deleting a header whose lines are still stored reverses each line in turn. It also removes JE
// 110 from supplier 1 and deletes the CGSH rows.
TEST_F(PurchaseRulesTest, DeletedHeaderTakesBackEachLineCostThenStockInTurn) {
    const Row head = receipt(1, 2, 110);
    save("pCgshzb", ins(head), "pCgsh", {ins(line(1, 1, 1, 10, 5)), ins(line(1, 2, 1, 10, 6))});
    ASSERT_EQ(cost(1), 5.5);
    // deleted with its lines still present
    apply("pCgshzb", {del(head)});
    // line 1: R((110 − 50) / 10) = 6, stock 10; line 2: S − q = 0, cost 0.
    // (All costs first would see stock 20 twice and leave 6.)
    EXPECT_EQ(cost(1), 0);
    EXPECT_EQ(stock(1, 1), 0);
    EXPECT_EQ(payable(), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM CGSH")), 0);
}

// Supplier 1 starts owing 1500 with an advance of 300. Paying 800 against lines of 600 and 400
// gives payable 1500 − 1000 = 500, advance 300 − 200 = 100 and account 5000 − 800 = 4200. Each
// receipt's YFJE takes its line's amount.
TEST_F(PurchaseRulesTest, PaymentSettlesReceiptsAndUsesTheAdvance) {
    sql(QStringLiteral("UPDATE GYS SET QMJE = 1500, YXJE = 300 WHERE ID = 1"));
    save("pCgshzb", ins(receipt(1, 2, 0)), "pCgsh", {});
    save("pCgshzb", ins(receipt(2, 2, 0)), "pCgsh", {});
    // 800 paid, 1000 settled: 200 of the advance is used
    const Row pay = {{"ID", 1}, {"GYSID", 1}, {"ZHID", 1}, {"JE", 800.0}, {"JEB", -200.0}, {"SYJY", true}};
    const Row p1 = {{"ZBID", 1}, {"HH", 1}, {"DDID", 1}, {"JE", 600.0}};
    const Row p2 = {{"ZBID", 1}, {"HH", 2}, {"DDID", 2}, {"JE", 400.0}};
    save("pCgfkzb", ins(pay), "pCgfk", {ins(p1), ins(p2)});
    EXPECT_EQ(payable(), 500);
    EXPECT_EQ(advance(), 100);
    EXPECT_EQ(accountBalance(1), 4200);
    EXPECT_EQ(column("CGSHZB", "YFJE", 1), 600);
    EXPECT_EQ(column("CGSHZB", "YFJE", 2), 400);

    // a line moved to the other receipt with a new amount; the header follows
    apply("pCgfk", {mod(p2, {{"DDID", 1}, {"JE", 300.0}})});
    // 900 is now settled while 800 is still paid, so JEB becomes −100 and the account stays at
    // 4200.
    apply("pCgfkzb", {mod(pay, {{"JEB", -100.0}})});
    EXPECT_EQ(column("CGSHZB", "YFJE", 1), 900);
    EXPECT_EQ(column("CGSHZB", "YFJE", 2), 0);
    EXPECT_EQ(payable(), 600);  // 1500 − 900
    EXPECT_EQ(advance(), 200);  // 300 − 100
    EXPECT_EQ(accountBalance(1), 4200);

    // deleted with its lines still present, each settled receipt gives its line back
    apply("pCgfkzb", {del(merged(pay, {{"JEB", -100.0}}))});
    EXPECT_EQ(column("CGSHZB", "YFJE", 1), 0);
    EXPECT_EQ(payable(), 1500);
    EXPECT_EQ(advance(), 300);
    EXPECT_EQ(accountBalance(1), 5000);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM CGFK")), 0);
}

// With THLX 2, the JE 300 goes to the advance and the 30 units leave warehouse 1, giving 10 − 30 =
// −20, while cost and prices stay unchanged. Switching to kind 1 and warehouse 2 moves the 300
// into account 1 and the 3 units now on the line out of warehouse 2. Removal then reverses both.
TEST_F(PurchaseRulesTest, ReturnsFeedTheAdvanceOrTheAccountAndTakeGoodsOut) {
    sql(QStringLiteral("UPDATE HPKC SET JCS = 10 WHERE HPID = 1 AND CKID = 1"));
    sql(QStringLiteral("UPDATE HP SET JQJ = 5, JJ = 5, JJJ = 1 WHERE ID = 1"));
    const Row head = {{"ID", 1}, {"GYSID", 1}, {"CKID", 1}, {"THLX", 2}, {"ZHID", 1}, {"JE", 300.0}};
    const Row l = line(1, 1, 1, 30, 10);
    save("pCgthzb", ins(head), "pCgth", {ins(l)});
    EXPECT_EQ(advance(), 300);
    EXPECT_EQ(payable(), 0);
    EXPECT_EQ(accountBalance(1), 5000);
    EXPECT_EQ(stock(1, 1), -20); // negative stock is accepted
    EXPECT_EQ(cost(1), 5);
    EXPECT_EQ(prices(1), QStringLiteral("5/1"));

    save("pCgthzb", mod(head, {{"THLX", 1}, {"CKID", 2}}), "pCgth", {mod(l, {{"CKID", 2}, {"SL", 3.0}})});
    EXPECT_EQ(advance(), 0);
    EXPECT_EQ(accountBalance(1), 5300);
    EXPECT_EQ(stock(1, 1), 10);
    EXPECT_EQ(stock(1, 2), -3);

    // remove deletes the line before the header. Both old rows are merged from the last save.
    remove("pCgthzb", merged(head, {{"THLX", 1}, {"CKID", 2}}), "pCgth", {merged(l, {{"CKID", 2}, {"SL", 3.0}})});
    EXPECT_EQ(accountBalance(1), 5000);
    EXPECT_EQ(stock(1, 2), 0);
}

// A supplier, account and warehouse that do not exist leave every balance and stock untouched, yet
// the cost still becomes 7. A payment line pointing at the missing receipt 42 must also commit.
TEST_F(PurchaseRulesTest, MissingTargetsChangeNothingAndAreNoError) {
    // supplier 9, account 9 and warehouse 9 do not exist
    const Row head = {{"ID", 1}, {"GYSID", 9}, {"CKID", 9}, {"CGLX", 1}, {"ZHID", 9}, {"JE", 70.0}};
    save("pCgshzb", ins(head), "pCgsh", {ins(line(1, 1, 1, 10, 7, 9))});
    EXPECT_EQ(cost(1), 7);
    EXPECT_EQ(number(QStringLiteral("SELECT sum(JCS) FROM HPKC")), 0);
    // Two accounts of 5000 each, both unchanged.
    EXPECT_EQ(number(QStringLiteral("SELECT sum(QMJE) FROM ZH")), 10000);
    apply("pCgfk", {ins({{"ZBID", 1}, {"HH", 1}, {"DDID", 42}, {"JE", 5.0}})});
}

// Order documents post no stock and no payable. Deleting header 1 removes its own lines but keeps
// the line of header 2, which was inserted by hand.
TEST_F(PurchaseRulesTest, DeletedOrderTakesItsLinesWithoutPostingAnything) {
    const Row order = {{"ID", 1}, {"GYSID", 1}, {"JE", 50.0}};
    save("pCgddzb", ins(order), "pCgdd", {ins({{"ZBID", 1}, {"HH", 1}, {"HPID", 1}, {"SL", 10.0}, {"DJ", 5.0}})});
    sql(QStringLiteral("INSERT INTO CGDD (ZBID, HH, HPID, SL) VALUES (2, 1, 1, 3)"));
    EXPECT_EQ(stock(1, 1), 0);
    EXPECT_EQ(payable(), 0);
    apply("pCgddzb", {del(order)});
    EXPECT_EQ(rows(QStringLiteral("SELECT ZBID FROM CGDD ORDER BY ZBID")), QStringLiteral("2"));
}

} // namespace
} // namespace sylvar::server::testing
