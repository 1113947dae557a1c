/*
 * Applies client row changes (insert, modify, delete) to providers' base tables inside one
 * database transaction, running a provider's posting rule after each of its rows is written.
 * Executor wraps the connection: each SQL text passes the command guard and is logged, prepared
 * statements are cached by text, and every use resets its statement afterwards. applyBatches opens
 * the transaction, runs the optional refusal check, then applyRows. For each row, applyRows
 * settles document keys, writes the row, posts it and records replaced values. The transaction
 * commits when the error count is within maxErrors; otherwise it rolls back, retrying once with
 * per-row savepoints when the first try used none.
 */
#include "server/apply.h"

#include "store/schema.h"

#include "common/values.h"
#include "server/document_keys.h"
#include "server/sql/guard.h"
#include "server/storage.h"
#include "store/dialect.h"

#include <QDate>

#include <sqlite3.h>

namespace sylvar::server {

namespace {

// A refused row, with the text the client shows.
class RowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised when an UPDATE or DELETE matches no row: the key, or with KeyAndChangedOld the changed
// columns' old values, no longer match what the client read.
const char* const kChangedByAnother = "Record changed by another user";


// Compares two client values for "changed": null differs from any value;
// numbers compare as numbers; texts exactly.
bool sameValue(const QVariant& a, const QVariant& b) {
    // Null equals only null, so a null against 0 or an empty text counts as changed.
    if (IsNullValue(a) || IsNullValue(b))
        return IsNullValue(a) && IsNullValue(b);
    // Only these types count as numbers; Bool is among them, so true equals 1. Unlisted types such
    // as Short or Float fall through to comparison by text.
    const auto numeric = [](const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
        case QMetaType::Bool:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return true;
        default:
            return false;
        }
    };
    // Int 5 and Double 5.0 compare equal here.
    if (numeric(a) && numeric(b))
        return a.toDouble() == b.toDouble();
    // A date against a text matches when both texts agree or when the text converts to the same
    // date.
    if (a.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDate)
        return a.toString() == b.toString() || a.toDate() == b.toDate();
    return a.toString() == b.toString();
}

// Column names match case-insensitively through rowValue.
const QVariant* lookup(const QVariantMap& map, const QString& column) {
    return rowValue(map, column);
}

// Keys that a client must send with a new row: the database would otherwise
// number it itself, behind the identifier rule and the posting rules.
bool requiredKey(const QString& column) {
    // Checked only for names that are in the provider's key; other key columns may be absent from
    // a new row.
    return column == QLatin1String("ID") || column == QLatin1String("ZBID") || column == QLatin1String("HH");
}

void bindAll(store::Statement& st, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        st.bind(i + 1, values[i]);
}

// Writes one row to the provider's base table.
void writeRow(Executor& exec, const Provider& provider, const RowChange& row) {
    // Only Table-kind providers with a base table accept writes; anything else refuses the row.
    const store::Table* table = provider.baseTable();
    if (!table || provider.kind != ProviderKind::Table)
        throw RowError(QStringLiteral("provider %1 does not accept changes").arg(provider.name).toStdString());
    const store::Dialect& dialect = store::dialectOf(exec.database());
    const auto q = [&](const QString& identifier) { return dialect.quoteIdentifier(identifier); };

    QStringList where;
    QVariantList whereValues;
    // Adds one WHERE term from the old value in storage form. A null needs IS NULL because "=
    // NULL" matches no row. Columns the table lacks are skipped without a term.
    auto addMatch = [&](const QString& column) {
        const store::Column* c = table->column(column);
        const QVariant* v = lookup(row.oldValues, column);
        if (!c)
            return;
        const QVariant stored = toStorage(*c, v ? *v : QVariant());
        if (IsNullValue(stored)) {
            where.append(q(c->name) + QStringLiteral(" IS NULL"));
        } else {
            where.append(q(c->name) + QStringLiteral(" = ?"));
            whereValues.append(stored);
        }
    };

    switch (row.kind) {
    case ChangeKind::Insert: {
        // Checked before any SQL runs, so a new row missing a required key writes nothing.
        for (const QString& k : provider.key) {
            const QVariant* v = lookup(row.newValues, k);
            if (requiredKey(k) && (!v || IsNullValue(*v)))
                throw RowError(QStringLiteral("新记录缺少关键字段 %1 的值 (%2), 不能保存!").arg(k, table->name).toStdString());
        }
        QStringList cols;
        QVariantList values;
        for (auto it = row.newValues.constBegin(); it != row.newValues.constEnd(); ++it) {
            // A row may carry fields the provider does not write; only editable ones become
            // columns of the INSERT.
            if (!provider.isEditable(it.key()))
                continue;
            const store::Column* c = table->column(it.key());
            cols.append(q(c->name));
            values.append(toStorage(*c, it.value()));
        }
        // A row with no editable values is refused rather than inserting an all-default row.
        if (cols.isEmpty())
            throw RowError("a new row without values");
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(q(table->name), cols.join(QStringLiteral(", ")),
                                     QStringList(cols.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        exec.ExecSql(sql, values);
        return;
    }
    case ChangeKind::Modify: {
        QStringList sets;
        QVariantList values;
        // Only editable columns whose value changed by sameValue become SET terms. A field read as
        // 5 and sent back as 5.0 writes nothing.
        for (auto it = row.newValues.constBegin(); it != row.newValues.constEnd(); ++it) {
            if (!provider.isEditable(it.key()))
                continue;
            const QVariant* old = lookup(row.oldValues, it.key());
            if (old && sameValue(*old, it.value()))
                continue;
            const store::Column* c = table->column(it.key());
            sets.append(q(c->name) + QStringLiteral(" = ?"));
            values.append(toStorage(*c, it.value()));
            // Under KeyAndChangedOld each changed non-key column also matches its old value, so
            // another user's change to that column since the read makes the UPDATE match zero
            // rows.
            if (provider.keyMatch == KeyMatch::KeyAndChangedOld && !provider.key.contains(c->name))
                addMatch(c->name);
        }
        // Key terms follow the changed-column terms; where and whereValues grow together, so their
        // placeholder order agrees.
        for (const QString& k : provider.key)
            addMatch(k);
        // Returns before any statement runs, so an unchanged row is never checked against the
        // stored one.
        if (sets.isEmpty())
            return; // nothing the provider writes has changed
        const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                .arg(q(table->name), sets.join(QStringLiteral(", ")),
                                     where.join(QStringLiteral(" AND ")));
        // SET placeholders come before WHERE placeholders in the text, hence values then
        // whereValues.
        if (exec.ExecSql(sql, values + whereValues) == 0)
            throw RowError(kChangedByAnother);
        return;
    }
    case ChangeKind::Delete: {
        // A delete matches on the key's old values only.
        for (const QString& k : provider.key)
            addMatch(k);
        const QString sql =
            QStringLiteral("DELETE FROM %1 WHERE %2").arg(q(table->name), where.join(QStringLiteral(" AND ")));
        if (exec.ExecSql(sql, whereValues) == 0)
            throw RowError(kChangedByAnother);
        return;
    }
    }
}

} // namespace

// Case-insensitive linear scan in the map's key order; if two keys differ only by case, the first
// in that order is returned.
const QVariant* rowValue(const QVariantMap& values, const QString& column) {
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return &it.value();
    }
    return nullptr;
}

// Uses the same changed-and-editable test as the Modify branch of writeRow, and returns each
// column's spelling from the table catalogue rather than the client's.
QStringList modifiedColumns(const Provider& provider, const RowChange& row) {
    QStringList columns;
    for (auto it = row.newValues.constBegin(); it != row.newValues.constEnd(); ++it) {
        if (!provider.isEditable(it.key()))
            continue;
        const QVariant* old = lookup(row.oldValues, it.key());
        if (!(old && sameValue(*old, it.value())))
            columns.append(provider.baseTable()->column(it.key())->name);
    }
    return columns;
}

// ---- Executor ---------------------------------------------------------------

void Executor::guard(const QString& sql) {
    // A refused text is logged and raised as a DatabaseError with the SQLite authorisation code
    // before it is ever prepared.
    if (sql::commandGuardRefuses(sql)) {
        log_.refused(sql);
        throw store::DatabaseError(SQLITE_AUTH, QStringLiteral("Not Execute: ") + sql);
    }
    log_.executed(sql);
}

// Statements are cached by their exact text. At 512 entries the whole cache is cleared at once, so
// a statement reference held across another prepare may be destroyed by it.
store::Statement& Executor::prepare(const QString& sql, const QVariantList& values) {
    guard(sql);
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        if (statements_.size() >= 512)
            statements_.clear(); // texts built per column set stay few; bound them all the same
        it = statements_.emplace(sql, std::make_unique<store::Statement>(db_, sql)).first;
    }
    store::Statement& st = *it->second;
    // Reset first so a statement cached from an earlier use starts from its first row before new
    // values are bound from index 1.
    st.reset();
    bindAll(st, values);
    return st;
}

