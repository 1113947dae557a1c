/*
 * Holds the fallback service that answers boxes when none is installed, the answering rule of the
 * scripted test service, and the slot AppMessages reads. Both implementations use onlyButton, so a
 * box offering one button is answered without a script. installed stays null until SetAppMessages
 * is called, and until then AppMessages returns a function-local UnattendedMessages.
 */
#include "client/data/messages.h"

#include <QtGlobal>

#include <stdexcept>

namespace sylvar::client {

namespace {

// The one button of a box that offers a single one, else NoButton.
MessageButton onlyButton(MessageButtons buttons) {
    // A set equals a single bit only when it offers exactly that button. For example, Ok|Cancel
    // matches no bit and gives NoButton, as does an empty set.
    for (int bit = 0; bit < 32; ++bit) {
        const auto b = MessageButton(1u << bit);
        if (buttons == MessageButtons(b))
            return b;
    }
    return MessageButton::NoButton;
}

// Without windows: the box goes to the log and takes the answer that changes
// nothing.
class UnattendedMessages : public Messages {
public:
    MessageButton show(MessageKind, const QString& title, const QString& text, MessageButtons buttons,
                       MessageButton defaultButton) override {
        qWarning("%s: %s", qUtf8Printable(title), qUtf8Printable(text));
        // The default button wins first, then a lone button, then the first refusing button in the
        // order Cancel, No, Abort. For example, Yes|No with no default gives No.
        if (defaultButton != MessageButton::NoButton)
            return defaultButton;
        if (const MessageButton only = onlyButton(buttons); only != MessageButton::NoButton)
            return only;
        for (MessageButton refusing : {MessageButton::Cancel, MessageButton::No, MessageButton::Abort})
            if (buttons.testFlag(refusing))
                return refusing;
        return MessageButton::NoButton;
    }
};

Messages* installed = nullptr;

} // namespace

MessageButton ScriptedMessages::show(MessageKind kind, const QString& title, const QString& text,
                                     MessageButtons buttons, MessageButton defaultButton) {
    shown.append(Shown{kind, title, text, buttons, defaultButton});
    // Answers are taken in queue order and are not matched against the buttons offered.
    if (!answers.isEmpty())
        return answers.takeFirst();
    if (const MessageButton only = onlyButton(buttons); only != MessageButton::NoButton)
        return only;
    throw std::logic_error(("no scripted answer for: " + title + " / " + text).toStdString());
}

Messages& AppMessages() {
    static UnattendedMessages unattended;
    // The installed pointer is not owned, so it must be reset before its object dies;
    // ScopedScriptedMessages does this in its destructor.
    return installed ? *installed : unattended;
}

void SetAppMessages(Messages* messages) {
    installed = messages;
}

} // namespace sylvar::client
