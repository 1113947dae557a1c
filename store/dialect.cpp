/*
 * Turns catalogue tables into CREATE TABLE and CREATE INDEX statements for SQLite and PostgreSQL.
 * Each engine's createTable builds one column definition per catalogue column through its own
 * columnDefinition. It then hands that list to the shared createTableWith, which adds the primary
 * key clause and one createIndex statement for each index. Identifiers all go through the virtual
 * quoteIdentifier, so PostgreSQL's lower-casing reaches table, column, key and index names alike.
 * Each engine's dialect is a single function-local static.
 */
#include "store/dialect.h"

namespace sylvar::store {

// Standard SQL escaping: a quote inside the name is doubled, so a"b comes out as "a""b".
QString Dialect::quoteIdentifier(const QString& identifier) const {
    QString quoted = identifier;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// The name uses the catalogue spelling, e.g. a unique index on columns A and B of CGSHZB gives
// ux_CGSHZB_A_B; a dialect's quoteIdentifier may still change its case.
QString Dialect::indexName(const Table& table, const Index& index) const {
    const QString kind = index.unique ? QStringLiteral("ux") : QStringLiteral("ix");
    return QStringLiteral("%1_%2_%3").arg(kind, table.name, index.columns.join(u'_'));
}

QString SqliteDialect::columnDefinition(const Table& table, const Column& column) const {
    const QString q = quoteIdentifier(column.name);
    QString sql = q;
    switch (column.type) {
    case ColumnType::Integer:
        sql += QStringLiteral(" INTEGER");
        break;
    case ColumnType::SmallInt:
        // SQLite has no 16-bit type, so the SmallInt range is enforced by a CHECK on an INTEGER
        // column.
        sql += QStringLiteral(" INTEGER CHECK (%1 BETWEEN -32768 AND 32767)").arg(q);
        break;
    case ColumnType::Float:
        sql += QStringLiteral(" REAL");
        break;
    case ColumnType::Text:
        sql += QStringLiteral(" TEXT");
        if (table.caseInsensitiveText)
            sql += QStringLiteral(" COLLATE NOCASE");
        // length() counts characters, matching the catalogue's width; a NULL value passes the
        // CHECK because the comparison yields NULL.
        sql += QStringLiteral(" CHECK (length(%1) <= %2)").arg(q).arg(column.width);
        break;
    case ColumnType::YesNo:
        // Yes/no columns can never be NULL; a row inserted without them stores 0.
        sql += QStringLiteral(" INTEGER NOT NULL DEFAULT 0 CHECK (%1 IN (0, 1))").arg(q);
        break;
    case ColumnType::Date:
        // Dates are 'YYYY-MM-DD' texts, so that text order is date order.
        sql += QStringLiteral(" TEXT CHECK (%1 GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]')").arg(q);
        break;
    case ColumnType::Memo:
        sql += QStringLiteral(" TEXT");
        if (table.caseInsensitiveText)
            sql += QStringLiteral(" COLLATE NOCASE");
        break;
    }
    // Key columns get an explicit NOT NULL because SQLite otherwise accepts NULL in a non-INTEGER
    // primary key column.
    if (table.key.contains(column.name))
        sql += QStringLiteral(" NOT NULL");
    else if (column.kept && isNumeric(column.type))
        sql += QStringLiteral(" DEFAULT 0"); // balances and stock start at zero, never at null
    return sql;
}

QStringList SqliteDialect::createTable(const Table& table) const {
    QStringList columns;
    for (const Column& c : table.columns)
        columns.append(columnDefinition(table, c));
    return createTableWith(table, columns);
}

// Shared by both engines: the column definitions come already spelled for the engine, and only the
// key list and the index statements are added here.
QStringList Dialect::createTableWith(const Table& table, const QStringList& columns) const {
    QStringList parts = columns;
    if (!table.key.isEmpty()) {
        QStringList key;
        for (const QString& k : table.key)
            key.append(quoteIdentifier(k));
        parts.append(QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QStringLiteral(", "))));
    }
    QStringList statements;
    statements.append(QStringLiteral("CREATE TABLE %1 (\n  %2\n)")
                          .arg(quoteIdentifier(table.name), parts.join(QStringLiteral(",\n  "))));
    for (const Index& index : table.indexes)
        statements.append(createIndex(table, index));
    return statements;
}

