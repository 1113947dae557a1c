// Expenses and other income over a small company: two accounts, two payment
// methods, expense and income categories and an employee, on a real server.

#include "client/data/datamodule.h"
#include "client/documents/cash.h"
#include "client/documents/transfer.h"
#include "client/tools/dbgrid.h"
#include "client/forms/editgrid.h"
#include "tests/client/basic/fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QPushButton>

using namespace sylvar::client;
using namespace sylvar::client::testing;

namespace {

// A cash document whose category picker is recorded instead of shown.
template <typename Doc>
class Recorded : public Doc {
public:
    using Doc::Doc;
    // The picker is never shown: the typed category code is appended to picked, and returning
    // false leaves the line without a category, as the expense test checks on SRZCLBID.
    bool PickCategory(const QString& typed) override {
        picked.append(typed);
        return false;
    }
    // The codes handed to PickCategory, in order. The tests compare it against one-element lists
    // to show the picker opened once, for the one unsuitable code.
    QStringList picked;
};

// Each test starts signed in as SYS with the same fixture. Two ZH rows hold 5000 and 20000 in both
// QCJE and QMJE. SFKFS 1 points at ZH 1 and SFKFS 2 at ZH 2. SRZCLB has two rows with SRL false
// and one with SRL true. YG has one employee with code '001'.
class CashTest : public BasicTest {
protected:
    void SetUp() override {
        BasicTest::SetUp();
        signInAs(QStringLiteral("SYS"), 1);
        exec(QStringLiteral("insert into ZH (ID, MC, YHL, QCJE, QMJE) values (1, '现金', 0, 5000, 5000)"));
        exec(QStringLiteral("insert into ZH (ID, MC, YHL, QCJE, QMJE) values (2, '工商银行', 1, 20000, 20000)"));
        exec(QStringLiteral("insert into SFKFS (ID, MC, ZHID) values (1, '现金', 1)"));
        exec(QStringLiteral("insert into SFKFS (ID, MC, ZHID) values (2, '转帐支票', 2)"));
        exec(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL) values (1, '01', '办公费', false)"));
        exec(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL) values (2, '02', '差旅费', false)"));
        exec(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL) values (3, '51', '利息收入', true)"));
        exec(QStringLiteral("insert into YG (ID, BH, XM, LZ) values (1, '001', '张三', false)"));
    }