namespace {

// Resets a statement when its use ends, so that it holds no read snapshot.
struct ResetAfter {
    // Runs in the destructor, so the statement is reset even when step() or value() throws.
    store::Statement& st;
    ~ResetAfter() { st.reset(); }
};

} // namespace

qint64 Executor::ExecSql(const QString& sql, const QVariantList& values) {
    store::Statement& st = prepare(sql, values);
    ResetAfter done{st};
    // Steps to completion, discarding rows. changes() counts rows changed by the most recent
    // statement, so an UPDATE that matched nothing returns 0.
    while (st.step()) {
    }
    return db_.changes();
}

bool Executor::HasRows(const QString& sql, const QVariantList& values) {
    store::Statement& st = prepare(sql, values);
    ResetAfter done{st};
    // Steps once only: true as soon as a first row exists.
    return st.step();
}

QVariant Executor::ScalarOf(const QString& sql, const QVariantList& values) {
    store::Statement& st = prepare(sql, values);
    ResetAfter done{st};
    // First column of the first row, or an invalid QVariant when there is no row.
    return st.step() ? st.value(0) : QVariant();
}

namespace {

// PostgreSQL names unquoted result columns in lower case; a row carries the
// catalogue's spelling of a column's name, as on SQLite.
QString catalogueSpelling(const QString& name) {
    // Built once from the catalogue. If two columns share a lower-cased name with different
    // spellings, the later one wins. Names not in the catalogue, such as aliases, pass through
    // unchanged.
    static const QHash<QString, QString> spellings = [] {
        QHash<QString, QString> h;
        for (const store::Table& t : store::tables())
            for (const store::Column& c : t.columns)
                h.insert(c.name.toLower(), c.name);
        return h;
    }();
    return spellings.value(name, name);
}

} // namespace

