#pragma once
// What the benchmark programs share: the machine they ran on, a server on a
// loopback port in this process, and a purchase receipt saved exactly as the
// document window saves it (number query, identifier query, then the header
// and line batches in one apply request).
//
// The programs print plain figures. They take --smoke for a tiny run that
// only shows they still work, and ignore --benchmark_* options so that
// scripts/bench can run them with the Google Benchmark programs. The window
// benchmarks read their options here too (gui_bench_support.h).

#include "server/local_server.h"
#include "store/documents.h"
#include "store/sqlite.h"
#include "wire/connection.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace sylvar::bench {

inline QString machine() {
    QString cpu;
    QFile info(QStringLiteral("/proc/cpuinfo"));
    if (info.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : info.readAll().split('\n')) {
            if (line.startsWith("model name")) {
                cpu = QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
                break;
            }
        }
    }
    double gib = 0;
    QFile mem(QStringLiteral("/proc/meminfo"));
    if (mem.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> parts = mem.readLine().simplified().split(' ');
        if (parts.size() >= 2)
            gib = parts[1].toDouble() / 1024 / 1024;
    }
    return QStringLiteral("machine: %1 cores, %2 GiB, %3")
        .arg(std::thread::hardware_concurrency())
        .arg(gib, 0, 'f', 1)
        .arg(cpu.isEmpty() ? QStringLiteral("unknown CPU") : cpu);
}

inline void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// --smoke, --name VALUE; other arguments (--benchmark_min_time=…) are ignored.
struct Arguments {
    Arguments(int argc, char** argv) {
        for (int i = 1; i < argc; ++i)
            args.append(QString::fromLocal8Bit(argv[i]));
    }
    bool smoke() const { return args.contains(QStringLiteral("--smoke")); }
    QString value(const char* name, const QString& fallback = {}) const {
        const qsizetype at = args.indexOf(QString::fromLatin1(name));
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    }
    // A size or a count: as given, else the full or the smoke run's.
    int count(const char* name, int full, int smokeRun) const {
        const int given = value(name).toInt();
        return given > 0 ? given : smoke() ? smokeRun : full;
    }
    QStringList args;
};

inline double seconds(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e9;
}

// The server on a loopback port, on its own thread, over the given database.
class LocalServer : public server::LocalServer {
public:
    using server::LocalServer::LocalServer;

    std::unique_ptr<wire::Connection> connect(const QString& user = QStringLiteral("SYS")) const {
        auto c = std::make_unique<wire::Connection>(std::chrono::minutes(10));
        c->connectToServer(QStringLiteral("127.0.0.1"), port, QStringLiteral("bench"));
        c->call(wire::SignInRequest{user, QString(), QStringLiteral("bench")});
        return c;
    }
};

// The purchase receipt as the document kinds describe it: its tables,
// providers and number prefix.
inline const store::DocumentKind& receiptKind() {
    return *store::findDocumentKind(store::Party::Supplier, store::DocumentRole::Goods);
}

inline wire::RowChange insert(const QVariantMap& values) {
    return wire::RowChange{wire::RowKind::Insert, {}, values};
}

inline QList<wire::Row> queryRows(wire::Connection& c, const QString& sql) {
    wire::OpenRequest r;
    r.provider = QStringLiteral("pTmp");
    r.sql = sql;
    r.packetSize = wire::kAllRows;
    return c.call(r).rows;
}

inline void applyOrThrow(wire::Connection& c, const QList<wire::Batch>& batches) {
    const wire::ApplyResult r = c.call(wire::ApplyRequest{batches, 0});
    if (r.errorCount > 0)
        throw std::runtime_error("refused: " + r.errors.first().message.toStdString());
}

