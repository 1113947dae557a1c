/*
 * Shows the wait cursor while the object lives; nested overrides stack and unwind.
 */
#include "client/forms/waitcursor.h"

#include <QApplication>

namespace sylvar::client {

WaitCursor::WaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    QApplication::restoreOverrideCursor();
}

} // namespace sylvar::client
