#pragma once
// Running client SQL: the client's dialect is translated for the engine, the
// command passes the guard and the log, and results come back typed for the
// wire. Filters set by dataset name narrow a dataset's result rows.

#include "server/apply.h"
#include "server/sql/engine.h"
#include "server/sql/translator.h"
#include "wire/messages.h"

#include <QList>
#include <QString>

#include <memory>

namespace sylvar::server {

// Raised for a statement the server will not run (refused by the guard,
// not a statement of the permitted kinds, a syntax error).
class QueryError : public std::runtime_error {
public:
    QueryError(wire::ErrorCode code, const QString& message)
        : std::runtime_error(message.toStdString()), code_(code) {}
    wire::ErrorCode code() const { return code_; }

private:
    wire::ErrorCode code_;
};

// The rows of a running SELECT of the client's dialect, typed by the catalogue
// and the provider's declared columns. It holds a read snapshot until it is
// read to the end or destroyed.
class RowReader {
public:
    RowReader(Executor& exec, const Provider& provider, const QString& sql, const wire::Params& params);
    ~RowReader();

    const QList<wire::Column>& columns() const { return columns_; }
    // The next row; false at the end, when the statement is let go.
    bool next(wire::Row& row);

private:
    QList<wire::Column> columns_;
    QList<sql::ValueType> types_;
    std::unique_ptr<store::Statement> statement_;
};


// Translates a statement of the client's dialect; a text the server cannot
// read or will not run raises QueryError and is put in the log as refused.
sql::Translation translateStatement(Executor& exec, const QString& sql, const sql::TranslateOptions& options = {});

struct StatementOutcome {
    qint64 changes = 0;
    QVariantList returned; // the asked-for column of each written row
};

// Runs a translated INSERT, UPDATE or DELETE (a SELECT changes nothing).
StatementOutcome runTranslated(Executor& exec, const QString& text, const sql::Translation& t, const wire::Params& params);

// Runs an INSERT, UPDATE or DELETE of the client's dialect; the changed rows.
qint64 runStatement(Executor& exec, const QString& sql, const wire::Params& params);

// A compiled filter expression over the columns of a result.
class RowFilter {
public:
    virtual ~RowFilter() = default;
    virtual bool matches(const wire::Row& row) const = 0;
};

// Compiles an expression for these columns; a syntax error or an unknown
// field raises QueryError with the reason.
std::unique_ptr<RowFilter> compileFilter(const QString& expression, const QList<wire::Column>& columns);

} // namespace sylvar::server

namespace sylvar::server {

// The result columns of a SELECT without running it.
QList<wire::Column> resultColumns(Executor& exec, const Provider& provider, const QString& sql);

} // namespace sylvar::server
