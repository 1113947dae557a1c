/*
 * Drives the login dialog, the password dialog, the main window and the user-options dialog
 * against the database of the ClientTest fixture, then checks the rows and files they leave
 * behind. ShellTest adds a temporary program folder, where the login writes System/Login.ini, and
 * a sign-in helper. Most tests first sign in through a real TfrmLogin, because the windows that
 * follow read CurrentUser. Message boxes are scripted through the fixture's messages object:
 * answers are queued before the click that asks, and each shown box is recorded with its text,
 * title, kind and default button.
 */
#include "client/data/app_state.h"
#include "client/forms/windows.h"
#include "client/shell/login.h"
#include "client/shell/main_window.h"
#include "client/shell/options.h"
#include "common/inifile.h"
#include "common/text.h"
#include "tests/client/data/fixture.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

using namespace sylvar::client;
using sylvar::client::testing::ClientTest;

namespace {

class ShellTest : public ClientTest {
protected:
    // Program folder handed to TfrmLogin and TfrmMain; Login.ini is read from and written to its
    // System subfolder, so each test starts with no remembered code.
    QTemporaryDir programDir;

    // Signs in through a real dialog so that CurrentUser and the AppLog entry are set exactly as
    // in the program; an empty password matches the administrator on first start.
    void signInAs(const QString& code, const QString& password = {}) {
        TfrmLogin login(*data, programDir.path());
        login.show();
        login.cbCode->setEditText(code);
        login.edtPassword->setText(password);
        login.btnOk->click();
        ASSERT_EQ(login.result(), QDialog::Accepted);
    }
    // Only the texts of the recorded boxes, so a whole sequence of messages can be compared with
    // one QStringList.
    QStringList shownTexts() const {
        QStringList texts;
        for (const auto& s : messages.shown)
            texts.append(s.text);
        return texts;
    }
};

TEST_F(ShellTest, FirstStartSignsTheAdministratorInWithAnEmptyPasswordAndLogsIt) {
    signInAs(QStringLiteral("SYS"));
    EXPECT_EQ(CurrentUser.Code, QStringLiteral("SYS"));
    EXPECT_EQ(CurrentUser.Name, QStringLiteral("管理员"));
    EXPECT_EQ(CurrentUser.ComputerName, sylvar::LocalComputerName());
    // The log row is found by the user's name, not the code, so the name shown above is the one
    // written to AppLog.
    EXPECT_EQ(QueryScalar(QStringLiteral("select CZ from AppLog where uName = '管理员'")).toString(),
              QStringLiteral("进入系统"));
    // the code is remembered for this computer
    EXPECT_EQ(sylvar::IniFile(QDir(programDir.path()).filePath(QStringLiteral("System/Login.ini")))
                  .readString(CurrentUser.ComputerName, QStringLiteral("uCode")),
              QStringLiteral("SYS"));
}

// The nine clicks are four unknown codes, four wrong passwords for SYS, then the last click, where
// SYS still has "wrong" as its password; that is the fifth wrong password and closes the dialog as
// rejected. With the counts kept apart, neither reaches five before that click, so nine error
// boxes are shown: four for the code and five for the password.
TEST_F(ShellTest, WrongCodesAndPasswordsAreCountedApartAndTheFifthEndsTheLogin) {
    TfrmLogin login(*data, programDir.path());
    login.show();
    for (int i = 0; i < 4; ++i) {
        login.cbCode->setEditText(QStringLiteral("NOBODY"));
        login.btnOk->click();
    }
    for (int i = 0; i < 4; ++i) {
        login.cbCode->setEditText(QStringLiteral("SYS"));
        login.edtPassword->setText(QStringLiteral("wrong"));
        login.btnOk->click();
    }
    EXPECT_TRUE(login.isVisible()); // four of each: still open
    EXPECT_EQ(login.failedCodes(), 4);
    EXPECT_EQ(login.failedPasswords(), 4);
    login.btnOk->click();
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(login.result(), QDialog::Rejected);
    ASSERT_EQ(messages.shown.size(), 9);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("无效的用户代码,请重新输入!"));
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("系统登录"));
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(messages.shown[8].text, QStringLiteral("无效的密码, 请重新输入!"));
}

// The code typed is written to Login.ini even when the dialog is cancelled, which is why OK is
// enabled as soon as the box holds text.
TEST_F(ShellTest, CancellingStillRemembersTheCodeShown) {
    TfrmLogin login(*data, programDir.path());
    login.show();
    EXPECT_FALSE(login.btnOk->isEnabled()); // no Login.ini yet: the box starts empty
    login.cbCode->setEditText(QStringLiteral("甲01"));
    EXPECT_TRUE(login.btnOk->isEnabled());
    login.btnCancel->click();
    EXPECT_EQ(sylvar::IniFile(QDir(programDir.path()).filePath(QStringLiteral("System/Login.ini")))
                  .readString(CurrentUser.ComputerName, QStringLiteral("uCode")),
              QStringLiteral("甲01"));
}

