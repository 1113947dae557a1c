// The purchase order, receipt and return windows over a small store on a real
// server: one supplier, two goods with a purchase price (one with an upper
// stock limit), a warehouse, cash and bank accounts with a payment method
// each. Saved documents are checked in the database.

#include "client/data/common.h"
#include "client/data/datamodule.h"
#include "client/documents/dispatcher.h"
#include "client/documents/register_documents.h"
#include "client/documents/trade.h"
#include "client/forms/editgrid.h"
#include "client/forms/windows.h"
#include "client/tools/dbgrid.h"
#include "store/documents.h"
#include "tests/client/basic/fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <functional>

using namespace sylvar::client;
using namespace sylvar::client::testing;

namespace {

// A trade document whose pickers are recorded instead of shown.
class Doc : public TfrmTradeDoc {
public:
    explicit Doc(const TradeDesc& desc) : TfrmTradeDoc(desc) {}
    bool PickGoods(const QString& typed) override {
        pickedGoods.append(typed);
        return false;
    }
    bool PickPartner(const QString& typed) override {
        pickedPartners.append(typed);
        return false;
    }
    // The earlier document the picker is answered with: its number, and OK or cancel.
    QString pickNumber;
    bool pickOk = true;
    bool clearPartner = false;
    QStringList listed; // the numbers the picker listed
    int picks = 0;
    int ExecPicker(TfrmDocumentPicker& picker) override {
        ++picks;
        picker.show();
        // The partner's name is offered as a search; another partner's document needs it cleared.
        if (clearPartner)
            picker.edPartner->clear();
        ClientDataSet& docs = *picker.LookupDataSet;
        for (docs.First(); !docs.Eof(); docs.Next())
            listed.append(docs[QStringLiteral("DJBH")].toString());
        if (!docs.Locate(QStringLiteral("DJBH"), {pickNumber}))
            docs.First();
        if (pickOk)
            picker.btnOkClick();
        else
            picker.reject();
        return picker.result();
    }
    QStringList pickedGoods;
    QStringList pickedPartners;
};

class TradeTest : public BasicTest {
protected:
    void SetUp() override {
        BasicTest::SetUp();
        exec(QStringLiteral("insert into CK (ID, XH, MC) values (1, 1, '总仓')"));
        exec(QStringLiteral("insert into HPLB (ID, MC) values (1, '五金')"));
        exec(QStringLiteral("insert into HP (ID, BH, PM, DW, HPLBID, JJ, JQJ, SX, XX, ZT) "
                            "values (1, 'L01', '螺丝', '盒', 1, 0.5, 0.5, 0, 0, false)"));
        exec(QStringLiteral("insert into HP (ID, BH, PM, DW, HPLBID, JJ, JQJ, SX, XX, ZT) "
                            "values (2, 'L02', '螺母', '盒', 1, 0.3, 0.3, 15, 0, false)"));
        exec(QStringLiteral("insert into HPKC (CKID, HPID, QCS, JCS) values (1, 1, 0, 4)"));
        exec(QStringLiteral("insert into HPKC (CKID, HPID, QCS, JCS) values (1, 2, 0, 10)"));
        exec(QStringLiteral("insert into GYS (ID, BH, MC, QCJE, YXJE, QMJE, ZT) values (1, 'G01', '华联五金', 0, 0, 0, "
                            "false)"));
        exec(QStringLiteral("insert into ZH (ID, MC, YHL, QCJE, QMJE) values (1, '现金', false, 1000, 1000)"));
        exec(QStringLiteral("insert into SFKFS (ID, MC, ZHID) values (1, '现金', 1)"));
        exec(QStringLiteral("insert into YG (ID, BH, XM, LZ, YWYBZ) values (1, '001', '王五', false, true)"));
        // The sales side: a customer with a credit limit, the first price kind with a price for 螺丝 only.
        exec(QStringLiteral("insert into DQ (ID, MC) values (1, '华东')"));
        exec(QStringLiteral("insert into KH (ID, BH, MC, DQID, QCJE, QMJE, YXJE, XYED, ZT) "
                            "values (1, 'K01', '东方贸易', 1, 0, 900, 0, 1000, false)"));
        exec(QStringLiteral("insert into SJZL (ID, XH, MC) values (2, 2, '批发价')"));
        exec(QStringLiteral("insert into SJZL (ID, XH, MC) values (1, 1, '零售价')"));
        exec(QStringLiteral("insert into HPSJ (SJZLID, HPID, SJ) values (1, 1, 1.2)"));
        exec(QStringLiteral("insert into HPSJ (SJZLID, HPID, SJ) values (2, 1, 1.1)"));
    }

    // A window on a new document of the kind, shown.
    std::unique_ptr<Doc> open(const char* table) {
        const TradeDesc& desc = TradeDescOf(QString::fromLatin1(table));
        ClientDataSet& zb = ds(desc.Kind().headerDataSet());
        zb.Close();
        zb.CommandText.clear(); // the provider's own query: every document of the kind
        zb.Open();
        auto w = std::make_unique<Doc>(desc);
        w->OpenMode = QStringLiteral("A");
        w->show();
        return w;
    }

    static void setHeader(Doc& w, const QString& field, const QVariant& value) {
        ClientDataSet& zb = w.ZbDataSet();
        if (zb.State() == DataSetState::Browse)
            zb.Edit();
        zb.FieldByName(field).SetValue(value);
    }

    static void line(Doc& w, const QString& code, double quantity, std::optional<double> price = {}) {
        ClientDataSet& mx = w.MxDataSet();
        mx.Append();
        if (price)
            mx.FieldByName(QStringLiteral("DJ")).SetValue(*price);
        mx.FieldByName(QStringLiteral("aBH")).SetValue(code);
        mx.FieldByName(QStringLiteral("SL")).SetValue(quantity);
        mx.Post();
    }

