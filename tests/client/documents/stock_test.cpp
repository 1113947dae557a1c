// The stock documents and their lists over a small store on a real server:
// two warehouses (原料仓 ID 1 and 成品仓 ID 2, the latter first in the list by
// its XH), goods with stock in both, one of them no longer in use, an
// employee and two kinds of other stock change. Every case is checked in the
// database: the stock per warehouse (HPKC.JCS), the average cost (HP.JQJ) and
// the rows saved.

#include "client/data/datamodule.h"
#include "client/data/document_lists.h"
#include "client/data/stock_documents.h"
#include "client/documents/register_documents.h"
#include "client/documents/stock.h"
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

#include <functional>
#include <memory>

using namespace sylvar::client;
using namespace sylvar::client::testing;

namespace {

// Read once when the test program starts, so every new document in these tests is expected to
// propose this same date and build its number from it.
const QDate kToday = QDate::currentDate();

// A stock document whose goods picker is recorded instead of shown; it picks
// `choose` when one is set.
class Doc : public TfrmStockDoc {
public:
    // Builds the kind's window from its descriptor; only the goods picker differs from the real
    // window.
    explicit Doc(const StockDesc& desc) : TfrmStockDoc(desc) {}
    // Stands in for the goods picker, which the window calls with the text of a code that names no
    // good in use; nothing is shown, so the tests run without a dialog.
    bool PickGoods(const QString& typed) override {
        // Every call is recorded, so a test can check both that the picker was asked and with
        // which text.
        picked.append(typed);
        // An empty `choose` behaves like a picker that is cancelled: the line keeps no good.
        if (choose.isEmpty())
            return false;
        // Writing the chosen code into aBH goes through the same lookup as typing it. The line
        // therefore gets its HPID, name and price from that code; A04 gives HPID 4 and price 3.
        MxDataSet().FieldByName(QStringLiteral("aBH")).SetValue(choose);
        return true;
    }
    // The texts the picker was called with, oldest first.
    QStringList picked;
    // The code the picker answers with; empty means nothing is picked.
    QString choose;
};

using Fill = std::function<void(Doc&, ClientDataSet& zb, ClientDataSet& mx)>;

// Each test starts from the rows inserted here, and its documents are entered through the real
// windows.
class StockTest : public BasicTest {
protected:
    void SetUp() override {
        BasicTest::SetUp();
        // 原料仓 gets XH 2 and 成品仓 XH 1. A new single-warehouse document proposes 成品仓 (CKID 2), which
        // the first test checks.
        exec(QStringLiteral("insert into CK (ID, XH, MC) values (1, 2, '原料仓')"));
        exec(QStringLiteral("insert into CK (ID, XH, MC) values (2, 1, '成品仓')"));
        // The one goods category that every good below belongs to.
        exec(QStringLiteral("insert into HPLB (ID, MC) values (1, '材料')"));
        // code, name, unit, average cost, upper and lower limit, stock in 原料仓 and 成品仓, stopped
        const struct {
            int id;
            const char* code;
            const char* name;
            const char* unit;
            double cost, upper, lower, first, second;
            bool stopped;
        } goods[] = {
            {1, "A01", "钢板", "张", 4, 0, 0, 6, 4, false},
            {2, "A02", "螺丝", "盒", 2.5, 20, 8, 6, 4, false},
            {3, "A03", "垫片", "个", 1, 0, 0, 0, 0, true},
            {4, "A04", "铆钉", "个", 3, 0, 0, 5, 5, false},
        };
        // Each good gets an HP row and one HPKC row per warehouse. QCS is 0, so only JCS carries
        // stock: 钢板, 螺丝 and 铆钉 hold 10 each in all, and 垫片 holds none and is stopped.
        for (const auto& g : goods) {
            exec(QStringLiteral("insert into HP (ID, BH, PM, DW, HPLBID, JQJ, SX, XX, ZT) "
                                "values (%1, '%2', '%3', '%4', 1, %5, %6, %7, %8)")
                     .arg(g.id)
                     .arg(QString::fromUtf8(g.code), QString::fromUtf8(g.name), QString::fromUtf8(g.unit))
                     .arg(g.cost)
                     .arg(g.upper)
                     .arg(g.lower)
                     .arg(g.stopped ? QStringLiteral("true") : QStringLiteral("false")));
            exec(QStringLiteral("insert into HPKC (CKID, HPID, QCS, JCS) values (1, %1, 0, %2)").arg(g.id).arg(g.first));
            exec(QStringLiteral("insert into HPKC (CKID, HPID, QCS, JCS) values (2, %1, 0, %2)").arg(g.id).arg(g.second));
        }
        // An employee who has not left (LZ false); entering code 001 in the issue's JSR field must
        // turn into this employee's name.
        exec(QStringLiteral("insert into YG (ID, BH, XM, LZ) values (1, '001', '李四', false)"));
        // 借出 is an outgoing kind (RKL false) whose goods come back (THBZ true); the other-change
        // test expects direction 1 and 需要 from it.
        exec(QStringLiteral("insert into QTKCBDLX (ID, MC, RKL, THBZ) values (1, '借出', false, true)"));
        // 盘盈入库 is an incoming kind with no return, giving direction 2 and 不需要.
        exec(QStringLiteral("insert into QTKCBDLX (ID, MC, RKL, THBZ) values (2, '盘盈入库', true, false)"));
    }

