// The purchase payment window over a real server: one supplier with open
// credit receipts (and, where a case needs it, an opening payable and an
// advance), a cash account with its payment method. What a saved payment did
// is read back from the database: the receipts' paid amounts, the supplier's
// payable and advance, the account.

#include "client/data/common.h"
#include "client/data/datamodule.h"
#include "client/documents/dispatcher.h"
#include "client/documents/register_documents.h"
#include "client/documents/settlement.h"
#include "client/forms/editgrid.h"
#include "client/forms/windows.h"
#include "client/tools/dbgrid.h"
#include "common/values.h"
#include "store/documents.h"
#include "tests/client/basic/fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTest>

using namespace sylvar::client;
using namespace sylvar::client::testing;

namespace {

class PaymentTest : public BasicTest {
protected:
    void SetUp() override {
        BasicTest::SetUp();
        exec(QStringLiteral("insert into GYS (ID, BH, MC, QCJE, YXJE, QMJE, ZT) values (1, 'G01', '华联五金', 0, 0, 0, "
                            "false)"));
        exec(QStringLiteral("insert into GYS (ID, BH, MC, QCJE, YXJE, QMJE, ZT) values (2, 'G02', '东方商行', 0, 0, 0, "
                            "false)"));
        exec(QStringLiteral("insert into ZH (ID, MC, YHL, QCJE, QMJE) values (1, '现金', false, 1000, 1000)"));
        exec(QStringLiteral("insert into SFKFS (ID, MC, ZHID) values (1, '现金', 1)"));
        exec(QStringLiteral("insert into CK (ID, XH, MC) values (1, 1, '总仓')"));
    }

    // A credit receipt of the supplier with what was paid of it; the
    // supplier owes the rest.
    void receipt(int id, int supplier, double amount, double paid = 0) {
        exec(QStringLiteral("insert into CGSHZB (ID, DJBH, RQ, GYSID, CKID, CGLX, FPLX, SFKFSID, ZHID, JE, YFJE) "
                            "values (%1, 'CS%1', '2026-03-0%1', %2, 1, 2, 1, 0, 0, %3, %4)")
                 .arg(id)
                 .arg(supplier)
                 .arg(amount)
                 .arg(paid));
        exec(QStringLiteral("update GYS set QMJE = QMJE + %1 where ID = %2").arg(amount - paid).arg(supplier));
    }

    std::unique_ptr<TfrmCgfk> open(const QString& mode = QStringLiteral("A")) {
        ClientDataSet& zb = ds(QStringLiteral("Cgfkzb"));
        zb.Close();
        zb.CommandText.clear();
        zb.Open();
        auto w = std::make_unique<TfrmCgfk>();
        w->OpenMode = mode;
        w->show();
        return w;
    }

    static void setHeader(TfrmCgfk& w, const QString& field, const QVariant& value) {
        ClientDataSet& zb = w.ZbDataSet();
        if (zb.State() == DataSetState::Browse)
            zb.Edit();
        zb.FieldByName(field).SetValue(value);
    }

    // A new payment of the supplier: its amount, whether the advance pays too.
    std::unique_ptr<TfrmCgfk> payment(const QString& supplier, double amount, bool useAdvance = false) {
        auto w = open();
        setHeader(*w, QStringLiteral("aGYSBH"), supplier);
        setHeader(*w, QStringLiteral("JE"), amount);
        if (useAdvance)
            setHeader(*w, QStringLiteral("SYJY"), true);
        return w;
    }

    static void share(TfrmCgfk& w, int row, double amount) {
        ClientDataSet& mx = w.MxDataSet();
        mx.SetRecNo(row);
        mx.Edit();
        mx.FieldByName(QStringLiteral("JE")).SetValue(amount);
        mx.Post();
    }

    // The lines as "number open share".
    static QStringList lines(TfrmCgfk& w) {
        QStringList seen;
        ClientDataSet& mx = w.MxDataSet();
        for (int row = 0; row < mx.RecordCount(); ++row) {
            mx.SetRecNo(row);
            seen.append(QStringLiteral("%1 %2 %3")
                            .arg(mx[QStringLiteral("aDDBH")].toString(),
                                 mx.FieldByName(QStringLiteral("aMFJE")).DisplayText(),
                                 mx.FieldByName(QStringLiteral("JE")).DisplayText()));
        }
        return seen;
    }

