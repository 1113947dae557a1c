/*
 * Builds the main frame from the menu catalogue and carries out its commands. Each catalogue
 * item's action is enabled according to whether the windows it needs have registered factories.
 * Triggering an action runs runCommand, which either handles one of the frame's own commands or
 * opens the item's window as an MDI child, a modal dialog, or a report behind its parameter
 * dialog. Between BeginShow and EndShow a wait panel covers the MDI area, and BeginShow also
 * counts the command for the most-used menu. After login, PrepareForUser applies the group's
 * rights, rebuilds the most-used list and loads the user's options and defaults. Closing asks
 * once, logs, offers the backup window, then closes the children from the newest.
 */
#include "client/shell/main_window.h"

#include "client/basic/comjbzl.h"
#include "client/data/app_state.h"
#include "client/data/app_tables.h"
#include "client/data/common.h"
#include "client/data/datamodule.h"
#include "client/data/master_records.h"
#include "client/data/messages.h"
#include "client/data/rights_tables.h"
#include "client/data/user_options.h"
#include "client/forms/windows.h"
#include "store/documents.h"
#include "client/shell/login.h"
#include "client/shell/menu_rights.h"
#include "client/shell/pictures.h"
#include "client/tools/setcal.h"
#include "client/tools/wnl.h"
#include "common/text.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace sylvar::client {

namespace {

// The basic-data commands whose windows' actions make up the rights catalogue
// (the documents' come from the table of document kinds).
const char* const kBasicDataCommands[] = {
    "mnuDq",   "mnuKh",     "mnuGys", "mnuZh", "mnuSfkfs", "mnuSrzclb", "mnuCk",
    "mnuHplb", "mnuSjzlZl", "mnuHp",  "mnuBm", "mnuYglb",  "mnuYg",
};

// The most-used list offers at most this many commands.
constexpr int kInCommonUseEntries = 15;

// Commands the main window carries out itself, and the windows that some of
// them need (empty: none).
const QHash<QString, QString>& ownCommands() {
    // mnuRestore needs Datareform and mnuDesktop needs frmDesktop, so these two are disabled in a
    // build without those windows; the other own commands are always enabled.
    static const QHash<QString, QString> commands = {
        {QStringLiteral("mnuRestore"), QStringLiteral("Datareform")},
        {QStringLiteral("mnuSjzl"), QString()},
        {QStringLiteral("mnuExit"), QString()},
        {QStringLiteral("mnuToolBar"), QString()},
        {QStringLiteral("mnuStatusBar"), QString()},
        {QStringLiteral("mnuCascade"), QString()},
        {QStringLiteral("mnuHorizontally"), QString()},
        {QStringLiteral("mnuMinAll"), QString()},
        {QStringLiteral("mnuCloseAll"), QString()},
        {QStringLiteral("mnuDesktop"), QStringLiteral("frmDesktop")},
        {QStringLiteral("mnuCalendar"), QString()},
        {QStringLiteral("mnuCalculator"), QString()},
        {QStringLiteral("mnuPassword"), QString()},
        {QStringLiteral("mnuAbout"), QString()},
    };
    return commands;
}

// The commands a build offers: a command whose window is not part of the
// program stays in the menu, disabled.
bool available(const MenuItem& item) {
    // Own commands are checked first, so the catalogue's opens kind is never consulted for them.
    if (ownCommands().contains(item.name)) {
        const QString needs = ownCommands().value(item.name);
        return needs.isEmpty() || FindWindowFactory(needs);
    }
    switch (item.opens) {
    case MenuOpens::Window:
    case MenuOpens::Modal:
        return bool(FindWindowFactory(item.window));
    case MenuOpens::Report:
    case MenuOpens::ReportModal:
        // A report needs both its window and its parameter dialog; if either factory is missing,
        // its command is disabled.
        return FindWindowFactory(item.window) && FindWindowFactory(item.dialog);
    default:
        // Submenus, separators and any other kind are never available; connectCommands skips the
        // first two before it asks.
        return false;
    }
}

// A small label whose double click shows the rights catalogue panel to the administrator.
class MaintenanceLabel : public QLabel {
public:
    MaintenanceLabel(TfrmComMain* main, QWidget* parent) : QLabel(QStringLiteral(" "), parent), main_(main) {
        setObjectName(QStringLiteral("labOpenAppButton"));
        setFixedWidth(8);
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override {
        // A double click from any user other than the administrator does nothing.
        if (!CurrentUser.isAdministrator())
            return;
        QDialog panel(main_);
        panel.setObjectName(QStringLiteral("AppPnl"));
        panel.setWindowTitle(QStringLiteral("权限目录"));
        auto* layout = new QVBoxLayout(&panel);
        auto* rebuild = new QPushButton(QStringLiteral("重新生成 AppMenu 及 AppAction"), &panel);
        layout->addWidget(new QLabel(QStringLiteral("由程序的菜单与窗口重新生成权限目录。"), &panel));
        layout->addWidget(rebuild);
        // The lambda captures the panel by reference; it can only run while exec below keeps the
        // panel alive.
        QObject::connect(rebuild, &QPushButton::clicked, &panel, [this, &panel] {
            main_->GenerateRightsCatalogue();
            AppMessages().information(QStringLiteral("权限目录"), QStringLiteral("Set AppMenu OK!\nSet AppAction OK!"));
            panel.accept();
        });
        panel.exec();
    }

private:
    TfrmComMain* main_;
};

} // namespace

QString ApplicationTitle() {
    return QStringLiteral("Orvane进销存管理系统1.9");
}

TfrmComMain::TfrmComMain(TData& module, const QString& programDir, QWidget* parent)
    : QMainWindow(parent), data_(module), programDir_(programDir) {
    setObjectName(QStringLiteral("frmMain"));
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("mdiArea"));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    // The menu bar is built before connectCommands, which looks up each item's action by name in
    // it.
    buildMenuBar(menuBar(), mainMenuCatalogue());
    // Created before buildStatusBar, which gives this menu to the 常用功能 button.
    pmnInCommonUse_ = new QMenu(this);
    pmnInCommonUse_->setObjectName(QStringLiteral("pmnInCommonUse"));
    buildStatusBar();
    buildPleaseWait();
    connectCommands();
    // Every change of the active child, including the last child closing, re-evaluates the window
    // commands and re-marks the window bar.
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this] {
        updateWindowCommands();
        markActiveButton();
    });
    // At construction there are no children, so the four window commands start disabled.
    updateWindowCommands();
}

