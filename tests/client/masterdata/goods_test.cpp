#include "client/basic/masterdata/hp.h"
#include "client/data/datamodule.h"
#include "client/tools/dbgrid.h"
#include "tests/client/masterdata/fixture.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

using namespace sylvar::client;
using namespace sylvar::client::masterdata;
using namespace sylvar::client::testing;

namespace {

class GoodsTest : public MasterDataTest {
protected:
    static void setCell(QTableWidget* grid, int row, int column, const QString& text) {
        grid->item(row, column)->setText(text);
    }
    static void choose(QComboBox* box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    QList<double> stock(int good) {
        QList<double> rows;
        for (int ck : {1, 2}) {
            rows.append(scalar(QStringLiteral("select QCS from HPKC where CKID = ? and HPID = ?"), {ck, good}));
            rows.append(scalar(QStringLiteral("select JCS from HPKC where CKID = ? and HPID = ?"), {ck, good}));
        }
        return rows;
    }
};

TEST_F(GoodsTest, ANewGoodIsSavedWithItsOpeningStockAndPricesAndReadBack) {
    addCompany();
    Scripted<TfrmHp> w;
    w.show();
    w.script = [&](TfrmComEdit& form) {
        auto& edit = static_cast<TfrmHpEdit&>(form);
        ASSERT_EQ(edit.sgKc->rowCount(), 2);
        EXPECT_EQ(edit.sgKc->item(0, 3)->text(), QStringLiteral("总仓"));
        EXPECT_EQ(edit.sgKc->item(0, 1)->text(), QStringLiteral("1")); // no stock row yet
        EXPECT_EQ(form.EditDataSet()[QStringLiteral("HPHSFFID")].toInt(), 1);
        // Required: 编号, 货品名称, 类别 (the method defaults to the first).
        form.btnOk->click();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("'编号'未录入, 请继续录入!"));
        type(form.DBEdit1, QStringLiteral("XYF"));
        type(child<QLineEdit>(form, "edPM"), QStringLiteral("洗衣粉"));
        EXPECT_EQ(edit.Hint->text(), QStringLiteral("建议编号：XYF"));
        form.btnOk->click();
        EXPECT_EQ(messages.shown.back().text, QStringLiteral("'类别'未录入, 请继续录入!"));
        choose(edit.cbHplb, 0);
        setCell(edit.sgKc, 0, 4, QStringLiteral("1,200")); // typed with a thousands separator
        setCell(edit.sgSj, 0, 3, QStringLiteral("5.5"));
        form.btnOk->click();
        EXPECT_FALSE(form.isVisible());
    };
    w.aNew->trigger();
    const int id = QueryScalar(QStringLiteral("select ID from HP where BH = 'XYF'")).toInt();
    ASSERT_EQ(id, 3);
    EXPECT_EQ(stock(id), (QList<double>{1200, 1200, 0, 0})); // every warehouse has a row
    EXPECT_EQ(scalar(QStringLiteral("select SJ from HPSJ where SJZLID = 1 and HPID = 3")), 5.5);
    EXPECT_TRUE(QueryHasRows(QStringLiteral("select SJ from HPSJ where SJZLID = 2 and HPID = 3 and SJ = 0")));
    EXPECT_EQ((*w.MainDataSet)[QStringLiteral("aZKCL")].toDouble(), 1200);
    EXPECT_EQ((*w.MainDataSet)[QStringLiteral("aHPLBMC")].toString(), QStringLiteral("日化"));

