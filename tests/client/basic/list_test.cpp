/*
 * Drives list windows (a scripted TfrmDq and the TwoGridList subclass) through the BasicTest
 * fixture and checks what a user sees. The checks cover column layouts kept per user and grid in
 * .int and .cur files, widening and fitting of grids, totals, keyboard scrolling and deleting,
 * action rights, stored sorts and filters, reactivation of the shared dataset, and menu merging in
 * the main window. Most tests seed rows with addRegions first. Any message box is answered through
 * messages.answer before the action that raises it, and what appeared is then read back from
 * messages.shown.
 */
#include "client/basic/dq.h"
#include "client/basic/register.h"
#include "client/data/datamodule.h"
#include "client/data/user_options.h"
#include "client/shell/main_window.h"
#include "client/tools/column_layout.h"
#include "tests/client/basic/fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace sylvar::client;
using namespace sylvar::client::testing;

namespace {

class ListTest : public BasicTest {
protected:
    // Returns a base path with no extension; callers append .int for the design layout or .cur for
    // the user's current one. The default user 7 matches the uID the stored-sort rows below are
    // written for.
    QString columnFile(const QString& window, const QString& grid, qint64 user = 7) {
        return ColumnFileBase(user, window, grid);
    }
    // A missing or unparsable file yields an empty list, so it compares unequal to any real column
    // list instead of throwing.
    QList<GridColumn> fileColumns(const QString& path) {
        return ParseColumnsText(ReadTextFile(path)).value_or(QList<GridColumn>());
    }
    // Walks the dataset from First to Eof, so the cursor is left past the last row and callers
    // must not rely on its position afterwards.
    QStringList regionNames(ClientDataSet& d) {
        QStringList names;
        for (d.First(); !d.Eof(); d.Next())
            names.append(d[QStringLiteral("MC")].toString());
        return names;
    }
    // Sends only a KeyPress, synchronously to the given widget with no key release, which is
    // enough for the grid's key handling under test.
    static void pressKey(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(target, &press);
    }
};

// A list of customers with amounts, a second grid and an edit box in its top panel.
class TwoGridList : public TfrmComJbzl {
public:
    // The object name frmTest names this window's layout files, and the XYED column is given width
    // 0 so the totals test can show that a hidden numeric column is left out.
    TwoGridList() {
        setObjectName(QStringLiteral("frmTest"));
        SetCaption(QStringLiteral("测试清单"));
        DBGrid1->SetDataSource(&TData::Instance().Source(QStringLiteral("sKh")));
        DBGrid1->AddColumn(QStringLiteral("BH"), QStringLiteral("编号"), 80);
        DBGrid1->AddColumn(QStringLiteral("MC"), QStringLiteral("简称"), 120);
        DBGrid1->AddColumn(QStringLiteral("QMJE"), QStringLiteral("应收金额"), 90);
        DBGrid1->AddColumn(QStringLiteral("XYED"), QStringLiteral("信用额度"), 0); // hidden: not summed
        DBGrid1->AddColumn(QStringLiteral("QCJE"), QStringLiteral("期初应收款"), 90);
        // A second grid over the region source, so layouts and "ask to save" can be checked per
        // grid.
        DBGrid2 = new TDBGrid(QStringLiteral("DBGrid2"), this);
        DBGrid2->SetDataSource(&TData::Instance().Source(QStringLiteral("sDq")));
        DBGrid2->AddColumn(QStringLiteral("MC"), QStringLiteral("名称"), 100);
        BodyLayout->addWidget(DBGrid2);
        // A focusable control that is not a grid, used to show that totals need a focused grid.
        edit = new QLineEdit(TopControls);
    }
    // The command text must be set before the base class opens the main dataset. Dq is closed and
    // reopened so DBGrid2 shows fresh rows even if that dataset was already open.
    void OpenDataSet() override {
        MainDataSet->CommandText = QStringLiteral("select * from KH order by BH");
        TfrmComJbzl::OpenDataSet();
        ClientDataSet& dq = TData::Instance().DataSet(QStringLiteral("Dq"));
        dq.Close();
        dq.Open();
    }
    TDBGrid* DBGrid2;
    QLineEdit* edit;
};

TEST_F(ListTest, OpeningLogsWidensNarrowGridsAndStartsTheUsersLayoutFromTheDesign) {
    addRegions();
    Scripted<TfrmDq> w;
    w.show();
    // The server writes who opened it: the signed-in user of the session.
    EXPECT_EQ(QueryScalar(QStringLiteral("select uName & ':' & CZ from AppLog")).toString(),
              QStringLiteral("管理员:地区资料"));
    EXPECT_EQ(w.Label1()->text(), QStringLiteral("地区资料"));
    // Widening is only checked when half the screen exceeds 100, which the width expectations
    // below assume.
    ASSERT_LT(100, halfScreen());
    EXPECT_EQ(w.DBGrid1->Columns()[0].Width, 150); // 100 × 1.5
    EXPECT_EQ(w.DBGrid1->Columns()[0].TitleAlignment, Qt::AlignCenter);
    const QString base = columnFile(QStringLiteral("frmDq"), QStringLiteral("DBGrid1"));
    // Opening writes the design as .int, matching the columns as shown, and the user's .cur starts
    // as an exact copy of it.
    EXPECT_EQ(fileColumns(base + ".int"), w.DBGrid1->Columns());
    EXPECT_EQ(ReadTextFile(base + ".cur"), ReadTextFile(base + ".int"));
    EXPECT_EQ(w.MainDataSet->RecordCount(), 3);
    w.close();
    EXPECT_TRUE(messages.shown.isEmpty()); // nothing changed: no question
}

TEST_F(ListTest, AUsersCurrentLayoutIsLoadedAndNeverOverwrittenByTheDesign) {
    addRegions();
    QList<GridColumn> mine{{QStringLiteral("MC"), QStringLiteral("名称"), 60}};
    const QString base = columnFile(QStringLiteral("frmDq"), QStringLiteral("DBGrid1"));
    // The user's own layout is written before the window opens, so opening must load it instead of
    // the design.
    ASSERT_TRUE(WriteTextFile(base + ".cur", ColumnsText(mine)));
    {
        Scripted<TfrmDq> w;
        w.show();
        EXPECT_EQ(w.DBGrid1->Columns()[0].Width, 60);
        w.close();
    }
    // Closing with an unchanged layout leaves the user's file at 60; the design's 150 never
    // replaces it.
    EXPECT_EQ(fileColumns(base + ".cur")[0].Width, 60);
    // Another user starts from the design.
    signInAs(QStringLiteral("LI"), 8);
    Scripted<TfrmDq> other;
    other.show();
    // User 8 has no .cur yet, so the window starts from the widened design and creates that user's
    // file on opening.
    EXPECT_EQ(other.DBGrid1->Columns()[0].Width, 150);
    EXPECT_TRUE(QFile::exists(columnFile(QStringLiteral("frmDq"), QStringLiteral("DBGrid1"), 8) + ".cur"));
    other.close();
}

TEST_F(ListTest, SysAlwaysSeesTheDesignAndIsNeverAskedToSave) {
    addRegions();
    signInAs(QStringLiteral("sys"), 1);
    const QString base = columnFile(QStringLiteral("frmDq"), QStringLiteral("DBGrid1"), 1);
    // sys gets a stored layout too, to show that it is ignored for this user.
    ASSERT_TRUE(WriteTextFile(base + ".cur", ColumnsText({{QStringLiteral("MC"), QStringLiteral("名称"), 60}})));
    Scripted<TfrmDq> w;
    w.show();
    EXPECT_EQ(w.DBGrid1->Columns()[0].Width, 150);
    // The change is made without queueing an answer: no question may come, and the stored 60 must
    // survive.
    w.DBGrid1->Columns()[0].Width = 33;
    w.close();
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(fileColumns(base + ".cur")[0].Width, 60);
}

TEST_F(ListTest, ClosingAsksToSaveAChangedLayoutPerGrid) {
    addRegions();
    const QString grid1 = columnFile(QStringLiteral("frmTest"), QStringLiteral("DBGrid1"));
    const QString grid2 = columnFile(QStringLiteral("frmTest"), QStringLiteral("DBGrid2"));
    {
        TwoGridList w;
        w.show();
        // Only DBGrid2 changes, and a Yes is queued before close so the single question is
        // answered.
        w.DBGrid2->Columns()[0].Width = 77;
        messages.answer(MessageButton::Yes);
        w.close();
        ASSERT_EQ(messages.shown.size(), 1); // DBGrid1 unchanged: asked once
        EXPECT_EQ(messages.shown[0].title, QStringLiteral("栏目布局"));
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("是否保存对栏目布局的更改?"));
    }
    EXPECT_EQ(fileColumns(grid2 + ".cur")[0].Width, 77);
    // DBGrid1's .cur still equals its design because it was not asked about and not rewritten.
    EXPECT_EQ(ReadTextFile(grid1 + ".cur"), ReadTextFile(grid1 + ".int"));
    TwoGridList again;
    again.show();
    EXPECT_EQ(again.DBGrid2->Columns()[0].Width, 77);
    EXPECT_EQ(again.DBGrid1->Columns()[0].Width, 120); // 80 × 1.5, its own layout
    // A change to DBGrid1 answered with No keeps its file at the earlier 120.
    again.DBGrid1->Columns()[0].Width = 50;
    messages.answer(MessageButton::No);
    again.close();
    EXPECT_EQ(fileColumns(grid1 + ".cur")[0].Width, 120);
}

