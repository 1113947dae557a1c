/*
 * Checks the main menu bar built from the catalogue, and how the rights hide its commands.
 * MenuPopedom takes a user code and the menu names the group holds. The administrator code sees
 * everything; anyone else sees the granted commands, their parent menus and a fixed set that is
 * always visible. shown writes the visible tree as name[children], with - for a separator.
 * appMenuRows lists the catalogue rows the rights table stores, and TranslateErrorMessage rewrites
 * platform error texts into the program's messages.
 */
#include "client/data/error_text.h"
#include "client/shell/menu_rights.h"
#include "tests/client/shell/shown_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

using namespace sylvar;
using namespace sylvar::client;

namespace {

using sylvar::client::testing::shown;

TEST(MenuRights, AGroupWithoutRightsSeesOnlyTheAlwaysVisibleItems) {
    QMenuBar bar;
    buildMenuBar(&bar, mainMenuCatalogue());
    // With no grants only the always-visible items remain: 退出 under 文件, the window, tools and help
    // menus.
    MenuPopedom(&bar, QStringLiteral("clerk"), {});
    EXPECT_EQ(shown(bar.actions()),
              QStringLiteral("mnuFile[mnuExit] "
                             "mnuWindow[mnuToolBar mnuStatusBar - mnuCascade mnuHorizontally - mnuMinAll mnuCloseAll] "
                             "mnuTools[mnuCalendar mnuCalculator] mnuHelp[mnuAbout]"));
}

TEST(MenuRights, GrantedCommandsShowWithTidySeparators) {
    QMenuBar bar;
    buildMenuBar(&bar, mainMenuCatalogue());
    // A parent appears once any child under it is granted. The expected text shows separators only
    // between visible items, never doubled and never at either end of a menu.
    MenuPopedom(&bar, QStringLiteral("clerk"),
                {QStringLiteral("mnuSjzl"), QStringLiteral("mnuKh"), QStringLiteral("mnuZh"), QStringLiteral("mnuBm"),
                 QStringLiteral("mnuBbXsddQk"), QStringLiteral("mnuBbKhXsHz"), QStringLiteral("mnuBbSzHz")});
    const QString visible = shown(bar.actions());
    EXPECT_TRUE(visible.startsWith(QStringLiteral("mnuFile[mnuSjzl - mnuExit] mnuZlGl[mnuKh - mnuZh - mnuBm] "
                                                  "mnuXsGl[mnuBbXsddQk] ")))
        << visible.toStdString();
    EXPECT_TRUE(visible.contains(QStringLiteral("mnuBbGl[mnuXsBb[mnuBbKhXsHz] mnuSzBb[mnuBbSzHz]]")))
        << visible.toStdString();
    // No purchasing command was granted, so the whole purchasing menu stays hidden.
    EXPECT_FALSE(visible.contains(QStringLiteral("mnuCgGl")));
}

TEST(MenuRights, TheAdministratorInAnyLetterCaseSeesEverything) {
    QMenuBar bar;
    buildMenuBar(&bar, mainMenuCatalogue());
    // sYs with no grants still hides nothing, so the administrator code is matched without regard
    // to letter case.
    MenuPopedom(&bar, QStringLiteral("sYs"), {});
    int hidden = 0;
    // The std::function can call itself, so the count walks submenus at every depth.
    std::function<void(const QList<QAction*>&)> count = [&](const QList<QAction*>& actions) {
        for (QAction* a : actions) {
            hidden += a->isVisible() ? 0 : 1;
            if (a->menu())
                count(a->menu()->actions());
        }
    };
    count(bar.actions());
    EXPECT_EQ(hidden, 0);
}

TEST(MenuRights, CatalogueRowsLeaveOutSeparatorsAndTheAlwaysVisible) {
    QMenuBar bar;
    buildMenuBar(&bar, mainMenuCatalogue());
    const QList<AppMenuRow> rows = appMenuRows(&bar);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows[0].mName, QStringLiteral("mnuFile"));
    EXPECT_EQ(rows[0].mCaption, QStringLiteral("文件"));
    EXPECT_TRUE(rows[0].mIsParent);
    // mnuRestore is the second row, at level 1 under 文件, yet its mIndex is 2.
    EXPECT_EQ(rows[1].mName, QStringLiteral("mnuRestore"));
    EXPECT_EQ(rows[1].mLevel, 1);
    EXPECT_EQ(rows[1].mIndex, 2);
    QStringList names;
    for (const AppMenuRow& r : rows) {
        names.append(r.mName);
        EXPECT_NE(r.mCaption, QStringLiteral("-"));
    }
    // Always-visible items, top menus that hold only such items, and mnuBackup all have no
    // catalogue row.
    for (const char* gone : {"mnuExit", "mnuWindow", "mnuToolBar", "mnuAbout", "mnuCalculator", "mnuBackup"})
        EXPECT_FALSE(names.contains(QString::fromLatin1(gone))) << gone;
    const auto it = std::find_if(rows.begin(), rows.end(), [](const AppMenuRow& r) { return r.mName == "mnuBbKhXsHz"; });
    ASSERT_NE(it, rows.end());
    // Level 2 means two menus above it: the reports menu and its sales submenu.
    EXPECT_EQ(it->mLevel, 2);
    EXPECT_EQ(it->mCaption, QStringLiteral("客户销售汇总表"));
    // indexes count every row in menu order, also the ones dropped afterwards
    EXPECT_LT(rows.indexOf(*it), it->mIndex);
}

TEST(ErrorText, PlatformTextsAndTheRangeRewrite) {
    // Fixed platform texts map to fixed messages. The allowed-range text is rebuilt from the field
    // name and the two bounds, and its upper bound is read after either "to" or "TO". Any other
    // text is returned as it came.
    const std::pair<const char*, const char*> cases[] = {
        {"'2026-13-01' is not a valid date", "日期输入错误，请重新输入！"},
        {"'abc' is not a valid floating point value", "数据输入错误，请重输！"},
        {"'洗涤' is not a valid integer value", "数据输入错误，请重输！"},
        {"Key violation.", "已有相同的编号，不能修改！"},
        {"Field value required.", "编号不能为空！"},
        {"150 is not a valid value for field '数量'. The allowed range is 0 to 100", " '数量'输入无效，输入范围是 0 至 100."},
        {"-5 is not a valid value for field 'X'. The allowed range is -1 TO 1", " 'X'输入无效，输入范围是 -1 至 1."},
        {"something else", "something else"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TranslateErrorMessage(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

} // namespace
