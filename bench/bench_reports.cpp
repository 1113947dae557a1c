// Reports on a large database, run from the report definitions the windows,
// sylvar-cli and this program share, over the last whole calendar year of the
// data (a year's report over that year), and opened as their windows open
// them: a summary until its first packet of 50 rows is in, a detail on its
// busiest subject (the row with the most money of the summary that drills
// down to it, through that drill-down) until every row is fetched and its
// totals and value labels are computed.
// Against each, the same translated SQL run by the engine's own shell: sqlite3
// with the server's run-time functions loaded as an extension, and with
// --postgres psql on a throwaway cluster that the database is copied to.
// Prints the best of three runs after a warm-up run of each.
//
//   bench_reports --data Data.db   a database filled by "sylvar-cli demo --scale large"
//   bench_reports                  makes a medium demo company first (--smoke: a small one)
//   bench_reports --postgres       PostgreSQL as well (needs its server programs installed)

#include "bench/bench_support.h"

#include "cli/demo.h"
#include "client/reports/definitions.h"
#include "client/reports/sources.h"
#include "server/sql/postgres_engine.h"
#include "server/sql/translator.h"
#include "server/transfer.h"
#include "store/sqlite.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace sylvar;
using namespace sylvar::bench;
using namespace sylvar::client::reports;

