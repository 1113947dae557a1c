#include "server/sql/postgres_engine.h"

#include "server/sql/error.h"

namespace sylvar::sql {

namespace {

using store::ColumnType;

bool isTextLike(ValueType t) {
    return t && (*t == ColumnType::Text || *t == ColumnType::Memo || *t == ColumnType::Date);
}
bool isIntegral(ValueType t) {
    return t && (*t == ColumnType::Integer || *t == ColumnType::SmallInt || *t == ColumnType::YesNo);
}

// A value where a text function takes it: numbers in their plain form.
QString asText(const QString& value, ValueType type) {
    return !type || isTextLike(type) ? value : QStringLiteral("sylvar_str(%1)").arg(value);
}

// A character position or count, as SQLite reads it: the integer part.
QString asPosition(const QString& value, ValueType type) {
    return isIntegral(type) ? QStringLiteral("CAST(%1 AS integer)").arg(value)
                            : QStringLiteral("CAST(trunc(CAST(%1 AS double precision)) AS integer)").arg(value);
}

// The year, month or day of a stored date ('YYYY-MM-DD', optionally with a
// time), null for any other text, as SQLite's strftime() reads it.
QString datePart(const QString& value, int part) {
    static const char* const fields[] = {"[0-9]{4}", "(?:0[1-9]|1[0-2])", "(?:0[1-9]|[12][0-9]|3[01])"};
    QStringList parts;
    for (int i = 0; i < 3; ++i)
        parts.append(i == part ? QLatin1Char('(') + QLatin1String(fields[i]) + QLatin1Char(')') : QLatin1String(fields[i]));
    return QStringLiteral("CAST(substring(CAST(%1 AS text) FROM '^%2(?:$|[ T])') AS integer)")
        .arg(value, parts.join(QLatin1Char('-')));
}

} // namespace

QString PostgresEngine::identifier(const QString& name) const {
    // The tables hold their names in lower case (store::PostgresDialect); so
    // do aliases, since Jet names ignore letter case.
    QString quoted = name.toLower();
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString PostgresEngine::text(const QString& value) const {
    // Standard strings: a backslash is an ordinary character.
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString PostgresEngine::date(const QDate& value) const {
    return QLatin1Char('\'') + value.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

QString PostgresEngine::boolean(bool value) const {
    return value ? QStringLiteral("1") : QStringLiteral("0"); // yes/no columns hold 0/1
}

QString PostgresEngine::parameter(int number) const {
    return QLatin1Char('$') + QString::number(number);
}

QString PostgresEngine::typedParameter(int number, ValueType type) const {
    // Values arrive as texts. An integer parameter is read as numeric, which
    // takes "2.5" as well, as SQLite takes a real bound where an integer was
    // expected.
    const char* name = "text";
    if (type) {
        switch (*type) {
        case ColumnType::Integer:
        case ColumnType::SmallInt:
            name = "numeric";
            break;
        case ColumnType::Float:
            name = "double precision";
            break;
        case ColumnType::YesNo:
            name = "smallint";
            break;
        case ColumnType::Text:
        case ColumnType::Memo:
        case ColumnType::Date:
            break;
        }
    }
    return QStringLiteral("CAST($%1 AS %2)").arg(number).arg(QLatin1String(name));
}

QString PostgresEngine::realDivision(const QString& a, const QString& b) const {
    // SQLite gives null for a division by zero.
    return QStringLiteral("(CAST(%1 AS double precision) / NULLIF(%2, 0))").arg(a, b);
}

QString PostgresEngine::integerDivision(const QString& a, const QString& b) const {
    return QStringLiteral("(CAST(sylvar_round(%1) AS bigint) / NULLIF(CAST(sylvar_round(%2) AS bigint), 0))").arg(a, b);
}

QString PostgresEngine::modulo(const QString& a, const QString& b) const {
    return QStringLiteral("(CAST(sylvar_round(%1) AS bigint) % NULLIF(CAST(sylvar_round(%2) AS bigint), 0))").arg(a, b);
}

QString PostgresEngine::concatenate(const QString& a, const QString& b) const {
    return QStringLiteral("sylvar_concat(%1, %2)").arg(a, b);
}

QString PostgresEngine::appendText(const QString& a, const QString& b) const {
    return QStringLiteral("(%1 || %2)").arg(a, b);
}

QString PostgresEngine::addDays(const QString& date, const QString& days, bool subtract) const {
    // A fraction of a day moves the time from midnight: the date is that of
    // the whole days below, as SQLite's date(julianday(d) ± n) gives it.
    return QStringLiteral("to_char(CAST(%1 AS date) + CAST(floor(%2(%3)) AS integer), 'YYYY-MM-DD')")
        .arg(date, subtract ? QStringLiteral("-") : QString(), days);
}

QString PostgresEngine::daysBetween(const QString& a, const QString& b) const {
    return QStringLiteral("CAST(CAST(%1 AS date) - CAST(%2 AS date) AS double precision)").arg(a, b);
}

QString PostgresEngine::dateFromSerial(const QString& number) const {
    return QStringLiteral("to_char(DATE '1899-12-30' + CAST(floor(%1) AS integer), 'YYYY-MM-DD')").arg(number);
}

QString PostgresEngine::yesNoFromNumber(const QString& number) const {
    return truthValue(QStringLiteral("((%1) <> 0)").arg(number));
}

QString PostgresEngine::predicate(const QString& value, ValueType type) const {
    // SQLite reads a text as the number it starts with.
    if (isTextLike(type))
        return QStringLiteral("(sylvar_val(%1) <> 0)").arg(value);
    return QStringLiteral("((%1) <> 0)").arg(value);
}

QString PostgresEngine::truthValue(const QString& condition) const {
    return QStringLiteral("CAST(%1 AS integer)").arg(condition); // null stays null
}

QString PostgresEngine::like(const QString& value, ValueType, const QString& pattern, bool negated) const {
    // ILIKE under the "C" collation folds ASCII letters only, as SQLite's
    // LIKE does; PostgreSQL's default escape character is switched off.
    return QStringLiteral("(CAST(%1 AS text) COLLATE \"C\" %2ILIKE %3 ESCAPE '')")
        .arg(value, negated ? QStringLiteral("NOT ") : QString(), pattern);
}

QString PostgresEngine::orderTerm(const QString& term, bool descending) const {
    return descending ? term + QStringLiteral(" DESC NULLS LAST") : term + QStringLiteral(" NULLS FIRST");
}

QString PostgresEngine::selectAll(const QString& query) const {
    return QStringLiteral("SELECT * FROM (%1) AS \"part\"").arg(query); // a derived table needs a name
}

QString PostgresEngine::numberAmongTexts(const QString& value, ValueType) const {
    return QStringLiteral("sylvar_str(%1)").arg(value);
}

QString PostgresEngine::limit(int rows) const {
    return QStringLiteral(" LIMIT %1").arg(rows);
}

QString PostgresEngine::function(const QString& name, const QStringList& a, const QList<ValueType>& types) const {
    const QString x = a.value(0);
    const ValueType t = types.value(0);
    auto one = [&](const char* pattern) { return QString::fromLatin1(pattern).arg(x); };
    auto text = [&](int i) { return asText(a.value(i), types.value(i)); };
    if (name == QLatin1String("val"))
        return one("sylvar_val(%1)");
    if (name == QLatin1String("format"))
        return a.size() == 2 ? QStringLiteral("sylvar_format(%1, %2)").arg(x, a[1]) : one("sylvar_str(%1)");
    if (name == QLatin1String("int"))
        return one("sylvar_int(%1)");
    if (name == QLatin1String("fix")) {
        if (isTextLike(t)) // the sign of the number the text holds
            return one("(CASE WHEN sylvar_val(%1) < 0 THEN -sylvar_int(-sylvar_val(%1)) ELSE sylvar_int(%1) END)");
        return one("(CASE WHEN %1 < 0 THEN -sylvar_int(-(%1)) ELSE sylvar_int(%1) END)");
    }
    if (name == QLatin1String("cstr"))
        return one("sylvar_str(%1)");
    if (name == QLatin1String("cdbl")) // SQLite reads a text's leading number, 0 when there is none
        return isTextLike(t) ? one("sylvar_val(%1)") : one("CAST(%1 AS double precision)");
    if (name == QLatin1String("clng") || name == QLatin1String("cint")) {
        if (isIntegral(t))
            return one("CAST(%1 AS bigint)");
        return isTextLike(t) ? one("CAST(sylvar_round(sylvar_val(%1)) AS bigint)") : one("CAST(sylvar_round(%1) AS bigint)");
    }
    if (name == QLatin1String("cdate")) // also reads unpadded dates and day serials
        return one("sylvar_format(%1, 'yyyy-mm-dd')");
    if (name == QLatin1String("abs"))
        return isTextLike(t) ? one("abs(sylvar_val(%1))") : one("abs(%1)");
    if (name == QLatin1String("avg")) // SQLite averages as real numbers
        return one("avg(CAST(%1 AS double precision))");
    if (name == QLatin1String("sum") || name == QLatin1String("count") || name == QLatin1String("max") ||
        name == QLatin1String("min"))
        return QStringLiteral("%1(%2)").arg(name, x);
    if (name == QLatin1String("trim") || name == QLatin1String("ltrim") || name == QLatin1String("rtrim"))
        return QStringLiteral("%1(%2)").arg(name, text(0)); // spaces only, as SQLite
    if (name == QLatin1String("len"))
        return QStringLiteral("length(%1)").arg(text(0));
    // SQLite changes the case of ASCII letters only.
    if (name == QLatin1String("ucase"))
        return QStringLiteral("upper(CAST(%1 AS text) COLLATE \"C\")").arg(text(0));
    if (name == QLatin1String("lcase"))
        return QStringLiteral("lower(CAST(%1 AS text) COLLATE \"C\")").arg(text(0));
    if (name == QLatin1String("left"))
        return QStringLiteral("substr(%1, 1, greatest(%2, 0))").arg(text(0), asPosition(a[1], types.value(1)));
    if (name == QLatin1String("right"))
        return QStringLiteral("substr(%1, greatest(length(%1) - %2 + 1, 1))").arg(text(0), asPosition(a[1], types.value(1)));
    if (name == QLatin1String("mid"))
        return a.size() == 3 ? QStringLiteral("substr(%1, %2, greatest(%3, 0))")
                                   .arg(text(0), asPosition(a[1], types.value(1)), asPosition(a[2], types.value(2)))
                             : QStringLiteral("substr(%1, %2)").arg(text(0), asPosition(a[1], types.value(1)));
    if (name == QLatin1String("instr")) // case-sensitive: citext's own strpos is not
        return QStringLiteral("strpos(CAST(%1 AS text), CAST(%2 AS text))").arg(text(0), text(1));
    if (name == QLatin1String("year"))
        return datePart(x, 0);
    if (name == QLatin1String("month"))
        return datePart(x, 1);
    if (name == QLatin1String("day"))
        return datePart(x, 2);
    // Local time of the statement, as texts like the stored dates.
    if (name == QLatin1String("date"))
        return QStringLiteral("to_char(statement_timestamp(), 'YYYY-MM-DD')");
    if (name == QLatin1String("now"))
        return QStringLiteral("to_char(statement_timestamp(), 'YYYY-MM-DD HH24:MI:SS')");
    throw SqlError(QStringLiteral("the function %1() has no equivalent in %2").arg(name, this->name()));
}

QString PostgresEngine::returning(const QString& column) const {
    return QStringLiteral(" RETURNING ") + identifier(column);
}

const Engine& postgresEngine() {
    static const PostgresEngine engine;
    return engine;
}

namespace {

// The functions in creation order. Texts with backslashes are E'' strings, so
// that they read the same whatever standard_conforming_strings says. The
// bodies name their arguments instead of numbering them.
const char* const kDefinitions[] = {
    // QString::trimmed(): the white space of Unicode at both ends.
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_trimmed(t text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $fn$
SELECT regexp_replace(t,
  E'^[\\t\\n\\v\\f\\r \\u0085\\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000]+|[\\t\\n\\v\\f\\r \\u0085\\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000]+$',
  '', 'g')
$fn$)SQL",

    // Format's named patterns (Fixed, Standard, Percent) as digit patterns;
    // any other pattern as it is.
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_named_pattern(p text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $fn$
SELECT CASE lower(sylvar_trimmed(p)) WHEN 'fixed' THEN '0.00' WHEN 'standard' THEN '#,##0.00'
  WHEN 'percent' THEN '0.00%' ELSE p END
$fn$)SQL",

    // A plain decimal number ([+-]digits[.digits][e[+-]digits]) as the
    // nearest double, as strtod and QString::toDouble read it: infinity
    // beyond the largest double, zero below the smallest; null for any other
    // text. The common short forms go straight to the cast, which refuses
    // what does not fit.
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_float(t text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $fn$
DECLARE
  m text[] := regexp_match(t, E'^([+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+))(?:[eE]([+-]?[0-9]+))?$');
  negative boolean := left(t, 1) = '-';
  mantissa numeric;
  exponent integer;
  magnitude integer;
  v numeric;
BEGIN
  IF m IS NULL THEN
    RETURN NULL;
  END IF;
  IF length(t) <= 100 AND (m[2] IS NULL OR length(ltrim(m[2], '+-0')) <= 2) THEN
    RETURN CAST(t AS double precision);
  END IF;
  mantissa := CAST(m[1] AS numeric);
  IF mantissa = 0 THEN
    RETURN CASE WHEN negative THEN CAST('-0' AS double precision) ELSE 0 END;
  END IF;
  exponent := CASE WHEN m[2] IS NULL THEN 0
                   WHEN length(ltrim(m[2], '+-0')) > 6 THEN CASE WHEN left(m[2], 1) = '-' THEN -1000000 ELSE 1000000 END
                   ELSE CAST(m[2] AS integer) END;
  magnitude := exponent + CAST(floor(log(abs(mantissa))) AS integer);
  IF magnitude > 310 THEN
    RETURN CASE WHEN negative THEN CAST('-Infinity' AS double precision) ELSE CAST('Infinity' AS double precision) END;
  END IF;
  IF magnitude < -330 THEN
    RETURN CASE WHEN negative THEN CAST('-0' AS double precision) ELSE 0 END;
  END IF;
  IF abs(exponent) <= 1000 THEN
    v := abs(CAST(m[1] || 'e' || exponent AS numeric));
  ELSE
    v := abs(mantissa * power(CAST(10 AS numeric), exponent));
  END IF;
  IF v >= CAST(2 AS numeric) ^ 1024 - CAST(2 AS numeric) ^ 970 THEN
    RETURN CASE WHEN negative THEN CAST('-Infinity' AS double precision) ELSE CAST('Infinity' AS double precision) END;
  END IF;
  IF v <= 2.4703282292062328e-324 THEN
    RETURN CASE WHEN negative THEN CAST('-0' AS double precision) ELSE 0 END;
  END IF;
  RETURN CASE WHEN negative THEN -CAST(v AS double precision) ELSE CAST(v AS double precision) END;
END
$fn$)SQL",

    // sylvar::TextToFloat of a trimmed text: 0 for the empty text, the
    // number without its commas, null when it is not a finite number.
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_number(t text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $fn$
DECLARE
  v double precision;
BEGIN
  IF t = '' THEN
    RETURN 0;
  END IF;
  v := sylvar_float(sylvar_trimmed(replace(t, ',', '')));
  IF v IS NULL OR v = CAST('Infinity' AS double precision) OR v = CAST('-Infinity' AS double precision) THEN
    RETURN NULL;
  END IF;
  RETURN v;
END
$fn$)SQL",

    // sylvar::ToNumberText: the cast to numeric keeps 15 significant digits
    // and writes them in plain form.
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_plain(v double precision) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $fn$
SELECT CASE WHEN v IN (CAST('Infinity' AS double precision), CAST('-Infinity' AS double precision), CAST('NaN' AS double precision))
            THEN '0' ELSE CAST(CAST(v AS numeric) AS text) END
$fn$)SQL",

    // The exact decimal value of a double: its 53-bit integer mantissa times
    // a power of two, a power of ten being a power of five times one of two.
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_exact(v double precision) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $fn$
DECLARE
  a double precision := abs(v);
  e integer;
  m double precision;
  digits text;
  exact numeric;
BEGIN
  IF a = 0 OR a = CAST('Infinity' AS double precision) OR a = CAST('NaN' AS double precision) THEN
    RETURN CAST(v AS numeric);
  END IF;
  e := greatest(CAST(floor(ln(a) / ln(CAST(2 AS double precision))) AS integer) - 52, -1074);
  m := a / power(CAST(2 AS double precision), e);
  IF m >= 9007199254740992 THEN
    e := e + 1;
    m := a / power(CAST(2 AS double precision), e);
  ELSIF m < 4503599627370496 AND e > -1074 THEN
    e := e - 1;
    m := a / power(CAST(2 AS double precision), e);
  END IF;
  IF e >= 0 THEN
    exact := trunc(CAST(CAST(m AS bigint) AS numeric) * CAST(2 AS numeric) ^ e);
  ELSE
    digits := CAST(trunc(CAST(CAST(m AS bigint) AS numeric) * CAST(5 AS numeric) ^ (-e)) AS text);
    IF length(digits) <= -e THEN
      digits := repeat('0', 1 - e - length(digits)) || digits;
    END IF;
    exact := CAST(left(digits, length(digits) + e) || '.' || right(digits, -e) AS numeric);
  END IF;
  RETURN CASE WHEN v < 0 THEN -exact ELSE exact END;
END
$fn$)SQL",

    // SQLite's round(v) to a whole number: halves away from zero on the
    // double itself.
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_round(v double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $fn$
SELECT CASE WHEN v < 0 THEN -trunc(-v + 0.5) ELSE trunc(v + 0.5) END
$fn$)SQL",

    // A valid date of the proleptic Gregorian calendar, or null.
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_date(y integer, m integer, d integer) RETURNS date
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $fn$
BEGIN
  IF y < 1 OR y > 9999 OR m < 1 OR m > 12 OR d < 1 THEN
    RETURN NULL;
  END IF;
  IF d > extract(day FROM make_date(y, m, 1) + interval '1 month' - interval '1 day') THEN
    RETURN NULL;
  END IF;
  RETURN make_date(y, m, d);
END
$fn$)SQL",

    // The date and time a text holds: 'YYYY-MM-DD HH:MM:SS' (the first 19
    // characters), else a date 'YYYY-M-D' (also with '/' or '.') or 'M/D/YYYY'
    // in the first 10; null when it holds none.
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_date_value(t text) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $fn$
DECLARE
  s text := sylvar_trimmed(t);
  m text[];
  d date;
BEGIN
  m := regexp_match(left(s, 19), '^([0-9]{4})-([0-9]{2})-([0-9]{2}) ([0-9]{2}):([0-9]{2}):([0-9]{2})$');
  IF m IS NOT NULL AND CAST(m[4] AS integer) < 24 AND CAST(m[5] AS integer) < 60 AND CAST(m[6] AS integer) < 60 THEN
    d := sylvar_date(CAST(m[1] AS integer), CAST(m[2] AS integer), CAST(m[3] AS integer));
    IF d IS NOT NULL THEN
      RETURN d + make_time(CAST(m[4] AS integer), CAST(m[5] AS integer), CAST(m[6] AS double precision));
    END IF;
  END IF;
  s := sylvar_trimmed(left(s, 10));
  m := regexp_match(s, '^([0-9]{4})[-/.]([0-9]{1,2})[-/.]([0-9]{1,2})$');
  IF m IS NOT NULL THEN
    RETURN sylvar_date(CAST(m[1] AS integer), CAST(m[2] AS integer), CAST(m[3] AS integer));
  END IF;
  m := regexp_match(s, '^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})$');
  IF m IS NOT NULL THEN
    RETURN sylvar_date(CAST(m[3] AS integer), CAST(m[1] AS integer), CAST(m[2] AS integer));
  END IF;
  RETURN NULL;
END
$fn$)SQL",

    // A day serial (0 = 1899-12-30, the fraction the time of day, to the
    // millisecond); null beyond the range of timestamps.
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_serial_date(v double precision) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $fn$
DECLARE
  days double precision;
  ms double precision;
BEGIN
  IF v = CAST('NaN' AS double precision) OR v < -2415018 OR v > 100000000 THEN
    RETURN NULL;
  END IF;
  days := floor(v);
  ms := (v - days) * 86400000;
  ms := CASE WHEN ms - floor(ms) >= 0.5 THEN floor(ms) + 1 ELSE floor(ms) END;
  RETURN (DATE '1899-12-30' + CAST(days AS integer)) + interval '1 millisecond' * ms;
END
$fn$)SQL",