    QString lastMessage() const { return messages.shown.isEmpty() ? QString() : messages.shown.last().text; }
};

// Every new line of the three kinds counts in full (折扣 100) until a rate is
// typed; the price comes from the good's purchase price unless one was typed
// first; the header total follows the rounded line amounts.
TEST_F(TradeTest, NewLinesCountInFullAndTheTotalFollowsThem) {
    for (const char* table : {"CGDDZB", "CGSHZB", "CGTHZB"}) {
        SCOPED_TRACE(table);
        auto w = open(table);
        setHeader(*w, QStringLiteral("aGYSBH"), QStringLiteral("G01"));
        ClientDataSet& zb = w->ZbDataSet();
        EXPECT_EQ(zb[QStringLiteral("GYSID")].toInt(), 1);
        EXPECT_EQ(zb[QStringLiteral("aGYSMC")].toString(), QStringLiteral("华联五金"));
        line(*w, QStringLiteral("L01"), 2, 5.5);
        ClientDataSet& mx = w->MxDataSet();
        EXPECT_EQ(mx[QStringLiteral("NSL")].toDouble(), 100);
        EXPECT_EQ(mx[QStringLiteral("DJ")].toDouble(), 5.5) << "a price typed first is kept";
        EXPECT_DOUBLE_EQ(zb[QStringLiteral("JE")].toDouble(), 11.00);
        line(*w, QStringLiteral("L02"), 3);
        EXPECT_DOUBLE_EQ(mx[QStringLiteral("DJ")].toDouble(), 0.3) << "the purchase price";
        EXPECT_DOUBLE_EQ(zb[QStringLiteral("JE")].toDouble(), 11.90);
        // A rate typed on a line changes its share.
        mx.Edit();
        mx.FieldByName(QStringLiteral("NSL")).SetValue(50);
        mx.Post();
        EXPECT_DOUBLE_EQ(zb[QStringLiteral("JE")].toDouble(), 11.45);
        w->aCancelExecute();
        w->close();
    }
}

// A receipt paid in cash needs its method and account; on credit the
// payment boxes are closed and the term opens; the kind and invoice type
// never touch the lines' rates.
TEST_F(TradeTest, CashOrCreditDecidesThePaymentBoxesAndWhatMustBeEntered) {
    auto w = open("CGSHZB");
    ClientDataSet& zb = w->ZbDataSet();
    EXPECT_EQ(zb[QStringLiteral("aCGLX")].toString(), QStringLiteral("现款"));
    EXPECT_EQ(zb[QStringLiteral("CGLX")].toInt(), 1);
    EXPECT_EQ(zb[QStringLiteral("aFPLX")].toString(), QStringLiteral("收据"));
    EXPECT_EQ(zb[QStringLiteral("CKID")].toInt(), 1);
    setHeader(*w, QStringLiteral("aGYSBH"), QStringLiteral("G01"));
    line(*w, QStringLiteral("L01"), 2);

    // Cash without a method: refused, nothing saved.
    EXPECT_FALSE(w->aSaveExecute());
    EXPECT_EQ(lastMessage(), QStringLiteral("'付款方式'或'付款来源'未录入, 请继续录入!"));
    EXPECT_EQ(QueryScalar(QStringLiteral("select count(*) from CGSHZB")).toInt(), 0);
    EXPECT_TRUE(w->Box(QStringLiteral("SFKFSID"))->isEnabled());
    EXPECT_FALSE(w->Box(QStringLiteral("FKQX"))->isEnabled());

    // The method proposes its account.
    setHeader(*w, QStringLiteral("SFKFSID"), 1);
    EXPECT_EQ(zb[QStringLiteral("ZHID")].toInt(), 1);
    EXPECT_EQ(zb[QStringLiteral("aZHMC")].toString(), QStringLiteral("现金"));

    // On credit: the payment cleared and closed, the term open.
    setHeader(*w, QStringLiteral("aCGLX"), QStringLiteral("挂帐"));
    EXPECT_EQ(zb[QStringLiteral("CGLX")].toInt(), 2);
    EXPECT_EQ(zb[QStringLiteral("SFKFSID")].toInt(), 0);
    EXPECT_EQ(zb[QStringLiteral("ZHID")].toInt(), 0);
    EXPECT_FALSE(w->Box(QStringLiteral("SFKFSID"))->isEnabled());
    EXPECT_FALSE(w->Box(QStringLiteral("PH"))->isEnabled());
    EXPECT_TRUE(w->Box(QStringLiteral("FKQX"))->isEnabled());
    setHeader(*w, QStringLiteral("FKQX"), 30);
    setHeader(*w, QStringLiteral("aFPLX"), QStringLiteral("增值税发票"));
    EXPECT_EQ(zb[QStringLiteral("FPLX")].toInt(), 3);
    EXPECT_EQ(w->MxDataSet()[QStringLiteral("NSL")].toDouble(), 100) << "the selectors leave the rates alone";
    // Back to cash: no term.
    setHeader(*w, QStringLiteral("aCGLX"), QStringLiteral("现款"));
    EXPECT_EQ(zb[QStringLiteral("FKQX")].toInt(), 0);
    setHeader(*w, QStringLiteral("aCGLX"), QStringLiteral("挂帐"));
    EXPECT_TRUE(w->aSaveExecute());
    EXPECT_EQ(QueryScalar(QStringLiteral("select CGLX from CGSHZB")).toInt(), 2);
    EXPECT_EQ(QueryScalar(QStringLiteral("select FPLX from CGSHZB")).toInt(), 3);
    EXPECT_EQ(QueryScalar(QStringLiteral("select NSL from CGSH")).toDouble(), 100);
    EXPECT_EQ(QueryScalar(QStringLiteral("select JCS from HPKC where HPID = 1")).toDouble(), 6);
    EXPECT_DOUBLE_EQ(QueryScalar(QStringLiteral("select QMJE from GYS where ID = 1")).toDouble(), 1.0);
    w->close();
}

// A refund to the supplier's advance has no method or account; a refund in
// cash must name them.
TEST_F(TradeTest, ARefundInCashNeedsItsMethodAndARefundToAdvanceNone) {
    auto w = open("CGTHZB");
    ClientDataSet& zb = w->ZbDataSet();
    EXPECT_EQ(zb[QStringLiteral("aTHLX")].toString(), QStringLiteral("供应商退现款"));
    EXPECT_EQ(zb[QStringLiteral("SFKFSID")].toInt(), 1) << "the first payment method";
    EXPECT_EQ(zb[QStringLiteral("ZHID")].toInt(), 1);
    setHeader(*w, QStringLiteral("aGYSBH"), QStringLiteral("G01"));
    line(*w, QStringLiteral("L01"), 1);
    setHeader(*w, QStringLiteral("ZHID"), 0);
    EXPECT_FALSE(w->aSaveExecute());
    EXPECT_EQ(lastMessage(), QStringLiteral("'收款方式'或'收款帐户'未录入, 请继续录入!"));
    setHeader(*w, QStringLiteral("aTHLX"), QStringLiteral("退款转入预付款"));
    EXPECT_EQ(zb[QStringLiteral("SFKFSID")].toInt(), 0);
    EXPECT_FALSE(w->Box(QStringLiteral("ZHID"))->isEnabled());
    EXPECT_TRUE(w->aSaveExecute());
    EXPECT_EQ(QueryScalar(QStringLiteral("select THLX from CGTHZB")).toInt(), 2);
    EXPECT_EQ(QueryScalar(QStringLiteral("select JCS from HPKC where HPID = 1")).toDouble(), 3);
    w->close();
    // Without method and account it still lists.
    zb.Close();
    zb.Open();
    EXPECT_EQ(zb.RecordCount(), 1);
    EXPECT_EQ(zb[QStringLiteral("aTHLX")].toString(), QStringLiteral("退款转入预付款"));
}

// The stock warnings advise; the line stays as entered.
TEST_F(TradeTest, StockWarningsKeepTheLine) {
    const struct {
        const char* table;
        const char* code;
        double quantity;
        const char* warning;
    } cases[] = {
        {"CGSHZB", "L02", 6, "收货后，货品'螺母'的总库存量已经超过设定的库存上限。"},
        {"CGTHZB", "L01", 5, "退货后，货品'螺丝'的总库存量将出现负数。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        messages.shown.clear();
        auto w = open(c.table);
        line(*w, QString::fromLatin1(c.code), c.quantity);
        QCoreApplication::processEvents();
        EXPECT_EQ(lastMessage(), QString::fromUtf8(c.warning));
        EXPECT_EQ(w->MxDataSet()[QStringLiteral("SL")].toDouble(), c.quantity);
        w->aCancelExecute();
        w->close();
    }
    // Within the limit: no word.
    messages.shown.clear();
    auto w = open("CGSHZB");
    line(*w, QStringLiteral("L02"), 5);
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.shown.isEmpty());
    w->aCancelExecute();
}

// Unknown codes open the pickers, offered what was typed.
TEST_F(TradeTest, UnknownCodesOpenThePickers) {
    auto w = open("CGDDZB");
    setHeader(*w, QStringLiteral("aGYSBH"), QStringLiteral("G9"));
    w->MxDataSet().Append();
    w->MxDataSet().FieldByName(QStringLiteral("aBH")).SetValue(QStringLiteral("X9"));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->pickedPartners, QStringList{QStringLiteral("G9")});
    EXPECT_EQ(w->pickedGoods, QStringList{QStringLiteral("X9")});
    EXPECT_EQ(w->MxDataSet()[QStringLiteral("HPID")].toInt(), 0);
    w->aCancelExecute();
}

