/*
 * Spells Jet constructs as SQLite SQL text, runs the sylvar_* helper functions in the server by
 * wrapping the jet* routines as SQLite callbacks, and limits what statements on a connection may
 * do through an authorizer. SqliteEngine builds expression strings only; it holds no state, and
 * sqliteEngine() hands out one shared instance. prepareConnection registers the callbacks first
 * and then installs the authorizer. The authorizer's behaviour comes from one of three static
 * AuthorizerState constants passed as user data. PasswordAccess swaps in the password state for
 * its lifetime.
 */
#include "server/sql/sqlite_engine.h"

#include "common/values.h"
#include "server/sql/error.h"
#include "server/sql/jet_functions.h"
#include "server/sql/translator.h"

#include <sqlite3.h>

#include <QByteArray>

namespace sylvar::sql {

// Doubles each embedded double quote, so a"b becomes "a""b" and a name can never end the quoted
// identifier early.
QString SqliteEngine::identifier(const QString& name) const {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Doubles single quotes the same way: O'Brien becomes 'O''Brien'.
QString SqliteEngine::text(const QString& value) const {
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Gives the same 'yyyy-MM-dd' text that stored dates use, so a date literal compares with a stored
// column as text.
QString SqliteEngine::date(const QDate& value) const {
    return QLatin1Char('\'') + value.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

QString SqliteEngine::boolean(bool value) const {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Numbered placeholders: 3 gives ?3, so a parameter used twice in a statement binds once.
QString SqliteEngine::parameter(int number) const {
    return QLatin1Char('?') + QString::number(number);
}

QString SqliteEngine::typedParameter(int number, ValueType) const {
    return parameter(number); // values are bound with their own type
}

// Example: 7 / 2 becomes CAST(7 AS REAL) / 2, which is 3.5 rather than 3.
QString SqliteEngine::realDivision(const QString& a, const QString& b) const {
    // SQLite divides two integers as integers; Jet's '/' never does.
    return QStringLiteral("(CAST(%1 AS REAL) / %2)").arg(a, b);
}

QString SqliteEngine::integerDivision(const QString& a, const QString& b) const {
    return QStringLiteral("(CAST(round(%1) AS INTEGER) / CAST(round(%2) AS INTEGER))").arg(a, b);
}

QString SqliteEngine::modulo(const QString& a, const QString& b) const {
    // Same rounding as integerDivision. SQLite's % takes the sign of the left operand, so -7 mod 3
    // gives -1.
    return QStringLiteral("(CAST(round(%1) AS INTEGER) % CAST(round(%2) AS INTEGER))").arg(a, b);
}

QString SqliteEngine::concatenate(const QString& a, const QString& b) const {
    // Goes through the registered sylvar_concat callback, so nulls and numbers are handled by
    // jetConcat rather than by ||.
    return QStringLiteral("sylvar_concat(%1, %2)").arg(a, b);
}

QString SqliteEngine::appendText(const QString& a, const QString& b) const {
    // Plain ||, which yields null when either side is null.
    return QStringLiteral("(%1 || %2)").arg(a, b);
}

QString SqliteEngine::addDays(const QString& date, const QString& days, bool subtract) const {
    // julianday turns the text into a day number, the days are added or subtracted, and date()
    // turns the result back into 'YYYY-MM-DD' text. The days expression is parenthesised so that d
    // - (1 + 2) subtracts three.
    return QStringLiteral("date(julianday(%1) %2 (%3))").arg(date, subtract ? QStringLiteral("-") : QStringLiteral("+"), days);
}

QString SqliteEngine::daysBetween(const QString& a, const QString& b) const {
    // A real number of days, with a fraction when either value carries a time of day.
    return QStringLiteral("(julianday(%1) - julianday(%2))").arg(a, b);
}

QString SqliteEngine::dateFromSerial(const QString& number) const {
    // Serial 0 maps to the base day, and serial 2 gives 2415020.5, which is two days later.
    return QStringLiteral("date(2415018.5 + (%1))").arg(number); // julianday('1899-12-30')
}

QString SqliteEngine::yesNoFromNumber(const QString& number) const {
    // Nonzero gives 1 and zero gives 0. Null stays null.
    return QStringLiteral("((%1) <> 0)").arg(number);
}

QString SqliteEngine::predicate(const QString& value, ValueType) const {
    return value; // yes/no values are 0/1, which SQLite takes as false/true
}

QString SqliteEngine::truthValue(const QString& condition) const {
    return condition; // comparisons are 0/1 values already
}

QString SqliteEngine::like(const QString& value, ValueType, const QString& pattern, bool negated) const {
    // SQLite's LIKE ignores the case of ASCII letters and has no escape
    // character unless one is given.
    return QStringLiteral("(%1 %2LIKE %3)").arg(value, negated ? QStringLiteral("NOT ") : QString(), pattern);
}

QString SqliteEngine::orderTerm(const QString& term, bool descending) const {
    return descending ? term + QStringLiteral(" DESC") : term; // SQLite sorts nulls first
}

QString SqliteEngine::selectAll(const QString& query) const {
    return QStringLiteral("SELECT * FROM (%1)").arg(query);
}

QString SqliteEngine::numberAmongTexts(const QString& value, ValueType) const {
    return value; // a column may hold values of any type
}

QString SqliteEngine::limit(int rows) const {
    // The leading space lets callers append the clause straight after the query text.
    return QStringLiteral(" LIMIT %1").arg(rows);
}

QString SqliteEngine::function(const QString& name, const QStringList& a, const QList<ValueType>&) const {
    // one() substitutes the first argument for every %1 in the pattern, so a pattern that names %1
    // twice repeats that argument's text.
    auto one = [&](const char* pattern) { return QString::fromLatin1(pattern).arg(a.value(0)); };
    if (name == QLatin1String("val"))
        return one("sylvar_val(%1)");
    if (name == QLatin1String("format"))
        return a.size() == 2 ? QStringLiteral("sylvar_format(%1, %2)").arg(a[0], a[1]) : one("sylvar_str(%1)");
    if (name == QLatin1String("int"))
        return one("sylvar_int(%1)");
    if (name == QLatin1String("fix"))
        return one("(CASE WHEN %1 < 0 THEN -sylvar_int(-(%1)) ELSE sylvar_int(%1) END)");
    if (name == QLatin1String("cstr"))
        return one("sylvar_str(%1)");
    if (name == QLatin1String("cdbl"))
        return one("CAST(%1 AS REAL)");
    if (name == QLatin1String("clng") || name == QLatin1String("cint"))
        return one("CAST(round(%1) AS INTEGER)");
    if (name == QLatin1String("cdate")) // also reads unpadded dates and day serials
        return one("sylvar_format(%1, 'yyyy-mm-dd')");
    if (name == QLatin1String("abs") || name == QLatin1String("sum") || name == QLatin1String("count") ||
        name == QLatin1String("max") || name == QLatin1String("min") || name == QLatin1String("avg") ||
        name == QLatin1String("trim") || name == QLatin1String("ltrim") || name == QLatin1String("rtrim"))
        return QStringLiteral("%1(%2)").arg(name, a.value(0));
    if (name == QLatin1String("len"))
        return one("length(%1)");
    if (name == QLatin1String("ucase"))
        return one("upper(%1)");
    if (name == QLatin1String("lcase"))
        return one("lower(%1)");
    if (name == QLatin1String("left"))
        return QStringLiteral("substr(%1, 1, %2)").arg(a[0], a[1]);
    if (name == QLatin1String("right"))
        return QStringLiteral("substr(%1, max(length(%1) - (%2) + 1, 1))").arg(a[0], a[1]);
    if (name == QLatin1String("mid"))
        return a.size() == 3 ? QStringLiteral("substr(%1, %2, %3)").arg(a[0], a[1], a[2])
                             : QStringLiteral("substr(%1, %2)").arg(a[0], a[1]);
    if (name == QLatin1String("instr"))
        return QStringLiteral("instr(%1, %2)").arg(a[0], a[1]);
    if (name == QLatin1String("year"))
        return one("CAST(strftime('%Y', %1) AS INTEGER)");
    if (name == QLatin1String("month"))
        return one("CAST(strftime('%m', %1) AS INTEGER)");
    if (name == QLatin1String("day"))
        return one("CAST(strftime('%d', %1) AS INTEGER)");
    // Any arguments are ignored. Date and Now use the server's local time.
    if (name == QLatin1String("date"))
        return QStringLiteral("date('now', 'localtime')");
    if (name == QLatin1String("now"))
        return QStringLiteral("datetime('now', 'localtime')");
    // An unmapped name fails the whole translation instead of passing through to SQLite.
    throw SqlError(QStringLiteral("the function %1() has no equivalent in %2").arg(name, this->name()));
}

QString SqliteEngine::returning(const QString& column) const {
    return QStringLiteral(" RETURNING ") + identifier(column);
}

// Built on first use as a function-local static and shared by every caller.
const Engine& sqliteEngine() {
    static const SqliteEngine engine;
    return engine;
}

namespace {

// Maps each SQLite storage class to the matching QVariant. SQL null and any other type give an
// invalid QVariant.
QVariant argument(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default:
        return QVariant();
    }
}

// Int and LongLong both return as 64-bit integers. Every other non-null type, bool included,
// returns as UTF-8 text. SQLITE_TRANSIENT makes SQLite copy the bytes before utf8 is destroyed.
void result(sqlite3_context* ctx, const QVariant& value) {
    if (value.isNull() || !value.isValid()) {
        sqlite3_result_null(ctx);
    } else if (value.typeId() == QMetaType::Double) {
        sqlite3_result_double(ctx, value.toDouble());
    } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
        sqlite3_result_int64(ctx, value.toLongLong());
    } else {
        const QByteArray utf8 = value.toString().toUtf8();
        sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
}

// Turns a thrown std::exception into an SQL error for the statement, so exceptions never unwind
// through SQLite's C frames.
template <typename Fn>
void guarded(sqlite3_context* ctx, Fn&& fn) {
    try {
        result(ctx, fn());
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void formatFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Registered with two arguments, so SQLite always supplies argv[1].
    guarded(ctx, [&] { return jetFormat(argument(argv[0]), argument(argv[1]).toString()); });
}
void valFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] { return jetVal(argument(argv[0])); });
}
void strFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] { return jetStr(argument(argv[0])); });
}
void intFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] { return jetInt(argument(argv[0])); });
}
void concatFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] { return QVariant(jetConcat(argument(argv[0]), argument(argv[1]))); });
}

