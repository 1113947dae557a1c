/*
 * Chooses the translator engine by database engine and does each engine's setup: SQLite
 * connections get per-connection registration, PostgreSQL gets its functions created in the
 * database.
 */
#include "server/connection.h"

#include "server/sql/postgres_engine.h"
#include "server/sql/translator.h"

namespace sylvar::server {

const sql::Engine& engineOf(const store::Database& db) {
    return db.engine() == store::Engine::Postgres ? sql::postgresEngine() : sql::sqliteEngine();
}

void prepareConnection(store::Database& db, sql::ConnectionAccess access) {
    if (db.engine() == store::Engine::Sqlite)
        sql::prepareConnection(db.handle(), access);
}

void installFunctions(store::Database& db) {
    if (db.engine() != store::Engine::Postgres)
        return;
    // All function definitions are run inside one store transaction.
    store::inTransaction(db, [&] {
        for (const QString& definition : sql::postgresFunctionDefinitions())
            db.exec(definition);
    });
}

PasswordAccess::PasswordAccess(store::Database& db) {
    // Only SQLite holds a password access grant for this object's lifetime; on PostgreSQL it holds
    // nothing.
    if (db.engine() == store::Engine::Sqlite)
        sqlite_.emplace(db.handle());
}

} // namespace sylvar::server
