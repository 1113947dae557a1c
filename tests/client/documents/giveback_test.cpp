// 退还过程 over an other stock change that lends goods out, on a real server:
// the records and the quantities they give back to the document's lines go in
// one request, and only what has not come back stays out of stock.

#include "client/data/datamodule.h"
#include "client/data/document_lists.h"
#include "client/data/give_back.h"
#include "client/data/stock_documents.h"
#include "client/documents/giveback.h"
#include "client/documents/stock.h"
#include "client/forms/editgrid.h"
#include "tests/client/basic/fixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

using namespace sylvar::client;
using namespace sylvar::client::testing;

namespace {

// Checks the two pure helpers without a server. SpreadGivenBack turns a per-goods total into
// per-line amounts, and StillToGiveBack computes what is still out for each goods.
TEST(GiveBack, TheTotalIsSpreadOverAGoodsLinesInLineOrder) {
    struct Case {
        const char* what;
        // Each line is a goods id and its lent quantity, in line order.
        QList<GivingLine> lines;
        // Total given back for each goods id.
        QHash<qint64, double> back;
        // Expected amount given back on each line, index for index with lines.
        QList<double> spread;
    };
    const Case cases[] = {
        {"one line each", {{1, 10}, {2, 4}}, {{1, 3}, {2, 4}}, {3, 4}},
        {"nothing back is 0, never empty", {{1, 10}, {2, 4}}, {{1, 3}}, {3, 0}},
        {"a good on two lines fills the first first", {{1, 5}, {1, 5}}, {{1, 3}}, {3, 0}},
        {"then the next", {{1, 5}, {2, 1}, {1, 5}}, {{1, 7}, {2, 1}}, {5, 1, 2}},
        {"more than was lent stays on the last line", {{1, 5}, {1, 5}}, {{1, 12}}, {5, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SpreadGivenBack(c.lines, c.back), c.spread);
    }
    // Goods 1 is lent 10 + 2 = 12 with 3 back, so 9 is still out. Goods 2 is lent 4 with all 4
    // back, so it drops out entirely.
    const QList<StillOut> out = StillToGiveBack({{1, 10}, {2, 4}, {1, 2}}, {{1, 3}, {2, 4}});
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].goods, 1);
    EXPECT_DOUBLE_EQ(out[0].quantity, 9);
}

// A return process whose goods picker is recorded instead of shown.
class Recorded : public TfrmThgc {
public:
    // Records what was typed and reports that nothing was picked, so no dialog ever opens.
    bool PickGoods(const QString& typed) override {
        picked.append(typed);
        return false;
    }
    QStringList picked;
};

// SetUp has a warehouse and the lending type 外借 (THBZ true). Goods GB and LS each start at 100 in
// stock. Goods JG has no stock row and appears on no document.
class GiveBackTest : public BasicTest {
protected:
    void SetUp() override {
        BasicTest::SetUp();
        signInAs(QStringLiteral("SYS"), 1);
        exec(QStringLiteral("insert into CK (ID, MC, XH) values (1, '原料仓', 1)"));
        exec(QStringLiteral("insert into QTKCBDLX (ID, MC, RKL, THBZ) values (1, '外借', false, true)"));
        exec(QStringLiteral("insert into HPLB (ID, MC) values (1, '原料')"));
        exec(QStringLiteral("insert into HP (ID, BH, HPLBID, PM, DW, JQJ) values (1, 'GB', 1, '钢板', '张', 20)"));
        exec(QStringLiteral("insert into HP (ID, BH, HPLBID, PM, DW, JQJ) values (2, 'LS', 1, '螺丝', '个', 0.5)"));
        exec(QStringLiteral("insert into HP (ID, BH, HPLBID, PM, DW, JQJ) values (3, 'JG', 1, '机柜', '台', 500)"));
        exec(QStringLiteral("insert into HPKC (HPID, CKID, JCS) values (1, 1, 100)"));
        exec(QStringLiteral("insert into HPKC (HPID, CKID, JCS) values (2, 1, 100)"));
    }

