#pragma once
// What differs between database engines, kept in one place. Everything else
// in the system speaks the catalogue and the client's SQL dialect; only a
// Dialect knows how the engine spells types, constraints and identifiers.

#include "store/catalogue.h"

#include <QStringList>

namespace sylvar::store {

class Dialect {
public:
    virtual ~Dialect() = default;
    virtual QString name() const = 0;
    virtual QString quoteIdentifier(const QString& identifier) const;
    // CREATE TABLE and CREATE INDEX statements for one catalogue table.
    virtual QStringList createTable(const Table& table) const = 0;
    // The CREATE INDEX statement of one index of the table; with ifMissing it
    // leaves an index of that name in place.
    virtual QString createIndex(const Table& table, const Index& index, bool ifMissing = false) const = 0;
    // The name the index has in the database: ix_TABLE_COLUMNS, ux_… for a unique one.
    QString indexName(const Table& table, const Index& index) const;

protected:
    QStringList createTableWith(const Table& table, const QStringList& columns) const;
    QString createIndexWith(const Table& table, const Index& index, bool ifMissing) const;
};

class SqliteDialect : public Dialect {
public:
    QString name() const override { return QStringLiteral("sqlite"); }
    QStringList createTable(const Table& table) const override;
    QString createIndex(const Table& table, const Index& index, bool ifMissing = false) const override;

private:
    QString columnDefinition(const Table& table, const Column& column) const;
};

// Names are stored in lower case, PostgreSQL's own way, so that SQL typed
// without quotes (by the server, or by an administrator in psql) finds them.
// Texts are `text` (`citext` where the table compares case-insensitively, as
// SQLite's NOCASE), all in the "C" collation so that they sort in code-point
// order as on SQLite whatever the database's locale; yes/no is smallint 0/1
// and dates are 'YYYY-MM-DD' texts, the same values as in a SQLite file.
class PostgresDialect : public Dialect {
public:
    QString name() const override { return QStringLiteral("postgresql"); }
    QString quoteIdentifier(const QString& identifier) const override;
    QStringList createTable(const Table& table) const override;
    QString createIndex(const Table& table, const Index& index, bool ifMissing = false) const override;

private:
    QString columnDefinition(const Table& table, const Column& column) const;
};

const SqliteDialect& sqliteDialect();
const PostgresDialect& postgresDialect();

} // namespace sylvar::store
