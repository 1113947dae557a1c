#pragma once
// Backup and restore of the live database while other sessions work on it,
// and copies between engines. A backup is always one portable SQLite file,
// whichever engine holds the live database: on SQLite a consistent snapshot
// taken with the engine's online backup, on PostgreSQL the rows of every
// table read in one snapshot. A restore checks the file first and then
// replaces the database's content in one step under the write lock.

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

// Copies the company at source (a file or a postgresql:// address) to
// destination: a new file, or a PostgreSQL database that holds none of this
// system's rows yet. Refuses anything else, leaving the destination as it was.
void copyCompany(const QString& source, const QString& destination);

} // namespace sylvar::server
