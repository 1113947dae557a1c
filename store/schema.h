#pragma once
// Creating, recognising and upgrading the database file.

#include "store/dialect.h"
#include "store/sqlite.h"

#include <QStringList>

namespace sylvar::store {

// Marks a database file as one of this system's (SQLite's application_id).
constexpr int ApplicationId = 0x53594C56; // "SYLV"

// The dialect of the engine holding the database.
const Dialect& dialectOf(const Database& db);

// The schema version stored in the file; 0 for a file that holds no tables.
int schemaVersion(Database& db);
// Whether the file carries this system's application id.
bool isSylvarDatabase(Database& db);

// Opens the database at path, creating every table of the catalogue when the
// file is missing or empty and upgrading an older layout. Refuses a file of
// another application or of a newer version with DatabaseError. The names of
// the indexes the file's rows keep out (addMissingIndexes) go to leftOut.
Database openDatabase(const QString& path, QStringList* leftOut = nullptr);

// Brings a database of this system of an older version to the current one,
// step by step, each step in its own transaction, and adds the indexes of the
// catalogue it lacks. Returns the names of the indexes left out.
QStringList upgradeSchema(Database& db);

// Creates the indexes of the catalogue the file lacks (a file made before they
// were, a restored backup of one), each in its own transaction. A unique index
// that stored rows already break (two documents with one number) is left out
// and its name returned: stored values are never changed to make room for it,
// and the file opens as it did before. It is tried again at the next opening.
QStringList addMissingIndexes(Database& db);

// Creates every table and index of the catalogue in an empty database and
// stamps it with the application id and schema version, in one transaction.
void createSchema(Database& db);

// The settings every read-write connection to the file uses: write-ahead
// log and full sync, so that a committed batch survives a crash. Nothing on
// PostgreSQL, whose durability is the database server's configuration.
void configureConnection(Database& db);

} // namespace sylvar::store