TfrmComMain::~TfrmComMain() {
    // Closing the children while the frame is torn down activates others.
    disconnect(mdi_, nullptr, this, nullptr);
}

void TfrmComMain::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);

    // Panel 0: the most-used commands, offered as a button.
    auto* pageScroller1 = new QWidget(bar);
    pageScroller1->setObjectName(QStringLiteral("PageScroller1"));
    pageScroller1->setAutoFillBackground(true);
    QPalette white = pageScroller1->palette();
    white.setColor(QPalette::Window, Qt::white);
    pageScroller1->setPalette(white);
    auto* panel0 = new QHBoxLayout(pageScroller1);
    panel0->setContentsMargins(2, 0, 2, 0);
    auto* common = new QToolButton(pageScroller1);
    common->setObjectName(QStringLiteral("btnInCommonUse"));
    common->setText(QStringLiteral("常用功能"));
    common->setPopupMode(QToolButton::InstantPopup);
    common->setMenu(pmnInCommonUse_);
    common->setAutoRaise(true);
    common->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    panel0->addWidget(common);
    panel0->addWidget(new MaintenanceLabel(this, pageScroller1));
    bar->addWidget(pageScroller1);

    // Panel 1: the window bar, one button per open list window.
    auto* pageScroller2 = new QScrollArea(bar);
    pageScroller2->setObjectName(QStringLiteral("PageScroller2"));
    pageScroller2->setFrameShape(QFrame::NoFrame);
    pageScroller2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pageScroller2->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pageScroller2->setWidgetResizable(true);
    QPalette silver = pageScroller2->palette();
    silver.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    pageScroller2->setPalette(silver);
    tlbAForm_ = new QToolBar(pageScroller2);
    tlbAForm_->setObjectName(QStringLiteral("tlbAForm"));
    tlbAForm_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    pageScroller2->setWidget(tlbAForm_);
    // The height is the status bar's hint plus 8, so the window buttons fit while the vertical
    // scroll bar stays off.
    pageScroller2->setFixedHeight(bar->sizeHint().height() + 8);
    bar->addWidget(pageScroller2, 1);

    auto* date = new QLabel(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), bar);
    date->setObjectName(QStringLiteral("labDate"));
    bar->addPermanentWidget(date);
    auto* user = new QLabel(bar);
    user->setObjectName(QStringLiteral("labUser"));
    bar->addPermanentWidget(user);
}

