#pragma once
// What the base windows need of the main window, reached through Qt alone
// (the shell links this library, never the other way round): the frame named
// "frmMain", its window bar "tlbAForm", its menu items by name, and the merging
// of a child's 文件/编辑 menus in place of the frame's 文件 menu.

#include <QList>

class QAction;
class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;

namespace sylvar::client {

// The main window: the top-level window named "frmMain", or nullptr.
QMainWindow* MainForm();
QMdiSubWindow* SubWindowOf(const QWidget* child);
QMdiArea* MdiAreaOf(const QWidget* child);
// The main window's menu item of that name, or nullptr.
QAction* MainMenuAction(const QString& name);

// Adds a button for the child to the main window's window bar (nullptr
// without one); it activates the child and goes when the child is destroyed.
QToolButton* AddWindowBarButton(QWidget* child);
// Marks the child's button as the current one and all others not.
void MarkWindowBarButton(const QWidget* child);

// Puts the menus into the main window's menu bar in place of its 文件 menu
// (while the child is active), and takes them out again; the 文件 menu comes
// back when no child's menus remain.
void MergeMenus(const QList<QMenu*>& menus);
void UnmergeMenus(const QList<QMenu*>& menus);

} // namespace sylvar::client
