// A stock count (库存盘点单) of 50,000 lines, one per good, entered in its window
// and saved, on a real server on loopback, the window shown off screen over
// the data module's datasets, against the same count applied straight through
// the protocol:
//   BM_EnterAndSave  every line appended to the window's lines and posted, so
//                    the window's reactions run (the header total per line,
//                    the line snapshots, the grid following the new line;
//                    events every 1,000 lines), then 保存: the lines take the
//                    header's values and their numbers, the one apply request,
//                    the lines read back. Its time is the fill and the save;
//                    the counters:
//     fill_s   the lines entered
//     save_s   aSaveExecute
//     apply_s  the same count (header and lines) as one apply request on a
//              connection of its own, timed alone
//     bare_s   the same lines appended and posted to the same line dataset
//              outside the window: the dataset's own work (and this
//              program's making of the values), with no window, grid or box
//     share_s  fill_s + save_s − apply_s: what entering and saving cost
//              beyond the request, in elapsed time (the server's time for
//              the same rows varies by a few tenths of a second from one
//              request to the next, so this figure does too)
//     save_cpu_s, apply_cpu_s  the time this program's own thread (the
//              window's, not the server's) worked in the save and in the
//              request alone: building, encoding and sending the request,
//              reading the answer
//     window_s what the window adds: fill_s − bare_s (its reactions and
//              totals, its grid and boxes) + save_cpu_s − apply_cpu_s (the
//              line preparation and numbering, the request built from the
//              lines, the answer merged, the lines read back)
//     totals_s the time in the header total (TotalField) as the lines came
//     document_s  the window's work on the document itself: totals_s +
//              save_cpu_s − apply_cpu_s, leaving out the grid following
//              and painting the lines and the lines' other reactions
//     cold_…   the same for the process's first count (see below)
//
// --lines N sets the size (--smoke: 500).

#include "bench/gui_bench_main.h"
#include "client/data/app_state.h"
#include "client/data/datamodule.h"
#include "client/data/stock_documents.h"
#include "client/documents/stock.h"
#include "common/values.h"
#include "store/sqlite.h"
#include "tests/server/test_server.h"
#include "wire/connection.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <ctime>
#include <memory>
#include <stdexcept>

namespace {

using namespace sylvar;

int lineCount = 50000;

QString code(int good) {
    return QStringLiteral("%1").arg(good, 6, 10, QChar(u'0'));
}
QString name(int good) {
    return QStringLiteral("复印纸A4 70g/500张 %1").arg(good);
}
// Counted minus book quantity: small gains and losses; the good's average cost.
double difference(int good) {
    return (good % 7) - 3;
}
double cost(int good) {
    return 12.5 + (good % 100) * 0.01;
}

// The window as a storekeeper fills it with goods already chosen: code, name
// and unit go onto the line with the good's ID, so the lookup of a typed code
// (one query per line) stays out of the figure. Every other reaction is the
// window's own.
class CountWindow : public client::TfrmKcpd {
public:
    // The header total kept in step with the lines, timed.
    void TotalField(QChar kind, client::Field* field) override {
        QElapsedTimer t;
        t.start();
        client::TfrmKcpd::TotalField(kind, field);
        totals += double(t.nsecsElapsed()) / 1e9;
    }
    double totals = 0;

    void sMxDataChange(client::Field* field) override {
        if (field && field->FieldName().compare(QLatin1String("aBH"), Qt::CaseInsensitive) == 0) {
            client::TfrmComDj::sMxDataChange(field);
            return;
        }
        client::TfrmKcpd::sMxDataChange(field);
    }
};

struct Figures {
    double fill = 0;
    double save = 0;
    double apply = 0;
    double bare = 0;
    double saveCpu = 0;
    double applyCpu = 0;
    double totals = 0;
};

// The CPU time of the calling thread: the client's, not the server's.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double seconds(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e9;
}

wire::RowChange insert(const QVariantMap& values) {
    return wire::RowChange{wire::RowKind::Insert, {}, values};
}

struct World {
    World() {
        store::Database db(server.context.databasePath, store::Database::Mode::ReadWrite);
        store::inTransaction(db, [&] {
            db.exec(QStringLiteral("INSERT INTO CK (ID, XH, MC) VALUES (1, 1, '总仓')"));
            store::Statement good(db, QStringLiteral("INSERT INTO HP (ID, BH, PM, DW, HPLBID, HPHSFFID, HPSXID, JJ, JQJ, ZT, "
                                                     "ITMP) VALUES (?, ?, ?, '包', 0, 0, 1, ?, ?, 0, 0)"));
            store::Statement stock(db, QStringLiteral("INSERT INTO HPKC (CKID, HPID, QCS, JCS) VALUES (1, ?, 100, 100)"));
            for (int i = 1; i <= lineCount; ++i) {
                good.bind(1, i);
                good.bind(2, code(i));
                good.bind(3, name(i));
                good.bind(4, cost(i));
                good.bind(5, cost(i));
                good.step();
                good.reset();
                stock.bind(1, i);
                stock.step();
                stock.reset();
            }
        });
        data = bench::SignedInClient(server.port, folder.path());
        client::CurrentUser.Name = QStringLiteral("管理员");
        raw = server.connect();
    }

