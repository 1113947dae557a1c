#pragma once
// The command guard that every command passes before it reaches the database,
// applied to the text exactly as it was received (before translation).

#include <QString>

namespace sylvar::sql {

// True when the command must not run: its upper-case form begins with
// "UPDATE" and contains "SET" nowhere. The server logs a refused command as
// "Not Execute: " + the text and does not run it.
bool commandGuardRefuses(const QString& command);

} // namespace sylvar::sql
