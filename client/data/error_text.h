#pragma once
// The Chinese text shown for an error: common platform texts are replaced, a
// range error is rewritten. The application's error handler and the forms'
// refused values show their errors through it.

#include <QString>

namespace sylvar::client {

QString TranslateErrorMessage(const QString& message);

} // namespace sylvar::client
