// 报表中心 in the main window over a real server: its types and reports taken
// from the 报表 menu as the user may choose them, the samples, opening a
// report through its menu command, the keys and the window bar.
#include "client/data/app_state.h"
#include "client/forms/windows.h"
#include "client/reports/centre.h"
#include "client/reports/conditions.h"
#include "client/reports/windows.h"
#include "client/shell/login.h"
#include "client/shell/main_window.h"
#include "client/tools/folders.h"
#include "tests/client/data/fixture.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using namespace sylvar::client;
using namespace sylvar::client::reports;
using sylvar::client::testing::ClientTest;

namespace {

// Returns the box's item texts in order, so a whole box can be compared with one QStringList.
QStringList texts(const QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list.append(box->itemText(i));
    return list;
}

// Returns the list's item texts in order, for the same kind of whole-list comparison.
QStringList texts(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

// Runs every test against a temporary program folder and a signed-in user. The process-wide window
// catalogue is restored after each test.
class ReportCentre : public ClientTest {
protected:
    // The catalogue is copied before any window is registered, so TearDown can put back exactly
    // what was there.
    void SetUp() override {
        ClientTest::SetUp();
        SetProgramFolder(programDir.path());
        savedWindows = WindowCatalogue();
        RegisterReportWindows();
        RegisterReportConditionWindows();
        RegisterReportCentre();
        // The period window of the summaries: asked for, it accepts the period set.
        RegisterWindow(QStringLiteral("Rqdsz"), [this](QWidget* parent) -> QWidget* {
            auto* dialog = new QDialog(parent);
            QTimer::singleShot(0, dialog, [this, dialog] {
                asked.append(dialog->windowTitle());
                dialog->accept();
            });
            return dialog;
        });
        Conditions december;
        december.start = QDate(2026, 12, 1);
        december.end = QDate(2026, 12, 31);
        // Reports that read the last conditions get a full month as their period.
        LastConditions() = december;
    }
    void TearDown() override {
        // The main window is destroyed first, so its MDI children close while their window
        // factories are still registered.
        main.reset();
        // KhXsHz lives in the shared TDataBb instance, so it is closed here to keep it from
        // staying open into the next test.
        TDataBb::Instance().DataSet(QStringLiteral("KhXsHz")).Close();
        WindowCatalogue() = savedWindows;
        SetProgramFolder({});
        ClientTest::TearDown();
    }

    // Signing in fails the test unless the login dialog is accepted for the given code.
    void signIn(const QString& code) {
        TfrmLogin login(*data, programDir.path());
        login.show();
        login.cbCode->setEditText(code);
        login.btnOk->click();
        ASSERT_EQ(login.result(), QDialog::Accepted);
    }

    // The main window with the user's rights, and the centre opened from its menu.
    TfrmBbzx* openCentre() {
        // Rights are applied before the menu is read, so the centre's command is enabled only for
        // users who hold it.
        main = std::make_unique<TfrmMain>(*data, programDir.path());
        main->ApplyRights();
        main->show();
        QAction* command = main->menuAction(QStringLiteral("mnuBbzx"));
        EXPECT_TRUE(command->isEnabled());
        command->trigger();
        // Returns null when no sub-window opened, and every caller asserts on that.
        QMdiSubWindow* sub = main->subWindowOf(QStringLiteral("frmBbzx"));
        return sub ? qobject_cast<TfrmBbzx*>(sub->widget()) : nullptr;
    }

    void chooseType(TfrmBbzx* centre, const QString& caption) {
        // findText returns -1 for a missing caption. An ASSERT inside this void helper returns
        // only from the helper, so the calling test carries on with the type unchanged.
        const int at = centre->cbType->findText(caption);
        ASSERT_GE(at, 0) << caption.toStdString();
        centre->cbType->setCurrentIndex(at);
    }

    QTemporaryDir programDir;
    QHash<QString, WindowFactory> savedWindows;
    std::unique_ptr<TfrmMain> main;
    // Holds titles in the order the dialogs were opened, so an unexpected second window shows up
    // in the comparison.
    QStringList asked; // the titles of the period windows asked for
};

// SYS is the user signed in here. Each report type must list only the reports that can be opened,
// with the first one selected and the open button enabled only when the type has something to
// open.
TEST_F(ReportCentre, TheTypesAreTheUsableReportMenusAndEachListsItsUsableReports) {
    signIn(QStringLiteral("SYS"));
    TfrmBbzx* centre = openCentre();
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->windowTitle(), QStringLiteral("报表中心"));
    // The centre's sub-window opens maximized inside the main window.
    EXPECT_TRUE(centre->parentWidget()->isMaximized());
    // The 报表 menu's own items stay out while their windows are not part of the build.
    EXPECT_EQ(texts(centre->cbType), (QStringList{"销售报表", "采购报表", "帐龄分析", "收支报表"}));
    EXPECT_EQ(centre->cbType->currentIndex(), 0);

    const struct {
        const char* type;
        QStringList reports;
    } cases[] = {
        {"销售报表",
         {"客户销售汇总表", "客户销售明细表", "货品销售汇总表", "货品销售明细表", "地区销售汇总表", "地区销售明细表",
          "货品类别销售汇总表", "货品类别销售明细表", "业务业销售汇总表", "业务员销售明细表", "业务员业绩统计",
          "销售毛利汇总表", "销售毛利明细表", "销售毛利年报表"}},
        {"采购报表",
         {"供应商供货汇总表", "供应商供货明细表", "货品采购汇总表", "货品采购明细表", "业务员采购汇总表",
          "业务员采购明细表"}},
        {"帐龄分析", {"应收款帐龄分析", "应收款帐龄明细", "应付款帐龄分析", "应付款帐龄明细"}},
        {"收支报表", {}}, // none of its reports is part of the build
    };
    for (const auto& c : cases) {
        chooseType(centre, QString::fromUtf8(c.type));
        EXPECT_EQ(texts(centre->lbReport), c.reports) << c.type;
        // A type with no reports leaves the current row at -1 rather than 0.
        EXPECT_EQ(centre->lbReport->currentRow(), c.reports.isEmpty() ? -1 : 0) << c.type;
        EXPECT_EQ(centre->btnOpen->isEnabled(), !c.reports.isEmpty()) << c.type;
    }
    // A type without reports shows no sample either.
    EXPECT_EQ(centre->pnlSample->currentWidget(), centre->labNoSample);
}

TEST_F(ReportCentre, TheCustomerSalesSummaryShowsItsSampleAndAReportWithoutOneSaysSo) {
    signIn(QStringLiteral("SYS"));
    TfrmBbzx* centre = openCentre();
    ASSERT_TRUE(centre);
    chooseType(centre, QStringLiteral("销售报表"));
    const struct {
        int row;
        bool sample;
    } cases[] = {{0, true}, {1, false}, {0, true}};
    for (const auto& c : cases) {
        centre->lbReport->setCurrentRow(c.row);
        if (c.sample) {
            EXPECT_EQ(centre->pnlSample->currentWidget(), centre->imgSample) << c.row;
            // The image shown is compared with the stored sample by pixel size.
            EXPECT_EQ(centre->imgSample->pixmap().size(), ReportSample(QStringLiteral("KhXsHz")).size());
        } else {
            EXPECT_EQ(centre->pnlSample->currentWidget(), centre->labNoSample) << c.row;
            EXPECT_EQ(centre->labNoSample->text(), QStringLiteral("没 有 样 本 资 料"));
        }
    }
    EXPECT_FALSE(ReportSample(QStringLiteral("KhXsHz")).isNull());
    EXPECT_TRUE(ReportSample(QStringLiteral("KhXsMx")).isNull());
}

TEST_F(ReportCentre, OpeningAReportRunsItsMenuCommandWithItsPeriodWindow) {
    signIn(QStringLiteral("SYS"));
    TfrmBbzx* centre = openCentre();
    ASSERT_TRUE(centre);
    int triggered = 0;
    // Counting triggered signals proves the centre opens a report through its menu action and not
    // by building the window itself.
    QObject::connect(main->menuAction(QStringLiteral("mnuBbKhXsHz")), &QAction::triggered, centre,
                     [&triggered] { ++triggered; });
    chooseType(centre, QStringLiteral("销售报表"));
    centre->lbReport->setCurrentRow(0);
    centre->btnOpen->click();
    EXPECT_EQ(triggered, 1);
    // The period window's title is the report's name, and it is asked for exactly once.
    EXPECT_EQ(asked, QStringList{"客户销售汇总表"});
    EXPECT_TRUE(main->IsOpenMdiForm(QStringLiteral("frmBbKhXsHz")));
}

TEST_F(ReportCentre, TheKeysFocusTheListsOpenAndCloseAndTheWindowBarMarksTheCentre) {
    signIn(QStringLiteral("SYS"));
    TfrmBbzx* centre = openCentre();
    ASSERT_TRUE(centre);
    QToolButton* button = nullptr;
    // The window-bar button for the centre is found by its tooltip, which is the window's name.
    for (QToolButton* b : main->tlbAForm()->findChildren<QToolButton*>())
        if (b->toolTip() == QStringLiteral("frmBbzx"))
            button = b;
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("报表中心"));
    EXPECT_TRUE(button->isChecked());

