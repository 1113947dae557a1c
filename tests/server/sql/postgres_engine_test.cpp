// The PostgreSQL engine measured against SQLite: the functions translated SQL
// calls give in PostgreSQL what jetFormat, jetVal, jetStr, jetInt and
// jetConcat give, and a statement of the client's dialect returns on
// PostgreSQL the rows it returns on SQLite. Runs when SYLVAR_TEST_POSTGRES
// names a running cluster: its libpq address, or its folder as
// scripts/pg-cluster makes it.

#include "common/values.h"
#include "server/sql/jet_functions.h"
#include "server/sql/postgres_engine.h"
#include "server/sql/sqlite_engine.h"
#include "server/sql/translator.h"
#include "store/catalogue.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QDate>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <random>

#include <unistd.h>

// Failures show texts, not their bytes.
void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

namespace sylvar::sql {
namespace {

using store::ColumnType;

// Turns SYLVAR_TEST_POSTGRES into a libpq address. An unset or empty variable gives an empty
// result, which makes every fixture skip. A value starting with "postgres" is used as a connection
// URI as it stands. Anything else is a cluster folder whose "port" file holds the port, and the
// folder is passed as the host, which libpq takes as a socket directory when it is an absolute
// path.
QString postgresAddress() {
    const QString env = qEnvironmentVariable("SYLVAR_TEST_POSTGRES");
    if (env.isEmpty() || env.startsWith(QLatin1String("postgres")))
        return env;
    QFile port(env + QStringLiteral("/port"));
    // An unreadable port file also yields an empty address, so the tests skip instead of failing.
    if (!port.open(QIODevice::ReadOnly))
        return {};
    return QStringLiteral("postgresql://postgres@/postgres?host=%1&port=%2")
        .arg(env, QString::fromLatin1(port.readAll().trimmed()));
}

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Statements without rows report COMMAND_OK and queries report TUPLES_OK. Any other status counts
// as failure, including the fatal status libpq gives a null result.
bool succeeded(const PGresult* r) {
    const ExecStatusType s = PQresultStatus(r);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

// Trimmed because libpq's messages end in a newline, which would split the failure output.
QString errorOf(const PGresult* r) {
    return QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
}

// A cell as the store reads it, written as a test compares it: "null", a
// number ("n:" and its plain form) or a text ("t:"). Integers and reals are
// both numbers: the engines may differ there (SQLite's sum of integers is an
// integer, PostgreSQL's a numeric) without the client seeing it.
QString numberCell(double v) {
    // Reals from both engines pass through ToNumberText, so equal doubles give equal cells
    // whatever text each engine would print for them.
    return QStringLiteral("n:") + ToNumberText(v);
}
QString integerCell(qint64 v) {
    return QStringLiteral("n:") + QString::number(v);
}
QString textCell(const QString& v) {
    return QStringLiteral("t:") + v;
}

// Built-in PostgreSQL type OIDs of result columns. Every other type, including text, varchar and
// citext, falls to a text cell in postgresCell.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700;

QString postgresCell(const PGresult* r, int row, int column) {
    if (PQgetisnull(r, row, column))
        return QStringLiteral("null");
    // Results come in text format because exec asks for format 0, so these bytes are the value's
    // text, parsed below by column type.
    const QByteArray v(PQgetvalue(r, row, column), PQgetlength(r, row, column));
    switch (PQftype(r, column)) {
    case kInt2:
    case kInt4:
    case kInt8:
        return integerCell(v.toLongLong());
    case kFloat4:
    case kFloat8:
        return numberCell(v.toDouble());
    case kNumeric: {
        bool whole = false;
        // A numeric with no fraction, such as the sum of integers "15", parses as a whole qint64
        // and becomes an integer cell, like SQLite's integer sum. "2.675" fails that parse and is
        // read as a double.
        const qint64 n = v.toLongLong(&whole);
        return whole ? integerCell(n) : numberCell(v.toDouble());
    }
    case kBool: // a condition written where a 0/1 value belongs
        // The "boolean:" prefix matches no SQLite cell, so a boolean escaping a translation always
        // fails the comparison and shows its "t" or "f".
        return QStringLiteral("boolean:") + QString::fromLatin1(v);
    default:
        return textCell(QString::fromUtf8(v));
    }
}

// Mirrors postgresCell for SQLite's storage classes. The default branch covers TEXT and also BLOB,
// which is read back through its text form.
QString sqliteCell(sqlite3_stmt* st, int column) {
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_NULL:
        return QStringLiteral("null");
    case SQLITE_INTEGER:
        return integerCell(sqlite3_column_int64(st, column));
    case SQLITE_FLOAT:
        return numberCell(sqlite3_column_double(st, column));
    default:
        return textCell(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column))));
    }
}

// Puts what a jet function returned into the same cell form. An invalid or null variant is "null",
// Int and LongLong are integers, and Double is a number. Every other type, strings included,
// becomes text through toString.
QString variantCell(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QStringLiteral("null");
    if (v.typeId() == QMetaType::Double)
        return numberCell(v.toDouble());
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return integerCell(v.toLongLong());
    return textCell(v.toString());
}

