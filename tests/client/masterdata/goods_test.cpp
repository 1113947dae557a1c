/*
 * Drives the goods window and its edit dialog end to end against the rows seeded by addCompany. A
 * test shows a Scripted<TfrmHp> and assigns script a lambda that receives the dialog. It then
 * triggers aNew or aModify. The lambda acts and asserts while the dialog is up, and the test
 * checks the stored rows after the trigger returns. GoodsTest adds helpers to read and type into
 * the stock grid (sgKc) and the price grid (sgSj). Other helpers tell offered rows from stored
 * ones, pick combo entries and read a good's four HPKC quantities. messages records every message
 * shown and supplies answers queued with answer.
 */
#include "client/basic/masterdata/hp.h"
#include "client/data/datamodule.h"
#include "client/forms/editgrid.h"
#include "client/tools/dbgrid.h"
#include "tests/client/masterdata/fixture.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

using namespace sylvar::client;
using namespace sylvar::client::masterdata;
using namespace sylvar::client::testing;

namespace {

class GoodsTest : public MasterDataTest {
protected:
    // What a cell shows.
    static QString cell(TEditGrid* grid, int row, const char* field) {
        // The column is found by field name, so the check still holds if the grid's columns are
        // reordered. data() returns the display role, which is the formatted text, for example
        // "1,200" for 1200.
        QAbstractItemModel* m = grid->model();
        return m->data(m->index(row, grid->IndexOfColumn(QString::fromLatin1(field)))).toString();
    }
    // Types into a cell's editor and leaves it open, as a user who goes on to 确定.
    static void setCell(TEditGrid* grid, int row, const char* field, const QString& text) {
        // When the editor is already open on this cell, as after a save refused for this cell, the
        // text is replaced in place instead of moving and reopening.
        const QModelIndex index = grid->model()->index(row, grid->IndexOfColumn(QString::fromLatin1(field)));
        if (!grid->IsEditing() || grid->currentIndex() != index) {
            ASSERT_TRUE(grid->MoveTo(row, QString::fromLatin1(field)));
            grid->edit(index);
        }
        // The text is set but not committed. The row gets the value only when the dialog takes up
        // the open editor, for example on 确定.
        auto* editor = qobject_cast<QLineEdit*>(grid->CellEditor());
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
    }
    // Whether the grid's row is a stored one, not one to be written with the good.
    static bool stored(TEditGrid* grid, int row) {
        // This moves the dataset's current record, so any reads after it see the new position.
        grid->DataSet()->SetRecNo(row);
        // Rows offered for warehouses or price kinds with no stored row report Inserted until they
        // are saved.
        return grid->DataSet()->CurrentUpdateStatus() != UpdateStatus::Inserted;
    }
    static void choose(QComboBox* box, int index) {
        // setCurrentIndex does not emit activated, the signal for a user's choice, so it is
        // emitted here for forms that listen to it.
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // The shared dataset of that name, taken from the data module singleton that the forms also
    // use.
    static ClientDataSet& dataSet(const char* name) { return TData::Instance().DataSet(QString::fromLatin1(name)); }
    // Returns QCS and JCS for warehouse 1, then QCS and JCS for warehouse 2. For good 1 after
    // addCompany this is {10, 10, 0, 0}. A missing row reads as 0.
    QList<double> stock(int good) {
        QList<double> rows;
        for (int ck : {1, 2}) {
            rows.append(scalar(QStringLiteral("select QCS from HPKC where CKID = ? and HPID = ?"), {ck, good}));
            rows.append(scalar(QStringLiteral("select JCS from HPKC where CKID = ? and HPID = ?"), {ck, good}));
        }
        return rows;
    }
};

// Walks the required-field checks before a valid save, then reopens the new good to see its stored
// values.
TEST_F(GoodsTest, ANewGoodIsSavedWithItsOpeningStockAndPricesAndReadBack) {
    addCompany();
    Scripted<TfrmHp> w;
    w.show();
    w.script = [&](TfrmComEdit& form) {
        auto& edit = static_cast<TfrmHpEdit&>(form);
        // A new good is offered one stock row per warehouse, and none of them is stored yet.
        ASSERT_EQ(edit.sgKc->model()->rowCount(), 2);
        EXPECT_EQ(cell(edit.sgKc, 0, "MC"), QStringLiteral("总仓"));
        EXPECT_FALSE(stored(edit.sgKc, 0)); // no stock row yet
        EXPECT_EQ(form.EditDataSet()[QStringLiteral("HPHSFFID")].toInt(), 1);
        // Required: 编号, 货品名称, 类别 (the method defaults to the first).
        form.btnOk->click();
        // The first click reports only 编号, although 类别 is still missing too.
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("'编号'未录入, 请继续录入!"));
        type(form.DBEdit1, QStringLiteral("XYF"));
        type(child<QLineEdit>(form, "edPM"), QStringLiteral("洗衣粉"));
        // Once the code and name are typed, the hint offers the typed code as the suggested one.
        EXPECT_EQ(edit.Hint->text(), QStringLiteral("建议编号：XYF"));
        form.btnOk->click();
        EXPECT_EQ(messages.shown.back().text, QStringLiteral("'类别'未录入, 请继续录入!"));
        choose(edit.cbHplb, 0);
        setCell(edit.sgKc, 0, "QCS", QStringLiteral("1,200")); // typed with a thousands separator
        setCell(edit.sgSj, 0, "SJ", QStringLiteral("5.5"));
        form.btnOk->click();
        EXPECT_FALSE(form.isVisible());
    };
    w.aNew->trigger();
    // The good takes id 3, the next id after the two goods addCompany made.
    const int id = QueryScalar(QStringLiteral("select ID from HP where BH = 'XYF'")).toInt();
    ASSERT_EQ(id, 3);
    // "1,200" was parsed as 1200 and written to both QCS and JCS of warehouse 1. Warehouse 2 was
    // not touched and is written with zeros.
    EXPECT_EQ(stock(id), (QList<double>{1200, 1200, 0, 0})); // every warehouse has a row
    EXPECT_EQ(scalar(QStringLiteral("select SJ from HPSJ where SJZLID = 1 and HPID = 3")), 5.5);
    // The price kind left blank is stored as 0, not skipped.
    EXPECT_TRUE(QueryHasRows(QStringLiteral("select SJ from HPSJ where SJZLID = 2 and HPID = 3 and SJ = 0")));
    // The list row is refreshed after the save. aZKCL matches the total current stock, 1200 + 0,
    // and aHPLBMC shows the category's name.
    EXPECT_EQ((*w.MainDataSet)[QStringLiteral("aZKCL")].toDouble(), 1200);
    EXPECT_EQ((*w.MainDataSet)[QStringLiteral("aHPLBMC")].toString(), QStringLiteral("日化"));