// Functions that translated SQL, the catalogue's CHECK constraints and the
// server's own statements use; any other is denied.
bool allowedFunction(const char* name) {
    // Matched without letter case, so SUM and sum both pass.
    static const char* const allowed[] = {
        "sylvar_format", "sylvar_val", "sylvar_str", "sylvar_int", "sylvar_concat", "abs", "sum", "count", "max",
        "min", "avg", "total", "trim", "ltrim", "rtrim", "length", "upper", "lower", "substr", "instr", "strftime",
        "date", "datetime", "julianday", "round", "coalesce", "ifnull", "nullif", "like", "glob", "typeof",
    };
    for (const char* a : allowed)
        if (sqlite3_stricmp(name, a) == 0)
            return true;
    return false;
}

// A null name is always denied.
bool allowedPragma(const char* name) {
    static const char* const allowed[] = {
        "journal_mode", "synchronous", "foreign_keys", "application_id", "user_version", "busy_timeout", "wal_checkpoint",
    };
    for (const char* a : allowed)
        if (name && sqlite3_stricmp(name, a) == 0)
            return true;
    return false;
}

bool internalTable(const char* table) {
    // Catches sqlite_master, sqlite_schema and the other sqlite_-prefixed tables in any letter
    // case.
    return table && sqlite3_strnicmp(table, "sqlite_", 7) == 0;
}