// One warehouse, one supplier and `goods` goods with their stock rows, as the
// windows save them.
inline void postingMasterData(wire::Connection& c, int goods) {
    applyOrThrow(c, {{QStringLiteral("pCk"), {insert({{QStringLiteral("ID"), 1}, {QStringLiteral("XH"), 1},
                                                       {QStringLiteral("MC"), QStringLiteral("总仓")}})}},
                     {QStringLiteral("pGys"), {insert({{QStringLiteral("ID"), 1}, {QStringLiteral("BH"), QStringLiteral("G0001")},
                                                        {QStringLiteral("MC"), QStringLiteral("宁波华兴纸业")},
                                                        {QStringLiteral("QCJE"), 0.0}})}}});
    for (int from = 1; from <= goods; from += 5000) {
        wire::Batch hp{QStringLiteral("pHp"), {}};
        wire::Batch hpkc{QStringLiteral("pHpkc"), {}};
        for (int id = from; id < from + 5000 && id <= goods; ++id) {
            hp.rows.append(insert({{QStringLiteral("ID"), id},
                                   {QStringLiteral("BH"), QStringLiteral("%1").arg(id, 6, 10, QChar(u'0'))},
                                   {QStringLiteral("PM"), QStringLiteral("复印纸A4 70g/500张 %1").arg(id)},
                                   {QStringLiteral("DW"), QStringLiteral("包")},
                                   {QStringLiteral("JQJ"), 20.0},
                                   {QStringLiteral("JJ"), 20.0}}));
            hpkc.rows.append(insert({{QStringLiteral("CKID"), 1}, {QStringLiteral("HPID"), id},
                                     {QStringLiteral("QCS"), 100.0}, {QStringLiteral("JCS"), 100.0}}));
        }
        applyOrThrow(c, {hp, hpkc});
    }
}

// The rows of a purchase receipt of `lines` lines, as the window sends them.
inline QList<wire::Batch> receiptBatches(qint64 id, const QString& number, const QDate& day, int lines, int goods,
                                         int seed) {
    QVariantMap head{{QStringLiteral("ID"), id},       {QStringLiteral("DJBH"), number},
                     {QStringLiteral("RQ"), day},      {QStringLiteral("GYSID"), 1},
                     {QStringLiteral("CKID"), 1},      {QStringLiteral("CGLX"), 2},
                     {QStringLiteral("FPLX"), 1},      {QStringLiteral("SFKFSID"), 0},
                     {QStringLiteral("ZHID"), 0},      {QStringLiteral("FKQX"), 30},
                     {QStringLiteral("YFJE"), 0.0},    {QStringLiteral("CZY"), QStringLiteral("管理员")}};
    const store::DocumentKind& kind = receiptKind();
    wire::Batch rows{kind.lineProvider, {}};
    double total = 0;
    for (int i = 0; i < lines; ++i) {
        const int good = 1 + (seed * 7919 + i * 104729) % goods;
        const double quantity = 10 + i;
        const double price = 18.5 + (i % 5) * 0.25;
        total += quantity * price;
        rows.rows.append(insert({{QStringLiteral("ZBID"), id}, {QStringLiteral("HH"), i + 1},
                                 {QStringLiteral("RQ"), day}, {QStringLiteral("CKID"), 1},
                                 {QStringLiteral("HPID"), good}, {QStringLiteral("SL"), quantity},
                                 {QStringLiteral("DJ"), price}, {QStringLiteral("NSL"), 100.0},
                                 {QStringLiteral("DDID"), 0}}));
    }
    head.insert(QStringLiteral("JE"), total);
    return {{kind.headerProvider, {insert(head)}}, rows};
}

// The day of the `document`-th receipt of a posting run: a thousand receipts
// a day from 2026-03-02 keeps the daily serial within four digits.
inline QDate receiptDay(int document) {
    return QDate(2026, 3, 2).addDays(document / 1000);
}

// The documents of a long list, 60 a day from 2020 on: the day of the
// `document`-th and its number of that day.
inline QDate listDay(int document) {
    return QDate(2020, 1, 1).addDays(document / 60);
}

