// sylvar-cli: the command-line client of the Sylvar server, for administrators'
// scripts and for tests. Output is JSON on standard output; errors go to
// standard error with a non-zero exit.

#include "cli/demo.h"
#include "cli/json.h"
#include "client/reports/definitions.h"
#include "wire/connection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QJsonDocument>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

using namespace sylvar;

namespace {

// Raised for malformed commands or arguments. During argument parsing it ends the program with
// status 2; once connected it gives status 1; in a session it becomes an {"error"} answer line and
// the session goes on.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads key as a JSON string. A missing key or a non-string value is a UsageError when required;
// otherwise a null text is returned, so optional fields such as "expression" or "old" are sent as
// empty text. Example: {"op":5} fails with "\"op\" must be a text".
QString text(const QJsonObject& o, const char* key, bool required = true) {
    const QJsonValue v = o.value(QString::fromLatin1(key));
    if (!v.isString()) {
        if (required)
            throw UsageError(std::string("\"") + key + "\" must be a text");
        return {};
    }
    return v.toString();
}

// Only the exact text "report" selects the report service; a missing key, other text or a
// non-string value all give Datas.
wire::Service serviceOf(const QJsonObject& o) {
    return o.value(QStringLiteral("service")).toString() == QStringLiteral("report") ? wire::Service::Report
                                                                                      : wire::Service::Datas;
}

// Runs one command object ({"op": …}) and returns the object it prints.
QJsonObject run(wire::Connection& c, const QJsonObject& cmd) {
    // op is required, so an object without it fails before any request is sent.
    const QString op = text(cmd, "op");
    // Falls back to 0 when the key is missing or not an integral number. main always fills it from
    // --max-errors, so the fallback matters only for session lines.
    const qint64 maxErrors = cmd.value(QStringLiteral("maxErrors")).toInteger(0);
    if (op == QStringLiteral("open")) {
        wire::OpenRequest r;
        r.provider = text(cmd, "provider");
        r.service = serviceOf(cmd);
        if (cmd.contains(QStringLiteral("sql")))
            r.sql = text(cmd, "sql");
        // Asks for every row at once; the fetch loop below still follows a cursor if the server
        // stops early.
        r.packetSize = wire::kAllRows;
        wire::OpenResult result;
        try {
            // The retry below happens only when the provider is unknown and the command named no
            // service. The same request then goes once to the report service, and a second failure
            // propagates. --report or an explicit "service" disables the retry.
            result = c.call(r);
        } catch (const wire::WireError& e) {
            // A report provider is found on the report service without saying so.
            if (e.code() != wire::ErrorCode::UnknownProvider || cmd.contains(QStringLiteral("service")))
                throw;
            r.service = wire::Service::Report;
            result = c.call(r);
        }
        // result.rows holds only the first packet; each fetch appends its rows and updates
        // result.eof. The loop also stops when the server gives no cursor (cursorId 0).
        QList<wire::Row> rows = result.rows;
        while (!result.eof && result.cursorId) {
            const wire::FetchResult more = c.call(wire::FetchRequest{result.cursorId, wire::kAllRows});
            rows += more.rows;
            result.eof = more.eof;
        }
        // The gathered rows are passed on their own because result.rows holds only the first
        // packet.
        return cli::toJson(result, rows);
    }
    if (op == QStringLiteral("exec")) {
        // Both provider and sql are required; the request's third member is left empty.
        const wire::ExecuteResult r = c.call(wire::ExecuteRequest{text(cmd, "provider"), text(cmd, "sql"), {}});
        return QJsonObject{{QStringLiteral("rowsAffected"), r.rowsAffected}};
    }
    if (op == QStringLiteral("apply")) {
        // A missing or non-array "rows" becomes an empty batch. Entries are not tagged with a
        // batch index, since there is only one batch.
        const wire::Batch batch{text(cmd, "provider"), cli::rowsFromJson(cmd.value(QStringLiteral("rows")).toArray())};
        return cli::toJson(c.call(wire::ApplyRequest{{batch}, maxErrors}), false);
    }
    if (op == QStringLiteral("applyset")) {
        // Every batch goes in one request; each error entry in the answer names its batch.
        const QList<wire::Batch> batches = cli::batchesFromJson(cmd.value(QStringLiteral("batches")).toArray());
        return cli::toJson(c.call(wire::ApplyRequest{batches, maxErrors}), true);
    }
    if (op == QStringLiteral("filter")) {
        // The dataset is required and the expression optional; a missing expression is sent as
        // empty text. The request's last member is left empty.
        c.call(wire::SetFilterRequest{serviceOf(cmd), text(cmd, "dataset"), text(cmd, "expression", false), {}});
        return QJsonObject{{QStringLiteral("ok"), true}};
    }
    if (op == QStringLiteral("log"))
        return QJsonObject{{QStringLiteral("text"), c.call(wire::CommandLogRequest{}).text}};
    if (op == QStringLiteral("passwd")) {
        // Both passwords are optional here, so a missing one is sent as empty text.
        c.call(wire::ChangePasswordRequest{text(cmd, "old", false), text(cmd, "new", false)});
        return QJsonObject{{QStringLiteral("ok"), true}};
    }
    if (op == QStringLiteral("rights")) {
        // The position of a word in this list becomes its wire::RightsKind value, so the list has
        // to stay in the same order as that enum.
        static const QStringList kinds = {QStringLiteral("grant"), QStringLiteral("revoke"), QStringLiteral("withhold"),
                                          QStringLiteral("allow"),  QStringLiteral("all"),    QStringLiteral("clear"),
                                          QStringLiteral("copy")};
        const qsizetype kind = kinds.indexOf(text(cmd, "kind"));
        // Session lines reach this check; on the command line main has already rejected an unknown
        // kind.
        if (kind < 0)
            throw std::runtime_error("rights: the change is one of grant, revoke, withhold, allow, all, clear, copy");
        // Which of command, window, action and from are present depends on the kind; absent ones
        // are sent as empty text.
        c.call(wire::RightsRequest{text(cmd, "group"), wire::RightsKind(kind), text(cmd, "command", false),
                                   text(cmd, "window", false), text(cmd, "action", false), text(cmd, "from", false)});
        return QJsonObject{{QStringLiteral("ok"), true}};
    }
    if (op == QStringLiteral("users")) {
        QJsonArray codes;
        for (const QString& code : c.call(wire::ListUsersRequest{}).codes)
            codes.append(code);
        return QJsonObject{{QStringLiteral("users"), codes}};
    }
    // A session line with an unknown op becomes an error answer; on the command line main rejects
    // an unknown command before this point.
    throw UsageError("unknown command: " + op.toStdString());
}

// Reads all of standard input as text and converts it to UTF-8. A parse error carries Qt's
// message, and a valid JSON object or scalar is still refused because only an array is accepted.
// It is called while arguments are checked, so input is read before connecting.
QJsonArray readJsonArray() {
    QTextStream in(stdin);
    const QByteArray bytes = in.readAll().toUtf8();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw UsageError("standard input is not JSON: " + error.errorString().toStdString());
    if (!doc.isArray())
        throw UsageError("standard input must hold a JSON array");
    return doc.array();
}

// Compact JSON is a single line; the newline and flush let a script reading session answers line
// by line see each one as soon as it is written.
void print(const QJsonObject& o) {
    const QByteArray bytes = QJsonDocument(o).toJson(QJsonDocument::Compact);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// One JSON command per line, one JSON answer per line, all in one session.
int session(wire::Connection& c) {
    std::string line;
    while (std::getline(std::cin, line)) {
        // Lines of only spaces, tabs or CR are skipped and get no answer, so answers stay
        // one-to-one with real commands.
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        QJsonParseError error;
        // Each line is parsed alone, so a command must fit on one line.
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        try {
            // The parse check sits inside the try, so a bad line gets an error answer instead of
            // ending the session.
            if (error.error != QJsonParseError::NoError || !doc.isObject())
                throw UsageError("each line must be one JSON object");
            print(run(c, doc.object()));
        } catch (const wire::WireError& e) {
            // A server error is reported and the session goes on; it ends with status 1 only when
            // the connection itself was lost.
            print(QJsonObject{{QStringLiteral("error"), e.message()}});
            if (!c.isConnected())
                return 1;
        } catch (const std::exception& e) {
            // Usage and other errors, including std::runtime_error from run, are answered and the
            // loop reads the next line.
            print(QJsonObject{{QStringLiteral("error"), QString::fromUtf8(e.what())}});
        }
    }
    // End of input gives status 0, even if some lines were answered with errors.
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The application object must exist before parser.process, which reads its arguments and exits
    // by itself on --help or an unknown option.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sylvar-cli"));

    using QOption = QCommandLineOption;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Command-line client of the Sylvar server.\n\n"
        "Commands:\n"
        "  open PROVIDER [SQL]        all rows of a provider, or of SQL sent to it\n"
        "  exec PROVIDER SQL          run a statement (pTmp, pTmpf, pTmpl)\n"
        "  apply PROVIDER             apply the batch of changed rows on standard input; the answer\n"
        "                             lists refused rows and any value the server replaced (a taken\n"
        "                             document ID or number)\n"
        "  applyset                   apply several batches in one transaction (standard input)\n"
        "  filter DATASET EXPRESSION  set a dataset's filter (lasts for the session)\n"
        "  log                        the command log (administrator only)\n"
        "  passwd OLD NEW             change the signed-in user's password\n"
        "  rights GROUP CHANGE        change a group's rights (needs 权限分配); CHANGE is one of\n"
        "                             grant|revoke MNAME, withhold|allow MNAME FNAME ANAME, all, clear,\n"
        "                             copy FROM (replaces the group's rights with FROM's)\n"
        "  users                      the user codes\n"
        "  session                    one JSON command per line on standard input, one answer per line\n"
        "  demo                       fill an empty database with the demo company (--scale, --seed)\n"
        "  report WINDOW              a report as its window computes it (frmBbKhXsHz, …): columns,\n"
        "                             rows, totals and value labels; conditions --from, --to (default\n"
        "                             this month), --subject (an ID, or a name), --warehouse, --date, --year,\n"
        "                             --buckets (ageing), --days (due-soon lists)"));
    parser.addHelpOption();
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Server address (default 127.0.0.1)."),
                                  QStringLiteral("H"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Server port (default 6120)."),
                                  QStringLiteral("P"), QStringLiteral("6120"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("User code (default SYS)."),
                                  QStringLiteral("CODE"), QStringLiteral("SYS"));
    // No default value, so isSet tells a given password apart from falling back to
    // SYLVAR_PASSWORD.
    const QCommandLineOption password(
        QStringLiteral("password"),
        QStringLiteral("Password (default: the SYLVAR_PASSWORD environment variable, else empty)."),
        QStringLiteral("PW"));
    // The text is converted with toLongLong, so a non-numeric value becomes 0.
    const QCommandLineOption maxErrors(QStringLiteral("max-errors"),
                                       QStringLiteral("Refused rows tolerated by apply (default 0; -1 any)."),
                                       QStringLiteral("N"), QStringLiteral("0"));
    // Sets "service":"report", which selects the report service for open and filter and turns off
    // open's unknown-provider retry.
    const QCommandLineOption report(QStringLiteral("report"), QStringLiteral("Use the report service."));
    const QOption scale(QStringLiteral("scale"), QStringLiteral("demo: small, medium or large (default small)."),
                        QStringLiteral("S"), QStringLiteral("small"));
    // The defaults of --seed and --per-request come from a default DemoOptions, so the help text
    // matches the struct's own values.
    const QOption seed(QStringLiteral("seed"), QStringLiteral("demo: the seed of the generator."), QStringLiteral("N"),
                       QString::number(cli::DemoOptions().seed));
    const QOption until(QStringLiteral("until"), QStringLiteral("demo: date of the last documents (default today)."),
                        QStringLiteral("YYYY-MM-DD"));
    const QOption perRequest(QStringLiteral("per-request"),
                             QStringLiteral("demo: documents sent in one apply request (default 32)."),
                             QStringLiteral("N"), QString::number(cli::DemoOptions().documentsPerRequest));
    const QOption from(QStringLiteral("from"), QStringLiteral("report: first day (default the month's first)."),
                       QStringLiteral("YYYY-MM-DD"));
    const QOption to(QStringLiteral("to"), QStringLiteral("report: last day (default today)."), QStringLiteral("YYYY-MM-DD"));
    const QOption subject(QStringLiteral("subject"),
                          QStringLiteral("report: the subject, an ID (customer, goods, …) or a name (salesman, …)."),
                          QStringLiteral("S"));
    const QOption warehouse(QStringLiteral("warehouse"), QStringLiteral("report: warehouse ID (0: all)."),
                            QStringLiteral("N"), QStringLiteral("0"));
    const QOption cutOff(QStringLiteral("date"), QStringLiteral("report: cut-off date, or \"today\"."),
                         QStringLiteral("YYYY-MM-DD"));
    const QOption year(QStringLiteral("year"), QStringLiteral("report: the year."), QStringLiteral("Y"));
    const QOption buckets(QStringLiteral("buckets"),
                          QStringLiteral("report: the seven ageing bounds in days, rising (default 30,60,90,180,270,365,730)."),
                          QStringLiteral("a,b,c,d,e,f,g"));
    const QOption days(QStringLiteral("days"), QStringLiteral("report: due within N days (default 30)."),
                       QStringLiteral("N"), QStringLiteral("30"));
    parser.addOptions({host, port, user, password, maxErrors, report, scale, seed, until, perRequest, from, to, subject,
                       warehouse, cutOff, year, buckets, days});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do (see above)."));
    parser.process(app);

    // args[0] is the command; the rest are its arguments.
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty()) {
        std::fprintf(stderr, "sylvar-cli: no command (see --help)\n");
        // Status 2 means a usage error found before connecting; 1 means a failure after
        // connecting.
        return 2;
    }
    const QString command = args[0];
    // The command line is turned into the same object a session line holds, so run() serves both.
    QJsonObject cmd{{QStringLiteral("op"), command}};
    if (parser.isSet(report))
        cmd.insert(QStringLiteral("service"), QStringLiteral("report"));
    cmd.insert(QStringLiteral("maxErrors"), parser.value(maxErrors).toLongLong());
    // demo, reportDefinition and conditions are filled only by their own commands; a non-null
    // reportDefinition later selects the report path.
    cli::DemoOptions demo;
    const client::reports::ReportDefinition* reportDefinition = nullptr;
    client::reports::Conditions conditions;
    // n is the number of required arguments and most the number allowed, both counted after the
    // command name. Example: open uses need(1, 2), so "open P" and "open P SQL" pass, while "open"
    // alone or "open P SQL X" fail.
    auto need = [&](qsizetype n, qsizetype most) {
        if (args.size() < n + 1 || args.size() > most + 1)
            throw UsageError("wrong number of arguments for " + command.toStdString());
    };