    // Read back: the stored values, formatted, and marked as existing rows.
    w.script = [&](TfrmComEdit& form) {
        auto& edit = static_cast<TfrmHpEdit&>(form);
        EXPECT_EQ(edit.sgKc->item(0, 4)->text(), QStringLiteral("1,200"));
        EXPECT_EQ(edit.sgKc->item(0, 1)->text(), QStringLiteral("0"));
        EXPECT_EQ(edit.sgSj->item(0, 3)->text(), QStringLiteral("5.5"));
        EXPECT_EQ(edit.sgSj->item(1, 3)->text(), QStringLiteral("0"));
    };
    w.aModify->trigger();
    w.close();
}

TEST_F(GoodsTest, ABadCellStopsTheSaveBeforeTheGoodIsSent) {
    addCompany();
    Scripted<TfrmHp> w;
    w.show();
    w.script = [&](TfrmComEdit& form) {
        auto& edit = static_cast<TfrmHpEdit&>(form);
        type(form.DBEdit1, QStringLiteral("XYF"));
        type(child<QLineEdit>(form, "edPM"), QStringLiteral("洗衣粉"));
        choose(edit.cbHplb, 0);
        setCell(edit.sgKc, 0, 4, QStringLiteral("5"));
        setCell(edit.sgSj, 1, 3, QStringLiteral("12元"));
        form.btnOk->click();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("数据输入错误，请重输！"));
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(edit.sgSj->currentRow(), 1);
        EXPECT_FALSE(QueryHasRows(QStringLiteral("select ID from HP where BH = 'XYF'")));
        // Corrected, the good goes with all its rows.
        setCell(edit.sgSj, 1, 3, QStringLiteral("12"));
        form.btnOk->click();
        EXPECT_FALSE(form.isVisible());
    };
    w.aNew->trigger();
    EXPECT_EQ(stock(3), (QList<double>{5, 5, 0, 0}));
    EXPECT_EQ(scalar(QStringLiteral("select SJ from HPSJ where SJZLID = 2 and HPID = 3")), 12);
    w.close();
}

TEST_F(GoodsTest, ChangingTheOpeningQuantityMovesTheCurrentStockByTheChange) {
    addCompany();
    exec(QStringLiteral("update HPKC set JCS = 7 where CKID = 1 and HPID = 1")); // 3 were sold
    Scripted<TfrmHp> w;
    w.show();
    ASSERT_EQ((*w.MainDataSet)[QStringLiteral("BH")].toString(), QStringLiteral("FZ"));
    w.MainDataSet->Next();
    w.script = [&](TfrmComEdit& form) {
        auto& edit = static_cast<TfrmHpEdit&>(form);
        EXPECT_EQ(edit.sgKc->item(0, 4)->text(), QStringLiteral("10"));
        setCell(edit.sgKc, 0, 4, QStringLiteral("15")); // only the grid changed
        form.btnOk->click();
        EXPECT_FALSE(form.isVisible());
    };
    w.aModify->trigger();
    EXPECT_EQ(stock(1), (QList<double>{15, 12, 0, 0}));
    EXPECT_EQ((*w.MainDataSet)[QStringLiteral("aZKCL")].toDouble(), 12);
    w.close();
}

TEST_F(GoodsTest, TheAccountingMethodSetsTheAttribute) {
    addCompany();
    Scripted<TfrmHp> w;
    w.show();
    w.script = [&](TfrmComEdit& form) {
        auto& edit = static_cast<TfrmHpEdit&>(form);
        choose(edit.cbHphsff, 1);
        EXPECT_EQ(form.EditDataSet()[QStringLiteral("HPSXID")].toInt(), 2);
        EXPECT_EQ(child<QLineEdit>(form, "edHPSX")->text(), QStringLiteral("服务/劳务"));
    };
    w.aModify->trigger();
    w.close();
}

TEST_F(GoodsTest, AGoodUsedByADocumentCannotBeDeletedAnUnusedOneGoesWithItsRows) {
    addCompany();
    exec(QStringLiteral("insert into XSKD (ZBID, HH, HPID, SL) values (1, 1, 1, 2)"));
    TfrmHp w;
    w.show();
    w.MainDataSet->Locate(QStringLiteral("BH"), {QStringLiteral("XJJ")});
    w.aDel->trigger();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("已有明细资料,不能删除!"));
    w.MainDataSet->Locate(QStringLiteral("BH"), {QStringLiteral("FZ")});
    messages.answer(QMessageBox::Yes);
    w.aDel->trigger();
    EXPECT_FALSE(QueryHasRows(QStringLiteral("select ID from HP where ID = 2")));
    EXPECT_FALSE(QueryHasRows(QStringLiteral("select HPID from HPKC where HPID = 2")));
    w.close();
}

