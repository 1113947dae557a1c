/*
 * The text is upper-cased once, so letter case in either keyword never changes the outcome.
 */
#include "server/sql/guard.h"

namespace sylvar::sql {

bool commandGuardRefuses(const QString& command) {
    const QString upper = command.toUpper();
    return upper.left(6) == QLatin1String("UPDATE") && !upper.contains(QLatin1String("SET"));
}

} // namespace sylvar::sql