TEST_F(ListTest, FittedGridsAreStretchedToTheWindowWidth) {
    addRegions();
    TwoGridList w;
    // The lowercase name still selects DBGrid2, so the match on the fitted grid's name ignores
    // case.
    w.FitGridName = QStringLiteral("dbgrid2");
    w.show();
    const int scrollBar = w.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // 100 widened to 150, then stretched over S = 100 (the sum before widening).
    EXPECT_EQ(w.DBGrid2->Columns()[0].Width, int(std::nearbyint(150.0 * (790 - scrollBar) / 100)) - 1);
    EXPECT_EQ(w.DBGrid1->Columns()[1].Width, 180); // not fitted, only widened
    messages.answer(MessageButton::No);
    w.close();
}

TEST_F(ListTest, TotalsCountRowsAndSumShownNumericColumnsOfTheFocusedGrid) {
    addRegions();
    // A second customer with QMJE 2000, QCJE 0 and XYED 1000, so every summed column has two
    // values.
    exec(QStringLiteral("insert into KH (ID, BH, MC, DQID, QCJE, QMJE, YXJE, XYED, ZT) "
                        "values (2, 'K002', '南方商行', 3, 0, 2000, 0, 1000, false)"));
    TwoGridList w;
    w.show();
    w.activateWindow();
    w.edit->setFocus();
    // With the focus on the edit box the command shows nothing at all.
    w.aTotal->trigger();
    EXPECT_TRUE(messages.shown.isEmpty()); // the focus is not on a grid
    w.DBGrid1->setFocus();
    // The cursor is moved off the first row to check that summing puts it back.
    w.MainDataSet->Last();
    const int row = w.MainDataSet->RecNo();
    w.aTotal->trigger();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("资料统计"));
    // The K001 row from addRegions carries 1,234.50 and, given this sum, 1,000.00; adding 2,000.00
    // and 0 gives the totals. The hidden XYED column, whose values include 1000, is absent.
    EXPECT_EQ(messages.shown[0].text,
              QStringLiteral("总记录数 : 2\r\n\r\n应收金额 : 3,234.50\r\n\r\n期初应收款 : 1,000.00"));
    EXPECT_EQ(w.MainDataSet->RecNo(), row);
    w.close();
}