    // Read back: the stored values, formatted, and marked as existing rows.
    w.script = [&](TfrmComEdit& form) {
        auto& edit = static_cast<TfrmHpEdit&>(form);
        EXPECT_EQ(cell(edit.sgKc, 0, "QCS"), QStringLiteral("1,200"));
        EXPECT_TRUE(stored(edit.sgKc, 0));
        EXPECT_EQ(cell(edit.sgSj, 0, "SJ"), QStringLiteral("5.5"));
        // The kind stored as 0 reads back as "0", not as an empty cell.
        EXPECT_EQ(cell(edit.sgSj, 1, "SJ"), QStringLiteral("0"));
    };
    // aModify opens the dialog on the list's current row, which after the save is the new good.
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
        setCell(edit.sgKc, 0, "QCS", QStringLiteral("5"));
        setCell(edit.sgSj, 1, "SJ", QStringLiteral("-")); // the editor takes only numbers, and this is none
        form.btnOk->click();
        // The bad cell is caught on 确定 and gives one message. The dialog stays open, the price
        // grid stays on row 1 with its editor open, and HP still has no XYF.
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("数据输入错误，请重输！"));
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(edit.sgSj->CurrentRow(), 1);
        EXPECT_TRUE(edit.sgSj->IsEditing()); // the typed text kept for correcting
        EXPECT_FALSE(QueryHasRows(QStringLiteral("select ID from HP where BH = 'XYF'")));
        // Corrected, the good goes with all its rows.
        setCell(edit.sgSj, 1, "SJ", QStringLiteral("12"));
        form.btnOk->click();
        EXPECT_FALSE(form.isVisible());
    };
    w.aNew->trigger();
    // Warehouse 1's 5 goes to both QCS and JCS, and warehouse 2 gets zeros.
    EXPECT_EQ(stock(3), (QList<double>{5, 5, 0, 0}));
    // Price kind 2 holds the corrected 12.
    EXPECT_EQ(scalar(QStringLiteral("select SJ from HPSJ where SJZLID = 2 and HPID = 3")), 12);
    w.close();
}