    // A lending saved as its own window saves it: header and lines in one request.
    void lend(qint64 id, const QList<std::pair<qint64, double>>& lines) {
        // Uses the data module's own lending data sets, the same ones the return window later
        // reads.
        ClientDataSet& zb = ds(QStringLiteral("Qtkcbdzb"));
        ClientDataSet& mx = ds(QStringLiteral("Qtkcbd"));
        // "where 1 = 0" opens an empty data set that still has the table's columns to append to.
        zb.CommandText = QStringLiteral("select * from QTKCBDZB where 1 = 0");
        zb.Open();
        zb.Append();
        for (auto [f, v] : {std::pair{"ID", QVariant(id)}, {"DJBH", QStringLiteral("QB261215000%1").arg(id)},
                            {"RQ", QDate(2026, 12, 15)}, {"CKID", 1}, {"QTKCBDLXID", 1}, {"CRLX", 1}})
            zb.FieldByName(QString::fromLatin1(f)).SetValue(v);
        zb.Post();
        mx.CommandText = QStringLiteral("select * from QTKCBD where 1 = 0");
        mx.Open();
        int hh = 0;
        // Lines are numbered 1, 2 …, each priced at goods * 1.5 with nothing given back yet. GB
        // (goods 1) is therefore priced 1.5.
        for (auto [goods, quantity] : lines) {
            mx.Append();
            for (auto [f, v] : {std::pair{"ZBID", QVariant(id)}, {"HH", ++hh}, {"RQ", QDate(2026, 12, 15)},
                                {"HPID", goods}, {"SL", quantity}, {"DJ", goods * 1.5}, {"CKID", 1}, {"CRLX", 1},
                                {"THSL", 0}})
                mx.FieldByName(QString::fromLatin1(f)).SetValue(v);
            mx.Post();
        }
        // Header and lines go in one request, and the call must return 0. Lending 10 GB leaves
        // stock(1) at 90.
        ASSERT_EQ(ApplyUpdatesTogether({&zb, &mx}, 0), 0);
        zb.Close();
        mx.Close();
    }
    // The return process of that document, opened as the document's window opens it.
    void open(TfrmThgc& w, qint64 id) {
        // The empty-row query is cleared and the data set reopened so it reads saved documents.
        // The window then opens on the located one, in modify mode and single.
        ClientDataSet& zb = ds(QStringLiteral("Qtkcbdzb"));
        zb.CommandText.clear();
        zb.Close();
        zb.Open();
        ASSERT_TRUE(zb.Locate(QStringLiteral("ID"), {id}));
        w.OpenMode = QStringLiteral("M");
        w.SingleDoc = true;
        w.show();
    }
    // Only the code and quantity are typed. Name, price and date come from the window.
    void giveBack(const QString& code, double quantity) {
        ClientDataSet& mx = ds(QStringLiteral("Thgc"));
        mx.Append();
        mx.FieldByName(QStringLiteral("aBH")).SetValue(code);
        mx.FieldByName(QStringLiteral("SL")).SetValue(quantity);
        mx.Post();
    }
    // Returns THSL for each line in line order. It must never be null, even after every record of
    // a line's goods is gone.
    static QList<double> returned(qint64 id) {
        QList<double> back;
        ClientDataSet& q = ScratchDataSet();
        q.CommandText = QStringLiteral("select THSL from QTKCBD where ZBID = %1 order by HH").arg(id);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            EXPECT_FALSE(q.FieldByName(QStringLiteral("THSL")).IsNull());
            back.append(q[QStringLiteral("THSL")].toDouble());
        }
        q.Close();
        return back;
    }
    static double stock(int goods) {
        return QueryScalar(QStringLiteral("select JCS from HPKC where HPID = ? and CKID = 1"), {goods}).toDouble();
    }
};