    QList<wire::Row> query(const QString& sql) {
        wire::OpenRequest r;
        r.provider = QStringLiteral("pTmp");
        r.sql = sql;
        r.packetSize = wire::kAllRows;
        return raw->call(r).rows;
    }

    // Every good's line appended and posted, the events processed every 1,000
    // lines (the window's queued work and repaints, as between a user's
    // lines); the seconds it took.
    static double fill(client::ClientDataSet& mx) {
        client::Field& hpid = mx.FieldByName(QStringLiteral("HPID"));
        client::Field& bh = mx.FieldByName(QStringLiteral("aBH"));
        client::Field& pm = mx.FieldByName(QStringLiteral("aPM"));
        client::Field& dw = mx.FieldByName(QStringLiteral("aDW"));
        client::Field& sl = mx.FieldByName(QStringLiteral("SL"));
        client::Field& dj = mx.FieldByName(QStringLiteral("DJ"));
        QElapsedTimer t;
        t.start();
        for (int i = 1; i <= lineCount; ++i) {
            mx.Append();
            hpid.SetValue(i);
            bh.SetValue(code(i));
            pm.SetValue(name(i));
            dw.SetValue(QStringLiteral("包"));
            sl.SetValue(difference(i));
            dj.SetValue(cost(i));
            mx.Post();
            if (i % 1000 == 0)
                QApplication::processEvents();
        }
        QApplication::processEvents();
        return seconds(t);
    }

    // The count entered in the window and saved; its header's ID.
    qint64 enterAndSave(Figures& f) {
        client::ClientDataSet& zb = client::TData::Instance().DataSet(QStringLiteral("Kcpdzb"));
        zb.Close();
        zb.CommandText = QStringLiteral("select * from KCPDZB where 1 = 0");
        CountWindow w;
        w.OpenMode = QStringLiteral("A");
        w.show();
        QApplication::processEvents();
        f.fill = fill(w.MxDataSet());

        QElapsedTimer t;
        t.start();
        const double cpu = threadSeconds();
        if (!w.aSaveExecute())
            throw std::runtime_error("the count was not saved");
        QApplication::processEvents();
        f.saveCpu = threadSeconds() - cpu;
        f.save = seconds(t);
        f.totals = w.totals;
        const qint64 id = w.DocumentId();
        w.close();
        return id;
    }

    // The same lines into the same dataset with no window over it.
    void fillBare(Figures& f) {
        client::ClientDataSet& mx = client::TData::Instance().DataSet(QStringLiteral("Kcpd"));
        mx.Close();
        mx.CommandText = client::StockLinesQuery(QStringLiteral("KCPD"), 0);
        mx.Open();
        f.bare = fill(mx);
        mx.CancelUpdates();
        mx.Close();
    }

    // The same count as one apply request of its own, as bench_big_document sends it.
    void applyRaw(Figures& f) {
        const QDate day = QDate::currentDate();
        const QString key = QStringLiteral("CP") + day.toString(QStringLiteral("yyMMdd"));
        const QList<wire::Row> last =
            query(QStringLiteral("select top 1 DJBH from KCPDZB where ID > 0 and DJBH like '%1%' order by DJBH desc").arg(key));
        const int serial = last.isEmpty() ? 1 : last.first().value(0).toString().mid(8, 4).toInt() + 1;
        const QString number = key + QStringLiteral("%1").arg(serial, 4, 10, QChar(u'0'));
        const qint64 id = query(QStringLiteral("select iif(isnull(max(ID)), 1, max(ID)+1) from Kcpdzb where ID > 0"))
                              .first()
                              .value(0)
                              .toLongLong();
        wire::Batch lines{QStringLiteral("pKcpd"), {}};
        double total = 0;
        for (int i = 1; i <= lineCount; ++i) {
            total += RoundValue(difference(i) * cost(i), 2);
            lines.rows.append(insert({{QStringLiteral("ZBID"), id}, {QStringLiteral("HH"), i},
                                      {QStringLiteral("RQ"), day}, {QStringLiteral("CKID"), 1},
                                      {QStringLiteral("HPID"), i}, {QStringLiteral("SL"), difference(i)},
                                      {QStringLiteral("DJ"), cost(i)}}));
        }
        const wire::Batch head{QStringLiteral("pKcpdzb"),
                               {insert({{QStringLiteral("ID"), id}, {QStringLiteral("DJBH"), number},
                                        {QStringLiteral("RQ"), day}, {QStringLiteral("CKID"), 1},
                                        {QStringLiteral("JE"), RoundValue(total, 2)},
                                        {QStringLiteral("CZY"), QStringLiteral("管理员")}})}};
        QElapsedTimer t;
        t.start();
        const double cpu = threadSeconds();
        const wire::ApplyResult r = raw->call(wire::ApplyRequest{{head, lines}, 0});
        f.applyCpu = threadSeconds() - cpu;
        f.apply = seconds(t);
        if (r.errorCount > 0)
            throw std::runtime_error("the raw count was refused: " + r.errors.first().message.toStdString());
    }

