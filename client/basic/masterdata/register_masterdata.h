#pragma once
// Puts the master-data windows of the 资料 menu into the window catalogue.

namespace sylvar::client {

void RegisterMasterDataWindows();

} // namespace sylvar::client
