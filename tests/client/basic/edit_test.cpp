/*
 * Drives the shared edit dialog against a real server, through list windows and on its own. It
 * covers required fields, the continue-adding button, cancelling, the save question on moving
 * rows, rounding and balances the server derives, focus movement and default dates.
 * Scripted<TfrmDq> replaces the modal loop, so each lambda runs while the dialog is open. After
 * the dialog closes, the test checks the tables with QueryScalar or QueryHasRows and checks the
 * list's dataset. messages records every box shown and gives the answer set beforehand, so
 * answer() must come before the key press that raises the question.
 */
#include "client/basic/dq.h"
#include "client/data/datamodule.h"
#include "client/data/master_records.h"
#include "tests/client/basic/fixture.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

using namespace sylvar::client;
using namespace sylvar::client::testing;

namespace {

// Adds only a key sender on top of BasicTest's server, signed-in clerk with id 7, and message
// recorder.
class EditTest : public BasicTest {
protected:
    // Sends the press straight to the given widget, not to whatever has focus, and synchronously,
    // so its handling is done before the next statement runs; no release event is sent.
    static void pressKey(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(target, &press);
    }
};

// DQ starts empty here, so the two saved regions must get IDs 1 and 2, which shows the dialog
// numbers new rows itself.
TEST_F(EditTest, AddingARegionRequiresItsNameAndTakesTheNextIdentifier) {
    Scripted<TfrmDq> w;
    w.show();
    bool ran = false;
    // Runs inside ExecEditForm after show(); ran proves the lambda ran at all, since otherwise
    // none of the expectations in it would be checked.
    w.script = [&](TfrmComEdit& form) {
        ran = true;
        ClientDataSet& dq = form.EditDataSet();
        EXPECT_EQ(form.windowTitle(), QStringLiteral("地区资料增加"));
        EXPECT_TRUE(form.btnInsert->isVisibleTo(&form));
        EXPECT_FALSE(form.DBNavigator1->isVisibleTo(&form));
        EXPECT_EQ(form.RequiredFields, QStringLiteral("MC;"));
        // With MC still empty, OK must show exactly one message, keep the dialog open and leave
        // the row in Insert rather than posting it.
        form.btnOk->click();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].title, QStringLiteral("录入错误"));
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("'名称'未录入, 请继续录入!"));
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(dq.State(), DataSetState::Insert);

        // 继续增加: saved, and a fresh row in the still open dialog.
        form.DBEdit1->setText(QStringLiteral("西北"));
        // setText never emits textEdited, so the signal is emitted by hand to take the same path
        // as typing before 继续增加 is pressed.
        emit form.DBEdit1->textEdited(form.DBEdit1->text());
        form.btnInsert->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(dq.State(), DataSetState::Insert);
        // The row opened by 继续增加 starts with MC null, so the second name is set on the field
        // directly.
        EXPECT_TRUE(dq.FieldByName(QStringLiteral("MC")).IsNull());
        dq.FieldByName(QStringLiteral("MC")).SetValue(QStringLiteral("西南"));
        form.btnOk->click();
        EXPECT_FALSE(form.isVisible());
    };
    w.aNew->trigger();
    ASSERT_TRUE(ran);
    EXPECT_EQ(QueryScalar(QStringLiteral("select ID from DQ where MC = '西北'")).toInt(), 1); // empty table: 1
    EXPECT_EQ(QueryScalar(QStringLiteral("select ID from DQ where MC = '西南'")).toInt(), 2);
    // Both new rows reach the list's dataset without it being reopened.
    EXPECT_EQ(w.MainDataSet->RecordCount(), 2);
    EXPECT_TRUE(w.aModify->isEnabled()); // the buttons follow the new rows
    w.close();
}