QString SqliteDialect::createIndex(const Table& table, const Index& index, bool ifMissing) const {
    return createIndexWith(table, index, ifMissing);
}

// With ifMissing the statement reads CREATE INDEX IF NOT EXISTS, so it can be re-run against a
// database that already has the index.
QString Dialect::createIndexWith(const Table& table, const Index& index, bool ifMissing) const {
    QStringList cols;
    for (const QString& c : index.columns)
        cols.append(quoteIdentifier(c));
    QString sql = QStringLiteral("CREATE %1INDEX %2%3 ON %4 (%5)")
                      .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
                           ifMissing ? QStringLiteral("IF NOT EXISTS ") : QString(),
                           quoteIdentifier(indexName(table, index)), quoteIdentifier(table.name),
                           cols.join(QStringLiteral(", ")));
    // The condition is appended verbatim, making a partial index; it must be valid SQL for the
    // engine it runs on.
    if (!index.condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + index.condition;
    return sql;
}

// The instance is built on first call, with initialization guarded by the language.
const SqliteDialect& sqliteDialect() {
    static const SqliteDialect dialect;
    return dialect;
}

// Lowers before quoting, so "CGSHZB" becomes "cgshzb" and unquoted SQL finds it.
QString PostgresDialect::quoteIdentifier(const QString& identifier) const {
    return Dialect::quoteIdentifier(identifier.toLower());
}

QString PostgresDialect::columnDefinition(const Table& table, const Column& column) const {
    const QString q = quoteIdentifier(column.name);
    // citext gives the case-insensitive comparison that SQLite's NOCASE gives.
    const QString text = table.caseInsensitiveText ? QStringLiteral(" citext COLLATE \"C\"") : QStringLiteral(" text COLLATE \"C\"");
    QString sql = q;
    switch (column.type) {
    case ColumnType::Integer:
        sql += QStringLiteral(" bigint");
        break;
    case ColumnType::SmallInt:
        sql += QStringLiteral(" smallint");
        break;
    case ColumnType::Float:
        sql += QStringLiteral(" double precision");
        break;
    case ColumnType::Text:
        sql += text + QStringLiteral(" CHECK (length(%1) <= %2)").arg(q).arg(column.width);
        break;
    case ColumnType::YesNo:
        sql += QStringLiteral(" smallint NOT NULL DEFAULT 0 CHECK (%1 IN (0, 1))").arg(q);
        break;
    case ColumnType::Date:
        // An anchored regular expression checking the same shape as SQLite's GLOB pattern.
        sql += QStringLiteral(" text COLLATE \"C\" CHECK (%1 ~ '^[0-9]{4}-[01][0-9]-[0-3][0-9]$')").arg(q);
        break;
    case ColumnType::Memo:
        sql += text;
        break;
    }
    // Same key and kept-column rule as on SQLite, so both engines start kept balances at 0.
    if (table.key.contains(column.name))
        sql += QStringLiteral(" NOT NULL");
    else if (column.kept && isNumeric(column.type))
        sql += QStringLiteral(" DEFAULT 0");
    return sql;
}

QStringList PostgresDialect::createTable(const Table& table) const {
    QStringList columns;
    for (const Column& c : table.columns)
        columns.append(columnDefinition(table, c));
    return createTableWith(table, columns);
}

QString PostgresDialect::createIndex(const Table& table, const Index& index, bool ifMissing) const {
    return createIndexWith(table, index, ifMissing);
}

const PostgresDialect& postgresDialect() {
    static const PostgresDialect dialect;
    return dialect;
}

} // namespace sylvar::store