    // setCurrentIndex alone does not emit QComboBox::activated, because Qt emits it only for user
    // choices. The signal is emitted by hand so that handlers bound to a clerk's choice run. A
    // missing text fails the test before the index is set.
    static void choose(QComboBox* box, const QString& text) {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    // Appends a line and leaves it in Insert state without posting it. Setting aBH to a category
    // code is what makes the document look the code up, filling aMC or opening the picker.
    static void line(ClientDataSet& mx, const QString& code, const QString& text, double amount) {
        mx.Append();
        mx.FieldByName(QStringLiteral("aBH")).SetValue(code);
        mx.FieldByName(QStringLiteral("ZY")).SetValue(text);
        mx.FieldByName(QStringLiteral("JE")).SetValue(amount);
    }
    // Typed key by key, as the binding sees a clerk's typing.
    static void type(QWidget* target, const QString& text) {
        // Key_unknown with the character as event text is enough for the line edit to insert it.
        // One event per character lets the binding see every intermediate text, such as "1" before
        // "10".
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
        }
    }
    // Reads the account's closing balance QMJE straight from the server, so checks see what was
    // committed and not what a dataset holds.
    static double balance(int account) {
        return QueryScalar(QStringLiteral("select QMJE from ZH where ID = ?"), {account}).toDouble();
    }
};

// The first save charges 120.5 + 300 = 420.5 to ZH 1, giving 5000 - 420.5 = 4579.5. The second
// save charges 150 + 300 = 450 to ZH 2, giving 20000 - 450 = 19550, and gives ZH 1 back its 5000.
TEST_F(CashTest, AnExpenseChargesItsAccountAndFollowsAChangeOfMethod) {
    ClientDataSet& zb = ds(QStringLiteral("Fykzzb"));
    zb.CommandText = QStringLiteral("select * from FYKZZB where 1 = 0");
    qint64 id = 0;
    {
        // Scoped so that the window is destroyed before the balance check and before the dataset
        // is reopened for the second window.
        Recorded<TfrmFykz> w;
        w.OpenMode = QStringLiteral("A");
        w.show();
        EXPECT_TRUE(zb[QStringLiteral("DJBH")].toString().startsWith(QStringLiteral("KZ")));
        w.cbJSR->setEditText(QStringLiteral("001"));
        zb.FieldByName(QStringLiteral("JSR")).SetValue(QStringLiteral("001")); // a code typed becomes the name
        EXPECT_EQ(zb[QStringLiteral("JSR")].toString(), QStringLiteral("张三"));
        // 现金 is SFKFS 1, whose ZHID is 1, so choosing the method sets the document's account as
        // well.
        choose(w.cbSFKFS, QStringLiteral("现金"));
        EXPECT_EQ(zb[QStringLiteral("ZHID")].toInt(), 1);
        ClientDataSet& mx = ds(QStringLiteral("Fykz"));
        line(mx, QStringLiteral("01"), QStringLiteral("打印纸"), 120.5);
        EXPECT_EQ(mx[QStringLiteral("aMC")].toString(), QStringLiteral("办公费"));
        line(mx, QStringLiteral("02"), QStringLiteral("出差"), 300);
        line(mx, QStringLiteral("51"), QStringLiteral("利息"), 1); // an income category: the picker opens
        // Lets any queued handling of the third line run before picked is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(w.picked, QStringList{QStringLiteral("51")});
        // The picker was declined, so the income category code 51 was not taken on an expense
        // line.
        EXPECT_EQ(mx[QStringLiteral("SRZCLBID")].toInt(), 0);
        // Drops the unposted third line. The total then holds only the first two lines: 120.5 +
        // 300 = 420.5.
        mx.Cancel();
        EXPECT_DOUBLE_EQ(zb[QStringLiteral("JE")].toDouble(), 420.5);
        ASSERT_TRUE(w.aSaveExecute());
        id = zb[QStringLiteral("ID")].toLongLong();
        w.close();
    }
    EXPECT_DOUBLE_EQ(balance(1), 4579.5);

    // Reopened: 转帐支票 moves the document to its bank account; 办公费 becomes 150.
    zb.CommandText = QStringLiteral("select * from FYKZZB");
    // Reopened with the unfiltered query so that Locate can place the header on the saved document
    // before the window opens in M mode.
    zb.Close();
    zb.Open();
    ASSERT_TRUE(zb.Locate(QStringLiteral("ID"), {id}));
    {
        TfrmFykz w;
        w.OpenMode = QStringLiteral("M");
        w.show();
        // 转帐支票 is SFKFS 2 with ZHID 2. The saved charge therefore moves from ZH 1 to ZH 2.
        choose(w.cbSFKFS, QStringLiteral("转帐支票"));
        EXPECT_EQ(zb[QStringLiteral("ZHID")].toInt(), 2);
        ClientDataSet& mx = ds(QStringLiteral("Fykz"));
        mx.First();
        mx.Edit();
        // The first line (办公费, 120.5) becomes 150, which raises the document total from 420.5 to
        // 450.
        mx.FieldByName(QStringLiteral("JE")).SetValue(150);
        ASSERT_TRUE(w.aSaveExecute());
        w.close();
    }
    EXPECT_DOUBLE_EQ(balance(1), 5000);
    EXPECT_DOUBLE_EQ(balance(2), 19550);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Two more employees with codes '1' and '10' make the typed prefix ambiguous. If the lookup ran on
// every keystroke, "1" would already match 李四.
TEST_F(CashTest, AnEmployeeCodeTypedBecomesTheNameWhenTheBoxIsLeftNotWhileTyping) {
    exec(QStringLiteral("insert into YG (ID, BH, XM, LZ) values (2, '1', '李四', false)"));
    exec(QStringLiteral("insert into YG (ID, BH, XM, LZ) values (3, '10', '王五', false)"));
    ClientDataSet& zb = ds(QStringLiteral("Fykzzb"));
    zb.CommandText = QStringLiteral("select * from FYKZZB where 1 = 0");
    TfrmFykz w;
    w.OpenMode = QStringLiteral("A");
    w.show();
    QApplication::setActiveWindow(&w);
    w.cbJSR->lineEdit()->setFocus();
    type(w.cbJSR->lineEdit(), QStringLiteral("10"));
    EXPECT_EQ(zb[QStringLiteral("JSR")].toString(), QStringLiteral("10")); // not 李四 after the "1"
    // Moving focus away from the combo box is what turns the typed code into the employee's name,
    // in both the field and the box.
    w.edRQ->setFocus();
    EXPECT_EQ(zb[QStringLiteral("JSR")].toString(), QStringLiteral("王五"));
    EXPECT_EQ(w.cbJSR->currentText(), QStringLiteral("王五"));
    // A code typed and saved at once, without leaving the box, is replaced too.
    w.cbJSR->lineEdit()->setFocus();
    // Selecting all makes the typed "001" replace the name now shown instead of being appended to
    // it.
    w.cbJSR->lineEdit()->selectAll();
    type(w.cbJSR->lineEdit(), QStringLiteral("001"));
    choose(w.cbSFKFS, QStringLiteral("现金"));
    // Posting with focus still in the box still converts '001' into 张三, so a save straight after
    // typing does not store a bare code.
    zb.Post();
    EXPECT_EQ(zb[QStringLiteral("JSR")].toString(), QStringLiteral("张三"));
    w.aCancelExecute();
    w.close();
    EXPECT_TRUE(messages.shown.isEmpty());
}

// An income document accepts only categories whose SRL is true. The expense category '01' opens
// the picker, while '51' is taken.
TEST_F(CashTest, OtherIncomeTakesIncomeCategoriesAndRaisesItsAccount) {
    ClientDataSet& zb = ds(QStringLiteral("Qtsrzb"));
    zb.CommandText = QStringLiteral("select * from QTSRZB where 1 = 0");
    Recorded<TfrmQtsr> w;
    w.OpenMode = QStringLiteral("A");
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("其它收入"));
    EXPECT_TRUE(zb[QStringLiteral("DJBH")].toString().startsWith(QStringLiteral("SR")));
    // 转帐支票 books the document on ZH 2, so the income of 88.8 raises it: 20000 + 88.8 = 20088.8.
    choose(w.cbSFKFS, QStringLiteral("转帐支票"));
    ClientDataSet& mx = ds(QStringLiteral("Qtsr"));
    line(mx, QStringLiteral("01"), QStringLiteral("not income"), 5);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.picked, QStringList{QStringLiteral("01")});
    // Drops the refused line, so only the 51 line is saved.
    mx.Cancel();
    line(mx, QStringLiteral("51"), QStringLiteral("利息"), 88.8);
    ASSERT_TRUE(w.aSaveExecute());
    EXPECT_DOUBLE_EQ(balance(2), 20088.8);
    w.close();
}