QList<QVariantMap> Executor::Rows(const QString& sql, const QVariantList& values) {
    store::Statement& st = prepare(sql, values);
    ResetAfter done{st};
    // Only PostgreSQL result names are respelled; SQLite's are used as returned.
    const bool lowerCased = db_.engine() == store::Engine::Postgres;
    QList<QVariantMap> rows;
    while (st.step()) {
        QVariantMap row;
        for (int c = 0; c < st.columnCount(); ++c)
            row.insert(lowerCased ? catalogueSpelling(st.columnName(c)) : st.columnName(c), st.value(c));
        rows.append(std::move(row));
    }
    return rows;
}

// ---- PostingContext ---------------------------------------------------------

QVariant PostingContext::oldValue(const QString& column) const {
    const QVariant* v = lookup(row_.oldValues, column);
    return v ? *v : QVariant();
}

QVariant PostingContext::newValue(const QString& column) const {
    const QVariant* v = lookup(row_.newValues, column);
    return v ? *v : QVariant();
}

bool PostingContext::Changed(const QString& column) const {
    const QVariant* n = lookup(row_.newValues, column);
    if (!n)
        return false;
    const QVariant* o = lookup(row_.oldValues, column);
    // Absent from newValues means unchanged. With no old value, any non-null new value is a change
    // but a null is not. Old 3 and new 3.0 is unchanged; old absent and new 3 is changed.
    return !(o && sameValue(*o, *n)) && !(IsNullValue(*n) && !o);
}

QVariant PostingContext::Current(const QString& column) const {
    // The new value when Changed, otherwise the old, so an untouched column posts what was read.
    return Changed(column) ? newValue(column) : oldValue(column);
}

QVariant PostingContext::PostedValue(const QString& column, Which which) const {
    QVariant v;
    switch (which) {
    case Which::Old:
        v = oldValue(column);
        break;
    case Which::New:
        v = newValue(column);
        break;
    case Which::Current:
        v = Current(column);
        break;
    }
    const store::Table* table = provider_.baseTable();
    const store::Column* c = table ? table->column(column) : nullptr;
    if (!c)
        return v;
    // Text and Memo columns turn null into an empty text and numeric columns turn it into 0.0.
    // Other known columns go through toStorage; unknown columns return the raw value.
    if (c->type == store::ColumnType::Text || c->type == store::ColumnType::Memo)
        return IsNullValue(v) ? QVariant(QString()) : QVariant(v.toString());
    if (store::isNumeric(c->type))
        return IsNullValue(v) ? QVariant(0.0) : QVariant(v.toDouble());
    return toStorage(*c, v);
}

// ---- rules and batches --------------------------------------------------------

const PostingRule* PostingRules::find(const QString& provider) const {
    // Rules are held under lower-cased names, so lowering here makes the lookup case-insensitive.
    const auto it = rules_.constFind(provider.toLower());
    return it == rules_.constEnd() ? nullptr : &it.value();
}