    // The header dataset over the kind's list query: the documents of a day
    // that has none (for new documents), or all of them.
    ClientDataSet& headers(const StockDesc& d, bool all = false) {
        const sylvar::store::DocumentKind& kind = d.Kind();
        // When the kind's list query does not read its header table bare, the date column and the
        // order are written for the aliased form.
        const bool aliased = !StockListReadsBareHeader(kind);
        // This is the header dataset that the document window works on. The fill functions set
        // values here and the window's combos show them.
        ClientDataSet& zb = ds(kind.headerDataSet());
        // Closed first so that Open runs the new CommandText instead of keeping the old rows.
        zb.Close();
        // Without `all`, the range is the single day 2000-01-01, on which no fixture document
        // falls, so the set opens empty for a new document. With `all`, nullopt drops the date
        // filter, so a saved document can be located by ID for mode M.
        zb.CommandText = DocumentListQuery(StockListQuery(kind), DocumentDateColumn(aliased),
                                           all ? std::nullopt
                                               : std::optional<ListDates>(ListDates{QDate(2000, 1, 1), QDate(2000, 1, 1)}),
                                           DocumentListOrder(aliased));
        zb.Open();
        return zb;
    }

    // A new document filled by `fill` and saved; its ID.
    qint64 enter(const StockDesc& d, const Fill& fill) {
        // The header set must be reopened before the window is built, because the window opens on
        // it.
        ClientDataSet& zb = headers(d);
        Doc w(d);
        // Mode A makes the window start a new document.
        w.OpenMode = QStringLiteral("A");
        w.show();
        // `fill` sets the header and enters the lines, as the clerk would.
        fill(w, zb, w.MxDataSet());
        // EXPECT rather than ASSERT, so the ID is still returned; callers assert it is positive.
        EXPECT_TRUE(w.aSaveExecute());
        // Read before close, while the window still holds the saved document.
        const qint64 id = w.DocumentId();
        w.close();
        return id;
    }

    // A line of a good and a quantity; a cost adjustment's quantity is the stock held.
    static void line(ClientDataSet& mx, const QString& code, double quantity) {
        // Each call starts a new line in the lines dataset.
        mx.Append();
        // Typing the code fills HPID, name, unit and price from the good.
        mx.FieldByName(QStringLiteral("aBH")).SetValue(code);
        // Only revaluation lines have JDJ. There the quantity is the stock held, filled from the
        // database (10 for 钢板), so the `quantity` argument is ignored; the CHTJZB case passes 0.
        if (!mx.FindField(QStringLiteral("JDJ")))
            mx.FieldByName(QStringLiteral("SL")).SetValue(quantity);
    }
    static void set(ClientDataSet& ds, const char* field, const QVariant& value) {
        // Latin-1 is enough for the ASCII field names these tests use.
        ds.FieldByName(QString::fromLatin1(field)).SetValue(value);
    }

