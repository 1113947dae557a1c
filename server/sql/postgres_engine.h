#pragma once
// The PostgreSQL side of the translator: the engine spelling and the
// functions the written SQL calls, defined in the database in SQL and
// PL/pgSQL.
//
// Tables are stored so that values read as SQLite gives them
// (store::PostgresDialect): names in lower case, integers as bigint, small
// integers and yes/no values as smallint 0/1, floats as double precision,
// texts as text, or citext where names compare without letter case, dates as
// 'YYYY-MM-DD' texts, all texts in code-point order (collation "C").

#include "server/sql/engine.h"

#include <QStringList>

namespace sylvar::sql {

class PostgresEngine : public Engine {
public:
    QString name() const override { return QStringLiteral("postgresql"); }
    QString identifier(const QString& name) const override;
    QString text(const QString& value) const override;
    QString date(const QDate& value) const override;
    QString boolean(bool value) const override;
    QString parameter(int number) const override;
    QString typedParameter(int number, ValueType type) const override;
    QString realDivision(const QString& a, const QString& b) const override;
    QString integerDivision(const QString& a, const QString& b) const override;
    QString modulo(const QString& a, const QString& b) const override;
    QString concatenate(const QString& a, const QString& b) const override;
    QString appendText(const QString& a, const QString& b) const override;
    QString addDays(const QString& date, const QString& days, bool subtract) const override;
    QString daysBetween(const QString& a, const QString& b) const override;
    QString dateFromSerial(const QString& number) const override;
    QString yesNoFromNumber(const QString& number) const override;
    QString predicate(const QString& value, ValueType type) const override;
    QString truthValue(const QString& condition) const override;
    QString like(const QString& value, ValueType type, const QString& pattern, bool negated) const override;
    QString orderTerm(const QString& term, bool descending) const override;
    QString selectAll(const QString& query) const override;
    QString numberAmongTexts(const QString& value, ValueType type) const override;
    QString limit(int rows) const override;
    QString function(const QString& name, const QStringList& args, const QList<ValueType>& types) const override;
    QString returning(const QString& column) const override;
};

const Engine& postgresEngine();

// CREATE OR REPLACE FUNCTION statements, in order, for the functions that
// translated SQL calls: sylvar_format, sylvar_val, sylvar_str, sylvar_int and
// sylvar_concat (Jet's Format, Val, CStr, Int and '&', giving exactly what
// jetFormat, jetVal, jetStr, jetInt and jetConcat give), with overloads for
// double precision, bigint, integer, numeric and text (varchar, citext and
// untyped literals resolve to text), and sylvar_round (SQLite's round() to a
// whole number) and the helpers they use, all sylvar_*. Every function is
// immutable, has no side effects and runs no dynamic SQL. Run once when a
// database is created; the texts contain no parameters.
QStringList postgresFunctionDefinitions();

} // namespace sylvar::sql
