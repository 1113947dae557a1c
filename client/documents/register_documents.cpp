#include "client/documents/register_documents.h"

#include "client/documents/transfer.h"
#include "client/forms/windows.h"

namespace sylvar::client {

void RegisterDocumentWindows() {
    RegisterWindow(QStringLiteral("frmYhckqk"), [](QWidget* parent) -> QWidget* { return new TfrmYhckqk(parent); });
}

} // namespace sylvar::client