TEST_F(GiveBackTest, RecordsAndWhatTheyGiveBackAreSavedTogetherAndAllBackAddsWhatIsStillOut) {
    lend(1, {{1, 10}, {2, 4}});
    // 100 - 10 lent = 90, and 100 - 4 = 96.
    ASSERT_DOUBLE_EQ(stock(1), 90);
    ASSERT_DOUBLE_EQ(stock(2), 96);
    Recorded w;
    open(w, 1);
    // Records can't be added or deleted through these actions while the window is in this state.
    EXPECT_FALSE(w.aNew->isEnabled());
    EXPECT_FALSE(w.aDel->isEnabled());
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("edCRLX"))->text(), QStringLiteral("出库类(减少库存)"));

    // A good of the document comes back at its line's price; another opens the picker.
    giveBack(QStringLiteral("GB"), 3);
    ClientDataSet& mx = ds(QStringLiteral("Thgc"));
    EXPECT_EQ(mx[QStringLiteral("aPM")].toString(), QStringLiteral("钢板"));
    EXPECT_DOUBLE_EQ(mx[QStringLiteral("DJ")].toDouble(), 1.5);
    EXPECT_EQ(mx[QStringLiteral("RQ")].toDate(), QDate::currentDate());
    mx.Append();
    mx.FieldByName(QStringLiteral("aBH")).SetValue(QStringLiteral("JG"));
    // Events are processed so the picker has run before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.picked, QStringList{QStringLiteral("JG")});
    // Discards the JG record the picker refused.
    mx.Cancel();
    giveBack(QStringLiteral("LS"), 4);
    ASSERT_TRUE(w.aSaveExecute());
    EXPECT_EQ(returned(1), (QList<double>{3, 4}));
    // 90 + 3 = 93 for GB. LS is back to 100 because all 4 came back.
    EXPECT_DOUBLE_EQ(stock(1), 93);
    EXPECT_DOUBLE_EQ(stock(2), 100);

    // 全部还清: one record of the 7 still out.
    w.aQbhqExecute();
    EXPECT_EQ(mx.RecordCount(), 3);
    EXPECT_EQ(mx[QStringLiteral("aBH")].toString(), QStringLiteral("GB"));
    EXPECT_DOUBLE_EQ(mx[QStringLiteral("SL")].toDouble(), 7);
    ASSERT_TRUE(w.aSaveExecute());
    EXPECT_EQ(returned(1), (QList<double>{10, 4}));
    EXPECT_DOUBLE_EQ(stock(1), 100);

    // The last record of a good deleted: that line has had nothing back, and its
    // quantity is out of stock again.
    ASSERT_TRUE(mx.Locate(QStringLiteral("aBH"), {QStringLiteral("LS")}));
    // Answers the delete confirmation.
    messages.answer(MessageButton::Yes);
    w.aDeleteExecute();
    ASSERT_TRUE(w.aSaveExecute());
    // LS's line returns to 0 and its 4 leave stock again (100 - 4 = 96). The two GB records
    // remain.
    EXPECT_EQ(returned(1), (QList<double>{10, 0}));
    EXPECT_DOUBLE_EQ(stock(2), 96);
    EXPECT_EQ(QueryScalar(QStringLiteral("select count(*) from THGC where ZBID = 1")).toInt(), 2);
    w.close();
}

// Goods 1 sits on two lines of 5. Giving back 3 fills the first line; 4 more bring the total to 7,
// so the first line stays at 5 and the second gets 2.
TEST_F(GiveBackTest, AGoodOnTwoLinesGetsItsReturnsInLineOrder) {
    lend(2, {{1, 5}, {1, 5}});
    ASSERT_DOUBLE_EQ(stock(1), 90);
    TfrmThgc w;
    open(w, 2);
    giveBack(QStringLiteral("GB"), 3);
    ASSERT_TRUE(w.aSaveExecute());
    EXPECT_EQ(returned(2), (QList<double>{3, 0}));
    EXPECT_DOUBLE_EQ(stock(1), 93);
    giveBack(QStringLiteral("GB"), 4);
    ASSERT_TRUE(w.aSaveExecute());
    EXPECT_EQ(returned(2), (QList<double>{5, 2}));
    EXPECT_DOUBLE_EQ(stock(1), 97);
    w.close();
}