// Edit and Post only change the client's cached rows; Escape must drop those pending changes, so
// ChangeCount falls back to 0 and neither the table nor the list ever shows 改名.
TEST_F(EditTest, CancelDiscardsEveryUnsentChange) {
    addRegions();
    Scripted<TfrmDq> w;
    w.show();
    w.script = [&](TfrmComEdit& form) {
        ClientDataSet& dq = form.EditDataSet();
        EXPECT_EQ(form.windowTitle(), QStringLiteral("地区资料修改"));
        EXPECT_FALSE(form.btnInsert->isVisibleTo(&form));
        dq.Edit();
        dq.FieldByName(QStringLiteral("MC")).SetValue(QStringLiteral("改名"));
        dq.Post();
        pressKey(form.DBEdit1, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(dq.ChangeCount(), 0);
    };
    w.aModify->trigger();
    EXPECT_FALSE(QueryHasRows(QStringLiteral("select * from DQ where MC = '改名'")));
    EXPECT_EQ(w.MainDataSet->FieldByName(QStringLiteral("MC")).AsString(), QStringLiteral("华北"));
    w.close();
}

// Ctrl+Down asks only when the row has unsent changes: Cancel keeps RecNo 0 and the edit, Yes
// saves and moves to RecNo 1, and the later Ctrl+PageUp moves back with no second question.
TEST_F(EditTest, MovingToAnotherRowAsksToSaveAndCancelStaysWithTheChanges) {
    addRegions();
    Scripted<TfrmDq> w;
    w.show();
    w.MainDataSet->First();
    w.script = [&](TfrmComEdit& form) {
        ClientDataSet& dq = form.EditDataSet();
        dq.Edit();
        dq.FieldByName(QStringLiteral("MC")).SetText(QStringLiteral("华北一区"));
        // OldValue gives the value from before the edit even while the field already holds the new
        // text.
        EXPECT_EQ(form.OldValue(QStringLiteral("MC")).toString(), QStringLiteral("华北"));
        // The answer is set before the key press, because the question is raised during the press.
        messages.answer(MessageButton::Cancel);
        pressKey(form.DBEdit1, Qt::Key_Down, Qt::ControlModifier);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].title, QStringLiteral("资料保存"));
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("是否保存对当前资料的修改?"));
        EXPECT_EQ(dq.RecNo(), 0);
        EXPECT_EQ(dq.FieldByName(QStringLiteral("MC")).AsString(), QStringLiteral("华北一区"));

        messages.answer(MessageButton::Yes);
        pressKey(form.DBEdit1, Qt::Key_Down, Qt::ControlModifier);
        EXPECT_EQ(dq.RecNo(), 1);
        EXPECT_EQ(dq.ChangeCount(), 0);
        pressKey(form.DBEdit1, Qt::Key_PageUp, Qt::ControlModifier); // nothing changed: no question
        EXPECT_EQ(dq.RecNo(), 0);
        EXPECT_EQ(messages.shown.size(), 2);
    };
    w.aModify->trigger();
    EXPECT_TRUE(QueryHasRows(QStringLiteral("select * from DQ where MC = '华北一区'")));
    w.close();
}

// A customer dialog over the list's dataset that brings back the balance the server derives.
class KhEdit : public TfrmComEdit {
public:
    // The three added edits follow the BH edit and become DBEdit2 to DBEdit4, which is the Tab
    // order the test expects.
    KhEdit() : TfrmComEdit(&TData::Instance().Source(QStringLiteral("sKh")), QStringLiteral("BH")) {
        setObjectName(QStringLiteral("frmKhEdit"));
        setWindowTitle(QStringLiteral("客户"));
        AddDBEdit(QStringLiteral("简称"), QStringLiteral("DBEdit2"), QStringLiteral("MC"));
        AddDBEdit(QStringLiteral("所属地区"), QStringLiteral("DBEdit3"), QStringLiteral("DQID"));
        AddDBEdit(QStringLiteral("期初应收款"), QStringLiteral("DBEdit4"), QStringLiteral("QCJE"));
    }
    // Rules and AssignID are set before calling the base FormShow, so they are already in place
    // when the base runs.
    void FormShow() override {
        RequiredFields = QStringLiteral("bh;mc;DQID;QCJE");
        AssignID = true;
        TfrmComEdit::FormShow();
    }
    // Once the save has been applied, QMJE and aSJJE are fetched again through PartnerBalance for
    // the saved id, so the list shows the server's figures without being reopened.
    void MyAfterApplyUpdates() override {
        ReSaveServerKept([](const QVariant& id) { return PartnerBalance(QStringLiteral("KH"), id); },
                         {QStringLiteral("QMJE"), QStringLiteral("aSJJE")});
    }
};

