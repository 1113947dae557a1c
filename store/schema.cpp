#include "store/schema.h"

#include "store/catalogue.h"
#include "store/dialect.h"

#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <functional>

namespace sylvar::store {

namespace {

bool onPostgres(const Database& db) {
    return db.engine() == Engine::Postgres;
}

// Creates a table of the catalogue that an older layout lacks.
void addTable(Database& db, const char* name) {
    // The name must be in the catalogue, because the found table is dereferenced; createTable may
    // give several statements.
    for (const QString& sql : dialectOf(db).createTable(*findTable(QString::fromLatin1(name))))
        db.exec(sql);
}

// SQLite keeps the application id and the version in the file's header; a
// PostgreSQL database keeps them in a table of one row beside the catalogue's.
void setVersion(Database& db, int version) {
    if (onPostgres(db))
        db.exec(QStringLiteral("UPDATE sylvar_schema SET version = %1").arg(version));
    else
        db.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

bool hasVersionTable(Database& db) {
    // to_regclass gives NULL for a missing relation instead of raising an error, which would abort
    // an open transaction.
    return !db.scalar(QStringLiteral("SELECT to_regclass('sylvar_schema')")).isNull();
}

// Steps that bring a database of version i+1 to version i+2 (index i).
const QList<std::function<void(Database&)>>& migrations() {
    // upgradeSchema indexes this list by version − 1 for every version below SchemaVersion, so it
    // needs SchemaVersion − 1 steps, appended in order.
    static const QList<std::function<void(Database&)>> steps = {
        [](Database& db) { addTable(db, "AppUserOption"); }, // 1 -> 2: each user's own settings
    };
    return steps;
}

bool hasTables(Database& db) {
    const QString sql = onPostgres(db)
                            ? QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema()")
                            : QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'table'");
    return db.scalar(sql).toLongLong() > 0;
}

// PostgreSQL cuts names to 63 bytes.
QString storedIndexName(const Database& db, const QString& name) {
    // A longer catalogue name is therefore compared by the first 63 bytes of its UTF-8.
    return onPostgres(db) ? QString::fromUtf8(name.toUtf8().left(63)) : name;
}

} // namespace

const Dialect& dialectOf(const Database& db) {
    if (onPostgres(db))
        return postgresDialect();
    return sqliteDialect();
}

int schemaVersion(Database& db) {
    if (onPostgres(db))
        return hasVersionTable(db) ? db.scalar(QStringLiteral("SELECT max(version) FROM sylvar_schema")).toInt() : 0;
    return db.scalar(QStringLiteral("PRAGMA user_version")).toInt();
}

bool isSylvarDatabase(Database& db) {
    if (onPostgres(db))
        return hasVersionTable(db) &&
               db.scalar(QStringLiteral("SELECT max(application_id) FROM sylvar_schema")).toInt() == ApplicationId;
    return db.scalar(QStringLiteral("PRAGMA application_id")).toInt() == ApplicationId;
}

void configureConnection(Database& db) {
    if (onPostgres(db))
        return; // durability is the database server's: synchronous commit as it is configured
    db.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    db.exec(QStringLiteral("PRAGMA synchronous = FULL"));
    db.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
}

void createSchema(Database& db) {
    // Tables and stamp are made within one inTransaction call, so they commit together.
    inTransaction(db, [&] {
        if (onPostgres(db))
            db.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
        for (const Table& table : tables()) {
            for (const QString& sql : dialectOf(db).createTable(table))
                db.exec(sql);
        }
        if (onPostgres(db)) {
            db.exec(QStringLiteral("CREATE TABLE sylvar_schema (application_id integer NOT NULL, version integer NOT NULL)"));
            db.exec(QStringLiteral("INSERT INTO sylvar_schema VALUES (%1, %2)").arg(ApplicationId).arg(SchemaVersion));
        } else {
            db.exec(QStringLiteral("PRAGMA application_id = %1").arg(ApplicationId));
            db.exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion));
        }
    });
}

// Names are compared lowercased. Each missing index gets its own transaction, so one failure does
// not undo the indexes made before it.
QStringList addMissingIndexes(Database& db) {
    QSet<QString> present;
    {
        Statement st(db, onPostgres(db)
                             ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()")
                             : QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'index'"));
        while (st.step())
            present.insert(st.value(0).toString().toLower());
    }
    QStringList leftOut;
    for (const Table& table : tables()) {
        for (const Index& index : table.indexes) {
            const QString name = dialectOf(db).indexName(table, index);
            if (present.contains(storedIndexName(db, name).toLower()))
                continue;
            try {
                inTransaction(db, [&] { db.exec(dialectOf(db).createIndex(table, index, true)); });
            } catch (const DatabaseError& e) {
                // A unique index over rows that already repeat a key fails with an extended
                // constraint code whose low byte is SQLITE_CONSTRAINT, e.g. 2067 & 0xff = 19. Such
                // an index is skipped and its name is returned.
                if (!index.unique || (e.code() & 0xff) != SQLITE_CONSTRAINT)
                    throw;
                leftOut.append(name);
            }
        }
    }
    return leftOut;
}

QStringList upgradeSchema(Database& db) {
    int version = schemaVersion(db);
    // Each pass runs one step and stamps the next version in the same transaction: version 1 runs
    // migrations()[0] and becomes 2, so a failed step keeps the old version. Version 0 never
    // enters the loop.
    while (version >= 1 && version < SchemaVersion) {
        const int step = version; // migrations()[k] upgrades version k+1 to k+2
        inTransaction(db, [&] {
            migrations().at(step - 1)(db);
            setVersion(db, version + 1);
        });
        ++version;
    }
    return addMissingIndexes(db);
}

Database openDatabase(const QString& path, QStringList* leftOut) {
    // A PostgreSQL database is made by its administrator; only a file is created here.
    Database db(path, Database::Mode::ReadWriteCreate);
    configureConnection(db);
    if (!hasTables(db)) {
        createSchema(db);
        return db;
    }
    // This is checked before the version, so another program's database is reported as foreign
    // rather than unversioned.
    if (!isSylvarDatabase(db))
        throw DatabaseError(SQLITE_NOTADB, QStringLiteral("not a database of this system: %1").arg(displayLocation(path)));
    const int version = schemaVersion(db);
    if (version < 1)
        throw DatabaseError(SQLITE_NOTADB,
                            QStringLiteral("database without a schema version: %1").arg(displayLocation(path)));
    if (version > SchemaVersion)
        throw DatabaseError(SQLITE_NOTADB,
                            QStringLiteral("database version %1 is newer than this program's %2: %3")
                                .arg(version)
                                .arg(SchemaVersion)
                                .arg(displayLocation(path)));
    const QStringList missing = upgradeSchema(db);
    if (leftOut)
        *leftOut = missing;
    return db;
}

} // namespace sylvar::store
