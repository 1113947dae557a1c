#pragma once
// A thin RAII layer over the SQLite C API: one connection, prepared
// statements, and values carried as QVariant (null, integer, real, text, blob).

#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace sylvar::store {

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
    Database(const QString& path, Mode mode);
    ~Database();
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool isOpen() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_; }
    const QString& path() const { return path_; }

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
    QString path_;
    std::unique_ptr<StatementCache> cache_;
};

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
    sqlite3* handle_ = nullptr; // the connection the statement was prepared on
    sqlite3_stmt* stmt_ = nullptr;
    QByteArray text_;
};

// Runs fn inside one transaction (BEGIN IMMEDIATE … COMMIT); rolls back and
// rethrows when fn throws.
template <typename Fn>
void inTransaction(Database& db, Fn&& fn) {
    db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        fn();
        db.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        db.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

} // namespace sylvar::store
