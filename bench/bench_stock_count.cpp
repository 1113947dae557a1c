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
//   The figures are medians of the rounds.
//
// --lines N (50,000), --rounds N (1); --smoke: 500 lines, 1 round.

#include "bench/gui_bench_support.h"
#include "client/data/stock_documents.h"
#include "client/documents/stock.h"
#include "common/values.h"
#include "store/documents.h"
#include "store/sqlite.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <ctime>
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

// The CPU time of the calling thread: the client's, not the server's.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct World : bench::WindowWorld {
    World() {
        write([](store::Database& db) {
            db.exec(QStringLiteral("INSERT INTO CK (ID, XH, MC) VALUES (1, 1, '总仓')"));
            store::Statement good(
                db, QStringLiteral("INSERT INTO HP (ID, BH, PM, DW, HPLBID, HPHSFFID, HPSXID, JJ, JQJ, ZT, "
                                   "ITMP) VALUES (?, ?, ?, '包', 0, 0, 1, ?, ?, 0, 0)"));
            store::Statement stock(
                db, QStringLiteral("INSERT INTO HPKC (CKID, HPID, QCS, JCS) VALUES (1, ?, 100, 100)"));
            for (int i = 1; i <= lineCount; ++i) {
                bench::Insert(good, {i, code(i), name(i), cost(i), cost(i)});
                bench::Insert(stock, {i});
            }
        });
        signIn();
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
        return bench::seconds(t);
    }

    // The count entered in the window and saved; its header's ID.
    qint64 enterAndSave(bench::Figures& f) {
        client::ClientDataSet& zb = client::TData::Instance().DataSet(QStringLiteral("Kcpdzb"));
        zb.Close();
        zb.CommandText = QStringLiteral("select * from KCPDZB where 1 = 0");
        CountWindow w;
        bench::ShowNew(w);
        f["fill_s"] = fill(w.MxDataSet());

        QElapsedTimer t;
        t.start();
        const double cpu = threadSeconds();
        if (!w.aSaveExecute())
            throw std::runtime_error("the count was not saved: " + lastMessage().toStdString());
        QApplication::processEvents();
        f["save_cpu_s"] = threadSeconds() - cpu;
        f["save_s"] = bench::seconds(t);
        f["totals_s"] = w.totals;
        const qint64 id = w.DocumentId();
        w.close();
        return id;
    }

    // The same lines into the same dataset with no window over it.
    void fillBare(bench::Figures& f) {
        client::ClientDataSet& mx = client::TData::Instance().DataSet(QStringLiteral("Kcpd"));
        mx.Close();
        mx.CommandText = client::StockLinesQuery(QStringLiteral("KCPD"), 0);
        mx.Open();
        f["bare_s"] = fill(mx);
        mx.CancelUpdates();
        mx.Close();
    }

    // The same count as one apply request of its own, as bench_big_document sends it.
    void applyRaw(bench::Figures& f) {
        const QDate day = QDate::currentDate();
        const bench::NewDocument count =
            bench::newDocument(*raw, *store::findDocumentKind(QStringLiteral("KCPDZB")), day);
        wire::Batch lines{QStringLiteral("pKcpd"), {}};
        double total = 0;
        for (int i = 1; i <= lineCount; ++i) {
            total += RoundValue(difference(i) * cost(i), 2);
            lines.rows.append(bench::insert({{QStringLiteral("ZBID"), count.id},
                                             {QStringLiteral("HH"), i},
                                             {QStringLiteral("RQ"), day},
                                             {QStringLiteral("CKID"), 1},
                                             {QStringLiteral("HPID"), i},
                                             {QStringLiteral("SL"), difference(i)},
                                             {QStringLiteral("DJ"), cost(i)}}));
        }
        const wire::Batch head{QStringLiteral("pKcpdzb"),
                               {bench::insert({{QStringLiteral("ID"), count.id},
                                               {QStringLiteral("DJBH"), count.number},
                                               {QStringLiteral("RQ"), day},
                                               {QStringLiteral("CKID"), 1},
                                               {QStringLiteral("JE"), RoundValue(total, 2)},
                                               {QStringLiteral("CZY"), QStringLiteral("管理员")}})}};
        QElapsedTimer t;
        t.start();
        const double cpu = threadSeconds();
        const wire::ApplyResult r = raw->call(wire::ApplyRequest{{head, lines}, 0});
        f["apply_cpu_s"] = threadSeconds() - cpu;
        f["apply_s"] = bench::seconds(t);
        if (r.errorCount > 0)
            throw std::runtime_error("the raw count was refused: " + r.errors.first().message.toStdString());
    }

    // What the window saved: the header, every line, the header's total the
    // sum of the lines' rounded amounts.
    QString check(qint64 id) {
        if (id == 0)
            return QStringLiteral("the header has no ID");
        const QList<wire::Row> header = rows(QStringLiteral("select JE from KCPDZB where ID = %1").arg(id));
        if (header.size() != 1)
            return QStringLiteral("the header was not saved");
        const QList<wire::Row> lines = rows(QStringLiteral("select SL, DJ from KCPD where ZBID = %1").arg(id));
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
};

// One count entered and saved, checked, then the same rows as one request
// alone and into the bare dataset, and the shares worked out of them.
QString round(bench::Figures& f) {
    World& w = bench::TheWorld<World>();
    const qint64 id = w.enterAndSave(f);
    if (QString wrong = w.check(id); !wrong.isEmpty())
        return wrong;
    w.applyRaw(f);
    w.fillBare(f);
    f["share_s"] = f["fill_s"] + f["save_s"] - f["apply_s"];
    // What the window adds to the dataset and the request: its reactions and
    // totals, its grid and boxes, the line preparation and numbering, the
    // request built from the lines, the answer merged, the lines read back.
    f["window_s"] = f["fill_s"] - f["bare_s"] + f["save_cpu_s"] - f["apply_cpu_s"];
    // Of that, the window's own work on the document: its totals, and what its
    // save does besides the request's own encoding and sending.
    f["document_s"] = f["totals_s"] + f["save_cpu_s"] - f["apply_cpu_s"];
    return {};
}

// The process's first long document also grows its heap by some hundred
// megabytes, page by page; that round is reported apart (cold_window_s) and
// the timed rounds show the window's steady work.
void BM_EnterAndSave(benchmark::State& state) {
    bench::RunRounds(state, round,
                     {{"fill_s", "save_s"}, {"window_s", "document_s"}, {{"lines", lineCount}}});
}

} // namespace

int main(int argc, char** argv) {
    const sylvar::bench::Arguments args(argc, argv);
    lineCount = args.count("--lines", 50000, 500);
    sylvar::bench::RegisterRounds("BM_EnterAndSave", args.count("--rounds", 1, 1), BM_EnterAndSave);
    return sylvar::bench::RunRoundBenchmarks<World>(argc, argv);
}