inline QString listNumber(const QString& prefix, int document) {
    return prefix + listDay(document).toString(QStringLiteral("yyMMdd")) +
           QStringLiteral("%1").arg(document % 60 + 1, 4, 10, QChar(u'0'));
}

// The number and the identifier of a new document of `kind` dated `day`, asked
// for as the document window asks: the day's last number, then the highest ID.
struct NewDocument {
    QString number;
    qint64 id = 0;
};

inline NewDocument newDocument(wire::Connection& c, const store::DocumentKind& kind, const QDate& day) {
    const QString key = kind.prefix + day.toString(QStringLiteral("yyMMdd"));
    const QList<wire::Row> last = queryRows(
        c, QStringLiteral("select top 1 DJBH from %1 where ID > 0 and DJBH like '%2%' order by DJBH desc")
               .arg(kind.headerTable, key));
    const int serial = last.isEmpty() ? 1 : last.first().value(0).toString().mid(8, 4).toInt() + 1;
    const qint64 id =
        queryRows(c, QStringLiteral("select iif(isnull(max(ID)), 1, max(ID)+1) from %1 where ID > 0")
                         .arg(kind.headerDataSet()))
            .first()
            .value(0)
            .toLongLong();
    return {key + QStringLiteral("%1").arg(serial, 4, 10, QChar(u'0')), id};
}

// Time spent in the parts of a save, summed over saves.
struct SaveTimes {
    double queries = 0; // number and identifier queries
    double apply = 0;   // the apply request
};

// Saves a receipt as the window does: the number when the date is set, the
// identifier when the header is posted, then header and lines. Returns the
// server's message when it refused the receipt (two sessions took the same
// identifier), else an empty text.
inline QString saveReceipt(wire::Connection& c, const QDate& day, int lines, int goods, int seed,
                           SaveTimes* times = nullptr) {
    QElapsedTimer t;
    t.start();
    const NewDocument receipt = newDocument(c, receiptKind(), day);
    const double queried = seconds(t);
    const wire::ApplyResult r =
        c.call(wire::ApplyRequest{receiptBatches(receipt.id, receipt.number, day, lines, goods, seed), 0});
    if (times) {
        times->queries += queried;
        times->apply += seconds(t) - queried;
    }
    return r.errorCount == 0 ? QString() : r.errors.first().message;
}

// A throwaway PostgreSQL cluster, durable as a real one, started by the
// project's pg-cluster script (its path given, as each benchmark knows its
// source folder) and stopped with this object.
class PostgresCluster {
public:
    PostgresCluster(QString script, const QString& name)
        : script_(std::move(script)),
          folder_(QStringLiteral("/tmp/sylvar-bench-%1-%2").arg(name).arg(QCoreApplication::applicationPid())) {}
    ~PostgresCluster() {
        if (!admin_.isEmpty())
            QProcess::execute(script_, {QStringLiteral("stop"), folder_});
    }
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // Starts it; throws when no cluster can start (PostgreSQL not installed).
    void start() {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PG_CLUSTER_DURABLE"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.start(script_, {QStringLiteral("start"), folder_});
        p.waitForFinished(120000);
        const QString admin = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        if (p.exitCode() != 0 || admin.isEmpty())
            throw std::runtime_error("no PostgreSQL cluster: " + p.readAllStandardError().toStdString());
        admin_ = admin;
    }
    // A new database of the cluster; its address.
    QString createDatabase(const QString& name) const {
        store::Database(admin_, store::Database::Mode::ReadWrite).exec(QStringLiteral("CREATE DATABASE %1").arg(name));
        QString address = admin_;
        return address.replace(QStringLiteral("/postgres?"), QStringLiteral("/%1?").arg(name));
    }

private:
    QString script_;
    QString folder_;
    QString admin_; // the address of its database "postgres", once started
};

} // namespace sylvar::bench
