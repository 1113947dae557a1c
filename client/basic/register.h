#pragma once
// Puts the basic-data windows into the catalogue the main window opens by name.

namespace sylvar::client {

void RegisterBasicWindows();

} // namespace sylvar::client
