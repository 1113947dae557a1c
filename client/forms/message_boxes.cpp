/*
 * Shows the message service's requests as modal QMessageBox dialogs, with an icon from the message
 * kind, and maps the button values straight across both ways.
 */
#include "client/forms/message_boxes.h"

#include <QApplication>
#include <QMessageBox>

namespace sylvar::client {

// Buttons are cast between the two enums by value, so each value must equal Qt's; otherwise the
// build stops here.
static_assert(unsigned(MessageButton::Ok) == QMessageBox::Ok && unsigned(MessageButton::Yes) == QMessageBox::Yes &&
              unsigned(MessageButton::No) == QMessageBox::No && unsigned(MessageButton::Abort) == QMessageBox::Abort &&
              unsigned(MessageButton::Retry) == QMessageBox::Retry &&
              unsigned(MessageButton::Ignore) == QMessageBox::Ignore &&
              unsigned(MessageButton::Cancel) == QMessageBox::Cancel);

MessageButton DialogMessages::show(MessageKind kind, const QString& title, const QString& text,
                                   MessageButtons buttons, MessageButton defaultButton) {
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
    case MessageKind::Question:
        icon = QMessageBox::Question;
        break;
    case MessageKind::Warning:
        icon = QMessageBox::Warning;
        break;
    case MessageKind::Information:
        icon = QMessageBox::Information;
        break;
    case MessageKind::Error:
        icon = QMessageBox::Critical;
        break;
    }
    // The flags pass through unchanged. The active window, if any, parents the box so it centres
    // on it.
    QMessageBox box(icon, title, text, QMessageBox::StandardButtons(buttons.toInt()), QApplication::activeWindow());
    if (defaultButton != MessageButton::NoButton)
        box.setDefaultButton(QMessageBox::StandardButton(unsigned(defaultButton)));
    // exec returns the pressed standard button, which the equal values turn back into a
    // MessageButton.
    return MessageButton(box.exec());
}

} // namespace sylvar::client