void TfrmComMain::buildPleaseWait() {
    pnlMain_ = new QWidget(this);
    pnlMain_->setObjectName(QStringLiteral("pnlMain"));
    pnlMain_->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(pnlMain_);
    layout->addStretch();
    labMain_ = new QLabel(QStringLiteral("正在打开,请稍候 ..."), pnlMain_);
    labMain_->setObjectName(QStringLiteral("labMain"));
    labBack_ = new QLabel(labMain_->text(), pnlMain_);
    labBack_->setObjectName(QStringLiteral("labBack"));
    labBack_->hide(); // the shadow of labMain: drawn by the style's text shadow instead
    QFont big = labMain_->font();
    big.setPointSize(big.pointSize() + 6);
    labMain_->setFont(big);
    labMain_->setAlignment(Qt::AlignCenter);
    animate1_ = new QProgressBar(pnlMain_);
    animate1_->setObjectName(QStringLiteral("Animate1"));
    // A range of 0 to 0 makes the progress bar show a busy indicator instead of a percentage.
    animate1_->setRange(0, 0);
    animate1_->setTextVisible(false);
    animate1_->setFixedWidth(240);
    layout->addWidget(labMain_, 0, Qt::AlignCenter);
    layout->addWidget(animate1_, 0, Qt::AlignCenter);
    layout->addStretch();
    pnlMain_->hide();
}

void TfrmComMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // While the wait panel is shown, this keeps it covering the MDI area as the frame is resized.
    pnlMain_->setGeometry(mdi_->geometry());
}

QAction* TfrmComMain::menuAction(const QString& name) const {
    return findMenuAction(menuBar(), name);
}

void TfrmComMain::connectCommands() {
    for (const MenuItem& item : mainMenuCatalogue()) {
        if (item.opens == MenuOpens::Submenu || item.opens == MenuOpens::Separator || item.name.isEmpty())
            continue;
        QAction* action = menuAction(item.name);
        // A command that is not available stays connected but disabled, so it cannot be triggered
        // from the menu.
        action->setEnabled(available(item));
        // The item is captured by value, so the lambda does not depend on the catalogue entry
        // staying alive.
        connect(action, &QAction::triggered, this, [this, item, action] { runCommand(item, action); });
    }
}

