/*
 * Runs the system's SQL on PostgreSQL through libpq while behaving like SQLite to its callers: ?
 * and ?N parameters are rewritten to $N, server errors become SQLite result codes, and values come
 * back as the variant types SQLite yields. A Connection owns the session and an LRU cache of
 * server-side prepared statements keyed by statement text. A Cursor binds parameters as texts,
 * looks its statement up in that cache at each run, fetches the whole result and then steps
 * through it. Both store the affected row count in the connection's changes.
 */
#include "store/postgres.h"

#include "store/sqlite.h"

#include <QDate>
#include <QUrl>
#include <QUrlQuery>

#include <libpq-fe.h>

#include <cstdlib>

namespace sylvar::store::pg {

namespace {

// Result type numbers of the built-in types (pg_type.oid).
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kNumeric = 1700;

// SQLite's result codes, which the rest of the system reads from a
// DatabaseError whichever engine raised it.
constexpr int kError = 1, kAuth = 23, kBusy = 5, kReadOnly = 8, kCantOpen = 14, kConstraint = 19,
              kConstraintCheck = 275, kConstraintNotNull = 1299, kConstraintUnique = 2067;

// libpq may hand back null; it becomes an empty text, so callers only need to test isEmpty.
QString text(const char* s) {
    return QString::fromUtf8(s ? s : "");
}

// Maps the SQLSTATE onto SQLite codes. Class 23 constraint failures get SQLite's extended codes
// and wording. Insufficient privilege becomes auth, a read-only transaction becomes read-only, and
// serialization failure, deadlock and lock-not-available become busy. Class 08 becomes
// cannot-open. Without a result, the message is read from the connection.
DatabaseError errorOf(const pg_result* result, pg_conn* conn) {
    const QString state = text(result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr);
    QString message = result ? text(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)) : QString();
    if (message.isEmpty())
        message = text(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)).trimmed();
    const QString table = text(result ? PQresultErrorField(result, PG_DIAG_TABLE_NAME) : nullptr);
    const QString constraint = text(result ? PQresultErrorField(result, PG_DIAG_CONSTRAINT_NAME) : nullptr);
    // Constraint failures read as on SQLite: the client recognises a
    // duplicate key by these words.
    if (state == QLatin1String("23505"))
        return DatabaseError(kConstraintUnique, QStringLiteral("UNIQUE constraint failed: %1 (%2)").arg(constraint, message));
    if (state == QLatin1String("23514"))
        return DatabaseError(kConstraintCheck, QStringLiteral("CHECK constraint failed: %1 (%2)").arg(table, message));
    if (state == QLatin1String("23502"))
        return DatabaseError(kConstraintNotNull, QStringLiteral("NOT NULL constraint failed: %1 (%2)").arg(table, message));
    if (state.startsWith(QLatin1String("23")))
        return DatabaseError(kConstraint, message);
    if (state == QLatin1String("42501"))
        return DatabaseError(kAuth, message);
    if (state == QLatin1String("25006"))
        return DatabaseError(kReadOnly, message);
    if (state == QLatin1String("40001") || state == QLatin1String("40P01") || state == QLatin1String("55P03"))
        return DatabaseError(kBusy, message);
    // A null result on a connection that is no longer OK means the session was lost, and it is
    // reported like a failure to open.
    if (state.startsWith(QLatin1String("08")) || (!result && PQstatus(conn) != CONNECTION_OK))
        return DatabaseError(kCantOpen, message);
    return DatabaseError(kError, message);
}

bool ok(const pg_result* result) {
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY;
}

} // namespace

bool isAddress(const QString& location) {
    return location.startsWith(QLatin1String("postgresql://")) || location.startsWith(QLatin1String("postgres://"));
}

// An unparsable address yields a fixed text, so none of it reaches a message; otherwise the
// password is removed from both the user part and the query.
QString displayAddress(const QString& location) {
    QUrl url(location);
    if (!url.isValid())
        return QStringLiteral("postgresql://…");
    url.setPassword(QString());
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("password"));
    url.setQuery(query);
    return url.toString();
}