TEST_F(CashTest, ATransferNeedsTwoAccountsAndMovesTheMoneyBetweenThem) {
    Scripted<TfrmYhckqk> w;
    w.show();
    // The script runs on the edit form that aNew opens. aNew->trigger() returns only after the
    // script has finished with the form.
    w.script = [&](TfrmComEdit& form) {
        auto& edit = static_cast<TfrmYhckqkEdit&>(form);
        form.DBEdit1->setText(QStringLiteral("2024-05-06"));
        emit form.DBEdit1->textEdited(form.DBEdit1->text());
        choose(edit.cbZCZH, QStringLiteral("现金"));
        // The same account on both sides is refused with one message, and the form stays open for
        // correction.
        choose(edit.cbZRZH, QStringLiteral("现金"));
        auto* amount = form.findChild<QLineEdit*>(QStringLiteral("edJE"));
        amount->setText(QStringLiteral("2000"));
        emit amount->textEdited(amount->text());
        form.btnOk->click();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].title, QStringLiteral("录入错误"));
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("'转出帐户'与'转入帐户'不能相同, 请重新录入!"));
        EXPECT_TRUE(form.isVisible());
        // With 工商银行 as the out account the form is accepted and closes.
        choose(edit.cbZCZH, QStringLiteral("工商银行"));
        form.btnOk->click();
        EXPECT_FALSE(form.isVisible());
    };
    w.aNew->trigger();
    // 2000 moves from ZH 2 to ZH 1: 5000 + 2000 = 7000 and 20000 - 2000 = 18000.
    EXPECT_DOUBLE_EQ(balance(1), 7000);
    EXPECT_DOUBLE_EQ(balance(2), 18000);
    ClientDataSet& list = *w.MainDataSet;
    EXPECT_EQ(list[QStringLiteral("aZCZHMC")].toString(), QStringLiteral("工商银行"));
    // The card for the saved transfer. Its values 2, 3 and 5 show the out account, the in account
    // and the amount, which is formatted with a thousands separator and two decimals.
    TfrmYhckqkCk card(list[QStringLiteral("ID")].toLongLong());
    EXPECT_EQ(card.Value(2)->text(), QStringLiteral("工商银行"));
    EXPECT_EQ(card.Value(3)->text(), QStringLiteral("现金"));
    EXPECT_EQ(card.Value(5)->text(), QStringLiteral("2,000.00"));
    w.close();
}

