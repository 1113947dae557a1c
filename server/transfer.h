#pragma once
// Backup and restore of the live database while other sessions work on it:
// a backup is a consistent snapshot taken with the engine's online backup; a
// restore checks the file first and then replaces the database's content in
// one step under the write lock.

#include "store/sqlite.h"

#include <QString>

namespace sylvar::server {

// Writes a consistent copy of the live database to the file at path.
void writeSnapshot(store::Database& live, const QString& path);

// Refuses a file that is not a database of this system (application id,
// schema version, integrity) with DatabaseError; otherwise copies it into the
// live database in one step: other sessions see the old or the new content,
// never a mixture, and a copy that breaks off leaves the old content whole.
void restoreDatabase(store::Database& live, const QString& path);

} // namespace sylvar::server