void TfrmComMain::runCommand(const MenuItem& item, QAction* action) {
    const QString& name = item.name;
    if (name == QStringLiteral("mnuExit")) {
        close();
    } else if (name == QStringLiteral("mnuSjzl")) {
        if (AppMessages().question(QStringLiteral("数据整理"), QStringLiteral("确实要进行数据整理吗？")) ==
            MessageButton::Yes)
            AppMessages().information(QStringLiteral("数据整理"), QStringLiteral("数据已经整理完!"));
    } else if (name == QStringLiteral("mnuRestore")) {
        // The risk notice comes first; the restore window then opens modeless, with this frame as
        // its parent.
        AppMessages().information(QStringLiteral("提示"), QStringLiteral("此操作存在风险，请慎重！！"));
        if (QWidget* w = FindWindowFactory(QStringLiteral("Datareform"))(this))
            w->show();
    } else if (name == QStringLiteral("mnuToolBar")) {
        if (QMdiSubWindow* sub = mdi_->activeSubWindow()) {
            // Only the active child's ControlBar1 follows the check state; the other windows keep
            // theirs.
            if (auto* bar = sub->widget()->findChild<QWidget*>(QStringLiteral("ControlBar1")))
                bar->setVisible(action->isChecked());
        }
    } else if (name == QStringLiteral("mnuStatusBar")) {
        statusBar()->setVisible(action->isChecked());
    } else if (name == QStringLiteral("mnuCascade") || name == QStringLiteral("mnuHorizontally")) {
        for (int twice = 0; twice < 2; ++twice) {
            for (QMdiSubWindow* sub : mdi_->subWindowList())
                sub->showNormal();
        }
        name == QStringLiteral("mnuCascade") ? mdi_->cascadeSubWindows() : mdi_->tileSubWindows();
    } else if (name == QStringLiteral("mnuMinAll")) {
        for (QMdiSubWindow* sub : mdi_->subWindowList())
            sub->showMinimized();
    } else if (name == QStringLiteral("mnuCloseAll")) {
        // The list is copied, then closed from last to first, because each close removes a window
        // from subWindowList.
        const QList<QMdiSubWindow*> subs = mdi_->subWindowList();
        for (qsizetype i = subs.size() - 1; i >= 0; --i)
            subs[i]->close();
    } else if (name == QStringLiteral("mnuCalculator")) {
        startCalculator();
    } else if (name == QStringLiteral("mnuPassword")) {
        TfrmPassword dialog(data_, this);
        dialog.exec();
    } else if (name == QStringLiteral("mnuAbout")) {
        ShowAboutWindow(this);
    } else if (name == QStringLiteral("mnuCalendar")) {
        ShowCalendarWindow();
    } else if (name == QStringLiteral("mnuDesktop")) {
        const QString window = ownCommands().value(name);
        // The desktop window is a direct child found by its object name, so a second 桌面 shows the
        // same window instead of creating another.
        if (QWidget* w = findChild<QWidget*>(window, Qt::FindDirectChildrenOnly)) {
            w->show();
            w->raise();
        } else if (QWidget* created = FindWindowFactory(window)(this)) {
            created->setObjectName(window);
            created->show();
        }
    } else if (item.opens == MenuOpens::Window) {
        OpenMdiForm(action, item.window);
    } else if (item.opens == MenuOpens::Modal) {
        // The modal window is owned here and deleted after exec; a factory result that is not a
        // QDialog is deleted without being shown.
        std::unique_ptr<QWidget> dialog(FindWindowFactory(item.window)(this));
        if (auto* d = qobject_cast<QDialog*>(dialog.get()))
            d->exec();
    } else if (item.opens == MenuOpens::Report || item.opens == MenuOpens::ReportModal) {
        // The report's parameter dialog decides; cancelling it opens nothing.
        std::unique_ptr<QWidget> dialog(FindWindowFactory(item.dialog)(this));
        auto* d = qobject_cast<QDialog*>(dialog.get());
        if (!d)
            return;
        d->setWindowTitle(StripAccelerator(item.caption));
        // The dialog may serve several reports (the ageing settings keep one file per ledger).
        d->setProperty("menuItem", item.name);
        if (d->exec() != QDialog::Accepted)
            return;
        if (item.opens == MenuOpens::Report) {
            // A report already open takes the new conditions.
            QWidget* report = OpenMdiForm(action, item.window);
            if (report && report->metaObject()->indexOfMethod("ConditionsChanged()") >= 0)
                QMetaObject::invokeMethod(report, "ConditionsChanged");
        } else {
            // For ReportModal, the wait panel covers only the creation of the report and is gone
            // before the report runs.
            BeginShow(action);
            std::unique_ptr<QWidget> report(FindWindowFactory(item.window)(this));
            EndShow();
            if (auto* r = qobject_cast<QDialog*>(report.get()))
                r->exec();
        }
    }
}