// Keyboard entry of the opening stock: Enter walks down the quantity cells and
// after the last one goes on to the price grid.
TEST_F(GoodsTest, EnterInTheStockGridWalksTheQuantitiesThenMovesOn) {
    addCompany();
    Scripted<TfrmHp> w;
    w.show();
    bool ran = false;
    w.script = [&](TfrmComEdit& form) {
        auto& edit = static_cast<TfrmHpEdit&>(form);
        QApplication::setActiveWindow(&form);
        QCoreApplication::processEvents(); // the activation of the new dialog
        edit.sgKc->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(edit.sgKc->currentIndex(), edit.sgKc->model()->index(0, 4));
        const auto enter = [](const QString& text) {
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(editor, nullptr);
            editor->setText(text);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(editor, &press);
            QCoreApplication::processEvents();
        };
        enter(QStringLiteral("30"));
        EXPECT_EQ(edit.sgKc->currentIndex(), edit.sgKc->model()->index(1, 4));
        enter(QStringLiteral("4"));
        EXPECT_EQ(edit.sgKc->item(0, 4)->text(), QStringLiteral("30"));
        EXPECT_EQ(edit.sgKc->item(1, 4)->text(), QStringLiteral("4"));
        EXPECT_TRUE(edit.sgSj->isAncestorOf(QApplication::focusWidget())); // its first price cell, open
        EXPECT_EQ(edit.sgSj->currentIndex(), edit.sgSj->model()->index(0, 3));
        ran = true;
        form.btnCancel->click();
    };
    w.aNew->trigger();
    EXPECT_TRUE(ran);
    w.close();
}

TEST_F(GoodsTest, TheSidePanelShowsStockPerWarehouseAndPricePerKindOfTheCurrentGood) {
    addCompany();
    exec(QStringLiteral("insert into HPSJ (SJZLID, HPID, SJ) values (2, 1, 8.5)"));
    TfrmHp w;
    w.show();
    EXPECT_EQ(w.aList->text(), QStringLiteral("其它信息(&I)"));
    // The list's columns were made before its data: numbers still go to the right.
    const auto alignment = [&](const char* field) {
        const int column = w.DBGrid1->IndexOfColumn(QString::fromLatin1(field));
        const QModelIndex cell = w.DBGrid1->model()->index(0, w.DBGrid1->horizontalHeader()->logicalIndex(column));
        return w.DBGrid1->model()->data(cell, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alignment("aZKCL"), Qt::AlignRight);
    EXPECT_EQ(alignment("PM"), Qt::AlignLeft);
    w.MainDataSet->Locate(QStringLiteral("BH"), {QStringLiteral("XJJ")});
    ClientDataSet& ck = *w.dgCk->DataSet();
    ClientDataSet& sj = *w.dgSj->DataSet();
    ASSERT_EQ(ck.RecordCount(), 2);
    EXPECT_EQ(ck.ValueAt(0, 0).toString(), QStringLiteral("总仓"));
    EXPECT_EQ(ck.ValueAt(0, 1).toDouble(), 10);
    EXPECT_EQ(sj.ValueAt(1, 1).toDouble(), 8.5);
    EXPECT_TRUE(sj.ValueAt(0, 1).isNull()); // no price of that kind
    // 非使用中 lists only goods out of use: none here, so every warehouse shows 0.
    w.RadioGroup1->Select(1);
    EXPECT_TRUE(w.MainDataSet->IsEmpty());
    ASSERT_EQ(ck.RecordCount(), 2);
    EXPECT_EQ(ck.ValueAt(1, 1).toDouble(), 0);
    w.close();
}

} // namespace
