#pragma once
// Translation of one statement of the client's SQL dialect (Jet, as the
// client and the posting rules compose it) into the engine's SQL. The text is
// tokenized, parsed into a tree, resolved against the table catalogue and
// written out by an Engine. Only one SELECT (with UNION [ALL]), INSERT, UPDATE
// or DELETE over catalogue tables passes; everything else raises SqlError.

#include "server/sql/engine.h"
#include "server/sql/error.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace sylvar::sql {

enum class StatementKind { Select, Insert, Update, Delete };

struct ResultColumn {
    QString name;
    ValueType type; // nullopt when it cannot be derived
};

struct Parameter {
    int number = 0; // 1-based position in the engine text
    QString name;   // empty for '?'
    ValueType type; // derived from what the parameter is compared with or stored into
    bool used = true; // false when its expression was replaced by a fixed value
};

struct Translation {
    QString sql;
    StatementKind kind = StatementKind::Select;
    QString table; // the table written by INSERT, UPDATE and DELETE
    QStringList writtenColumns; // the columns INSERT fills or UPDATE sets, as the catalogue spells them
    bool insertsFromQuery = false; // INSERT … SELECT
    QString returning; // the column every written row returns, when asked for
    QList<Parameter> parameters;
    QList<ResultColumn> columns; // SELECT only, in result order
};

struct TranslateOptions {
    // Types of result columns that the caller knows (a provider's declared
    // columns). They take precedence over derived types for result columns
    // of that name (case-insensitive).
    QHash<QString, store::ColumnType> knownColumns;
    // Connections that only read (the report service) accept SELECT only.
    bool readOnly = false;
    // Values an INSERT stores in these columns whatever the statement says
    // (the server stamps rows with what it knows itself). Adds the column when
    // the statement leaves it out; an INSERT … SELECT is refused.
    QHash<QString, QVariant> fixedValues;
    // Asks INSERT, UPDATE and DELETE to return this column of every row they
    // write or remove; ignored for SELECT.
    QString returning;
};

// A parameter value in the form the database stores for the parameter's
// type: a date (QDate, or a text such as "2004-3-5") as 'YYYY-MM-DD', a yes/no
// value (bool, number, "True"/"False") as 1/0, a number from its text. Null
// stays null; a value of unknown type only has dates and bools converted.
// Raises SqlError when the value cannot take the type.
QVariant storedParameterValue(const QVariant& value, ValueType type);

// The engine of the running server.
const Engine& sqliteEngine();

Translation translate(const QString& text, const Engine& engine, const TranslateOptions& options = {});
inline Translation translate(const QString& text, const TranslateOptions& options = {}) {
    return translate(text, sqliteEngine(), options);
}

} // namespace sylvar::sql