void TfrmComMain::startCalculator() {
    // The programs are tried in this order; the first one found and started ends the search.
    for (const char* program : {"gnome-calculator", "kcalc", "galculator", "qalculate-gtk", "mate-calc", "xcalc"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return;
    }
    // Without a desktop calculator the pad of the number fields serves.
    ShowCalculatorPad();
}

void TfrmComMain::BeginShow(QObject* sender) {
    auto* action = qobject_cast<QAction*>(sender);
    // Only actions named "mnu…" put their caption in the message, such as 正在打开"客户", 请稍候 ...; other
    // senders and nullptr get the plain text.
    const QString text = action && action->objectName().startsWith(QStringLiteral("mnu"))
                             ? QStringLiteral("正在打开\"%1\", 请稍候 ...").arg(StripAccelerator(action->text()))
                             : QStringLiteral("正在打开, 请稍候 ...");
    labMain_->setText(text);
    labBack_->setText(text);
    pnlMain_->setGeometry(mdi_->geometry());
    pnlMain_->raise();
    pnlMain_->show();
    pnlMain_->repaint();
    // Pending events other than user input are processed, so the panel paints before the slow
    // creation while clicks do not reach other windows.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Every BeginShow with a menu action counts one use, even when the window was already open;
    // BeginShow(nullptr) counts nothing.
    SaveInCommonUse(sender);
}

void TfrmComMain::EndShow() {
    pnlMain_->hide();
}

void TfrmComMain::SaveInCommonUse(QObject* sender) {
    auto* action = qobject_cast<QAction*>(sender);
    if (!action || !action->objectName().startsWith(QStringLiteral("mnu")))
        return;
    // Counts are kept per user ID and action name; FillInCommonUse reads them back through
    // MostUsedCommands.
    CountCommandUse(CurrentUser.ID, action->objectName());
}

QMdiSubWindow* TfrmComMain::subWindowOf(const QString& name) const {
    for (QMdiSubWindow* sub : mdi_->subWindowList()) {
        // The match ignores case, so a request for "frmkh" finds a window named "frmKh".
        if (sub->widget() && sub->widget()->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return sub;
    }
    return nullptr;
}

bool TfrmComMain::IsOpenMdiForm(const QString& name) const {
    return subWindowOf(name) != nullptr;
}

QWidget* TfrmComMain::OpenMdiForm(QAction* sender, const QString& windowName) {
    BeginShow(sender);
    QMdiSubWindow* sub = subWindowOf(windowName);
    if (!sub) {
        const WindowFactory factory = FindWindowFactory(windowName);
        // The window is created without a parent; addSubWindow then makes it the child of its
        // sub-window.
        QWidget* window = factory ? factory(nullptr) : nullptr;
        if (!window) {
            EndShow();
            return nullptr;
        }
        // A window that sets no object name of its own takes the requested name, so the next open
        // finds it with subWindowOf.
        if (window->objectName().isEmpty())
            window->setObjectName(windowName);
        // With WA_DeleteOnClose set on both the window and its frame, closing deletes them and
        // drops them from subWindowList, which IsOpenMdiForm relies on.
        window->setAttribute(Qt::WA_DeleteOnClose);
        sub = mdi_->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
    }
    sub->show();
    // A window that is already open is only shown and activated; it is not created again.
    sub->widget()->show();
    mdi_->setActiveSubWindow(sub);
    EndShow();
    return sub->widget();
}

QToolButton* TfrmComMain::AddWindowButton(QWidget* child) {
    auto* button = new QToolButton(tlbAForm_);
    button->setText(child->windowTitle());
    // The tool tip holds the child's object name; ToolButtonClick and markActiveButton match
    // buttons against it.
    button->setToolTip(child->objectName());
    button->setFixedWidth(115);
    button->setCheckable(true);
    tlbAForm_->addWidget(button);
    connect(button, &QToolButton::clicked, this, [this, button] { ToolButtonClick(button); });
    // The button is deleted together with its window, so the window bar never keeps a button for a
    // closed window.
    connect(child, &QObject::destroyed, button, &QObject::deleteLater);
    markActiveButton();
    return button;
}

void TfrmComMain::ToolButtonClick(QToolButton* button) {
    QMdiSubWindow* active = mdi_->activeSubWindow();
    // Clicking the button of the window that is already active would toggle the button off, so it
    // is checked again.
    if (active && active->widget() && active->widget()->objectName() == button->toolTip()) {
        button->setChecked(true);
        return;
    }
    if (QMdiSubWindow* sub = subWindowOf(button->toolTip())) {
        // A minimized window is restored before it is activated.
        if (sub->isMinimized())
            sub->showNormal();
        mdi_->setActiveSubWindow(sub);
    }
    markActiveButton();
}

void TfrmComMain::markActiveButton() {
    QMdiSubWindow* active = mdi_->activeSubWindow();
    const QString name = active && active->widget() ? active->widget()->objectName() : QString();
    for (QToolButton* b : tlbAForm_->findChildren<QToolButton*>())
        b->setChecked(!name.isEmpty() && b->toolTip() == name);
}

void TfrmComMain::updateWindowCommands() {
    const bool any = !mdi_->subWindowList().isEmpty();
    for (const char* name : {"mnuCascade", "mnuHorizontally", "mnuMinAll", "mnuCloseAll"})
        menuAction(QString::fromLatin1(name))->setEnabled(any);
}

void TfrmComMain::ApplyRights() {
    QSet<QString> granted;
    // The group's granted command names are passed as a set, together with the user's code, to
    // MenuPopedom.
    for (const QString& n : GrantedCommands(CurrentUser.Group))
        granted.insert(n);
    MenuPopedom(menuBar(), CurrentUser.Code, granted);
    // The most-used list follows the rights, so a withheld command is not one click away.
    FillInCommonUse();
}

void TfrmComMain::FillInCommonUse() {
    pmnInCommonUse_->clear();
    for (const QString& name : MostUsedCommands(CurrentUser.ID)) {
        QAction* source = menuAction(name);
        // Only what the user may choose now: not hidden by the rights, and part of this build.
        if (!source || source->isSeparator() || source->menu() || !source->isVisible() || !source->isEnabled())
            continue;
        QAction* entry = pmnInCommonUse_->addAction(StripAccelerator(source->text()));
        entry->setObjectName(QStringLiteral("PMN") + name);
        // The entry triggers the menu action itself, so its use is counted and run under the menu
        // command's name.
        connect(entry, &QAction::triggered, source, &QAction::trigger);
        // With 20 counted commands of which 3 are withheld, the first 15 of the remaining 17 are
        // listed, in the order MostUsedCommands returns them.
        if (pmnInCommonUse_->actions().size() == kInCommonUseEntries)
            break;
    }
}

void TfrmComMain::ReadAppDefaults() {
    // The defaults are the first warehouse and the first price kind that the data layer reports.
    AppDefaults.WarehouseID = FirstWarehouseId();
    AppDefaults.PriceKindID = FirstPriceKindId();
}

void TfrmComMain::GenerateRightsCatalogue() {
    QMenuBar full; // every item visible, whatever the current rights
    buildMenuBar(&full, mainMenuCatalogue());
    QList<AppActionRow> actions;
    // The windows of a command say which actions they have; each is created and never shown.
    auto addWindow = [&actions](const QString& menu, const QString& windowName) {
        const WindowFactory factory = FindWindowFactory(windowName);
        if (!factory)
            return; // not part of this build: its command stays disabled
        // Each window lives only inside this lambda and is deleted once its actions have been
        // read.
        const std::unique_ptr<QWidget> window(factory(nullptr));
        // Actions are numbered from 1 within each window, in the order RightsActionsOf returns
        // them.
        int index = 0;
        for (const RightsAction& action : RightsActionsOf(window.get()))
            actions.append(AppActionRow{menu, window->objectName(), action.name, action.caption, ++index});
    };
    for (const char* command : kBasicDataCommands) {
        const QString menu = QString::fromLatin1(command);
        if (const MenuItem* item = findMenuItem(menu))
            addWindow(menu, item->window);
    }
    // A document's list, then the window of one document, under the document's command.
    for (const store::DocumentKind& kind : store::documentKinds()) {
        // A document kind with no command, or whose list window is not part of this build, adds
        // nothing.
        if (kind.command.isEmpty() || !FindWindowFactory(kind.listWindow))
            continue;
        addWindow(kind.command, kind.listWindow);
        if (!kind.window.isEmpty() && kind.window != kind.listWindow)
            addWindow(kind.command, kind.window);
        if (!kind.giveBack.window.isEmpty())
            addWindow(kind.command, kind.giveBack.window);
    }
    // A report's window under its own command (a summary's detail has a command of its own).
    for (const MenuItem& item : mainMenuCatalogue()) {
        if (item.opens == MenuOpens::Report || item.opens == MenuOpens::ReportModal)
            addWindow(item.name, item.window);
    }
    // The menu rows come from the full bar, so commands hidden from the current user are included
    // too.
    ReplaceRightsCatalogue(appMenuRows(&full), actions);
}

void TfrmComMain::closeEvent(QCloseEvent* event) {
    // closing_ is set once the user has agreed, so any later close event skips the question, the
    // log row and the backup window, and only closes the children.
    if (!closing_) {
        if (AppMessages().question(QStringLiteral("退出系统"), QStringLiteral("确实要退出系统吗？")) != MessageButton::Yes) {
            event->ignore();
            return;
        }
        closing_ = true;
        try {
            WriteAppLog(QStringLiteral("退出系统"));
        } catch (const std::exception& e) {
            // The log row is lost with the connection; the user still leaves.
            AppMessages().warning(QStringLiteral("系统提示"), QString::fromUtf8(e.what()));
        }
        // Without a registered backup window the exit goes on without one; whatever the dialog's
        // result, the close continues.
        if (const WindowFactory backup = FindWindowFactory(QStringLiteral("Databackform"))) {
            std::unique_ptr<QWidget> window(backup(this));
            if (auto* d = qobject_cast<QDialog*>(window.get()))
                d->exec();
        }
    }
    const QList<QMdiSubWindow*> subs = mdi_->subWindowList();
    for (qsizetype i = subs.size() - 1; i >= 0; --i)
        subs[i]->close();
    // The event is accepted whatever each child's close did.
    event->accept();
}

// ---- TfrmMain ------------------------------------------------------------------

TfrmMain::TfrmMain(TData& module, const QString& programDir, QWidget* parent) : TfrmComMain(module, programDir, parent) {}

bool TfrmMain::Login() {
    // The folders are created before login; mkpath leaves folders that already exist as they are.
    for (const char* folder : {"System", "Icon", "Report", "Column", "Filter"})
        QDir(programDir_).mkpath(QString::fromLatin1(folder));
    TfrmLogin login(data_, programDir_);
    // A cancelled login or five failures of one kind return false, and main ends the program.
    if (login.exec() != QDialog::Accepted)
        return false;
    PrepareForUser();
    return true;
}

void TfrmMain::PrepareForUser() {
    setWindowTitle(ApplicationTitle());
    if (auto* user = findChild<QLabel*>(QStringLiteral("labUser")))
        user->setText(CurrentUser.Name);
    // The catalogue of a new database is the administrator's to write; the
    // rights window is empty until then.
    if (CurrentUser.isAdministrator() && !HasRightsCatalogue())
        GenerateRightsCatalogue();
    // Options are loaded per user ID, before ApplyRights.
    CurrentUserOptions() = UserOptions::Load(CurrentUser.ID);
    ApplyRights(); // and with the rights the most-used list
    ReadAppDefaults();
}

} // namespace sylvar::client