// Quoted texts, quoted names and -- comments are copied unchanged, so a ? inside them stays
// literal. A bare ? takes the number after the highest so far, as SQLite numbers it; ?N and $N
// keep N. Example: "SELECT ?, ?3, ?" becomes "SELECT $1, $3, $4", with parameters 4 and referenced
// {true, false, true, true}.
Converted convertParameters(const QByteArray& in) {
    Converted out;
    out.text.reserve(in.size() + 8);
    int highest = 0;
    const int n = int(in.size());
    for (int i = 0; i < n;) {
        const char c = in[i];
        if (c == '\'' || c == '"') {
            // A quoted text or name, its quote doubled inside.
            int j = i + 1;
            while (j < n) {
                if (in[j] == c) {
                    if (j + 1 < n && in[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // An unterminated quote leaves j at n, so the rest of the text is copied whole and the
            // scan ends.
            out.text.append(in.mid(i, j + 1 - i));
            i = j + 1;
        } else if (c == '-' && i + 1 < n && in[i + 1] == '-') {
            const int end = int(in.indexOf('\n', i));
            const int stop = end < 0 ? n : end;
            out.text.append(in.mid(i, stop - i));
            i = stop;
        } else if (c == '?' || (c == '$' && i + 1 < n && in[i + 1] >= '0' && in[i + 1] <= '9')) {
            int j = i + 1;
            while (j < n && in[j] >= '0' && in[j] <= '9')
                ++j;
            const int number = j > i + 1 ? in.mid(i + 1, j - i - 1).toInt() : highest + 1;
            highest = std::max(highest, number);
            // Gaps below the highest number stay false, and prepare() declares those parameters as
            // text.
            if (out.referenced.size() < number)
                out.referenced.resize(number, false);
            out.referenced[number - 1] = true;
            out.text.append('$').append(QByteArray::number(number));
            i = j;
        } else {
            out.text.append(c);
            ++i;
        }
    }
    out.parameters = highest;
    return out;
}

// A failed connection, or a server below version number 150000, is closed before the throw, so
// conn_ is never left half-made.
Connection::Connection(const QString& address, bool readOnly) {
    const QByteArray info = address.toUtf8();
    conn_ = PQconnectdb(info.constData());
    if (PQstatus(conn_) != CONNECTION_OK) {
        const QString message = text(PQerrorMessage(conn_)).trimmed();
        PQfinish(conn_);
        conn_ = nullptr;
        throw DatabaseError(kCantOpen, message + QStringLiteral(": ") + displayAddress(address));
    }
    if (PQserverVersion(conn_) < 150000) {
        PQfinish(conn_);
        conn_ = nullptr;
        throw DatabaseError(kCantOpen, QStringLiteral("PostgreSQL 15 or later is needed: ") + displayAddress(address));
    }
    // Notices (an index that exists already) are not the user's concern.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    // One exec may carry several statements here, since none has parameters; these set the
    // session's encoding and its notice level.
    exec("SET client_encoding = 'UTF8'; SET client_min_messages = warning; SET standard_conforming_strings = on");
    // Afterwards every write on this connection fails with SQLSTATE 25006, which errorOf reports
    // as read-only.
    if (readOnly)
        exec("SET default_transaction_read_only = on");
}

Connection::~Connection() {
    if (conn_)
        PQfinish(conn_);
}

void Connection::fail(pg_result* result) {
    const DatabaseError error = errorOf(result, conn_);
    PQclear(result);
    throw error;
}

// PQcmdTuples is empty for commands without a row count, such as SET or CREATE, so changes keeps
// the value the last counting command set.
void Connection::settle(pg_result* result) {
    if (!ok(result))
        fail(result);
    const char* rows = PQcmdTuples(result);
    if (rows && *rows)
        changes = std::atoll(rows);
    PQclear(result);
}

void Connection::exec(const QByteArray& sql) {
    settle(PQexec(conn_, sql.constData()));
}

bool Connection::inTransaction() const {
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

// Outside a transaction, one DEALLOCATE ALL drops every name; inside one, each cached name is
// deallocated separately. Failures of these commands are ignored, and the maps are emptied
// whatever happened.
void Connection::clearCache() {
    if (conn_ && !entries_.empty() && PQstatus(conn_) == CONNECTION_OK && !inTransaction())
        PQclear(PQexec(conn_, "DEALLOCATE ALL"));
    else if (conn_ && PQstatus(conn_) == CONNECTION_OK) {
        for (const Entry& e : entries_)
            PQclear(PQexec(conn_, ("DEALLOCATE " + e.prepared.name).constData()));
    }
    entries_.clear();
    byText_.clear();
}

// A hit splices the entry to the front; std::list nodes do not move, so the iterator in byText_
// stays valid. A miss converts the text and prepares it as sylvar_N with an N never used before.
// Once the cache passes Database::kCachedStatements, the least recently used entries are evicted
// from the back.
Prepared& Connection::prepare(const QByteArray& sql) {
    const auto found = byText_.find(sql);
    if (found != byText_.end()) {
        entries_.splice(entries_.begin(), entries_, found.value());
        return entries_.front().prepared;
    }
    const Converted converted = convertParameters(sql);
    Prepared prepared;
    prepared.name = "sylvar_" + QByteArray::number(++nextName_);
    prepared.parameters = converted.parameters;
    // A parameter the text does not use (its value replaced by the server's
    // own) has no type to infer; it is declared text so that binding it works.
    QList<Oid> types(converted.parameters, 0);
    // For "?, ?3", parameter 2 is declared text (oid 25), and oid 0 lets the server infer the
    // others.
    for (int i = 0; i < converted.parameters; ++i)
        if (!converted.referenced.value(i))
            types[i] = 25; // text
    pg_result* result = PQprepare(conn_, prepared.name.constData(), converted.text.constData(), converted.parameters,
                                  types.constData());
    if (PQresultStatus(result) != PGRES_COMMAND_OK)
        fail(result);
    PQclear(result);
    entries_.push_front(Entry{sql, prepared});
    byText_.insert(sql, entries_.begin());
    while (entries_.size() > size_t(Database::kCachedStatements)) {
        // Deallocating inside a failed transaction fails too; the name is
        // then dropped with the connection.
        if (PQtransactionStatus(conn_) != PQTRANS_INERROR)
            PQclear(PQexec(conn_, ("DEALLOCATE " + entries_.back().prepared.name).constData()));
        byText_.remove(entries_.back().text);
        entries_.pop_back();
    }
    return entries_.front().prepared;
}

// The description is fetched once and kept in the entry; evicting the entry frees it through the
// PQclear deleter.
pg_result* Connection::describe(const QByteArray& sql) {
    Prepared& prepared = prepare(sql);
    if (!prepared.description) {
        pg_result* result = PQdescribePrepared(conn_, prepared.name.constData());
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            fail(result);
        prepared.description.reset(result, PQclear);
    }
    return prepared.description.get();
}

// Preparing here makes an invalid text throw at construction and gives the count that sizes the
// bindings; format 0 means text.
Cursor::Cursor(Connection& connection, const QByteArray& sql) : connection_(connection), text_(sql) {
    parameters_ = connection_.prepare(text_).parameters;
    values_.resize(parameters_);
    formats_.fill(0, parameters_);
}

Cursor::~Cursor() {
    PQclear(result_);
}

// The index is 1-based, as in SQLite. An invalid or null variant leaves the slot empty, which runs
// as SQL NULL. Booleans go as "1" or "0", integers in decimal, dates as ISO yyyy-MM-dd, and other
// types by toString() in UTF-8.
void Cursor::bind(int index, const QVariant& value) {
    if (index < 1 || index > parameters_)
        throw DatabaseError(25, QStringLiteral("parameter %1 out of range").arg(index)); // SQLITE_RANGE
    std::optional<QByteArray>& slot = values_[index - 1];
    formats_[index - 1] = 0;
    if (!value.isValid() || value.isNull()) {
        slot.reset();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        slot = value.toBool() ? QByteArray("1") : QByteArray("0");
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        slot = QByteArray::number(value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen digits bring back the same double.
        slot = QByteArray::number(value.toDouble(), 'g', 17);
        break;
    case QMetaType::QDate:
        slot = value.toDate().toString(Qt::ISODate).toUtf8();
        break;
    case QMetaType::QByteArray:
        slot = value.toByteArray();
        // Byte arrays go in binary format with their length given, so they need no escaping.
        formats_[index - 1] = 1;
        break;
    default:
        slot = value.toString().toUtf8();
        break;
    }
}

// The statement is looked up again by text, so one evicted since construction is prepared anew.
// Empty slots pass null pointers, meaning NULL, and the other pointers refer into values_, which
// stays alive through the call. Results are requested in text format, which value() parses.
void Cursor::run() {
    PQclear(result_);
    result_ = nullptr;
    const Prepared& prepared = connection_.prepare(text_);
    QList<const char*> values(parameters_, nullptr);
    QList<int> lengths(parameters_, 0);
    for (int i = 0; i < parameters_; ++i) {
        if (values_[i]) {
            values[i] = values_[i]->constData();
            lengths[i] = int(values_[i]->size());
        }
    }
    pg_result* result = PQexecPrepared(connection_.handle(), prepared.name.constData(), parameters_, values.constData(),
                                       lengths.constData(), formats_.constData(), 0);
    if (!ok(result))
        connection_.fail(result);
    const char* rows = PQcmdTuples(result);
    if (rows && *rows)
        connection_.changes = std::atoll(rows);
    result_ = result;
    row_ = -1;
    ran_ = true;
}

// The first call runs the statement. A command without rows gives false at once. Past the last
// row, row_ stays at the row count, so value() then returns null.
bool Cursor::step() {
    if (!ran_)
        run();
    if (!result_ || PQresultStatus(result_) != PGRES_TUPLES_OK)
        return false;
    if (row_ + 1 >= PQntuples(result_)) {
        row_ = PQntuples(result_);
        return false;
    }
    ++row_;
    return true;
}

// Drops the result and every binding, so a parameter not bound again before the next step runs as
// NULL.
void Cursor::reset() {
    PQclear(result_);
    result_ = nullptr;
    ran_ = false;
    row_ = -1;
    for (auto& v : values_)
        v.reset();
    formats_.fill(0);
}

// Before a run, or for a command, the columns come from the statement's description, so names can
// be read without executing it.
pg_result* Cursor::columns() {
    return result_ && PQresultStatus(result_) == PGRES_TUPLES_OK ? result_ : connection_.describe(text_);
}

int Cursor::columnCount() {
    return PQnfields(columns());
}

QString Cursor::columnName(int column) {
    return text(PQfname(columns(), column));
}

QVariant Cursor::value(int column) const {
    if (!result_ || row_ < 0 || row_ >= PQntuples(result_) || column < 0 || column >= PQnfields(result_))
        return QVariant();
    if (PQgetisnull(result_, row_, column))
        return QVariant();
    const char* v = PQgetvalue(result_, row_, column);
    const int length = PQgetlength(result_, row_, column);
    switch (PQftype(result_, column)) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return QVariant(qint64(std::strtoll(v, nullptr, 10)));
    case kFloat4:
    case kFloat8:
        return QVariant(QByteArray(v, length).toDouble());
    case kNumeric: {
        // sum() of integers is numeric: whole, it is an integer as on SQLite.
        const QByteArray number(v, length);
        if (!number.contains('.') && !number.contains('e') && !number.contains('N')) {
            bool fits = false;
            const qint64 whole = number.toLongLong(&fits);
            if (fits)
                return QVariant(whole);
        }
        return QVariant(number.toDouble());
    }
    case kBool:
        return QVariant(qint64(*v == 't' ? 1 : 0));
    // Text-format bytea arrives escaped; the decoded bytes are copied before PQfreemem releases
    // libpq's buffer.
    case kBytea: {
        size_t size = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &size);
        QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return QVariant(out);
    }
    // Any other type, dates and texts among them, is returned as its text form.
    default:
        return QVariant(QString::fromUtf8(v, length));
    }
}

} // namespace sylvar::store::pg
