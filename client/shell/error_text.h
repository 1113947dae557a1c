#pragma once
// The Chinese text shown for an error that reaches the application's error
// handler: common platform texts are replaced, a range error is rewritten.

#include <QString>

namespace sylvar::client {

QString TranslateErrorMessage(const QString& message);

} // namespace sylvar::client
