/*
 * Implements the connection and statement types over the SQLite C API, and hands every call to a
 * pg::Connection or pg::Cursor instead when the location is a PostgreSQL address; which engine is
 * in use is decided by whether pg_ is set. Finished SQLite statements go back through giveBack
 * into a per-connection StatementCache keyed by their UTF-8 text. Statement's constructor and exec
 * take them out again with takeCached, so a text is prepared again only after its statement has
 * been evicted or finalized. A Statement remembers the sqlite3 handle it was prepared on, and
 * close and clearStatementCache finalize kept statements before the handle goes. Engine failures
 * surface as DatabaseError carrying the engine's code and text.
 */
#include "store/sqlite.h"

#include "store/postgres.h"

#include <QDate>

#include <QHash>

#include <sqlite3.h>

#include <list>
#include <utility>

namespace sylvar::store {

namespace {

// Prefers the connection's own message for its last failed call; with no connection, only the
// generic text of the result code is available. Being noreturn lets callers such as
// Statement::step end on it without a return.
[[noreturn]] void fail(sqlite3* db, int rc) {
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw DatabaseError(rc, QString::fromUtf8(message));
}

// Whether nothing but blanks and semicolons is left of a text.
bool onlyBlanks(const char* from, const char* end) {
    // Semicolons count as blanks, so a trailing ';' or empty statements after the first are not
    // taken for a second statement by exec.
    for (; from < end; ++from) {
        if (*from != ';' && *from != ' ' && *from != '\t' && *from != '\n' && *from != '\r')
            return false;
    }
    return true;
}

} // namespace

// Statements that are done, by text, most recently used first. A text has at
// most one kept statement: a second one given back at the same time is
// finalized, so that only texts in use at once cost a preparation.
struct StatementCache {
    // One kept statement together with the exact bytes of the text it was prepared from, which is
    // its key.
    struct Entry {
        QByteArray text;
        sqlite3_stmt* stmt = nullptr;
    };
    // The front holds the statement given back most recently, and giveBack evicts from the back.
    std::list<Entry> entries;
    // Points into entries so takeCached can unlink an entry without a search; this relies on
    // std::list iterators staying valid while other entries are added or removed.
    QHash<QByteArray, std::list<Entry>::iterator> byText;

    // The destructor clears too, so a cache that is dropped finalizes whatever it still holds.
    ~StatementCache() { clear(); }
    void clear() {
        for (Entry& e : entries)
            sqlite3_finalize(e.stmt);
        entries.clear();
        byText.clear();
    }
};

DatabaseError::DatabaseError(int code, const QString& message)
    : std::runtime_error(message.toStdString()), code_(code) {}

Database::Database() = default;

// An address leaves db_ null and sets pg_ instead. SQLITE_OPEN_FULLMUTEX opens the connection in
// SQLite's serialized threading mode.
Database::Database(const QString& path, Mode mode) : path_(path) {
    if (pg::isAddress(path)) {
        pg_ = std::make_unique<pg::Connection>(path, mode == Mode::ReadOnly);
        return;
    }
    int flags = SQLITE_OPEN_FULLMUTEX;
    switch (mode) {
    case Mode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Mode::ReadWriteCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    }
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite may hand back a handle even when opening fails. Its message is read before the
        // handle is closed, because closing frees it, and the path is added for context.
        const QString message = QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw DatabaseError(rc, message + QStringLiteral(": ") + path);
    }
    // With extended codes on, DatabaseError::code carries the detailed code, such as the kind of
    // constraint that failed, rather than only the primary class.
    sqlite3_extended_result_codes(db_, 1);
    // Waits up to 10000 ms for another connection's lock before a call fails with SQLITE_BUSY;
    // this covers BEGIN IMMEDIATE in begin.
    sqlite3_busy_timeout(db_, 10000);
}

Database::~Database() {
    close();
}

// Leaves other with a null handle, no pg connection and no cache, so its destructor's close does
// nothing.
Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), pg_(std::move(other.pg_)), path_(std::move(other.path_)),
      cache_(std::move(other.cache_)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        // This connection is closed first so its kept statements are finalized while their handle
        // still exists. The self-check stops a self-move from closing the only connection.
        close();
        db_ = std::exchange(other.db_, nullptr);
        pg_ = std::move(other.pg_);
        path_ = std::move(other.path_);
        cache_ = std::move(other.cache_);
    }
    return *this;
}

