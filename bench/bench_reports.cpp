// Reports on a large database: the customer sales summary (客户销售汇总表) and
// the stock summary (库存总帐, all warehouses) composed in the client's
// dialect as their report windows compose them, over the reports' line
// sources (client/reports/sources.h), opened through the server's
// report service to the last row, against the translated SQL run directly by
// the sqlite3 command-line shell. Prints the best of three runs of each.
//
//   bench_reports --data Data.db   a database filled by "sylvar-cli demo --scale large"
//   bench_reports                  makes a medium demo company first (--smoke: a small one)

#include "bench/bench_support.h"

#include "cli/demo.h"
#include "client/reports/definitions.h"
#include "client/reports/sources.h"
#include "server/sql/translator.h"

#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

using namespace sylvar;
using namespace sylvar::bench;

namespace {

using client::DateLiteral;
using client::SalesLineSource;
using client::StockMovementSource;

// The customer sales summary as its window builds it.
QString customerSalesSummary(const QDate& s, const QDate& e) {
    client::reports::Conditions period;
    period.start = s;
    period.end = e;
    return client::reports::findReport(QStringLiteral("frmBbKhXsHz"))->sql(period);
}

QString stockSummary(const QDate& s, const QDate& e) {
    const QString before = QStringLiteral("RQ < %1").arg(DateLiteral(s));
    const QString in = QStringLiteral("RQ >= %1 and JCLX = 1").arg(DateLiteral(s));
    const QString out = QStringLiteral("RQ >= %1 and JCLX = 2").arg(DateLiteral(s));
    return QStringLiteral(
               "select * from (select O.ID, O.BH, O.PM, O.DW, O.QCS1 + nz(T.QCJCSL, 0) as SLA, O.QCJE1 + nz(T.QCJCJE, 0) "
               "as JEA, nz(T.BQSRSL, 0) as SLB, nz(T.BQSRJE, 0) as JEB, -nz(T.BQFCSL, 0) as SLC, -nz(T.BQFCJE, 0) as JEC, "
               "SLA + SLB - SLC as SLD, JEA + JEB - JEC as JED from (select H.ID, H.BH, H.PM, H.DW, sum(K.QCS) as QCS1, "
               "sum(K.QCS) * H.QCJQJ as QCJE1 from HPKC K inner join HP H on H.ID = K.HPID group by H.ID, H.BH, H.PM, "
               "H.DW, H.QCJQJ) as O left join (select HPID, sum(iif(%1, SL1, 0)) as QCJCSL, sum(iif(%1, SL1 * DJ1, 0)) as "
               "QCJCJE, sum(iif(%2, SL1, 0)) as BQSRSL, sum(iif(%2, SL1 * DJ1, 0)) as BQSRJE, sum(iif(%3, SL1, 0)) as "
               "BQFCSL, sum(iif(%3, SL1 * DJ1, 0)) as BQFCJE from (%4) as V group by HPID) as T on O.ID = T.HPID) as R "
               "where R.SLA <> 0 or R.SLB <> 0 or R.SLC <> 0 or R.SLD <> 0 order by R.BH")
        .arg(before, in, out, StockMovementSource(e));
}

struct Timing {
    double seconds = 1e100;
    qint64 rows = 0;
};

Timing throughServer(wire::Connection& c, const QString& provider, const QString& sql) {
    Timing best;
    for (int run = 0; run < 4; ++run) { // the first run warms the page cache
        QElapsedTimer t;
        t.start();
        wire::OpenRequest r;
        r.service = wire::Service::Report;
        r.provider = provider;
        r.sql = sql;
        r.packetSize = wire::kAllRows;
        wire::OpenResult result = c.call(r);
        qint64 rows = result.rows.size();
        while (!result.eof && result.cursorId) {
            const wire::FetchResult more = c.call(wire::FetchRequest{result.cursorId, wire::kAllRows});
            rows += more.rows.size();
            result.eof = more.eof;
        }
        if (run > 0)
            best.seconds = std::min(best.seconds, seconds(t));
        best.rows = rows;
    }
    return best;
}

Timing bySqliteShell(const QString& path, const QString& sql) {
    Timing best;
    for (int run = 0; run < 4; ++run) {
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), path});
        p.write((sql + QStringLiteral(";\n")).toUtf8());
        p.closeWriteChannel();
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
            throw std::runtime_error("sqlite3 failed: " + p.readAllStandardError().toStdString());
        const QByteArray out = p.readAllStandardOutput();
        if (run > 0)
            best.seconds = std::min(best.seconds, seconds(t));
        best.rows = out.count('\n');
    }
    return best;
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
    LocalServer server(path);
    auto c = server.connect();
    const QList<wire::Row> counts = queryRows(
        *c, QStringLiteral("select max(RQ), (select count(*) from XSKD) + (select count(*) from XSTH), (select count(*) "
                           "from HP) from XSKDZB where ID > 0"));
    const QDate e = counts.first().value(0).toDate();
    const QDate s = e.addYears(-1).addDays(1);
    say(QStringLiteral("reports: period %1 to %2; %3 sales lines and %4 goods in the database")
            .arg(s.toString(Qt::ISODate), e.toString(Qt::ISODate))
            .arg(counts.first().value(1).toLongLong())
            .arg(counts.first().value(2).toLongLong()));
    const struct {
        const char* name;
        const char* provider;
        QString sql;
    } reports[] = {
        {"customer sales summary", "pKhXsHz", customerSalesSummary(s, e)},
        {"stock summary, all warehouses", "pCkkcHz", stockSummary(s, e)},
    };
    for (const auto& r : reports) {
        sql::TranslateOptions options;
        options.readOnly = true;
        const QString translated = sql::translate(r.sql, options).sql;
        const Timing served = throughServer(*c, QString::fromLatin1(r.provider), r.sql);
        const Timing shell = bySqliteShell(path, translated);
        say(QStringLiteral("  %1: through the server %2 s (%3 rows), sqlite3 shell %4 s (%5 rows), ratio %6")
                .arg(QString::fromLatin1(r.name))
                .arg(served.seconds, 0, 'f', 3)
                .arg(served.rows)
                .arg(shell.seconds, 0, 'f', 3)
                .arg(shell.rows)
                .arg(served.seconds / shell.seconds, 0, 'f', 2));
        if (served.rows != shell.rows)
            throw std::runtime_error("the server and the shell disagree on the number of rows");
    }
    return 0;
}
