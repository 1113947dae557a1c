/*
 * Builds the main menu bar from the flat catalogue, looks actions up by object name, applies a
 * group's menu rights and produces rights-catalogue rows from what is left visible. Every walk is
 * a depth-first pre-order, so a sub-menu's owning action is met before its items. MenuPopedom sets
 * the visibility of plain commands, then MenuRepair tidies separators and hides emptied menus.
 * appMenuRows lists only what is visible at the moment it is called.
 */
#include "client/shell/menu_rights.h"

#include "common/text.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <functional>

namespace sylvar::client {

namespace {

QList<QAction*> itemsOf(QAction* a) {
    return a->menu() ? a->menu()->actions() : QList<QAction*>();
}

// Visits in pre-order: each action, then its whole sub-menu, to any depth.
void forEachAction(const QList<QAction*>& actions, const std::function<void(QAction*)>& fn) {
    for (QAction* a : actions) {
        fn(a);
        forEachAction(itemsOf(a), fn);
    }
}

// Tidies one level and its sub-menus; the caller sets the owner's visibility.
bool repair(const QList<QAction*>& items) {
    bool metVisibleItem = false;
    bool lastVisibleWasSeparator = false;
    for (QAction* a : items) {
        // A separator is hidden when no visible command precedes it at this level, or when the
        // last visible item was a separator. Example: sep, A, sep, sep, B, sep becomes A, sep, B,
        // sep after this pass, and the trailing pass then hides the last sep.
        if (a->isSeparator() && a->isVisible() && (!metVisibleItem || lastVisibleWasSeparator))
            a->setVisible(false);
        if (a->isVisible()) {
            lastVisibleWasSeparator = a->isSeparator();
            if (!a->isSeparator())
                metVisibleItem = true;
        }
        // A sub-menu is repaired after it has been examined at this level.
        if (a->menu())
            a->setVisible(repair(a->menu()->actions()));
    }
    // Walks back from the end, hiding visible separators until it meets the first visible
    // non-separator; hidden items are skipped, not counted.
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        QAction* a = items[i];
        if (!a->isVisible())
            continue;
        if (!a->isSeparator())
            break;
        a->setVisible(false);
    }
    // The level counts as shown when any item stays visible; the caller uses the result as the
    // owner's visibility.
    for (QAction* a : items) {
        if (a->isVisible())
            return true;
    }
    return false;
}

} // namespace

void buildMenuBar(QMenuBar* bar, const QList<MenuItem>& catalogue) {
    // parents[L] holds the menu that receives level L+1 items. An item's parent must come earlier
    // in the catalogue, and only levels 1 and 2 can open sub-menus within the three slots.
    QMenu* parents[3] = {nullptr, nullptr, nullptr};
    for (const MenuItem& item : catalogue) {
        if (item.level == 0) {
            parents[0] = bar->addMenu(item.caption);
            // The name goes on both the bar's action and the QMenu, so the menu can be found
            // either as an action or as a widget.
            parents[0]->menuAction()->setObjectName(item.name);
            parents[0]->setObjectName(item.name);
            continue;
        }
        QMenu* parent = parents[item.level - 1];
        QAction* action = nullptr;
        if (item.opens == MenuOpens::Submenu) {
            parents[item.level] = parent->addMenu(item.caption);
            parents[item.level]->setObjectName(item.name);
            action = parents[item.level]->menuAction();
        } else if (item.opens == MenuOpens::Separator) {
            action = parent->addSeparator();
        } else {
            action = parent->addAction(item.caption);
            if (!item.shortcut.isEmpty())
                action->setShortcut(QKeySequence(item.shortcut));
            // Only a checked item becomes checkable; an unchecked one stays a plain command.
            if (item.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
        }
        action->setObjectName(item.name);
    }
}

QAction* findMenuAction(QMenuBar* bar, const QString& name) {
    QAction* found = nullptr;
    // The first match in pre-order wins, and an empty name never matches, so unnamed separators
    // are never returned.
    forEachAction(bar->actions(), [&](QAction* a) {
        if (!found && !name.isEmpty() && a->objectName() == name)
            found = a;
    });
    return found;
}

void MenuPopedom(QMenuBar* bar, const QString& userCode, const QSet<QString>& grantedMenus) {
    // SYS sees the menu exactly as built: nothing is hidden and no tidying runs.
    if (userCode.toUpper() == QStringLiteral("SYS"))
        return;
    forEachAction(bar->actions(), [&](QAction* a) {
        // Names starting with PMN (any case), sub-menu owners and separators keep their
        // visibility; MenuRepair decides a sub-menu's visibility from its items.
        if (a->objectName().startsWith(QStringLiteral("PMN"), Qt::CaseInsensitive) || a->menu() || a->isSeparator())
            return;
        a->setVisible(grantedMenus.contains(a->objectName()));
    });
    // Always-visible items are restored after the grant pass, so they show even when the group
    // lacks them.
    for (const QString& name : alwaysVisibleMenuItems()) {
        if (QAction* a = findMenuAction(bar, name))
            a->setVisible(true);
    }
    MenuRepair(bar);
}

void MenuRepair(QMenuBar* bar) {
    repair(bar->actions());
}

QList<AppMenuRow> appMenuRows(QMenuBar* bar) {
    QList<AppMenuRow> rows;
    int index = 0;
    std::function<void(const QList<QAction*>&, int)> walk = [&](const QList<QAction*>& actions, int level) {
        for (QAction* a : actions) {
            // A hidden sub-menu is skipped together with all its items, because its items are only
            // walked from here.
            if (a->isSeparator() || !a->isVisible())
                continue;
            // True when the sub-menu has any items at all, even if all of them are separators or
            // hidden.
            const bool parent = a->menu() != nullptr && !a->menu()->actions().isEmpty();
            // Indexes count from 1 in pre-order over visible items and are assigned before
            // dropping, so removed rows leave gaps in the numbering.
            rows.append(AppMenuRow{a->objectName(), StripAccelerator(a->text()), level, ++index, parent});
            if (a->menu())
                walk(a->menu()->actions(), level + 1);
        }
    };
    walk(bar->actions(), 0);
    QStringList dropped = alwaysVisibleMenuItems();
    dropped.append(QStringLiteral("mnuWindow"));
    // Only rows whose own name is listed are removed; rows walked beneath them stay.
    rows.removeIf([&](const AppMenuRow& r) { return dropped.contains(r.mName); });
    return rows;
}

} // namespace sylvar::client
