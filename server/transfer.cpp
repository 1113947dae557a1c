#include "server/transfer.h"

#include "store/catalogue.h"
#include "store/schema.h"

#include <sqlite3.h>

namespace sylvar::server {

namespace {

// Copies all of source into destination in one step.
void copyDatabase(sqlite3* destination, sqlite3* source) {
    sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main");
    if (!backup)
        throw store::DatabaseError(sqlite3_errcode(destination), QString::fromUtf8(sqlite3_errmsg(destination)));
    const int step = sqlite3_backup_step(backup, -1);
    const int finish = sqlite3_backup_finish(backup);
    if (step != SQLITE_DONE)
        throw store::DatabaseError(step, QString::fromUtf8(sqlite3_errstr(step)));
    if (finish != SQLITE_OK)
        throw store::DatabaseError(finish, QString::fromUtf8(sqlite3_errmsg(destination)));
}

} // namespace

void writeSnapshot(store::Database& live, const QString& path) {
    store::Database copy(path, store::Database::Mode::ReadWriteCreate);
    copyDatabase(copy.handle(), live.handle());
    // A backup file is one self-contained file: no write-ahead log beside it.
    copy.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
}

void restoreDatabase(store::Database& live, const QString& path) {
    store::Database file(path, store::Database::Mode::ReadOnly);
    bool ours = false;
    int version = 0;
    QString integrity;
    try {
        ours = store::isSylvarDatabase(file);
        version = store::schemaVersion(file);
        integrity = file.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    } catch (const store::DatabaseError&) {
        ours = false;
    }
    if (!ours || version < 1 || version > store::SchemaVersion)
        throw store::DatabaseError(SQLITE_NOTADB, QStringLiteral("the file is not a database of this system"));
    if (integrity != QStringLiteral("ok"))
        throw store::DatabaseError(SQLITE_CORRUPT, QStringLiteral("the file is damaged: ") + integrity);
    // The file replaced under the connection may hold another schema; its
    // kept statements go rather than wait to be found stale.
    live.clearStatementCache();
    copyDatabase(live.handle(), file.handle());
    // A backup of an older version is brought up to date, its missing indexes
    // added. A session's connection runs client SQL behind the authorizer,
    // which refuses reading the schema and creating tables and indexes, so the
    // upgrade takes a connection of its own.
    store::Database upgrade(live.path(), store::Database::Mode::ReadWrite);
    store::configureConnection(upgrade);
    store::upgradeSchema(upgrade);
}

} // namespace sylvar::server
