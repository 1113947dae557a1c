/*
 * Builds the exception's text, appending the one-based position, so position 4 reads "at character
 * 5".
 */
#include "server/sql/error.h"

namespace sylvar::sql {

SqlError::SqlError(const QString& message, int position)
    : std::runtime_error(
          (position >= 0 ? QStringLiteral("%1 (at character %2)").arg(message).arg(position + 1) : message)
              .toStdString()),
      message_(message),
      position_(position) {}

} // namespace sylvar::sql
