// Rights from the shell to the windows, over a real server with the program's
// own windows: the rights catalogue taken from the windows, withheld actions,
// the most-used list that follows the rights, and a clerk who holds only
// 客户资料 working in it as a user would.

#include "client/basic/comedit.h"
#include "client/basic/comlbzl.h"
#include "client/basic/masterdata/register_masterdata.h"
#include "client/basic/register.h"
#include "client/data/app_state.h"
#include "client/forms/windows.h"
#include "client/shell/login.h"
#include "client/shell/main_window.h"
#include "client/tools/dbgrid.h"
#include "client/tools/folders.h"
#include "client/tools/setsort.h"
#include "tests/client/data/fixture.h"
#include "tests/client/shell/shown_menu.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <memory>

using namespace sylvar::client;
using sylvar::client::testing::ClientTest;

namespace {

using sylvar::client::testing::shown;

QStringList entries(const QMenu* menu) {
    QStringList texts;
    for (const QAction* a : menu->actions())
        texts.append(a->text());
    return texts;
}

// The program's own windows over a fresh database; the clerk 小李 (LI) of the
// group 业务组, which holds 客户资料 and nothing else.
class RightsTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        SetProgramFolder(programDir.path());
        savedWindows = WindowCatalogue();
        RegisterBasicWindows();
        RegisterMasterDataWindows();
        exec(QStringLiteral("insert into AppUserGroup (gName) values ('业务组')"));
        exec(QStringLiteral("insert into AppGroupMenu (gName, mName) values ('业务组', 'mnuKh')"));
        exec(QStringLiteral(
            "insert into AppUser (ID, uCode, uName, gName) values (2, 'LI', '小李', '业务组')"));
        exec(QStringLiteral("insert into DQ (ID, MC) values (1, '华北')"));
    }
    void TearDown() override {
        scripts.reset(); // no script outlives its test
        WindowCatalogue() = savedWindows;
        SetProgramFolder({});
        ClientTest::TearDown();
    }

    // Signs in through the login window; a computer name given stands for the
    // one the system reports.
    void signIn(const QString& code, const QString& computer = {}) {
        TfrmLogin login(*data, programDir.path());
        login.show();
        if (!computer.isEmpty())
            CurrentUser.ComputerName = computer;
        login.cbCode->setEditText(code);
        login.btnOk->click();
        ASSERT_EQ(login.result(), QDialog::Accepted);
    }

    // Writes as the administrator, then gives the session back to the user signed in.
    void asAdministrator(const std::function<void()>& write) {
        data->SignIn(QStringLiteral("SYS"), QString(), QStringLiteral("test-pc"));
        write();
        data->SignIn(CurrentUser.Code, QString(), CurrentUser.ComputerName);
    }

    // Works in the next modal dialog of the type as soon as it is up, as a
    // user would; a dialog the script leaves open is cancelled.
    template <typename Dialog> void whenModal(std::function<void(Dialog&)> script) {
        auto* timer = new QTimer(scripts.get());
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, script, tries = 0]() mutable {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog && ++tries < 500)
                return;
            timer->stop();
            timer->deleteLater();
            if (!dialog) {
                ADD_FAILURE() << "the dialog did not come up";
                return;
            }
            try {
                script(*dialog);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
            if (dialog->isVisible())
                dialog->reject();
        });
        timer->start();
    }

    static void type(QLineEdit* edit, const QString& text) {
        edit->setText(text);
        emit edit->textEdited(text);
    }

    // The warnings and errors shown: a refused write shows up here.
    QStringList complaints() const {
        QStringList texts;
        for (const auto& s : messages.shown) {
            if (s.kind == MessageKind::Warning || s.kind == MessageKind::Error)
                texts.append(s.title + QStringLiteral(": ") + s.text);
        }
        return texts;
    }

    static QStringList column(const QString& sql, const QVariantList& params = {}) {
        QStringList values;
        FillListFromQuery(values, sql, params);
        return values;
    }

    QTemporaryDir programDir;
    QHash<QString, WindowFactory> savedWindows;
    std::unique_ptr<QObject> scripts = std::make_unique<QObject>();
};

