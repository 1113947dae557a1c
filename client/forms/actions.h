#pragma once
// A window's command as the rights and the tests find it: an action named by
// its component name, with its shortcuts, acting while the window (or one of
// its children) has the focus.

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QWidget>

namespace sylvar::client {

inline QAction* NamedAction(QWidget* owner, const char* name, const QString& caption,
                            const QList<QKeySequence>& keys = {}) {
    auto* a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcuts(keys);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(a);
    return a;
}

} // namespace sylvar::client