    // Format's date patterns: runs of y, m, d, h, n, s (m is always the
    // month), "quoted" text, \c for a literal character.
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_format_date(ts timestamp, pattern text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $fn$
DECLARE
  n integer := length(pattern);
  i integer := 1;
  c text;
  lc text;
  run integer;
  q integer;
  v integer;
  result text := '';
BEGIN
  WHILE i <= n LOOP
    c := substr(pattern, i, 1);
    IF c = '"' THEN
      q := strpos(substr(pattern, i + 1), '"');
      IF q = 0 THEN
        result := result || substr(pattern, i + 1);
        EXIT;
      END IF;
      result := result || substr(pattern, i + 1, q - 1);
      i := i + q + 1;
      CONTINUE;
    END IF;
    IF c = chr(92) AND i < n THEN
      result := result || substr(pattern, i + 1, 1);
      i := i + 2;
      CONTINUE;
    END IF;
    lc := lower(c);
    run := 1;
    WHILE i + run <= n AND lower(substr(pattern, i + run, 1)) = lc LOOP
      run := run + 1;
    END LOOP;
    IF lc = 'y' THEN
      v := extract(year FROM ts);
      result := result || CASE WHEN run >= 3 THEN CAST(v AS text) ELSE lpad(CAST(v % 100 AS text), 2, '0') END;
    ELSIF lc IN ('m', 'd', 'h', 'n', 's') THEN
      v := CASE lc WHEN 'm' THEN extract(month FROM ts)
                   WHEN 'd' THEN extract(day FROM ts)
                   WHEN 'h' THEN extract(hour FROM ts)
                   WHEN 'n' THEN extract(minute FROM ts)
                   ELSE floor(extract(second FROM ts)) END;
      result := result || CASE WHEN run >= 2 THEN lpad(CAST(v AS text), 2, '0') ELSE CAST(v AS text) END;
    ELSE
      result := result || repeat(c, run);
    END IF;
    i := i + run;
  END LOOP;
  RETURN result;
END
$fn$)SQL",