// A supplier code typed into its box is looked up once the box is left,
// not at its first letter.
TEST_F(TradeTest, ASupplierCodeTypedIsLookedUpWhenTheBoxIsLeft) {
    auto w = open("CGDDZB");
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    auto* box = qobject_cast<QLineEdit*>(w->Box(QStringLiteral("aGYSBH")));
    ASSERT_TRUE(box);
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("G01"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->pickedPartners.isEmpty());
    EXPECT_EQ(w->ZbDataSet()[QStringLiteral("aGYSBH")].toString(), QStringLiteral("G01"));
    EXPECT_EQ(w->ZbDataSet()[QStringLiteral("GYSID")].toInt(), 0);
    QTest::keyClick(box, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->pickedPartners.isEmpty());
    EXPECT_EQ(w->ZbDataSet()[QStringLiteral("GYSID")].toInt(), 1);
    EXPECT_EQ(w->ZbDataSet()[QStringLiteral("aGYSMC")].toString(), QStringLiteral("华联五金"));
    w->aCancelExecute();
}

// A command's key reaches the window from a header box that has a use of its
// own for it: Ctrl+Z in a text box opens 选择订单 rather than undoing.
TEST_F(TradeTest, ACommandsKeyIsTheWindowsInAHeaderBox) {
    auto w = open("CGSHZB");
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    setHeader(*w, QStringLiteral("aGYSBH"), QStringLiteral("G01"));
    w->edBZ->setFocus();
    w->pickOk = false;
    QTest::keyClick(w->edBZ, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w->picks, 1);
    w->aCancelExecute();
}

