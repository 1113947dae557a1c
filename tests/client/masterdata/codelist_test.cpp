/*
 * Drives the code-list windows described by FindCodeList against the MasterDataTest fixture's
 * database. Each test opens a TfrmCodeList, wrapped in Scripted when the edit dialog must be
 * driven, fires its aNew, aModify or aDel action, and checks the stored rows with scalar,
 * QueryScalar or QueryHasRows. Scripted runs the script lambda on the dialog the action opens, so
 * the script is assigned before the action is triggered. Message boxes are recorded in messages:
 * answers are queued with answer before the action, and shown keeps collecting texts until a test
 * clears it.
 */
#include "client/basic/masterdata/codelist.h"
#include "client/basic/masterdata/register_masterdata.h"
#include "client/data/datamodule.h"
#include "client/forms/windows.h"
#include "tests/client/masterdata/fixture.h"

#include <QRadioButton>

using namespace sylvar::client;
using namespace sylvar::client::masterdata;
using namespace sylvar::client::testing;

namespace {

using CodeListTest = MasterDataTest;

TEST_F(CodeListTest, EveryWindowOfTheMenuIsRegistered) {
    // Registration must run before any lookup, because FindWindowFactory is only asked after it.
    RegisterMasterDataWindows();
    for (const char* name : {"frmKh", "frmGys", "frmZh", "frmSfkfs", "frmSrzclb", "frmCk", "frmHplb", "frmSjzlZl",
                             "frmHphsff", "frmHp", "frmQtkcbdlx", "frmBm", "frmYglb", "frmYg"}) {
        SCOPED_TRACE(name);
        const WindowFactory factory = FindWindowFactory(QString::fromLatin1(name));
        ASSERT_TRUE(factory);
        // The window is built with no parent, so the unique_ptr owns it and deletes it at the end
        // of each pass.
        std::unique_ptr<QWidget> w(factory(nullptr));
        // Each factory has to build a widget whose objectName is the same as the name it was
        // registered under.
        EXPECT_EQ(w->objectName(), QString::fromLatin1(name));
        // Showing and then closing runs each window's opening path on the fixture's data.
        w->show();
        w->close();
    }
}

TEST_F(CodeListTest, ANewWarehouseIsNumberedAfterTheLastAndGetsAStockRowForEveryGood) {
    addCompany();
    Scripted<TfrmCodeList> w(*FindCodeList(QStringLiteral("frmCk")));
    w.show();
    w.script = [&](TfrmComEdit& form) {
        // The proposed XH is one past the highest one already stored.
        EXPECT_EQ(form.EditDataSet()[QStringLiteral("XH")].toInt(), 3);
        type(form.DBEdit1, QStringLiteral("总仓")); // a name already used
        // The first OK with a name that is already used is refused with a single message, and the
        // dialog stays open, so the second attempt happens in the same dialog.
        form.btnOk->click();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("已有重复资料!"));
        type(form.DBEdit1, QStringLiteral("二号仓"));
        form.btnOk->click();
        // The dialog closes only after a successful save.
        EXPECT_FALSE(form.isVisible());
    };
    w.aNew->trigger();
    // The new row is expected to get ID 3 as well, with one HPKC row for each HP row and both
    // quantities at zero.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from HPKC where CKID = 3")), 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from HPKC where CKID = 3 and QCS = 0 and JCS = 0")), 2);
    w.close();
}