TEST_F(ListTest, LeftAndRightScrollTheGridByWholeColumnsInsteadOfMovingTheCell) {
    addRegions();
    TwoGridList w;
    // A narrow window makes the five columns overflow, so the horizontal bar has a range to
    // scroll.
    w.resize(260, 400);
    w.show();
    QScrollBar* bar = w.DBGrid1->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const QModelIndex cell = w.DBGrid1->currentIndex();
    pressKey(w.DBGrid1, Qt::Key_Right);
    // Each key press moves the bar by one step, one whole column, while the current cell stays
    // where it was.
    EXPECT_EQ(bar->value(), 1);
    EXPECT_EQ(w.DBGrid1->currentIndex(), cell);
    pressKey(w.DBGrid1, Qt::Key_Left);
    EXPECT_EQ(bar->value(), 0);
    w.close();
}

TEST_F(ListTest, WithheldActionsAreDisabledEverywhereAndTheDeleteKeyDoesNothing) {
    addRegions();
    // A group rights row withholding aDel on frmDq.
    exec(QStringLiteral("insert into AppGroupAction (gName, mName, aName, fName) values ('业务组', 'mnuDq', 'aDel', "
                        "'frmDq')"));
    Scripted<TfrmDq> w;
    w.show();
    EXPECT_FALSE(w.aDel->isEnabled());
    EXPECT_TRUE(w.aModify->isEnabled());
    // The tool bar button follows the action, while both menus still list it, only disabled.
    EXPECT_FALSE(w.findChild<QToolBar*>(QStringLiteral("ToolBar1"))->widgetForAction(w.aDel)->isEnabled());
    EXPECT_TRUE(w.findChild<QMenu*>(QStringLiteral("mnuJbzlEdit"))->actions().contains(w.aDel));
    EXPECT_TRUE(w.findChild<QMenu*>(QStringLiteral("pmnMain"))->actions().contains(w.aDel));
    w.DBGrid1->setFocus();
    // Delete in the grid goes through the withheld action, so no question appears and no row goes.
    pressKey(w.DBGrid1, Qt::Key_Delete);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(w.MainDataSet->RecordCount(), 3);
    w.SetButton(); // a later refresh of the buttons keeps it withheld
    EXPECT_FALSE(w.aDel->isEnabled());
    w.close();

    signInAs(QStringLiteral("SYS"), 1); // rights never restrict the administrator
    Scripted<TfrmDq> admin;
    admin.show();
    EXPECT_TRUE(admin.aDel->isEnabled());
    admin.close();
}