// The seeded customer holds ID 1, so K009 gets ID 2. An opening amount of 1000.005 is stored as
// 1000.01, and a cleared XYED is stored as 0.
TEST_F(EditTest, NumbersAreRoundedToTheirDisplayFormNullsBecomeZeroAndServerBalancesComeBack) {
    addRegions();
    // aSJJE is QMJE-YXJE; with YXJE 0 after the save, both fields read 1000.01.
    ClientDataSet& kh = openWith(QStringLiteral("Kh"),
                                 QStringLiteral("select K.*, D.MC as aDQMC, K.QMJE-K.YXJE as aSJJE from KH K "
                                                "inner join DQ D on K.DQID=D.ID order by K.BH"));
    KhEdit form;
    form.EditKind = QStringLiteral("A");
    form.show();
    // Tab runs through the fields in their order, then the buttons.
    const auto nextStop = [](QWidget* w) {
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible());
        return w;
    };
    EXPECT_EQ(nextStop(form.DBEdit1), form.findChild<QLineEdit*>(QStringLiteral("DBEdit2")));
    EXPECT_EQ(nextStop(form.findChild<QLineEdit*>(QStringLiteral("DBEdit4"))), form.btnInsert);
    EXPECT_EQ(nextStop(form.btnOk), form.btnCancel);
    kh.FieldByName(QStringLiteral("BH")).SetValue(QStringLiteral("K009"));
    kh.FieldByName(QStringLiteral("MC")).SetValue(QStringLiteral("西部商行"));
    kh.FieldByName(QStringLiteral("DQID")).SetValue(3);
    kh.FieldByName(QStringLiteral("QCJE")).SetValue(0);
    form.btnOk->click();
    // A required number left at 0 is refused like an empty one.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("'期初应收款'未录入, 请继续录入!"));
    // A required field that is refused takes the focus, so the user lands on the field to fill in.
    EXPECT_EQ(form.focusWidget(), form.findChild<QLineEdit*>(QStringLiteral("DBEdit4")));

    kh.FieldByName(QStringLiteral("QCJE")).SetValue(1000.005);
    kh.FieldByName(QStringLiteral("XYED")).Clear();
    form.btnOk->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(QueryScalar(QStringLiteral("select ID from KH where BH = 'K009'")).toInt(), 2);
    EXPECT_DOUBLE_EQ(QueryScalar(QStringLiteral("select QCJE from KH where BH = 'K009'")).toDouble(), 1000.01);
    EXPECT_DOUBLE_EQ(QueryScalar(QStringLiteral("select XYED from KH where BH = 'K009'")).toDouble(), 0);
    // The balance the server derived from the opening amount, in the list at once.
    EXPECT_DOUBLE_EQ(kh.FieldByName(QStringLiteral("QMJE")).AsFloat(), 1000.01);
    EXPECT_DOUBLE_EQ(kh.FieldByName(QStringLiteral("aSJJE")).AsFloat(), 1000.01);
    EXPECT_EQ(kh.ChangeCount(), 0);
}

