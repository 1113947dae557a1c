/*
 * Turns one parsed statement into the SQL of a given Engine, deriving a type for every value it
 * writes so that literals, parameters and operators take the form that engine needs. translate
 * parses the text, and writeStatement dispatches on the statement's kind. Translator walks queries
 * through selectCore, from and expr, which descend into binary, call and operand, with a Scope
 * chain for name resolution and a SelectContext for select-list aliases. Parameter types are
 * learnt as their contexts are met and kept in the Translation's parameter list, which the
 * Translator shares; when a cast was written before a later use typed its parameter, the statement
 * is translated a second time with the first pass's types. storedParameterValue converts a bound
 * value to the form stored for a parameter's type.
 */
#include "server/sql/translator.h"

#include "common/values.h"
#include "server/sql/ast.h"
#include "server/sql/parser.h"

#include <QSet>

#include <functional>
#include <map>

namespace sylvar::sql {

namespace {

using namespace ast;
using store::ColumnType;

// ValueType is empty when a type is unknown (a parameter not yet typed, NULL), and an empty type
// fails each of these tests.
bool isNumericType(ValueType t) {
    return t && (*t == ColumnType::Integer || *t == ColumnType::SmallInt || *t == ColumnType::Float);
}
bool isIntegralType(ValueType t) {
    return t && (*t == ColumnType::Integer || *t == ColumnType::SmallInt);
}
bool isTextType(ValueType t) {
    return t && (*t == ColumnType::Text || *t == ColumnType::Memo);
}
bool isDateType(ValueType t) {
    return t && *t == ColumnType::Date;
}
// Table names, aliases, column names and result names are all matched without regard to case
// through this test.
bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The numeric type of an arithmetic result: integral when both sides are,
// otherwise a float; an unknown side (a parameter, null) takes the other's.
ValueType arithmeticType(ValueType a, ValueType b) {
    if (!a)
        return isNumericType(b) ? b : ValueType(ColumnType::Float);
    if (!b)
        return isNumericType(a) ? a : ValueType(ColumnType::Float);
    // Worked cases: Integer with SmallInt gives Integer rather than SmallInt; Integer with Float,
    // or any known non-numeric side such as Text, gives Float; an empty side beside SmallInt gives
    // SmallInt.
    if (isIntegralType(a) && isIntegralType(b))
        return ColumnType::Integer;
    return ColumnType::Float;
}

// What one expression was written as: its SQL, its type (empty when unknown), whether it is a
// condition, and the parameter it is, so that a caller that learns a type later can rewrite that
// parameter with a cast through typedParameter.
struct Emitted {
    QString sql;
    ValueType type;
    // The SQL is a condition (a comparison, AND, OR, NOT, IN, BETWEEN, LIKE,
    // IS NULL, EXISTS) rather than a value; value() turns it into 0/1.
    bool condition = false;
    int parameter = 0; // the number of the parameter the SQL stands for, 0 for other SQL
};

// One entry of a FROM clause as name resolution sees it: a catalogue table or a derived table with
// the columns its select returns.
struct Source {
    QString alias; // the qualifier of its columns in the written SQL
    QList<ResultColumn> columns;
    QString table; // the catalogue table it reads, empty for a derived table
};

// Password hashes are read by the server's own sign-in and password change
// only: to client SQL the column reads as null, on every engine (SQLite's
// authorizer says the same again; the session refuses writing it).
bool hiddenColumn(const Source& source, const QString& column) {
    // The test is on the catalogue table name, not the alias, so reading AppUser under another
    // alias still yields NULL; a derived table has an empty table name, and its select has already
    // written the column as NULL.
    return source.table.compare(QLatin1String("AppUser"), Qt::CaseInsensitive) == 0 &&
           column.compare(QLatin1String("uPassword"), Qt::CaseInsensitive) == 0;
}

// The sources of one select; parent is the enclosing select's scope, so a sub-select can name
// outer columns, and resolve searches the innermost scope first.
struct Scope {
    std::vector<Source> sources;
    const Scope* parent = nullptr;
};

// The select list being written: aliased items can be referred to by later
// (or earlier) items, and such a reference stands for the item's expression.
struct SelectContext {
    struct Item {
        const SelectItem* item = nullptr;
        Emitted result;
        // State 1 marks an item whose expression is being written, so a reference to its own
        // alias, or a cycle of aliases, falls back to a table column instead of recursing.
        int state = 0; // 0 not written, 1 being written, 2 written
    };
    std::vector<Item> items;
    // Only aliased, non-star items are entered; a later item with the same alias replaces an
    // earlier one in this map.
    QHash<QString, int> aliases; // lower-case alias -> index in items
    const Scope* scope = nullptr;
};

struct QueryResult {
    QString sql;
    QList<ResultColumn> columns;
};

// How call() derives a function's result type: Same takes the first argument's type, Sum gives
// Integer for an integral argument and Float otherwise, Unknown leaves the type empty.
enum class ResultRule { Same, Integer, Float, Text, Date, Unknown, Sum };

struct FunctionInfo {
    const char* name;
    int minArgs;
    int maxArgs;
    ResultRule result;
};

// Name, least and most argument count, and result rule of each function that call() writes through
// Engine::function; iif, switch, isnull and nz are handled before this table is searched. The name
// is compared exactly, case included.
const FunctionInfo functions[] = {
    {"val", 1, 1, ResultRule::Float},     {"format", 1, 2, ResultRule::Text},   {"int", 1, 1, ResultRule::Same},
    {"fix", 1, 1, ResultRule::Same},      {"abs", 1, 1, ResultRule::Same},      {"sum", 1, 1, ResultRule::Sum},
    {"count", 1, 1, ResultRule::Integer}, {"max", 1, 1, ResultRule::Same},      {"min", 1, 1, ResultRule::Same},
    {"avg", 1, 1, ResultRule::Float},     {"left", 2, 2, ResultRule::Text},     {"right", 2, 2, ResultRule::Text},
    {"mid", 2, 3, ResultRule::Text},      {"len", 1, 1, ResultRule::Integer},   {"trim", 1, 1, ResultRule::Text},
    {"ltrim", 1, 1, ResultRule::Text},    {"rtrim", 1, 1, ResultRule::Text},    {"ucase", 1, 1, ResultRule::Text},
    {"lcase", 1, 1, ResultRule::Text},    {"instr", 2, 2, ResultRule::Integer}, {"year", 1, 1, ResultRule::Integer},
    {"month", 1, 1, ResultRule::Integer}, {"day", 1, 1, ResultRule::Integer},   {"date", 0, 0, ResultRule::Date},
    {"now", 0, 0, ResultRule::Unknown},   {"cstr", 1, 1, ResultRule::Text},     {"cdbl", 1, 1, ResultRule::Float},
    {"clng", 1, 1, ResultRule::Integer},  {"cint", 1, 1, ResultRule::Integer},  {"cdate", 1, 1, ResultRule::Date},
};

// One pass over one statement. It writes into the caller's parameter list, so types derived in one
// expression are seen by every later one, and it records each cast it writes for castsOutdated.
class Translator {
public:
    // finalTypes: the parameter types a first pass over the statement derived,
    // for the casts of parameters written before their type was known.
    Translator(const Engine& engine, QList<Parameter>& parameters, const QList<ValueType>* finalTypes = nullptr)
        : engine_(engine), parameters_(parameters), finalTypes_(finalTypes) {}