// The stamps: an order stopped, or taken in full by receipts; a receipt in
// cash, or on credit and paid.
TEST_F(TradeTest, StampsShowAnOrdersAndAReceiptsState) {
    exec(QStringLiteral("insert into CGDDZB (ID, DJBH, RQ, GYSID, JE, ZT) values (1, 'CD1', '2026-03-01', 1, 0, false)"));
    exec(QStringLiteral("insert into CGDD (ZBID, HH, RQ, HPID, SL, DJ, NSL) values (1, 1, '2026-03-01', 1, 10, 1, 100)"));
    exec(QStringLiteral("insert into CGDD (ZBID, HH, RQ, HPID, SL, DJ, NSL) values (1, 2, '2026-03-01', 2, 0.8, 1, 100)"));
    const TradeDesc& orders = TradeDescOf(QStringLiteral("CGDDZB"));
    auto stampOf = [&](const TradeDesc& desc) {
        ClientDataSet& zb = ds(desc.Kind().headerDataSet());
        zb.Close();
        zb.CommandText.clear();
        zb.Open();
        Doc w(desc);
        w.OpenMode = QStringLiteral("V");
        w.show();
        if (w.aXzdd) {
            EXPECT_FALSE(w.aXzdd->isEnabled()) << "a document looked at takes no lines in";
        }
        const QString stamp = w.Stamp();
        w.close();
        return stamp;
    };
    EXPECT_EQ(stampOf(orders), QString()) << "nothing received";
    // Received 10 and 0.7 + 0.1 of 0.8: taken in full at 3 decimals.
    exec(QStringLiteral("insert into CGSH (ZBID, HH, RQ, HPID, SL, DJ, NSL, CKID, DDID) values (9, 1, '2026-03-02', 1, "
                        "10, 1, 100, 1, 1)"));
    exec(QStringLiteral("insert into CGSH (ZBID, HH, RQ, HPID, SL, DJ, NSL, CKID, DDID) values (9, 2, '2026-03-02', 2, "
                        "0.7, 1, 100, 1, 1)"));
    EXPECT_EQ(stampOf(orders), QString());
    exec(QStringLiteral("insert into CGSH (ZBID, HH, RQ, HPID, SL, DJ, NSL, CKID, DDID) values (9, 3, '2026-03-02', 2, "
                        "0.1, 1, 100, 1, 1)"));
    EXPECT_EQ(stampOf(orders), QStringLiteral("执行完毕"));
    exec(QStringLiteral("update CGDDZB set ZT = true"));
    EXPECT_EQ(stampOf(orders), QStringLiteral("中止执行"));

    const TradeDesc& receipts = TradeDescOf(QStringLiteral("CGSHZB"));
    exec(QStringLiteral("insert into CGSHZB (ID, DJBH, RQ, GYSID, CKID, CGLX, FPLX, SFKFSID, ZHID, JE, YFJE) "
                        "values (9, 'CS1', '2026-03-02', 1, 1, 1, 1, 1, 1, 10.8, 0)"));
    EXPECT_EQ(stampOf(receipts), QStringLiteral("现款采购"));
    exec(QStringLiteral("update CGSHZB set CGLX = 2, SFKFSID = 0, ZHID = 0, YFJE = 10.79"));
    EXPECT_EQ(stampOf(receipts), QString());
    exec(QStringLiteral("update CGSHZB set YFJE = 10.8"));
    EXPECT_EQ(stampOf(receipts), QStringLiteral("付款完毕"));
}

