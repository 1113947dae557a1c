#pragma once
// What a connection of the server needs on its engine: the translator's
// engine, the run-time functions, and on SQLite the authorizer. On
// PostgreSQL the run-time functions live in the database (installed when the
// server starts), and a read-only connection is one by its own setting.

#include "server/sql/engine.h"
#include "server/sql/sqlite_engine.h"
#include "store/sqlite.h"

#include <optional>

namespace sylvar::server {

const sql::Engine& engineOf(const store::Database& db);

// Readies a connection that runs client SQL (functions, authorizer).
void prepareConnection(store::Database& db, sql::ConnectionAccess access);

// Creates or replaces the functions translated SQL calls, in a PostgreSQL
// database; nothing on SQLite, where each connection registers them.
void installFunctions(store::Database& db);

// While it exists, the server's own sign-in and password change may read and
// write password hashes on a SQLite connection (sql::PasswordAccess). On
// PostgreSQL the translator keeps client SQL from them.
class PasswordAccess {
public:
    explicit PasswordAccess(store::Database& db);

private:
    std::optional<sql::PasswordAccess> sqlite_;
};

} // namespace sylvar::server