// A window that declares actions of its own besides those of its base.
class DeclaringWindow : public TfrmComLbzl {
public:
    DeclaringWindow() {
        setObjectName(QStringLiteral("frmDeclaring"));
        declare("aCheck", QStringLiteral("审核(&K)"));
        SetUnrestricted(declare("aHelp", QStringLiteral("帮助(&H)")));
        declare("aDetail", QStringLiteral("明细资料(&D)"));
        declare("aView", QStringLiteral("查看(&V)"));
        declare("aSetViewMode", QStringLiteral("显示方式"));
        aNew->setText(QStringLiteral("新增(&N)"));
    }

private:
    QAction* declare(const char* name, const QString& caption) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        addAction(a);
        return a;
    }
};

TEST(RightsActions, TheStandardActionsComeFirstThenWhatTheWindowDeclaresLessTheUnrestrictedAndTheViewing) {
    DeclaringWindow w;
    const QList<RightsAction> expected = {
        {QStringLiteral("aPrint"), QStringLiteral("打印")},
        {QStringLiteral("aNew"), QStringLiteral("增加")},
        {QStringLiteral("aModify"), QStringLiteral("修改")},
        {QStringLiteral("aDel"), QStringLiteral("删除")},
        {QStringLiteral("aTotal"), QStringLiteral("统计")},
        {QStringLiteral("aList"), QStringLiteral("资料列表")},
        {QStringLiteral("aCheck"), QStringLiteral("审核")},
    };
    EXPECT_EQ(w.RightsActions(), expected);
}

