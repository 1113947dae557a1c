#pragma once
// The PostgreSQL side of store::Database and store::Statement, over libpq.
// Only sqlite.cpp and postgres.cpp see it; the rest of the system uses the
// engine-neutral Database.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <list>
#include <memory>
#include <optional>

struct pg_conn;
struct pg_result;

namespace sylvar::store::pg {

// Whether a database location is a PostgreSQL address rather than a file.
bool isAddress(const QString& location);

// The address without its password, for messages and logs.
QString displayAddress(const QString& location);

// A statement text with SQLite's parameters (?, ?N) written as $N, quoted
// texts, quoted names and comments left alone; the number of parameters.
struct Converted {
    QByteArray text;
    int parameters = 0;
    QList<bool> referenced; // per parameter: whether the text uses it
};
Converted convertParameters(const QByteArray& text);

struct Prepared {
    QByteArray name; // the server-side prepared statement
    int parameters = 0;
    std::shared_ptr<pg_result> description; // result columns, once asked for
};

class Connection {
public:
    Connection(const QString& address, bool readOnly);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    pg_conn* handle() const { return conn_; }
    // Runs a text of one or more statements without parameters.
    void exec(const QByteArray& text);
    // The prepared statement of a text, prepared now when it is not kept.
    Prepared& prepare(const QByteArray& text);
    // The result columns of a text's prepared statement (described once).
    pg_result* describe(const QByteArray& text);
    // Takes a finished command's result: rows affected, errors raised.
    void settle(pg_result* result);
    [[noreturn]] void fail(pg_result* result); // takes the result (may be null)

    bool inTransaction() const;
    qint64 changes = 0;
    int cachedCount() const { return int(entries_.size()); }
    void clearCache();

private:
    pg_conn* conn_ = nullptr;
    struct Entry {
        QByteArray text;
        Prepared prepared;
    };
    std::list<Entry> entries_; // most recently used first
    QHash<QByteArray, std::list<Entry>::iterator> byText_;
    quint64 nextName_ = 0;
};

// One execution of a prepared statement: parameters bound as texts, the whole
// result fetched at once (libpq runs one command at a time per connection,
// and the server reads other statements while a result is open).
class Cursor {
public:
    Cursor(Connection& connection, const QByteArray& text);
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    void bind(int index, const QVariant& value);
    bool step();
    void reset();
    int columnCount();
    QString columnName(int column);
    QVariant value(int column) const;

private:
    void run();
    pg_result* columns();

    Connection& connection_;
    QByteArray text_; // its prepared statement is looked up by text at each run
    int parameters_ = 0;
    QList<std::optional<QByteArray>> values_;
    QList<int> formats_;
    pg_result* result_ = nullptr;
    int row_ = -1;
    bool ran_ = false;
};

} // namespace sylvar::store::pg
