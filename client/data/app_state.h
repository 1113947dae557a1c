#pragma once
// Process-wide values every client window reads: the signed-in user and the
// defaults the main window fills when it shows.

#include <QString>

namespace sylvar::client {

struct CurrentUserRecord {
    qint64 ID = 0;
    QString Code;
    QString Name;
    QString Group;        // the key of all rights
    QString ComputerName; // read when the login window shows
    // The built-in administrator: rights do not restrict it and no personal
    // column layout is kept for it.
    bool isAdministrator() const { return Code.toUpper() == QStringLiteral("SYS"); }
};

// Filled by a successful sign-in. Passwords are never kept on the client.
inline CurrentUserRecord CurrentUser;

struct AppDefaultsRecord {
    qint64 WarehouseID = 0; // the warehouse with the smallest XH, 0 when none
    qint64 PriceKindID = 0; // the price kind with the smallest XH, 0 when none
};

inline AppDefaultsRecord AppDefaults;

} // namespace sylvar::client