TEST_F(GoodsTest, ChangingTheOpeningQuantityMovesTheCurrentStockByTheChange) {
    addCompany();
    // After this, good 1 has opening stock 10 and current stock 7 in warehouse 1.
    exec(QStringLiteral("update HPKC set JCS = 7 where CKID = 1 and HPID = 1")); // 3 were sold
    Scripted<TfrmHp> w;
    w.show();
    // FZ is the first row of the list, so Next moves to XJJ, good 1, which aModify then opens.
    ASSERT_EQ((*w.MainDataSet)[QStringLiteral("BH")].toString(), QStringLiteral("FZ"));
    w.MainDataSet->Next();
    w.script = [&](TfrmComEdit& form) {
        auto& edit = static_cast<TfrmHpEdit&>(form);
        EXPECT_EQ(cell(edit.sgKc, 0, "QCS"), QStringLiteral("10"));
        setCell(edit.sgKc, 0, "QCS", QStringLiteral("15")); // only the grid changed
        form.btnOk->click();
        EXPECT_FALSE(form.isVisible());
    };
    w.aModify->trigger();
    // The opening stock goes from 10 to 15, a change of +5, so the current stock moves from 7 to
    // 12 instead of being reset to 15.
    EXPECT_EQ(stock(1), (QList<double>{15, 12, 0, 0}));
    // The list's total follows the new current stock: 12 + 0.
    EXPECT_EQ((*w.MainDataSet)[QStringLiteral("aZKCL")].toDouble(), 12);
    w.close();
}

TEST_F(GoodsTest, TheAccountingMethodSetsTheAttribute) {
    addCompany();
    Scripted<TfrmHp> w;
    w.show();
    w.script = [&](TfrmComEdit& form) {
        auto& edit = static_cast<TfrmHpEdit&>(form);
        // Method 2 has LB 2 in HPHSFF, and choosing it sets HPSXID to 2 at once, before any save,
        // and shows that attribute's text.
        choose(edit.cbHphsff, 1);
        EXPECT_EQ(form.EditDataSet()[QStringLiteral("HPSXID")].toInt(), 2);
        EXPECT_EQ(child<QLineEdit>(form, "edHPSX")->text(), QStringLiteral("服务/劳务"));
    };
    w.aModify->trigger();
    w.close();
}