    // Format's number patterns: the first run of 0 # , . % is the number,
    // the text around it is kept; rounded halves away from zero on the
    // 15-digit decimal form (as sylvar::RoundValue). The digits are those of
    // the double nearest the rounded value: with 15 or more of them they may
    // show the double's binary expansion (1e13 + 0.81 is 10000000000000.811
    // to three decimals).
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_format_number(v double precision, pattern text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $fn$
DECLARE
  body constant text := E'[0#][0#,.%]*|\\.[0#][0#,%]*';
  start integer := regexp_instr(pattern, body);
  num text;
  prefix text;
  suffix text;
  tail text;
  dot integer;
  int_pattern text;
  frac_pattern text;
  min_int integer;
  max_dec integer;
  min_dec integer;
  rounded numeric;
  negative boolean;
  digits text;
  int_digits text;
  frac_digits text;
  grouped text := '';
  k integer;
BEGIN
  IF start = 0 THEN
    RETURN sylvar_plain(v);
  END IF;
  num := substring(pattern FROM body);
  prefix := left(pattern, start - 1);
  suffix := substr(pattern, start + length(num));
  tail := suffix;
  IF strpos(num, '%') > 0 AND strpos(suffix, '%') = 0 THEN
    tail := '%' || suffix;
  END IF;
  IF strpos(num, '%') > 0 OR strpos(suffix, '%') > 0 THEN
    v := v * 100;
  END IF;
  num := replace(num, '%', '');
  dot := strpos(num, '.');
  int_pattern := CASE WHEN dot = 0 THEN num ELSE left(num, dot - 1) END;
  frac_pattern := CASE WHEN dot = 0 THEN '' ELSE replace(substr(num, dot + 1), ',', '') END;
  min_int := length(int_pattern) - length(replace(int_pattern, '0', ''));
  max_dec := length(frac_pattern);
  min_dec := length(substring(frac_pattern FROM '^0*'));
  IF v = CAST('NaN' AS double precision) THEN
    digits := 'nan';
    negative := false;
  ELSIF v IN (CAST('Infinity' AS double precision), CAST('-Infinity' AS double precision)) THEN
    digits := 'inf';
    negative := v < 0;
  ELSE
    rounded := round(CAST(v AS numeric), max_dec);
    IF length(split_part(CAST(abs(rounded) AS text), '.', 1)) + max_dec >= 15 THEN
      rounded := round(sylvar_exact(CAST(rounded AS double precision)), max_dec);
    END IF;
    digits := CAST(abs(rounded) AS text);
    negative := rounded < 0;
  END IF;
  int_digits := split_part(digits, '.', 1);
  frac_digits := CASE WHEN max_dec > 0 THEN split_part(digits, '.', 2) ELSE '' END;
  frac_digits := left(frac_digits, min_dec) || rtrim(substr(frac_digits, min_dec + 1), '0');
  IF int_digits = '0' AND min_int = 0 THEN
    int_digits := '';
  END IF;
  IF length(int_digits) < min_int THEN
    int_digits := repeat('0', min_int - length(int_digits)) || int_digits;
  END IF;
  IF strpos(int_pattern, ',') > 0 THEN
    FOR k IN 1 .. length(int_digits) LOOP
      IF k > 1 AND (length(int_digits) - k + 1) % 3 = 0 THEN
        grouped := grouped || ',';
      END IF;
      grouped := grouped || substr(int_digits, k, 1);
    END LOOP;
    int_digits := grouped;
  END IF;
  IF dot > 0 THEN
    int_digits := int_digits || '.' || frac_digits;
  END IF;
  RETURN CASE WHEN negative THEN '-' ELSE '' END || prefix || int_digits || tail;
END
$fn$)SQL",

