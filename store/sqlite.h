#pragma once
// One connection to the database and its statements, whichever engine holds
// it: a SQLite file (the embedded default) or a PostgreSQL database, named by
// a postgresql:// address. Statements are written with SQLite's parameters
// (?, ?N); values travel as QVariant (null, integer, real, text, blob), and a
// PostgreSQL result reads as SQLite's would (a whole numeric sum an integer).

#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace sylvar::store {

namespace pg {
class Connection;
class Cursor;
} // namespace pg

enum class Engine { Sqlite, Postgres };

// An error reported by the engine; the message is the engine's own text.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(int code, const QString& message);
    int code() const { return code_; }

private:
    int code_;
};

struct StatementCache;

// One connection. Statements that are done are kept prepared, by their text,
// for the next Statement of the same text: the server runs the same few
// texts for every row it writes or reads, and preparing them again costs as
// much as running them.
class Database {
public:
    enum class Mode { ReadWrite, ReadWriteCreate, ReadOnly };
    // Prepared statements kept per connection; the least recently used go first.
    static constexpr int kCachedStatements = 256;

    Database();
    // A file path, or a postgresql:// address (Mode then only tells whether
    // the connection may write; the database must exist).
    Database(const QString& location, Mode mode);
    ~Database();
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool isOpen() const { return db_ != nullptr || pg_ != nullptr; }
    Engine engine() const { return pg_ ? Engine::Postgres : Engine::Sqlite; }
    // The SQLite connection; null on PostgreSQL.
    sqlite3* handle() const { return db_; }
    // The file path or the database address.
    const QString& path() const { return path_; }

    // A write transaction. Writes are serial: SQLite takes the file's write
    // lock at BEGIN IMMEDIATE; on PostgreSQL every writer takes the same
    // transaction-level advisory lock, so that servers sharing a database
    // write one after the other as one server's sessions do.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Runs one or more statements without parameters or results. A single
    // statement is kept prepared like any other.
    void exec(const QString& sql);
    // The first column of the first row, or a null QVariant when there is no row.
    QVariant scalar(const QString& sql);
    qint64 changes() const;
    // Finalizes the kept statements; done before the database is replaced
    // under the connection (restore) and on close.
    void clearStatementCache();
    int cachedStatementCount() const;
    void close();

private:
    friend class Statement;
    // A kept statement of this text, taken out of the cache, or nullptr.
    sqlite3_stmt* takeCached(const QByteArray& text);
    // Keeps a statement that is done (reset, no bindings) or finalizes it.
    void giveBack(const QByteArray& text, sqlite3_stmt* stmt);

    sqlite3* db_ = nullptr;
    std::unique_ptr<pg::Connection> pg_;
    QString path_;
    std::unique_ptr<StatementCache> cache_;
};

// Whether a location names a PostgreSQL database rather than a file.
bool isPostgresAddress(const QString& location);
// The location for messages and logs: an address without its password.
QString displayLocation(const QString& location);

class Statement {
public:
    Statement(Database& db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are numbered from 1. A QDate is bound as its 'YYYY-MM-DD'
    // text and a bool as 0/1.
    void bind(int index, const QVariant& value);
    // Advances to the next row; false when there is none (or the statement is done).
    bool step();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    QVariant value(int column) const;

private:
    Database& db_;
    std::unique_ptr<pg::Cursor> cursor_; // on PostgreSQL
    sqlite3* handle_ = nullptr; // the connection the statement was prepared on
    sqlite3_stmt* stmt_ = nullptr;
    QByteArray text_;
};

// Runs fn inside one write transaction; rolls back and rethrows when fn throws.
template <typename Fn>
void inTransaction(Database& db, Fn&& fn) {
    db.begin();
    try {
        fn();
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
}

} // namespace sylvar::store
