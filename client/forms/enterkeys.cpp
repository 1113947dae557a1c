#include "client/forms/enterkeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace sylvar::client {

EnterMovesOn::EnterMovesOn(QWidget* form) : QObject(form), form_(form) {}

EnterMovesOn* EnterMovesOn::Install(QWidget* form) {
    auto* filter = form->findChild<EnterMovesOn*>(QString(), Qt::FindDirectChildrenOnly);
    if (!filter)
        filter = new EnterMovesOn(form);
    for (QWidget* w : form->findChildren<QWidget*>())
        w->installEventFilter(filter);
    return filter;
}

void MoveFocusOn(QWidget* from, bool forward) {
    // The window walks its focus chain as for Tab; a widget that takes Tab
    // itself (a text box) would not.
    QWidget* window = from->window();
    QKeyEvent tab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                  forward ? Qt::NoModifier : Qt::ShiftModifier);
    QCoreApplication::sendEvent(window, &tab);
}

bool EnterMovesOn::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // A popup (a combo box's list) is a window of its own and keeps its keys.
    if (!widget || widget->window() != form_->window())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (mods != Qt::NoModifier && mods != Qt::ShiftModifier))
        return false;
    // A grid's viewport and cell editors are inside it.
    for (QObject* o = watched; o && o != form_; o = o->parent()) {
        if (qobject_cast<QAbstractItemView*>(o))
            return false;
    }
    if (auto* button = qobject_cast<QPushButton*>(watched); button && mods == Qt::NoModifier) {
        button->click();
        return true;
    }
    MoveFocusOn(widget, mods == Qt::NoModifier);
    return true;
}

} // namespace sylvar::client
