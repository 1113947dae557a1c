/*
 * Adds frmDq to the window catalogue, with a factory that builds a new TfrmDq under the given
 * parent.
 */
#include "client/basic/register.h"

#include "client/basic/dq.h"
#include "client/forms/windows.h"

namespace sylvar::client {

void RegisterBasicWindows() {
    RegisterWindow(QStringLiteral("frmDq"), [](QWidget* parent) -> QWidget* { return new TfrmDq(parent); });
}

} // namespace sylvar::client