    // Keyboard focus works only in an active window, so the main window is made active first.
    QApplication::setActiveWindow(main.get());
    centre->lbReport->setFocus();
    // Ctrl+L moves focus to the type box and Ctrl+S moves it back to the report list.
    QTest::keyClick(centre->lbReport, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(centre->cbType->hasFocus());
    QTest::keyClick(centre->cbType, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(centre->lbReport->hasFocus());

    chooseType(centre, QStringLiteral("销售报表"));
    // Return on the report list opens the selected report, just as the open button does.
    QTest::keyClick(centre->lbReport, Qt::Key_Return);
    EXPECT_EQ(asked, QStringList{"客户销售汇总表"});
    ASSERT_TRUE(main->IsOpenMdiForm(QStringLiteral("frmBbKhXsHz")));
    EXPECT_FALSE(button->isChecked()); // the report is the active child now

    // Making the centre active again checks its bar button once more.
    main->mdiArea()->setActiveSubWindow(main->subWindowOf(QStringLiteral("frmBbzx")));
    EXPECT_TRUE(button->isChecked());
    QMdiSubWindow* sub = main->subWindowOf(QStringLiteral("frmBbzx"));
    centre->lbReport->setFocus();
    // Esc on the list hides only the centre's sub-window.
    QTest::keyClick(centre->lbReport, Qt::Key_Escape);
    EXPECT_FALSE(sub->isVisible());
    EXPECT_FALSE(main->isHidden()); // Esc closes the centre, not the program
}

// The clerk's group holds the centre and two report menus. A type is offered only when the group
// holds at least one of its report menus.
TEST_F(ReportCentre, AClerkSeesOnlyTheReportsTheGroupHolds) {
    exec(QStringLiteral("insert into AppUserGroup (gName) values ('业务组')"));
    for (const char* menu : {"mnuBbzx", "mnuBbKhXsHz", "mnuBbSzHz"})
        ExecStatement(QStringLiteral("insert into AppGroupMenu (gName, mName) values ('业务组', ?)"),
                      {QString::fromLatin1(menu)});
    exec(QStringLiteral("insert into AppUser (ID, uCode, uName, gName) values (2, 'LI', '小李', '业务组')"));
    signIn(QStringLiteral("LI"));
    TfrmBbzx* centre = openCentre();
    ASSERT_TRUE(centre);
    // 收支报表 is shown, but its report is not part of the build.
    EXPECT_EQ(texts(centre->cbType), (QStringList{"销售报表", "收支报表"}));
    EXPECT_EQ(texts(centre->lbReport), QStringList{"客户销售汇总表"});
    chooseType(centre, QStringLiteral("收支报表"));
    EXPECT_TRUE(texts(centre->lbReport).isEmpty());
}

TEST_F(ReportCentre, TheRightsCatalogueOffersTheReportsActionsAndTheWindowsWithholdThem) {
    signIn(QStringLiteral("SYS"));
    // The catalogue is generated on a temporary main window, and its rows go to AppAction.
    TfrmMain(*data, programDir.path()).GenerateRightsCatalogue();
    // Lists a window's actions in aIndex order, each written as mName:aName=aCaption.
    auto actionsOf = [](const char* window) {
        QStringList rows;
        ClientDataSet& q = ScratchDataSet();
        q.CommandText = QStringLiteral("select mName, aName, aCaption from AppAction where fName = ? order by aIndex");
        q.Params = QVariantList{QString::fromLatin1(window)};
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            rows.append(q[QStringLiteral("mName")].toString() + u':' + q[QStringLiteral("aName")].toString() + u'=' +
                        q[QStringLiteral("aCaption")].toString());
        q.Close();
        return rows;
    };
    // A report's 增加, 修改 and 删除 are off by design: no right to give.
    EXPECT_EQ(actionsOf("frmBbKhXsHz"), (QStringList{"mnuBbKhXsHz:aPrint=打印", "mnuBbKhXsHz:aTotal=统计",
                                                     "mnuBbKhXsHz:aMx=明细资料", "mnuBbKhXsHz:aFxt=分析图"}));
    EXPECT_EQ(actionsOf("frmBbKhXsMx"), (QStringList{"mnuBbKhXsMx:aPrint=打印", "mnuBbKhXsMx:aDj=查看单据"}));

    // A group denied them all finds each switched off in the summary.
    exec(QStringLiteral("insert into DQ (ID, MC) values (1, '华东')"));
    exec(QStringLiteral("insert into HPLB (ID, MC) values (1, '五金')"));
    exec(QStringLiteral("insert into KH (ID, BH, MC, DQID) values (1, 'K001', '甲商贸', 1)"));
    exec(QStringLiteral("insert into HP (ID, BH, PM, HPLBID) values (1, 'H1', '螺丝', 1)"));
    exec(QStringLiteral("insert into XSKDZB (ID, DJBH, RQ, KHID, XSLX, JE) values (1, 'XD2612050001', #2026-12-05#, 1, 2, 20)"));
    exec(QStringLiteral("insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ, NSL) values (1, 1, #2026-12-05#, 1, 2, 10, 100)"));
    exec(QStringLiteral("insert into AppUserGroup (gName) values ('业务组')"));
    exec(QStringLiteral("insert into AppGroupMenu (gName, mName) values ('业务组', 'mnuBbKhXsHz')"));
    // Every catalogued action of frmBbKhXsHz is given to the group through AppGroupAction.
    exec(QStringLiteral("insert into AppGroupAction (gName, mName, fName, aName) select '业务组', mName, fName, aName "
                        "from AppAction where fName = 'frmBbKhXsHz'"));
    exec(QStringLiteral("insert into AppUser (ID, uCode, uName, gName) values (2, 'LI', '小李', '业务组')"));
    signIn(QStringLiteral("LI"));
    // The summary window is built directly from the report definition, bypassing the centre, and
    // it applies the rights of the signed-in clerk.
    TfrmComTjfx summary(*findReport(QStringLiteral("frmBbKhXsHz")));
    summary.show();
    ASSERT_EQ(summary.MainDataSet->RecordCount(), 1);
    // aPreview is checked as well, even though the catalogue listed above does not include it.
    for (const char* name : {"aPrint", "aPreview", "aTotal", "aMx", "aFxt"}) {
        auto* action = summary.findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_TRUE(action) << name;
        EXPECT_FALSE(action->isEnabled()) << name;
    }
    summary.close();
}

} // namespace
