#pragma once
// Enter moves on: in the forms of this system Enter goes to the next field as
// Tab does (Shift+Enter to the previous one), so that a clerk types a whole
// record on the number pad without reaching for Tab. On a button Enter presses
// it, so a form can be finished from the keyboard (Enter on 继续增加 after the
// last field saves the row and starts the next). Grids walk their own cells
// with Enter and are left alone.

#include <QObject>

class QWidget;

namespace sylvar::client {

class EnterMovesOn : public QObject {
    Q_OBJECT
public:
    // Watches the keys of the form's widgets (those it has now: a form that
    // adds widgets later calls it again, e.g. when shown). One filter per form.
    static EnterMovesOn* Install(QWidget* form);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EnterMovesOn(QWidget* form);
    QWidget* form_;
};

// Moves the focus from a widget to the next (or previous) one of its window,
// as Tab (Shift+Tab) would.
void MoveFocusOn(QWidget* from, bool forward);

} // namespace sylvar::client
