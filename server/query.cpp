/*
 * Turns client SQL into engine statements and runs them. A text passes the command guard and is
 * translated for the database's engine, using the provider's base-table column types. It is then
 * prepared, its parameters are bound from a positional list or a name map, and it is stepped.
 * Query translations for the server's own providers are kept process-wide by provider, engine and
 * text; other translations are parsed afresh on each call. RowReader converts each stored value
 * back by its column's declared type, and compileFilter maps wire column types back to store types
 * so filter expressions compare values as the right kind.
 */
#include "server/query.h"

#include "server/connection.h"

#include "server/sql/filter.h"
#include "server/sql/guard.h"
#include "server/sql/translator.h"
#include "server/storage.h"

#include <QHash>
#include <QMutex>

#include <sqlite3.h>

#include <functional>

namespace sylvar::server {

namespace {

// Maps a translated column's type to the wire's; an empty type, or any value the switch does not
// list, goes out as Unknown.
wire::ColumnType wireType(const sql::ValueType& type) {
    if (!type)
        return wire::ColumnType::Unknown;
    switch (*type) {
    case store::ColumnType::Integer:
        return wire::ColumnType::Integer;
    case store::ColumnType::SmallInt:
        return wire::ColumnType::SmallInt;
    case store::ColumnType::Float:
        return wire::ColumnType::Float;
    case store::ColumnType::Text:
        return wire::ColumnType::Text;
    case store::ColumnType::YesNo:
        return wire::ColumnType::Boolean;
    case store::ColumnType::Date:
        return wire::ColumnType::Date;
    case store::ColumnType::Memo:
        return wire::ColumnType::Memo;
    }
    return wire::ColumnType::Unknown;
}

// The declared types of a provider's columns: its base table's.
sql::TranslateOptions optionsFor(const Provider* provider) {
    // Report-service providers translate read-only. A null provider, or one without a base table,
    // gets no known columns.
    sql::TranslateOptions options;
    options.readOnly = provider && provider->service == Service::Report;
    if (provider) {
        if (const store::Table* t = provider->baseTable()) {
            for (const store::Column& c : t->columns)
                options.knownColumns.insert(c.name, c.type);
        }
    }
    return options;
}

// Runs before any parsing, so a refused text is logged as refused, never reaches the translator,
// and carries CommandRefused rather than DatabaseError.
void guardText(Executor& exec, const QString& text) {
    // The guard looks at the text as the client wrote it.
    if (sql::commandGuardRefuses(text)) {
        exec.log().refused(text);
        throw QueryError(wire::ErrorCode::CommandRefused, QStringLiteral("Not Execute: ") + text);
    }
}

// Translation errors are logged as rejected and become DatabaseError; nothing is kept here, so
// each call parses the text again.
sql::Translation translateOrRefuse(Executor& exec, const QString& text, const sql::TranslateOptions& options) {
    guardText(exec, text);
    try {
        return sql::translate(text, engineOf(exec.database()), options);
    } catch (const sql::SqlError& e) {
        exec.log().rejected(text, e.message());
        throw QueryError(wire::ErrorCode::DatabaseError, e.message());
    }
}

// Windows open the same texts again and again (a new document asks for the
// day's last number and the highest identifier), and parsing a text costs
// more than running it. A query's translation depends on its text and its
// provider's declared columns and the engine only, so it is kept for every session. Texts
// that fail are translated again each time, for the log.
class QueryTranslations {
public:
    // The guard runs on every call, hit or miss, so a refused text is refused and logged each
    // time. The key joins the engine name and the text with a newline, so the same text on two
    // engines is kept twice.
    sql::Translation get(Executor& exec, const Provider& provider, const QString& text) {
        guardText(exec, text);
        // Only the server's own providers live as long as what is kept.
        const QList<Provider>& own = providers();
        const std::less<const Provider*> before;
        // std::less gives a total order even for unrelated pointers, so this range test is
        // defined. It is true only when the provider lies inside the providers() list; a Provider
        // built elsewhere is translated but never kept, because its address could later belong to
        // another.
        const bool keep = !before(&provider, own.constData()) && before(&provider, own.constData() + own.size());
        const sql::Engine& engine = engineOf(exec.database());
        const Key key{&provider, engine.name() + u'\n' + text};
        if (keep) {
            // The lock is dropped before translating, so parsing never holds it; two sessions may
            // translate the same text at once, and the later insert replaces the earlier.
            const QMutexLocker lock(&mutex_);
            const auto found = kept_.constFind(key);
            if (found != kept_.constEnd())
                return found.value();
        }
        sql::Translation t;
        try {
            t = sql::translate(text, engine, optionsFor(&provider));
        } catch (const sql::SqlError& e) {
            exec.log().rejected(text, e.message());
            throw QueryError(wire::ErrorCode::DatabaseError, e.message());
        }
        if (!keep)
            return t;
        const QMutexLocker lock(&mutex_);
        // The whole table is dropped rather than evicting one entry; e.g. the 1025th distinct text
        // starts a fresh table holding only itself.
        if (kept_.size() >= kKept)
            kept_.clear(); // texts with literals in them come and go; start afresh
        kept_.insert(key, t);
        return t;
    }

private:
    static constexpr qsizetype kKept = 1024;
    using Key = std::pair<const Provider*, QString>;
    QMutex mutex_;
    QHash<Key, sql::Translation> kept_;
};

// A function-local static, built on first use with thread-safe initialisation and shared by every
// session.
QueryTranslations& queryTranslations() {
    static QueryTranslations kept;
    return kept;
}

// A positional list is indexed by the parameter's place among all parameters, used or not. A map
// is searched case-insensitively by name, and the first match wins. E.g. two values for three
// parameters: the third raises "missing value for parameter 3".
QVariant paramValue(const wire::Params& params, const sql::Parameter& p, qsizetype index) {
    if (const auto* list = std::get_if<QVariantList>(&params)) {
        if (index >= list->size())
            throw QueryError(wire::ErrorCode::BadMessage, QStringLiteral("missing value for parameter %1").arg(index + 1));
        return list->at(index);
    }
    const QVariantMap& map = std::get<QVariantMap>(params);
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.key().compare(p.name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    throw QueryError(wire::ErrorCode::BadMessage, QStringLiteral("missing value for parameter :%1").arg(p.name));
}

// Unused parameters are skipped but still advance i, so positional values stay aligned with the
// text's parameters; conversion errors become BadMessage.
void bindParameters(store::Statement& st, const sql::Translation& t, const wire::Params& params) {
    for (qsizetype i = 0; i < t.parameters.size(); ++i) {
        const sql::Parameter& p = t.parameters[i];
        if (!p.used)
            continue;
        try {
            st.bind(p.number, sql::storedParameterValue(paramValue(params, p, i), p.type));
        } catch (const sql::SqlError& e) {
            throw QueryError(wire::ErrorCode::BadMessage, e.message());
        }
    }
}

// Only name and type are filled; the remaining two fields stay empty and false.
QList<wire::Column> columnsOf(const sql::Translation& t) {
    QList<wire::Column> columns;
    for (const sql::ResultColumn& c : t.columns)
        columns.append(wire::Column{c.name, wireType(c.type), std::nullopt, false});
    return columns;
}

} // namespace

RowReader::RowReader(Executor& exec, const Provider& provider, const QString& text, const wire::Params& params) {
    const sql::Translation t = queryTranslations().get(exec, provider, text);
    // Only a SELECT can be opened as a reader; anything else is logged as rejected before a
    // statement is prepared.
    if (t.kind != sql::StatementKind::Select) {
        exec.log().rejected(text, QStringLiteral("only a query can be opened"));
        throw QueryError(wire::ErrorCode::BadMessage, QStringLiteral("only a query can be opened"));
    }
    exec.log().executed(text);
    statement_ = std::make_unique<store::Statement>(exec.database(), t.sql);
    bindParameters(*statement_, t, params);
    columns_ = columnsOf(t);
    // types_ runs parallel to columns_ and gives next() the declared type of each position.
    for (const sql::ResultColumn& c : t.columns)
        types_.append(c.type);
}

RowReader::~RowReader() = default;

bool RowReader::next(wire::Row& row) {
    if (!statement_)
        return false;
    if (!statement_->step()) {
        // Dropping the statement at the end frees its read snapshot at once, not when the reader
        // is destroyed; later calls return false through the null check.
        statement_.reset(); // the snapshot goes with the statement
        return false;
    }
    row.clear();
    row.reserve(types_.size());
    for (int i = 0; i < types_.size(); ++i) {
        const QVariant v = statement_->value(i);
        // A typed column is converted back from its stored form; an untyped one passes through as
        // stored.
        row.append(types_[i] ? fromStorage(*types_[i], v) : v);
    }
    return true;
}

sql::Translation translateStatement(Executor& exec, const QString& text, const sql::TranslateOptions& options) {
    return translateOrRefuse(exec, text, options);
}

StatementOutcome runTranslated(Executor& exec, const QString& text, const sql::Translation& t, const wire::Params& params) {
    exec.log().executed(text);
    store::Statement st(exec.database(), t.sql);
    bindParameters(st, t, params);
    StatementOutcome outcome;
    // Every row is stepped so the whole statement runs; column 0 is gathered only when the
    // translation asked for a returned column.
    while (st.step()) {
        if (!t.returning.isEmpty())
            outcome.returned.append(st.value(0));
    }
    // A SELECT reports zero changes instead of reading the database's change count.
    outcome.changes = t.kind == sql::StatementKind::Select ? 0 : exec.database().changes();
    return outcome;
}

qint64 runStatement(Executor& exec, const QString& text, const wire::Params& params) {
    // Empty options: not read-only and no declared columns, so no provider types apply.
    return runTranslated(exec, text, translateOrRefuse(exec, text, {}), params).changes;
}

// Translates only; nothing is prepared or run, but the guard and the log still see the text.
QList<wire::Column> resultColumns(Executor& exec, const Provider& provider, const QString& text) {
    const sql::Translation t = translateOrRefuse(exec, text, optionsFor(&provider));
    return columnsOf(t);
}

namespace {

class CompiledFilter : public RowFilter {
public:
    explicit CompiledFilter(sql::RowFilter filter) : filter_(std::move(filter)) {}
    bool matches(const wire::Row& row) const override { return filter_.matches(row); }

private:
    sql::RowFilter filter_;
};

// Gives each wire type the store type the filter compares by; Text and Unknown both compare as
// text.
store::ColumnType filterType(wire::ColumnType type) {
    switch (type) {
    case wire::ColumnType::Integer:
        return store::ColumnType::Integer;
    case wire::ColumnType::SmallInt:
        return store::ColumnType::SmallInt;
    case wire::ColumnType::Float:
        return store::ColumnType::Float;
    case wire::ColumnType::Boolean:
        return store::ColumnType::YesNo;
    case wire::ColumnType::Date:
        return store::ColumnType::Date;
    case wire::ColumnType::Memo:
        return store::ColumnType::Memo;
    case wire::ColumnType::Text:
    case wire::ColumnType::Unknown:
        break;
    }
    return store::ColumnType::Text;
}

} // namespace

// Compile errors become BadMessage so the client sees the reason.
std::unique_ptr<RowFilter> compileFilter(const QString& expression, const QList<wire::Column>& columns) {
    QList<sql::FilterColumn> filterColumns;
    for (const wire::Column& c : columns)
        filterColumns.append(sql::FilterColumn{c.name, filterType(c.type)});
    try {
        return std::make_unique<CompiledFilter>(sql::RowFilter::compile(expression, filterColumns));
    } catch (const sql::SqlError& e) {
        throw QueryError(wire::ErrorCode::BadMessage, e.message());
    }
}

} // namespace sylvar::server