// Each list, opened from the menu's registry, shows its documents of the day
// or of every day with the partner, the names and texts of the header and the
// current document's lines; a receipt a payment still names stays.
TEST_F(TradeTest, EachListShowsItsDocumentsAndAPaidReceiptCannotBeDeleted) {
    RegisterDocumentWindows();
    const struct {
        const char* table;
        const char* listClass;
        const char* caption;
        const char* shown; // a column the list names by text
        const char* shownText;
    } cases[] = {
        {"CGDDZB", "TfrmCgddzb", "采购订单总表", "aZT", "否"},
        {"CGSHZB", "TfrmCgshzb", "采购收货单总表", "aCGLX", "挂帐"},
        {"CGTHZB", "TfrmCgthzb", "采购退货单总表", "aTHLX", "退款转入预付款"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const TradeDesc& desc = TradeDescOf(QString::fromLatin1(c.table));
        const sylvar::store::DocumentKind& kind = desc.Kind();
        qint64 id = 0;
        {
            auto w = open(c.table);
            setHeader(*w, QStringLiteral("aGYSBH"), QStringLiteral("G01"));
            if (kind.role == sylvar::store::DocumentRole::Goods)
                setHeader(*w, QStringLiteral("aCGLX"), QStringLiteral("挂帐"));
            if (kind.role == sylvar::store::DocumentRole::Return)
                setHeader(*w, QStringLiteral("aTHLX"), QStringLiteral("退款转入预付款"));
            line(*w, QStringLiteral("L01"), 1, 2);
            line(*w, QStringLiteral("L02"), 1, 3);
            ASSERT_TRUE(w->aSaveExecute());
            id = w->DocumentId();
            w->close();
        }
        const WindowFactory factory = FindWindowFactory(kind.listWindow);
        ASSERT_TRUE(factory);
        std::unique_ptr<TfrmTradeList> list(qobject_cast<TfrmTradeList*>(factory(nullptr)));
        ASSERT_TRUE(list);
        EXPECT_EQ(QString::fromLatin1(list->metaObject()->className()),
                  QStringLiteral("sylvar::client::") + QString::fromLatin1(c.listClass));
        EXPECT_EQ(list->windowTitle(), QString::fromUtf8(c.caption));
        list->show();
        ASSERT_TRUE(list->chkDate->isChecked());
        ASSERT_EQ(list->MainDataSet->RecordCount(), 1);
        EXPECT_EQ((*list->MainDataSet)[QStringLiteral("ID")].toLongLong(), id);
        EXPECT_EQ((*list->MainDataSet)[QStringLiteral("aGYSMC")].toString(), QStringLiteral("华联五金"));
        EXPECT_EQ((*list->MainDataSet)[QString::fromLatin1(c.shown)].toString(), QString::fromUtf8(c.shownText));
        EXPECT_EQ(list->DBGrid2->DataSet()->RecordCount(), 2);
        list->chkDate->setChecked(false);
        list->chkDateClick();
        EXPECT_EQ(list->MainDataSet->RecordCount(), 1);

        if (kind.role == sylvar::store::DocumentRole::Goods) {
            EXPECT_DOUBLE_EQ((*list->MainDataSet)[QStringLiteral("MFJE")].toDouble(), 5);
            EXPECT_EQ(list->MainDataSet->FieldByName(QStringLiteral("YFJE1")).DisplayText(), QStringLiteral("0.00"));
            EXPECT_EQ(list->MainDataSet->FieldByName(QStringLiteral("MFJE")).DisplayText(), QStringLiteral("5.00"));
            // A payment naming the receipt with money keeps it.
            exec(QStringLiteral("insert into CGFKZB (ID, DJBH, RQ, GYSID, FKLX, SFKFSID, ZHID, JE) "
                                "values (7, 'CF1', '2026-03-02', 1, 1, 1, 1, 5)"));
            exec(QStringLiteral("insert into CGFK (ZBID, HH, RQ, DDID, JE) values (7, 1, '2026-03-02', %1, 5)").arg(id));
            messages.answer(MessageButton::Yes);
            list->aDelExecute();
            EXPECT_EQ(lastMessage(), QStringLiteral("已有明细资料,不能删除!"));
            EXPECT_EQ(QueryScalar(QStringLiteral("select count(*) from CGSHZB")).toInt(), 1);
            exec(QStringLiteral("update CGFK set JE = 0"));
        }
        messages.answer(MessageButton::Yes);
        list->aDelExecute();
        EXPECT_EQ(QueryScalar(QStringLiteral("select count(*) from %1").arg(kind.headerTable)).toInt(), 0);
        EXPECT_EQ(QueryScalar(QStringLiteral("select count(*) from %1").arg(kind.lineTable)).toInt(), 0);
        list->close();
    }
}

// 选择订单 takes what is still open of an order's lines, linked to the order;
// 引用收货单 takes a receipt's lines as they are; cancelling takes nothing but
// the document follows the supplier the picker stood on.
TEST_F(TradeTest, PickersTakeWhatIsStillOpenOfAnOrderAndEveryLineOfAReceipt) {
    exec(QStringLiteral("insert into GYS (ID, BH, MC, QCJE, YXJE, QMJE, ZT) values (2, 'G02', '东方商行', 0, 0, 0, false)"));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    auto order = [&](int id, int supplier, bool stopped, const QList<std::pair<int, double>>& lines) {
        exec(QStringLiteral("insert into CGDDZB (ID, DJBH, RQ, GYSID, JE, ZT) values (%1, 'CD%1', '%2', %3, 0, %4)")
                 .arg(id)
                 .arg(today)
                 .arg(supplier)
                 .arg(stopped ? QStringLiteral("true") : QStringLiteral("false")));
        int hh = 0;
        for (const auto& [good, quantity] : lines)
            exec(QStringLiteral("insert into CGDD (ZBID, HH, RQ, HPID, SL, DJ, NSL) values (%1, %2, '%3', %4, %5, 1.25, 90)")
                     .arg(id)
                     .arg(++hh)
                     .arg(today)
                     .arg(good)
                     .arg(quantity));
    };
    auto received = [&](int orderId, int good, double quantity) {
        static int hh = 0;
        exec(QStringLiteral("insert into CGSH (ZBID, HH, RQ, HPID, SL, DJ, NSL, CKID, DDID) values (99, %1, '%2', %3, %4, "
                            "1, 100, 1, %5)")
                 .arg(++hh)
                 .arg(today)
                 .arg(good)
                 .arg(quantity)
                 .arg(orderId));
    };
    order(1, 1, false, {{1, 10}, {2, 5}});
    received(1, 1, 10);
    received(1, 2, 2);
    order(2, 1, false, {{1, 4}, {2, 6}});
    order(3, 1, false, {{1, 10}});
    received(3, 1, 10.5);
    order(4, 1, false, {{2, 0.8}});
    received(4, 2, 0.7);
    received(4, 2, 0.1);
    order(5, 1, true, {{1, 1}});
    order(6, 2, false, {{1, 1}});

    const struct {
        const char* number;
        QStringList lines; // code quantity price rate order
    } cases[] = {
        {"CD1", {"L02 3 1.25 90 1"}},
        {"CD2", {"L01 4 1.25 90 2", "L02 6 1.25 90 2"}},
        {"CD3", {}},
        {"CD4", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        auto w = open("CGSHZB");
        setHeader(*w, QStringLiteral("aGYSBH"), QStringLiteral("G01"));
        w->pickNumber = QString::fromLatin1(c.number);
        w->TakeLines();
        EXPECT_FALSE(w->listed.contains(QStringLiteral("CD5"))) << "a stopped order is not offered";
        ClientDataSet& mx = w->MxDataSet();
        QStringList lines;
        for (mx.First(); !mx.Eof(); mx.Next())
            lines.append(QStringLiteral("%1 %2 %3 %4 %5")
                             .arg(mx[QStringLiteral("aBH")].toString())
                             .arg(mx[QStringLiteral("SL")].toDouble())
                             .arg(mx[QStringLiteral("DJ")].toDouble())
                             .arg(mx[QStringLiteral("NSL")].toDouble())
                             .arg(mx[QStringLiteral("DDID")].toInt()));
        EXPECT_EQ(lines, c.lines);
        if (!c.lines.isEmpty()) {
            mx.First();
            EXPECT_EQ(mx[QStringLiteral("cDDBH")].toString(), QString::fromLatin1(c.number)) << "the order's number";
        }
        w->aCancelExecute();
        w->close();
    }

    // Cancelled on 东方商行's order: no line, but the receipt is now 东方商行's.
    {
        auto w = open("CGSHZB");
        setHeader(*w, QStringLiteral("aGYSBH"), QStringLiteral("G01"));
        w->pickNumber = QStringLiteral("CD6");
        w->pickOk = false;
        w->clearPartner = true;
        w->edDJBH->setFocus();
        w->TakeLines();
        EXPECT_TRUE(w->MxDataSet().IsEmpty());
        EXPECT_EQ(w->ZbDataSet()[QStringLiteral("aGYSMC")].toString(), QStringLiteral("东方商行"));
        w->aCancelExecute();
    }

    // The return picker copies every line of the receipt, linked to nothing.
    exec(QStringLiteral("insert into CGSHZB (ID, DJBH, RQ, GYSID, CKID, CGLX, FPLX, SFKFSID, ZHID, JE, YFJE) "
                        "values (99, 'CS1', '%1', 1, 1, 2, 1, 0, 0, 13.7, 0)")
             .arg(today));
    auto w = open("CGTHZB");
    w->pickNumber = QStringLiteral("CS1");
    w->TakeLines();
    EXPECT_EQ(w->MxDataSet().RecordCount(), 5);
    EXPECT_EQ(w->ZbDataSet()[QStringLiteral("aGYSBH")].toString(), QStringLiteral("G01"));
    w->MxDataSet().First();
    EXPECT_EQ(w->MxDataSet()[QStringLiteral("SL")].toDouble(), 10);
    EXPECT_EQ(w->MxDataSet()[QStringLiteral("NSL")].toDouble(), 100);
    w->aCancelExecute();
}

// 付款过程: the payments that put money on a receipt, its paid and open
// amounts and its stamp, through the dispatcher from the receipt window.
TEST_F(TradeTest, TheSettlementsOfAReceiptShowWhatWasPaidAndWhatIsOpen) {
    RegisterDocumentWindows();
    exec(QStringLiteral("insert into CGSHZB (ID, DJBH, RQ, GYSID, CKID, CGLX, FPLX, SFKFSID, ZHID, JE, YFJE) "
                        "values (5, 'CS5', '2026-03-02', 1, 1, 2, 1, 0, 0, 30.30, 30.30)"));
    exec(QStringLiteral("insert into CGSHZB (ID, DJBH, RQ, GYSID, CKID, CGLX, FPLX, SFKFSID, ZHID, JE, YFJE) "
                        "values (6, 'CS6', '2026-03-02', 1, 1, 1, 1, 1, 1, 8, 0)"));
    const struct {
        int id;
        double share;
    } payments[] = {{7, 10.10}, {8, 20.20}, {9, 0}};
    for (const auto& p : payments) {
        exec(QStringLiteral("insert into CGFKZB (ID, DJBH, RQ, GYSID, FKLX, SFKFSID, ZHID, JE) "
                            "values (%1, 'CF%1', '2026-03-0%1', 1, 1, 1, 1, 50)")
                 .arg(p.id));
        exec(QStringLiteral("insert into CGFK (ZBID, HH, RQ, DDID, JE) values (%1, 1, '2026-03-03', 5, %2)")
                 .arg(p.id)
                 .arg(p.share));
    }
    struct Seen {
        QStringList lines;
        QString amount, paid, open, stamp;
    };
    std::optional<Seen> seen;
    const ShowDocumentStep before = SetShowDocumentStep([&seen](QDialog& window) {
        auto* w = qobject_cast<TfrmDocumentHistory*>(&window);
        ASSERT_TRUE(w);
        w->show();
        Seen s;
        ClientDataSet& mx = w->MxDataSet();
        for (mx.First(); !mx.Eof(); mx.Next())
            s.lines.append(mx[QStringLiteral("DJBH")].toString() + u' ' + mx.FieldByName(QStringLiteral("BCJE")).DisplayText());
        s.amount = w->edAmount->text();
        s.paid = w->edPaid->text();
        s.open = w->edOpen->text();
        s.stamp = w->Stamp();
        seen = s;
        w->close();
    });
    OpenDocument(QStringLiteral("采购付款过程"), 5);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->lines, (QStringList{QStringLiteral("CF7 10.10"), QStringLiteral("CF8 20.20")}));
    EXPECT_EQ(seen->amount, QStringLiteral("30.30"));
    EXPECT_EQ(seen->paid, QStringLiteral("30.30")) << "10.10 + 20.20 pays 30.30 to the cent";
    EXPECT_EQ(seen->open, QStringLiteral("0.00"));
    EXPECT_EQ(seen->stamp, QStringLiteral("付款完毕"));

    seen.reset();
    OpenDocument(QStringLiteral("采购付款过程"), 6);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->lines.isEmpty());
    EXPECT_EQ(seen->stamp, QStringLiteral("现款采购"));
    SetShowDocumentStep(before);
}