    // Format(value, pattern) of a number: the names Fixed, Standard, Percent
    // and General Number, date patterns on day serials, number patterns.
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_format(v double precision, pattern text) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $fn$
DECLARE
  p text := sylvar_named_pattern(split_part(coalesce(pattern, ''), ';', 1));
BEGIN
  IF v IS NULL THEN
    RETURN NULL;
  END IF;
  IF lower(sylvar_trimmed(p)) = 'general number' OR p = '' THEN
    RETURN sylvar_plain(v);
  END IF;
  IF p ~ '[yYmMdDhHnNsS]' THEN
    RETURN coalesce(sylvar_format_date(sylvar_serial_date(v), p), CAST(v AS text));
  END IF;
  RETURN sylvar_format_number(v, p);
END
$fn$)SQL",

    // Format(value, pattern) of a text: a date under a date pattern, the
    // number it holds under a number pattern; unchanged when it holds neither.
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_format(v text, pattern text) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $fn$
DECLARE
  p text := sylvar_named_pattern(split_part(coalesce(pattern, ''), ';', 1));
  n double precision;
BEGIN
  IF v IS NULL THEN
    RETURN NULL;
  END IF;
  IF lower(sylvar_trimmed(p)) = 'general number' OR p = '' THEN
    RETURN v;
  END IF;
  IF p ~ '[yYmMdDhHnNsS]' THEN
    RETURN coalesce(sylvar_format_date(sylvar_date_value(v), p), v);
  END IF;
  n := sylvar_number(sylvar_trimmed(v));
  IF n IS NULL THEN
    RETURN v;
  END IF;
  RETURN sylvar_format_number(n, p);