TEST_F(RightsTest, TheCatalogueTakesEachBasicDataWindowsActionsFromTheWindowItself) {
    signIn(QStringLiteral("SYS"));
    while (QApplication::overrideCursor()) // a clean slate for the hourglass check below
        QApplication::restoreOverrideCursor();
    TfrmMain main(*data, programDir.path());
    main.GenerateRightsCatalogue();
    auto actionsOf = [](const char* window) {
        QStringList rows;
        ClientDataSet& q = ScratchDataSet();
        q.CommandText =
            QStringLiteral("select aName, aCaption from AppAction where fName = ? order by aIndex");
        q.Params = QVariantList{QString::fromLatin1(window)};
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            rows.append(q[QStringLiteral("aName")].toString() + u'=' +
                        q[QStringLiteral("aCaption")].toString());
        q.Close();
        return rows;
    };
    const QStringList standard = {"aPrint=打印", "aNew=增加", "aModify=修改", "aDel=删除", "aTotal=统计"};
    EXPECT_EQ(actionsOf("frmKh"), standard + QStringList{"aList=资料列表"});
    EXPECT_EQ(actionsOf("frmGys"), standard + QStringList{"aList=资料列表"});
    EXPECT_EQ(actionsOf("frmHp"), standard + QStringList{"aList=其它信息"});
    EXPECT_EQ(actionsOf("frmDq"), standard);
    EXPECT_EQ(actionsOf("frmSjzlZl"), standard);
    EXPECT_EQ(QueryScalar(
                  QStringLiteral("select mName from AppAction where fName = 'frmSjzlZl' and aName = 'aNew'"))
                  .toString(),
              QStringLiteral("mnuSjzlZl"));
    EXPECT_EQ(column(QStringLiteral("select distinct mName from AppAction order by mName")),
              (QStringList{"mnuBm", "mnuCk", "mnuDq", "mnuGys", "mnuHp", "mnuHplb", "mnuKh", "mnuSfkfs",
                           "mnuSjzlZl", "mnuSrzclb", "mnuYg", "mnuYglb", "mnuZh"}));
    // The windows were asked and gone: none stays, and no hourglass either.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName().startsWith(QStringLiteral("frm")) && w != &main)
            << w->objectName().toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(RightsTest, EveryActionOfTheCatalogueIsOneTheWindowDisablesWhenWithheld) {
    signIn(QStringLiteral("SYS"));
    {
        TfrmMain main(*data, programDir.path());
        main.GenerateRightsCatalogue();
    }
    exec(QStringLiteral(
        "insert into KH (ID, BH, MC, DQID, QCJE, QMJE, YXJE, ZT) values (1, 'K1', '甲', 1, 0, 0, 0, false)"));
    // The group is denied every action of the catalogue.
    struct Row {
        QString menu;
        QString window;
        QString action;
    };
    QList<Row> rows;
    ClientDataSet& q = ScratchDataSet();
    q.CommandText = QStringLiteral("select mName, fName, aName from AppAction order by fName, aIndex");
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        rows.append({q[QStringLiteral("mName")].toString(), q[QStringLiteral("fName")].toString(),
                     q[QStringLiteral("aName")].toString()});
    q.Close();
    ASSERT_FALSE(rows.isEmpty());
    for (const Row& r : rows)
        ExecStatement(
            QStringLiteral(
                "insert into AppGroupAction (gName, mName, aName, fName) values ('业务组', ?, ?, ?)"),
            {r.menu, r.action, r.window});
    signIn(QStringLiteral("LI"));
    for (const QString& name : column(QStringLiteral("select distinct fName from AppAction"))) {
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<QWidget> window(FindWindowFactory(name)(nullptr));
        auto* list = qobject_cast<TfrmComJbzl*>(window.get());
        ASSERT_NE(list, nullptr);
        list->show();
        for (const Row& r : rows) {
            if (r.window != name)
                continue;
            auto* action = list->findChild<QAction*>(r.action);
            ASSERT_NE(action, nullptr) << r.action.toStdString();
            EXPECT_FALSE(action->isEnabled()) << r.action.toStdString();
        }
        EXPECT_TRUE(list->aExit->isEnabled());
        EXPECT_TRUE(list->aRefresh->isEnabled());
        list->close();
    }
}

TEST_F(RightsTest, AWithheldDetailPanelActionIsDisabledWithItsButtonAndMenuItemsForTheGroupOnly) {
    exec(QStringLiteral(
        "insert into KH (ID, BH, MC, DQID, QCJE, QMJE, YXJE, ZT) values (1, 'K1', '甲', 1, 0, 0, 0, false)"));
    exec(QStringLiteral("insert into AppGroupAction (gName, mName, aName, fName) values ('业务组', 'mnuKh', "
                        "'aList', 'frmKh')"));
    // A row that names an action rights never withhold changes nothing.
    exec(QStringLiteral("insert into AppGroupAction (gName, mName, aName, fName) values ('业务组', 'mnuKh', "
                        "'aExit', 'frmKh')"));
    for (const char* code : {"LI", "SYS"}) {
        SCOPED_TRACE(code);
        const bool clerk = QString::fromLatin1(code) == QStringLiteral("LI");
        signIn(QString::fromLatin1(code));
        TfrmMain main(*data, programDir.path());
        main.PrepareForUser();
        main.show();
        main.menuAction(QStringLiteral("mnuKh"))->trigger();
        auto* w = qobject_cast<TfrmComLbzl*>(main.subWindowOf(QStringLiteral("frmKh"))->widget());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->aList->isEnabled(), !clerk);
        for (const char* item : {"tbList", "mnuList", "pmnList"})
            EXPECT_EQ(w->findChild<QAction*>(QString::fromLatin1(item))->isEnabled(), !clerk) << item;
        const bool panel = w->pnlList->isVisible();
        w->findChild<QAction*>(QStringLiteral("mnuList"))->trigger();
        EXPECT_EQ(w->pnlList->isVisible(), clerk ? panel : !panel);
        EXPECT_TRUE(w->aNew->isEnabled());
        EXPECT_TRUE(w->aModify->isEnabled());
        EXPECT_TRUE(w->aExit->isEnabled());
        w->aExit->trigger();
    }
    EXPECT_EQ(complaints(), QStringList());
}