void Database::close() {
    // Kept statements would hold the connection open past sqlite3_close_v2.
    clearStatementCache();
    pg_.reset();
    // A second call finds db_ null and pg_ empty and does nothing.
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void Database::clearStatementCache() {
    if (pg_)
        pg_->clearCache();
    if (cache_)
        cache_->clear();
}

int Database::cachedStatementCount() const {
    if (pg_)
        return pg_->cachedCount();
    // Returns 0 until the first statement is given back, because the cache is created lazily;
    // otherwise the count is at most kCachedStatements.
    return cache_ ? int(cache_->entries.size()) : 0;
}

// Removing the entry gives the statement to its caller alone while it is in use. A second
// Statement of the same text meanwhile finds nothing and prepares its own, which is how a text
// keeps at most one kept statement.
sqlite3_stmt* Database::takeCached(const QByteArray& text) {
    if (!cache_)
        return nullptr;
    const auto found = cache_->byText.find(text);
    if (found == cache_->byText.end())
        return nullptr;
    sqlite3_stmt* stmt = found.value()->stmt;
    cache_->entries.erase(found.value());
    cache_->byText.erase(found);
    return stmt;
}

void Database::giveBack(const QByteArray& text, sqlite3_stmt* stmt) {
    // A statement of another connection, or one handed back after close, is finalized instead of
    // being kept.
    if (!db_ || sqlite3_db_handle(stmt) != db_) {
        sqlite3_finalize(stmt);
        return;
    }
    // Reset and cleared so that the next user starts with no row pending and every parameter
    // unbound.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (!cache_)
        cache_ = std::make_unique<StatementCache>();
    // Example: two Statements of one text are in use at once; the first one handed back is kept
    // and the second is finalized here.
    if (cache_->byText.contains(text)) {
        sqlite3_finalize(stmt);
        return;
    }
    cache_->entries.push_front(StatementCache::Entry{text, stmt});
    cache_->byText.insert(text, cache_->entries.begin());
    // Evicts from the back, the statements given back longest ago, until at most kCachedStatements
    // (256) remain.
    while (cache_->entries.size() > size_t(kCachedStatements)) {
        cache_->byText.remove(cache_->entries.back().text);
        sqlite3_finalize(cache_->entries.back().stmt);
        cache_->entries.pop_back();
    }
}

// Runs a text to completion and discards any rows. When a second statement follows the first, the
// prepared one is dropped and sqlite3_exec runs the whole text, which is never cached.
void Database::exec(const QString& sql) {
    const QByteArray text = sql.toUtf8();
    if (pg_) {
        pg_->exec(text);
        return;
    }
    sqlite3_stmt* stmt = takeCached(text);
    if (!stmt) {
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt, &tail);
        if (rc != SQLITE_OK)
            fail(db_, rc);
        if (!stmt || !onlyBlanks(tail, text.constData() + text.size())) {
            // Several statements (a schema script) run once as a whole.
            sqlite3_finalize(stmt);
            char* error = nullptr;
            // The error text is allocated by SQLite and is freed here after it has been copied
            // into the message.
            const int all = sqlite3_exec(db_, text.constData(), nullptr, nullptr, &error);
            if (all != SQLITE_OK) {
                const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(all));
                sqlite3_free(error);
                throw DatabaseError(all, message);
            }
            return;
        }
    }
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
        // The message is read before giveBack resets the statement, so it still describes the
        // failed step; the statement is kept even after a failure.
        const DatabaseError error(rc, QString::fromUtf8(sqlite3_errmsg(db_)));
        giveBack(text, stmt);
        throw error;
    }
    giveBack(text, stmt);
}

QVariant Database::scalar(const QString& sql) {
    Statement st(*this, sql);
    // Only the first row is read; the Statement's destructor hands the statement back reset, even
    // when rows are left unread.
    return st.step() ? st.value(0) : QVariant();
}

qint64 Database::changes() const {
    return pg_ ? pg_->changes : sqlite3_changes64(db_);
}