// Password hashes are read and written by the server's own sign-in and
// password change only; to every other statement the column reads as null.
bool passwordColumn(const char* table, const char* column) {
    return table && column && sqlite3_stricmp(table, "AppUser") == 0 && sqlite3_stricmp(column, "uPassword") == 0;
}

// Passed to the authorizer as its user data. The constants below are static, so the pointer stays
// valid for as long as a connection uses it.
struct AuthorizerState {
    ConnectionAccess access;
    bool passwords; // the server's own password statements
};

const AuthorizerState kReadWrite{ConnectionAccess::ReadWrite, false};
const AuthorizerState kReadOnly{ConnectionAccess::ReadOnly, false};
const AuthorizerState kPasswords{ConnectionAccess::ReadWrite, true};

int authorize(void* data, int action, const char* a1, const char* a2, const char*, const char*) {
    const AuthorizerState& state = *static_cast<const AuthorizerState*>(data);
    const bool readOnly = state.access == ConnectionAccess::ReadOnly;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_READ:
        if (internalTable(a1))
            return SQLITE_DENY;
        // SQLITE_IGNORE makes the column read as null instead of failing the statement, so SELECT
        // * on AppUser still runs.
        return passwordColumn(a1, a2) && !state.passwords ? SQLITE_IGNORE : SQLITE_OK;
    case SQLITE_UPDATE:
        // Writing the hash is an error, whereas reading it quietly gives null.
        if (passwordColumn(a1, a2) && !state.passwords)
            return SQLITE_DENY;
        return readOnly || internalTable(a1) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_INSERT:
    case SQLITE_DELETE:
        return readOnly || internalTable(a1) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_FUNCTION:
        return allowedFunction(a2) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_PRAGMA:
        return !readOnly && allowedPragma(a1) ? SQLITE_OK : SQLITE_DENY;
    default: // ATTACH, DETACH, CREATE_*, DROP_*, ALTER, REINDEX, ANALYZE, virtual tables, COPY
        return SQLITE_DENY;
    }
}

} // namespace

