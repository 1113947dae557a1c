// 查找 and 全部 in the list windows over a real server: the query window's
// rows turned into the server's filter, the rows it leaves, what it refuses,
// what it remembers, and a document list searched within its dates.

#include "client/basic/masterdata/kh.h"
#include "client/basic/masterdata/lookups.h"
#include "client/data/datamodule.h"
#include "client/data/query_filter.h"
#include "client/documents/register_documents.h"
#include "client/documents/trade.h"
#include "client/forms/windows.h"
#include "client/tools/dbgrid.h"
#include "client/tools/filter.h"
#include "tests/client/masterdata/fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>

#include <functional>

using namespace sylvar::client;
using namespace sylvar::client::masterdata;
using namespace sylvar::client::testing;

namespace {

// A condition as the clerk enters it: the field's label (the second row of a
// date with nth 1), the comparison, the value, 或者 to the next.
struct Row {
    const char* label;
    const char* comparison;
    const char* value;
    bool orNext = false;
    int nth = 0;
};

// A list whose query window is answered by a script instead of a modal loop.
template <typename List>
class Searched : public List {
public:
    using List::List;
    std::function<void(TfrmFilter&)> script;
    QStringList offered; // the labels the window offered

protected:
    int ExecQueryWindow(TfrmFilter& window) override {
        window.show();
        offered.clear();
        for (const QueryField& f : window.Fields())
            offered.append(f.label);
        if (script)
            script(window);
        if (window.isVisible())
            window.reject();
        return window.result();
    }
};

void fill(TfrmFilter& window, const QList<Row>& rows) {
    for (const Row& r : rows) {
        const int row = window.RowOf(QString::fromUtf8(r.label), r.nth);
        ASSERT_GE(row, 0) << r.label;
        window.SetRow(row, QString::fromUtf8(r.comparison), QString::fromUtf8(r.value), r.orNext);
    }
}

class SearchTest : public MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        exec(QStringLiteral("insert into DQ (ID, MC) values (1, '华北')"));
        exec(QStringLiteral("insert into DQ (ID, MC) values (2, '华东')"));
        exec(QStringLiteral("insert into DQ (ID, MC) values (3, '东北')"));
        const struct {
            const char* code;
            const char* name;
            int region;
            double limit;
        } customers[] = {
            {"K01", "华联超市", 2, 1200}, {"K02", "华美商行", 1, 800}, {"K03", "东方贸易", 2, 0},
            {"K04", "北方商行", 3, 5000}, {"K05", "华东五金", 3, 1500},
        };
        int id = 0;
        for (const auto& c : customers)
            ExecStatement(QStringLiteral("insert into KH (ID, BH, MC, DQID, QCJE, QMJE, YXJE, XYED, ZT) "
                                         "values (?, ?, ?, ?, 0, 0, 0, ?, false)"),
                          {++id, QString::fromLatin1(c.code), QString::fromUtf8(c.name), c.region, c.limit});
    }

    static QStringList codes(ClientDataSet& ds) {
        QStringList seen;
        for (int row = 0; row < ds.RecordCount(); ++row)
            seen.append(ds.ValueAt(row, ds.FieldByName(QStringLiteral("BH")).Index()).toString());
        return seen;
    }
    QString lastMessage() const { return messages.shown.isEmpty() ? QString() : messages.shown.last().text; }
};