TEST_F(ListTest, AnEmptyListOffersOnlyAdding) {
    // No addRegions here, so the list opens with no rows.
    Scripted<TfrmDq> w;
    w.show();
    EXPECT_TRUE(w.aNew->isEnabled());
    EXPECT_FALSE(w.aModify->isEnabled());
    EXPECT_FALSE(w.aDel->isEnabled());
    // Calling the handler directly, bypassing the disabled action, still shows nothing.
    w.aDelExecute();
    pressKey(w.DBGrid1, Qt::Key_Delete);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(w.aSearch->isEnabled()); // an empty list may be one a search left empty
    w.close();
}

TEST_F(ListTest, DeletingChecksReferencesAndAsksWithNoAsDefault) {
    addRegions();
    Scripted<TfrmDq> w;
    w.show();
    ClientDataSet& dq = *w.MainDataSet;
    // 华北 is the region of customer K001, so it has detail rows and the reference check refuses it
    // with a warning.
    ASSERT_TRUE(dq.Locate(QStringLiteral("MC"), {QStringLiteral("华北")}));
    w.aDel->trigger();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Warning);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("资料删除"));
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("已有明细资料,不能删除!"));
    EXPECT_EQ(dq.RecordCount(), 3);

    // 东北 has no customer, so the question is asked; the first answer is No and nothing is deleted.
    ASSERT_TRUE(dq.Locate(QStringLiteral("MC"), {QStringLiteral("东北")}));
    messages.answer(MessageButton::No);
    pressKey(w.DBGrid1, Qt::Key_Delete); // the Delete key in the grid is 删除
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("确定要删除此项资料吗?"));
    EXPECT_EQ(messages.shown[1].defaultButton, MessageButton::No);
    EXPECT_EQ(dq.RecordCount(), 3);

    messages.answer(MessageButton::Yes);
    w.aDel->trigger();
    EXPECT_EQ(dq.RecordCount(), 2);
    // No pending changes remain, because the delete was applied to the server at once; the query
    // below confirms the row is gone.
    EXPECT_EQ(dq.ChangeCount(), 0);
    EXPECT_FALSE(QueryHasRows(QStringLiteral("select * from DQ where MC = '东北'")));
    w.close();
}