TEST_F(GoodsTest, AGoodUsedByADocumentCannotBeDeletedAnUnusedOneGoesWithItsRows) {
    addCompany();
    // A sales line names good 1, so XJJ is in use.
    exec(QStringLiteral("insert into XSKD (ZBID, HH, HPID, SL) values (1, 1, 1, 2)"));
    TfrmHp w;
    w.show();
    w.MainDataSet->Locate(QStringLiteral("BH"), {QStringLiteral("XJJ")});
    // The refusal comes without a confirmation question: it is the only message.
    w.aDel->trigger();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("已有明细资料,不能删除!"));
    w.MainDataSet->Locate(QStringLiteral("BH"), {QStringLiteral("FZ")});
    // Yes is queued for the confirmation that comes before good 2 is removed.
    messages.answer(MessageButton::Yes);
    w.aDel->trigger();
    EXPECT_FALSE(QueryHasRows(QStringLiteral("select ID from HP where ID = 2")));
    // The good's HPKC rows go with it, not only the HP row.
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
        // Key handling follows the focus widget, which needs the dialog to be the active window.
        // processEvents lets the activation arrive before focus is set.
        QApplication::setActiveWindow(&form);
        QCoreApplication::processEvents(); // the activation of the new dialog
        const int quantity = edit.sgKc->IndexOfColumn(QStringLiteral("QCS"));
        // Entering the grid by Tab opens the editor on the quantity cell of row 0. The enter
        // lambda below relies on that editor having focus.
        edit.sgKc->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(edit.sgKc->currentIndex(), edit.sgKc->model()->index(0, quantity));
        // Types into whichever editor has focus and presses Return, then processes events so the
        // grid's move is done before the next check.
        const auto enter = [](const QString& text) {
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(editor, nullptr);
            editor->setText(text);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(editor, &press);
            QCoreApplication::processEvents();
        };
        enter(QStringLiteral("30"));
        EXPECT_EQ(edit.sgKc->currentIndex(), edit.sgKc->model()->index(1, quantity));
        // Return on the last stock row moves on to the price grid's first cell with its editor
        // open, and both quantities stay in their rows.
        enter(QStringLiteral("4"));
        EXPECT_EQ(cell(edit.sgKc, 0, "QCS"), QStringLiteral("30"));
        EXPECT_EQ(cell(edit.sgKc, 1, "QCS"), QStringLiteral("4"));
        EXPECT_TRUE(edit.sgSj->isAncestorOf(QApplication::focusWidget())); // its first price cell, open
        EXPECT_EQ(edit.sgSj->currentIndex(),
                  edit.sgSj->model()->index(0, edit.sgSj->IndexOfColumn(QStringLiteral("SJ"))));
        ran = true;
        // Cancel ends the dialog without 确定.
        form.btnCancel->click();
    };
    w.aNew->trigger();
    EXPECT_TRUE(ran);
    w.close();
}

// The rows shown for warehouses and price kinds a good has none for are only
// offered: looking, or moving on to the next good, writes nothing.
TEST_F(GoodsTest, RowsNobodyTypedIntoAreNotWrittenAndMovingOnAsksNothing) {
    addCompany();
    Scripted<TfrmHp> w;
    w.show();
    // FZ is good 2, which has no price rows at all.
    ASSERT_EQ((*w.MainDataSet)[QStringLiteral("BH")].toString(), QStringLiteral("FZ"));
    bool ran = false;
    w.script = [&](TfrmComEdit& form) {
        auto& edit = static_cast<TfrmHpEdit&>(form);
        ASSERT_EQ(edit.sgSj->model()->rowCount(), 2);
        EXPECT_EQ(cell(edit.sgSj, 1, "MC"), QStringLiteral("批发价"));
        EXPECT_EQ(cell(edit.sgSj, 1, "SJ"), QString()); // no price of that kind yet
        // The offered row counts as Inserted in the dataset, yet the next steps show it is not
        // treated as an edit.
        EXPECT_FALSE(stored(edit.sgSj, 1));
        // Moving to the next good asks no save question, so offered rows that nobody touched do
        // not count as changes.
        form.Navigate(QStringLiteral("next"));
        EXPECT_TRUE(messages.shown.isEmpty());
        EXPECT_EQ(form.EditDataSet()[QStringLiteral("BH")].toString(), QStringLiteral("XJJ"));
        // The stock grid now shows XJJ's own opening 10.
        EXPECT_EQ(cell(edit.sgKc, 0, "QCS"), QStringLiteral("10"));
        form.btnOk->click();
        EXPECT_FALSE(form.isVisible());
        ran = true;
    };
    w.aModify->trigger();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(messages.shown.isEmpty());
    // 确定 on an untouched good wrote no HPSJ rows for either good and leaves no pending changes in
    // the price dataset.
    EXPECT_FALSE(QueryHasRows(QStringLiteral("select HPID from HPSJ")));
    EXPECT_EQ(dataSet("Hpsj").ChangeCount(), 0);
    w.close();
}