    // What the window saved: the header, every line, the header's total the
    // sum of the lines' rounded amounts.
    QString check(qint64 id) {
        if (id == 0)
            return QStringLiteral("the header has no ID");
        const QList<wire::Row> header = query(QStringLiteral("select JE from KCPDZB where ID = %1").arg(id));
        if (header.size() != 1)
            return QStringLiteral("the header was not saved");
        const QList<wire::Row> lines = query(QStringLiteral("select SL, DJ from KCPD where ZBID = %1").arg(id));
        if (lines.size() != lineCount)
            return QStringLiteral("%1 lines saved of %2").arg(lines.size()).arg(lineCount);
        double total = 0;
        for (const wire::Row& l : lines)
            total += RoundValue(l.value(0).toDouble() * l.value(1).toDouble(), 2);
        const double je = header.first().value(0).toDouble();
        if (RoundValue(total, 2) != RoundValue(je, 2))
            return QStringLiteral("the header's total %1 is not the lines' %2").arg(je, 0, 'f', 2).arg(total, 0, 'f', 2);
        return {};
    }

    QTemporaryDir folder;
    testing::TestServer server;
    std::unique_ptr<client::TData> data;
    std::unique_ptr<wire::Connection> raw;
};

std::unique_ptr<World> theWorld;

World& world() {
    if (!theWorld)
        theWorld = std::make_unique<World>();
    return *theWorld;
}

// One count entered and saved, checked, then the same rows as one request
// alone and into the bare dataset. Empty when all went well.
QString round(World& w, Figures& f, const std::function<void()>& pause, const std::function<void()>& resume) {
    const qint64 id = w.enterAndSave(f);
    pause();
    if (QString wrong = w.check(id); !wrong.isEmpty())
        return wrong;
    w.applyRaw(f);
    w.fillBare(f);
    resume();
    return {};
}

double windowShare(const Figures& f) {
    return f.fill - f.bare + f.saveCpu - f.applyCpu;
}

// The share as the window's own work on the document: its totals, and what
// its save does besides the request's own encoding and sending.
double documentShare(const Figures& f) {
    return f.totals + f.saveCpu - f.applyCpu;
}

void BM_EnterAndSave(benchmark::State& state) {
    World& w = world();
    // The process's first long document also grows its heap by some hundred
    // megabytes, page by page; that round is reported apart (cold_window_s)
    // and the timed rounds show the window's steady work.
    static std::optional<Figures> cold;
    if (!cold) {
        Figures f;
        if (const QString wrong = round(w, f, [] {}, [] {}); !wrong.isEmpty()) {
            state.SkipWithError(wrong.toUtf8().constData());
            return;
        }
        cold = f;
    }
    Figures sum;
    for (auto _ : state) {
        Figures f;
        const QString wrong = round(w, f, [&state] { state.PauseTiming(); }, [&state] { state.ResumeTiming(); });
        if (!wrong.isEmpty()) {
            state.SkipWithError(wrong.toUtf8().constData());
            break;
        }
        state.SetIterationTime(f.fill + f.save);
        sum.fill += f.fill;
        sum.save += f.save;
        sum.apply += f.apply;
        sum.bare += f.bare;
        sum.saveCpu += f.saveCpu;
        sum.applyCpu += f.applyCpu;
        sum.totals += f.totals;
    }
    const double n = double(state.iterations());
    if (n == 0)
        return;
    state.counters["lines"] = lineCount;
    state.counters["fill_s"] = sum.fill / n;
    state.counters["save_s"] = sum.save / n;
    state.counters["apply_s"] = sum.apply / n;
    state.counters["bare_s"] = sum.bare / n;
    state.counters["share_s"] = (sum.fill + sum.save - sum.apply) / n;
    state.counters["save_cpu_s"] = sum.saveCpu / n;
    state.counters["apply_cpu_s"] = sum.applyCpu / n;
    state.counters["window_s"] = windowShare(sum) / n;
    state.counters["cold_window_s"] = windowShare(*cold);
    state.counters["totals_s"] = sum.totals / n;
    state.counters["document_s"] = documentShare(sum) / n;
    state.counters["cold_document_s"] = documentShare(*cold);
}
BENCHMARK(BM_EnterAndSave)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0)
            lineCount = 500;
        else if (std::strcmp(argv[i], "--lines") == 0 && i + 1 < argc)
            lineCount = std::atoi(argv[i + 1]);
    }
    return sylvar::bench::RunWindowBenchmarks(argc, argv, [] { theWorld.reset(); });
}
