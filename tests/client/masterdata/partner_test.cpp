/*
 * Tests the customer and supplier master-data lists, which run over a live database through the
 * shared MasterDataTest fixture. Most tests set a script on a Scripted list, trigger one of its
 * actions (new, modify, delete) and then check three things: what the edit dialog showed, the
 * messages recorded in `messages`, and the rows written to the server tables. Each test calls
 * addCompany before doing anything else. In the delete test each case clears the tables it
 * touched, because the next case inserts the same IDs again.
 */
#include "client/basic/dq.h"
#include "client/basic/masterdata/kh.h"
#include "client/data/datamodule.h"
#include "tests/client/masterdata/fixture.h"

#include <QComboBox>

using namespace sylvar::client;
using namespace sylvar::client::masterdata;
using namespace sylvar::client::testing;

namespace {

using PartnerTest = MasterDataTest;

// Creating a customer with an opening balance has to fill the list row and the server's opening
// document in a single step. Editing the balance afterwards has to update both places as well.
TEST_F(PartnerTest, ANewCustomersOpeningBalanceShowsAtOnceWithItsOpeningDocumentAndFollowsChanges) {
    addCompany();
    Scripted<TfrmKh> w;
    w.show();
    // This script drives the edit dialog that aNew opens, so it has to be assigned before the
    // action is triggered.
    w.script = [&](TfrmComEdit& form) {
        auto& edit = static_cast<TfrmPartnerEdit&>(form);
        type(form.DBEdit1, QStringLiteral("K001"));
        type(child<QLineEdit>(form, "edMC"), QStringLiteral("华联超市"));
        // The code hint is checked right after the name is typed and before anything is saved.
        EXPECT_EQ(edit.Hint->text(), QStringLiteral("建议编号：HLCS"));
        // The region is required and named by its label.
        form.btnOk->click();
        // The refusal leaves the dialog open, so the same script keeps filling it in. Exactly one
        // message is expected, which proves no other check fired first.
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("'所属地区'未录入, 请继续录入!"));
        // QComboBox::activated is emitted only on user interaction, so the test emits it by hand.
        // Without it the dialog would never copy the chosen region's name into aDQMC.
        edit.cbDq->setCurrentIndex(1);
        emit edit.cbDq->activated(1);
        EXPECT_EQ(form.EditDataSet()[QStringLiteral("aDQMC")].toString(), QStringLiteral("华南"));
        type(child<QLineEdit>(form, "edQCJE"), QStringLiteral("1000"));
        form.btnOk->click();
        // A hidden form means OK was accepted and the record was saved.
        EXPECT_FALSE(form.isVisible());
    };
    w.aNew->trigger();
    ClientDataSet& kh = *w.MainDataSet;
    // QMJE and aSJJE both take the opening amount at once, with no refresh of the list.
    EXPECT_EQ(kh[QStringLiteral("QMJE")].toDouble(), 1000);
    EXPECT_EQ(kh[QStringLiteral("aSJJE")].toDouble(), 1000);
    // Zero pending changes means the save was applied and merged into the list's data set.
    EXPECT_EQ(kh.ChangeCount(), 0);
    const qint64 id = kh[QStringLiteral("ID")].toLongLong();
    // The opening document is stored under the negated customer ID. For example, customer ID 7
    // gets the XSKDZB row ID -7 with KHID 7 and JE equal to the opening amount.
    EXPECT_EQ(scalar(QStringLiteral("select JE from XSKDZB where ID = ? and KHID = ?"), {-id, id}), 1000);

    // 1000 → 800 lowers the balance by 200, in the list without a refresh.
    w.script = [&](TfrmComEdit& form) {
        type(child<QLineEdit>(form, "edQCJE"), QStringLiteral("800"));
        form.btnOk->click();
    };
    w.aModify->trigger();
    EXPECT_EQ(kh[QStringLiteral("QMJE")].toDouble(), 800);
    EXPECT_EQ(scalar(QStringLiteral("select QMJE from KH where ID = ?"), {id}), 800);
    // The opening document follows the edit too, going from 1000 to 800 under the same ID -id.
    EXPECT_EQ(scalar(QStringLiteral("select JE from XSKDZB where ID = ?"), {-id}), 800);
    w.close();
}

