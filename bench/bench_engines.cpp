// Posting through the server against the engine itself: the same purchase
// receipts (one header, ten lines) saved end to end through the protocol as
// the document window saves them, and written as plain SQL by the engine's
// own shell (sqlite3, psql) on a database of the same kind with the same
// durability: the SQLite file in WAL mode with full sync, the PostgreSQL
// cluster with fsync on. The plain SQL does what the posting rules do (the
// header and its supplier's balance, each line with its stock, average cost
// and purchase price), one transaction per receipt. Both sides take turns in
// rounds. Prints documents per second of each and the ratio, per engine;
// PostgreSQL is measured when it is installed (a throwaway cluster).

#include "bench/bench_support.h"

#include "store/sqlite.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

using namespace sylvar;
using namespace sylvar::bench;

namespace {

constexpr int kLines = 10;
constexpr int kGoods = 1000;

QString number(double v) {
    return QString::number(v, 'g', 17);
}

// The plain SQL of receipts [from, to): what the posting rules write, in the
// fewest statements, the average cost worked out by the engine.
QString receiptsScript(int from, int to, qint64 firstId) {
    QString sql;
    for (int document = from; document < to; ++document) {
        const qint64 id = firstId + (document - from);
        const QDate day = receiptDay(document);
        const QString date = day.toString(Qt::ISODate);
        const QString djbh = QStringLiteral("CS%1%2").arg(day.toString(QStringLiteral("yyMMdd"))).arg(id % 10000, 4, 10, QChar(u'0'));
        const QList<wire::Batch> batches = receiptBatches(id, djbh, day, kLines, kGoods, document);
        const QVariantMap head = batches[0].rows[0].newValues;
        const double total = head.value(QStringLiteral("JE")).toDouble();
        sql += QStringLiteral("BEGIN;\n");
        sql += QStringLiteral("INSERT INTO CGSHZB (ID, DJBH, RQ, GYSID, CKID, CGLX, FPLX, SFKFSID, ZHID, FKQX, YFJE, CZY, JE) "
                              "VALUES (%1, '%2', '%3', 1, 1, 2, 1, 0, 0, 30, 0, '管理员', %4);\n")
                   .arg(id)
                   .arg(djbh, date, number(total));
        sql += QStringLiteral("UPDATE GYS SET QMJE = coalesce(QMJE, 0) + %1 WHERE ID = 1;\n").arg(number(total));
        for (const wire::RowChange& line : batches[1].rows) {
            const QVariantMap& v = line.newValues;
            const int hh = v.value(QStringLiteral("HH")).toInt();
            const int good = v.value(QStringLiteral("HPID")).toInt();
            const QString q = number(v.value(QStringLiteral("SL")).toDouble());
            const QString p = number(v.value(QStringLiteral("DJ")).toDouble());
            sql += QStringLiteral("INSERT INTO CGSH (ZBID, HH, RQ, CKID, HPID, SL, DJ, NSL, DDID) "
                                  "VALUES (%1, %2, '%3', 1, %4, %5, %6, 100, 0);\n")
                       .arg(id)
                       .arg(hh)
                       .arg(date)
                       .arg(good)
                       .arg(q, p);
            sql += QStringLiteral("UPDATE HP SET JQJ = (coalesce((SELECT sum(JCS) FROM HPKC WHERE HPID = %1), 0) * coalesce(JQJ, 0) "
                                  "+ %2 * %3) / (coalesce((SELECT sum(JCS) FROM HPKC WHERE HPID = %1), 0) + %2) WHERE ID = %1;\n")
                       .arg(good)
                       .arg(q, p);
            sql += QStringLiteral("UPDATE HPKC SET JCS = coalesce(JCS, 0) + %1 WHERE HPID = %2 AND CKID = 1;\n").arg(q).arg(good);
            sql += QStringLiteral("UPDATE HP SET JJJ = JJ, JJ = %1 WHERE ID = %2 AND coalesce(JJ, 0) <> %1;\n").arg(p).arg(good);
        }
        sql += QStringLiteral("COMMIT;\n");
    }
    return sql;
}

// Runs a script through the engine's shell; returns its seconds.
double runShell(const QString& program, const QStringList& args, const QString& script) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForStarted(10000))
        throw std::runtime_error("cannot start " + program.toStdString());
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const double s = seconds(t);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(program.toStdString() + " failed");
    return s;
}