// The advisory lock every writer of a PostgreSQL database takes ("SYLV").
constexpr qint64 kWriteLock = 0x53594C56;

// pg_advisory_xact_lock is held until the transaction ends, so the COMMIT or ROLLBACK sent through
// exec releases it with no separate unlock.
void Database::begin() {
    if (pg_)
        pg_->exec("BEGIN; SELECT pg_advisory_xact_lock(" + QByteArray::number(kWriteLock) + ")");
    else
        exec(QStringLiteral("BEGIN IMMEDIATE"));
}

void Database::commit() {
    exec(QStringLiteral("COMMIT"));
}

void Database::rollback() {
    exec(QStringLiteral("ROLLBACK"));
}

bool Database::inTransaction() const {
    if (pg_)
        return pg_->inTransaction();
    // sqlite3_get_autocommit returns 0 exactly while a transaction is open; a closed connection
    // reports that no transaction is open.
    return db_ && !sqlite3_get_autocommit(db_);
}

bool isPostgresAddress(const QString& location) {
    return pg::isAddress(location);
}

QString displayLocation(const QString& location) {
    return pg::isAddress(location) ? pg::displayAddress(location) : location;
}

// handle_ is captured at construction so the destructor can tell whether the connection was closed
// or replaced in the meantime.
Statement::Statement(Database& db, const QString& sql) : db_(db), handle_(db.handle()), text_(sql.toUtf8()) {
    if (db.pg_) {
        cursor_ = std::make_unique<pg::Cursor>(*db.pg_, text_);
        return;
    }
    stmt_ = db.takeCached(text_);
    if (stmt_)
        return;
    const char* tail = nullptr;
    // Only the first statement of the text is prepared; unlike in exec, any text after it is
    // ignored.
    const int rc = sqlite3_prepare_v2(handle_, text_.constData(), int(text_.size()), &stmt_, &tail);
    if (rc != SQLITE_OK)
        fail(handle_, rc);
    // Text holding only blanks or comments prepares to a null statement. It is refused here so
    // that no later call ever sees a null stmt_.
    if (!stmt_)
        throw DatabaseError(SQLITE_MISUSE, QStringLiteral("empty statement"));
}

Statement::~Statement() {
    if (cursor_)
        return;
    // A connection closed or replaced meanwhile gets nothing back.
    if (db_.handle() == handle_)
        db_.giveBack(text_, stmt_);
    else
        sqlite3_finalize(stmt_);
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because text and bytes are locals
// that end with their case. ULongLong is not listed, so it binds as text through the default
// branch.
void Statement::bind(int index, const QVariant& value) {
    if (cursor_)
        return cursor_->bind(index, value);
    int rc = SQLITE_OK;
    // An invalid QVariant and a null one of any type both bind SQL NULL.
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(stmt_, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(stmt_, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(stmt_, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt_, index, value.toDouble());
            break;
        case QMetaType::QDate: {
            const QByteArray text = value.toDate().toString(Qt::ISODate).toUtf8();
            rc = sqlite3_bind_text(stmt_, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob(stmt_, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text(stmt_, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        fail(db_.handle(), rc);
}

bool Statement::step() {
    if (cursor_)
        return cursor_->step();
    // Any result other than a row or done throws, carrying the connection's code and message.
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(db_.handle(), rc);
}

void Statement::reset() {
    if (cursor_)
        return cursor_->reset();
    sqlite3_reset(stmt_);
    // The bindings are cleared as well, so every parameter has to be bound again before the next
    // step.
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const {
    if (cursor_)
        return cursor_->columnCount();
    return sqlite3_column_count(stmt_);
}

QString Statement::columnName(int column) const {
    if (cursor_)
        return cursor_->columnName(column);
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

QVariant Statement::value(int column) const {
    if (cursor_)
        return cursor_->value(column);
    // The value stored in this row decides the QVariant's type, whatever the column's declared
    // type: every integer becomes qint64 and NULL becomes an invalid QVariant. Text and blobs are
    // read with their byte count, so embedded zero bytes are kept.
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt_, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, column));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                                          sqlite3_column_bytes(stmt_, column)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, column)),
                                   sqlite3_column_bytes(stmt_, column)));
    default:
        return QVariant();
    }
}

} // namespace sylvar::store
