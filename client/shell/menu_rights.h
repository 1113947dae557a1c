#pragma once
// Building the main menu from its catalogue, menu rights, and the rows of the
// rights catalogue (AppMenu, rights_tables.h) generated from the built menu.

#include "client/data/rights_tables.h"
#include "common/menu_catalogue.h"

#include <QList>
#include <QSet>
#include <QString>

class QAction;
class QMenuBar;

namespace sylvar::client {

// Fills the bar from the catalogue. Every item becomes a QAction whose object
// name is its mName (separators included, named or not); sub-menus are QMenus
// whose menuAction carries the name.
void buildMenuBar(QMenuBar* bar, const QList<MenuItem>& catalogue);

// The action of the bar named so, or nullptr.
QAction* findMenuAction(QMenuBar* bar, const QString& name);

// Applies the rights of a user's group: unless the user is SYS (any letter
// case), a command is visible exactly when the group is granted it, the
// always-visible items stay, and the menu is tidied.
void MenuPopedom(QMenuBar* bar, const QString& userCode, const QSet<QString>& grantedMenus);

// Hides leading, doubled and trailing separators in every menu, and every
// menu none of whose items is visible.
void MenuRepair(QMenuBar* bar);

// The rights catalogue rows for the visible items of the bar, in menu order,
// without separators, the always-visible items and the window menu.
QList<AppMenuRow> appMenuRows(QMenuBar* bar);

} // namespace sylvar::client