QString rowErrorMessage(const std::exception& e) {
    const QString message = QString::fromUtf8(e.what());
    // Rewrites SQLite's unique-constraint text into a duplicate-key message keeping the original;
    // any other message passes unchanged.
    if (message.contains(QStringLiteral("UNIQUE constraint failed")))
        return QStringLiteral("The row would create duplicate values in the key (%1)").arg(message);
    return message;
}

namespace {

// One try at a request inside its transaction. With rowSavepoints each row
// runs in a savepoint of its own, so that a refused row leaves no trace and
// the others go on; without, the first refused row ends the try.
ApplyResult applyRows(Executor& exec, const QList<ApplyBatch>& batches, const PostingRules& rules,
                      bool rowSavepoints) {
    ApplyResult result;
    store::Database& db = exec.database();
    // Made anew for each try, so a retried request settles its keys again.
    DocumentKeys keys(exec);
    for (int b = 0; b < batches.size(); ++b) {
        const ApplyBatch& batch = batches[b];
        const PostingRule* rule = rules.find(batch.provider->name);
        for (int r = 0; r < batch.rows.size(); ++r) {
            // Opened before settling and writing, so rolling back to it also undoes a failed
            // posting rule's writes.
            if (rowSavepoints)
                db.exec(QStringLiteral("SAVEPOINT apply_row"));
            try {
                // The row as it is stored and posted: the values settled
                // here replace the client's before anything is written.
                RowChange row = batch.rows[r];
                // settle may replace values in this copy; the client's original row is passed to
                // keep later.
                const QList<SettledValue> settled = keys.settle(*batch.provider, row);
                writeRow(exec, *batch.provider, row);
                if (rule) {
                    PostingContext context(exec, *batch.provider, row);
                    (*rule)(context);
                }
                if (rowSavepoints)
                    db.exec(QStringLiteral("RELEASE apply_row"));
                // Reached only once the row has been written and posted, so keep and the replaced
                // list record successful rows only.
                keys.keep(*batch.provider, batch.rows[r], settled);
                for (const SettledValue& s : settled)
                    result.replaced.append(ReplacedValue{b, r, s.column, s.value});
            } catch (const std::exception& e) {
                ++result.errorCount;
                result.errors.append(ApplyError{b, r, rowErrorMessage(e)});
                // Without savepoints the first error ends the try; the caller rolls back the whole
                // transaction.
                if (!rowSavepoints)
                    return result;
                // Rolling back undoes the row and releasing drops the savepoint, so the same name
                // can be reused by the next row.
                db.exec(QStringLiteral("ROLLBACK TO apply_row"));
                db.exec(QStringLiteral("RELEASE apply_row"));
            }
        }
    }
    return result;
}

} // namespace

ApplyResult applyBatches(Executor& exec, const QList<ApplyBatch>& batches, int maxErrors, const PostingRules& rules,
                         const RequestCheck& refuse) {
    store::Database& db = exec.database();
    // A request that tolerates no error (a window's save) is tried first
    // without a savepoint per row (each costs two statements, on PostgreSQL
    // two round trips). Should a row be refused, the whole try goes back and
    // the request runs again row by row, so that every refused row is named
    // as before.
    bool rowSavepoints = maxErrors != 0;
    // Runs at most twice: once without savepoints when maxErrors is 0, then once with them.
    for (;;) {
        ApplyResult result;
        db.begin();
        try {
            // The refusal check runs inside the transaction, before any row, and ends the request
            // with its one error.
            if (refuse) {
                if (std::optional<ApplyError> refused = refuse()) {
                    db.rollback();
                    result.errorCount = 1;
                    result.errors.append(*refused);
                    return result;
                }
            }
            result = applyRows(exec, batches, rules, rowSavepoints);
            // maxErrors of -1 commits any number of errors. With maxErrors 2, three refused rows
            // roll everything back.
            if (maxErrors == -1 || result.errorCount <= maxErrors) {
                db.commit();
                result.committed = true;
                return result;
            }
            db.rollback();
            // Nothing was kept, so no replaced values are reported back.
            result.replaced.clear();
            // With maxErrors 0, the first try stops at the first refused row. The second try, with
            // savepoints, lists every refused row before rolling back and returning.
            if (rowSavepoints)
                return result;
            rowSavepoints = true;
        } catch (...) {
            // Failures outside a row, such as begin, commit, savepoint statements or the refusal
            // check, roll back any open transaction and propagate to the caller.
            if (db.inTransaction())
                db.rollback();
            throw;
        }
    }
}

} // namespace sylvar::server