// A code that is already taken must be caught by the client before any insert reaches the server.
TEST_F(PartnerTest, ADuplicateCodeIsRefusedBeforeAnythingIsSent) {
    addCompany();
    // The supplier is seeded directly so that code G01 already exists before the dialog opens.
    exec(QStringLiteral("insert into GYS (ID, BH, MC, QCJE, QMJE, YXJE, ZT) values (1, 'G01', '新华贸易', 0, 0, 0, false)"));
    Scripted<TfrmGys> w;
    w.show();
    w.script = [&](TfrmComEdit& form) {
        type(form.DBEdit1, QStringLiteral("g01")); // codes compare without letter case
        type(child<QLineEdit>(form, "edMC"), QStringLiteral("另一家"));
        form.btnOk->click();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("已有重复资料!"));
        // The dialog stays open after the refusal, so the user can correct the code.
        EXPECT_TRUE(form.isVisible());
    };
    w.aNew->trigger();
    // Only the seeded row is present, which shows nothing was inserted.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GYS")), 1);
    w.close();
}

// Each case seeds a partner, that partner's opening document and, optionally, one other document,
// then deletes the partner. The opening document alone must not block the delete. Any other
// document naming the partner must block it.
TEST_F(PartnerTest, PartnersNamedByDocumentsStayButTheOpeningDocumentAloneDoesNotKeepThem) {
    addCompany();
    struct Case {
        const char* list;
        const char* partner;
        const char* document; // a real document naming the partner, or ""
        bool kept;
    } cases[] = {
        {"frmKh", "insert into KH (ID, BH, MC, DQID, QCJE, QMJE, YXJE, ZT) values (1, 'K1', '甲', 1, 0, 0, 0, false)",
         "", false},
        {"frmKh", "insert into KH (ID, BH, MC, DQID, QCJE, QMJE, YXJE, ZT) values (1, 'K1', '甲', 1, 0, 0, 0, false)",
         "insert into XSSKZB (ID, DJBH, KHID, JE) values (5, 'SK1', 1, 10)", true},
        {"frmGys", "insert into GYS (ID, BH, MC, QCJE, QMJE, YXJE, ZT) values (1, 'G1', '乙', 0, 0, 0, false)", "",
         false},
        {"frmGys", "insert into GYS (ID, BH, MC, QCJE, QMJE, YXJE, ZT) values (1, 'G1', '乙', 0, 0, 0, false)",
         "insert into CGDDZB (ID, DJBH, GYSID, JE) values (5, 'DD1', 1, 10)", true},
    };
    for (const Case& c : cases) {
        // The trace shows the list and the document text, so a failure reports which case broke.
        SCOPED_TRACE(std::string(c.list) + " " + c.document);
        // The list name decides the tables used: KH and XSKDZB for frmKh, GYS and CGSHZB
        // otherwise.
        const bool customer = QString::fromLatin1(c.list) == QStringLiteral("frmKh");
        exec(QString::fromUtf8(c.partner));
        // The opening document the server keeps for the partner.
        exec(customer ? QStringLiteral("insert into XSKDZB (ID, DJBH, KHID, JE) values (-1, '期初应收', 1, 0)")
                      : QStringLiteral("insert into CGSHZB (ID, DJBH, GYSID, JE) values (-1, '期初应付', 1, 0)"));
        // The extra document is inserted only when the case gives one.
        if (*c.document)
            exec(QString::fromUtf8(c.document));
        // Both branches are cast to the shared TfrmPartner base so the conditional expression has
        // a single type.
        std::unique_ptr<TfrmPartner> w(customer ? static_cast<TfrmPartner*>(new TfrmKh)
                                                : static_cast<TfrmPartner*>(new TfrmGys));
        w->show();
        // Messages left over from the previous case are dropped, so the counts below refer to this
        // delete only.
        messages.shown.clear();
        // A Yes answer is queued only when the delete is expected to go through. A blocked delete
        // shows only its refusal and asks nothing, which is why exactly one message is expected
        // then.
        if (!c.kept)
            messages.answer(MessageButton::Yes);
        w->aDel->trigger();
        EXPECT_EQ(QueryHasRows(customer ? QStringLiteral("select ID from KH") : QStringLiteral("select ID from GYS")),
                  c.kept);
        if (c.kept) {
            ASSERT_EQ(messages.shown.size(), 1);
            EXPECT_EQ(messages.shown[0].text, QStringLiteral("已有明细资料,不能删除!"));
        }
        w->close();
        // All six tables are emptied so the next case can reuse IDs 1, -1 and 5.
        for (const char* t : {"KH", "GYS", "XSKDZB", "XSSKZB", "CGSHZB", "CGDDZB"})
            exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
    }
}

