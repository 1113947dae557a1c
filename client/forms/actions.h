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

// Takes an action's shortcuts away for as long as it lives: Esc must not
// close a window while the print window it opened is up.
class ShortcutsWithheld {
public:
    explicit ShortcutsWithheld(QAction* action) : action_(action), keys_(action->shortcuts()) {
        action_->setShortcuts({});
    }
    ~ShortcutsWithheld() { action_->setShortcuts(keys_); }
    ShortcutsWithheld(const ShortcutsWithheld&) = delete;
    ShortcutsWithheld& operator=(const ShortcutsWithheld&) = delete;

private:
    QAction* action_;
    QList<QKeySequence> keys_;
};

} // namespace sylvar::client
