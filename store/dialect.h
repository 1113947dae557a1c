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
};

class SqliteDialect : public Dialect {
public:
    QString name() const override { return QStringLiteral("sqlite"); }
    QStringList createTable(const Table& table) const override;
    QString createIndex(const Table& table, const Index& index, bool ifMissing = false) const override;

private:
    QString columnDefinition(const Table& table, const Column& column) const;
};

const SqliteDialect& sqliteDialect();

} // namespace sylvar::store