// While the dialog is open, its own BeforePost replaces the test's handler, so posts stays 0
// through the save; once the dialog is destroyed the test's handler is back and one Post counts 1.
TEST_F(EditTest, EnterMovesTheFocusOnAndTheDatasetsHandlersComeBackAtClosing) {
    addRegions();
    ClientDataSet& dq = openWith(QStringLiteral("Dq"), QStringLiteral("select * from DQ order by ID"));
    int posts = 0;
    dq.BeforePost = [&posts](ClientDataSet&) { ++posts; };
    {
        TfrmDqEdit form;
        form.EditKind = QStringLiteral("M");
        form.show();
        form.activateWindow();
        form.DBEdit1->setFocus();
        // Return in an edit moves the focus on, as Tab does.
        pressKey(form.DBEdit1, Qt::Key_Return);
        EXPECT_NE(form.focusWidget(), form.DBEdit1);
        dq.Edit();
        dq.FieldByName(QStringLiteral("MC")).SetValue(QStringLiteral("华北区"));
        pressKey(form.btnOk, Qt::Key_Return); // on a button Enter presses it
        EXPECT_FALSE(form.isVisible());
        EXPECT_TRUE(QueryHasRows(QStringLiteral("select * from DQ where MC = '华北区'")));
        EXPECT_EQ(posts, 0); // the dialog's handler while it is open
    }
    dq.Edit();
    dq.Post();
    EXPECT_EQ(posts, 1);
    // Cleared so that no later post calls a lambda holding a reference to the local posts after
    // this test ends.
    dq.BeforePost = nullptr;
}

// Dates of a new row come from the user's AppDate defaults; kind 2 remembers the last date entered.
TEST_F(EditTest, NewRowsTakeTheUsersDefaultDatesAndKindTwoRemembersTheLastOne) {
    const QDate set(2026, 1, 1);
    // uId 7 and dataset Yg match the fixture's clerk and the dataset opened below; RZRQ uses kind
    // 2 and CSRQ uses kind 1.
    exec(QStringLiteral("insert into AppDate (uId, DATASET, FIELDNAME, SETDATE, DEFAULDATE) "
                        "values (7, 'Yg', 'RZRQ', #2026-01-01#, 2)"));
    exec(QStringLiteral("insert into AppDate (uId, DATASET, FIELDNAME, SETDATE, DEFAULDATE) "
                        "values (7, 'Yg', 'CSRQ', #2000-01-01#, 1)"));
    ClientDataSet& yg = openWith(QStringLiteral("Yg"), QStringLiteral("select * from YG order by BH"));
    TfrmComEdit form(&data->Source(QStringLiteral("sYg")), QStringLiteral("BH"));
    form.AddDBEdit(QStringLiteral("姓名"), QStringLiteral("DBEdit2"), QStringLiteral("XM"));
    form.AddDBEdit(QStringLiteral("出生日期"), QStringLiteral("DBEdit3"), QStringLiteral("CSRQ"));
    form.AddDBEdit(QStringLiteral("入职日期"), QStringLiteral("DBEdit4"), QStringLiteral("RZRQ"));
    form.AssignID = true;
    form.EditKind = QStringLiteral("A");
    form.show();
    // Kind 2 gives the stored SETDATE; kind 1 gives today whatever date is stored.
    EXPECT_EQ(yg.FieldByName(QStringLiteral("RZRQ")).AsDate(), set);
    EXPECT_EQ(yg.FieldByName(QStringLiteral("CSRQ")).AsDate(), QDate::currentDate()); // kind 1: today
    yg.FieldByName(QStringLiteral("BH")).SetValue(QStringLiteral("0001"));
    yg.FieldByName(QStringLiteral("XM")).SetValue(QStringLiteral("王五"));
    yg.FieldByName(QStringLiteral("RZRQ")).SetValue(QDate(2026, 3, 5));
    // 继续增加 saves the employee, writes the entered RZRQ back to AppDate, and opens a new row that
    // already carries 2026-03-05.
    form.btnInsert->click();
    ASSERT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(QueryScalar(QStringLiteral("select SETDATE from AppDate where FIELDNAME = 'RZRQ'")).toDate(),
              QDate(2026, 3, 5));
    EXPECT_EQ(yg.State(), DataSetState::Insert);
    EXPECT_EQ(yg.FieldByName(QStringLiteral("RZRQ")).AsDate(), QDate(2026, 3, 5));
    EXPECT_EQ(QueryScalar(QStringLiteral("select SETDATE from AppDate where FIELDNAME = 'CSRQ'")).toDate(),
              QDate(2000, 1, 1)); // only kind 2 remembers
    // Rejecting drops only the fresh unsaved row, so the employee saved before stays.
    form.reject();
    EXPECT_EQ(yg.RecordCount(), 1);
}

} // namespace