struct Engine {
    QString name;
    std::function<QString(const QString&)> newDatabase; // a fresh database's location, by a name
    std::function<double(const QString&, const QString&)> shell; // location, script -> seconds
};

void measure(const Engine& engine, int documents) {
    const QString serverDb = engine.newDatabase(QStringLiteral("server"));
    const QString shellDb = engine.newDatabase(QStringLiteral("shell"));
    {
        LocalServer setup(shellDb);
        postingMasterData(*setup.connect(), kGoods);
    }
    LocalServer server(serverDb);
    auto c = server.connect();
    postingMasterData(*c, kGoods);

    const int rounds = std::max(1, documents / 100);
    const int each = documents / rounds;
    double serverSeconds = 0;
    double shellSeconds = 0;
    for (int round = 0; round < rounds; ++round) {
        const int from = round * each;
        const int to = from + each;
        const QString script = receiptsScript(from, to, from + 1);
        // The two sides swap places each round, so neither always goes first.
        const auto throughServer = [&] {
            QElapsedTimer t;
            t.start();
            for (int i = from; i < to; ++i) {
                const QString refused = saveReceipt(*c, receiptDay(i), kLines, kGoods, i);
                if (!refused.isEmpty())
                    throw std::runtime_error("a receipt was refused: " + refused.toStdString());
            }
            serverSeconds += seconds(t);
        };
        if (round % 2 == 0) {
            throughServer();
            shellSeconds += engine.shell(shellDb, script);
        } else {
            shellSeconds += engine.shell(shellDb, script);
            throughServer();
        }
    }
    const int saved = rounds * each;
    const double viaServer = saved / serverSeconds;
    const double viaShell = saved / shellSeconds;
    say(QStringLiteral("  %1: through the server %2 documents/s, plain SQL through the shell %3 documents/s, "
                       "ratio %4 (goal: at least 0.7)")
            .arg(engine.name)
            .arg(viaServer, 0, 'f', 1)
            .arg(viaShell, 0, 'f', 1)
            .arg(viaServer / viaShell, 0, 'f', 2));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Arguments args(argc, argv);
    const int documents = args.smoke() ? 10 : args.value("--documents", QStringLiteral("600")).toInt();
    say(machine());
    say(QStringLiteral("engines: purchase receipts of 1 header and %1 lines, %2 documents each way, one "
                       "transaction per receipt")
            .arg(kLines)
            .arg(documents));
    QTemporaryDir dir;

    const Engine sqlite{
        QStringLiteral("SQLite (WAL, synchronous=FULL)"),
        [&](const QString& name) { return dir.filePath(name + QStringLiteral(".db")); },
        [](const QString& file, const QString& script) {
            return runShell(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), file},
                            QStringLiteral("PRAGMA journal_mode = WAL;\nPRAGMA synchronous = FULL;\n") + script);
        }};
    measure(sqlite, documents);

    // PostgreSQL in a cluster of its own, durable as a real one.
    PostgresCluster cluster(QStringLiteral(SYLVAR_SOURCE_DIR "/scripts/pg-cluster"), QStringLiteral("engines"));
    try {
        cluster.start();
    } catch (const std::exception& e) {
        say(QStringLiteral("  PostgreSQL: not measured (%1)").arg(QString::fromUtf8(e.what())));
        return 0;
    }
    try {
        const Engine postgres{
            QStringLiteral("PostgreSQL (fsync on, synchronous_commit on)"),
            [&](const QString& name) { return cluster.createDatabase(name); },
            [](const QString& address, const QString& sql) {
                return runShell(QStringLiteral("psql"), {QStringLiteral("-q"), QStringLiteral("-v"),
                                                         QStringLiteral("ON_ERROR_STOP=1"), address},
                                sql);
            }};
        measure(postgres, documents);
    } catch (const std::exception& e) {
        say(QStringLiteral("  PostgreSQL: failed: %1").arg(QString::fromUtf8(e.what())));
    }
    return 0;
}