// K1 has ZT false and K2 has ZT true. The default choice shows only K1 (ZT false), choice 1 shows
// only K2, and choice 2 shows both. In that last case they are sorted by code, so K1 comes before
// K2 even though K2 has the lower ID.
TEST_F(PartnerTest, TheStatusChoiceListsCustomersInUseOutOfUseOrAllByCode) {
    addCompany();
    exec(QStringLiteral("insert into KH (ID, BH, MC, DQID, QCJE, QMJE, YXJE, ZT) values (1, 'K2', '乙', 1, 0, 0, 0, true)"));
    exec(QStringLiteral("insert into KH (ID, BH, MC, DQID, QCJE, QMJE, YXJE, ZT) values (2, 'K1', '甲', 2, 0, 0, 0, false)"));
    TfrmKh w;
    w.show();
    // The lambda reads the BH column of every loaded row in order, so each call reflects the
    // filter currently chosen.
    auto codes = [&] {
        QStringList list;
        for (int i = 0; i < w.MainDataSet->RecordCount(); ++i)
            list.append(w.MainDataSet->ValueAt(i, w.MainDataSet->FieldByName(QStringLiteral("BH")).Index()).toString());
        return list;
    };
    EXPECT_EQ(codes(), QStringList{QStringLiteral("K1")});
    w.RadioGroup1->Select(1);
    EXPECT_EQ(codes(), QStringList{QStringLiteral("K2")});
    w.RadioGroup1->Select(2);
    EXPECT_EQ(codes(), (QStringList{QStringLiteral("K1"), QStringLiteral("K2")}));
    w.close();
}

// The card is built from a KH ID alone and fills its values from that row. Indexes 0, 1 and 4 hold
// QC, DZ and KHYH; the other indexes are not checked.
TEST_F(PartnerTest, TheCustomerCardShowsTheCustomersNamesAndBankData) {
    addCompany();
    exec(QStringLiteral("insert into KH (ID, BH, MC, QC, DQID, DZ, KHYH, ZT) values (3, 'K3', '丙', '丙有限公司', 1, "
                        "'北京路1号', '工商银行', false)"));
    TfrmKhXx card(3);
    EXPECT_EQ(card.windowTitle(), QStringLiteral("客户资料"));
    EXPECT_EQ(card.Value(0)->text(), QStringLiteral("丙有限公司"));
    EXPECT_EQ(card.Value(1)->text(), QStringLiteral("北京路1号"));
    EXPECT_EQ(card.Value(4)->text(), QStringLiteral("工商银行"));
}

// A region just added in the open region list comes first there, but last
// in the customer dialog's box, which lists regions in the order entered.
TEST_F(PartnerTest, TheRegionBoxListsRegionsInTheOrderEntered) {
    // The company setup holds two regions, so once one region is added the box holds three.
    addCompany();
    Scripted<TfrmDq> regions;
    regions.show();
    // Only the name is typed, and the region dialog saves with that name alone.
    regions.script = [&](TfrmComEdit& form) {
        type(form.DBEdit1, QStringLiteral("东北"));
        form.btnOk->click();
    };
    regions.aNew->trigger();
    // The new region is the current row of the list right after it is saved.
    ASSERT_EQ(regions.MainDataSet->FieldByName(QStringLiteral("MC")).AsString(), QStringLiteral("东北"));
    QComboBox box;
    // FillIdCombo stores each region's ID as item data next to its name.
    FillIdCombo(&box, QStringLiteral("Dq"));
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.itemText(0), QStringLiteral("华北"));
    EXPECT_EQ(box.itemText(2), QStringLiteral("东北"));
    // The new region is third in the box and has ID 3.
    EXPECT_EQ(box.itemData(2).toInt(), 3);
    regions.close();
}

} // namespace
