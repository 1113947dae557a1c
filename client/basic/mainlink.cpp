/*
 * These helpers let child windows reach the main window through Qt object names and types only.
 * MainForm finds the top-level QMainWindow named frmMain, and the other helpers start from it or
 * from a child's nearest QMdiSubWindow ancestor. Window-bar buttons sit in the tlbAForm toolbar
 * and are tied to their child through the child's object name, which is kept as the button's
 * tooltip. Merging moves a child's menu actions into the frame's menu bar and tags each one with a
 * dynamic property. The mnuFile entry stays hidden while any tagged action remains in the bar.
 */
#include "client/basic/mainlink.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace sylvar::client {

namespace {

// This dynamic property marks merged menu actions; UnmergeMenus scans the bar for it before it
// shows 文件 again.
const char* const kMergedProperty = "sylvarMergedMenu";
const QString kFileMenu = QStringLiteral("mnuFile");

// Matches the action's own name or its menu's name, because a menu-bar entry may carry the name on
// the QMenu rather than on its menuAction.
QAction* topLevelAction(QMenuBar* bar, const QString& name) {
    for (QAction* a : bar->actions()) {
        if (a->objectName() == name || (a->menu() && a->menu()->objectName() == name))
            return a;
    }
    return nullptr;
}

} // namespace

QMainWindow* MainForm() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("frmMain"))
            if (auto* main = qobject_cast<QMainWindow*>(w))
                return main;
    }
    return nullptr;
}

QMdiSubWindow* SubWindowOf(const QWidget* child) {
    // The search starts at the parent, so a QMdiSubWindow passed in is not its own result; a null
    // child gives nullptr.
    for (QWidget* w = child ? child->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return sub;
    }
    return nullptr;
}

QMdiArea* MdiAreaOf(const QWidget* child) {
    QMdiSubWindow* sub = SubWindowOf(child);
    return sub ? sub->mdiArea() : nullptr;
}

QAction* MainMenuAction(const QString& name) {
    QMainWindow* main = MainForm();
    // findChild searches recursively through every QAction descending from the menu bar, not only
    // the top-level entries.
    return main ? main->menuBar()->findChild<QAction*>(name) : nullptr;
}

QToolButton* AddWindowBarButton(QWidget* child) {
    QMainWindow* main = MainForm();
    auto* bar = main ? main->findChild<QToolBar*>(QStringLiteral("tlbAForm")) : nullptr;
    if (!bar)
        return nullptr;
    auto* button = new QToolButton(bar);
    button->setToolTip(child->objectName());
    button->setFixedWidth(115);
    // A long caption ends in "…" rather than losing its first characters.
    button->setText(button->fontMetrics().elidedText(child->windowTitle(), Qt::ElideRight, 115 - 12));
    button->setCheckable(true);
    bar->addWidget(button);
    // The child is the connection's context, so the lambda goes with the child. A click restores a
    // minimized subwindow before activating it and leaves this button checked.
    QObject::connect(button, &QToolButton::clicked, child, [child, button] {
        if (QMdiSubWindow* sub = SubWindowOf(child)) {
            if (sub->isMinimized())
                sub->showNormal();
            sub->mdiArea()->setActiveSubWindow(sub);
        }
        button->setChecked(true);
    });
    // deleteLater removes the button after the destroyed signal has finished, not during it.
    QObject::connect(child, &QObject::destroyed, button, &QObject::deleteLater);
    return button;
}

void MarkWindowBarButton(const QWidget* child) {
    QMainWindow* main = MainForm();
    auto* bar = main ? main->findChild<QToolBar*>(QStringLiteral("tlbAForm")) : nullptr;
    if (!bar)
        return;
    // Buttons are matched through the tooltip set in AddWindowBarButton, so children that share an
    // object name are marked together.
    for (QToolButton* b : bar->findChildren<QToolButton*>())
        b->setChecked(b->toolTip() == child->objectName());
}

void MergeMenus(const QList<QMenu*>& menus) {
    QMainWindow* main = MainForm();
    if (!main)
        return;
    QMenuBar* bar = main->menuBar();
    QAction* file = topLevelAction(bar, kFileMenu);
    // After the frame's 文件 menu, so the child's menus stand where it stood.
    QAction* before = nullptr;
    const QList<QAction*> actions = bar->actions();
    const qsizetype at = file ? actions.indexOf(file) : -1;
    if (at >= 0 && at + 1 < actions.size())
        before = actions[at + 1];
    for (QMenu* menu : menus) {
        QAction* a = menu->menuAction();
        // A menu already in the bar is skipped, so merging the same menus twice adds nothing.
        if (bar->actions().contains(a))
            continue;
        a->setProperty(kMergedProperty, true);
        bar->insertAction(before, a);
    }
    if (file)
        file->setVisible(false);
}

void UnmergeMenus(const QList<QMenu*>& menus) {
    QMainWindow* main = MainForm();
    if (!main)
        return;
    QMenuBar* bar = main->menuBar();
    for (QMenu* menu : menus)
        bar->removeAction(menu->menuAction());
    // Only actions still in the bar count here; removed actions keep the property but are no
    // longer listed.
    for (QAction* a : bar->actions()) {
        if (a->property(kMergedProperty).toBool())
            return; // another child's menus still stand in for 文件
    }
    if (QAction* file = topLevelAction(bar, kFileMenu))
        file->setVisible(true);
}

} // namespace sylvar::client