// Rows that documents name are refused, so no document loses the row its
// lists and reports join; rows named by nothing go after the confirmation.
TEST_F(CodeListTest, ReferencedRowsAreRefusedAndFreeOnesDeleted) {
    // Each case inserts a row with ID 9 into the list's table, optionally inserts a row that names
    // it, and states whether aDel must refuse. The CK cases show that an HPKC row with both
    // quantities at zero does not block deletion, while a JCS of 4 does.
    struct Case {
        const char* list;
        const char* row;
        const char* reference; // "" for none
        bool refused;
    } cases[] = {
        {"frmZh", "insert into ZH (ID, MC, YHL, QCJE, QMJE) values (9, '现金', false, 0, 0)", "", false},
        {"frmZh", "insert into ZH (ID, MC, YHL, QCJE, QMJE) values (9, '现金', false, 0, 0)",
         "insert into SFKFS (ID, MC, ZHID) values (1, '现金', 9)", true},
        {"frmZh", "insert into ZH (ID, MC, YHL, QCJE, QMJE) values (9, '现金', false, 0, 0)",
         "insert into XSSKZB (ID, DJBH, KHID, ZHID, JE) values (1, 'SK1', 1, 9, 5)", true},
        {"frmSfkfs", "insert into SFKFS (ID, MC, ZHID) values (9, '支票', 0)",
         "insert into CGFKZB (ID, DJBH, GYSID, SFKFSID, JE) values (1, 'FK1', 1, 9, 5)", true},
        {"frmCk", "insert into CK (ID, XH, MC) values (9, 9, '旧仓')",
         "insert into HPKC (CKID, HPID, QCS, JCS) values (9, 1, 0, 0)", false},
        {"frmCk", "insert into CK (ID, XH, MC) values (9, 9, '旧仓')",
         "insert into HPKC (CKID, HPID, QCS, JCS) values (9, 1, 0, 4)", true},
        {"frmCk", "insert into CK (ID, XH, MC) values (9, 9, '旧仓')",
         "insert into CKDBZB (ID, DJBH, DCCID, DRCID, JE) values (1, 'DB1', 1, 9, 0)", true},
        {"frmSrzclb", "insert into SRZCLB (ID, BH, MC, SRL) values (9, '01', '房租', false)",
         "insert into FYKZ (ZBID, HH, SRZCLBID, JE) values (1, 1, 9, 100)", true},
        // A payment method with the class's number is no use of the class.
        {"frmSrzclb", "insert into SRZCLB (ID, BH, MC, SRL) values (9, '01', '房租', false)",
         "insert into FYKZZB (ID, DJBH, SFKFSID, JE) values (1, 'FY1', 9, 100)", false},
        {"frmBm", "insert into BM (ID, MC) values (9, '销售部')",
         "insert into YG (ID, BH, XM, BMID) values (1, '01', '王五', 9)", true},
        {"frmQtkcbdlx", "insert into QTKCBDLX (ID, MC, RKL, THBZ) values (9, '赠送', false, false)",
         "insert into QTKCBDZB (ID, DJBH, QTKCBDLXID, JE) values (1, 'QT1', 9, 0)", true},
        {"frmHplb", "insert into HPLB (ID, MC) values (9, '食品')",
         "insert into HP (ID, BH, PM, HPLBID, HPHSFFID, ZT) values (1, 'A', '饼干', 9, 1, false)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " / " + c.reference);
        const CodeListDesc& desc = *FindCodeList(QString::fromLatin1(c.list));
        // The table comes from the description's dataSet, upper-cased, so the final check queries
        // the table the window actually edits.
        const QString table = QString::fromLatin1(desc.dataSet).toUpper();
        exec(QString::fromUtf8(c.row));
        // An empty reference string begins with its terminator, so no second insert runs.
        if (*c.reference)
            exec(QString::fromUtf8(c.reference));
        TfrmCodeList w(desc);
        w.show();
        // Locate has to succeed, or else aDel would act on whatever row is current.
        ASSERT_TRUE(w.MainDataSet->Locate(QStringLiteral("ID"), {9}));
        messages.shown.clear();
        // Only a free row gets a Yes answer; a refused row shows the refusal text and no
        // confirmation.
        if (!c.refused)
            messages.answer(MessageButton::Yes);
        w.aDel->trigger();
        // Row 9 remains exactly when the case expects a refusal.
        EXPECT_EQ(QueryHasRows(QStringLiteral("select ID from %1 where ID = 9").arg(table)), c.refused);
        if (c.refused) {
            ASSERT_EQ(messages.shown.size(), 1);
            EXPECT_EQ(messages.shown[0].text, QStringLiteral("已有明细资料,不能删除!"));
        }
        w.close();
        // Every table that any case touches is emptied, so the next case's ID 9 insert cannot
        // collide and no old reference is left behind.
        for (const char* t : {"ZH", "SFKFS", "XSSKZB", "CGFKZB", "CK", "HPKC", "CKDBZB", "SRZCLB", "FYKZ", "FYKZZB",
                              "BM", "YG", "QTKCBDLX", "QTKCBDZB", "HPLB", "HP"})
            exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
    }
}

TEST_F(CodeListTest, ACashAccountKeepsNoBankDataAndItsBalanceShowsAtOnce) {
    Scripted<TfrmCodeList> w(*FindCodeList(QStringLiteral("frmZh")));
    w.show();
    w.script = [&](TfrmComEdit& form) {
        auto& edit = static_cast<TfrmCodeEdit&>(form);
        FieldRadioGroup* kind = edit.Radio(QStringLiteral("YHL"));
        EXPECT_EQ(kind->Selected(), 0); // a new row takes 银行存款类
        EXPECT_TRUE(edit.Control(QStringLiteral("KHYH"))->isEnabled());
        type(form.DBEdit1, QStringLiteral("备用金"));
        type(static_cast<QLineEdit*>(edit.Control(QStringLiteral("KHYH"))), QStringLiteral("工商银行"));
        type(static_cast<QLineEdit*>(edit.Control(QStringLiteral("QCJE"))), QStringLiteral("500"));
        // Choosing button 1 stores YHL as false, and the bank fields are disabled.
        kind->Button(1)->click();
        EXPECT_FALSE(edit.Control(QStringLiteral("KHYH"))->isEnabled());
        EXPECT_FALSE(edit.Control(QStringLiteral("YHZH"))->isEnabled());
        form.btnOk->click();
        EXPECT_FALSE(form.isVisible());
    };
    w.aNew->trigger();
    // QMJE already shows the typed QCJE of 500 in the list, without a reload.
    EXPECT_EQ((*w.MainDataSet)[QStringLiteral("QMJE")].toDouble(), 500);
    // KHYH was typed before the kind changed, yet it is saved empty.
    EXPECT_EQ(QueryScalar(QStringLiteral("select KHYH from ZH where MC = '备用金'")).toString(), QString());
    EXPECT_FALSE(QueryScalar(QStringLiteral("select YHL from ZH where MC = '备用金'")).toBool());
    w.close();
}

TEST_F(CodeListTest, DeletingAPriceKindInUseAsksAboutThePricesFirst) {
    addCompany();
    exec(QStringLiteral("insert into HPSJ (SJZLID, HPID, SJ) values (2, 1, 8.5)"));
    TfrmCodeList w(*FindCodeList(QStringLiteral("frmSjzlZl")));
    w.show();
    w.MainDataSet->Locate(QStringLiteral("ID"), {2});
    // Answering No to the price warning shows only that one message and deletes nothing.
    messages.answer(MessageButton::No);
    w.aDel->trigger();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("删除此项资料后，与此相关的售价资料会同时被删除，继续吗?"));
    EXPECT_EQ(messages.shown[0].defaultButton, MessageButton::No);
    // Two Yes answers are queued: one for the price warning and one for the normal confirmation.
    // shown is not cleared, so the count reaches 3.
    messages.answer(MessageButton::Yes);
    messages.answer(MessageButton::Yes);
    w.aDel->trigger();
    EXPECT_EQ(messages.shown.size(), 3); // the price warning, then the normal confirmation
    EXPECT_FALSE(QueryHasRows(QStringLiteral("select ID from SJZL where ID = 2")));
    EXPECT_FALSE(QueryHasRows(QStringLiteral("select HPID from HPSJ where SJZLID = 2")));
    w.close();
}

TEST_F(CodeListTest, RequiredFieldsAreNamedByTheirLabels) {
    struct Case {
        const char* list;
        const char* message;
    } cases[] = {{"frmSrzclb", "'编号'未录入, 请继续录入!"},
                 {"frmBm", "'名称'未录入, 请继续录入!"},
                 {"frmZh", "'帐户名称'未录入, 请继续录入!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        Scripted<TfrmCodeList> w(*FindCodeList(QString::fromLatin1(c.list)));
        w.show();
        messages.shown.clear();
        // OK is clicked with nothing typed, so the message names the label of the first missing
        // required field.
        w.script = [&](TfrmComEdit& form) { form.btnOk->click(); };
        w.aNew->trigger();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, QString::fromUtf8(c.message));
        w.close();
    }
}

} // namespace
