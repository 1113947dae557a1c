#pragma once
// The syntax tree of one statement of the client's SQL dialect, as the parser
// reads it: nothing here is resolved against the catalogue yet.

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace sylvar::sql::ast {

struct Query;

struct Expr {
    enum class Kind {
        Null,
        Integer,
        Float,
        String,
        Date,
        Bool,
        Parameter, // number = parameter number from 1
        Column,    // qualifier (may be empty) . text
        Unary,     // text: "-", "+", "not"
        Binary,    // text: operator ("+", "and", "=", "mod" …), args[0], args[1]
        Call,      // text: function name in lower case; star for count(*)
        Subquery,  // scalar sub-select
        Exists,
        InList,    // args[0] in (args[1…])
        InQuery,   // args[0] in (query)
        Between,   // args[0] between args[1] and args[2]
        Like,      // args[0] like args[1]
        IsNull,    // args[0] is null
    };
    Kind kind = Kind::Null;
    QString text;
    QString qualifier;
    QDate date;
    bool boolValue = false;
    bool negated = false; // not in / not between / not like / is not null
    bool star = false;
    int number = 0;
    int position = 0;
    std::vector<std::unique_ptr<Expr>> args;
    std::unique_ptr<Query> query;
};
using ExprPtr = std::unique_ptr<Expr>;

struct SelectItem {
    ExprPtr expr;          // null for a star
    QString alias;         // empty when none was written
    bool star = false;     // * or qualifier.*
    QString starQualifier; // empty for a bare *
    int position = 0;
};

enum class JoinKind { Inner, Left, Right };

struct FromItem {
    enum class Kind { Table, Derived, Join } kind = Kind::Table;
    QString name;  // table name
    QString alias; // empty when none was written
    int position = 0;
    std::unique_ptr<Query> query; // Derived
    JoinKind join = JoinKind::Inner;
    std::unique_ptr<FromItem> left, right; // Join
    ExprPtr on;
};
using FromItemPtr = std::unique_ptr<FromItem>;

struct SelectCore {
    bool distinct = false;
    int top = -1; // -1 without top
    std::vector<SelectItem> items;
    std::vector<FromItemPtr> from; // the comma list
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
    int position = 0;
};

struct OrderItem {
    ExprPtr expr;
    bool descending = false;
};

struct Query {
    std::vector<SelectCore> parts;
    std::vector<bool> unionAll; // between parts[i] and parts[i+1]
    std::vector<OrderItem> orderBy;
};

struct Statement {
    enum class Kind { Select, Insert, Update, Delete } kind = Kind::Select;
    std::unique_ptr<Query> query; // Select, and Insert … select
    QString table;                // Insert, Update, Delete
    int tablePosition = 0;
    QStringList columns;              // Insert column list (empty: every column)
    std::vector<int> columnPositions; // Insert
    std::vector<ExprPtr> values;      // Insert … values
    std::vector<std::pair<QString, ExprPtr>> assignments; // Update
    ExprPtr where;                                        // Update, Delete
    QStringList parameterNames; // by number - 1; empty name for '?'
};

} // namespace sylvar::sql::ast
