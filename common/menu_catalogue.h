#pragma once
// The main window's menu: every item with its component name, caption,
// depth, shortcut and what it opens. The menu bar is built from this table,
// the rights catalogue (AppMenu) is generated from the built menu, and the
// server reads it to know which command guards which of its providers.

#include <QList>
#include <QString>

namespace sylvar {

enum class MenuOpens {
    Submenu,    // a menu or sub-menu
    Separator,  // "-"
    Window,     // a child window, at most one open (a second command brings it forward)
    Modal,      // a dialog shown modally
    Report,     // a parameter dialog, then a report window (single)
    ReportModal,// a parameter dialog, then a report shown modally
    Command,    // an action of the main window itself
    Nothing,    // an item without a command
};

struct MenuItem {
    QString name;     // mName; empty for an unnamed separator
    QString caption;  // as shown, with its accelerator
    int level = 0;    // 0 top-level menu, 1 its items, 2 items of a sub-menu
    QString shortcut; // "Esc", "F11"
    MenuOpens opens = MenuOpens::Nothing;
    QString window;   // component name of the window opened ("frmDq")
    QString dialog;   // parameter dialog of a report ("Rqdsz")
    bool checked = false; // a check item, on at start
};

// In menu order, depth first.
const QList<MenuItem>& mainMenuCatalogue();

// Items that menu rights never hide.
const QStringList& alwaysVisibleMenuItems();

// The item of that name, or nullptr.
const MenuItem* findMenuItem(const QString& name);

} // namespace sylvar