TEST_F(RightsTest, TheMostUsedListOffersOnlyWhatTheUserMayChooseNowAndFollowsTheRights) {
    exec(QStringLiteral("insert into AppGroupMenu (gName, mName) values ('业务组', 'mnuDq')"));
    exec(QStringLiteral("insert into AppGroupMenu (gName, mName) values ('业务组', 'mnuXskd')"));
    const std::pair<const char*, int> counts[] = {
        {"mnuGys", 9},     // used before, since withheld from the group
        {"mnuPopedom", 8}, // never granted
        {"mnuXskd", 7},    // granted, but its window is not part of this build
        {"mnuKh", 5},      {"mnuDq", 3},
    };
    for (const auto& [menu, count] : counts)
        ExecStatement(QStringLiteral("insert into AppInCommonUse (uID, mName, UseCount) values (2, ?, ?)"),
                      {QString::fromLatin1(menu), count});
    signIn(QStringLiteral("LI"));
    TfrmMain main(*data, programDir.path());
    main.PrepareForUser();
    main.show();
    EXPECT_EQ(entries(main.pmnInCommonUse()), (QStringList{"客户资料（必填）", "地区资料（必填）"}));
    // An entry runs its command.
    main.pmnInCommonUse()->actions()[0]->trigger();
    EXPECT_TRUE(main.IsOpenMdiForm(QStringLiteral("frmKh")));
    main.menuAction(QStringLiteral("mnuCloseAll"))->trigger();

    // The group loses 客户资料: applied again, the rights take it from the list too.
    asAdministrator([] { exec(QStringLiteral("delete from AppGroupMenu where mName = 'mnuKh'")); });
    main.ApplyRights();
    EXPECT_FALSE(main.menuAction(QStringLiteral("mnuKh"))->isVisible());
    EXPECT_EQ(entries(main.pmnInCommonUse()), QStringList{"地区资料（必填）"});

    // At most 15, counted among the commands the user may choose: a withheld
    // command with the highest count takes no place.
    QStringList usable = {"mnuSjzl"}; // a command of the main window itself
    for (const char* w : {"mnuDq", "mnuKh", "mnuGys", "mnuZh", "mnuSfkfs", "mnuSrzclb", "mnuCk", "mnuHplb",
                          "mnuSjzlZl", "mnuHphsfs", "mnuHp", "mnuQtkcbdlx", "mnuBm", "mnuYglb", "mnuYg"})
        usable.append(QString::fromLatin1(w));
    asAdministrator([&] {
        exec(QStringLiteral("delete from AppInCommonUse"));
        exec(QStringLiteral("delete from AppGroupMenu"));
        for (qsizetype i = 0; i < usable.size(); ++i) {
            ExecStatement(QStringLiteral("insert into AppGroupMenu (gName, mName) values ('业务组', ?)"),
                          {usable[i]});
            ExecStatement(
                QStringLiteral("insert into AppInCommonUse (uID, mName, UseCount) values (2, ?, ?)"),
                {usable[i], 100 - i});
        }
        exec(QStringLiteral("insert into AppInCommonUse (uID, mName, UseCount) values (2, 'mnuUser', 500)"));
    });
    main.ApplyRights();
    QStringList expected;
    for (qsizetype i = 0; i < 15; ++i)
        expected.append(QStringLiteral("PMN") + usable[i]);
    QStringList names;
    for (const QAction* a : main.pmnInCommonUse()->actions())
        names.append(a->objectName());
    EXPECT_EQ(names, expected);
}