TEST_F(ListTest, DeletingTheSelectedLastRowLeavesTheOtherRowsIntact) {
    addRegions();
    Scripted<TfrmDq> w;
    w.show();
    ClientDataSet& dq = *w.MainDataSet;
    dq.Last(); // the grid's selection follows and moves off the row as it goes
    messages.answer(MessageButton::Yes);
    w.aDel->trigger();
    // Only the selected last row was removed and the other two keep their order.
    EXPECT_EQ(regionNames(dq), (QStringList{"华北", "东北"}));
    // The grid's first row shows the first remaining region, so the view did not lose sync with
    // the dataset.
    EXPECT_EQ(w.DBGrid1->model()->index(0, w.DBGrid1->currentIndex().column()).data().toString(), QStringLiteral("华北"));
    w.close();
}

TEST_F(ListTest, AStoredSortIsAppliedOnOpening) {
    addRegions();
    // The stored sort is keyed by user 7 and the window name plus grid name, sorting MC descending
    // with the given caption.
    exec(QStringLiteral("insert into AppSort (uID, FormCaption, iFields, iDescFields, iCaption) "
                        "values (7, 'frmDqDBGrid1', 'MC', 'MC', '名称<降>')"));
    Scripted<TfrmDq> w;
    w.show();
    EXPECT_EQ(w.labSort()->text(), QStringLiteral("排序方式: 名称<降>"));
    EXPECT_EQ(regionNames(*w.MainDataSet), (QStringList{"华南", "华北", "东北"}));
    w.close();
    EXPECT_TRUE(w.MainDataSet->SortFields().isEmpty()); // not imposed on the dataset's next opener
}

TEST_F(ListTest, AQueryFilterDoesNotOutliveTheWindow) {
    addRegions();
    {
        Scripted<TfrmDq> w;
        w.show();
        // The filter is set on the data module and only takes effect when the window refreshes.
        data->SetFilter(QStringLiteral("Dq"), QStringLiteral("MC = '华北'"));
        w.aRefresh->trigger();
        EXPECT_EQ(w.MainDataSet->RecordCount(), 1);
        w.close();
    }
    Scripted<TfrmDq> again;
    again.show();
    // A new window opens the dataset unfiltered, with all three regions.
    EXPECT_EQ(again.MainDataSet->RecordCount(), 3);
    again.close();
}

TEST_F(ListTest, ReactivatingReopensWithTheWindowsOwnQueryAndHandlersComeBackAtClosing) {
    addRegions();
    ClientDataSet& dq = ds(QStringLiteral("Dq"));
    int scrolls = 0;
    // The test's own handler is installed before the window opens so its restoration can be seen
    // after closing.
    dq.AfterScroll = [&scrolls](ClientDataSet&) { ++scrolls; };
    Scripted<TfrmDq> w;
    w.show();
    // While the window is open its handler replaces the test's, so the counter stays at 0.
    EXPECT_EQ(scrolls, 0); // the window's handler while it is open
    // Another window reopens the shared dataset with its own command.
    dq.Close();
    dq.CommandText = QStringLiteral("select * from DQ where ID = 2");
    dq.Open();
    EXPECT_EQ(dq.RecordCount(), 1);
    // Reactivating reopens the shared dataset with the window's own command, back to all three
    // rows.
    w.FormActivate();
    EXPECT_EQ(dq.RecordCount(), 3);
    w.close();
    // Closing the window leaves the shared dataset closed.
    EXPECT_FALSE(dq.Active());
    dq.Open();
    // Reopening fires the restored test handler.
    EXPECT_GT(scrolls, 0);
    // Cleared so the dataset keeps no handler that captures this test's local counter.
    dq.AfterScroll = nullptr;
}