TEST_F(GoodsTest, APriceTypedBeforeMovingOnIsSavedWithTheGoodWhenTheUserSaysSo) {
    addCompany();
    Scripted<TfrmHp> w;
    w.show();
    w.script = [&](TfrmComEdit& form) {
        auto& edit = static_cast<TfrmHpEdit&>(form);
        // Typed into FZ's offered 批发价 row and left open in the editor.
        setCell(edit.sgSj, 1, "SJ", QStringLiteral("3.2"));
        // Yes is queued before Navigate because the save question is asked during it.
        messages.answer(MessageButton::Yes);
        form.Navigate(QStringLiteral("next"));
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("是否保存对当前资料的修改?"));
        EXPECT_EQ(form.EditDataSet()[QStringLiteral("BH")].toString(), QStringLiteral("XJJ"));
        EXPECT_EQ(cell(edit.sgSj, 1, "SJ"), QString()); // the next good's own rows
        form.btnCancel->click();
    };
    w.aModify->trigger();
    // Saving FZ wrote 3.2 for kind 2 and 0 for the untouched kind 1. XJJ, left by Cancel, got no
    // prices.
    EXPECT_EQ(scalar(QStringLiteral("select SJ from HPSJ where SJZLID = 2 and HPID = 2")), 3.2);
    EXPECT_TRUE(QueryHasRows(QStringLiteral("select SJ from HPSJ where SJZLID = 1 and HPID = 2 and SJ = 0")));
    EXPECT_FALSE(QueryHasRows(QStringLiteral("select SJ from HPSJ where HPID = 1")));
    w.close();
}

// The good and its rows are one request: a refused stock row keeps the good
// out of the database too, and the dialog keeps everything for another try.
TEST_F(GoodsTest, ARefusedStockRowLeavesTheGoodUnsavedAndReadyToSaveAgain) {
    addCompany();
    // A stray row where the new good's stock row will go (the database refuses a second one).
    exec(QStringLiteral("insert into HPKC (CKID, HPID, QCS, JCS) values (2, 3, 0, 0)"));
    Scripted<TfrmHp> w;
    w.show();
    bool ran = false;
    w.script = [&](TfrmComEdit& form) {
        auto& edit = static_cast<TfrmHpEdit&>(form);
        type(form.DBEdit1, QStringLiteral("XYF"));
        type(child<QLineEdit>(form, "edPM"), QStringLiteral("洗衣粉"));
        choose(edit.cbHplb, 0);
        setCell(edit.sgKc, 0, "QCS", QStringLiteral("5"));
        messages.answer(MessageButton::No); // no retry
        form.btnOk->click();
        ASSERT_EQ(messages.shown.size(), 1);
        // Only the title of the error message is checked.
        EXPECT_EQ(messages.shown[0].title, QStringLiteral("存盘错误"));
        EXPECT_TRUE(form.isVisible());
        // Nothing of the request was kept: there is no HP row and there are no HPSJ rows for id 3,
        // and the grid still shows the typed 5.
        EXPECT_FALSE(QueryHasRows(QStringLiteral("select ID from HP where BH = 'XYF'")));
        EXPECT_FALSE(QueryHasRows(QStringLiteral("select HPID from HPSJ where HPID = 3")));
        EXPECT_EQ(cell(edit.sgKc, 0, "QCS"), QStringLiteral("5"));

        // Removing the stray row lets the same dialog save again with the values it kept.
        exec(QStringLiteral("delete from HPKC where HPID = 3"));
        form.btnOk->click();
        EXPECT_FALSE(form.isVisible());
        ran = true;
    };
    w.aNew->trigger();
    EXPECT_TRUE(ran);
    // The retried good still gets id 3.
    EXPECT_EQ(QueryScalar(QStringLiteral("select ID from HP where BH = 'XYF'")).toInt(), 3);
    EXPECT_EQ(stock(3), (QList<double>{5, 5, 0, 0}));
    EXPECT_TRUE(QueryHasRows(QStringLiteral("select SJ from HPSJ where SJZLID = 2 and HPID = 3 and SJ = 0")));
    w.close();
}

