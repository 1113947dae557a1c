#include "client/data/messages.h"

#include <QApplication>

#include <stdexcept>

namespace sylvar::client {

namespace {
Messages* installed = nullptr;
} // namespace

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
    QMessageBox box(icon, title, text, buttons, QApplication::activeWindow());
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return MessageButton(box.exec());
}

MessageButton ScriptedMessages::show(MessageKind kind, const QString& title, const QString& text,
                                     MessageButtons buttons, MessageButton defaultButton) {
    shown.append(Shown{kind, title, text, buttons, defaultButton});
    if (!answers.isEmpty())
        return answers.takeFirst();
    // A box with one button has only one answer.
    for (int bit = 0; bit < 32; ++bit) {
        const auto b = MessageButton(1u << bit);
        if (buttons.testFlag(b) && buttons == MessageButtons(b))
            return b;
    }
    throw std::logic_error(("no scripted answer for: " + title + " / " + text).toStdString());
}

Messages& AppMessages() {
    static DialogMessages dialogs;
    return installed ? *installed : dialogs;
}

void SetAppMessages(Messages* messages) {
    installed = messages;
}

} // namespace sylvar::client
