#pragma once
// The visible items of a menu as text, for tests of menus and rights.

#include <QAction>
#include <QMenu>
#include <QStringList>

namespace sylvar::client::testing {

// Separators as "-", sub-menus as "name[…]".
inline QString shown(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions) {
        if (!a->isVisible())
            continue;
        QString s = a->isSeparator() ? QStringLiteral("-") : a->objectName();
        if (a->menu())
            s += u'[' + shown(a->menu()->actions()) + u']';
        out.append(s);
    }
    return out.join(u' ');
}

} // namespace sylvar::client::testing