// Shift walks back up each grid and out of it, and Enter after the last
// price reaches 确定.
TEST_F(GoodsTest, TheGridsAreWalkedBackWithShiftAndLeftForOkAfterTheLastPrice) {
    addCompany();
    Scripted<TfrmHp> w;
    w.show();
    bool ran = false;
    w.script = [&](TfrmComEdit& form) {
        auto& edit = static_cast<TfrmHpEdit&>(form);
        QApplication::setActiveWindow(&form);
        QCoreApplication::processEvents();
        // Sends the key to whichever widget has focus, as a keyboard would.
        const auto key = [](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
            QKeyEvent press(QEvent::KeyPress, k, mods);
            QApplication::sendEvent(QApplication::focusWidget(), &press);
            QCoreApplication::processEvents();
        };
        // True only when the grid holds the focus, has an open editor and its current cell is the
        // given field in the given row.
        const auto openAt = [](TEditGrid* grid, int row, const char* field) {
            return grid->isAncestorOf(QApplication::focusWidget()) && grid->IsEditing() &&
                   grid->currentIndex() ==
                       grid->model()->index(row, grid->IndexOfColumn(QString::fromLatin1(field)));
        };
        edit.sgSj->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(openAt(edit.sgSj, 0, "SJ"));
        key(Qt::Key_Return);
        EXPECT_TRUE(openAt(edit.sgSj, 1, "SJ"));
        key(Qt::Key_Return);
        // Return on the last price leaves the grid for 确定 without appending a row, so the price
        // grid keeps its two kinds.
        EXPECT_EQ(QApplication::focusWidget(), form.btnOk);
        EXPECT_EQ(edit.sgSj->DataSet()->RecordCount(), 2); // no row added

        // Shift+Tab and Shift+Return each move back one cell. Leaving the first stock cell
        // backwards goes to the field above and closes the grid's editor.
        key(Qt::Key_Tab, Qt::ShiftModifier); // back into the grid at its last cell
        EXPECT_TRUE(openAt(edit.sgSj, 1, "SJ"));
        key(Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_TRUE(openAt(edit.sgSj, 0, "SJ"));
        key(Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_TRUE(openAt(edit.sgKc, 1, "QCS"));
        key(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_TRUE(openAt(edit.sgKc, 0, "QCS"));
        key(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(form, "cbZT")); // the field above the grids
        EXPECT_FALSE(edit.sgKc->IsEditing());
        ran = true;
        form.btnCancel->click();
    };
    w.aModify->trigger();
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
    // The quantity column is right-aligned and the name column left-aligned.
    EXPECT_EQ(alignment("aZKCL"), Qt::AlignRight);
    EXPECT_EQ(alignment("PM"), Qt::AlignLeft);
    w.MainDataSet->Locate(QStringLiteral("BH"), {QStringLiteral("XJJ")});
    // The side grids follow the list's current good, and their datasets are read directly.
    ClientDataSet& ck = *w.dgCk->DataSet();
    ClientDataSet& sj = *w.dgSj->DataSet();
    ASSERT_EQ(ck.RecordCount(), 2);
    EXPECT_EQ(ck.ValueAt(0, 0).toString(), QStringLiteral("总仓"));
    // Values are read by column: 0 is the warehouse or kind name, and 1 is its quantity or price.
    // XJJ has a price, 8.5, only for kind 2.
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
