#include "server/transfer.h"

#include "server/connection.h"
#include "store/catalogue.h"
#include "store/schema.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace sylvar::server {

namespace {

// Copies all of source into destination in one step (SQLite to SQLite).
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

bool onPostgres(const store::Database& db) {
    return db.engine() == store::Engine::Postgres;
}

// Reads source in one snapshot while fn runs.
template <typename Fn>
void inSnapshot(store::Database& source, Fn&& fn) {
    source.exec(onPostgres(source) ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                                   : QStringLiteral("BEGIN"));
    try {
        fn();
        source.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        source.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

// Replaces the rows of every catalogue table of destination (inside its
// transaction) with those of source, value for value.
void copyRows(store::Database& source, store::Database& destination) {
    const store::Dialect& from = store::dialectOf(source);
    const store::Dialect& to = store::dialectOf(destination);
    for (const store::Table& table : store::tables()) {
        QStringList read, write, marks;
        for (const store::Column& c : table.columns) {
            read.append(from.quoteIdentifier(c.name));
            write.append(to.quoteIdentifier(c.name));
            marks.append(QStringLiteral("?"));
        }
        destination.exec(QStringLiteral("DELETE FROM %1").arg(to.quoteIdentifier(table.name)));
        store::Statement rows(source, QStringLiteral("SELECT %1 FROM %2").arg(read.join(u','), from.quoteIdentifier(table.name)));
        store::Statement insert(destination, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                 .arg(to.quoteIdentifier(table.name), write.join(u','), marks.join(u',')));
        while (rows.step()) {
            insert.reset();
            for (int i = 0; i < read.size(); ++i)
                insert.bind(i + 1, rows.value(i));
            insert.step();
        }
    }
}

// Checks a file offered as a company and returns why it is refused, or nothing.
void checkCompanyFile(const QString& path) {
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
}

// Copies a checked company file into a PostgreSQL database under its write
// lock; an older file is brought up to date in a copy of its own first.
void loadFileInto(store::Database& live, const QString& path) {
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("company.db"));
    if (!scratch.isValid() || !QFile::copy(path, copy))
        throw store::DatabaseError(SQLITE_CANTOPEN, QStringLiteral("cannot copy the file to a temporary folder"));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    store::Database file(copy, store::Database::Mode::ReadWrite);
    store::upgradeSchema(file);
    live.clearStatementCache();
    inSnapshot(file, [&] { store::inTransaction(live, [&] { copyRows(file, live); }); });
}

} // namespace

void writeSnapshot(store::Database& live, const QString& path) {
    store::Database copy(path, store::Database::Mode::ReadWriteCreate);
    if (onPostgres(live)) {
        store::createSchema(copy);
        inSnapshot(live, [&] { store::inTransaction(copy, [&] { copyRows(live, copy); }); });
    } else {
        copyDatabase(copy.handle(), live.handle());
    }
    // A backup file is one self-contained file: no write-ahead log beside it.
    copy.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
}

void restoreDatabase(store::Database& live, const QString& path) {
    checkCompanyFile(path);
    if (onPostgres(live)) {
        loadFileInto(live, path);
        return;
    }
    store::Database file(path, store::Database::Mode::ReadOnly);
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

void copyCompany(const QString& source, const QString& destination) {
    if (source == destination)
        throw store::DatabaseError(SQLITE_MISUSE, QStringLiteral("the source and the destination are the same"));
    if (store::isPostgresAddress(destination)) {
        store::Database target = store::openDatabase(destination);
        for (const store::Table& table : store::tables()) {
            if (target.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(store::dialectOf(target).quoteIdentifier(table.name)))
                    .toLongLong() > 0)
                throw store::DatabaseError(SQLITE_MISUSE,
                                           QStringLiteral("%1 already holds a company (table %2 has rows); "
                                                          "copy into an empty database")
                                               .arg(store::displayLocation(destination), table.name));
        }
        installFunctions(target);
        if (store::isPostgresAddress(source)) {
            store::Database from = store::openDatabase(source);
            inSnapshot(from, [&] { store::inTransaction(target, [&] { copyRows(from, target); }); });
        } else {
            checkCompanyFile(source);
            loadFileInto(target, source);
        }
        // The planner's statistics now, not whenever autovacuum comes by: the
        // first reports on the copy would otherwise be planned blind.
        target.exec(QStringLiteral("ANALYZE"));
        return;
    }
    if (QFileInfo::exists(destination))
        throw store::DatabaseError(SQLITE_CANTOPEN,
                                   QStringLiteral("%1 exists already; copy into a new file").arg(destination));
    if (store::isPostgresAddress(source)) {
        store::Database from = store::openDatabase(source);
        writeSnapshot(from, destination);
    } else {
        checkCompanyFile(source);
        store::Database from(source, store::Database::Mode::ReadOnly);
        writeSnapshot(from, destination);
    }
}

} // namespace sylvar::server