    // Every error in this block ends with status 2 before any connection is made.
    try {
        if (command == QStringLiteral("open")) {
            need(1, 2);
            cmd.insert(QStringLiteral("provider"), args[1]);
            if (args.size() > 2)
                cmd.insert(QStringLiteral("sql"), args[2]);
        } else if (command == QStringLiteral("exec")) {
            need(2, 2);
            cmd.insert(QStringLiteral("provider"), args[1]);
            cmd.insert(QStringLiteral("sql"), args[2]);
        } else if (command == QStringLiteral("apply")) {
            need(1, 1);
            cmd.insert(QStringLiteral("provider"), args[1]);
            // Standard input is read and checked now, so bad JSON never reaches the server.
            cmd.insert(QStringLiteral("rows"), readJsonArray());
        } else if (command == QStringLiteral("applyset")) {
            need(0, 0);
            cmd.insert(QStringLiteral("batches"), readJsonArray());
        } else if (command == QStringLiteral("filter")) {
            need(1, 2);
            cmd.insert(QStringLiteral("dataset"), args[1]);
            // args.value(2) gives an empty text when no expression is given.
            cmd.insert(QStringLiteral("expression"), args.value(2));
        } else if (command == QStringLiteral("passwd")) {
            need(2, 2);
            cmd.insert(QStringLiteral("old"), args[1]);
            cmd.insert(QStringLiteral("new"), args[2]);
        } else if (command == QStringLiteral("rights")) {
            // Checked before args[2] is read, since need() runs only after the kind is known.
            if (args.size() < 3)
                throw UsageError("rights needs a group and a change");
            const QString kind = args[2];
            // extra is how many arguments follow the kind. Example: "rights G withhold M F A"
            // gives extra 3, so need(5, 5) demands exactly six positional arguments.
            const qsizetype extra = kind == QStringLiteral("grant") || kind == QStringLiteral("revoke")      ? 1
                                    : kind == QStringLiteral("withhold") || kind == QStringLiteral("allow") ? 3
                                    : kind == QStringLiteral("copy")                                        ? 1
                                    : kind == QStringLiteral("all") || kind == QStringLiteral("clear")      ? 0
                                                                                                             : -1;
            if (extra < 0)
                throw UsageError("unknown change of rights: " + kind.toStdString());
            // Each kind takes an exact count; the minimum and the maximum are the same.
            need(2 + extra, 2 + extra);
            cmd.insert(QStringLiteral("group"), args[1]);
            cmd.insert(QStringLiteral("kind"), kind);
            // copy stores its one extra argument as "from"; grant and revoke store theirs as
            // "command"; withhold and allow also add "window" and "action".
            if (kind == QStringLiteral("copy")) {
                cmd.insert(QStringLiteral("from"), args[3]);
            } else if (extra > 0) {
                cmd.insert(QStringLiteral("command"), args[3]);
                if (extra == 3) {
                    cmd.insert(QStringLiteral("window"), args[4]);
                    cmd.insert(QStringLiteral("action"), args[5]);
                }
            }
        } else if (command == QStringLiteral("demo")) {
            need(0, 0);
            // s is checked with the other values below, so one message lists every demo
            // requirement.
            const auto s = cli::demoScaleFromName(parser.value(scale));
            bool seedOk = false;
            bool perOk = false;
            demo.seed = parser.value(seed).toULongLong(&seedOk);
            demo.documentsPerRequest = parser.value(perRequest).toInt(&perOk);
            // Without --until, demo.until keeps the DemoOptions default.
            if (parser.isSet(until))
                demo.until = QDate::fromString(parser.value(until), Qt::ISODate);
            if (!s || !seedOk || !perOk || demo.documentsPerRequest < 1 || (parser.isSet(until) && !demo.until.isValid()))
                throw UsageError("demo needs --scale small|medium|large, a numeric --seed, --until YYYY-MM-DD and "
                                 "--per-request of at least 1");
            demo.scale = *s;
        } else if (command == QStringLiteral("report")) {
            need(1, 1);
            // Looked up by window name; an unknown name is a usage error.
            reportDefinition = client::reports::findReport(args[1]);
            if (!reportDefinition)
                throw UsageError("no report " + args[1].toStdString());
            // Unset options return fallback; "today" or an ISO date is accepted; anything else is
            // a usage error naming the text.
            const auto day = [&](const QOption& o, const QDate& fallback) {
                if (!parser.isSet(o))
                    return fallback;
                const QString v = parser.value(o);
                const QDate d = v == QStringLiteral("today") ? QDate::currentDate() : QDate::fromString(v, Qt::ISODate);
                if (!d.isValid())
                    throw UsageError("not a date: " + v.toStdString());
                return d;
            };
            const QDate today = QDate::currentDate();
            // Defaults: start is the first day of this month, and end and the cut-off date are
            // today. Example: on the 17th, start is the 1st of the month and end is the 17th.
            conditions.start = day(from, QDate(today.year(), today.month(), 1));
            conditions.end = day(to, today);
            conditions.date = day(cutOff, today);
            // A non-numeric --warehouse becomes 0.
            conditions.warehouse = parser.value(warehouse).toLongLong();
            conditions.year = parser.isSet(year) ? parser.value(year).toInt() : today.year();
            bool daysOk = false;
            // The option always has a value (default 30), so only bad text or a value below 1
            // fails.
            conditions.days = parser.value(days).toInt(&daysOk);
            if (!daysOk || conditions.days < 1)
                throw UsageError("--days needs a number of at least 1");
            // Each bound must be a positive integer larger than the one before, and there must be
            // exactly seven. Example: "30,60,60,…" fails at the third value. Without --buckets the
            // list stays empty.
            if (parser.isSet(buckets)) {
                for (const QString& b : parser.value(buckets).split(u',')) {
                    bool ok = false;
                    const int bound = b.trimmed().toInt(&ok);
                    if (!ok || bound < 1 || (!conditions.buckets.isEmpty() && bound <= conditions.buckets.last()))
                        throw UsageError("--buckets needs seven rising numbers of days");
                    conditions.buckets.append(bound);
                }
                if (conditions.buckets.size() != 7)
                    throw UsageError("--buckets needs seven rising numbers of days");
            }
            // Text that parses as an integer is taken as an ID; anything else, including the empty
            // text of an unset --subject, becomes the subject name.
            bool numeric = false;
            const qint64 id = parser.value(subject).toLongLong(&numeric);
            if (numeric)
                conditions.subjectId = id;
            else
                conditions.subjectName = parser.value(subject);
        } else if (command != QStringLiteral("log") && command != QStringLiteral("users") &&
                   command != QStringLiteral("session")) {
            throw UsageError("unknown command: " + command.toStdString());
        }
    } catch (const std::exception& e) {
        // e.what() already holds the message, such as "wrong number of arguments for open".
        std::fprintf(stderr, "sylvar-cli: %s\n", e.what());
        return 2;
    }