    QueryResult query(const Query& q, const Scope* parent);
    Emitted expr(const Expr& e, const Scope& scope, SelectContext* select);
    // An expression in a place that takes a condition.
    QString condition(const Expr& e, const Scope& scope, SelectContext* select) {
        // A value used as a condition goes through engine_.predicate with its type; SQL that is
        // already a condition is used as written.
        const Emitted c = expr(e, scope, select);
        return c.condition ? c.sql : engine_.predicate(c.sql, c.type);
    }
    // The SQL of an expression in a place that takes a value.
    QString value(const Emitted& e) const { return e.condition ? engine_.truthValue(e.sql) : e.sql; }
    // A value written into a column of the given type (INSERT, UPDATE).
    QString storedValue(const Expr& e, const Scope& scope, ValueType target);
    // Whether a parameter was cast to a type other than the one the whole
    // statement gives it (it was written before a later use typed it).
    bool castsOutdated() const {
        // Example: in "select :p, … where ID = :p" the first :p is cast while still untyped,
        // giving (1, empty); the WHERE then types it as ID's type, which now differs, so a second
        // pass is needed. A parameter that stays untyped throughout never counts.
        for (const auto& [number, type] : casts_)
            if (parameters_[number - 1].type && parameters_[number - 1].type != type)
                return true;
        return false;
    }

private:
    const Engine& engine_;
    QList<Parameter>& parameters_;
    const QList<ValueType>* finalTypes_;
    QList<std::pair<int, ValueType>> casts_; // parameter number, type written
    // Numbers unaliased derived tables derived1, derived2, … across the whole statement, so names
    // stay distinct between selects; each pass uses a new Translator, so both passes give the same
    // names.
    int derivedCount_ = 0;
    // Aggregates belong in select lists, HAVING and ORDER BY, not in WHERE,
    // ON, GROUP BY or the values of INSERT and UPDATE.
    bool aggregatesAllowed_ = false;

    // Sets the flag for the life of the object and restores the previous value on exit, also when
    // an SqlError leaves the scope, so a nested select never changes the enclosing clause's
    // setting.
    struct AggregateScope {
        AggregateScope(Translator& t, bool allowed) : translator(t), saved(t.aggregatesAllowed_) {
            t.aggregatesAllowed_ = allowed;
        }
        ~AggregateScope() { translator.aggregatesAllowed_ = saved; }
        Translator& translator;
        bool saved;
    };

