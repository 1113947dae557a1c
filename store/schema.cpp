#include "store/schema.h"

#include "store/catalogue.h"
#include "store/dialect.h"

#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <functional>

namespace sylvar::store {

namespace {

// Creates a table of the catalogue that an older layout lacks.
void addTable(Database& db, const char* name) {
    for (const QString& sql : sqliteDialect().createTable(*findTable(QString::fromLatin1(name))))
        db.exec(sql);
}

// Steps that bring a database of version i+1 to version i+2 (index i).
const QList<std::function<void(Database&)>>& migrations() {
    static const QList<std::function<void(Database&)>> steps = {
        [](Database& db) { addTable(db, "AppUserOption"); }, // 1 -> 2: each user's own settings
    };
    return steps;
}

bool hasTables(Database& db) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'table'")).toLongLong() > 0;
}

} // namespace

int schemaVersion(Database& db) {
    return db.scalar(QStringLiteral("PRAGMA user_version")).toInt();
}

bool isSylvarDatabase(Database& db) {
    return db.scalar(QStringLiteral("PRAGMA application_id")).toInt() == ApplicationId;
}

void configureConnection(Database& db) {
    db.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    db.exec(QStringLiteral("PRAGMA synchronous = FULL"));
    db.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
}

void createSchema(Database& db) {
    inTransaction(db, [&] {
        for (const Table& table : tables()) {
            for (const QString& sql : sqliteDialect().createTable(table))
                db.exec(sql);
        }
        db.exec(QStringLiteral("PRAGMA application_id = %1").arg(ApplicationId));
        db.exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion));
    });
}

QStringList addMissingIndexes(Database& db) {
    QSet<QString> present;
    {
        Statement st(db, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'index'"));
        while (st.step())
            present.insert(st.value(0).toString().toLower());
    }
    QStringList leftOut;
    for (const Table& table : tables()) {
        for (const Index& index : table.indexes) {
            const QString name = sqliteDialect().indexName(table, index);
            if (present.contains(name.toLower()))
                continue;
            try {
                inTransaction(db, [&] { db.exec(sqliteDialect().createIndex(table, index, true)); });
            } catch (const DatabaseError& e) {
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
    while (version >= 1 && version < SchemaVersion) {
        const int step = version; // migrations()[k] upgrades version k+1 to k+2
        inTransaction(db, [&] {
            migrations().at(step - 1)(db);
            db.exec(QStringLiteral("PRAGMA user_version = %1").arg(version + 1));
        });
        ++version;
    }
    return addMissingIndexes(db);
}

Database openDatabase(const QString& path, QStringList* leftOut) {
    Database db(path, Database::Mode::ReadWriteCreate);
    configureConnection(db);
    if (!hasTables(db)) {
        createSchema(db);
        return db;
    }
    if (!isSylvarDatabase(db))
        throw DatabaseError(SQLITE_NOTADB, QStringLiteral("not a database of this system: %1").arg(path));
    const int version = schemaVersion(db);
    if (version < 1)
        throw DatabaseError(SQLITE_NOTADB, QStringLiteral("database without a schema version: %1").arg(path));
    if (version > SchemaVersion)
        throw DatabaseError(SQLITE_NOTADB,
                            QStringLiteral("database version %1 is newer than this program's %2: %3")
                                .arg(version)
                                .arg(SchemaVersion)
                                .arg(path));
    const QStringList missing = upgradeSchema(db);
    if (leftOut)
        *leftOut = missing;
    return db;
}

} // namespace sylvar::store
