#pragma once
// Every message box of the client goes through one service, so that tests can
// script the answers and see what was shown. Windows call AppMessages(). The
// service is an interface of the data floor, which knows no widgets: the forms
// floor shows the boxes (DialogMessages), and the program installs them.

#include <QFlags>
#include <QList>
#include <QString>

namespace sylvar::client {

// The buttons a box offers. The values are the toolkit's standard buttons, so
// the dialog implementation passes them through unchanged.
enum class MessageButton : unsigned {
    NoButton = 0x00000000,
    Ok = 0x00000400,
    Yes = 0x00004000,
    No = 0x00010000,
    Abort = 0x00040000,
    Retry = 0x00080000,
    Ignore = 0x00100000,
    Cancel = 0x00400000,
};
Q_DECLARE_FLAGS(MessageButtons, MessageButton)

} // namespace sylvar::client

// At global scope, where it does not hide the toolkit's own operators.
Q_DECLARE_OPERATORS_FOR_FLAGS(sylvar::client::MessageButtons)

namespace sylvar::client {

enum class MessageKind { Question, Warning, Information, Error };

class Messages {
public:
    virtual ~Messages() = default;
    // A modal box with the kind's icon; the button the user chose.
    virtual MessageButton show(MessageKind kind, const QString& title, const QString& text,
                               MessageButtons buttons, MessageButton defaultButton) = 0;

    MessageButton question(const QString& title, const QString& text,
                           MessageButtons buttons = MessageButton::Yes | MessageButton::No,
                           MessageButton defaultButton = MessageButton::NoButton) {
        return show(MessageKind::Question, title, text, buttons, defaultButton);
    }
    MessageButton warning(const QString& title, const QString& text, MessageButtons buttons = MessageButton::Ok,
                          MessageButton defaultButton = MessageButton::NoButton) {
        return show(MessageKind::Warning, title, text, buttons, defaultButton);
    }
    MessageButton information(const QString& title, const QString& text, MessageButtons buttons = MessageButton::Ok,
                              MessageButton defaultButton = MessageButton::NoButton) {
        return show(MessageKind::Information, title, text, buttons, defaultButton);
    }
    MessageButton error(const QString& title, const QString& text, MessageButtons buttons = MessageButton::Ok,
                        MessageButton defaultButton = MessageButton::NoButton) {
        return show(MessageKind::Error, title, text, buttons, defaultButton);
    }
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

// The service in use. Until one is installed, boxes are written to the log and
// answered by their default button, or the refusing one (No, Cancel), so a
// program without windows never takes a destructive answer on its own.
Messages& AppMessages();
// Installs a service (nullptr: none); the caller keeps ownership.
void SetAppMessages(Messages* messages);

// Installs a scripted service for the length of a scope.
class ScopedScriptedMessages : public ScriptedMessages {
public:
    ScopedScriptedMessages() { SetAppMessages(this); }
    ~ScopedScriptedMessages() override { SetAppMessages(nullptr); }
};

} // namespace sylvar::client