    static double paidOf(int receipt) {
        return QueryScalar(QStringLiteral("select YFJE from CGSHZB where ID = %1").arg(receipt)).toDouble();
    }
    static double supplier(const char* column, int id = 1) {
        return QueryScalar(QStringLiteral("select %1 from GYS where ID = %2").arg(QLatin1String(column)).arg(id))
            .toDouble();
    }

    QString lastMessage() const { return messages.shown.isEmpty() ? QString() : messages.shown.last().text; }
};

// 自动付款(所有) pays the oldest receipts in full first: 100 over 60 and 50
// open gives 60 and 40; 30 more from the advance gives 60 and 50 with 20.00
// left, which goes back to the advance once the question is answered.
TEST_F(PaymentTest, AutomaticAllocationPaysTheOldestReceiptsFirst) {
    const struct {
        double amount;
        double advance;
        QStringList lines;
        const char* remainder;
        double advanceAfter; // the supplier's advance once saved
    } cases[] = {
        {100, 0, {"CS1 60.00 60.00", "CS2 50.00 40.00"}, "0.00", 0},
        {100, 30, {"CS1 60.00 60.00", "CS2 50.00 50.00"}, "20.00", 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.advance);
        exec(QStringLiteral("delete from CGSHZB"));
        exec(QStringLiteral("update GYS set QMJE = 0, YXJE = %1").arg(c.advance));
        receipt(1, 1, 60);
        receipt(2, 1, 80, 30);
        receipt(3, 2, 70); // another supplier's
        auto w = payment(QStringLiteral("G01"), c.amount, c.advance != 0);
        EXPECT_EQ(w->edBalance->text(), c.advance ? QStringLiteral("30.00") : QStringLiteral("0.00"));
        EXPECT_EQ(lines(*w), (QStringList{QStringLiteral("CS1 60.00 0.00"), QStringLiteral("CS2 50.00 0.00")}));
        EXPECT_EQ(w->edOpen->text(), QStringLiteral("110.00"));
        w->AllocateAll();
        EXPECT_EQ(lines(*w), c.lines);
        EXPECT_EQ(w->edRemainder->text(), QString::fromLatin1(c.remainder));
        if (c.advance)
            messages.answer(MessageButton::Yes);
        ASSERT_TRUE(w->aSaveExecute()) << lastMessage().toStdString();
        if (c.advance) {
            EXPECT_EQ(lastMessage(), QStringLiteral("付款有结余，结余金额转入对应供应商预付款中?"));
        }
        EXPECT_DOUBLE_EQ(paidOf(1), 60);
        EXPECT_DOUBLE_EQ(paidOf(2), c.advance ? 80 : 70);
        EXPECT_DOUBLE_EQ(supplier("QMJE"), c.advance ? 0 : 10);
        EXPECT_DOUBLE_EQ(supplier("YXJE"), c.advanceAfter);
        EXPECT_DOUBLE_EQ(QueryScalar(QStringLiteral("select QMJE from ZH where ID = 1")).toDouble(),
                         1000 - c.amount * (&c - cases + 1));
        w->close();
    }
}

// The checks of a save, in their order; each stops it, the document as entered.
TEST_F(PaymentTest, TheFiveChecksStopTheSaveInTheirOrder) {
    receipt(1, 1, 60);
    receipt(2, 1, 80, 30);
    const struct {
        const char* name;
        double amount;
        QList<std::pair<int, double>> shares;
        const char* message;
    } cases[] = {
        {"no money", 0, {}, "可用总金额不能为零, 请输入'付款金额'或选择'使用结余额'!"},
        {"nothing allocated", 50, {}, "付款金额没有付任何应付单据。（如果要进行预付付款，请选择'付款类型'为预付款）"},
        {"more than available", 50, {{0, 60}}, "本次付款总金额不应该大于可用总金额，请重新分配本次付款。"},
        {"more than open", 100, {{0, 10}, {1, 50.01}}, "本次付款不应该大于收货单未付金额。"},
        {"a remainder declined", 100, {{0, 60}}, "付款有结余，结余金额转入对应供应商预付款中?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        auto w = payment(QStringLiteral("G01"), c.amount);
        for (const auto& [row, amount] : c.shares)
            share(*w, row, amount);
        messages.answer(MessageButton::No);
        EXPECT_FALSE(w->aSaveExecute());
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(lastMessage(), QString::fromUtf8(c.message));
        messages.answers.clear();
        if (QString::fromLatin1(c.name) == QStringLiteral("more than open")) {
            EXPECT_EQ(w->MxDataSet().RecNo(), 1) << "the grid stops on the line";
        }
        EXPECT_EQ(QueryScalar(QStringLiteral("select count(*) from CGFKZB")).toInt(), 0);
        w->aCancelExecute();
        w->close();
    }
}

// Amounts compare to the cent: 10.10 + 20.20 settles 30.30, and the rest of
// a part-paid 250.35 (33.33 paid) is 217.02, which may be paid in full.
TEST_F(PaymentTest, AmountsCompareToTheCent) {
    receipt(1, 1, 30.30);
    for (double amount : {10.10, 20.20}) {
        auto w = payment(QStringLiteral("G01"), amount);
        w->AllocateAll();
        ASSERT_TRUE(w->aSaveExecute()) << lastMessage().toStdString();
        w->close();
    }
    EXPECT_EQ(sylvar::RoundValue(30.30 - paidOf(1), 2), 0);
    // Settled: a further payment finds nothing open.
    {
        auto w = payment(QStringLiteral("G01"), 5);
        EXPECT_TRUE(w->MxDataSet().IsEmpty());
        w->aCancelExecute();
    }
    receipt(2, 1, 250.35, 33.33);
    auto w = payment(QStringLiteral("G01"), 217.02);
    EXPECT_EQ(lines(*w), QStringList{QStringLiteral("CS2 217.02 0.00")});
    w->AllocateCurrent();
    EXPECT_EQ(lines(*w), QStringList{QStringLiteral("CS2 217.02 217.02")});
    EXPECT_EQ(w->edRemainder->text(), QStringLiteral("0.00"));
    ASSERT_TRUE(w->aSaveExecute()) << lastMessage().toStdString();
    EXPECT_DOUBLE_EQ(paidOf(2), 250.35);
    // 自动付款(当前收货单) on a line with money takes it back.
    w->AllocateCurrent();
    EXPECT_EQ(w->Allocated(), 0);
}

// A prepayment has no lines and puts all of its money on the advance; an
// amount changed after allocating changes what goes to the advance.
TEST_F(PaymentTest, PrepaymentsAndAmountsChangedAfterAllocating) {
    receipt(1, 1, 60);
    {
        auto w = payment(QStringLiteral("G01"), 25);
        EXPECT_EQ(w->MxDataSet().RecordCount(), 1);
        setHeader(*w, QStringLiteral("aFKLX"), QStringLiteral("预付款"));
        EXPECT_EQ(w->ZbDataSet()[QStringLiteral("FKLX")].toInt(), 2);
        EXPECT_TRUE(w->MxDataSet().IsEmpty());
        EXPECT_FALSE(w->Box(QStringLiteral("SYJY"))->isEnabled());
        ASSERT_TRUE(w->aSaveExecute()) << lastMessage().toStdString();
        EXPECT_DOUBLE_EQ(supplier("YXJE"), 25);
        EXPECT_DOUBLE_EQ(supplier("QMJE"), 60);
        w->close();
    }
    auto w = payment(QStringLiteral("G01"), 40);
    w->AllocateAll();
    setHeader(*w, QStringLiteral("JE"), 50); // typed after allocating: 10 more to the advance
    messages.answer(MessageButton::Yes);
    ASSERT_TRUE(w->aSaveExecute()) << lastMessage().toStdString();
    EXPECT_DOUBLE_EQ(QueryScalar(QStringLiteral("select JEB from CGFKZB where JE = 50")).toDouble(), 10);
    EXPECT_DOUBLE_EQ(supplier("YXJE"), 35);
    EXPECT_DOUBLE_EQ(supplier("QMJE"), 20);
    EXPECT_DOUBLE_EQ(paidOf(1), 40);
}

// Reopened, a payment shows only the receipts it paid, each with its own
// share and the open amount counting that share back in; its type changed
// away and back, or its supplier changed and back, it saves again as it was.
TEST_F(PaymentTest, AReopenedPaymentShowsItsOwnAllocationsAndSavesAgain) {
    receipt(1, 1, 60);
    receipt(2, 1, 80, 30);
    {
        auto w = payment(QStringLiteral("G01"), 45);
        share(*w, 1, 45);
        ASSERT_TRUE(w->aSaveExecute()) << lastMessage().toStdString();
        w->close();
    }
    ASSERT_DOUBLE_EQ(paidOf(2), 75);
    auto w = open(QStringLiteral("M"));
    EXPECT_EQ(lines(*w), (QStringList{QStringLiteral("CS1 60.00 0.00"), QStringLiteral("CS2 50.00 45.00")}));
    EXPECT_EQ(w->edSettled->text(), QStringLiteral("30.00"));

    // Away to an advance and back: its own allocation again, saved without a clash.
    setHeader(*w, QStringLiteral("aFKLX"), QStringLiteral("预付款"));
    EXPECT_TRUE(w->MxDataSet().IsEmpty());
    setHeader(*w, QStringLiteral("aFKLX"), QStringLiteral("应付款"));
    EXPECT_EQ(lines(*w), (QStringList{QStringLiteral("CS1 60.00 0.00"), QStringLiteral("CS2 50.00 45.00")}));
    ASSERT_TRUE(w->aSaveExecute()) << lastMessage().toStdString();
    EXPECT_DOUBLE_EQ(paidOf(2), 75);
    EXPECT_EQ(QueryScalar(QStringLiteral("select count(*) from CGFK")).toInt(), 2);

    // To another supplier and back: every open receipt, this payment's share counted back in.
    setHeader(*w, QStringLiteral("aGYSBH"), QStringLiteral("G02"));
    EXPECT_TRUE(w->MxDataSet().IsEmpty());
    setHeader(*w, QStringLiteral("aGYSBH"), QStringLiteral("G01"));
    EXPECT_EQ(lines(*w), (QStringList{QStringLiteral("CS1 60.00 0.00"), QStringLiteral("CS2 50.00 45.00")}));
    share(*w, 1, 50);
    setHeader(*w, QStringLiteral("JE"), 50);
    ASSERT_TRUE(w->aSaveExecute()) << lastMessage().toStdString();
    EXPECT_DOUBLE_EQ(paidOf(2), 80);
    EXPECT_DOUBLE_EQ(supplier("QMJE"), 60 + 50 - 50);
}

// A supplier's opening payable is offered first and settled like a receipt.
TEST_F(PaymentTest, AnOpeningPayableIsOfferedFirst) {
    receipt(1, 1, 60);
    exec(QStringLiteral("insert into CGSHZB (ID, DJBH, GYSID, JE, YFJE, CGLX, BZ) values (-1, '期初应付', 1, 40, 0, 0, "
                        "'供应商期初应付款')"));
    exec(QStringLiteral("update GYS set QCJE = 40, QMJE = QMJE + 40 where ID = 1"));
    auto w = payment(QStringLiteral("G01"), 50);
    EXPECT_EQ(lines(*w), (QStringList{QStringLiteral("期初应付 40.00 0.00"), QStringLiteral("CS1 60.00 0.00")}));
    w->AllocateAll();
    ASSERT_TRUE(w->aSaveExecute()) << lastMessage().toStdString();
    EXPECT_DOUBLE_EQ(paidOf(-1), 40);
    EXPECT_DOUBLE_EQ(paidOf(1), 10);
    EXPECT_DOUBLE_EQ(supplier("QMJE"), 50);
}

// The window alone makes lines: 增加项目 and 删除项目 are hidden, and a line
// the user starts, from the grid or otherwise, is refused.
TEST_F(PaymentTest, TheUserCannotAddOrDeleteLines) {
    receipt(1, 1, 60);
    auto w = payment(QStringLiteral("G01"), 10);
    EXPECT_FALSE(w->aInsert->isVisible());
    EXPECT_FALSE(w->aDelete->isVisible());
    EXPECT_FALSE(w->aInsert->isEnabled());
    for (QAction* a : w->ToolBar1->actions()) {
        auto* b = qobject_cast<QToolButton*>(w->ToolBar1->widgetForAction(a));
        if (b && (b->defaultAction() == w->aInsert || b->defaultAction() == w->aDelete)) {
            EXPECT_FALSE(b->isVisible()) << "its tool button is hidden too";
        }
    }
    ClientDataSet& mx = w->MxDataSet();
    EXPECT_ANY_THROW(mx.Append());
    EXPECT_ANY_THROW(mx.Delete());
    w->DBGrid1->setFocus();
    w->DBGrid1->MoveTo(0, w->DBGrid1->IndexOfColumn(QStringLiteral("JE")));
    QTest::keyClick(w->DBGrid1, Qt::Key_Down);
    EXPECT_EQ(mx.RecordCount(), 1);
    // The explanation shows and goes.
    w->aTs->trigger();
    EXPECT_TRUE(w->pnlTs->isVisible());
    QTest::mouseClick(w->pnlTs->findChild<QPushButton*>(QStringLiteral("btnTsClose")), Qt::LeftButton);
    EXPECT_FALSE(w->pnlTs->isVisible());
    w->aCancelExecute();
}

// The payment list shows the payments with their type; a line deleted there
// moves its money to the supplier's advance. 查看购进单 opens the line's receipt.
TEST_F(PaymentTest, TheListAndTheReceiptOfALine) {
    RegisterDocumentWindows();
    receipt(1, 1, 60);
    {
        auto w = payment(QStringLiteral("G01"), 30);
        w->AllocateAll();
        ASSERT_TRUE(w->aSaveExecute());
        QString opened;
        const ShowDocumentStep before = SetShowDocumentStep([&opened](QDialog& window) {
            opened = QString::fromLatin1(window.metaObject()->className());
        });
        w->aCKGJD->trigger();
        SetShowDocumentStep(before);
        EXPECT_EQ(opened, QStringLiteral("sylvar::client::TfrmCgsh"));
        w->close();
    }
    const WindowFactory factory = FindWindowFactory(QStringLiteral("frmCgfkzb"));
    ASSERT_TRUE(factory);
    std::unique_ptr<TfrmTradeList> list(qobject_cast<TfrmTradeList*>(factory(nullptr)));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("采购付款单总表"));
    list->show();
    ASSERT_EQ(list->MainDataSet->RecordCount(), 1);
    EXPECT_EQ((*list->MainDataSet)[QStringLiteral("aFKLX")].toString(), QStringLiteral("应付款"));
    EXPECT_EQ((*list->MainDataSet)[QStringLiteral("aSYJY")].toString(), QStringLiteral("否"));
    ASSERT_EQ(list->DBGrid2->DataSet()->RecordCount(), 1);
    list->EnterGrid(list->DBGrid2);
    messages.answer(MessageButton::Yes);
    list->aDelExecute();
    EXPECT_EQ(QueryScalar(QStringLiteral("select count(*) from CGFK")).toInt(), 0);
    EXPECT_DOUBLE_EQ(QueryScalar(QStringLiteral("select JEB from CGFKZB")).toDouble(), 30);
    EXPECT_DOUBLE_EQ(paidOf(1), 0);
    EXPECT_DOUBLE_EQ(supplier("YXJE"), 30);
    EXPECT_DOUBLE_EQ(supplier("QMJE"), 60);
    list->close();
}

// The receipt of money is the payment's twin: a customer's credit deliveries
// with money open (not cash ones, not another customer's), the opening
// receivable first, each with its due date; the same allocation and checks
// with the sales texts.
TEST_F(PaymentTest, AReceiptOfMoneyMirrorsThePayment) {
    exec(QStringLiteral("insert into DQ (ID, MC) values (1, '华东')"));
    for (int id : {1, 2})
        exec(QStringLiteral("insert into KH (ID, BH, MC, DQID, QCJE, QMJE, YXJE, XYED, ZT) "
                            "values (%1, 'K0%1', '客户%1', 1, 0, 0, 0, 0, false)")
                 .arg(id));
    auto delivery = [this](int id, int customer, int kind, double amount, double received) {
        exec(QStringLiteral("insert into XSKDZB (ID, DJBH, RQ, KHID, CKID, XSLX, FPLX, SFKFSID, ZHID, JE, YSJE, SKQX) "
                            "values (%1, 'XD%1', '2026-03-0%1', %2, 1, %3, 1, 0, 0, %4, %5, 30)")
                 .arg(id)
                 .arg(customer)
                 .arg(kind)
                 .arg(amount)
                 .arg(received));
    };
    delivery(1, 1, 2, 60, 0);
    delivery(2, 1, 2, 80, 30);
    delivery(3, 1, 1, 70, 0);  // cash
    delivery(4, 2, 2, 70, 0);  // another customer's
    delivery(5, 1, 2, 20, 20); // received in full
    exec(QStringLiteral("insert into XSKDZB (ID, DJBH, KHID, JE, YSJE, XSLX, BZ) values (-1, '期初应收', 1, 15, 0, 0, "
                        "'客户期初应收款')"));
    exec(QStringLiteral("update KH set QMJE = 125 where ID = 1"));

    auto receipt = [this](double amount) {
        ClientDataSet& zb = ds(QStringLiteral("Xsskzb"));
        zb.Close();
        zb.CommandText.clear();
        zb.Open();
        auto w = std::make_unique<TfrmXssk>();
        w->OpenMode = QStringLiteral("A");
        w->show();
        ClientDataSet& header = w->ZbDataSet();
        header.FieldByName(QStringLiteral("aKHBH")).SetValue(QStringLiteral("K01"));
        header.FieldByName(QStringLiteral("JE")).SetValue(amount);
        return w;
    };
    auto linesOf = [](TfrmXssk& w) {
        QStringList seen;
        ClientDataSet& mx = w.MxDataSet();
        for (int row = 0; row < mx.RecordCount(); ++row) {
            mx.SetRecNo(row);
            seen.append(QStringLiteral("%1 %2 %3 %4")
                            .arg(mx[QStringLiteral("aDDBH")].toString(), mx[QStringLiteral("aSKQX")].toString(),
                                 mx.FieldByName(QStringLiteral("aMSJE")).DisplayText(),
                                 mx.FieldByName(QStringLiteral("JE")).DisplayText()));
        }
        return seen;
    };

    // The five checks with the sales texts.
    const struct {
        double amount;
        QList<std::pair<int, double>> shares;
        const char* message;
    } checks[] = {
        {0, {}, "可用总金额不能为零, 请输入'收款金额'或选择'使用结余额'!"},
        {50, {}, "收款金额没有付任何应收单据。（如果要进行预收收款，请选择'收款类型'为预收款）"},
        {50, {{1, 60}}, "本次收款总金额不应该大于可用总金额，请重新分配本次收款。"},
        {100, {{2, 50.01}}, "本次收款不应该大于销售单未收金额。"},
        {100, {{1, 60}}, "收款有结余，结余金额转入对应客户预收款中?"},
    };
    for (const auto& c : checks) {
        SCOPED_TRACE(c.message);
        messages.shown.clear();
        auto w = receipt(c.amount);
        for (const auto& [row, amount] : c.shares) {
            ClientDataSet& mx = w->MxDataSet();
            mx.SetRecNo(row);
            mx.Edit();
            mx.FieldByName(QStringLiteral("JE")).SetValue(amount);
            mx.Post();
        }
        messages.answer(MessageButton::No);
        EXPECT_FALSE(w->aSaveExecute());
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(lastMessage(), QString::fromUtf8(c.message));
        messages.answers.clear();
        w->aCancelExecute();
        w->close();
    }

    auto w = receipt(100);
    EXPECT_EQ(linesOf(*w), (QStringList{QStringLiteral("期初应收  15.00 0.00"), QStringLiteral("XD1 2026-03-31 60.00 0.00"),
                                        QStringLiteral("XD2 2026-04-01 50.00 0.00")}));
    w->AllocateAll();
    EXPECT_EQ(linesOf(*w), (QStringList{QStringLiteral("期初应收  15.00 15.00"),
                                        QStringLiteral("XD1 2026-03-31 60.00 60.00"),
                                        QStringLiteral("XD2 2026-04-01 50.00 25.00")}));
    ASSERT_TRUE(w->aSaveExecute()) << lastMessage().toStdString();
    EXPECT_DOUBLE_EQ(QueryScalar(QStringLiteral("select YSJE from XSKDZB where ID = -1")).toDouble(), 15);
    EXPECT_DOUBLE_EQ(QueryScalar(QStringLiteral("select YSJE from XSKDZB where ID = 2")).toDouble(), 55);
    EXPECT_DOUBLE_EQ(QueryScalar(QStringLiteral("select QMJE from KH where ID = 1")).toDouble(), 25);
    EXPECT_DOUBLE_EQ(QueryScalar(QStringLiteral("select QMJE from ZH where ID = 1")).toDouble(), 1100);
}

} // namespace