// Each case: the rows typed, the filter built (or the message and the cell
// the cursor stays on), the customers left.
TEST_F(SearchTest, TheRowsBecomeTheServersFilter) {
    const struct Case {
        const char* name;
        QList<Row> rows;
        const char* filter;  // empty: refused
        const char* message; // when refused
        int column = 2;      // the cell the cursor stays on when refused
        QStringList customers;
    } cases[] = {
        {"the example", {{"简称", "等于", "华"}, {"所属地区", "包含", "东"}}, "(MC like '华%') and (aDQMC like '%东%')",
         "", 2, {"K01", "K05"}},
        {"thousands", {{"信用额度", "大于等于", "1,200"}}, "(XYED >= '1200')", "", 2, {"K01", "K04", "K05"}},
        {"a quote", {{"简称", "包含", "华'联"}}, "(MC like '%华''联%')", "", 2, {}},
        {"contains on a number", {{"信用额度", "包含", "12"}}, "", "'信用额度'不能用'包含'进行比较, 请重新选择.", 1, {}},
        {"not a number", {{"信用额度", "等于", "12a"}}, "", "在'信用额度'中输入的'12a'不是有效数值, 请重新输入.", 2, {}},
        {"empty number", {{"信用额度", "为空值", ""}}, "(XYED = 0)", "", 2, {"K03"}},
        {"empty text", {{"传真", "为空值", ""}}, "(CZ = null)", "", 2, {"K01", "K02", "K03", "K04", "K05"}},
        {"too long", {{"编号", "等于", "K0123456789012"}}, "", "在'编号'中输入的查询内容太长, 请重新输入.", 2, {}},
        {"a derived column, long", {{"所属地区", "全等于", "华东华东华东华东华东华东华东华东华东华东华东"}},
         "(aDQMC = '华东华东华东华东华东华东华东华东华东华东华东')", "", 2, {}},
        {"a trailing or", {{"简称", "等于", "东", true}}, "(MC like '东%')", "", 2, {"K03"}},
        {"and binds tighter", {{"编号", "全等于", "K03", true}, {"简称", "等于", "华"}, {"信用额度", "大于", "1000"}},
         "(BH = 'K03') or (MC like '华%') and (XYED > '1000')", "", 2, {"K01", "K03", "K05"}},
        {"nothing", {}, "", "没有输入有效的查询条件, 本次查询将被取消.", -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        Searched<TfrmKh> w;
        w.show();
        int row = -1;
        int column = -1;
        bool open = false;
        w.script = [&](TfrmFilter& window) {
            fill(window, c.rows);
            window.btnOkClick();
            open = window.isVisible();
            row = window.StringGrid1->currentRow();
            column = window.StringGrid1->currentColumn();
        };
        w.aSearch->trigger();
        EXPECT_TRUE(w.offered.contains(QStringLiteral("所属地区")));
        EXPECT_FALSE(w.offered.contains(QStringLiteral("ID")));
        if (*c.filter) {
            EXPECT_FALSE(open);
            EXPECT_EQ(QueryWindow().FilterText, QString::fromUtf8(c.filter));
            EXPECT_EQ(codes(*w.MainDataSet), c.customers);
            EXPECT_TRUE(w.findChild<QLabel*>(QStringLiteral("labSearch"))->text().startsWith(QStringLiteral("查询项目: ")));
        } else {
            EXPECT_EQ(lastMessage(), QString::fromUtf8(c.message));
            EXPECT_EQ(messages.shown.last().title, QStringLiteral("资料查询"));
            if (c.column >= 0) {
                EXPECT_TRUE(open) << "the window stays open on the cell at fault";
                EXPECT_EQ(column, c.column);
            }
            EXPECT_EQ(w.MainDataSet->RecordCount(), 5) << "nothing applied";
        }
        // 全部 lifts the conditions.
        w.aAll->trigger();
        EXPECT_EQ(w.MainDataSet->RecordCount(), 5);
        w.close();
    }
}

// The example's labels name the search; the window remembers the values per
// field (newest first, no duplicates) and the comparisons; 保存查询内容 keeps
// the grid for the same window only; 初始化 forgets this window's comparisons.
TEST_F(SearchTest, TheWindowRemembersWhatWasTyped) {
    Searched<TfrmKh> w;
    w.show();
    w.script = [](TfrmFilter& window) {
        fill(window, {{"简称", "等于", "华"}, {"所属地区", "包含", "东"}});
        window.btnOkClick();
    };
    w.aSearch->trigger();
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("labSearch"))->text(), QStringLiteral("查询项目: 简称;所属地区"));
    EXPECT_EQ(w.MainDataSet->RecordCount(), 2);
    {
        // The customers' lookup is not narrowed by the list's search.
        TfrmKhHelp help;
        help.show();
        EXPECT_EQ(help.LookupDataSet->RecordCount(), 5);
        help.reject();
    }
    EXPECT_EQ(QueryWindow().StringGrid1->rowCount(), w.offered.size());

    // The comparison used comes back; the history offers the values, newest first.
    QStringList history;
    QString comparison;
    w.script = [&](TfrmFilter& window) {
        const int row = window.RowOf(QStringLiteral("所属地区"));
        comparison = window.StringGrid1->item(row, 1)->text();
        window.SetRow(row, {}, QStringLiteral("华"));
        window.btnOkClick();
    };
    w.aSearch->trigger();
    EXPECT_EQ(comparison, QStringLiteral("包含"));
    w.script = [&](TfrmFilter& window) {
        window.StringGrid1->setCurrentCell(window.RowOf(QStringLiteral("所属地区")), 2);
        window.ShowHistory();
        for (int i = 0; i < window.lstHistory->count(); ++i)
            history.append(window.lstHistory->item(i)->text());
        // Taking one puts it in the cell.
        window.lstHistory->setCurrentRow(1);
        QTest::keyClick(window.lstHistory, Qt::Key_Return);
        EXPECT_EQ(window.StringGrid1->item(window.RowOf(QStringLiteral("所属地区")), 2)->text(), QStringLiteral("东"));
        window.CheckBox1->setChecked(true);
        window.btnOkClick();
    };
    w.aSearch->trigger();
    EXPECT_EQ(history, (QStringList{QStringLiteral("华"), QStringLiteral("东")}));

    // Kept for the same window with 保存查询内容 …
    QString kept;
    w.script = [&](TfrmFilter& window) {
        kept = window.StringGrid1->item(window.RowOf(QStringLiteral("所属地区")), 2)->text();
    };
    w.aSearch->trigger();
    EXPECT_EQ(kept, QStringLiteral("东"));
    // … and rebuilt, unticked, for another.
    Searched<TfrmGys> other;
    other.show();
    bool ticked = true;
    other.script = [&](TfrmFilter& window) { ticked = window.CheckBox1->isChecked(); };
    other.aSearch->trigger();
    EXPECT_FALSE(ticked);

    // 初始化 forgets this window's comparisons and nothing else.
    ExecStatement(QStringLiteral("insert into AppFilter (uID, FormCaption, FieldCaption, FieldIndex, Bjfs, UseCount) "
                                 "values (?, 'frmGys', '简称', 2, '包含', 3)"),
                  {CurrentUser.ID});
    w.script = [](TfrmFilter& window) { window.btnIniClick(); };
    w.aSearch->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AppFilter where FormCaption = 'frmKh'")), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AppFilter where FormCaption = 'frmGys'")), 1);
    w.close();
}