    static double stock(int good, int warehouse) {
        // Bound parameters, so the same text serves every good and warehouse.
        return QueryScalar(QStringLiteral("select JCS from HPKC where HPID = ? and CKID = ?"), {good, warehouse})
            .toDouble();
    }
    static double cost(int good) {
        // The average cost that the stock documents keep up to date.
        return QueryScalar(QStringLiteral("select JQJ from HP where ID = ?"), {good}).toDouble();
    }
    static int count(const QString& sql) { return QueryScalar(sql).toInt(); }
    // The saved lines: "HH HPID SL DJ" and the named columns, in line order.
    static QStringList savedLines(const QString& table, qint64 id, const QStringList& columns = {}) {
        // A shared scratch dataset; it is opened and closed here, so no rows stay open in it after
        // the call.
        ClientDataSet& q = TData::Instance().ScratchDataSet();
        // Lines are read by their header's ID in HH order, so the result shows the numbering the
        // window gave them.
        q.CommandText = QStringLiteral("select * from %1 where ZBID = %2 order by HH").arg(table).arg(id);
        q.Open();
        QStringList lines;
        for (; !q.Eof(); q.Next()) {
            QStringList parts;
            // The four fixed columns come first, then the requested ones; a null value prints as
            // "-". For example, a 领料 line with CKID and RQ gives "1 1 3 4 2 2024-03-05".
            for (const QString& c : QStringList{"HH", "HPID", "SL", "DJ"} + columns)
                parts.append(q.FieldByName(c).IsNull() ? QStringLiteral("-") : q.FieldByName(c).AsString());
            // Space-joined, so a whole line compares as one string.
            lines.append(parts.join(u' '));
        }
        q.Close();
        return lines;
    }
};

// ---- Entering and saving ---------------------------------------------------------------

TEST_F(StockTest, EachKindProposesItsDefaultsNumbersByDateAndMovesTheStockItShould) {
    // One row per stock kind: what the window must propose, what the clerk enters, and what the
    // database must hold afterwards.
    const struct Case {
        const char* table;
        const char* className;
        const char* title;
        const char* prefix;
        bool warehouse;     // a single warehouse, proposed as 成品仓
        Fill header;        // what the clerk sets besides the date
        double quantity;    // of 钢板 (10 in stock at 4.00: 6 in 原料仓, 4 in 成品仓)
        double price;       // typed after the code; 0: as the code gave it
        // Quantity times price. Issue and return give 3 × 4 = 12, receipt 3 × 5.5 = 16.5, count −2
        // × 4 = −8, and revaluation 10 × (4.5 − 4) = 5.
        double total;
        // Issue from 成品仓: 4 − 3 = 1. Return: 4 + 3 = 7. Count: 4 − 2 = 2. Transfer: 原料仓 6 − 3 = 3
        // and 成品仓 4 + 3 = 7.
        double first, second; // 钢板's stock afterwards
        // Only a receipt at its own price and a revaluation move the cost. (10 × 4 + 3 × 5.5) / 13
        // = 56.5 / 13 ≈ 4.3462, expected as 4.346, and revaluation sets 4.5.
        double cost;          // and its average cost
        QStringList copied;   // header columns the saved line carries
        // For example, QTKCBD's "1 1 3 4 2 1 0" is HH 1, good 1, quantity 3, price 4, CKID 2, CRLX
        // 1 (out) and THSL 0 (nothing given back yet).
        QString line;         // the saved line, "HH HPID SL DJ" and the copied columns
    } cases[] = {
        {"LLZB", "TfrmLl", "领料单", "LL", true,
         [](Doc& w, ClientDataSet& zb, ClientDataSet&) {
             // The issue's person combo is filled from the employees, so the fixture's employee
             // must be offered.
             auto* person = w.Combo(QStringLiteral("JSR"));
             ASSERT_TRUE(person);
             EXPECT_TRUE(person->findText(QStringLiteral("李四")) >= 0);
             set(zb, "JSR", QStringLiteral("001")); // a code typed becomes the name
             // The header keeps the name, not the code that was typed.
             EXPECT_EQ(zb[QStringLiteral("JSR")].toString(), QStringLiteral("李四"));
         },
         3, 0, 12, 6, 1, 4, {"CKID", "RQ"}, "1 1 3 4 2 2024-03-05"},
        {"TLZB", "TfrmTl", "退料单", "TL", true, [](Doc&, ClientDataSet&, ClientDataSet&) {}, 3, 0, 12, 6, 7, 4,
         {"CKID"}, "1 1 3 4 2"},
        // Goods received at a price of their own recompute the average cost.
        {"CPJCZB", "TfrmCpjc", "产品进仓单", "CJ", true,
         [](Doc&, ClientDataSet& zb, ClientDataSet&) { set(zb, "PH", QStringLiteral("B-0305")); }, 3, 5.5, 16.5, 6,
         7, 4.346, {"CKID"}, "1 1 3 5.5 2"},
        // A count's quantity is the difference found.
        {"KCPDZB", "TfrmKcpd", "库存盘点单", "CP", true, [](Doc&, ClientDataSet&, ClientDataSet&) {}, -2, 0, -8, 6, 2,
         4, {"CKID"}, "1 1 -2 4 2"},
        // 10 held at 4.00, revalued at 4.50: the stock gains 5.00.
        {"CHTJZB", "TfrmChtj", "存货调价单", "TJ", false, [](Doc&, ClientDataSet&, ClientDataSet&) {}, 0, 4.5, 5, 6,
         4, 4.5, {"JDJ"}, "1 1 10 4.5 4"},
        {"CKDBZB", "TfrmCkdb", "仓库调拨单", "DB", false,
         [](Doc& w, ClientDataSet& zb, ClientDataSet&) {
             set(zb, "DCCID", 1);
             set(zb, "DRCID", 2);
             // The from-warehouse's name follows the ID that was set.
             EXPECT_EQ(zb[QStringLiteral("aDCCMC")].toString(), QStringLiteral("原料仓"));
             // The to-warehouse combo shows the name of DRCID 2.
             EXPECT_EQ(w.Combo(QStringLiteral("DRCID"))->currentText(), QStringLiteral("成品仓"));
         },
         3, 0, 12, 3, 7, 4, {"DCCID", "DRCID"}, "1 1 3 4 1 2"},
        // 借出 goes out and is to come back.
        {"QTKCBDZB", "TfrmQtkcbd", "其它库存变动", "QB", true,
         [](Doc&, ClientDataSet& zb, ClientDataSet&) { set(zb, "QTKCBDLXID", 1); }, 3, 0, 12, 6, 1, 4,
         {"CKID", "CRLX", "THSL"}, "1 1 3 4 2 1 0"},
    };
    // One case for each registered kind, so a kind without a case fails here.
    ASSERT_EQ(std::size(cases), StockDescs().size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // 钢板's stock and cost are reset for each kind, because the previous case's saved document
        // moved them.
        exec(QStringLiteral("update HPKC set JCS = 6 where HPID = 1 and CKID = 1"));
        exec(QStringLiteral("update HPKC set JCS = 4 where HPID = 1 and CKID = 2"));
        exec(QStringLiteral("update HP set JQJ = 4 where ID = 1"));
        const StockDesc& d = StockDescOf(QString::fromLatin1(c.table));
        const sylvar::store::DocumentKind& kind = d.Kind();
        {
            // `newDocument` must build the kind's own window class with the kind's window name; it
            // is destroyed at once.
            const std::unique_ptr<TfrmStockDoc> own(d.newDocument(nullptr));
            EXPECT_EQ(QString::fromLatin1(own->metaObject()->className()),
                      QStringLiteral("sylvar::client::") + QString::fromLatin1(c.className));
            EXPECT_EQ(own->objectName(), kind.window);
        }
        // The document is entered and saved through `enter`; the checks inside run while the
        // window is open.
        const qint64 id = enter(d, [&](Doc& w, ClientDataSet& zb, ClientDataSet& mx) {
            EXPECT_EQ(w.windowTitle(), QString::fromUtf8(c.title));
            // A new document proposes today.
            EXPECT_EQ(zb[QStringLiteral("RQ")].toDate(), kToday);
            const QString prefix = QString::fromLatin1(c.prefix);
            // The number is the kind's prefix, then yyMMdd, then a four-digit sequence. Each kind
            // has its own table, so every case starts at 0001.
            EXPECT_EQ(zb[QStringLiteral("DJBH")].toString(),
                      prefix + kToday.toString(QStringLiteral("yyMMdd")) + QStringLiteral("0001"));
            // The operator is filled in without the clerk typing it.
            EXPECT_EQ(zb[QStringLiteral("CZY")].toString(), QStringLiteral("张三"));
            if (c.warehouse) {
                EXPECT_EQ(zb[QStringLiteral("CKID")].toInt(), 2);
                EXPECT_EQ(zb[QStringLiteral("aCKMC")].toString(), QStringLiteral("成品仓"));
                EXPECT_EQ(w.Combo(QStringLiteral("CKID"))->currentText(), QStringLiteral("成品仓"));
            } else if (const Field* warehouse = zb.FindField(QStringLiteral("DCCID"))) {
                EXPECT_EQ(warehouse->AsInteger(), 0); // a transfer proposes neither side
            }
            set(zb, "RQ", QDate(2024, 3, 5));
            // Changing the date renumbers the document: 2024-03-05 gives yyMMdd 240305 and
            // sequence 0001.
            EXPECT_EQ(zb[QStringLiteral("DJBH")].toString(), prefix + QStringLiteral("2403050001"));
            c.header(w, zb, mx);
            line(mx, QStringLiteral("A01"), c.quantity);
            // A price of 0 in the case means keep the price the code filled in.
            if (c.price != 0)
                set(mx, "DJ", c.price);
            // The header total follows the lines while they are entered, before any save.
            EXPECT_DOUBLE_EQ(zb[QStringLiteral("JE")].toDouble(), c.total);
        });
        ASSERT_GT(id, 0);
        // The saved header holds the same total the window showed.
        EXPECT_DOUBLE_EQ(QueryScalar(QStringLiteral("select JE from %1 where ID = ?").arg(kind.headerTable), {id})
                             .toDouble(),
                         c.total);
        EXPECT_EQ(savedLines(kind.lineTable, id, c.copied), QStringList{c.line});
        // The stock and cost read back after the save.
        EXPECT_DOUBLE_EQ(stock(1, 1), c.first);
        EXPECT_DOUBLE_EQ(stock(1, 2), c.second);
        EXPECT_DOUBLE_EQ(cost(1), c.cost);
    }
    // None of these entries may raise a message; for example, an issue of 3 out of 10 does not
    // warn.
    EXPECT_TRUE(messages.shown.isEmpty()) << shownTexts().join(u',').toStdString();
}

TEST_F(StockTest, APriceTypedBeforeTheCodeStaysOnlyWhereTheKindKeepsIt) {
    const struct Case {
        const char* table;
        double price; // after 9.00 was typed, then 钢板 (average cost 4.00)
    } cases[] = {
        {"LLZB", 4}, {"TLZB", 4}, {"CKDBZB", 4}, {"CPJCZB", 9}, {"KCPDZB", 9}, {"QTKCBDZB", 9}, {"CHTJZB", 4},
    };
    // Each kind gets a fresh window with a typed price of 9 and then the code of 钢板.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const StockDesc& d = StockDescOf(QString::fromLatin1(c.table));
        headers(d);
        Doc w(d);
        w.OpenMode = QStringLiteral("A");
        w.show();
        ClientDataSet& mx = w.MxDataSet();
        mx.Append();
        set(mx, "DJ", 9);
        set(mx, "aBH", QStringLiteral("A01"));
        // Whatever the price does, the code fills the good's ID, name and unit.
        EXPECT_EQ(mx[QStringLiteral("HPID")].toInt(), 1);
        EXPECT_EQ(mx[QStringLiteral("aPM")].toString(), QStringLiteral("钢板"));
        EXPECT_EQ(mx[QStringLiteral("aDW")].toString(), QStringLiteral("张"));
        // Issue, return, transfer and revaluation replace the typed 9 with the average cost 4.
        // Receipt, count and other change keep the 9.
        EXPECT_DOUBLE_EQ(mx[QStringLiteral("DJ")].toDouble(), c.price);
        // For a revaluation kind, SL and JDJ are filled from stock and cost and cannot be edited
        // in the grid.
        if (d.price == PriceOnEntry::Revalue) {
            // The quantity held and the old cost come from the database, read-only.
            EXPECT_DOUBLE_EQ(mx[QStringLiteral("SL")].toDouble(), 10);
            EXPECT_DOUBLE_EQ(mx[QStringLiteral("JDJ")].toDouble(), 4);
            EXPECT_FALSE(w.DBGrid1->ColumnEditable(w.DBGrid1->IndexOfColumn(QStringLiteral("SL"))));
            EXPECT_FALSE(w.DBGrid1->ColumnEditable(w.DBGrid1->IndexOfColumn(QStringLiteral("JDJ"))));
        }
        // Cancel drops the unsaved document, so no kind leaves a row behind.
        w.aCancelExecute();
        w.close();
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(StockTest, AnUnknownOrStoppedCodeOpensTheGoodsPickerAndLeavesNoGoodBehind) {
    const StockDesc& d = StockDescOf(QStringLiteral("LLZB"));
    headers(d);
    Doc w(d);
    w.OpenMode = QStringLiteral("A");
    w.show();
    ClientDataSet& mx = w.MxDataSet();
    // A valid line first, so the test shows that a bad code also clears a good that was already
    // there.
    line(mx, QStringLiteral("A01"), 1);
    // The line's good goes with a code that names none in use; nothing picked, the code goes too.
    for (const char* code : {"ZZ9", "A03"}) {
        set(mx, "aBH", QString::fromLatin1(code));
        EXPECT_EQ(mx[QStringLiteral("HPID")].toInt(), 0) << code;
        EXPECT_EQ(mx[QStringLiteral("aPM")].toString(), QString()) << code;
        // The picker is only seen called once pending events have run, so `picked` is checked
        // after them.
        QCoreApplication::processEvents();
        // `value` gives an empty string when nothing was recorded, so a missing call shows as a
        // mismatch rather than a crash.
        EXPECT_EQ(w.picked.value(w.picked.size() - 1), QString::fromLatin1(code));
    }
    // One picker call for each bad code.
    EXPECT_EQ(w.picked.size(), 2);
    // Posted as it stands, the line asks for its good.
    EXPECT_FALSE(w.aSaveExecute());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("'货品编号'未录入, 请继续录入!"));
    // Picked: the good fills the line.
    w.choose = QStringLiteral("A04");
    set(mx, "aBH", QStringLiteral("X"));
    QCoreApplication::processEvents();
    EXPECT_EQ(mx[QStringLiteral("HPID")].toInt(), 4);
    EXPECT_EQ(mx[QStringLiteral("aPM")].toString(), QStringLiteral("铆钉"));
    // The price is 铆钉's average cost of 3.
    EXPECT_DOUBLE_EQ(mx[QStringLiteral("DJ")].toDouble(), 3);
    ASSERT_TRUE(w.aSaveExecute());
    // Only the replaced line is saved: HH 1, good 4, quantity 1, price 3.
    EXPECT_EQ(savedLines(QStringLiteral("LL"), w.DocumentId()), QStringList{"1 4 1 3"});
    // 铆钉 held 5 in 成品仓, and issuing 1 leaves 4.
    EXPECT_DOUBLE_EQ(stock(4, 2), 4);
    w.close();
}

// The warning compares the total over both warehouses, not one warehouse's stock.
TEST_F(StockTest, AQuantityOnANewLineWarnsAgainstTheTotalStockAndTheLineIsKept) {
    // 钢板: 10 in stock, no limits; 螺丝: 10 in stock, lower limit 8, upper limit 20.
    const struct Case {
        const char* table;
        const char* code;
        double quantity;
        const char* warning; // none: nullptr
    } cases[] = {
        {"LLZB", "A01", 12, "领料后，货品'钢板'的总库存量将出现负数。"},
        {"LLZB", "A02", 3, "领料后，货品'螺丝'的总库存量已经低于设定的库存下限。"},
        {"LLZB", "A02", 12, "领料后，货品'螺丝'的总库存量将出现负数。"},
        {"LLZB", "A02", 2, nullptr},
        {"LLZB", "A01", 10, nullptr},
        {"TLZB", "A02", 11, "退料后，货品'螺丝'的总库存量已经超过设定的库存上限。"},
        {"TLZB", "A02", 10, nullptr},
        {"TLZB", "A01", 500, nullptr},
        {"CPJCZB", "A02", 11, "进仓后，货品'螺丝'的总库存量已经超过设定的库存上限。"},
        {"KCPDZB", "A02", -20, nullptr},
        {"CKDBZB", "A01", 12, nullptr},
        {"QTKCBDZB", "A01", 12, nullptr},
    };
    // Each case runs with the quantity typed after the code and again before it; the warning must
    // come once both are known, whichever came last.
    for (const bool quantityFirst : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.table) + " " + c.code + " " + std::to_string(c.quantity) +
                         (quantityFirst ? " quantity first" : ""));
            messages.shown.clear();
            const StockDesc& d = StockDescOf(QString::fromLatin1(c.table));
            headers(d);
            Doc w(d);
            w.OpenMode = QStringLiteral("A");
            w.show();
            ClientDataSet& mx = w.MxDataSet();
            mx.Append();
            if (quantityFirst)
                set(mx, "SL", c.quantity);
            set(mx, "aBH", QString::fromLatin1(c.code));
            if (!quantityFirst)
                set(mx, "SL", c.quantity);
            QCoreApplication::processEvents();
            // Worked numbers: 钢板 10 − 12 = −2 is negative, and 10 − 10 = 0 is not. 螺丝 10 − 3 = 7
            // is below the lower limit 8, while 10 − 2 = 8 is not. A return or receipt of 11 gives
            // 21, over the upper limit 20, while 10 gives exactly 20. 钢板's upper limit 0 means no
            // limit, so 500 passes. Count, transfer and other change never warn.
            if (c.warning) {
                ASSERT_EQ(messages.shown.size(), 1);
                EXPECT_EQ(messages.shown[0].kind, MessageKind::Warning);
                EXPECT_EQ(messages.shown[0].title, QStringLiteral("提醒你"));
                EXPECT_EQ(messages.shown[0].text, QString::fromUtf8(c.warning));
            } else {
                EXPECT_TRUE(messages.shown.isEmpty());
            }
            // The entry goes on: the line stays as typed and posts.
            EXPECT_EQ(mx.State(), DataSetState::Insert);
            EXPECT_DOUBLE_EQ(mx[QStringLiteral("SL")].toDouble(), c.quantity);
            // The line posts, so a warning only informs the clerk.
            mx.Post();
            EXPECT_EQ(mx.RecordCount(), 1);
            // Changing a saved line's quantity does not warn again.
            mx.Edit();
            set(mx, "SL", c.quantity + 1000);
            QCoreApplication::processEvents();
            EXPECT_EQ(messages.shown.size(), c.warning ? 1 : 0) << shownTexts().join(u',').toStdString();
            // Cancel throws the document away, so the next case starts from the fixture's stock.
            w.aCancelExecute();
            w.close();
        }
    }
}