END
$fn$)SQL",

    // Integers and numerics format as the doubles SQLite would hold.
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_format(v bigint, pattern text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $fn$
SELECT sylvar_format(CAST(v AS double precision), pattern)
$fn$)SQL",
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_format(v integer, pattern text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $fn$
SELECT sylvar_format(CAST(v AS double precision), pattern)
$fn$)SQL",
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_format(v numeric, pattern text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $fn$
SELECT sylvar_format(CAST(v AS double precision), pattern)
$fn$)SQL",

    // Val(text): the number at the start once spaces, tabs and line breaks
    // are taken out, 0 when there is none.
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_val(v text) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $fn$
SELECT coalesce(sylvar_float(substring(regexp_replace(v, E'[ \\t\\r\\n]', '', 'g')
                                       FROM E'^[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?')), 0)
$fn$)SQL",
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_val(v double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $fn$
SELECT v
$fn$)SQL",
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_val(v bigint) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $fn$
SELECT CAST(v AS double precision)
$fn$)SQL",
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_val(v integer) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $fn$
SELECT CAST(v AS double precision)
$fn$)SQL",
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_val(v numeric) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $fn$
SELECT CAST(v AS double precision)
$fn$)SQL",

    // CStr: numbers in their plain form. A whole numeric (a sum of integers)
    // is an integer as on SQLite; another numeric stands for a double.
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_str(v text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $fn$
SELECT v
$fn$)SQL",
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_str(v double precision) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $fn$
SELECT sylvar_plain(v)
$fn$)SQL",
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_str(v bigint) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $fn$
SELECT CAST(v AS text)
$fn$)SQL",
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_str(v integer) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $fn$
SELECT CAST(v AS text)
$fn$)SQL",
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_str(v numeric) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $fn$
SELECT CASE WHEN v = trunc(v) AND abs(v) < 9223372036854775808 THEN CAST(trunc(v) AS text)
            ELSE sylvar_plain(CAST(v AS double precision)) END