    QString selectCore(const SelectCore& c, const Scope* parent, const std::vector<OrderItem>* orderBy,
                       QList<ResultColumn>& columns);
    QString from(const std::vector<FromItemPtr>& items, Scope& scope);
    Emitted column(const Expr& e, const Scope& scope, SelectContext* select);
    Emitted binary(const Expr& e, const Scope& scope, SelectContext* select);
    Emitted call(const Expr& e, const Scope& scope, SelectContext* select);
    // A value compared with something of the given type: a text that reads
    // as a date becomes a date, and a parameter takes that type. The
    // comparison or the column a parameter is stored into gives the engine
    // its type; in arithmetic (typed) it is cast.
    Emitted operand(const Expr& e, const Scope& scope, SelectContext* select, ValueType other, bool typed = false);
    // A parameter where the context gives the engine no type: cast to the
    // type derived for it, else to `fallback`.
    Emitted typedParameter(int number, ValueType fallback = std::nullopt);
    // The bare parameter, leaving its type to the engine's context (a comparison, a stored
    // column); the number is kept so the caller can still cast it.
    Emitted untypedParameter(int number) {
        return {engine_.parameter(number), parameters_[number - 1].type, false, number};
    }
    // Values of which iif, switch or Nz choose one: a parameter of no type
    // takes the result's type, numbers beside texts are written as texts.
    QStringList choices(const QList<Emitted>& values, ValueType type);
    Emitted emitItem(SelectContext& ctx, int index);
    QString subquery(const Query& q, const Scope& scope, int position, ValueType* type = nullptr);
};

struct Resolved {
    const Source* source = nullptr;
    const ResultColumn* column = nullptr;
};

// Qualified names look, scope by scope outward, for a source with that alias and take the column
// only from there. Unqualified names take the innermost scope holding the column, so an inner
// source shadows an outer one, and fail when two sources of one scope both have it.
Resolved resolve(const Expr& e, const Scope& scope) {
    bool qualifierFound = false;
    for (const Scope* s = &scope; s; s = s->parent) {
        if (!e.qualifier.isEmpty()) {
            for (const Source& source : s->sources) {
                if (!sameName(source.alias, e.qualifier))
                    continue;
                qualifierFound = true;
                for (const ResultColumn& c : source.columns)
                    if (sameName(c.name, e.text))
                        return {&source, &c};
            }
            // An alias found in this scope without the column ends the search: an outer source
            // with the same alias is not tried, and the error below reports the column as unknown.
            if (qualifierFound)
                break;
            continue;
        }
        Resolved found;
        for (const Source& source : s->sources) {
            for (const ResultColumn& c : source.columns) {
                if (!sameName(c.name, e.text))
                    continue;
                if (found.source && found.source != &source)
                    throw SqlError(QStringLiteral("ambiguous column name %1 (in %2 and %3)")
                                       .arg(e.text, found.source->alias, source.alias),
                                   e.position);
                if (!found.source)
                    found = {&source, &c};
                // Only the first matching column of a source counts; the loop goes on to the next
                // source to detect ambiguity.
                break;
            }
        }
        if (found.source)
            return found;
    }
    // A qualifier that no scope declares is reported as an unknown table or alias rather than an
    // unknown column.
    if (!e.qualifier.isEmpty() && !qualifierFound)
        throw SqlError(QStringLiteral("unknown table or alias %1").arg(e.qualifier), e.position);
    throw SqlError(QStringLiteral("unknown column %1")
                       .arg(e.qualifier.isEmpty() ? e.text : e.qualifier + QLatin1Char('.') + e.text),
                   e.position);
}

// The alias defaults to the table's name; table keeps the catalogue name so hiddenColumn still
// recognises the table under an alias.
Source tableSource(const store::Table& table, const QString& alias) {
    Source s;
    s.alias = alias.isEmpty() ? table.name : alias;
    s.table = table.name;
    for (const store::Column& c : table.columns)
        s.columns.append(ResultColumn{c.name, c.type});
    return s;
}

const store::Table& catalogueTable(const QString& name, int position) {
    const store::Table* table = store::findTable(name);
    if (!table)
        throw SqlError(QStringLiteral("unknown table %1").arg(name), position);
    return *table;
}

// A sub-select in a value position must return exactly one column; its type, when asked for,
// becomes the type of the whole sub-select.
QString Translator::subquery(const Query& q, const Scope& scope, int position, ValueType* type) {
    QueryResult r = query(q, &scope);
    if (r.columns.size() != 1)
        throw SqlError(QStringLiteral("a sub-select used as a value must return exactly one column"), position);
    if (type)
        *type = r.columns.first().type;
    return r.sql;
}

// A single select keeps its own ORDER BY; for a union, every part is written without one and the
// union's order is appended at the end.
QueryResult Translator::query(const Query& q, const Scope* parent) {
    QueryResult result;
    if (q.parts.size() == 1) {
        result.sql = selectCore(q.parts.front(), parent, &q.orderBy, result.columns);
        return result;
    }
    QStringList texts;
    for (size_t i = 0; i < q.parts.size(); ++i) {
        QList<ResultColumn> columns;
        QString sql = selectCore(q.parts[i], parent, nullptr, columns);
        if (q.parts[i].top >= 0) // a row limit of one part of a union
            sql = engine_.selectAll(sql);
        if (i == 0) {
            // The first part names the union's columns; a later part only supplies a type where an
            // earlier column had none. Example: "select null … union select 1" gives a column of
            // type Integer.
            result.columns = columns;
        } else {
            if (columns.size() != result.columns.size())
                throw SqlError(QStringLiteral("the selects of a union return different numbers of columns"),
                               q.parts[i].position);
            for (int c = 0; c < columns.size(); ++c)
                if (!result.columns[c].type)
                    result.columns[c].type = columns[c].type;
        }
        if (i > 0)
            texts.append(q.unionAll[i - 1] ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION "));
        texts.append(sql);
    }
    result.sql = texts.join(QString());
    if (!q.orderBy.empty()) {
        // The order of a union names its result columns (or their positions).
        QStringList order;
        for (const OrderItem& item : q.orderBy) {
            const Expr& e = *item.expr;
            QString term;
            // A number orders by position and is copied as written; a name must match a result
            // column, whose spelling is then used, and any other expression is refused.
            if (e.kind == Expr::Kind::Integer) {
                term = e.text;
            } else if (e.kind == Expr::Kind::Column) {
                for (const ResultColumn& c : result.columns)
                    if (sameName(c.name, e.text))
                        term = engine_.identifier(c.name);
                if (term.isEmpty())
                    throw SqlError(QStringLiteral("the order of a union must name one of its result columns: %1").arg(e.text),
                                   e.position);
            } else {
                throw SqlError(QStringLiteral("the order of a union must name one of its result columns"), e.position);
            }
            order.append(engine_.orderTerm(term, item.descending));
        }
        result.sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    }
    return result;
}

QString Translator::selectCore(const SelectCore& c, const Scope* parent, const std::vector<OrderItem>* orderBy,
                               QList<ResultColumn>& columns) {
    // The order of clauses matters: FROM with aggregates off (ON conditions), the select list with
    // them on, WHERE and GROUP BY off, HAVING and ORDER BY on. The AggregateScope restores the
    // enclosing value when this select ends.
    Scope scope;
    scope.parent = parent;
    AggregateScope clause(*this, false);
    const QString fromSql = c.from.empty() ? QString() : from(c.from, scope);
    aggregatesAllowed_ = true;

    SelectContext ctx;
    ctx.scope = &scope;
    // Every item is entered before any is written, so an item can refer to the alias of an item
    // written after it; emitItem then writes that one early and caches it.
    for (const SelectItem& item : c.items) {
        SelectContext::Item state;
        state.item = &item;
        ctx.items.push_back(state);
        if (!item.star && !item.alias.isEmpty())
            ctx.aliases.insert(item.alias.toLower(), int(ctx.items.size()) - 1);
    }

    QStringList texts;
    QSet<QString> names;
    int exprNumber = 1000; // Jet names unnamed expressions Expr1000, Expr1001, …
    // A name already used is prefixed with its qualifier, compared lower-case. Example: "select *
    // from A, B" where both have ID gives ID and B.ID. An expression alias has no qualifier and
    // keeps its name even when repeated.
    auto addOutput = [&](const QString& sql, QString name, ValueType type, const QString& qualifier) {
        if (names.contains(name.toLower()) && !qualifier.isEmpty())
            name = qualifier + QLatin1Char('.') + name;
        names.insert(name.toLower());
        texts.append(sql + QStringLiteral(" AS ") + engine_.identifier(name));
        columns.append(ResultColumn{name, type});
    };
    for (size_t i = 0; i < c.items.size(); ++i) {
        const SelectItem& item = c.items[i];
        // A star expands the sources of this select only, or just those whose alias matches the
        // qualifier; a hidden column becomes NULL but keeps its name and type.
        if (item.star) {
            bool found = false;
            for (const Source& source : scope.sources) {
                if (!item.starQualifier.isEmpty() && !sameName(source.alias, item.starQualifier))
                    continue;
                found = true;
                for (const ResultColumn& col : source.columns)
                    addOutput(hiddenColumn(source, col.name)
                                  ? QStringLiteral("NULL")
                                  : engine_.identifier(source.alias) + QLatin1Char('.') + engine_.identifier(col.name),
                              col.name, col.type, source.alias);
            }
            if (!found)
                throw SqlError(item.starQualifier.isEmpty()
                                   ? QStringLiteral("* needs a FROM clause")
                                   : QStringLiteral("unknown table or alias %1").arg(item.starQualifier),
                               item.position);
            continue;
        }
        const Emitted e = emitItem(ctx, int(i));
        QString name = item.alias;
        QString qualifier;
        // An unaliased column item takes the catalogue spelling of the column rather than the
        // spelling in the query, and its source's alias becomes the qualifier used if the name
        // repeats.
        if (name.isEmpty() && item.expr->kind == Expr::Kind::Column) {
            const Resolved r = resolve(*item.expr, scope);
            name = r.column->name;
            qualifier = r.source->alias;
        }
        // Only unnamed non-column items take a number, so the second unnamed expression of a
        // select is Expr1001 whatever stands between.
        if (name.isEmpty())
            name = QStringLiteral("Expr%1").arg(exprNumber++);
        // A condition item is written through value(), so the select returns 0/1 rather than a
        // bare predicate.
        addOutput(value(e), name, e.type, qualifier);
    }

    QString sql = QStringLiteral("SELECT ");
    if (c.distinct)
        sql += QStringLiteral("DISTINCT ");
    sql += texts.join(QStringLiteral(", "));
    if (!fromSql.isEmpty())
        sql += QStringLiteral(" FROM ") + fromSql;
    aggregatesAllowed_ = false;
    if (c.where)
        sql += QStringLiteral(" WHERE ") + condition(*c.where, scope, nullptr);
    if (!c.groupBy.empty()) {
        // Groups are formed from this select's own sources.
        Scope local = scope;
        local.parent = nullptr;
        QStringList group;
        for (const ExprPtr& g : c.groupBy)
            group.append(value(expr(*g, local, nullptr)));
        sql += QStringLiteral(" GROUP BY ") + group.join(QStringLiteral(", "));
    }
    aggregatesAllowed_ = true;
    if (c.having) {
        // HAVING without GROUP BY is refused here rather than passed to the engine.
        if (c.groupBy.empty())
            throw SqlError(QStringLiteral("HAVING needs GROUP BY"), c.having->position);
        sql += QStringLiteral(" HAVING ") + condition(*c.having, scope, nullptr);
    }
    if (orderBy && !orderBy->empty()) {
        QStringList order;
        for (const OrderItem& item : *orderBy) {
            const Expr& e = *item.expr;
            QString term;
            if (e.kind == Expr::Kind::Integer) {
                // Example: "order by 2" stays 2, and "order by Total desc" where Total is an
                // item's alias writes the quoted result name; anything else is translated as an
                // expression over the sources, again without select-list aliases.
                term = e.text;
            } else if (e.kind == Expr::Kind::Column && e.qualifier.isEmpty()) {
                // A result name orders by that result column, as the engine
                // resolves it; other names are columns of the sources.
                for (const ResultColumn& col : columns)
                    if (sameName(col.name, e.text))
                        term = engine_.identifier(col.name);
            }
            if (term.isEmpty())
                term = value(expr(e, scope, nullptr));
            order.append(engine_.orderTerm(term, item.descending));
        }
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    }
    // The row limit is appended last, after ORDER BY, as the engine's limit clause; a negative top
    // means no limit.
    if (c.top >= 0)
        sql += engine_.limit(c.top);
    return sql;
}

// Writes an item once: state 2 returns the cached result, and state 1 is set before writing so
// column() sees the item in progress. Example: "b+1 AS a, a*2 AS b" writes a, meets b, writes b,
// and there meets a in state 1, which then resolves as a table column.
Emitted Translator::emitItem(SelectContext& ctx, int index) {
    SelectContext::Item& item = ctx.items[size_t(index)];
    if (item.state == 2)
        return item.result;
    item.state = 1;
    Emitted e = expr(*item.item->expr, *ctx.scope, &ctx);
    ctx.items[size_t(index)].result = e;
    ctx.items[size_t(index)].state = 2;
    return e;
}

// The FROM clause. Jet lets a comma list declare tables and then join them by
// their aliases ("from A X, B Y, X inner join Y on …"): that is one join chain
// X ⋈ Y, not a cross product with a second copy. Each such alias join links
// its tables into a chain that keeps every join's kind; tables not linked
// stay comma-separated.
QString Translator::from(const std::vector<FromItemPtr>& items, Scope& scope) {
    // One entry per table or derived table, including the leaves of join trees. Its index equals
    // the index of its Source in scope.sources, since declare pushes both at once; chain is -1
    // until a link join places it in a chain.
    struct Declared {
        const FromItem* item;
        QString sql;
        int chain = -1;
    };
    std::vector<Declared> declared;
    std::map<const FromItem*, int> declaredIndex;
    QHash<QString, int> byAlias;

    // Derived tables are translated with no parent scope, so they cannot name the outer select's
    // or sibling sources. Aliases are kept lower-case in byAlias, and a second use of a name, in
    // any case, is refused.
    auto declare = [&](const FromItem& item) {
        Source source;
        QString sql;
        if (item.kind == FromItem::Kind::Table) {
            const store::Table& table = catalogueTable(item.name, item.position);
            source = tableSource(table, item.alias);
            sql = engine_.identifier(table.name);
            if (!item.alias.isEmpty())
                sql += QStringLiteral(" AS ") + engine_.identifier(item.alias);
        } else {
            QueryResult r = query(*item.query, nullptr);
            source.alias = item.alias.isEmpty() ? QStringLiteral("derived%1").arg(++derivedCount_) : item.alias;
            source.columns = r.columns;
            sql = QStringLiteral("(%1) AS %2").arg(r.sql, engine_.identifier(source.alias));
        }
        const QString key = source.alias.toLower();
        if (byAlias.contains(key))
            throw SqlError(QStringLiteral("the name %1 is used twice in FROM").arg(source.alias), item.position);
        byAlias.insert(key, int(declared.size()));
        declaredIndex[&item] = int(declared.size());
        declared.push_back(Declared{&item, sql});
        scope.sources.push_back(std::move(source));
    };

    // Which comma items declare tables, which join declared aliases.
    std::vector<const FromItem*> linkJoins;
    // Declares the leaves of a join tree from left to right, so their indices follow their order
    // in the text.
    std::function<void(const FromItem&)> declareTree = [&](const FromItem& item) {
        if (item.kind == FromItem::Kind::Join) {
            declareTree(*item.left);
            declareTree(*item.right);
        } else {
            declare(item);
        }
    };
    QSet<QString> plainNames;
    for (const FromItemPtr& item : items)
        if (item->kind != FromItem::Kind::Join)
            plainNames.insert((item->alias.isEmpty() ? item->name : item->alias).toLower());
    // A join links declared names when any of its leaves is an unaliased table named like a plain
    // comma item. Example: in "from A X, B Y, X inner join Y on …" the plain names are x and y, so
    // the join is a link join; in "from C, A inner join B on …" it is a tree of its own.
    std::function<bool(const FromItem&)> refersToDeclared = [&](const FromItem& item) -> bool {
        if (item.kind == FromItem::Kind::Join)
            return refersToDeclared(*item.left) || refersToDeclared(*item.right);
        return item.kind == FromItem::Kind::Table && item.alias.isEmpty() && plainNames.contains(item.name.toLower());
    };
    enum class UnitKind { Declared, Tree };
    std::vector<std::pair<UnitKind, const FromItem*>> units;
    // All comma items are declared before any link join is followed, so a link join may name a
    // table declared after it, including a leaf of a join tree.
    for (const FromItemPtr& item : items) {
        if (item->kind != FromItem::Kind::Join) {
            declare(*item);
            units.emplace_back(UnitKind::Declared, item.get());
        } else if (refersToDeclared(*item)) {
            linkJoins.push_back(item.get());
        } else {
            declareTree(*item);
            units.emplace_back(UnitKind::Tree, item.get());
        }
    }

    struct Step {
        int declared;
        JoinKind kind;
        const Expr* on;
    };
    // A chain of joins over declared tables: its root table, then each joined table with its kind
    // and ON condition in the order linked.
    struct Chain {
        int root;
        std::vector<Step> steps;
    };
    std::vector<Chain> chains;
    // Every leaf of a link join must be an unaliased name already declared; an alias or a derived
    // table there is refused.
    auto aliasOf = [&](const FromItem& leaf) -> int {
        if (leaf.kind != FromItem::Kind::Table || !leaf.alias.isEmpty() || !byAlias.contains(leaf.name.toLower()))
            throw SqlError(QStringLiteral("a join between declared names must name only declared tables or aliases"),
                           leaf.position);
        return byAlias.value(leaf.name.toLower());
    };
    // Link joins must nest on the left only. A right table outside any chain joins the left
    // table's chain, starting one rooted at the left table if needed; a left table outside any
    // chain joins the right table's chain; two tables both in chains are refused. The left leaf's
    // index is returned so an outer join extends the same chain.
    std::function<int(const FromItem&)> link = [&](const FromItem& join) -> int {
        if (join.kind != FromItem::Kind::Join)
            return aliasOf(join);
        const int left = link(*join.left);
        if (join.right->kind == FromItem::Kind::Join)
            throw SqlError(QStringLiteral("nested joins on declared aliases are not supported"), join.position);
        const int right = aliasOf(*join.right);
        if (left == right)
            throw SqlError(QStringLiteral("%1 is joined to itself").arg(scope.sources[size_t(left)].alias), join.position);
        const int leftChain = declared[size_t(left)].chain;
        const int rightChain = declared[size_t(right)].chain;
        if (leftChain >= 0 && rightChain >= 0)
            throw SqlError(QStringLiteral("%1 and %2 are already joined").arg(scope.sources[size_t(left)].alias,
                                                                                scope.sources[size_t(right)].alias),
                           join.position);
        if (rightChain < 0) {
            int chain = leftChain;
            if (chain < 0) {
                chain = int(chains.size());
                chains.push_back(Chain{left, {}});
                declared[size_t(left)].chain = chain;
            }
            chains[size_t(chain)].steps.push_back(Step{right, join.join, join.on.get()});
            declared[size_t(right)].chain = chain;
        } else {
            // The left table joins a chain it is not part of yet: the chain
            // is then the left side, so the kind of outer join flips.
            JoinKind kind = join.join == JoinKind::Left    ? JoinKind::Right
                            : join.join == JoinKind::Right ? JoinKind::Left
                                                           : JoinKind::Inner;
            chains[size_t(rightChain)].steps.push_back(Step{left, kind, join.on.get()});
            declared[size_t(left)].chain = rightChain;
        }
        return left;
    };
    for (const FromItem* join : linkJoins)
        link(*join);

    auto joinWord = [](JoinKind kind) {
        switch (kind) {
        case JoinKind::Inner:
            return QStringLiteral(" INNER JOIN ");
        case JoinKind::Left:
            return QStringLiteral(" LEFT JOIN ");
        case JoinKind::Right:
            return QStringLiteral(" RIGHT JOIN ");
        }
        return QString();
    };
    // An ON condition sees the tables written before it (and the outer
    // select's), as the engine reads the FROM clause left to right.
    std::vector<int> placed;
    auto onCondition = [&](const Expr& on) {
        Scope visible;
        visible.parent = scope.parent;
        for (int i : placed)
            visible.sources.push_back(scope.sources[size_t(i)]);
        return condition(on, visible, nullptr);
    };
    // The left side is written before the right, so placed follows the text; a join on the right
    // is parenthesised, and its own ON condition is written inside the parentheses.
    std::function<QString(const FromItem&)> tree = [&](const FromItem& item) -> QString {
        if (item.kind != FromItem::Kind::Join) {
            const int index = declaredIndex.at(&item);
            placed.push_back(index);
            return declared[size_t(index)].sql;
        }
        const QString left = tree(*item.left);
        QString right = tree(*item.right);
        if (item.right->kind == FromItem::Kind::Join)
            right = QLatin1Char('(') + right + QLatin1Char(')');
        return left + joinWord(item.join) + right + QStringLiteral(" ON ") + onCondition(*item.on);
    };

    QStringList parts;
    for (const auto& [kind, item] : units) {
        if (kind == UnitKind::Tree) {
            parts.append(tree(*item));
            continue;
        }
        const Declared& d = declared[size_t(declaredIndex.at(item))];
        if (d.chain < 0) {
            placed.push_back(declaredIndex.at(item));
            parts.append(d.sql);
            continue;
        }
        // A chain is written once, whole: root first, then its steps in link order. In the A, B, C
        // example the smallest index is A's, so "B LEFT JOIN C ON … RIGHT JOIN A ON …" stands at
        // A's place and B's and C's places are skipped.
        const Chain& chain = chains[size_t(d.chain)];
        // A chain is written where its first-declared table stands.
        int first = chain.root;
        for (const Step& s : chain.steps)
            first = std::min(first, s.declared);
        if (declaredIndex.at(item) != first)
            continue;
        QString sql = declared[size_t(chain.root)].sql;
        placed.push_back(chain.root);
        for (const Step& s : chain.steps) {
            placed.push_back(s.declared);
            sql += joinWord(s.kind) + declared[size_t(s.declared)].sql + QStringLiteral(" ON ") + onCondition(*s.on);
        }
        parts.append(sql);
    }
    return parts.join(QStringLiteral(", "));
}

Emitted Translator::column(const Expr& e, const Scope& scope, SelectContext* select) {
    if (select && e.qualifier.isEmpty()) {
        // A name given to another item of the same select list stands for
        // that item's expression, even where a table has a column of that
        // name; an item's own name inside its expression is the column.
        const int index = select->aliases.value(e.text.toLower(), -1);
        // The expanded item is parenthesised and keeps its condition flag, so an alias of a
        // comparison can be used where a condition is taken.
        if (index >= 0 && select->items[size_t(index)].state != 1) {
            const Emitted target = emitItem(*select, index);
            return {QLatin1Char('(') + target.sql + QLatin1Char(')'), target.type, target.condition};
        }
    }
    const Resolved r = resolve(e, scope);
    // A hidden column is written as NULL but keeps its declared type, so a parameter compared with
    // it is still typed.
    if (hiddenColumn(*r.source, r.column->name))
        return {QStringLiteral("NULL"), r.column->type};
    return {engine_.identifier(r.source->alias) + QLatin1Char('.') + engine_.identifier(r.column->name), r.column->type};
}

Emitted Translator::operand(const Expr& e, const Scope& scope, SelectContext* select, ValueType other, bool typed) {
    // A text literal beside a date becomes a date literal only when parseDateText reads it;
    // otherwise it stays text.
    if (e.kind == Expr::Kind::String && isDateType(other)) {
        const QDate d = parseDateText(e.text);
        if (d.isValid())
            return {engine_.date(d), ColumnType::Date};
    }
    if (e.kind == Expr::Kind::Parameter) {
        Parameter& p = parameters_[e.number - 1];
        // The first context that gives a type wins; later contexts do not retype the parameter,
        // and an empty `other` leaves it untyped.
        if (!p.type)
            p.type = other;
        return typed ? typedParameter(e.number, other) : untypedParameter(e.number);
    }
    return expr(e, scope, select);
}

// Cast type precedence: the first pass's final type if it has one, then the type known now, then
// the fallback. The returned type stays the parameter's current type, which may be empty even
// though a cast was written.
Emitted Translator::typedParameter(int number, ValueType fallback) {
    ValueType type = parameters_[number - 1].type;
    if (finalTypes_ && finalTypes_->value(number - 1))
        type = finalTypes_->value(number - 1);
    if (!type)
        type = fallback;
    casts_.append({number, type});
    return {engine_.typedParameter(number, type), parameters_[number - 1].type, false, number};
}

// Example: iif(c, 1, 'x') has a number beside a text, so 1 is written through numberAmongTexts as
// Integer and 'x' unchanged. Dates count with texts, and conditions and yes/no values count with
// numbers, a condition then being passed as YesNo.
QStringList Translator::choices(const QList<Emitted>& values, ValueType type) {
    bool texts = false, numbers = false;
    for (const Emitted& v : values) {
        texts = texts || isTextType(v.type) || isDateType(v.type);
        numbers = numbers || isNumericType(v.type) || v.type == ColumnType::YesNo || v.condition;
    }
    QStringList out;
    for (Emitted v : values) {
        // An untyped parameter among such mixed choices is cast to Text; otherwise it takes the
        // result's type. A parameter that stays untyped adds to neither texts nor numbers.
        if (v.parameter && !v.type && type)
            v = typedParameter(v.parameter, texts && numbers ? ValueType(ColumnType::Text) : type);
        const QString sql = value(v);
        const bool number = isNumericType(v.type) || v.type == ColumnType::YesNo || v.condition;
        out.append(texts && number ? engine_.numberAmongTexts(sql, v.condition ? ValueType(ColumnType::YesNo) : v.type)
                                   : sql);
    }
    return out;
}

Emitted Translator::expr(const Expr& e, const Scope& scope, SelectContext* select) {
    switch (e.kind) {
    case Expr::Kind::Null:
        return {QStringLiteral("NULL"), std::nullopt};
    case Expr::Kind::Integer:
        return {e.text, ColumnType::Integer};
    case Expr::Kind::Float:
        // A literal such as ".5" is written as "0.5".
        return {e.text.startsWith(QLatin1Char('.')) ? QLatin1Char('0') + e.text : e.text, ColumnType::Float};
    case Expr::Kind::String:
        return {engine_.text(e.text), ColumnType::Text};
    case Expr::Kind::Date:
        return {engine_.date(e.date), ColumnType::Date};
    case Expr::Kind::Bool:
        return {engine_.boolean(e.boolValue), ColumnType::YesNo};
    case Expr::Kind::Parameter:
        // A parameter met with no context to type it is cast to whatever type it has so far, or
        // the first pass's final type.
        return typedParameter(e.number);
    case Expr::Kind::Column:
        return column(e, scope, select);
    case Expr::Kind::Unary: {
        if (e.text == QLatin1String("not"))
            return {QStringLiteral("(NOT %1)").arg(condition(*e.args[0], scope, select)), ColumnType::YesNo, true};
        Emitted a = expr(*e.args[0], scope, select);
        if (e.text == QLatin1String("-")) {
            // Unary minus casts an untyped parameter to Float; its result keeps the operand's
            // numeric type, else Float. Any other unary operator returns its operand as written.
            if (a.parameter && !a.type)
                a = typedParameter(a.parameter, ColumnType::Float);
            return {QStringLiteral("(-%1)").arg(value(a)), isNumericType(a.type) ? a.type : ValueType(ColumnType::Float)};
        }
        return a;
    }
    case Expr::Kind::Binary:
        return binary(e, scope, select);
    case Expr::Kind::Call:
        return call(e, scope, select);
    case Expr::Kind::Subquery: {
        ValueType type;
        const QString sql = subquery(*e.query, scope, e.position, &type);
        return {QLatin1Char('(') + sql + QLatin1Char(')'), type};
    }
    case Expr::Kind::Exists:
        // The sub-select of EXISTS sees this scope as its parent, so it can refer to the outer
        // select's columns; its column count is not checked.
        return {QStringLiteral("EXISTS (%1)").arg(query(*e.query, &scope).sql), ColumnType::YesNo, true};
    case Expr::Kind::InList: {
        // A parameter on the left takes its type from the list.
        const Emitted a = e.args[0]->kind == Expr::Kind::Parameter ? untypedParameter(e.args[0]->number)
                                                                    : expr(*e.args[0], scope, select);
        QStringList list;
        for (size_t i = 1; i < e.args.size(); ++i)
            list.append(value(operand(*e.args[i], scope, select, a.type)));
        return {QStringLiteral("(%1 %2IN (%3))")
                    .arg(value(a), e.negated ? QStringLiteral("NOT ") : QString(), list.join(QStringLiteral(", "))),
                ColumnType::YesNo, true};
    }
    case Expr::Kind::InQuery: {
        const Emitted a = e.args[0]->kind == Expr::Kind::Parameter ? untypedParameter(e.args[0]->number)
                                                                    : expr(*e.args[0], scope, select);
        const QString sql = subquery(*e.query, scope, e.position);
        return {QStringLiteral("(%1 %2IN (%3))").arg(value(a), e.negated ? QStringLiteral("NOT ") : QString(), sql),
                ColumnType::YesNo, true};
    }
    case Expr::Kind::Between: {
        Emitted a = expr(*e.args[0], scope, select);
        const Emitted low = operand(*e.args[1], scope, select, a.type);
        const Emitted high = operand(*e.args[2], scope, select, a.type);
        // When the tested value is itself a parameter it is written again with the low bound's
        // type, or the high bound's when the low one has none.
        if (e.args[0]->kind == Expr::Kind::Parameter)
            a = operand(*e.args[0], scope, select, low.type ? low.type : high.type);
        return {QStringLiteral("(%1 %2BETWEEN %3 AND %4)")
                    .arg(value(a), e.negated ? QStringLiteral("NOT ") : QString(), value(low), value(high)),
                ColumnType::YesNo, true};
    }
    case Expr::Kind::Like: {
        const Emitted a = expr(*e.args[0], scope, select);
        // The pattern is typed as Text, so a parameter there is bound as text; the engine also
        // receives the type of the tested value.
        const Emitted pattern = operand(*e.args[1], scope, select, ColumnType::Text);
        return {engine_.like(value(a), a.type, value(pattern), e.negated), ColumnType::YesNo, true};
    }
    case Expr::Kind::IsNull: {
        const Emitted a = expr(*e.args[0], scope, select);
        return {QStringLiteral("(%1 IS %2NULL)").arg(value(a), e.negated ? QStringLiteral("NOT ") : QString()),
                ColumnType::YesNo, true};
    }
    }
    throw SqlError(QStringLiteral("unsupported expression"), e.position);
}

Emitted Translator::binary(const Expr& e, const Scope& scope, SelectContext* select) {
    const QString& op = e.text;
    if (op == QLatin1String("and") || op == QLatin1String("or")) {
        const QString a = condition(*e.args[0], scope, select);
        const QString b = condition(*e.args[1], scope, select);
        return {QStringLiteral("(%1 %2 %3)").arg(a, op.toUpper(), b), ColumnType::YesNo, true};
    }
    if (op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<") || op == QLatin1String(">") ||
        op == QLatin1String("<=") || op == QLatin1String(">=")) {
        // Each side's type guides the other's literal or parameter.
        const Expr& left = *e.args[0];
        const Expr& right = *e.args[1];
        Emitted a = expr(left, scope, select);
        const Emitted b = operand(right, scope, select, a.type);
        if (left.kind == Expr::Kind::String || left.kind == Expr::Kind::Parameter)
            a = operand(left, scope, select, b.type);
        return {QStringLiteral("(%1 %2 %3)").arg(value(a), op, value(b)), ColumnType::YesNo, true};
    }
    // A parameter in arithmetic takes the other side's type (days beside a date).
    const Expr& left = *e.args[0];
    const Expr& right = *e.args[1];
    // Beside '&' a parameter is text; beside a date it is a number of days, typed Float; otherwise
    // it takes the other side's type.
    auto expected = [&](ValueType t) -> ValueType {
        if (op == QLatin1String("&"))
            return ColumnType::Text;
        return isDateType(t) ? ValueType(ColumnType::Float) : t;
    };
    // A parameter the other side leaves without a type counts as a number
    // (a text beside '&').
    const ValueType fallback = op == QLatin1String("&") ? ColumnType::Text : ColumnType::Float;
    Emitted ea = expr(left, scope, select);
    // A parameter operand is cast here, because arithmetic gives the engine no type for it; with
    // both sides untyped, both end up cast to the fallback.
    Emitted eb = right.kind == Expr::Kind::Parameter ? operand(right, scope, select, expected(ea.type), true)
                                                     : expr(right, scope, select);
    if (left.kind == Expr::Kind::Parameter)
        ea = operand(left, scope, select, expected(eb.type), true);
    if (ea.parameter && !ea.type)
        ea = typedParameter(ea.parameter, fallback);
    if (eb.parameter && !eb.type)
        eb = typedParameter(eb.parameter, fallback);
    const QString a = value(ea);
    const QString b = value(eb);
    if (op == QLatin1String("&"))
        return {engine_.concatenate(a, b), ColumnType::Text};
    if (op == QLatin1String("+")) {
        // '+' appends texts when both sides are text, or one is text and the other untyped; a date
        // on either side with a non-date adds days and yields a Date. Example: "Name + :s" types
        // :s as Text and appends.
        if ((isTextType(ea.type) && (isTextType(eb.type) || !eb.type)) || (isTextType(eb.type) && !ea.type))
            return {engine_.appendText(a, b), ColumnType::Text};
        if (isDateType(ea.type) && !isDateType(eb.type))
            return {engine_.addDays(a, b, false), ColumnType::Date};
        if (isDateType(eb.type) && !isDateType(ea.type))
            return {engine_.addDays(b, a, false), ColumnType::Date};
        return {QStringLiteral("(%1 + %2)").arg(a, b), arithmeticType(ea.type, eb.type)};
    }
    if (op == QLatin1String("-")) {
        // Date minus date counts days as a Float; date minus anything else subtracts days; a
        // number minus a date falls through to plain subtraction.
        if (isDateType(ea.type) && isDateType(eb.type))
            return {engine_.daysBetween(a, b), ColumnType::Float};
        if (isDateType(ea.type))
            return {engine_.addDays(a, b, true), ColumnType::Date};
        return {QStringLiteral("(%1 - %2)").arg(a, b), arithmeticType(ea.type, eb.type)};
    }
    if (op == QLatin1String("*"))
        return {QStringLiteral("(%1 * %2)").arg(a, b), arithmeticType(ea.type, eb.type)};
    // '/' always yields Float, and '\' and mod always Integer, whatever the operand types.
    if (op == QLatin1String("/"))
        return {engine_.realDivision(a, b), ColumnType::Float};
    if (op == QLatin1String("\\"))
        return {engine_.integerDivision(a, b), ColumnType::Integer};
    if (op == QLatin1String("mod"))
        return {engine_.modulo(a, b), ColumnType::Integer};
    throw SqlError(QStringLiteral("unsupported operator %1").arg(op), e.position);
}

Emitted Translator::call(const Expr& e, const Scope& scope, SelectContext* select) {
    const QString& name = e.text;
    const int n = int(e.args.size());
    auto arity = [&](int min, int max) {
        if (n < min || n > max || e.star)
            throw SqlError(min == max ? QStringLiteral("%1() takes %2 argument(s)").arg(name).arg(min)
                                      : QStringLiteral("%1() takes %2 to %3 arguments").arg(name).arg(min).arg(max),
                           e.position);
    };
    // The aggregate check runs before anything else, so count(*) is refused in WHERE as any other
    // aggregate would be.
    const bool aggregate = name == QLatin1String("sum") || name == QLatin1String("count") ||
                           name == QLatin1String("max") || name == QLatin1String("min") || name == QLatin1String("avg");
    if (aggregate && !aggregatesAllowed_)
        throw SqlError(QStringLiteral("%1() is not allowed here (only in the select list, HAVING and ORDER BY)").arg(name),
                       e.position);
    if (name == QLatin1String("count") && e.star)
        return {QStringLiteral("count(*)"), ColumnType::Integer};
    if (name == QLatin1String("iif")) {
        arity(3, 3);
        const QString c = condition(*e.args[0], scope, select);
        const Emitted a = expr(*e.args[1], scope, select);
        const Emitted b = expr(*e.args[2], scope, select);
        // Example: iif(c, 1, 2.5) gives Float through arithmeticType; iif(c, 1, 'x') gives the
        // first branch's type, Integer; an untyped first branch takes the second's type.
        ValueType type = a.type ? a.type : b.type;
        if (a.type && b.type && a.type != b.type)
            type = isNumericType(a.type) && isNumericType(b.type) ? arithmeticType(a.type, b.type) : a.type;
        const QStringList v = choices({a, b}, type);
        return {QStringLiteral("(CASE WHEN %1 THEN %2 ELSE %3 END)").arg(c, v[0], v[1]), type};
    }
    if (name == QLatin1String("switch")) {
        // switch takes an even number of arguments, at least two; its type is that of the first
        // value that has one.
        if (n < 2 || n % 2 != 0)
            throw SqlError(QStringLiteral("switch() takes pairs of condition and value"), e.position);
        QStringList conditions;
        QList<Emitted> values;
        ValueType type;
        for (int i = 0; i < n; i += 2) {
            conditions.append(condition(*e.args[size_t(i)], scope, select));
            values.append(expr(*e.args[size_t(i) + 1], scope, select));
            if (!type)
                type = values.last().type;
        }
        const QStringList v = choices(values, type);
        QString sql = QStringLiteral("(CASE");
        for (int i = 0; i < conditions.size(); ++i)
            sql += QStringLiteral(" WHEN %1 THEN %2").arg(conditions[i], v[i]);
        return {sql + QStringLiteral(" END)"), type}; // no match gives null
    }
    if (name == QLatin1String("isnull")) {
        arity(1, 1);
        return {QStringLiteral("(%1 IS NULL)").arg(value(expr(*e.args[0], scope, select))), ColumnType::YesNo, true};
    }
    if (name == QLatin1String("nz")) {
        arity(1, 2);
        const Emitted a = expr(*e.args[0], scope, select);
        const Emitted fallback = n == 2 ? expr(*e.args[1], scope, select)
                                        : Emitted{isTextType(a.type) ? engine_.text(QString()) : QStringLiteral("0"), a.type};
        const ValueType type = a.type ? a.type : fallback.type;
        // The default 0 of a date (or of a value of no type) is a number.
        const Emitted other = n == 2 || isTextType(a.type) ? fallback
                                                           : Emitted{fallback.sql, ValueType(ColumnType::Integer)};
        const QStringList v = choices({a, other}, type);
        return {QStringLiteral("COALESCE(%1, %2)").arg(v[0], v[1]), type};
    }
    const FunctionInfo* info = nullptr;
    for (const FunctionInfo& f : functions)
        if (name == QLatin1String(f.name))
            info = &f;
    if (!info)
        throw SqlError(QStringLiteral("unknown function %1()").arg(name), e.position);
    arity(info->minArgs, info->maxArgs);
    // A parameter of no type is a number where the function takes one.
    const bool numeric = name == QLatin1String("abs") || name == QLatin1String("int") || name == QLatin1String("fix") ||
                         name == QLatin1String("sum") || name == QLatin1String("avg") || name == QLatin1String("cdbl") ||
                         name == QLatin1String("clng") || name == QLatin1String("cint");
    const bool positions = name == QLatin1String("left") || name == QLatin1String("right") || name == QLatin1String("mid");
    QStringList args;
    QList<ValueType> types;
    for (const ExprPtr& arg : e.args) {
        Emitted a = expr(*arg, scope, select);
        // An untyped parameter is cast to Float for the numeric functions and for the positions
        // and lengths after the first argument of left, right and mid, and to Text otherwise.
        // Example: left(:s, :n) casts :s as Text and :n as Float.
        if (a.parameter && !a.type)
            a = typedParameter(a.parameter, numeric || (positions && !args.isEmpty()) ? ValueType(ColumnType::Float)
                                                                                     : ValueType(ColumnType::Text));
        args.append(value(a));
        // A condition argument is passed to the engine as a YesNo value.
        types.append(a.condition ? ValueType(ColumnType::YesNo) : a.type);
    }
    ValueType type;
    switch (info->result) {
    case ResultRule::Same:
        type = types.value(0);
        break;
    case ResultRule::Integer:
        type = ColumnType::Integer;
        break;
    case ResultRule::Float:
        type = ColumnType::Float;
        break;
    case ResultRule::Text:
        type = ColumnType::Text;
        break;
    case ResultRule::Date:
        type = ColumnType::Date;
        break;
    case ResultRule::Unknown:
        break;
    case ResultRule::Sum:
        type = isIntegralType(types.value(0)) ? ColumnType::Integer : ColumnType::Float;
        break;
    }
    return {engine_.function(name, args, types), type};
}

QString Translator::storedValue(const Expr& e, const Scope& scope, ValueType target) {
    // The target column's type guides the value, so a parameter takes it and a readable text
    // becomes a date; a number stored into a Date or a YesNo column goes through the engine's
    // conversion, anything else is written as its value.
    const Emitted v = operand(e, scope, nullptr, target);
    if (isDateType(target) && isNumericType(v.type))
        return engine_.dateFromSerial(value(v));
    if (target == ColumnType::YesNo && isNumericType(v.type))
        return engine_.yesNoFromNumber(value(v));
    return value(v);
}

} // namespace

// Invalid or null input gives a null QVariant whatever the type. Examples: " TRUE " for YesNo
// gives 1, "0.0" gives 0 and "abc" fails; a Bool for a number gives 1 or 0; a QDate for a number
// fails; a Double for Text goes through ToNumberText.
QVariant storedParameterValue(const QVariant& value, ValueType type) {
    if (!value.isValid() || value.isNull())
        return QVariant();
    const int id = value.typeId();
    auto fail = [&](const char* what) {
        return SqlError(QStringLiteral("'%1' is not %2").arg(value.toString(), QLatin1String(what)));
    };
    // Without a type only dates and booleans change, to "yyyy-MM-dd" text and to 1/0.
    if (!type) {
        if (id == QMetaType::QDate)
            return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        if (id == QMetaType::Bool)
            return value.toBool() ? 1 : 0;
        return value;
    }
    switch (*type) {
    case ColumnType::Date: {
        QDate d;
        if (id == QMetaType::QDate)
            d = value.toDate();
        else if (id == QMetaType::QDateTime)
            d = value.toDateTime().date();
        else if (id == QMetaType::QString)
            d = parseDateText(value.toString());
        // Only a QDate, a QDateTime (its date part) or a text that parseDateText reads give a
        // date; any other kind of value fails here.
        if (!d.isValid())
            throw fail("a date");
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    }
    case ColumnType::YesNo: {
        if (id == QMetaType::QString) {
            const QString t = value.toString().trimmed().toLower();
            if (t == QLatin1String("true") || t == QLatin1String("false"))
                return t == QLatin1String("true") ? 1 : 0;
            bool ok = false;
            const double d = t.toDouble(&ok);
            if (!ok)
                throw fail("a yes/no value");
            return d != 0 ? 1 : 0;
        }
        return value.toDouble() != 0 ? 1 : 0;
    }
    case ColumnType::Integer:
    case ColumnType::SmallInt:
    case ColumnType::Float:
        if (id == QMetaType::QString) {
            try {
                // A conversion failure of the text is turned into this function's own error naming
                // the value.
                return TextToFloat(value.toString().trimmed());
            } catch (const ConversionError&) {
                throw fail("a number");
            }
        }
        if (id == QMetaType::Bool)
            return value.toBool() ? 1 : 0;
        if (id == QMetaType::QDate)
            throw fail("a number");
        return value;
    case ColumnType::Text:
    case ColumnType::Memo:
        if (id == QMetaType::Double)
            return ToNumberText(value.toDouble());
        if (id == QMetaType::QDate)
            return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        return value.toString();
    }
    return value;
}

namespace {

// Parameters of an expression whose value the server replaces: they stay
// numbered but are not bound.
void unuseParameters(const ast::Expr& e, QList<Parameter>& parameters) {
    // The server replaces such an expression with its own value, so a sub-select there is refused;
    // parameter numbers outside the list are ignored.
    if (e.query)
        throw SqlError(QStringLiteral("a value the server sets cannot be a query"), e.position);
    if (e.kind == ast::Expr::Kind::Parameter && e.number >= 1 && e.number <= parameters.size())
        parameters[e.number - 1].used = false;
    for (const auto& a : e.args)
        unuseParameters(*a, parameters);
}

// Writes a server-set value as an SQL literal: integers of every width through toLongLong, doubles
// through ToNumberText, and booleans, dates and everything else through the engine's own literals.
QString fixedLiteral(const Engine& engine, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return ToNumberText(value.toDouble());
    case QMetaType::Bool:
        return engine.boolean(value.toBool());
    case QMetaType::QDate:
        return engine.date(value.toDate());
    default:
        return engine.text(value.toString());
    }
}

QString returningClause(const Engine& engine, const store::Table& table, const QString& column, Translation& t) {
    const store::Column* c = table.column(column);
    if (!c)
        throw SqlError(QStringLiteral("unknown column %1.%2").arg(table.name, column));
    // The returned column must exist in the table; its catalogue spelling is recorded in
    // t.returning.
    t.returning = c->name;
    return engine.returning(c->name);
}

// The statement written out by the translator into t.
void writeStatement(const ast::Statement& st, const Engine& engine, const TranslateOptions& options,
                    Translator& translator, Translation& t) {
    switch (st.kind) {
    case ast::Statement::Kind::Select: {
        t.kind = StatementKind::Select;
        QueryResult r = translator.query(*st.query, nullptr);
        t.sql = r.sql;
        t.columns = r.columns;
        // A known column type replaces the derived type of every result column of that name,
        // compared without regard to case; when several keys match, the last one wins.
        for (ResultColumn& c : t.columns)
            for (auto it = options.knownColumns.begin(); it != options.knownColumns.end(); ++it)
                if (sameName(it.key(), c.name))
                    c.type = it.value();
        return;
    }
    case ast::Statement::Kind::Insert: {
        t.kind = StatementKind::Insert;
        const store::Table& table = catalogueTable(st.table, st.tablePosition);
        t.table = table.name;
        QList<const store::Column*> targets;
        // Without a column list the targets are all the table's columns in catalogue order; a
        // named column may appear only once.
        if (st.columns.isEmpty()) {
            for (const store::Column& c : table.columns)
                targets.append(&c);
        } else {
            for (int i = 0; i < st.columns.size(); ++i) {
                const store::Column* c = table.column(st.columns[i]);
                if (!c)
                    throw SqlError(QStringLiteral("unknown column %1.%2").arg(table.name, st.columns[i]),
                                   st.columnPositions[size_t(i)]);
                if (targets.contains(c))
                    throw SqlError(QStringLiteral("column %1 is named twice").arg(c->name), st.columnPositions[size_t(i)]);
                targets.append(c);
            }
        }
        // Columns the server fills itself, whatever the statement says.
        QHash<const store::Column*, QVariant> fixed;
        // Fixed values for names the table lacks are ignored. A fixed column the statement names
        // keeps its place with the server's literal; one it omits is appended after the targets.
        // Example: "insert into T (A) values (:x)" with B fixed writes "(A, B) VALUES (…,
        // literal)".
        for (auto it = options.fixedValues.constBegin(); it != options.fixedValues.constEnd(); ++it)
            if (const store::Column* c = table.column(it.key()))
                fixed.insert(c, it.value());
        if (!fixed.isEmpty() && st.query)
            throw SqlError(QStringLiteral("rows of %1 are inserted with values, not from a query").arg(table.name),
                           st.tablePosition);
        QList<const store::Column*> added;
        for (auto it = fixed.constBegin(); it != fixed.constEnd(); ++it)
            if (!targets.contains(it.key()))
                added.append(it.key());
        QStringList names;
        for (const store::Column* c : targets + added) {
            names.append(engine.identifier(c->name));
            t.writtenColumns.append(c->name);
        }
        t.insertsFromQuery = bool(st.query);
        t.sql = QStringLiteral("INSERT INTO %1 (%2) ").arg(engine.identifier(table.name), names.join(QStringLiteral(", ")));
        if (st.query) {
            QueryResult r = translator.query(*st.query, nullptr);
            // Only the statement's own targets are counted, since fixed values are refused
            // together with a select.
            if (r.columns.size() != targets.size())
                throw SqlError(QStringLiteral("the select returns %1 columns for %2 target columns")
                                   .arg(r.columns.size())
                                   .arg(targets.size()),
                               st.tablePosition);
            t.sql += r.sql;
        } else {
            if (st.values.size() != size_t(targets.size()))
                throw SqlError(QStringLiteral("%1 values for %2 columns").arg(st.values.size()).arg(targets.size()),
                               st.tablePosition);
            // VALUES see no sources, so a column name among them fails as unknown.
            const Scope empty;
            QStringList values;
            for (size_t i = 0; i < st.values.size(); ++i) {
                const store::Column* c = targets[int(i)];
                if (fixed.contains(c)) {
                    // The statement's expression for a fixed column is not written, and its
                    // parameters stay numbered but unbound.
                    unuseParameters(*st.values[i], t.parameters);
                    values.append(fixedLiteral(engine, fixed.value(c)));
                } else {
                    values.append(translator.storedValue(*st.values[i], empty, c->type));
                }
            }
            for (const store::Column* c : added)
                values.append(fixedLiteral(engine, fixed.value(c)));
            t.sql += QStringLiteral("VALUES (%1)").arg(values.join(QStringLiteral(", ")));
        }
        if (!options.returning.isEmpty())
            t.sql += returningClause(engine, table, options.returning, t);
        return;
    }
    case ast::Statement::Kind::Update: {
        t.kind = StatementKind::Update;
        const store::Table& table = catalogueTable(st.table, st.tablePosition);
        t.table = table.name;
        Scope scope;
        // The table's own name serves as the alias, so SET values and WHERE may refer to the row's
        // columns; aggregates there are refused.
        scope.sources.push_back(tableSource(table, QString()));
        QStringList sets;
        for (const auto& [name, value] : st.assignments) {
            const store::Column* c = table.column(name);
            if (!c)
                throw SqlError(QStringLiteral("unknown column %1.%2").arg(table.name, name), value->position);
            // Each assignment is typed by its column, and written columns are listed for the
            // caller in statement order.
            sets.append(engine.identifier(c->name) + QStringLiteral(" = ") + translator.storedValue(*value, scope, c->type));
            t.writtenColumns.append(c->name);
        }
        t.sql = QStringLiteral("UPDATE %1 SET %2").arg(engine.identifier(table.name), sets.join(QStringLiteral(", ")));
        if (st.where)
            t.sql += QStringLiteral(" WHERE ") + translator.condition(*st.where, scope, nullptr);
        if (!options.returning.isEmpty())
            t.sql += returningClause(engine, table, options.returning, t);
        return;
    }
    case ast::Statement::Kind::Delete: {
        t.kind = StatementKind::Delete;
        const store::Table& table = catalogueTable(st.table, st.tablePosition);
        t.table = table.name;
        Scope scope;
        scope.sources.push_back(tableSource(table, QString()));
        t.sql = QStringLiteral("DELETE FROM %1").arg(engine.identifier(table.name));
        if (st.where)
            t.sql += QStringLiteral(" WHERE ") + translator.condition(*st.where, scope, nullptr);
        if (!options.returning.isEmpty())
            t.sql += returningClause(engine, table, options.returning, t);
        return;
    }
    }
    throw SqlError(QStringLiteral("unsupported statement"));
}

// One pass over the statement; see translate().
Translation translateStatement(const ast::Statement& st, const Engine& engine, const TranslateOptions& options,
                               const QList<ValueType>* finalTypes, bool* castsOutdated) {
    Translation t;
    // Parameters are numbered from 1 in the order of the parsed names, all untyped; the Translator
    // fills in their types as it meets them.
    for (int i = 0; i < st.parameterNames.size(); ++i)
        t.parameters.append(Parameter{i + 1, st.parameterNames[i], std::nullopt});
    Translator translator(engine, t.parameters, finalTypes);
    writeStatement(st, engine, options, translator, t);
    *castsOutdated = translator.castsOutdated();
    return t;
}

} // namespace

Translation translate(const QString& text, const Engine& engine, const TranslateOptions& options) {
    const ast::Statement st = parseStatement(text);
    // A read-only connection accepts SELECT only, and the statement is refused before any
    // translation.
    if (options.readOnly && st.kind != ast::Statement::Kind::Select)
        throw SqlError(QStringLiteral("only SELECT is accepted on a read-only connection"), 0);
    // A parameter cast where its context gives no type ("select :p, … where
    // ID = :p") may be written before a later use types it; a second pass
    // casts it to the type the whole statement gives it.
    bool outdated = false;
    Translation t = translateStatement(st, engine, options, nullptr, &outdated);
    if (!outdated)
        return t;
    QList<ValueType> types;
    for (const Parameter& p : t.parameters)
        types.append(p.type);
    // The second pass casts each parameter to the type the first pass ended with; its own outdated
    // flag is not checked, and its result is returned as it is.
    return translateStatement(st, engine, options, &types, &outdated);
}

} // namespace sylvar::sql