// A clerk whose group holds only 客户资料, and then the administrator, sign in
// and work in the customer list through its window: what the client writes
// on the way must be what such a user may write.
TEST_F(RightsTest, AClerkHoldingOnlyCustomersSignsInAndAddsAndModifiesACustomerAsTheAdministratorCan) {
    struct Case {
        const char* code;
        const char* name;
        qint64 id;
        QString computer; // as the system reports it
        const char* customer;
    };
    const Case cases[] = {
        {"LI", "小李", 2, QStringLiteral("sales-desk-03.branch.example.com"), "K001"},
        {"SYS", "管理员", 1, QStringLiteral("test-pc"), "K002"},
    };
    const QString alwaysVisible = QStringLiteral(
        "mnuWindow[mnuToolBar mnuStatusBar - mnuCascade mnuHorizontally - mnuMinAll mnuCloseAll] "
        "mnuTools[mnuCalendar mnuCalculator] mnuHelp[mnuAbout]");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const bool clerk = c.id != 1;
        const QString code = QString::fromUtf8(c.customer);
        signIn(QString::fromLatin1(c.code), c.computer);
        TfrmMain main(*data, programDir.path());
        main.PrepareForUser();
        main.show();
        // The catalogue of the new database is left to the administrator.
        EXPECT_EQ(QueryHasRows(QStringLiteral("select mName from AppMenu")), !clerk);

        // The menus as the rights say.
        const QString menus = shown(main.menuBar()->actions());
        if (clerk) {
            EXPECT_EQ(menus, QStringLiteral("mnuFile[mnuExit] mnuZlGl[mnuKh] ") + alwaysVisible);
        } else {
            for (const char* name : {"mnuZlGl", "mnuGys", "mnuXsGl", "mnuCgGl", "mnuPopedom"})
                EXPECT_TRUE(main.menuAction(QString::fromLatin1(name))->isVisible()) << name;
        }

        // 客户资料 from the menu.
        main.menuAction(QStringLiteral("mnuKh"))->trigger();
        QMdiSubWindow* sub = main.subWindowOf(QStringLiteral("frmKh"));
        ASSERT_NE(sub, nullptr);
        auto* w = qobject_cast<TfrmComJbzl*>(sub->widget());
        ASSERT_NE(w, nullptr);
        for (QAction* a : {w->aNew, w->aTotal, w->aPrint})
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();

        // 增加: a new customer typed into the dialog.
        whenModal<TfrmComEdit>([&](TfrmComEdit& form) {
            type(form.DBEdit1, code);
            type(form.findChild<QLineEdit*>(QStringLiteral("edMC")), QStringLiteral("华联超市"));
            auto* region = form.findChild<QComboBox*>(QStringLiteral("cbDQ"));
            region->setCurrentIndex(0);
            emit region->activated(0);
            form.btnOk->click();
            EXPECT_FALSE(form.isVisible());
        });
        w->aNew->trigger();
        EXPECT_EQ(QueryScalar(QStringLiteral("select MC from KH where BH = ?"), {code}).toString(),
                  QStringLiteral("华联超市"));
        ASSERT_TRUE(w->aModify->isEnabled());

        // 修改: the new row is the current one.
        whenModal<TfrmComEdit>([&](TfrmComEdit& form) {
            EXPECT_EQ(form.DBEdit1->text(), code);
            type(form.findChild<QLineEdit*>(QStringLiteral("edMC")), QStringLiteral("华联超市二店"));
            form.btnOk->click();
            EXPECT_FALSE(form.isVisible());
        });
        w->aModify->trigger();
        EXPECT_EQ(QueryScalar(QStringLiteral("select MC from KH where BH = ?"), {code}).toString(),
                  QStringLiteral("华联超市二店"));

        // 数据排序: newest code first, kept for the user.
        w->DBGrid1->setFocus();
        whenModal<TfrmSetSort>([](TfrmSetSort& sort) {
            const QList<QListWidgetItem*> found =
                sort.SrcList->findItems(QStringLiteral("编号"), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            sort.SrcList->setCurrentItem(found.first());
            sort.AddSelected();
            sort.DstList->item(0)->setCheckState(Qt::Checked);
            sort.btnOk->click();
        });
        w->aSetSort->trigger();
        EXPECT_EQ(QueryScalar(QStringLiteral("select iFields from AppSort where uID = ? and FormCaption = ?"),
                              {c.id, QStringLiteral("frmKhDBGrid1")})
                      .toString(),
                  QStringLiteral("BH"));
        w->aExit->trigger();
        EXPECT_FALSE(main.IsOpenMdiForm(QStringLiteral("frmKh")));

        // Counted and offered again.
        EXPECT_EQ(QueryScalar(
                      QStringLiteral("select UseCount from AppInCommonUse where uID = ? and mName = 'mnuKh'"),
                      {c.id})
                      .toInt(),
                  1);
        main.FillInCommonUse();
        EXPECT_EQ(entries(main.pmnInCommonUse()), QStringList{"客户资料（必填）"});

        messages.answer(MessageButton::Yes);
        main.close();
        EXPECT_FALSE(main.isVisible());
        // The log: signing in, the list, the exit; the computer name cut to its column.
        EXPECT_EQ(
            column(QStringLiteral("select CZ from AppLog where uName = ?"), {QString::fromUtf8(c.name)}),
            (QStringList{"进入系统", "客户资料", "退出系统"}));
        EXPECT_EQ(column(QStringLiteral("select distinct cName from AppLog where uName = ?"),
                         {QString::fromUtf8(c.name)}),
                  QStringList{c.computer.left(20)});
        EXPECT_EQ(complaints(), QStringList());
        messages.shown.clear();
    }
}

} // namespace
