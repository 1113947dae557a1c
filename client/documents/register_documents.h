#pragma once

namespace sylvar::client {

// Registers the document windows and lists the main window opens by name.
void RegisterDocumentWindows();

} // namespace sylvar::client