TEST_F(ShellTest, ChangingThePasswordChecksTheOldOneAndTheConfirmation) {
    signInAs(QStringLiteral("SYS"));
    // Each call opens a fresh dialog, fills the old, new and confirmation fields and returns the
    // text of the last box shown.
    auto change = [&](const char* old, const char* fresh, const char* confirm) {
        TfrmPassword dialog(*data);
        dialog.show();
        dialog.Edit1->setText(QString::fromUtf8(old));
        dialog.Edit2->setText(QString::fromUtf8(fresh));
        dialog.Edit3->setText(QString::fromUtf8(confirm));
        dialog.btnOk->click();
        EXPECT_FALSE(dialog.isVisible()); // it closes after its message in every case
        return messages.shown.last().text;
    };
    // SYS still has the empty password, so "wrong" fails the old-password check before the
    // confirmation is looked at.
    EXPECT_EQ(change("wrong", "a", "a"), QStringLiteral("原口令输入错误，不能成功修改！"));
    // The old password is right this time, so the mismatch between new and confirmation is what
    // fails.
    EXPECT_EQ(change("", "new-password", "other"), QStringLiteral("口令核对错误，不能成功修改！"));
    // longer than the eight characters a password once had
    EXPECT_EQ(change("", "a-much-longer-password", "a-much-longer-password"), QStringLiteral("口令已成功修改，请紧记！"));
    // Cleared so that shownTexts() holds only the boxes of the sign-in below: the empty password
    // now fails, and only the new one is accepted.
    messages.shown.clear();
    TfrmLogin login(*data, programDir.path());
    login.show();
    login.cbCode->setEditText(QStringLiteral("SYS"));
    login.btnOk->click();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("无效的密码, 请重新输入!")});
    login.edtPassword->setText(QStringLiteral("a-much-longer-password"));
    login.btnOk->click();
    EXPECT_EQ(login.result(), QDialog::Accepted);
}

TEST_F(ShellTest, AMenuCommandOpensItsWindowOnceAndCountsEveryUse) {
    signInAs(QStringLiteral("SYS"));
    // Registers a factory for frmKh so the menu command has a window to open; the catalogue entry
    // is removed again at the end so other tests do not see it.
    RegisterWindow(QStringLiteral("frmKh"), [](QWidget* parent) {
        auto* w = new QWidget(parent);
        w->setObjectName(QStringLiteral("frmKh"));
        w->setWindowTitle(QStringLiteral("客户资料"));
        return w;
    });
    TfrmMain main(*data, programDir.path());
    main.show();
    QAction* kh = main.menuAction(QStringLiteral("mnuKh"));
    ASSERT_TRUE(kh->isEnabled());
    // A command whose window has no registration is disabled rather than hidden.
    EXPECT_FALSE(main.menuAction(QStringLiteral("mnuGys"))->isEnabled()); // its window is not part of this build
    // Triggering twice opens only one MDI child, since an open form is reused, but each trigger
    // adds one to UseCount in AppInCommonUse, giving 2.
    kh->trigger();
    kh->trigger();
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 1);
    // Looked up in upper case, so the open-form check does not depend on the letter case of the
    // object name.
    EXPECT_TRUE(main.IsOpenMdiForm(QStringLiteral("FRMKH")));
    EXPECT_FALSE(main.pnlMain()->isVisible());
    EXPECT_EQ(QueryScalar(QStringLiteral("select UseCount from AppInCommonUse where mName = 'mnuKh'")).toInt(), 2);
    main.FillInCommonUse();
    ASSERT_EQ(main.pmnInCommonUse()->actions().size(), 1);
    // The entry carries the menu command's caption, the same one written to AppMenu, not the title
    // the registered window set.
    EXPECT_EQ(main.pmnInCommonUse()->actions()[0]->text(), QStringLiteral("客户资料（必填）"));
    WindowCatalogue().remove(QStringLiteral("frmkh"));
}

TEST_F(ShellTest, ExitAnsweredNoKeepsEverythingAndLogsNothing) {
    signInAs(QStringLiteral("SYS"));
    TfrmMain main(*data, programDir.path());
    main.show();
    // The No answer is queued before the exit command asks, so the window stays open and no exit
    // row is written.
    messages.answer(MessageButton::No);
    main.menuAction(QStringLiteral("mnuExit"))->trigger();
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(messages.shown.last().text, QStringLiteral("确实要退出系统吗？"));
    EXPECT_EQ(messages.shown.last().title, QStringLiteral("退出系统"));
    EXPECT_FALSE(QueryHasRows(QStringLiteral("select * from AppLog where CZ = '退出系统'")));
    // Yes is queued before close(), so closing the window goes through the same question and this
    // time writes the exit row.
    messages.answer(MessageButton::Yes);
    main.close();
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(QueryHasRows(QStringLiteral("select * from AppLog where CZ = '退出系统'")));
}

