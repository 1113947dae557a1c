/*
 * Reads a group's granted menu commands and the actions withheld from it in one window, and checks
 * for or rewrites the rights catalogue, each through one query or statement helper from the common
 * data code. ReplaceRightsCatalogue clears and refills AppMenu first, then AppAction, one bound
 * insert per row.
 */
#include "client/data/rights_tables.h"

#include "client/data/common.h"

namespace sylvar::client {

QStringList GrantedCommands(const QString& group) {
    QStringList names;
    FillListFromQuery(names, QStringLiteral("select mName from AppGroupMenu where gName = ?"), {group});
    return names;
}

QStringList WithheldActions(const QString& group, const QString& window) {
    QStringList names;
    FillListFromQuery(names, QStringLiteral("select aName from AppGroupAction where gName = ? and fName = ?"),
                      {group, window});
    return names;
}

bool HasRightsCatalogue() {
    // True as soon as AppMenu holds any row; AppAction is not consulted.
    return QueryHasRows(QStringLiteral("select mName from AppMenu"));
}

void ReplaceRightsCatalogue(const QList<AppMenuRow>& menus, const QList<AppActionRow>& actions) {
    // Each table is emptied right before its own inserts, so a menu or action absent from the
    // lists is dropped. Rows are inserted exactly as given, duplicates included.
    ExecStatement(QStringLiteral("delete from AppMenu"));
    for (const AppMenuRow& row : menus)
        ExecStatement(QStringLiteral("insert into AppMenu (mName, mCaption, mLevel, mIndex, mIsParent) "
                                     "values (?, ?, ?, ?, ?)"),
                      {row.mName, row.mCaption, row.mLevel, row.mIndex, row.mIsParent});
    ExecStatement(QStringLiteral("delete from AppAction"));
    for (const AppActionRow& row : actions)
        ExecStatement(QStringLiteral("insert into AppAction (mName, fName, aName, aCaption, aIndex) "
                                     "values (?, ?, ?, ?, ?)"),
                      {row.mName, row.fName, row.aName, row.aCaption, row.aIndex});
}

} // namespace sylvar::client