namespace {

using client::DateLiteral;

constexpr int kRuns = 3; // timed runs, after one that warms the caches
constexpr qint64 kPacket = 50;

// The last whole calendar year before the year of the latest sale; the last
// twelve months when the data do not reach back over a whole year.
Conditions lastYear(const wire::Row& r) {
    const QDate first = r.value(0).toDate();
    const QDate last = r.value(1).toDate();
    Conditions period;
    period.start = QDate(last.year() - 1, 1, 1);
    period.end = QDate(last.year() - 1, 12, 31);
    if (first > period.start) {
        period.start = last.addYears(-1).addDays(1);
        period.end = last;
    }
    period.date = period.end;
    period.year = period.end.year();
    return period;
}

// The money a summary row holds, by which its busiest subject is found: the
// sum of its amount fields' magnitudes (sales and their cost, a ledger's
// balances and movements, the ageing buckets).
double rowAmount(const ReportDefinition& summary, const ReportRows& rows, const QVariantList& row) {
    double amount = 0;
    for (const ReportField& f : summary.data().fields) {
        const qsizetype column = rows.columns.indexOf(f.name);
        if (f.format == QLatin1String("#,0.00") && column >= 0)
            amount += std::abs(row.value(column).toDouble());
    }
    return amount;
}

// A detail measured on its busiest subject: its conditions and how they are written.
struct Subject {
    Conditions conditions;
    QString text;
};

// A detail's busiest subject: the row with the most money of the first
// summary that drills down to it (which also opens the details no menu
// lists), through that summary's drill-down. A detail that no summary opens
// runs over the period when its condition asks no subject. None when neither
// gives one.
std::optional<Subject> busiestSubject(wire::Connection& c, const ReportDefinition& detail, const Conditions& p) {
    for (const ReportDefinition& summary : reportDefinitions()) {
        if (summary.kind != ReportKind::Summary || summary.drill.to != DrillDown::To::Detail ||
            summary.drill.window.compare(detail.window, Qt::CaseInsensitive) != 0)
            continue;
        const ReportRows rows = queryOver(c)(summary.data().provider(), summary.sql(p));
        const qsizetype key = rows.columns.indexOf(summary.drill.keyField);
        if (key < 0 || rows.rows.isEmpty())
            return std::nullopt;
        const auto largest =
            std::max_element(rows.rows.begin(), rows.rows.end(), [&](const auto& a, const auto& b) {
                return rowAmount(summary, rows, a) < rowAmount(summary, rows, b);
            });
        const QVariant subject = largest->value(key);
        Subject s{DrilledConditions(summary, p, subject), {}};
        const QString shown = subject.typeId() == QMetaType::QString ? quoted(subject.toString()) : subject.toString();
        s.text = QStringLiteral("%1 %2 = %3").arg(summary.window, summary.drill.keyField, shown);
        if (s.conditions.start != p.start || s.conditions.end != p.end)
            s.text += QStringLiteral(", %1 to %2")
                          .arg(s.conditions.start.toString(Qt::ISODate), s.conditions.end.toString(Qt::ISODate));
        return s;
    }
    if (detail.condition == ConditionKind::DateRange || detail.condition == ConditionKind::Year ||
        detail.condition == ConditionKind::None)
        return Subject{p, QStringLiteral("the period")};
    return std::nullopt;
}

// What one report is timed on through the server: for a summary the first
// packet (and, to count its rows, the last); for a detail the last row with
// its totals and value labels.
struct Served {
    double firstPacket = 1e100;
    double lastRow = 1e100;
    qint64 rows = 0;
};

Served summaryThroughServer(wire::Connection& c, const QString& provider, const QString& sql,
                            const std::function<void()>& heading, qint64 packet) {
    Served best;
    for (int run = 0; run <= kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        if (heading)
            heading();
        wire::OpenRequest r;
        r.service = wire::Service::Report;
        r.provider = provider;
        r.sql = sql;
        r.packetSize = packet;
        wire::OpenResult result = c.call(r);
        const double first = seconds(t);
        qint64 rows = result.rows.size();
        while (!result.eof && result.cursorId) {
            const wire::FetchResult more = c.call(wire::FetchRequest{result.cursorId, wire::kAllRows});
            rows += more.rows.size();
            result.eof = more.eof;
        }
        if (run > 0) {
            best.firstPacket = std::min(best.firstPacket, first);
            best.lastRow = std::min(best.lastRow, seconds(t));
        }
        best.rows = rows;
    }
    return best;
}

Served detailThroughServer(wire::Connection& c, const ReportDefinition& report,
                           const Conditions& conditions) {
    Served best;
    for (int run = 0; run <= kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        const ReportResult result = runReport(report, conditions, queryOver(c, kPacket));
        if (run > 0)
            best.lastRow = std::min(best.lastRow, seconds(t));
        best.rows = result.rows.rows.size();
    }
    return best;
}

struct Shelled {
    double seconds = 1e100;
    qint64 rows = 0;
};

// A script through an engine's shell, its output to a pipe: the best time
// of kRuns after a warm-up run, and the lines it printed.
Shelled byShell(const QString& program, const QStringList& args, const QString& script) {
    Shelled best;
    for (int run = 0; run <= kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.start(program, args);
        p.write(script.toUtf8());
        p.closeWriteChannel();
        if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            throw std::runtime_error(program.toStdString() +
                                     " failed: " + p.readAllStandardError().toStdString());
        const QByteArray out = p.readAllStandardOutput();
        const double s = seconds(t);
        const QByteArray errors = p.readAllStandardError();
        if (!errors.isEmpty())
            throw std::runtime_error(program.toStdString() + ": " + errors.toStdString());
        if (run > 0)
            best.seconds = std::min(best.seconds, s);
        best.rows = out.count('\n');
    }
    return best;
}

// An engine: where the server finds the database, how the translator writes
// for it, and how its shell runs a statement.
struct Engine {
    QString name;
    QString location;
    const sql::Engine& dialect;
    QString shellName;
    std::function<Shelled(const QString&)> shell;
};

QString secondsText(double s) {
    return QStringLiteral("%1 s").arg(s, 0, 'f', 3);
}

// Runs every report on one engine; returns false when a report finds no
// subject or the server and the shell disagree on its rows.
bool measure(const Engine& engine) {
    LocalServer server(engine.location);
    auto c = server.connect();
    const wire::Row facts =
        queryRows(
            *c, QStringLiteral("select min(RQ), max(RQ), (select count(*) from XSKD) + (select count(*) from "
                               "XSTH), (select count(*) from HP) from XSKDZB where ID > 0"))
            .first();
    const Conditions period = lastYear(facts);
    say(QStringLiteral("%1: period %2 to %3; %4 sales lines and %5 goods in the database")
            .arg(engine.name, period.start.toString(Qt::ISODate), period.end.toString(Qt::ISODate))
            .arg(facts.value(2).toLongLong())
            .arg(facts.value(3).toLongLong()));
    say(QStringLiteral("  %1 started, nothing run: %2")
            .arg(engine.shellName, secondsText(engine.shell(QStringLiteral("select 1")).seconds)));

    sql::TranslateOptions options;
    options.readOnly = true;
    bool agree = true;
    // The server's figure is the first packet's time when firstPacket is set.
    const auto compare = [&](const QString& name, const QString& text, const Served& served, bool firstPacket,
                             const QString& how) {
        const double timed = firstPacket ? served.firstPacket : served.lastRow;
        const Shelled shell = engine.shell(sql::translate(text, engine.dialect, options).sql);
        QString line = QStringLiteral("  %1: %2 rows; through the server %3 %4")
                           .arg(name)
                           .arg(served.rows)
                           .arg(how, secondsText(timed));
        if (firstPacket)
            line += QStringLiteral(", to the last row %1").arg(secondsText(served.lastRow));
        line += QStringLiteral("; %1 %2 (%3 rows); ratio %4")
                    .arg(engine.shellName, secondsText(shell.seconds))
                    .arg(shell.rows)
                    .arg(timed / shell.seconds, 0, 'f', 2);
        say(line);
        if (served.rows != shell.rows) {
            say(QStringLiteral("  %1: the server and %2 disagree on the number of rows")
                    .arg(name, engine.shellName));
            agree = false;
        }
    };

    for (const ReportDefinition& report : reportDefinitions()) {
        QString name = QStringLiteral("%1 %2").arg(report.caption, report.window);
        if (report.condition == ConditionKind::Year)
            name += QStringLiteral(" (year %1)").arg(period.year);
        if (report.kind == ReportKind::Summary) {
            const ReportRunner runner{queryOver(*c)};
            const auto heading = [&] {
                if (report.heading)
                    report.heading(period, runner);
            };
            const QString text = report.sql(period);
            const Served served = summaryThroughServer(*c, report.data().provider(), text, heading, kPacket);
            compare(name, text, served, true, QStringLiteral("to the first packet"));
            continue;
        }
        const std::optional<Subject> subject = busiestSubject(*c, report, period);
        if (!subject) {
            say(QStringLiteral("  %1: not measured, no subject found").arg(name));
            agree = false;
            continue;
        }
        const Served served = detailThroughServer(*c, report, subject->conditions);
        compare(QStringLiteral("%1 (%2)").arg(name, subject->text), report.sql(subject->conditions), served, false,
                QStringLiteral("to the last row with totals"));
    }
    return agree;
}

// psql of the newest installed PostgreSQL, as scripts/pg-cluster picks its
// programs: the psql on the path may be a wrapper script that costs a tenth
// of a second to start.
QString psqlProgram() {
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
        const QString program = QStringLiteral("/usr/lib/postgresql/%1/bin/psql").arg(*it);
        if (QFileInfo(program).isExecutable())
            return program;
    }
    return QStringLiteral("psql");
}

