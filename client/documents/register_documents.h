#pragma once

namespace sylvar::client {

// Registers the document windows and lists the main window opens by name, and
// the viewers report rows open documents through (dispatcher.h).
void RegisterDocumentWindows();

} // namespace sylvar::client
