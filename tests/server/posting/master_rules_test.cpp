/*
 * Checks the posting rules that run when master rows are saved through apply. Customers and
 * suppliers get an opening document whose ID is their own ID negated, and both that document and
 * their QMJE follow changes to QCJE. Account balances follow QCJE. Group renames and deletions
 * reach six tables, and user deletions clear three. Warehouses, goods and price kinds create or
 * drop their stock and price rows. Each test seeds rows with raw SQL through the fixture, applies
 * one batch the way the client does, and reads the outcome back with rows, column or number.
 */
#include "fixture.h"

namespace sylvar::server::testing {
namespace {

class MasterRulesTest : public PostingTest {};

// Walks every provider of the main service and checks that rules holds an entry for its name
// exactly when its hasPostingRule flag is set. A flag without a rule, or a rule without a flag,
// fails and names the provider.
TEST_F(MasterRulesTest, EveryProviderMarkedWithARuleHasOneAndNoOtherHas) {
    for (const Provider& p : providers()) {
        if (p.service == Service::Main) {
            EXPECT_EQ(rules.find(p.name) != nullptr, p.hasPostingRule) << p.name.toStdString();
        }
    }
}

// Customers and suppliers behave alike, each with its own opening document.
struct PartyCase {
    // The provider name passed to apply for party rows: pKh or pGys in the instances below.
    const char* provider;
    const char* table;
    // The header table that receives the opening document. partyColumn, settledColumn and
    // kindColumn name its party, settled-amount and kind columns, all read by documentRow.
    const char* documents;
    const char* partyColumn;
    const char* settledColumn;
    const char* kindColumn;
    // The DJBH and BZ values expected on the opening document, compared as UTF-8 text.
    const char* number;
    const char* remark;
};

class OpeningBalanceTest : public PostingTest, public ::testing::WithParamInterface<PartyCase> {
protected:
    // Returns the opening document as one '|'-joined string in the order DJBH, party, JE, settled,
    // kind, BZ, RQ, CKID, ZHID. When the row is absent it returns an empty string, so a missing
    // document fails any comparison.
    QString documentRow(int id) {
        const PartyCase& p = GetParam();
        return rows(QStringLiteral("SELECT DJBH, %1, JE, %2, %3, BZ, RQ, CKID, ZHID FROM %4 WHERE ID = %5")
                        .arg(QLatin1String(p.partyColumn), QLatin1String(p.settledColumn),
                             QLatin1String(p.kindColumn), QLatin1String(p.documents))
                        .arg(id),
                    QStringLiteral("|"));
    }
    double balance(int id) { return column(GetParam().table, "QMJE", id); }
    // A party row carrying only ID, BH and the opening amount QCJE, which is the amount these
    // tests vary.
    Row party(int id, double opening) { return {{"ID", id}, {"BH", QStringLiteral("P%1").arg(id)}, {"QCJE", opening}}; }
};

// Party 4, with an opening amount of 0, still gets a document with JE 0. Settled and kind come
// back 0, and RQ, CKID and ZHID come back null, for both kinds of party.
TEST_P(OpeningBalanceTest, NewPartyGetsItsBalanceAndAnOpeningDocumentWhateverTheAmount) {
    const PartyCase& p = GetParam();
    apply(p.provider, {ins(party(3, 1000)), ins(party(4, 0))});
    EXPECT_EQ(balance(3), 1000);
    EXPECT_EQ(documentRow(-3), QStringLiteral("%1|3|1000|0|0|%2|null|null|null")
                                   .arg(QString::fromUtf8(p.number), QString::fromUtf8(p.remark)));
    EXPECT_EQ(balance(4), 0);
    EXPECT_EQ(documentRow(-4), QStringLiteral("%1|4|0|0|0|%2|null|null|null")
                                   .arg(QString::fromUtf8(p.number), QString::fromUtf8(p.remark)));
}

// The balance moves by the difference between the new and old opening amounts instead of being
// reset. The party is inserted with 1000, raised by hand to 1500, and then QCJE goes from 1000 to
// 800.
TEST_P(OpeningBalanceTest, ChangedOpeningAmountShiftsTheBalanceAndTheDocument) {
    const PartyCase& p = GetParam();
    apply(p.provider, {ins(party(3, 1000))});
    // credit documents since then have added 500
    sql(QStringLiteral("UPDATE %1 SET QMJE = QMJE + 500 WHERE ID = 3").arg(QLatin1String(p.table)));
    // The old row still says QCJE 1000, so the change is seen as going from 1000 to 800.
    apply(p.provider, {mod(party(3, 1000), {{"QCJE", 800.0}})});
    EXPECT_EQ(balance(3), 1300); // 1500 - 1000 + 800
    EXPECT_EQ(column(p.documents, "JE", -3), 800);
}

// After the opening document is deleted by raw SQL, a QCJE change rebuilds it with JE 700. The
// balance becomes 1000 − 1000 + 700 = 700.
TEST_P(OpeningBalanceTest, OpeningDocumentRemovedByHandIsCreatedAgain) {
    const PartyCase& p = GetParam();
    apply(p.provider, {ins(party(3, 1000))});
    sql(QStringLiteral("DELETE FROM %1 WHERE ID = -3").arg(QLatin1String(p.documents)));
    apply(p.provider, {mod(party(3, 1000), {{"QCJE", 700.0}})});
    EXPECT_EQ(balance(3), 700);
    EXPECT_EQ(documentRow(-3), QStringLiteral("%1|3|700|0|0|%2|null|null|null")
                                   .arg(QString::fromUtf8(p.number), QString::fromUtf8(p.remark)));
}

// The hand-set values QMJE 77 and JE 55 survive a save whose QCJE equals the old row's value. This
// shows the old and new amounts are compared, rather than the column's mere presence among the
// changes triggering a repost.
TEST_P(OpeningBalanceTest, SavingWithoutChangingTheOpeningAmountTouchesNeither) {
    const PartyCase& p = GetParam();
    apply(p.provider, {ins(party(3, 1000))});
    sql(QStringLiteral("UPDATE %1 SET QMJE = 77 WHERE ID = 3").arg(QLatin1String(p.table)));
    sql(QStringLiteral("UPDATE %1 SET JE = 55 WHERE ID = -3").arg(QLatin1String(p.documents)));
    // the amount sent unchanged, as a client does when another column changed
    apply(p.provider, {mod(party(3, 1000), {{"MC", "新名"}, {"QCJE", 1000.0}})});
    EXPECT_EQ(balance(3), 77);
    EXPECT_EQ(column(p.documents, "JE", -3), 55);
}

// Deleting party 3 removes only document −3. Party 4's opening document stays, so the ID list
// reads -4.
TEST_P(OpeningBalanceTest, DeletedPartyTakesItsOpeningDocumentOnly) {
    const PartyCase& p = GetParam();
    apply(p.provider, {ins(party(3, 1000)), ins(party(4, 10))});
    apply(p.provider, {del(party(3, 1000))});
    EXPECT_EQ(rows(QStringLiteral("SELECT ID FROM %1 ORDER BY ID").arg(QLatin1String(p.documents))),
              QStringLiteral("-4"));
}

// Runs each OpeningBalanceTest once for customers and once for suppliers, naming each instance
// after its party table.
INSTANTIATE_TEST_SUITE_P(Parties, OpeningBalanceTest,
                         ::testing::Values(PartyCase{"pKh", "KH", "XSKDZB", "KHID", "YSJE", "XSLX", "期初应收",
                                                     "客户期初应收款"},
                                           PartyCase{"pGys", "GYS", "CGSHZB", "GYSID", "YFJE", "CGLX", "期初应付",
                                                     "供应商期初应付款"}),
                         [](const ::testing::TestParamInfo<PartyCase>& c) { return std::string(c.param.table); });

// The balance follows QCJE deltas: 300 on insert, then 250 after a hand expense of 50 with QCJE
// unchanged, then 350 after QCJE goes from 300 to 400.
TEST_F(MasterRulesTest, AccountBalanceFollowsItsOpeningAmountAndSurvivesDeletion) {
    apply("pZh", {ins({{"ID", 1}, {"MC", "现金"}, {"QCJE", 300.0}})});
    EXPECT_EQ(accountBalance(1), 300);
    sql(QStringLiteral("UPDATE ZH SET QMJE = QMJE - 50 WHERE ID = 1")); // an expense
    // This is reused as the old row of both modifications, so the second modify still reports QCJE
    // 300 as the old amount.
    const Row read = {{"ID", 1}, {"MC", "现金"}, {"QCJE", 300.0}};
    apply("pZh", {mod(read, {{"MC", "库存现金"}})});
    EXPECT_EQ(accountBalance(1), 250);
    apply("pZh", {mod(read, {{"QCJE", 400.0}})});
    EXPECT_EQ(accountBalance(1), 350);

    // A row in FYKZZB that refers to account 1 must still exist after the account is deleted.
    sql(QStringLiteral("INSERT INTO FYKZZB (ID, DJBH, ZHID, JE) VALUES (1, 'KZ2603050001', 1, 50)"));
    apply("pZh", {del(read)});
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM FYKZZB WHERE ZHID = 1")), 1);
}

// Two groups each get one row in all six tables. Renaming one group by its old gName must rewrite
// the name everywhere and leave the other group untouched. Deleting the renamed group must then
// drop its rows from all six tables.
TEST_F(MasterRulesTest, GroupRenameAndDeleteReachAllSixTables) {
    const QStringList tables = {"AppUser", "AppGroupAction", "AppGroupDesktop", "AppGroupDesktopClass",
                                "AppGroupField", "AppGroupMenu"};
    sql(QStringLiteral("INSERT INTO AppUserGroup (gName, gMemo) VALUES ('销售', ''), ('采购', '')"));
    for (const char* group : {"销售", "采购"}) {
        const QString g = QString::fromUtf8(group);
        sql(QStringLiteral("INSERT INTO AppUser (ID, uCode, gName) VALUES (%1, 'U%1', '%2')")
                .arg(g == QStringLiteral("销售") ? 1 : 2)
                .arg(g));
        sql(QStringLiteral("INSERT INTO AppGroupAction (gName, mName, aName, fName) VALUES ('%1', 'm', 'a', 'f')").arg(g));
        sql(QStringLiteral("INSERT INTO AppGroupDesktop (gName, cName, mName) VALUES ('%1', 'c', 'm')").arg(g));
        sql(QStringLiteral("INSERT INTO AppGroupDesktopClass (gName, cName) VALUES ('%1', 'c')").arg(g));
        sql(QStringLiteral("INSERT INTO AppGroupField (gName, fName, FieldName) VALUES ('%1', 'f', 'x')").arg(g));
        sql(QStringLiteral("INSERT INTO AppGroupMenu (gName, mName) VALUES ('%1', 'm')").arg(g));
    }
    // Lists a table's gName values sorted and comma-joined, so each table is checked for exactly
    // the expected set.
    const auto groups = [&](const QString& table) {
        return rows(QStringLiteral("SELECT gName FROM %1 ORDER BY gName").arg(table));
    };

    apply("pAppUserGroup", {mod({{"gName", "销售"}, {"gMemo", ""}}, {{"gName", "业务"}})});
    for (const QString& t : tables)
        EXPECT_EQ(groups(t), QStringLiteral("业务,采购")) << t.toStdString();

    apply("pAppUserGroup", {del({{"gName", "业务"}, {"gMemo", ""}})});
    for (const QString& t : tables)
        EXPECT_EQ(groups(t), QStringLiteral("采购")) << t.toStdString();
}

// Users 1 and 2 each get one row in four tables. Deleting user 1 must leave only user 2's rows in
// AppInCommonUse, AppSort and AppFilter, while both AppDate rows stay.
TEST_F(MasterRulesTest, DeletedUserTakesItsMenusSortsAndFiltersButNotItsDates) {
    sql(QStringLiteral("INSERT INTO AppUser (ID, uCode, gName) VALUES (1, 'U1', 'g'), (2, 'U2', 'g')"));
    for (int user : {1, 2}) {
        sql(QStringLiteral("INSERT INTO AppInCommonUse (uID, mName, UseCount) VALUES (%1, 'm', 1)").arg(user));
        sql(QStringLiteral("INSERT INTO AppSort (uID, FormCaption) VALUES (%1, 'f')").arg(user));
        sql(QStringLiteral("INSERT INTO AppFilter (uID, FormCaption, FieldCaption) VALUES (%1, 'f', 'c')").arg(user));
        sql(QStringLiteral("INSERT INTO AppDate (uId, DATASET, FIELDNAME) VALUES (%1, 'd', 'f')").arg(user));
    }
    apply("pAppUser", {del({{"ID", 1}, {"uCode", "U1"}, {"gName", "g"}})});
    for (const char* table : {"AppInCommonUse", "AppSort", "AppFilter"})
        EXPECT_EQ(rows(QStringLiteral("SELECT uID FROM %1 ORDER BY uID").arg(QLatin1String(table))),
                  QStringLiteral("2"))
            << table;
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM AppDate")), 2);
}

// Inserting warehouse 5 creates a zero stock row for each existing good, here goods 1 and 2.
TEST_F(MasterRulesTest, WarehousesCreateAndDropStockRowsOfEveryGood) {
    good(1);
    good(2);
    apply("pCk", {ins({{"ID", 5}, {"XH", 1}, {"MC", "总仓"}})});
    EXPECT_EQ(rows(QStringLiteral("SELECT HPID, QCS, JCS FROM HPKC WHERE CKID = 5 ORDER BY HPID")),
              QStringLiteral("1:0:0,2:0:0"));
    // A row in warehouse 6, and a nonzero quantity set by hand in warehouse 5, show that the
    // deletion drops all of warehouse 5's rows whatever they hold and leaves other warehouses
    // alone.
    stockRow(1, 6, 4);
    sql(QStringLiteral("UPDATE HPKC SET JCS = 9 WHERE CKID = 5 AND HPID = 1")); // held stock goes too
    apply("pCk", {del({{"ID", 5}, {"XH", 1}, {"MC", "总仓"}})});
    EXPECT_EQ(rows(QStringLiteral("SELECT CKID, HPID FROM HPKC ORDER BY CKID, HPID")), QStringLiteral("6:1"));
}

// Deleting good 1 drops its stock rows and its HPSJ rows, leaving kinds 1 and 2 for good 2 only.
// Deleting price kind 1 then leaves the single HPSJ row 2:2.
TEST_F(MasterRulesTest, DeletedGoodsAndPriceKindsTakeTheirStockAndPriceRows) {
    good(1);
    good(2);
    for (int g : {1, 2}) {
        stockRow(g, 1, 3);
        for (int kind : {1, 2})
            sql(QStringLiteral("INSERT INTO HPSJ (SJZLID, HPID, SJ) VALUES (%1, %2, 9)").arg(kind).arg(g));
    }
    sql(QStringLiteral("INSERT INTO SJZL (ID, XH, MC) VALUES (1, 1, '零售'), (2, 2, '批发')"));
    apply("pHp", {del({{"ID", 1}, {"ITMP", 0}})});
    EXPECT_EQ(rows(QStringLiteral("SELECT HPID FROM HPKC ORDER BY HPID")), QStringLiteral("2"));
    EXPECT_EQ(rows(QStringLiteral("SELECT SJZLID FROM HPSJ ORDER BY SJZLID")), QStringLiteral("1,2"));
    apply("pSjzl", {del({{"ID", 1}})});
    EXPECT_EQ(rows(QStringLiteral("SELECT SJZLID, HPID FROM HPSJ ORDER BY SJZLID, HPID")),
              QStringLiteral("2:2"));
}

} // namespace
} // namespace sylvar::server::testing