TEST_F(ShellTest, RightsComeFromTheGroupAndTheCatalogueIsGenerated) {
    signInAs(QStringLiteral("SYS"));
    TfrmMain main(*data, programDir.path());
    // Writes one AppMenu row per command with its caption; mnuExit, which every user keeps, is
    // left out of the catalogue.
    main.GenerateRightsCatalogue();
    EXPECT_EQ(QueryScalar(QStringLiteral("select mCaption from AppMenu where mName = 'mnuKh'")).toString(),
              QStringLiteral("客户资料（必填）"));
    EXPECT_FALSE(QueryHasRows(QStringLiteral("select * from AppMenu where mName = 'mnuExit'")));
    // The actions come from the windows themselves (rights_test); none of them is part of this build.
    EXPECT_FALSE(QueryHasRows(QStringLiteral("select * from AppAction")));

    // A group that holds only the sales-order command, and a user in it with no password, so
    // signInAs works with an empty password.
    ExecStatement(QStringLiteral("insert into AppUserGroup (gName) values ('销售')"));
    ExecStatement(QStringLiteral("insert into AppGroupMenu (gName, mName) values ('销售', 'mnuXskd')"));
    ExecStatement(QStringLiteral("insert into AppUser (ID, uCode, uName, gName) values (2, 'xs', '小王', '销售')"));
    signInAs(QStringLiteral("xs"));
    // After the sign-in as xs, the group's AppGroupMenu rows decide visibility: mnuXskd shows, the
    // other commands are hidden, and mnuExit stays visible without a row.
    main.ApplyRights();
    EXPECT_TRUE(main.menuAction(QStringLiteral("mnuXskd"))->isVisible());
    EXPECT_FALSE(main.menuAction(QStringLiteral("mnuXsdd"))->isVisible());
    EXPECT_FALSE(main.menuAction(QStringLiteral("mnuZlGl"))->isVisible());
    EXPECT_TRUE(main.menuAction(QStringLiteral("mnuExit"))->isVisible());
}

} // namespace

namespace {

TEST_F(ShellTest, MySettingsAreKeptPerUserAndDefaultsAskFirst) {
    signInAs(QStringLiteral("SYS"));
    {
        TfrmUserOption dialog;
        dialog.cbVertical->setChecked(false);
        // The button ids in each QButtonGroup select the option; 2 and 1 are the choices named in
        // the trailing comments.
        dialog.layoutGroup->button(2)->setChecked(true); // 不询问，不保存
        dialog.sortGroup->button(1)->setChecked(true);   // 不保存
        dialog.btnOk->click();
    }
    // Read straight from storage by user ID, so this checks what was written, not only the copy
    // kept in memory.
    const UserOptions stored = UserOptions::Load(CurrentUser.ID);
    EXPECT_FALSE(stored.verticalLines);
    // Left untouched in the dialog, so it keeps its default value.
    EXPECT_TRUE(stored.horizontalLines);
    EXPECT_EQ(stored.columnLayout, UserOptions::LayoutSaving::Discard);
    EXPECT_FALSE(stored.keepSortOrders);
    EXPECT_EQ(CurrentUserOptions(), stored);
    EXPECT_EQ(UserOptions::Load(CurrentUser.ID + 1), UserOptions::Defaults()); // another user's are untouched

    TfrmUserOption again;
    EXPECT_FALSE(again.cbVertical->isChecked()); // the dialog shows what is stored
    messages.answer(MessageButton::No);
    again.btnDefault->click();
    EXPECT_EQ(messages.shown.last().text, QStringLiteral("确定把所有设置设成默认值吗?"));
    EXPECT_EQ(messages.shown.last().title, QStringLiteral("我的设置"));
    // No is the default button, so just pressing Enter leaves the settings as they are.
    EXPECT_EQ(messages.shown.last().defaultButton, MessageButton::No);
    EXPECT_FALSE(UserOptions::Load(CurrentUser.ID).verticalLines); // No changes nothing
    // A fresh dialog after the refusal; answering Yes here writes the defaults back for the
    // current user.
    TfrmUserOption third;
    messages.answer(MessageButton::Yes);
    third.btnDefault->click();
    EXPECT_EQ(UserOptions::Load(CurrentUser.ID), UserOptions::Defaults());
}

} // namespace