// A schema of its own in the cluster's database for each test process, with
// the run-time functions and the catalogue's tables as the PostgreSQL store
// keeps them.
class Postgres : public ::testing::Test {
protected:
    // A failing ASSERT returns from SetUp and gtest then skips the test body. A skip leaves conn_
    // null, so TearDown has nothing to close.
    void SetUp() override {
        const QString address = postgresAddress();
        if (address.isEmpty())
            GTEST_SKIP() << "SYLVAR_TEST_POSTGRES names no PostgreSQL cluster";
        conn_ = PQconnectdb(address.toUtf8().constData());
        ASSERT_EQ(PQstatus(conn_), CONNECTION_OK) << PQerrorMessage(conn_);
        // Notices, such as the one DROP SCHEMA IF EXISTS raises for a missing schema, are
        // discarded instead of printed.
        PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
        // The process id keeps test processes running side by side apart in the shared database.
        schema_ = QStringLiteral("sylvar_engine_test_%1").arg(::getpid());
        // Test processes run side by side: one of them installs citext.
        for (int attempt = 0; attempt < 3; ++attempt)
            if (succeeded(exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext SCHEMA public")).get()))
                break;
        // Whichever process installed it, the extension must exist by now, because the citext
        // arguments and citext columns need the type.
        ASSERT_EQ(PQntuples(exec(QStringLiteral("SELECT 1 FROM pg_extension WHERE extname = 'citext'")).get()), 1);
        // A schema left behind by an earlier process with the same id is cleared first.
        ASSERT_TRUE(run(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema_)));
        ASSERT_TRUE(run(QStringLiteral("CREATE SCHEMA %1").arg(schema_)));
        // The test schema comes first, so the functions and tables created next land in it. Public
        // stays on the path so the citext type resolves.
        ASSERT_TRUE(run(QStringLiteral("SET search_path = %1, public").arg(schema_)));
        // The run-time functions are installed only after the search path is set, so they go into
        // this process's schema.
        for (const QString& definition : postgresFunctionDefinitions())
            ASSERT_TRUE(run(definition)) << definition.toStdString();
    }

    void TearDown() override {
        if (conn_) {
            // CASCADE removes the functions and tables created in the schema along with it.
            if (!schema_.isEmpty())
                run(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema_));
            PQfinish(conn_);
        }
    }

    // Runs one statement with positional parameters sent as text of no declared type, so the
    // server infers each type from where the parameter is used. An empty optional becomes SQL
    // NULL. Results are requested in text format.
    Result exec(const QString& sql, const QList<std::optional<QByteArray>>& values = {}) {
        const QByteArray text = sql.toUtf8();
        QList<const char*> params;
        // The pointers refer into the byte arrays of values, which outlive the PQexecParams call.
        for (const auto& v : values)
            params.append(v ? v->constData() : nullptr);
        return Result(PQexecParams(conn_, text.constData(), int(params.size()), nullptr, params.constData(), nullptr,
                                   nullptr, 0),
                      PQclear);
    }

    // Reports a failure with the server message and the statement. It returns the outcome so
    // callers can ASSERT on it.
    bool run(const QString& sql) {
        const Result r = exec(sql);
        if (!succeeded(r.get()))
            ADD_FAILURE() << errorOf(r.get()).toStdString() << "\n" << sql.toStdString();
        return succeeded(r.get());
    }

    // Null until SetUp connects. TearDown relies on this to tell whether there is a connection to
    // close.
    PGconn* conn_ = nullptr;
    // Empty until SetUp names the schema, so TearDown drops nothing if SetUp never got that far.
    QString schema_;
};

// ---- the run-time functions -------------------------------------------------

// An argument as translated SQL passes it: typed, or a literal of no type.
enum class Kind { Double, Bigint, Integer, Numeric, Literal, Varchar, Citext, Null };

// text points at a string literal and is not owned. It is null only for a Null argument.
struct Arg {
    Kind kind = Kind::Null;
    const char* text = nullptr;
};
// One builder per Kind, which keeps the case table below compact.
Arg D(const char* t) { return {Kind::Double, t}; }
Arg B(const char* t) { return {Kind::Bigint, t}; }
Arg I(const char* t) { return {Kind::Integer, t}; }
Arg N(const char* t) { return {Kind::Numeric, t}; }
Arg L(const char* t) { return {Kind::Literal, t}; }
Arg V(const char* t) { return {Kind::Varchar, t}; }
Arg C(const char* t) { return {Kind::Citext, t}; }
// A default Arg renders as the NULL keyword in sqlOf and as a null QVariant in variantOf.
const Arg Null{};