// ---- The sales side -----------------------------------------------------------------

// A goods code sets the first price kind's selling price, whatever was typed
// before (0 without a price); a price typed after it stays. Deliveries and
// returns carry the cost price; a picker's copied price wins.
TEST_F(TradeTest, SalesLinesTakeTheSellingPriceAndTheCost) {
    const struct {
        const char* table;
        const char* code;
        std::optional<double> typedFirst;
        double price;
        bool costed;
    } cases[] = {
        {"XSDDZB", "L01", 9.0, 1.2, false},
        {"XSKDZB", "L01", {}, 1.2, true},
        {"XSKDZB", "L02", 9.0, 0, true}, // no price of its kind
        {"XSTHZB", "L01", 9.0, 1.2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.code);
        auto w = open(c.table);
        setHeader(*w, QStringLiteral("aKHBH"), QStringLiteral("K01"));
        EXPECT_EQ(w->ZbDataSet()[QStringLiteral("aKHMC")].toString(), QStringLiteral("东方贸易"));
        line(*w, QString::fromLatin1(c.code), 2, c.typedFirst);
        ClientDataSet& mx = w->MxDataSet();
        EXPECT_DOUBLE_EQ(mx[QStringLiteral("DJ")].toDouble(), c.price);
        EXPECT_EQ(mx[QStringLiteral("NSL")].toDouble(), 100);
        EXPECT_EQ(mx.FindField(QStringLiteral("CBDJ")) != nullptr, c.costed);
        if (c.costed) {
            EXPECT_DOUBLE_EQ(mx[QStringLiteral("CBDJ")].toDouble(), QString::fromLatin1(c.code) == QStringLiteral("L01") ? 0.5 : 0.3);
        }
        // A price typed after the code stays.
        mx.Edit();
        mx.FieldByName(QStringLiteral("DJ")).SetValue(1.5);
        mx.Post();
        EXPECT_DOUBLE_EQ(w->ZbDataSet()[QStringLiteral("JE")].toDouble(), 3.0);
        w->aCancelExecute();
        w->close();
    }
}