    // The port is checked only after the command is valid; zero and non-numbers are refused.
    bool portOk = false;
    const quint16 portNumber = quint16(parser.value(port).toUInt(&portOk));
    if (!portOk || portNumber == 0) {
        std::fprintf(stderr, "sylvar-cli: the port must be a number from 1 to 65535\n");
        return 2;
    }
    try {
        wire::Connection c;
        c.connectToServer(parser.value(host), portNumber, QStringLiteral("sylvar-cli"));
        // users runs without signing in; every other command signs in first, and a refused sign-in
        // ends with status 1 through the WireError handler.
        if (command != QStringLiteral("users")) {
            // The option wins over the environment variable; with neither, the password is empty.
            const QString pw = parser.isSet(password) ? parser.value(password)
                                                      : qEnvironmentVariable("SYLVAR_PASSWORD");
            c.call(wire::SignInRequest{parser.value(user), pw, QStringLiteral("sylvar-cli")});
        }
        if (command == QStringLiteral("session"))
            return session(c);
        if (command == QStringLiteral("demo")) {
            // Filling the demo company can take long, so the timeout is raised. Progress lines go
            // to standard error, so standard output holds only the final JSON object.
            c.setTimeout(std::chrono::minutes(10));
            print(cli::fillDemoCompany(c, demo, [](const QString& line) {
                std::fprintf(stderr, "%s\n", line.toUtf8().constData());
            }));
            return 0;
        }
        // Reports run through the client's report code over this connection instead of through
        // run(). The output object has columns, rows of values, totals, labels and heading.
        if (reportDefinition) {
            const client::reports::ReportResult r =
                client::reports::runReport(*reportDefinition, conditions, client::reports::queryOver(c));
            QJsonArray columns, rows, heading;
            for (const QString& column : r.rows.columns)
                columns.append(column);
            for (const QVariantList& row : r.rows.rows) {
                QJsonArray values;
                for (const QVariant& v : row)
                    values.append(cli::toJson(v));
                rows.append(values);
            }
            QJsonObject totals, labels;
            for (auto it = r.totals.constBegin(); it != r.totals.constEnd(); ++it)
                totals.insert(it.key(), cli::toJson(it.value()));
            // labels is a JSON object keyed by caption, so a repeated caption keeps only its last
            // value; heading is an array of [caption, value] pairs, which keeps order and
            // duplicates.
            for (const auto& [caption, value] : r.labels)
                labels.insert(caption, value);
            for (const auto& [caption, value] : r.heading)
                heading.append(QJsonArray{caption, value});
            print(QJsonObject{{QStringLiteral("columns"), columns},
                              {QStringLiteral("rows"), rows},
                              {QStringLiteral("totals"), totals},
                              {QStringLiteral("labels"), labels},
                              {QStringLiteral("heading"), heading}});
            return 0;
        }
        // The remaining commands go through run() as one command object and print its answer.
        print(run(c, cmd));
        return 0;
    } catch (const wire::WireError& e) {
        // Server errors print the error code's name before the message; every failure after
        // connecting exits with status 1.
        std::fprintf(stderr, "sylvar-cli: %s: %s\n", qPrintable(wire::errorCodeName(e.code())),
                     e.message().toUtf8().constData());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sylvar-cli: %s\n", e.what());
        return 1;
    }
}