$fn$)SQL",

    // Int: the largest whole number not above the value; a text that holds
    // no number is an error, as in SQLite.
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_int(v text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $fn$
DECLARE
  s text := sylvar_trimmed(v);
  n double precision := sylvar_number(s);
BEGIN
  IF n IS NULL THEN
    RAISE EXCEPTION '''%'' is not a valid floating point value', s USING ERRCODE = 'invalid_text_representation';
  END IF;
  RETURN floor(n);
END
$fn$)SQL",
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_int(v double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $fn$
SELECT floor(v)
$fn$)SQL",
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_int(v bigint) RETURNS bigint
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $fn$
SELECT v
$fn$)SQL",
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_int(v integer) RETURNS bigint
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $fn$
SELECT CAST(v AS bigint)
$fn$)SQL",
    R"SQL(CREATE OR REPLACE FUNCTION sylvar_int(v numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $fn$
SELECT CASE WHEN v = trunc(v) THEN trunc(v) ELSE CAST(floor(CAST(v AS double precision)) AS numeric) END
$fn$)SQL",
};

} // namespace

QStringList postgresFunctionDefinitions() {
    QStringList out;
    for (const char* d : kDefinitions)
        out.append(QString::fromUtf8(d));
    // a & b: null is the empty text, numbers in their plain form; one
    // overload for each pair of the types sylvar_str takes (integer and
    // smallint resolve to double precision, varchar and citext to text).
    const char* const types[] = {"text", "double precision", "bigint", "numeric"};
    for (const char* a : types)
        for (const char* b : types)
            out.append(QStringLiteral("CREATE OR REPLACE FUNCTION sylvar_concat(a %1, b %2) RETURNS text\n"
                                      "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $fn$\n"
                                      "SELECT coalesce(sylvar_str(a), '') || coalesce(sylvar_str(b), '')\n"
                                      "$fn$")
                           .arg(QLatin1String(a), QLatin1String(b)));
    return out;
}

} // namespace sylvar::sql
