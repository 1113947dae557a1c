#pragma once
// Each user's own settings (我的设置), kept in the application table
// AppUserOption and read by the windows whose behaviour they change.

#include <QColor>
#include <QFont>

namespace sylvar::client {

struct UserOptions {
    enum class LayoutSaving { Ask, Save, Discard };

    QFont gridFont;                      // the grids' font
    QColor gridBackground = Qt::white;   // the grids' background
    bool horizontalLines = true;         // 横线
    bool verticalLines = true;           // 坚线
    LayoutSaving columnLayout = LayoutSaving::Ask; // a changed column layout: ask, keep or drop it
    bool keepSortOrders = true;          // sort orders are kept per user and grid
    bool showTips = true;                // operation tips (tool tips)

    static UserOptions Defaults();
    // The user's settings; defaults for those never stored.
    static UserOptions Load(qint64 userId);
    void Save(qint64 userId) const;
    bool operator==(const UserOptions&) const = default;
};

// The signed-in user's settings, loaded at sign-in and changed by 我的设置.
UserOptions& CurrentUserOptions();

} // namespace sylvar::client
