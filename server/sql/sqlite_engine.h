#pragma once
// The SQLite side of the translator: the engine spelling, the functions the
// written SQL calls (registered on every connection), and the authorizer
// that stops anything but reading and writing the catalogue's tables even
// when raw SQL reaches a connection.

#include "server/sql/engine.h"

#include <span>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace sylvar::sql {

class SqliteEngine : public Engine {
public:
    QString name() const override { return QStringLiteral("sqlite"); }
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

// Registers the functions that translated SQL calls: sylvar_format,
// sylvar_val, sylvar_str, sylvar_int and sylvar_concat (Jet's Format, Val,
// CStr, Int and '&'). Rounding goes through sylvar::RoundValue, so
// val(format(2.675, '0.00')) is 2.68.
void registerFunctions(sqlite3* db);

// Those functions as SQLite callbacks, with the flags they are registered
// with: registerFunctions registers each on a connection, and the benchmarks'
// loadable extension registers the same callbacks in the sqlite3 shell.
struct RuntimeFunction {
    const char* name;
    int arguments;
    int flags;
    void (*call)(sqlite3_context*, int, sqlite3_value**);
};
std::span<const RuntimeFunction> runtimeFunctions();

enum class ConnectionAccess { ReadWrite, ReadOnly };

// The second line of defence behind the translator. Denies ATTACH and DETACH,
// every PRAGMA but the few the server itself issues (journal_mode,
// synchronous, foreign_keys, application_id, user_version, busy_timeout,
// wal_checkpoint), every CREATE, DROP and ALTER, access to the sqlite_*
// tables, every function the translator does not write (load_extension,
// readfile, writefile, …), and with ReadOnly any INSERT, UPDATE or DELETE.
// Hides the password hashes (below).
// Also switches off extension loading, limits attached databases to none
// (which also stops VACUUM INTO a file) and sets the defensive flag.
void installAuthorizer(sqlite3* db, ConnectionAccess access);

// AppUser.uPassword reads as null and cannot be updated on such a
// connection, except while a PasswordAccess exists: the server's own sign-in
// and password change prepare and run their statements inside one.
class PasswordAccess {
public:
    explicit PasswordAccess(sqlite3* db); // on a read-write connection
    ~PasswordAccess();
    PasswordAccess(const PasswordAccess&) = delete;
    PasswordAccess& operator=(const PasswordAccess&) = delete;

private:
    sqlite3* db_;
};

// Both of the above: what every connection that runs client SQL needs.
void prepareConnection(sqlite3* db, ConnectionAccess access);

} // namespace sylvar::sql
