#pragma once
// What differs between database engines when a statement of the client's
// dialect is written out. The translator resolves names and types and walks
// the tree; an Engine only spells the constructs whose form depends on the
// engine. SqliteEngine and PostgresEngine implement the same hooks.

#include "store/catalogue.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace sylvar::sql {

using ValueType = std::optional<store::ColumnType>; // nullopt: not known

class Engine {
public:
    virtual ~Engine() = default;
    virtual QString name() const = 0;

    virtual QString identifier(const QString& name) const = 0;
    virtual QString text(const QString& value) const = 0;
    virtual QString date(const QDate& value) const = 0;
    virtual QString boolean(bool value) const = 0;
    virtual QString parameter(int number) const = 0; // numbered from 1
    // A parameter where nothing around it tells the engine its type (a select
    // list item, IS NULL, arithmetic, a function's argument): the type the
    // translator derived for it, nullopt when it has none.
    virtual QString typedParameter(int number, ValueType type) const = 0;

    // Jet's '/' always divides as real numbers, '\' and MOD on rounded integers.
    virtual QString realDivision(const QString& a, const QString& b) const = 0;
    virtual QString integerDivision(const QString& a, const QString& b) const = 0;
    virtual QString modulo(const QString& a, const QString& b) const = 0;
    // Jet's '&': null counts as the empty text, numbers in their plain form.
    virtual QString concatenate(const QString& a, const QString& b) const = 0;
    // '+' between two texts (null stays null).
    virtual QString appendText(const QString& a, const QString& b) const = 0;
    // Date arithmetic on stored dates: date ± days, and date − date in days.
    virtual QString addDays(const QString& date, const QString& days, bool subtract) const = 0;
    virtual QString daysBetween(const QString& a, const QString& b) const = 0;
    // A number stored into a date column: Jet's day serial (0 = 1899-12-30).
    virtual QString dateFromSerial(const QString& number) const = 0;
    // A number stored into a yes/no column: 1 for any non-zero value.
    virtual QString yesNoFromNumber(const QString& number) const = 0;
    // A value used as a condition (WHERE, ON, HAVING, iif, NOT, AND, OR): a
    // yes/no column, a number, a CASE. Comparisons, AND, OR, NOT, IN, BETWEEN,
    // LIKE, IS NULL and EXISTS are conditions already and do not come here.
    // SQLite takes a number as a condition as it stands; an engine with a
    // real boolean type compares it with 0.
    virtual QString predicate(const QString& value, ValueType type) const = 0;
    // A condition used as a value (a select list item, an operand, a stored
    // value): 1 when it holds, 0 when not, null when it is unknown, as SQLite
    // gives it.
    virtual QString truthValue(const QString& condition) const = 0;
    // value [NOT] LIKE pattern as the client writes it ('%' and '_'; Jet's '*'
    // and '?' are plain characters): ASCII letters match either case, no
    // escape character.
    virtual QString like(const QString& value, ValueType type, const QString& pattern, bool negated) const = 0;
    // One term of ORDER BY. Nulls come first in ascending order, last in
    // descending order.
    virtual QString orderTerm(const QString& term, bool descending) const = 0;
    // Every column of a query read as a table: a part of a union that has a
    // row limit of its own.
    virtual QString selectAll(const QString& query) const = 0;
    // A number or yes/no value that iif, switch or Nz choose beside texts:
    // SQLite keeps it as it is; an engine that needs one type per expression
    // writes it as text in its plain form.
    virtual QString numberAmongTexts(const QString& value, ValueType type) const = 0;
    // The row limit of TOP n, appended after ORDER BY.
    virtual QString limit(int rows) const = 0;
    // A function of the dialect (lower-case Jet name, arguments already
    // written and checked for count). Raises SqlError when the engine has no
    // equivalent.
    virtual QString function(const QString& name, const QStringList& args, const QList<ValueType>& types) const = 0;
    // The clause that makes an INSERT, UPDATE or DELETE return a column of
    // every row it wrote (the new values) or removed, appended to the statement.
    virtual QString returning(const QString& column) const = 0;
};

} // namespace sylvar::sql