TEST_F(CashTest, TheListsShowTheirKindsDocumentsWithTheLinesAndOpenTheirDocumentWindow) {
    exec(QStringLiteral("insert into FYKZZB (ID, DJBH, RQ, JE, ZHID, SFKFSID) values (1, 'KZ2405060001', "
                        "'2024-05-06', 30, 1, 1)"));
    exec(QStringLiteral("insert into FYKZ (ZBID, HH, SRZCLBID, ZY, JE) values (1, 1, 1, 'a', 10)"));
    exec(QStringLiteral("insert into FYKZ (ZBID, HH, SRZCLBID, ZY, JE) values (1, 2, 2, 'b', 20)"));
    exec(QStringLiteral("insert into QTSRZB (ID, DJBH, RQ, JE, ZHID, SFKFSID) values (1, 'SR2405060001', "
                        "'2024-05-06', 5, 2, 2)"));
    // The same list form is built from each descriptor. The expense fixture has two lines on ZH 1;
    // the income fixture has no lines and uses ZH 2.
    for (const CashDesc* desc : {&ExpenseDesc(), &IncomeDesc()}) {
        TfrmCashList list(*desc);
        list.show();
        // setChecked does not emit clicked, so the click handler is called by hand to drop the
        // date filter. Otherwise the fixed 2024 documents could fall outside the default range.
        list.chkDate->setChecked(false);
        list.chkDateClick();
        ASSERT_EQ(list.MainDataSet->RecordCount(), 1) << desc->listCaption;
        EXPECT_EQ((*list.MainDataSet)[QStringLiteral("aZHMC")].toString(),
                  desc->income ? QStringLiteral("工商银行") : QStringLiteral("现金"));
        // The second grid shows the lines of the current document: 2 for the expense and 0 for the
        // income, which was inserted without lines.
        EXPECT_EQ(list.DBGrid2->DataSet()->RecordCount(), desc->income ? 0 : 2);
        const std::unique_ptr<TfrmComDj> document(list.CreateDocument());
        // CreateDocument returns an owned window. Its object name shows that the list opened its
        // own kind's document form.
        EXPECT_EQ(document->objectName(), QString::fromLatin1(desc->name));
        list.close();
    }
}

} // namespace
