#pragma once
// The message service as real boxes. The program installs it at start-up.

#include "client/data/messages.h"

namespace sylvar::client {

// Modal boxes with the kind's icon, parented to the active window.
class DialogMessages : public Messages {
public:
    MessageButton show(MessageKind kind, const QString& title, const QString& text, MessageButtons buttons,
                       MessageButton defaultButton) override;
};

} // namespace sylvar::client
