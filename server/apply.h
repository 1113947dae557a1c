#pragma once
// Applying batches of changed rows: one transaction for a request, one
// savepoint per row, the provider's posting rule right after each row.

#include "common/change_kind.h"
#include "server/command_log.h"
#include "server/providers.h"
#include "store/sqlite.h"

#include <QHash>
#include <QList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace sylvar::server {

// Runs the server's own statements on a session's connection; every command
// passes the guard and goes into the command log.
class Executor {
public:
    Executor(store::Database& db, CommandLog& log) : db_(db), log_(log) {}

    // A statement with parameter values; returns the number of changed rows.
    qint64 ExecSql(const QString& sql, const QVariantList& values = {});
    // Whether the query returns at least one row.
    bool HasRows(const QString& sql, const QVariantList& values = {});
    // The first column of the first row, or a null value when there is no row.
    QVariant ScalarOf(const QString& sql, const QVariantList& values = {});
    // Every row of the query, each as column name -> value.
    QList<QVariantMap> Rows(const QString& sql, const QVariantList& values = {});

    store::Database& database() { return db_; }
    CommandLog& log() { return log_; }

private:
    // The prepared statement for a text, guarded and logged, bound and ready
    // to step. Statements are kept for the session: the posting rules run the
    // same few texts for every row.
    store::Statement& prepare(const QString& sql, const QVariantList& values);
    void guard(const QString& sql);

    store::Database& db_;
    CommandLog& log_;
    std::map<QString, std::unique_ptr<store::Statement>> statements_;
};

using sylvar::ChangeKind; // the shared kind, also spelled server::ChangeKind

struct RowChange {
    ChangeKind kind = ChangeKind::Insert;
    QVariantMap oldValues; // the row as the client read it (modify, delete)
    QVariantMap newValues; // the columns the client set (insert, modify)
};

// What a posting rule sees of the row being posted.
class PostingContext {
public:
    enum class Which { Old, New, Current };

    PostingContext(Executor& exec, const Provider& provider, const RowChange& row)
        : exec_(exec), provider_(provider), row_(row) {}

    ChangeKind kind() const { return row_.kind; }
    const Provider& provider() const { return provider_; }
    Executor& exec() { return exec_; }

    // True when the column has a new value that differs from the old one.
    bool Changed(const QString& column) const;
    // The new value when Changed, else the old one.
    QVariant Current(const QString& column) const;
    // A value for a statement: text columns give "" for no value, numeric
    // columns 0, others the value unchanged.
    QVariant PostedValue(const QString& column, Which which) const;

    QVariant oldValue(const QString& column) const;
    QVariant newValue(const QString& column) const;

private:
    Executor& exec_;
    const Provider& provider_;
    const RowChange& row_;
};

using PostingRule = std::function<void(PostingContext&)>;

// The posting rules by provider name; providers without a rule only store rows.
class PostingRules {
public:
    void add(const QString& provider, PostingRule rule) { rules_.insert(provider.toLower(), std::move(rule)); }
    const PostingRule* find(const QString& provider) const;

private:
    QHash<QString, PostingRule> rules_;
};

// A column's value in a row sent by a client (names ignore letter case), or
// nullptr when the client did not send it.
const QVariant* rowValue(const QVariantMap& values, const QString& column);

// The columns a modify writes: those the provider lets clients write whose
// new value differs from the old one.
QStringList modifiedColumns(const Provider& provider, const RowChange& row);

struct ApplyBatch {
    const Provider* provider = nullptr;
    QList<RowChange> rows;
};

struct ApplyError {
    int batch = 0; // index of the batch in the request
    int row = 0;   // index of the row in its batch
    QString message;
};

// A value the server put in place of the one the client sent (a document's
// ID or number another document holds, a line following its header's new ID).
struct ReplacedValue {
    int batch = 0;
    int row = 0;
    QString column;
    QVariant value;
};

struct ApplyResult {
    int errorCount = 0;
    QList<ApplyError> errors;
    // Of the rows written, when the request committed; empty otherwise.
    QList<ReplacedValue> replaced;
    bool committed = false;
};

// Applies the batches in order inside one transaction (BEGIN IMMEDIATE, so two
// requests never interleave). A failed row is counted with its message and
// leaves nothing behind; at the end everything is committed when the errors
// are not more than maxErrors (or maxErrors is -1), else all is rolled back.
// Before each row is written the identifiers and numbers of documents are
// settled (DocumentKeys), so its posting rule sees the values stored.
//
// `refuse`, when given, is asked first, inside the transaction: when it names
// a refused row nothing of the request is written, whatever maxErrors says.
using RequestCheck = std::function<std::optional<ApplyError>()>;
ApplyResult applyBatches(Executor& exec, const QList<ApplyBatch>& batches, int maxErrors, const PostingRules& rules,
                         const RequestCheck& refuse = {});

// The message of a refused row as clients expect it: a duplicate key names
// "duplicate values", a row that is gone "Record changed by another user".
QString rowErrorMessage(const std::exception& e);

} // namespace sylvar::server