// The company copied from its file into a new database of the cluster, as
// SylvarS --copy copies it (which leaves it analysed).
QString copyToPostgres(PostgresCluster& cluster, const QString& file) {
    cluster.start();
    const QString address = cluster.createDatabase(QStringLiteral("reports"));
    QElapsedTimer t;
    t.start();
    server::copyCompany(file, address);
    say(QStringLiteral("PostgreSQL: the company copied and analysed in %1").arg(secondsText(seconds(t))));
    return address;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Arguments args(argc, argv);
    say(machine());
    QTemporaryDir dir;
    QString path = args.value("--data");
    if (path.isEmpty()) {
        // Without a database (as scripts/bench runs it) a demo company is made
        // first: small for the smoke run, else medium (the large one takes
        // minutes; make it once with sylvar-cli demo --scale large).
        path = dir.filePath(QStringLiteral("Data.db"));
        LocalServer server(path);
        cli::DemoOptions o;
        o.scale = args.smoke() ? cli::DemoScale::Small : cli::DemoScale::Medium;
        o.until = QDate(2026, 3, 31);
        say(QStringLiteral("reports: no --data FILE, making a %1 demo company first")
                .arg(args.smoke() ? QStringLiteral("small") : QStringLiteral("medium")));
        cli::fillDemoCompany(*server.connect(), o, [](const QString&) {});
    }
    const QString extension = QStringLiteral(SYLVAR_SQLITE_FUNCTIONS);
    const Engine sqlite{QStringLiteral("SQLite"), path, sql::sqliteEngine(), QStringLiteral("sqlite3 shell"),
                        [&](const QString& sql) {
                            return byShell(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), path},
                                           QStringLiteral(".load %1\n%2;\n").arg(extension, sql));
                        }};
    bool agree = measure(sqlite);

    if (args.args.contains(QStringLiteral("--postgres"))) {
        PostgresCluster cluster(QStringLiteral(SYLVAR_SOURCE_DIR "/scripts/pg-cluster"), QStringLiteral("reports"));
        const QString address = copyToPostgres(cluster, path);
        const QString psql = psqlProgram();
        const Engine postgres{QStringLiteral("PostgreSQL"), address, sql::postgresEngine(),
                              QStringLiteral("psql"), [&](const QString& sql) {
                                  return byShell(psql,
                                                 {QStringLiteral("-X"), QStringLiteral("-q"),
                                                  QStringLiteral("-A"), QStringLiteral("-t"),
                                                  QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                                  QStringLiteral("-d"), address},
                                                 sql + QStringLiteral(";\n"));
                              }};
        agree = measure(postgres) && agree;
    }
    if (!agree) {
        say(QStringLiteral("reports: a report went unmeasured, or the server and a shell disagree on its rows"));
        return 1;
    }
    return 0;
}