// A new credit delivery past the customer's limit (1000, owing 900) asks;
// No saves nothing. Cash, a saved delivery raised, no limit, or exactly the
// limit do not ask.
TEST_F(TradeTest, ANewCreditDeliveryPastTheLimitAsks) {
    const struct {
        const char* name;
        double limit;
        bool credit;
        double quantity; // at 1.20
        std::optional<MessageButton> answer; // none: not asked
        bool saved;
    } cases[] = {
        {"past the limit, no", 1000, true, 125, MessageButton::No, false},
        {"past the limit, yes", 1000, true, 125, MessageButton::Yes, true},
        {"cash", 1000, false, 125, {}, true},
        {"no limit", 0, true, 125, {}, true},
        {"exactly the limit", 1000, true, 83.3333, {}, true}, // 100.00
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from XSKDZB"));
        exec(QStringLiteral("delete from XSKD"));
        exec(QStringLiteral("update KH set XYED = %1, QMJE = 900").arg(c.limit));
        messages.shown.clear();
        auto w = open("XSKDZB");
        setHeader(*w, QStringLiteral("aKHBH"), QStringLiteral("K01"));
        if (c.credit)
            setHeader(*w, QStringLiteral("aXSLX"), QStringLiteral("挂帐"));
        else
            setHeader(*w, QStringLiteral("SFKFSID"), 1);
        line(*w, QStringLiteral("L01"), c.quantity);
        if (c.answer)
            messages.answer(*c.answer);
        EXPECT_EQ(w->aSaveExecute(), c.saved);
        if (c.answer) {
            ASSERT_FALSE(messages.shown.isEmpty());
            EXPECT_EQ(messages.shown.last().text, QStringLiteral("客户欠款金额已经超过其信用额度, 是否续销售这批货品给该客户?"));
            EXPECT_EQ(messages.shown.last().title, QStringLiteral("提醒你"));
        } else {
            EXPECT_TRUE(messages.shown.isEmpty()) << lastMessage().toStdString();
        }
        EXPECT_EQ(QueryScalar(QStringLiteral("select count(*) from XSKDZB")).toInt(), c.saved ? 1 : 0);
        if (!c.saved) {
            w->aCancelExecute();
            continue;
        }
        // Raised later to more: saved without a word.
        messages.shown.clear();
        ClientDataSet& mx = w->MxDataSet();
        mx.First();
        mx.Edit();
        mx.FieldByName(QStringLiteral("SL")).SetValue(300);
        mx.Post();
        EXPECT_TRUE(w->aSaveExecute());
        EXPECT_TRUE(messages.shown.isEmpty());
        w->close();
    }
}

