#pragma once
// Every message box of the client goes through one service, so that tests can
// script the answers and see what was shown. Windows call AppMessages().

#include <QList>
#include <QMessageBox>
#include <QString>

#include <memory>

namespace sylvar::client {

using MessageButton = QMessageBox::StandardButton;
using MessageButtons = QMessageBox::StandardButtons;

enum class MessageKind { Question, Warning, Information, Error };

class Messages {
public:
    virtual ~Messages() = default;
    // A modal box with the kind's icon; the button the user chose.
    virtual MessageButton show(MessageKind kind, const QString& title, const QString& text,
                               MessageButtons buttons, MessageButton defaultButton) = 0;

    MessageButton question(const QString& title, const QString& text,
                           MessageButtons buttons = QMessageBox::Yes | QMessageBox::No,
                           MessageButton defaultButton = QMessageBox::NoButton) {
        return show(MessageKind::Question, title, text, buttons, defaultButton);
    }
    MessageButton warning(const QString& title, const QString& text, MessageButtons buttons = QMessageBox::Ok,
                          MessageButton defaultButton = QMessageBox::NoButton) {
        return show(MessageKind::Warning, title, text, buttons, defaultButton);
    }
    MessageButton information(const QString& title, const QString& text, MessageButtons buttons = QMessageBox::Ok,
                              MessageButton defaultButton = QMessageBox::NoButton) {
        return show(MessageKind::Information, title, text, buttons, defaultButton);
    }
    MessageButton error(const QString& title, const QString& text, MessageButtons buttons = QMessageBox::Ok,
                        MessageButton defaultButton = QMessageBox::NoButton) {
        return show(MessageKind::Error, title, text, buttons, defaultButton);
    }
};

// The real boxes, parented to the active window.
class DialogMessages : public Messages {
public:
    MessageButton show(MessageKind kind, const QString& title, const QString& text, MessageButtons buttons,
                       MessageButton defaultButton) override;
};

// For tests: records every box and answers from a queue. A box with a single
// button needs no scripted answer; a question nobody scripted raises
// std::logic_error, so an unexpected question fails the test.
class ScriptedMessages : public Messages {
public:
    struct Shown {
        MessageKind kind;
        QString title;
        QString text;
        MessageButtons buttons;
        MessageButton defaultButton;
    };

    MessageButton show(MessageKind kind, const QString& title, const QString& text, MessageButtons buttons,
                       MessageButton defaultButton) override;

    void answer(MessageButton button) { answers.append(button); }

    QList<MessageButton> answers;
    QList<Shown> shown;
};

// The service in use; DialogMessages until another is installed.
Messages& AppMessages();
// Installs a service (nullptr: back to the dialogs); the caller keeps ownership.
void SetAppMessages(Messages* messages);

// Installs a scripted service for the length of a scope.
class ScopedScriptedMessages : public ScriptedMessages {
public:
    ScopedScriptedMessages() { SetAppMessages(this); }
    ~ScopedScriptedMessages() override { SetAppMessages(nullptr); }
};

} // namespace sylvar::client