std::span<const RuntimeFunction> runtimeFunctions() {
    // DETERMINISTIC allows the functions in indexes and CHECK constraints. INNOCUOUS lets schema
    // code call them even though TRUSTED_SCHEMA is turned off in installAuthorizer.
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    static const RuntimeFunction functions[] = {
        {"sylvar_format", 2, flags, formatFunction}, {"sylvar_val", 1, flags, valFunction},
        {"sylvar_str", 1, flags, strFunction},       {"sylvar_int", 1, flags, intFunction},
        {"sylvar_concat", 2, flags, concatFunction},
    };
    return functions;
}

void registerFunctions(sqlite3* db) {
    for (const RuntimeFunction& f : runtimeFunctions()) {
        // Stops at the first failure. Functions registered before it stay registered.
        if (sqlite3_create_function_v2(db, f.name, f.arguments, f.flags, nullptr, f.call, nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            throw SqlError(QStringLiteral("cannot register %1: %2").arg(QLatin1String(f.name), QString::fromUtf8(sqlite3_errmsg(db))));
    }
}

void installAuthorizer(sqlite3* db, ConnectionAccess access) {
    // Any access other than ReadOnly gets the read-write state.
    const AuthorizerState* data = access == ConnectionAccess::ReadOnly ? &kReadOnly : &kReadWrite;
    // Turns off extension loading, enables defensive mode, stops trusting functions called from
    // the schema, and allows no attached databases, alongside the authorizer.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    // The API takes a non-const void*. authorize only reads the state.
    sqlite3_set_authorizer(db, authorize, const_cast<AuthorizerState*>(data));
}

// While this object lives, statements on db_ may read and update the password column.
PasswordAccess::PasswordAccess(sqlite3* db) : db_(db) {
    sqlite3_set_authorizer(db_, authorize, const_cast<AuthorizerState*>(&kPasswords));
}

PasswordAccess::~PasswordAccess() {
    // Installs the read-write state, whatever state was in place before the constructor ran.
    sqlite3_set_authorizer(db_, authorize, const_cast<AuthorizerState*>(&kReadWrite));
}

void prepareConnection(sqlite3* db, ConnectionAccess access) {
    registerFunctions(db);
    installAuthorizer(db, access);
}

} // namespace sylvar::sql