TEST_F(StockTest, ATransferBetweenOneWarehouseAndItselfIsNotSaved) {
    const StockDesc& d = StockDescOf(QStringLiteral("CKDBZB"));
    ClientDataSet& zb = headers(d);
    Doc w(d);
    w.OpenMode = QStringLiteral("A");
    w.show();
    // The window must be active for focus to move, and the test checks focus after the refused
    // save.
    QApplication::setActiveWindow(&w);
    set(zb, "DCCID", 1);
    set(zb, "DRCID", 1);
    line(w.MxDataSet(), QStringLiteral("A01"), 2);
    // Focus is put on another field first, so focus landing on DCCID proves that the refused save
    // moved it there.
    w.edBZ->setFocus();
    EXPECT_FALSE(w.aSaveExecute());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Warning);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("录入错误"));
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("'调出仓'与'调入仓'不能相同, 请重新录入!"));
    EXPECT_EQ(QApplication::focusWidget(), w.Box(QStringLiteral("DCCID")));
    // A refused save writes neither a header nor a line and leaves 原料仓's stock at 6.
    EXPECT_EQ(count(QStringLiteral("select count(*) from CKDBZB")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from CKDB")), 0);
    EXPECT_DOUBLE_EQ(stock(1, 1), 6);
    // The other side chosen, the same document goes.
    set(zb, "DCCID", 2);
    ASSERT_TRUE(w.aSaveExecute());
    EXPECT_DOUBLE_EQ(stock(1, 1), 8);
    EXPECT_DOUBLE_EQ(stock(1, 2), 2);
    w.close();
}

// ---- The other stock change ---------------------------------------------------------------

TEST_F(StockTest, TheKindOfOtherChangeGivesTheDirectionAndWhetherTheGoodsComeBack) {
    const StockDesc& d = StockDescOf(QStringLiteral("QTKCBDZB"));
    const struct Case {
        int type;
        int direction;
        const char* shownDirection;
        const char* shownReturn;
        double second; // 钢板 in 成品仓 after 3 saved
    } cases[] = {
        {1, 1, "出库类(减少库存)", "需要", 1},
        {2, 2, "入库类(增加库存)", "不需要", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Reset, because the first case takes 3 out of 成品仓.
        exec(QStringLiteral("update HPKC set JCS = 4 where HPID = 1 and CKID = 2"));
        ClientDataSet& zb = headers(d);
        TfrmQtkcbd w;
        w.OpenMode = QStringLiteral("A");
        w.show();
        // A new document starts with no kind of change chosen.
        EXPECT_FALSE(w.ChangeType().has_value());
        const int i = w.cbType()->findData(c.type);
        ASSERT_GE(i, 0);
        w.cbType()->setCurrentIndex(i);
        // `setCurrentIndex` does not emit `activated`, which Qt sends only for a user's choice, so
        // it is emitted by hand to run the window's handling.
        emit w.cbType()->activated(i);
        EXPECT_EQ(zb[QStringLiteral("QTKCBDLXID")].toInt(), c.type);
        // CRLX is 1 for the outgoing kind and 2 for the incoming one, taken from the chosen type's
        // RKL.
        EXPECT_EQ(zb[QStringLiteral("CRLX")].toInt(), c.direction);
        EXPECT_EQ(zb[QStringLiteral("aQTKCBDLXMC")].toString(), w.cbType()->currentText());
        auto* direction = qobject_cast<QLineEdit*>(w.Box(QStringLiteral("aCRLX")));
        auto* back = qobject_cast<QLineEdit*>(w.Box(QStringLiteral("aTH")));
        ASSERT_TRUE(direction && back);
        QCoreApplication::processEvents(); // shown values are painted with the window's next events
        EXPECT_EQ(direction->text(), QString::fromUtf8(c.shownDirection));
        EXPECT_EQ(back->text(), QString::fromUtf8(c.shownReturn));
        // The direction comes from the type and cannot be typed.
        EXPECT_TRUE(direction->isReadOnly());
        // Only 借出 needs its goods given back.
        EXPECT_EQ(w.NeedsGiveBack(), c.type == 1);
        line(w.MxDataSet(), QStringLiteral("A01"), 3);
        ASSERT_TRUE(w.aSaveExecute());
        // Out: 4 − 3 = 1. In: 4 + 3 = 7.
        EXPECT_DOUBLE_EQ(stock(1, 2), c.second);
        // The direction is also stored on each saved line.
        EXPECT_EQ(savedLines(QStringLiteral("QTKCBD"), w.DocumentId(), {"CRLX"}),
                  QStringList{QStringLiteral("1 1 3 4 %1").arg(c.direction)});
        w.close();
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(StockTest, ANewLinePriceReachesTheGoodsGivenBackAtOnceEvenWhenTheDocumentIsCancelled) {
    const StockDesc& d = StockDescOf(QStringLiteral("QTKCBDZB"));
    // A 借出 document with 5 of 钢板 at 4 and 2 of 螺丝 at 2.5, to be given back.
    const qint64 id = enter(d, [](Doc&, ClientDataSet& zb, ClientDataSet& mx) {
        set(zb, "QTKCBDLXID", 1);
        line(mx, QStringLiteral("A01"), 5);
        line(mx, QStringLiteral("A02"), 2);
    });
    ASSERT_GT(id, 0);
    // Give-back rows written directly: 2 of 钢板 at 4 and 1 of 螺丝 at 2.5.
    exec(QStringLiteral("insert into THGC (ZBID, HH, RQ, HPID, SL, DJ) values (%1, 1, #2024-03-06#, 1, 2, 4)").arg(id));
    exec(QStringLiteral("insert into THGC (ZBID, HH, RQ, HPID, SL, DJ) values (%1, 2, #2024-03-06#, 2, 1, 2.5)").arg(id));
    const auto price = [id](int good) {
        return QueryScalar(QStringLiteral("select DJ from THGC where ZBID = ? and HPID = ?"), {id, good}).toDouble();
    };
    // All documents are listed; the one saved here is the only one, so the window opens on it.
    headers(d, true);
    Doc w(d);
    w.OpenMode = QStringLiteral("M");
    w.show();
    ClientDataSet& mx = w.MxDataSet();
    // Locate moves to 钢板's line.
    ASSERT_TRUE(mx.Locate(QStringLiteral("HPID"), {1}));
    mx.Edit();
    set(mx, "DJ", 4.8);
    // The new price reaches 钢板's give-back rows as soon as it is set, and 螺丝's row keeps 2.5.
    EXPECT_DOUBLE_EQ(price(1), 4.8);
    EXPECT_DOUBLE_EQ(price(2), 2.5);
    // Cancelling restores the document line's price to 4, but the give-back row keeps 4.8.
    w.aCancelExecute();
    EXPECT_DOUBLE_EQ(QueryScalar(QStringLiteral("select DJ from QTKCBD where ZBID = ? and HPID = 1"), {id}).toDouble(), 4);
    EXPECT_DOUBLE_EQ(price(1), 4.8);
    w.close();
    EXPECT_TRUE(messages.shown.isEmpty());
}

// ---- Changing a saved issue ----------------------------------------------------------------

TEST_F(StockTest, AnIssueMovedToAnotherWarehouseWhileALineGoesLeavesBothWarehousesRight) {
    const StockDesc& d = StockDescOf(QStringLiteral("LLZB"));
    // Issued from the proposed 成品仓: 钢板 4 − 3 = 1 and 螺丝 4 − 2 = 2.
    const qint64 id = enter(d, [](Doc&, ClientDataSet&, ClientDataSet& mx) {
        line(mx, QStringLiteral("A01"), 3);
        line(mx, QStringLiteral("A02"), 2);
    });
    EXPECT_DOUBLE_EQ(stock(1, 2), 1);
    EXPECT_DOUBLE_EQ(stock(2, 2), 2);
    ClientDataSet& zb = headers(d, true);
    // The header set must stand on this document for the window to open it in mode M.
    ASSERT_TRUE(zb.Locate(QStringLiteral("ID"), {id}));
    Doc w(d);
    w.OpenMode = QStringLiteral("M");
    w.show();
    // The saved header is put into edit mode before its warehouse is changed.
    zb.Edit();
    set(zb, "CKID", 1);
    EXPECT_EQ(zb[QStringLiteral("aCKMC")].toString(), QStringLiteral("原料仓"));
    ClientDataSet& mx = w.MxDataSet();
    ASSERT_TRUE(mx.Locate(QStringLiteral("HPID"), {2}));
    // 螺丝's line is deleted in the same edit.
    mx.Delete();
    // The remaining line gives 3 × 4 = 12.
    EXPECT_DOUBLE_EQ(zb[QStringLiteral("JE")].toDouble(), 12);
    ASSERT_TRUE(w.aSaveExecute());
    w.close();
    // 原料仓's 钢板 goes 6 − 3 = 3, and 成品仓's 钢板 returns to 4. 螺丝 returns to 4 in 成品仓 and stays at 6 in
    // 原料仓.
    EXPECT_DOUBLE_EQ(stock(1, 1), 3);
    EXPECT_DOUBLE_EQ(stock(1, 2), 4);
    EXPECT_DOUBLE_EQ(stock(2, 1), 6);
    EXPECT_DOUBLE_EQ(stock(2, 2), 4);
    // The kept line carries the new CKID 1.
    EXPECT_EQ(savedLines(QStringLiteral("LL"), id, {"CKID"}), QStringList{"1 1 3 4 1"});
    EXPECT_DOUBLE_EQ(QueryScalar(QStringLiteral("select JE from LLZB where ID = ?"), {id}).toDouble(), 12);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(StockTest, ALineInsertedInTheMiddleOfASavedIssueTakesItsPlaceAndItsStock) {
    const StockDesc& d = StockDescOf(QStringLiteral("LLZB"));
    const qint64 id = enter(d, [](Doc&, ClientDataSet&, ClientDataSet& mx) {
        line(mx, QStringLiteral("A01"), 1);
        line(mx, QStringLiteral("A02"), 1);
    });
    ClientDataSet& zb = headers(d, true);
    ASSERT_TRUE(zb.Locate(QStringLiteral("ID"), {id}));
    Doc w(d);
    w.OpenMode = QStringLiteral("M");
    w.show();
    // Grid rows count from 0, so row 1 is 螺丝's line, and the new line goes before it.
    ASSERT_TRUE(w.DBGrid1->MoveTo(1, 0));
    w.aInsertExecute();
    ClientDataSet& mx = w.MxDataSet();
    ASSERT_EQ(mx.State(), DataSetState::Insert);
    set(mx, "aBH", QStringLiteral("A04"));
    set(mx, "SL", 2);
    ASSERT_TRUE(w.aSaveExecute());
    w.close();
    // Lines are renumbered 1 to 3, with 铆钉 in the middle at its cost of 3.
    EXPECT_EQ(savedLines(QStringLiteral("LL"), id), (QStringList{"1 1 1 4", "2 4 2 3", "3 2 1 2.5"}));
    // 1 × 4 + 2 × 3 + 1 × 2.5 = 12.5.
    EXPECT_DOUBLE_EQ(QueryScalar(QStringLiteral("select JE from LLZB where ID = ?"), {id}).toDouble(), 12.5);
    // 成品仓: 铆钉 5 − 2 = 3, 钢板 4 − 1 = 3 and 螺丝 4 − 1 = 3.
    EXPECT_DOUBLE_EQ(stock(4, 2), 3);
    EXPECT_DOUBLE_EQ(stock(1, 2), 3);
    EXPECT_DOUBLE_EQ(stock(2, 2), 3);
}

// ---- The lists ----------------------------------------------------------------------------

TEST_F(StockTest, EachListShowsItsDocumentsWithTheLinesAndDeletingOneTakesItsStockBack) {
    // Fills the registry that FindWindowFactory reads for the lists and their documents.
    RegisterDocumentWindows();
    // Each kind's document, entered today, and a header of 2020 listed before it.
    const struct Case {
        const char* table;
        const char* listClass;
        const char* caption;
        Fill header;
        const char* shown;     // a column of the list and what it shows, or nullptr
        const char* shownText;
    } cases[] = {
        {"LLZB", "TfrmLlzb", "领料单总表", [](Doc&, ClientDataSet&, ClientDataSet&) {}, "aCKMC", "成品仓"},
        {"TLZB", "TfrmTlzb", "退料单总表", [](Doc&, ClientDataSet&, ClientDataSet&) {}, "aCKMC", "成品仓"},
        {"CPJCZB", "TfrmCpjczb", "产品进仓单总表", [](Doc&, ClientDataSet&, ClientDataSet&) {}, "aCKMC", "成品仓"},
        {"KCPDZB", "TfrmKcpdzb", "库存盘点单总表", [](Doc&, ClientDataSet&, ClientDataSet&) {}, "aCKMC", "成品仓"},
        {"CHTJZB", "TfrmChtjzb", "存货调价单总表",
         [](Doc&, ClientDataSet&, ClientDataSet& mx) {
             // Revaluation lines come from stock and cost. The current line is posted, then each
             // line's price is set to its old cost + 1, so 钢板 goes to 5.
             mx.Post();
             mx.First();
             for (; !mx.Eof(); mx.Next()) {
                 mx.Edit();
                 set(mx, "DJ", mx[QStringLiteral("JDJ")].toDouble() + 1);
             }
         },
         nullptr, nullptr},
        {"CKDBZB", "TfrmCkdbzb", "仓库调拨单总表",
         [](Doc&, ClientDataSet& zb, ClientDataSet&) {
             set(zb, "DCCID", 1);
             set(zb, "DRCID", 2);
         },
         "aDCCMC", "原料仓"},
        {"QTKCBDZB", "TfrmQtkcbdzb", "其它库存变动总表",
         [](Doc&, ClientDataSet& zb, ClientDataSet&) { set(zb, "QTKCBDLXID", 2); }, "aTH", "不需要"},
    };
    // Deleting each kind's document restores the fixture's stock and cost, so every case starts
    // from 6, 4, 5 and 5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const StockDesc& d = StockDescOf(QString::fromLatin1(c.table));
        const sylvar::store::DocumentKind& kind = d.Kind();
        // A header from 2020 with ID 90, number 0000 and no lines. Today's filter hides it, and
        // the unfiltered list shows it first.
        exec(QStringLiteral("insert into %1 (ID, DJBH, RQ, JE) values (90, '0000', #2020-01-15#, 0)").arg(kind.headerTable));
        const qint64 id = enter(d, [&](Doc& w, ClientDataSet& zb, ClientDataSet& mx) {
            line(mx, QStringLiteral("A01"), 1);
            line(mx, QStringLiteral("A04"), 2);
            c.header(w, zb, mx);
        });
        ASSERT_GT(id, 0);
        const QList<double> before = {stock(1, 1), stock(1, 2), stock(4, 1), stock(4, 2)};
        // A revaluation moves only the cost; every other kind must have moved some stock.
        if (d.price == PriceOnEntry::Revalue) {
            EXPECT_DOUBLE_EQ(cost(1), 5);
        } else {
            EXPECT_NE(before, (QList<double>{6, 4, 5, 5}));
        }
        messages.shown.clear();

        // Opened from the menu's registry, the list is the kind's own.
        const WindowFactory factory = FindWindowFactory(kind.listWindow);
        ASSERT_TRUE(factory);
        // The factory returns the list window unowned; the unique_ptr deletes it.
        std::unique_ptr<TfrmStockList> list(qobject_cast<TfrmStockList*>(factory(nullptr)));
        ASSERT_TRUE(list);
        EXPECT_EQ(QString::fromLatin1(list->metaObject()->className()),
                  QStringLiteral("sylvar::client::") + QString::fromLatin1(c.listClass));
        EXPECT_EQ(list->objectName(), kind.listWindow);
        EXPECT_EQ(list->windowTitle(), QString::fromUtf8(c.caption));
        list->show();
        // A list opens filtered by date, showing only today's document.
        ASSERT_TRUE(list->chkDate->isChecked());
        ASSERT_EQ(list->MainDataSet->RecordCount(), 1); // today's only
        EXPECT_EQ((*list->MainDataSet)[QStringLiteral("ID")].toLongLong(), id);
        if (c.shown) {
            EXPECT_EQ((*list->MainDataSet)[QString::fromLatin1(c.shown)].toString(), QString::fromUtf8(c.shownText));
        }
        // The line grid follows the current header: today's document, with 钢板 first.
        ClientDataSet& lines = *list->DBGrid2->DataSet();
        ASSERT_EQ(lines.RecordCount(), 2);
        EXPECT_EQ(lines[QStringLiteral("aPM")].toString(), QStringLiteral("钢板"));
        {
            // CreateDocument builds the kind's document window; it is destroyed at once.
            const std::unique_ptr<TfrmComDj> document(list->CreateDocument());
            EXPECT_EQ(document->objectName(), kind.window);
        }
        list->chkDate->setChecked(false);
        // `setChecked` does not emit `clicked`, so the handler is called by hand to reload without
        // the date filter.
        list->chkDateClick();
        ASSERT_EQ(list->MainDataSet->RecordCount(), 2); // and the one of 2020
        EXPECT_EQ((*list->MainDataSet)[QStringLiteral("DJBH")].toString(), QStringLiteral("0000"));
        // Moving from the 2020 header to today's brings its two lines back into the line grid.
        list->MainDataSet->Next();
        EXPECT_EQ(lines.RecordCount(), 2);

        // Deleted from the list: lines and header go, their stock and cost come back.
        messages.answer(MessageButton::Yes);
        // Deletes the current header, which is today's; the 2020 one stays listed.
        list->aDelExecute();
        EXPECT_EQ(list->MainDataSet->RecordCount(), 1);
        list->close();
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where ID = %2").arg(kind.headerTable).arg(id)), 0);
        // No line rows are left, because the 2020 header had none.
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(kind.lineTable)), 0);
        EXPECT_EQ((QList<double>{stock(1, 1), stock(1, 2), stock(4, 1), stock(4, 2)}), (QList<double>{6, 4, 5, 5}));
        // Deletion also brings the revalued cost back to 4.
        EXPECT_DOUBLE_EQ(cost(1), 4);
        // The only message is the confirmation, which the queued Yes answers.
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("确定要删除此项资料吗?"));
    }
}

} // namespace