// A document list searched by a derived column and an amount within its
// dates, then over every date; 全部 keeps the range.
TEST_F(SearchTest, ADocumentListIsSearchedWithinItsDates) {
    RegisterDocumentWindows();
    exec(QStringLiteral("insert into CK (ID, XH, MC) values (1, 1, '总仓')"));
    exec(QStringLiteral("insert into GYS (ID, BH, MC, QCJE, YXJE, QMJE, ZT) values (1, 'G01', '华联五金', 0, 0, 0, false)"));
    exec(QStringLiteral("insert into GYS (ID, BH, MC, QCJE, YXJE, QMJE, ZT) values (2, 'G02', '东方商行', 0, 0, 0, false)"));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const struct {
        int id;
        int supplier;
        const char* date;
        double amount;
    } receipts[] = {{1, 1, "", 50}, {2, 1, "", 150}, {3, 2, "", 300}, {4, 1, "2020-01-02", 500}};
    for (const auto& r : receipts)
        exec(QStringLiteral("insert into CGSHZB (ID, DJBH, RQ, GYSID, CKID, CGLX, FPLX, SFKFSID, ZHID, JE, YFJE) "
                            "values (%1, 'CS%1', '%2', %3, 1, 2, 1, 0, 0, %4, 0)")
                 .arg(r.id)
                 .arg(*r.date ? QString::fromLatin1(r.date) : today)
                 .arg(r.supplier)
                 .arg(r.amount));
    Searched<TfrmCgshzb> list;
    list.show();
    list.script = [](TfrmFilter& window) {
        fill(window, {{"供应商名称", "包含", "华联"}, {"总金额", "大于等于", "100"}});
        window.btnOkClick();
    };
    list.aSearch->trigger();
    QStringList numbers;
    for (int row = 0; row < list.MainDataSet->RecordCount(); ++row)
        numbers.append(list.MainDataSet->ValueAt(row, list.MainDataSet->FieldByName(QStringLiteral("DJBH")).Index()).toString());
    EXPECT_EQ(numbers, QStringList{QStringLiteral("CS2")}) << "today's only";
    list.chkDate->setChecked(false);
    list.chkDateClick();
    EXPECT_EQ(list.MainDataSet->RecordCount(), 2) << "every date, the conditions still in force";
    list.aAll->trigger();
    EXPECT_EQ(list.MainDataSet->RecordCount(), 4);
    list.close();
}

// The keys of the grid: Enter on a chosen column lays its drop-down over the
// cell, Esc closes the drop-down and not the window, Delete clears a value or
// turns a test for emptiness back to 等于; rows in use are marked.
TEST_F(SearchTest, TheGridsKeys) {
    Searched<TfrmKh> w;
    w.show();
    w.script = [](TfrmFilter& window) {
        QTableWidget* grid = window.StringGrid1;
        const int row = window.RowOf(QStringLiteral("简称"));
        grid->setFocus();
        grid->setCurrentCell(row, 1);
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_TRUE(window.cbBjfs->isVisible());
        window.reject(); // Esc
        EXPECT_FALSE(window.cbBjfs->isVisible());
        EXPECT_TRUE(window.isVisible()) << "Esc closed the list, not the window";

        window.SetRow(row, QStringLiteral("为空值"), QString());
        const QColor plain = grid->item(row + 1, 0)->background().color();
        EXPECT_NE(grid->item(row, 0)->background().color(), plain) << "a row in use is marked";
        grid->setCurrentCell(row, 2);
        QTest::keyClick(grid, Qt::Key_Delete);
        EXPECT_EQ(grid->item(row, 1)->text(), QStringLiteral("等于"));
        window.SetRow(row, {}, QStringLiteral("华"));
        QTest::keyClick(grid, Qt::Key_Delete);
        EXPECT_EQ(grid->item(row, 2)->text(), QString());
        EXPECT_EQ(grid->item(row, 0)->background().color(), plain);
    };
    w.aSearch->trigger();
    w.close();
}

} // namespace