// Another session removed a line of the document meanwhile: its quantity
// cannot be given back, and the records are not saved without it.
TEST_F(GiveBackTest, ARefusedSaveKeepsNeitherTheRecordsNorTheQuantities) {
    lend(3, {{1, 10}, {2, 4}});
    TfrmThgc w;
    open(w, 3);
    giveBack(QStringLiteral("GB"), 2);
    giveBack(QStringLiteral("LS"), 1);
    // The line is removed directly on the server, behind the window's back.
    exec(QStringLiteral("delete from QTKCBD where ZBID = 3 and HH = 2")); // the other session
    messages.answer(MessageButton::No); // 存盘错误 … 重试?
    // The save fails, and answering No declines the retry.
    EXPECT_FALSE(w.aSaveExecute());
    EXPECT_EQ(QueryScalar(QStringLiteral("select count(*) from THGC")).toInt(), 0);
    EXPECT_EQ(QueryScalar(QStringLiteral("select THSL from QTKCBD where ZBID = 3 and HH = 1")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(stock(1), 90);
    messages.answer(MessageButton::No); // leave without saving
    w.close();
}

// The other stock change offers 退还过程 for a type whose goods come back,
// saves itself first when asked, and saves again after it.
class Lending : public TfrmQtkcbd {
public:
    // Counts each request to open the return process instead of opening it.
    void ShowReturnProcess() override { ++shown; }
    int shown = 0;
};

TEST_F(GiveBackTest, TheReturnProcessIsOfferedForATypeThatNeedsItAndOpensOnASavedDocument) {
    // 报废 does not bring goods back (THBZ false).
    exec(QStringLiteral("insert into QTKCBDLX (ID, MC, RKL, THBZ) values (2, '报废', false, false)"));
    const sylvar::store::DocumentKind& kind = StockDescOf(QStringLiteral("QTKCBDZB")).Kind();
    ClientDataSet& zb = ds(QStringLiteral("Qtkcbdzb"));
    zb.Close();
    // Lists a single day on which no document exists.
    zb.CommandText = DocumentListQuery(StockListQuery(kind), DocumentDateColumn(true),
                                       ListDates{QDate(2000, 1, 1), QDate(2000, 1, 1)}, DocumentListOrder(true));
    zb.Open();
    Lending w;
    w.OpenMode = QStringLiteral("A");
    w.show();
    // setCurrentIndex does not emit activated, so the signal is emitted by hand, the way a user's
    // choice would emit it.
    const auto choose = [&](const QString& type) {
        const int i = w.cbType()->findText(type);
        ASSERT_GE(i, 0);
        w.cbType()->setCurrentIndex(i);
        emit w.cbType()->activated(i);
    };
    choose(QStringLiteral("报废"));
    // The return process is offered only for a type whose goods come back.
    EXPECT_FALSE(w.aTh->isEnabled());
    choose(QStringLiteral("外借"));
    EXPECT_TRUE(w.aTh->isEnabled());
    ClientDataSet& mx = w.MxDataSet();
    mx.Append();
    mx.FieldByName(QStringLiteral("aBH")).SetValue(QStringLiteral("GB"));
    mx.FieldByName(QStringLiteral("SL")).SetValue(10);
    mx.Post();

    // Declining the save leaves the document unsaved and the process unopened.
    messages.answer(MessageButton::No);
    w.aThExecute();
    EXPECT_EQ(messages.shown.last().text, QStringLiteral("登记'退还过程'之前，必须先保存本单据。现在就保存吗?"));
    EXPECT_EQ(w.shown, 0);
    EXPECT_EQ(QueryScalar(QStringLiteral("select count(*) from QTKCBDZB")).toInt(), 0);

    // Accepting saves the header and its single line, then opens the process. Nothing is left to
    // save, and lending 10 GB brings stock(1) to 90.
    messages.answer(MessageButton::Yes);
    w.aThExecute();
    EXPECT_EQ(w.shown, 1);
    EXPECT_EQ(QueryScalar(QStringLiteral("select count(*) from QTKCBD")).toInt(), 1);
    EXPECT_FALSE(w.CanSave());
    EXPECT_DOUBLE_EQ(stock(1), 90);
    // Saved and unchanged: it opens without asking.
    const qsizetype asked = messages.shown.size();
    // A saved, unchanged document opens the process again without a new message.
    w.aThExecute();
    EXPECT_EQ(w.shown, 2);
    EXPECT_EQ(messages.shown.size(), asked);
    w.close();
}

} // namespace