// Sales orders and deliveries number apart under one prefix; a delivery holds
// a date alone; cash needs a method and an account.
TEST_F(TradeTest, SalesNumbersDatesAndTheCashDeliverysMethod) {
    QStringList numbers;
    for (const char* table : {"XSDDZB", "XSKDZB"}) {
        auto w = open(table);
        setHeader(*w, QStringLiteral("aKHBH"), QStringLiteral("K01"));
        line(*w, QStringLiteral("L01"), 1);
        if (QString::fromLatin1(table) == QStringLiteral("XSKDZB")) {
            setHeader(*w, QStringLiteral("ZHID"), 0);
            EXPECT_FALSE(w->aSaveExecute());
            EXPECT_EQ(lastMessage(), QStringLiteral("'收款方式'或'收款去向'未录入, 请继续录入!"));
            setHeader(*w, QStringLiteral("SFKFSID"), 1);
            EXPECT_EQ(w->Stamp(), QStringLiteral("现款销售"));
        }
        ASSERT_TRUE(w->aSaveExecute()) << lastMessage().toStdString();
        numbers.append(QueryScalar(QStringLiteral("select DJBH from %1").arg(QLatin1String(table))).toString());
        w->close();
    }
    const QString expected = QStringLiteral("XD") + QDate::currentDate().toString(QStringLiteral("yyMMdd")) +
                             QStringLiteral("0001");
    EXPECT_EQ(numbers, (QStringList{expected, expected}));
    EXPECT_EQ(QueryScalar(QStringLiteral("select RQ from XSKDZB")).toString(),
              QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

// A refund to the customer's advance has no method or account; a refund in
// cash must name them; goods coming back past the upper limit are warned of.
TEST_F(TradeTest, ASalesReturnsRefundAndItsWarning) {
    auto w = open("XSTHZB");
    ClientDataSet& zb = w->ZbDataSet();
    EXPECT_EQ(zb[QStringLiteral("aTHLX")].toString(), QStringLiteral("退现款给客户"));
    setHeader(*w, QStringLiteral("aKHBH"), QStringLiteral("K01"));
    line(*w, QStringLiteral("L02"), 6); // 10 in stock, upper limit 15
    QCoreApplication::processEvents();
    EXPECT_EQ(lastMessage(), QStringLiteral("退入后，货品'螺母'的总库存量已经超过设定的库存上限。"));
    EXPECT_EQ(w->MxDataSet()[QStringLiteral("SL")].toDouble(), 6);
    setHeader(*w, QStringLiteral("ZHID"), 0);
    EXPECT_FALSE(w->aSaveExecute());
    EXPECT_EQ(lastMessage(), QStringLiteral("'付款方式'或'退款帐户'未录入, 请继续录入!"));
    setHeader(*w, QStringLiteral("aTHLX"), QStringLiteral("退款转入客户预收款"));
    EXPECT_EQ(zb[QStringLiteral("SFKFSID")].toInt(), 0);
    EXPECT_FALSE(w->Box(QStringLiteral("SFKFSID"))->isEnabled());
    EXPECT_FALSE(w->Box(QStringLiteral("ZHID"))->isEnabled());
    ASSERT_TRUE(w->aSaveExecute()) << lastMessage().toStdString();
    EXPECT_EQ(QueryScalar(QStringLiteral("select THLX from XSTHZB")).toInt(), 2);
    EXPECT_DOUBLE_EQ(QueryScalar(QStringLiteral("select YXJE from KH")).toDouble(), 0); // no price: 0.00
    EXPECT_EQ(QueryScalar(QStringLiteral("select JCS from HPKC where HPID = 2")).toDouble(), 16);
}

// 选择订单 on a delivery takes the open rest of a sales order at the order's
// price (over the selling price); the order's 提货过程 lists the delivery
// lines with what was delivered and what is left. A delivery paid by a
// receipt of money stays while the receipt names it.
TEST_F(TradeTest, ADeliveryFromAnOrderItsDeliveriesAndItsGuard) {
    RegisterDocumentWindows();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    exec(QStringLiteral("insert into XSDDZB (ID, DJBH, RQ, KHID, JE, ZT) values (1, 'XD1', '%1', 1, 35, false)").arg(today));
    exec(QStringLiteral("insert into XSDD (ZBID, HH, RQ, HPID, SL, DJ, NSL) values (1, 1, '%1', 1, 10, 2.5, 100)").arg(today));
    exec(QStringLiteral("insert into XSDD (ZBID, HH, RQ, HPID, SL, DJ, NSL) values (1, 2, '%1', 2, 5, 2, 100)").arg(today));
    qint64 delivery = 0;
    {
        auto w = open("XSKDZB");
        setHeader(*w, QStringLiteral("aKHBH"), QStringLiteral("K01"));
        setHeader(*w, QStringLiteral("aXSLX"), QStringLiteral("挂帐"));
        w->pickNumber = QStringLiteral("XD1");
        w->TakeLines();
        ClientDataSet& mx = w->MxDataSet();
        ASSERT_EQ(mx.RecordCount(), 2);
        mx.First();
        EXPECT_DOUBLE_EQ(mx[QStringLiteral("DJ")].toDouble(), 2.5) << "the order's price, not the selling price";
        EXPECT_DOUBLE_EQ(mx[QStringLiteral("CBDJ")].toDouble(), 0.5);
        mx.Edit();
        mx.FieldByName(QStringLiteral("SL")).SetValue(6);
        mx.Post();
        ASSERT_TRUE(w->aSaveExecute()) << lastMessage().toStdString();
        delivery = w->DocumentId();
        w->close();
    }
    struct Seen {
        QString window;
        int lines = 0;
        QString amount, done, open;
    };
    std::optional<Seen> seen;
    const ShowDocumentStep before = SetShowDocumentStep([&seen](QDialog& window) {
        auto* w = qobject_cast<TfrmDocumentHistory*>(&window);
        ASSERT_TRUE(w);
        w->show();
        seen = Seen{QString::fromLatin1(w->metaObject()->className()), w->MxDataSet().RecordCount(),
                    w->edAmount->text(), w->edPaid->text(), w->edOpen->text()};
        w->close();
    });
    OpenOrderDeliveries(1);
    SetShowDocumentStep(before);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->window, QStringLiteral("sylvar::client::TfrmXsThgc"));
    EXPECT_EQ(seen->lines, 2);
    EXPECT_EQ(seen->amount, QStringLiteral("35.00"));
    EXPECT_EQ(seen->done, QStringLiteral("25.00"));
    EXPECT_EQ(seen->open, QStringLiteral("10.00"));

    // The delivery list keeps a delivery a receipt of money settles.
    exec(QStringLiteral("insert into XSSKZB (ID, DJBH, RQ, KHID, FKLX, SFKFSID, ZHID, JE) "
                        "values (7, 'XS1', '%1', 1, 1, 1, 1, 5)").arg(today));
    exec(QStringLiteral("insert into XSSK (ZBID, HH, RQ, DDID, JE) values (7, 1, '%1', %2, 5)").arg(today).arg(delivery));
    std::unique_ptr<TfrmTradeList> list(qobject_cast<TfrmTradeList*>(FindWindowFactory(QStringLiteral("frmXskdzb"))(nullptr)));
    ASSERT_TRUE(list);
    list->show();
    ASSERT_EQ(list->MainDataSet->RecordCount(), 1);
    EXPECT_EQ((*list->MainDataSet)[QStringLiteral("aXSLX")].toString(), QStringLiteral("挂帐"));
    messages.answer(MessageButton::Yes);
    list->aDelExecute();
    EXPECT_EQ(lastMessage(), QStringLiteral("已有明细资料,不能删除!"));
    EXPECT_EQ(QueryScalar(QStringLiteral("select count(*) from XSKDZB")).toInt(), 1);
    exec(QStringLiteral("update XSSK set JE = 0"));
    messages.answer(MessageButton::Yes);
    list->aDelExecute();
    EXPECT_EQ(QueryScalar(QStringLiteral("select count(*) from XSKDZB")).toInt(), 0);
    list->close();
}

} // namespace