// Writes a SQL string literal by doubling each single quote, so it's becomes 'it''s'.
QString quoted(const char* text) {
    return QLatin1Char('\'') + QString::fromUtf8(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// Renders an argument as translated SQL would pass it. A Literal stays untyped so PostgreSQL
// chooses the function overload itself. The casts exercise the typed overloads, with varchar(60)
// and citext as texts of a declared type.
QString sqlOf(const Arg& a) {
    switch (a.kind) {
    case Kind::Double:
        return QStringLiteral("CAST(%1 AS double precision)").arg(quoted(a.text));
    case Kind::Bigint:
        return QStringLiteral("CAST(%1 AS bigint)").arg(quoted(a.text));
    case Kind::Integer:
        return QStringLiteral("CAST(%1 AS integer)").arg(quoted(a.text));
    case Kind::Numeric:
        return QStringLiteral("CAST(%1 AS numeric)").arg(quoted(a.text));
    case Kind::Literal:
        return quoted(a.text);
    case Kind::Varchar:
        return QStringLiteral("CAST(%1 AS varchar(60))").arg(quoted(a.text));
    case Kind::Citext:
        return QStringLiteral("CAST(%1 AS citext)").arg(quoted(a.text));
    case Kind::Null:
        break;
    }
    // Null ends here as the untyped NULL keyword.
    return QStringLiteral("NULL");
}

// The value SQLite would hand the function: reals for doubles and numerics
// with a fraction, integers for whole numerics (sums of integers).
QVariant variantOf(const Arg& a) {
    // A missing text reads as empty, though only the Null kind lacks one, and it returns a null
    // QVariant below.
    const QByteArray t(a.text ? a.text : "");
    switch (a.kind) {
    case Kind::Double:
        return t.toDouble();
    case Kind::Bigint:
    case Kind::Integer:
        return t.toLongLong();
    case Kind::Numeric: {
        bool whole = false;
        const qint64 n = t.toLongLong(&whole);
        // "15" parses whole and becomes an integer, while "2.50" does not and becomes the double
        // 2.5.
        return whole ? QVariant(n) : QVariant(t.toDouble());
    }
    case Kind::Literal:
    case Kind::Varchar:
    case Kind::Citext:
        return QString::fromUtf8(t);
    case Kind::Null:
        break;
    }
    return QVariant();
}

// Names one sylvar_ function without its prefix, with one argument or, for format and concat, two.
struct FunctionCase {
    const char* function; // format, val, str, int, concat
    Arg a;
    Arg b = Null; // format's pattern, the second operand of concat
};

// Each case runs a sylvar_ function in PostgreSQL and the matching jet function in C++ on the same
// input, then compares the cells. Where the jet function throws, PostgreSQL must raise an error
// too, with the exception's text as its primary message.
TEST_F(Postgres, RunTimeFunctionsGiveWhatTheJetFunctionsGive) {
    const FunctionCase cases[] = {
        // Number patterns; halves away from zero on the 15-digit decimal form.
        {"format", D("2.675"), L("0.00")},
        {"format", D("-2.675"), L("0.00")},
        {"format", D("1.005"), L("0.00")},
        {"format", D("0.125"), L("0.00")},
        {"format", D("12.345"), L("0.00")},
        {"format", D("2.5"), L("0")},
        {"format", D("-2.5"), L("0")},
        {"format", D("0.5"), L("0")},
        {"format", D("-0.5"), L("0")},
        {"format", D("0.045"), L("0.0")},
        {"format", D("0.05"), L("0.0")},
        {"format", D("-0.001"), L("0.00")},
        {"format", D("-1e-10"), L("0.00")},
        {"format", D("0"), L("0.00")},
        {"format", D("0"), L("#")},
        {"format", D("0"), L("#.##")},
        {"format", D("0.333333333333333"), L("0.000000")},
        {"format", D("999.995"), L("#,##0.00")},
        {"format", D("1234567.891"), L("#,0.00")},
        {"format", D("1234567.891"), L("#,##0.00")},
        {"format", D("-1234567.891"), L("#,##0.00")},
        {"format", D("123456789.125"), L("#,##0.00")},
        {"format", D("1234.5"), L("#,0.###")},
        {"format", D("0.5"), L("#.##")},
        {"format", D("1"), L("0.##")},
        {"format", D("1.25"), L("0.0##")},
        {"format", D("5.5"), L("00.00")},
        {"format", D("0.125"), L("0.0%")},
        {"format", D("0.285"), L("0%")},
        {"format", D("0.5"), L("0%")},
        {"format", D("0.00125"), L("0.00%")},
        {"format", D("12.5"), L("Fixed")},
        {"format", D("1234.5"), L("Standard")},
        {"format", D("0.1234"), L("Percent")},
        {"format", D("1234.5"), L("General Number")},
        {"format", D("0.30000000000000004"), L("general number")},
        {"format", D("1e20"), L("General Number")},
        {"format", D("1.5e-7"), L("")},
        {"format", D("2.5"), Null},
        {"format", D("2.5"), L("0.00;(0.00)")},
        {"format", D("-2.5"), L("0.00;(0.00)")},
        {"format", D("12.5"), L("¥#,##0.00元")},
        {"format", D("-5"), L("¥0.00")},
        {"format", D("12.5"), L("合计 0.00 元")},
        {"format", D("9007199254740993"), L("0")},
        {"format", D("inf"), L("0.00")},
        {"format", B("7"), L("000")},
        {"format", B("-7"), L("0.0")},
        {"format", B("1234567"), L("#,###")},
        {"format", I("123456789"), L("#,##0")},
        {"format", N("2.675"), L("0.00")},
        {"format", N("15"), L("#,##0.00")},
        // Untyped literals, varchar and citext are texts: a number they hold
        // is formatted, anything else comes back as it is.
        {"format", L("2.675"), L("0.00")},
        {"format", L(" 1,234.5 "), L("#,##0.00")},
        {"format", L("abc"), L("0.00")},
        {"format", L(""), L("0.00")},
        {"format", L("  "), L("0.00")},
        {"format", L("1e999"), L("0.00")},
        {"format", L("-0.5"), L("0")},
        {"format", L("2.5"), L("General Number")},
        {"format", L("\u3000 2.5\u00a0"), L("0.00")}, // Unicode white space around the number
        {"format", V("12.345"), L("0.00")},
        {"format", C("12.345"), L("0.00")},
        {"format", Null, L("0.00")},
        // Date patterns, on stored dates, unpadded dates and day serials.
        {"format", L("2004-03-05"), L("yyyy-mm")},
        {"format", L("2004-03-05"), L("yyyy-mm-dd")},
        {"format", L("2004-03-05"), L("yyyymm")},
        {"format", L("2004-03-05"), L("yyyy年mm月")},
        {"format", L("2004-03-05"), L("yy/m/d")},
        {"format", L("2004-03-05"), L("\"yy\" \\d yyyy \"unclosed")},
        {"format", L("2004-3-5"), L("yyyy-mm-dd")},
        {"format", L(" 2004/3/5 "), L("yyyy-mm-dd")},
        {"format", L("\u30002004-3-5\t"), L("yyyy-mm-dd")},
        {"format", L("2004.12.31"), L("yyyy-mm-dd")},
        {"format", L("3/5/2004"), L("yyyy-mm-dd")},
        {"format", L("2004-03-05 13:04:05"), L("yyyy-mm-dd hh:nn:ss")},
        {"format", L("2004-03-05 13:04:05"), L("h:n:s")},
        {"format", L("2004-03-05T13:04:05"), L("yyyy-mm-dd hh:nn")},
        {"format", L("2004-02-29"), L("yyyy-mm-dd")},
        {"format", L("2003-02-29"), L("yyyy-mm-dd")},
        {"format", L("2004-13-01"), L("yyyy-mm-dd")},
        {"format", L("0000-01-01"), L("yyyy-mm-dd")},
        {"format", L("abc"), L("yyyy")},
        {"format", V("2004-03-05"), L("yyyy年m月d日")},
        {"format", I("38051"), L("yyyy-mm-dd")},
        {"format", D("38051.75"), L("yyyy-mm-dd hh:nn:ss")},
        {"format", D("-1.5"), L("yyyy-mm-dd hh:nn")},
        {"format", D("0"), L("yyyy-mm-dd")},
        {"format", D("12.5"), L("Qty 0.0")}, // a y makes it a date pattern
        // Val: the leading number once white space is taken out.
        {"val", L("2.68")},
        {"val", L(" 1 200")},
        {"val", L("\t3\n")},
        {"val", L("12abc")},
        {"val", L("abc")},
        {"val", L("-.5")},
        {"val", L("+7.")},
        {"val", L("1e3x")},
        {"val", L("1.5e")},
        {"val", L("1,200")},
        {"val", L("--5")},
        {"val", L("0x1A")},
        {"val", L("１２")},
        {"val", L("")},
        {"val", L("123456789012345678901234567890")},
        {"val", L("10000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                  "000000000000000000000000000000000000000000000000")},
        {"val", L("1e999")},
        {"val", L("-1e999")},
        {"val", L("1e-400")},
        {"val", L("5e-324")},
        {"val", L("4e-320")},
        {"val", L("1.7976931348623158e308")},
        {"val", L("1.7976931348623159e308")},
        {"val", C("7.5kg")},
        {"val", D("2.5")},
        {"val", B("3")},
        {"val", I("-3")},
        {"val", N("2.675")},
        {"val", Null},
        // CStr: numbers in their plain form.
        {"str", D("2")},
        {"str", D("2.5")},
        {"str", D("0.30000000000000004")},
        {"str", D("-0.1")},
        {"str", D("-0")},
        {"str", D("1e20")},
        {"str", D("1.5e-7")},
        {"str", D("1e-20")},
        {"str", D("123456789.123456789")},
        {"str", D("inf")},
        {"str", B("-4")},
        {"str", B("9007199254740993")},
        {"str", I("7")},
        {"str", N("15")},
        {"str", N("2.50")},
        {"str", N("1234567890123456789")},
        {"str", L("abc")},
        {"str", C("AbC")},
        {"str", Null},
        // Int: the largest whole number not above; a text must hold a number.
        {"int", D("-2.5")},
        {"int", D("2.7")},
        {"int", D("-0.5")},
        {"int", B("5")},
        {"int", I("-5")},
        {"int", N("2.5")},
        {"int", N("-2.5")},
        {"int", N("15")},
        {"int", L("2.7")},
        {"int", L(" -2.5 ")},
        {"int", L("1,234.5")},
        {"int", L("")},
        {"int", L("abc")},
        {"int", L("1e999")},
        {"int", Null},
        // '&': null is the empty text, numbers in their plain form.
        {"concat", L("a"), D("2.5")},
        {"concat", Null, D("1.5")},
        {"concat", B("7"), L("")},
        {"concat", D("0.30000000000000004"), N("2.50")},
        {"concat", Null, Null},
        {"concat", C("Ab"), V("cd")},
        {"concat", I("3"), L("x")},
        {"concat", N("15"), B("2")},
        {"concat", L("x"), Null},
    };
    for (const FunctionCase& c : cases) {
        const QString fn = QString::fromLatin1(c.function);
        // Only format and concat take a second argument, so b is ignored for the others.
        const bool twoArgs = fn == QLatin1String("format") || fn == QLatin1String("concat");
        // For example, {"format", D("2.675"), L("0.00")} becomes SELECT sylvar_format(CAST('2.675'
        // AS double precision), '0.00').
        const QString sql = QStringLiteral("SELECT sylvar_%1(%2)")
                                .arg(fn, twoArgs ? sqlOf(c.a) + QStringLiteral(", ") + sqlOf(c.b) : sqlOf(c.a));
        SCOPED_TRACE(sql.toStdString());
        const QVariant a = variantOf(c.a);
        // Stays invalid, and so null, when the jet function throws.
        QVariant expected;
        QString error;
        try {
            // A Null pattern reaches jetFormat as the empty text, because a null QVariant's
            // toString is empty.
            if (fn == QLatin1String("format"))
                expected = jetFormat(a, variantOf(c.b).toString());
            else if (fn == QLatin1String("val"))
                expected = jetVal(a);
            else if (fn == QLatin1String("str"))
                expected = jetStr(a);
            else if (fn == QLatin1String("int"))
                expected = jetInt(a);
            else
                expected = jetConcat(a, variantOf(c.b));
        } catch (const std::exception& e) {
            // The message is kept and compared with PostgreSQL's error below, instead of ending
            // the test.
            error = QString::fromUtf8(e.what());
        }
        const Result r = exec(sql);
        if (!error.isEmpty()) {
            // ASSERT ends the whole loop at the first case where PostgreSQL did not raise an
            // error.
            ASSERT_EQ(PQresultStatus(r.get()), PGRES_FATAL_ERROR);
            EXPECT_EQ(QString::fromUtf8(PQresultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY)), error);
            continue;
        }
        ASSERT_TRUE(succeeded(r.get())) << errorOf(r.get()).toStdString();
        // Only the first cell is read, because each statement selects a single value.
        EXPECT_EQ(postgresCell(r.get(), 0, 0), variantCell(expected));
    }
}

// Many values through the same patterns: halves of every cent between -20
// and 20, products of prices and quantities, and doubles of every magnitude.
TEST_F(Postgres, RoundingAndPlainNumbersAgreeOverManyValues) {
    // n/200 steps by 0.005 from -20 to 20, so every half cent is included. For example, n = 535
    // gives 2.675, the value that needs rounding on the decimal form.
    QList<double> values;
    for (int n = -4000; n <= 4000; ++n)
        values.append(n / 200.0);
    // Products of prices from 0.01 and quantities from 0.001, each below 3, as line amounts are
    // computed.
    for (int i = 1; i <= 300; i += 7)
        for (int j = 1; j <= 3000; j += 71)
            values.append((i / 100.0) * (j / 1000.0));
    // A fixed seed gives the same random values on every run, so a failure can be reproduced.
    std::mt19937_64 random(20040305);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-8, 13);
    // Mantissas between -1 and 1 times powers of ten from 1e-8 to 1e13.
    for (int i = 0; i < 1500; ++i)
        values.append(mantissa(random) * std::pow(10.0, exponent(random)));
    // All values go to the server as one PostgreSQL array literal. 17 significant digits make each
    // double parse back to the same bits.
    QByteArray array = "{";
    for (int i = 0; i < values.size(); ++i)
        array += (i ? "," : "") + QByteArray::number(values[i], 'g', 17);
    array += "}";

    // Runs one SQL expression over every value and compares row i with the jet function applied to
    // values[i].
    auto check = [&](const QString& expression, const std::function<QVariant(double)>& jet) {
        SCOPED_TRACE(expression.toStdString());
        // WITH ORDINALITY numbers the unnested elements and ORDER BY i returns them in array
        // order, which the comparison by index relies on.
        const Result r = exec(QStringLiteral("SELECT %1 FROM unnest(CAST($1 AS double precision[])) WITH ORDINALITY "
                                             "AS t(v, i) ORDER BY i")
                                  .arg(expression),
                              {array});
        ASSERT_TRUE(succeeded(r.get())) << errorOf(r.get()).toStdString();
        // Exactly one row per value, or the comparison by index would pair the wrong values.
        ASSERT_EQ(PQntuples(r.get()), values.size());
        int wrong = 0;
        for (int i = 0; i < values.size(); ++i) {
            const QString expected = variantCell(jet(values[i]));
            const QString actual = postgresCell(r.get(), i, 0);
            // Only the first ten mismatches are printed, to bound the output, while wrong still
            // counts every one.
            if (actual != expected && ++wrong <= 10)
                ADD_FAILURE() << QByteArray::number(values[i], 'g', 17).toStdString() << ": " << actual.toStdString()
                              << " instead of " << expected.toStdString();
        }
        // Fails once for the whole expression with the total count, in addition to the printed
        // samples.
        EXPECT_EQ(wrong, 0);
    };
    for (const char* pattern : {"0.00", "#,##0.00", "0", "0.0", "0.000", "0%", "0.00%", "#,##0.###"}) {
        const QString p = QString::fromLatin1(pattern);
        check(QStringLiteral("sylvar_format(v, '%1')").arg(p), [&](double v) { return jetFormat(v, p); });
    }
    // Str alone checks that the plain form of every double agrees.
    check(QStringLiteral("sylvar_str(v)"), [](double v) { return jetStr(v); });
    // Format then Val checks that the rounded text reads back to the same number on both sides.
    // Str then Format checks that the plain text of any double formats the same.
    check(QStringLiteral("sylvar_val(sylvar_format(v, '0.00'))"),
          [](double v) { return jetVal(jetFormat(v, QStringLiteral("0.00"))); });
    check(QStringLiteral("sylvar_format(sylvar_str(v), '0.000')"),
          [](double v) { return jetFormat(jetStr(v), QStringLiteral("0.000")); });
}

// ---- translated statements on both engines --------------------------------

QString sqliteType(const store::Table& table, const store::Column& c) {
    // SQLite column types for the catalogue. Dates are stored as text, and tables that compare
    // text without letter case get NOCASE.
    switch (c.type) {
    case ColumnType::Integer:
    case ColumnType::SmallInt:
    case ColumnType::YesNo:
        return QStringLiteral("INTEGER");
    case ColumnType::Float:
        return QStringLiteral("REAL");
    case ColumnType::Date:
        return QStringLiteral("TEXT");
    case ColumnType::Text:
    case ColumnType::Memo:
        return table.caseInsensitiveText ? QStringLiteral("TEXT COLLATE NOCASE") : QStringLiteral("TEXT");
    }
    return {};
}

// As the PostgreSQL store keeps them: texts in code-point order, citext
// where the table compares names without letter case.
QString postgresType(const store::Table& table, const store::Column& c) {
    switch (c.type) {
    case ColumnType::Integer:
        // Integers are bigint, while small integers and yes/no values are smallint.
        return QStringLiteral("bigint");
    case ColumnType::SmallInt:
    case ColumnType::YesNo:
        return QStringLiteral("smallint");
    case ColumnType::Float:
        return QStringLiteral("double precision");
    case ColumnType::Date:
        // COLLATE "C" compares bytes, which for UTF-8 is code-point order, the same as SQLite's
        // default binary comparison.
        return QStringLiteral("text COLLATE \"C\"");
    case ColumnType::Text:
    case ColumnType::Memo:
        return table.caseInsensitiveText ? QStringLiteral("citext COLLATE \"C\"") : QStringLiteral("text COLLATE \"C\"");
    }
    return {};
}

// Builds CREATE TABLE for either engine. The engine quotes the names, and the type function passed
// in chooses that engine's column types.
QString createTable(const store::Table& table, const Engine& engine, QString (*type)(const store::Table&, const store::Column&)) {
    QStringList columns;
    for (const store::Column& c : table.columns)
        columns.append(engine.identifier(c.name) + QLatin1Char(' ') + type(table, c));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(engine.identifier(table.name), columns.join(QStringLiteral(", ")));
}

// Rows with the traps: nulls, letter case, halves, negative amounts,
// backslashes and wildcard characters in texts, non-ASCII letters.
const char* const kRows[] = {
    "insert into DQ (ID, MC) values (1, '华东')",
    "insert into DQ (ID, MC) values (2, 'North')",
    "insert into HPLB (ID, MC) values (1, '五金')",
    "insert into HP (ID, BH, HPLBID, PM, DW, JJ, JQJ, ZT) values (1, 'A1', 1, '螺丝 M3', '个', 10, 9.5, 0)",
    "insert into HP (ID, BH, HPLBID, PM, DW, JJ, JQJ, ZT) values (2, 'a2', 1, 'Nut_m4%', '个', 2.675, null, True)",
    "insert into HP (ID, BH, HPLBID, PM, DW, JJ, JQJ, ZT) values (3, 'B1', 2, 'Äpfel', null, -2.5, 0, 0)",
    "insert into HP (ID, BH, HPLBID, PM, JJ, ZT) values (4, 'b\\1', 9, null, 0.125, 5)", // 5 stores as yes
    "insert into KH (ID, BH, MC, DQID, QCJE, YXJE, XYED, ZT) values (1, 'K001', '华联', 1, 0, 30, 500, 0)",
    "insert into KH (ID, BH, MC, DQID, QCJE, YXJE, XYED, ZT) values (2, 'k002', '东方', 9, 0.1, 0.2, null, 1)",
    "insert into XSKDZB (ID, DJBH, RQ, JE, KHID, XSLX, YWY, SKQX, YSJE) "
    "values (1, 'XK0403050001', #2004-03-05#, 100, 1, 2, '张三', 30, 25)",
    "insert into XSKDZB (ID, DJBH, RQ, JE, KHID, XSLX, YWY, SKQX, YSJE) "
    "values (2, 'XK0403200001', '2004-3-20', 2.68, 1, 1, '', 0, 2.68)",
    "insert into XSKDZB (ID, DJBH, RQ, JE, KHID, XSLX, YWY, SKQX, YSJE) values (-1, '期初应收', null, 0, 2, 0, null, 0, 0)",
    "insert into XSKDZB (ID, DJBH, RQ, JE, KHID, XSLX, SKQX, YSJE) "
    "values (3, 'XK0404010001', 38078.75, -12.5, 2, 2, 45, 0)", // a day serial stores as its date
    "insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ, NSL) values (1, 1, #2004-03-05#, 1, 2, 10, 100)",
    "insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ, NSL) values (1, 2, #2004-03-05#, 2, 4, 2.5, 17)",
    "insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ, NSL) values (2, 1, #2004-03-20#, 2, 1, 2.675, 100)",
    "insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ, NSL) values (3, 1, #2004-04-01#, 3, -3, 1.005, 100)",
    "insert into ZH (ID, MC, YHL) values (1, '现金', 0)",
    "insert into ZH (ID, MC, YHL) values (2, '工行', -2)",
    "insert into AppDate (uId, DATASET, FIELDNAME, SETDATE, DEFAULDATE) values (1, 'Cgshzb', 'RQ', #2004-03-01#, 2)",
    "insert into AppDate (uId, DATASET, FIELDNAME, SETDATE, DEFAULDATE) values (1, 'cgshzb', 'rq', 0, 1)",
};

// One statement in the client's dialect, with its parameter values and options.
struct StatementCase {
    const char* jet;
    // Values are matched to parameters by number, the first to parameter 1. A parameter with no
    // value binds as null.
    QVariantList values = {};
    // Set for writes. translate is then asked to return this column from the affected rows, so a
    // write yields rows to compare.
    const char* returning = nullptr; // the column a write returns
    // iif, switch or Nz choose between a number and a text: SQLite returns
    // the number as a number, PostgreSQL as its text.
    bool textsOnly = false;
};

// The cases run in list order on one pair of databases, so the writes near the end change what
// later selects see. Each write is followed by a select that checks its effect on both engines.
QList<StatementCase> statementCases() {
    return {
        // Conditions as values are 0/1 (null when unknown); yes/no values
        // as conditions.
        {"select ID, BH, ZT, not ZT as N, JJ > JQJ as G, JQJ is null as U, iif(ZT, '是', '否') as Z, "
         "(JJ > 5) + 1 as T, -(ZT = 1) as V from HP order by ID"},
        {"select ID, ZT * 2 as Z from HP where ZT order by ID"},
        {"select K.BH, D.MC, exists (select * from XSKDZB Z where Z.KHID = K.ID) as E, K.ID in (1, 3) as I, "
         "K.XYED between 100 and 1000 as B from KH K left join DQ D on K.DQID = D.ID order by K.BH"},
        {"select ID, YHL from ZH where YHL = True order by ID"},
        // LIKE: ASCII letters of either case, no escape character, '_' and '%'.
        {"select BH from HP where BH like 'a%' order by BH"},
        {"select BH from HP where PM like 'nut_M4%' or BH like 'b\\1' order by BH"},
        {"select BH from HP where PM like 'ä%' or PM not like '%螺%' order by BH"},
        {"select ID from HP where ID like '1%' order by ID"},
        // Names compare without letter case in business tables, exactly in
        // application tables; texts sort in code-point order, nulls first.
        {"select BH from HP where BH = 'A2'"},
        {"select FIELDNAME, SETDATE, DEFAULDATE from AppDate where DATASET = 'cgshzb'"},
        {"select DATASET, SETDATE from AppDate order by DATASET"},
        {"select BH, PM from HP order by PM, BH"},
        {"select RQ, DJBH from XSKDZB order by RQ"},
        {"select RQ, DJBH from XSKDZB order by RQ desc, DJBH"},
        // Arithmetic: '/' in reals, '\' and Mod on rounded integers, null for
        // a division by zero.
        {"select ID, JJ / 4 as A, ID \\ 2 as B, -7 mod 3 as C, JJ \\ 1 as D, JJ / 0 as E, ID mod 0 as F, "
         "2 * 2.5 as G from HP order by ID"},
        {"select BH & '-' & JJ & null as T, JJ & '' as J, ID & ZT as K, PM + '!' as P from HP order by ID"},
        // Dates: ± days, date − date, ageing.
        {"select DJBH, RQ + 30 as D1, RQ - 1.5 as D2, #2004-04-30# - RQ as N, RQ + SKQX as D3, RQ + 1.7 as D4 "
         "from XSKDZB order by ID"},
        {"select DJBH, JE - YSJE as MSJE from XSKDZB where RQ + SKQX < #2004-05-01# and JE > YSJE order by DJBH"},
        {"select year(RQ) as Y, month(RQ) as M, day(RQ) as D, format(RQ, 'yyyy年mm月') as F, cdate('2004-3-5') as C, "
         "cdate(38051) as S from XSKDZB order by ID"},
        {"select SETDATE from AppDate where DEFAULDATE = 1"},
        // Functions.
        {"select format(JE, '#,##0.00') as F, val(format(JE * 1.005, '0.00')) as V, cstr(JE) as S, int(-JE) as I, "
         "fix(-JE) as X, clng(JE) as L, cint(JE / 3) as M, cdbl(DJBH) as C, abs(JE) as A from XSKDZB order by ID"},
        {"select left(BH, 1) as L, right(PM, 2) as R, mid(PM, 2, 3) as M, mid(PM, 3) as N, len(PM) as N2, "
         "ucase(PM) as U, lcase(BH) as W, instr(PM, 'm') as I, trim('  x ') & '|' as T, left(ID, 1) as K "
         "from HP order by ID"},
        {"select count(*) as N, sum(ID) as S, avg(ID) as A, max(PM) as X, min(JJ) as M, sum(JJ) as J from HP"},
        {"select DJBH, val(format(SL * DJ * NSL / 100, '0.00')) as JE from XSKDZB Z, XSKD M where Z.ID = M.ZBID "
         "order by DJBH, HH"},
        {"select format(RQ, 'yyyy-mm') as YF, sum(JE) as S, count(*) as N from XSKDZB where ID > 0 "
         "group by format(RQ, 'yyyy-mm') order by 1"},
        {"select iif(isnull(max(ID)), 1, max(ID) + 1) as N from XSKDZB where ID > 100"},
        {"select sum(iif(XSLX = 1, JE, 0)) + sum(YSJE) as S from XSKDZB"},
        {"select nz(JQJ, 0) as Q, nz(PM) as P, iif(JJ > 5, JJ, '') as X, switch(ZT = 1, 'off', JJ < 0, JJ) as W "
         "from HP order by ID",
         {},
         nullptr,
         true},
        {"select DJBH, nz(RQ) as R from XSKDZB order by ID", {}, nullptr, true},
        // Row limits, unions and derived tables.
        {"select top 2 BH from HP order by BH desc"},
        {"select top 1 BH from HP union all select top 1 MC from DQ"},
        {"select '1至30天' as MC, val(format(sum(JE - YSJE), '0.00')) as JE from XSKDZB where ID > 0 union all "
         "select '31至60天', 0 from XSKDZB where ID = 1"},
        {"select S.KHID, S.JEA from (select KHID, sum(SL * DJ * NSL / 100) as JEA from XSKDZB Z, XSKD M "
         "where Z.ID = M.ZBID group by KHID) S order by S.KHID"},
        // Parameters: typed by what they meet, cast where nothing types them.
        {"select ? as P, ? + 1 as Q, DJBH from XSKDZB where ID = ? and RQ >= ?",
         {QStringLiteral("x"), 2, 1, QDate(2004, 3, 1)}},
        {"select :a as A, :a * 2 as B from DQ where ID = :a", {1}},
        {"select ? & ? as C, ? + ? as S, -? as N from DQ where ID = 1", {QStringLiteral("a"), 2, 1.5, 2, 2.5}},
        {"select ID from HP where ? is null order by ID", {QVariant()}},
        {"select DJBH from XSKDZB where RQ between ? and ? order by DJBH", {QDate(2004, 3, 1), QDate(2004, 3, 31)}},
        {"select ID from HP where ID in (select HPID from XSKD where SL > ?) and ? in (1, 2) order by ID", {1.5, 2}},
        {"select left(PM, ?) as L, format(JJ, ?) as F, abs(?) as A from HP order by ID",
         {2, QStringLiteral("0.0"), -3}},
        {"select iif(ZT, ?, 0) as Y from HP order by ID", {QStringLiteral("7")}, nullptr, true},
        // Writes, the rows they return, and what they leave.
        {"update HP set JQJ = JJ * 2, ZT = JJ where ID > 2", {}, "ID"},
        {"select ID, JQJ, ZT from HP order by ID"},
        {"delete from DQ where MC like 'north'", {}, "ID"},
        {"insert into DQ (ID, MC) values (?, ?)", {5, QStringLiteral("新区")}, "ID"},
        {"select ID, MC from DQ order by ID"},
    };
}

// Takes a copy and sorts it, for statements whose row order SQL leaves open.
QStringList sorted(QStringList rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Adds an in-memory SQLite database beside the PostgreSQL schema, each holding the catalogue's
// tables and the rows of kRows.
class BothEngines : public Postgres {
protected:
    void SetUp() override {
        Postgres::SetUp();
        // An ASSERT failing inside Postgres::SetUp returns only from that call, so its outcome is
        // checked here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(sqlite3_open(":memory:", &sqlite_), SQLITE_OK);
        // The functions are registered before any translated statement runs on this connection.
        registerFunctions(sqlite_);
        for (const store::Table& table : store::tables()) {
            ASSERT_TRUE(run(createTable(table, postgresEngine(), postgresType)));
            ASSERT_TRUE(sqliteRun(createTable(table, sqliteEngine(), sqliteType)));
        }
        for (const char* row : kRows) {
            const QString jet = QString::fromUtf8(row);
            // Each row is translated separately for each engine, so both hold the same data as
            // their own dialect writes it. Date literals such as #2004-03-05# and the day serial
            // are examples.
            ASSERT_TRUE(run(translate(jet, postgresEngine()).sql)) << row;
            ASSERT_TRUE(sqliteRun(translate(jet, sqliteEngine()).sql)) << row;
        }
    }

    void TearDown() override {
        // sqlite_ is null when SetUp stopped early, and SQLite treats closing a null handle as a
        // no-op.
        sqlite3_close(sqlite_);
        Postgres::TearDown();
    }

    bool sqliteRun(const QString& sql) {
        char* error = nullptr;
        // sqlite3_exec can run several statements. On failure it allocates the message, which is
        // freed below.
        const int rc = sqlite3_exec(sqlite_, sql.toUtf8().constData(), nullptr, nullptr, &error);
        if (rc != SQLITE_OK)
            ADD_FAILURE() << error << "\n" << sql.toStdString();
        sqlite3_free(error);
        return rc == SQLITE_OK;
    }

    // The rows of a statement on SQLite and on PostgreSQL, cells joined by "|".
    QStringList sqliteRows(const Translation& t, const QVariantList& values) {
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = t.sql.toUtf8();
        if (sqlite3_prepare_v2(sqlite_, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(sqlite_) << "\n" << t.sql.toStdString();
            return {};
        }
        for (const Parameter& p : t.parameters) {
            // Each value is converted by the type translation gave its parameter, as the store
            // would convert it, before either engine sees it.
            const QVariant v = storedParameterValue(values.value(p.number - 1), p.type);
            if (v.isNull())
                sqlite3_bind_null(st, p.number);
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(st, p.number, v.toDouble());
            else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(st, p.number, v.toLongLong());
            else
                sqlite3_bind_text(st, p.number, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
        QStringList rows;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList cells;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                // Column names are checked only for selects, against the names translation
                // reported.
                if (t.kind == StatementKind::Select) {
                    EXPECT_EQ(QString::fromUtf8(sqlite3_column_name(st, i)), t.columns.value(i).name);
                }
                cells.append(sqliteCell(st, i));
            }
            rows.append(cells.join(u'|'));
        }
        // Any ending other than DONE is an error from a step, reported with the statement.
        if (rc != SQLITE_DONE)
            ADD_FAILURE() << sqlite3_errmsg(sqlite_) << "\n" << t.sql.toStdString();
        sqlite3_finalize(st);
        return rows;
    }

    QStringList postgresRows(const Translation& t, const QVariantList& values) {
        // Values go as texts of no type, as the store sends them.
        QList<std::optional<QByteArray>> texts;
        for (const Parameter& p : t.parameters) {
            // Same conversion as for SQLite. Each value is then sent as text: doubles with 17
            // digits so the server parses the same double, everything else through toString.
            const QVariant v = storedParameterValue(values.value(p.number - 1), p.type);
            if (v.isNull())
                texts.append(std::nullopt);
            else if (v.typeId() == QMetaType::Double)
                texts.append(QByteArray::number(v.toDouble(), 'g', 17));
            else
                texts.append(v.toString().toUtf8());
        }
        // The parameters carry no declared type, so the translated SQL's own casts and contexts
        // decide how the server reads them.
        const Result r = exec(t.sql, texts);
        if (!succeeded(r.get())) {
            ADD_FAILURE() << errorOf(r.get()).toStdString() << "\n" << t.sql.toStdString();
            return {};
        }
        QStringList rows;
        // Cells are joined with "|" exactly as sqliteRows joins them, so whole rows compare as
        // strings.
        for (int row = 0; row < PQntuples(r.get()); ++row) {
            QStringList cells;
            for (int i = 0; i < PQnfields(r.get()); ++i) {
                if (row == 0 && t.kind == StatementKind::Select) { // names are kept in lower case
                    EXPECT_EQ(QString::fromUtf8(PQfname(r.get(), i)), t.columns.value(i).name.toLower());
                }
                cells.append(postgresCell(r.get(), row, i));
            }
            rows.append(cells.join(u'|'));
        }
        return rows;
    }

    sqlite3* sqlite_ = nullptr;
};

// Each case is translated twice, once per engine, with the same options. The SQLite rows are the
// expected ones.
TEST_F(BothEngines, StatementsReturnOnPostgresWhatTheyReturnOnSqlite) {
    for (const StatementCase& c : statementCases()) {
        const QString jet = QString::fromUtf8(c.jet);
        SCOPED_TRACE(jet.toStdString());
        TranslateOptions options;
        if (c.returning)
            options.returning = QString::fromLatin1(c.returning);
        const Translation onSqlite = translate(jet, sqliteEngine(), options);
        const Translation onPostgres = translate(jet, postgresEngine(), options);
        QStringList expected = sqliteRows(onSqlite, c.values);
        QStringList actual = postgresRows(onPostgres, c.values);
        // For iif, switch and Nz cases, the number prefix becomes the text prefix on both sides,
        // so a number and its text form compare equal. For example, "n:2.5" and "t:2.5" both
        // become "t:2.5".
        if (c.textsOnly) {
            for (QStringList* rows : {&expected, &actual})
                for (QString& row : *rows)
                    row.replace(QLatin1String("n:"), QLatin1String("t:"));
        }
        // Without an order by, the row order is unspecified, so both lists are sorted before
        // comparing.
        if (!jet.contains(QLatin1String("order by"))) {
            expected = sorted(expected);
            actual = sorted(actual);
        }
        // A case that returned no rows on SQLite would pass vacuously against an empty PostgreSQL
        // result, so empty output is itself a failure.
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(actual, expected) << onPostgres.sql.toStdString();
    }
}

} // namespace
} // namespace sylvar::sql
