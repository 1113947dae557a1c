#pragma once
// The rights tables as the client reads and writes them: the menu commands a
// group is granted (AppGroupMenu), the actions withheld from it per window
// (AppGroupAction), and the catalogue the rights window offers (AppMenu,
// AppAction), which the administrator's client rebuilds from its own menu and
// windows. The server checks every change against the same rows.

#include <QList>
#include <QString>
#include <QStringList>

namespace sylvar::client {

// A row of AppMenu: one item of the main menu.
struct AppMenuRow {
    QString mName;
    QString mCaption; // without its accelerator
    int mLevel = 0;
    int mIndex = 0;   // from 1, in menu order
    bool mIsParent = false;
    bool operator==(const AppMenuRow&) const = default;
};

// A row of AppAction: an action a window offers to the rights.
struct AppActionRow {
    QString mName;    // the menu command that opens the window
    QString fName;    // the window's component name
    QString aName;
    QString aCaption;
    int aIndex = 0;   // from 1, in the window's order
    bool operator==(const AppActionRow&) const = default;
};

// The menu commands (mName) granted to the group.
QStringList GrantedCommands(const QString& group);
// The actions (aName) withheld from the group in the window (its component name).
QStringList WithheldActions(const QString& group, const QString& window);

// Whether the catalogue was ever written (a new database has none).
bool HasRightsCatalogue();
// Replaces the whole catalogue with the rows given.
void ReplaceRightsCatalogue(const QList<AppMenuRow>& menus, const QList<AppActionRow>& actions);

} // namespace sylvar::client