TEST_F(ListTest, InTheMainWindowTheListMergesItsMenusAndHasAWindowBarButton) {
    addRegions();
    // Registration lets OpenMdiForm create the window from its name.
    RegisterBasicWindows();
    TfrmMain main(*data, folder.path());
    main.show();
    auto* w = qobject_cast<TfrmComJbzl*>(main.OpenMdiForm(nullptr, QStringLiteral("frmDq")));
    ASSERT_NE(w, nullptr);
    // Only window buttons carry a tooltip, the form name, so other tool buttons on the bar are
    // skipped.
    auto windowButtons = [&main] {
        QList<QToolButton*> buttons;
        for (QToolButton* b : main.tlbAForm()->findChildren<QToolButton*>())
            if (!b->toolTip().isEmpty())
                buttons.append(b);
        return buttons;
    };
    const QList<QToolButton*> buttons = windowButtons();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("地区资料"));
    EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("frmDq"));
    EXPECT_TRUE(buttons[0]->isChecked());
    // The window's edit menu joins the main menu bar, and mnuFile is hidden while the window is
    // open.
    EXPECT_TRUE(main.menuBar()->actions().contains(w->findChild<QMenu*>(QStringLiteral("mnuJbzlEdit"))->menuAction()));
    EXPECT_FALSE(main.menuAction(QStringLiteral("mnuFile"))->isVisible());
    // The tool bar follows 工具条 on activation.
    main.menuAction(QStringLiteral("mnuToolBar"))->setChecked(false);
    w->FormActivate();
    EXPECT_FALSE(w->ControlBar1()->isVisible());
    w->aExit->trigger(); // 返回 closes the frame with the window
    EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty());
    for (int round = 0; round < 2; ++round) // the window, then its button
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(windowButtons().isEmpty());
    EXPECT_TRUE(main.menuAction(QStringLiteral("mnuFile"))->isVisible());
    // After closing, the merged 编辑 menu is gone from the bar.
    for (QAction* a : main.menuBar()->actions())
        EXPECT_NE(a->text(), QStringLiteral("编辑(&E)"));
}

} // namespace

namespace {

// 我的设置 decides whether a changed layout is kept and whether sort orders are.
TEST_F(ListTest, MySettingsDecideOnLayoutsAndSortOrders) {
    addRegions();
    const QString grid2 = columnFile(QStringLiteral("frmTest"), QStringLiteral("DBGrid2"));
    // The options are global, so they are saved here and restored at the end for later tests.
    const UserOptions saved = CurrentUserOptions();
    // With Save, a changed layout is written on closing without a question.
    CurrentUserOptions().columnLayout = UserOptions::LayoutSaving::Save;
    {
        TwoGridList w;
        w.show();
        w.DBGrid2->Columns()[0].Width = 91;
        w.close();
    }
    EXPECT_TRUE(messages.shown.isEmpty()); // kept without asking
    EXPECT_EQ(fileColumns(grid2 + ".cur")[0].Width, 91);
    // With Discard, the change to 44 is dropped without a question and the file keeps 91.
    CurrentUserOptions().columnLayout = UserOptions::LayoutSaving::Discard;
    {
        TwoGridList w;
        w.show();
        w.DBGrid2->Columns()[0].Width = 44;
        w.close();
    }
    EXPECT_TRUE(messages.shown.isEmpty()); // dropped without asking
    EXPECT_EQ(fileColumns(grid2 + ".cur")[0].Width, 91);

    exec(QStringLiteral("insert into AppSort (uID, FormCaption, iFields, iDescFields, iCaption) "
                        "values (7, 'frmDqDBGrid1', 'MC', 'MC', '名称<降>')"));
    // With this off, the stored sort row is ignored on opening.
    CurrentUserOptions().keepSortOrders = false;
    Scripted<TfrmDq> w;
    w.show();
    EXPECT_FALSE(w.labSort()->text().contains(QStringLiteral("名称<降>"))); // a stored order is not applied
    w.close();
    CurrentUserOptions() = saved;
}

} // namespace
