// 查找 and 全部 in the purchase receipt list (TfrmCgshzb, 采购收货单总表) over
// 100,000 receipts of three lines each, every date listed; a real server on
// loopback, the window shown off screen:
//   BM_Search  each round, on an idle server:
//     search_s  查找 (aSearch triggered) until the first rows show: the query
//               window shown and answered (供应商名称 包含 the name of the one
//               supplier of 10 receipts), the filter to the server, the list
//               read again (the previous result let go on the server, then
//               every header read and filtered), the first receipt's lines
//               read, the events run and the grid painted; the figure the aim
//               (0.5 s) is set for
//     window_s  of search_s, the query window shown, its row set and 确定
//     server_s  the same filter and open request alone, on a connection of
//               the benchmark's own: the server's reading and filtering and
//               the round trip, without the list
//     all_s     全部 (aAll) until the first rows show: the filter lifted, the
//               list read again from its first packet, the first receipt's
//               lines, the events run and the grid painted
//   The search's rows are checked to be the supplier's 10 receipts, and the
//   list after 全部 to be unfiltered again; neither is timed.
//
// --receipts N (100,000, at least 20), --rounds N (5); --smoke: 200 receipts, 2 rounds.

#include "bench/gui_bench_support.h"
#include "client/documents/trade.h"
#include "client/tools/dbgrid.h"
#include "client/tools/filter.h"
#include "store/documents.h"
#include "store/sqlite.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

using namespace sylvar;

int receiptCount = 100000;
constexpr int kLines = 3;
constexpr int kSuppliers = 99; // besides the one searched for
constexpr int kGoods = 1000;
constexpr int kFound = 10;
const char* const kSought = "东方";
const char* const kSoughtName = "东方商行";

// The 10 receipts of the supplier searched for, spread over the list.
bool sought(int receipt) {
    const int step = receiptCount / kFound;
    return receipt % step == step / 2 && receipt / step < kFound;
}

// Counts the paints of a widget, so a round knows the grid showed its rows.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The list with its query window answered at once, instead of waiting
// modally for a user: the supplier's name row given 包含 and the text, then 确定.
class List : public client::TfrmCgshzb {
public:
    double window = 0;
    bool offered = false; // the window offered the supplier's name

protected:
    int ExecQueryWindow(client::TfrmFilter& w) override {
        QElapsedTimer t;
        t.start();
        w.show();
        const int row = w.RowOf(QStringLiteral("供应商名称"));
        offered = row >= 0;
        if (!offered) {
            w.reject();
            return w.result();
        }
        w.SetRow(row, QStringLiteral("包含"), QString::fromUtf8(kSought));
        w.btnOkClick();
        window = bench::seconds(t);
        return w.result();
    }
};

// A warehouse, the suppliers, the goods, then the receipts of three lines each
// as a long list's documents (bench::listDay), credit purchases.
struct World : bench::WindowWorld {
    World() {
        write([](store::Database& db) {
            db.exec(QStringLiteral("INSERT INTO CK (ID, XH, MC) VALUES (1, 1, '总仓')"));
            store::Statement supplier(db, QStringLiteral("INSERT INTO GYS (ID, BH, MC, QCJE, YXJE, QMJE, ZT) "
                                                         "VALUES (?, ?, ?, 0, 0, 0, 0)"));
            for (int s = 1; s <= kSuppliers; ++s)
                bench::Insert(supplier, {s, QStringLiteral("G%1").arg(s, 3, 10, QChar(u'0')),
                                         QStringLiteral("宁波华兴纸业%1分公司").arg(s)});
            bench::Insert(supplier, {kSuppliers + 1, QStringLiteral("G%1").arg(kSuppliers + 1),
                                     QString::fromUtf8(kSoughtName)});
            store::Statement good(
                db,
                QStringLiteral("INSERT INTO HP (ID, BH, PM, DW, JJ, JQJ) VALUES (?, ?, ?, '包', 20, 20)"));
            for (int g = 1; g <= kGoods; ++g)
                bench::Insert(good, {g, QStringLiteral("%1").arg(g, 6, 10, QChar(u'0')),
                                     QStringLiteral("复印纸A4 70g/500张 %1").arg(g)});
            const QString prefix = bench::receiptKind().prefix;
            store::Statement header(
                db, QStringLiteral(
                        "INSERT INTO CGSHZB (ID, DJBH, RQ, GYSID, CKID, CGLX, FPLX, SFKFSID, ZHID, "
                        "FKQX, JE, YFJE, CZY) VALUES (?, ?, ?, ?, 1, 2, 1, 0, 0, 30, ?, 0, '管理员')"));
            store::Statement line(
                db, QStringLiteral("INSERT INTO CGSH (ZBID, HH, RQ, CKID, HPID, SL, DJ, NSL, DDID) "
                                   "VALUES (?, ?, ?, 1, ?, ?, 18.5, 100, 0)"));
            for (int i = 1; i <= receiptCount; ++i) {
                const QString date = bench::listDay(i).toString(Qt::ISODate);
                double total = 0;
                for (int h = 1; h <= kLines; ++h) {
                    const int quantity = 10 + (i + h) % 40;
                    bench::Insert(line, {i, h, date, 1 + (i * 7 + h) % kGoods, quantity});
                    total += quantity * 18.5;
                }
                bench::Insert(header, {i, bench::listNumber(prefix, i), date,
                                       sought(i) ? kSuppliers + 1 : 1 + i % kSuppliers, total});
            }
        });
        signIn();
        list = std::make_unique<List>();
        list->show();
        list->chkDate->setChecked(false); // every date
        list->chkDateClick();
        list->DBGrid1->viewport()->installEventFilter(&painted);
        QApplication::processEvents();
    }

    // On an idle server (a user takes seconds over the query window; the
    // rest of 全部's rows are read by then): 查找, the same request alone, 全部.
    QString round(bench::Figures& f) {
        client::ClientDataSet& headers = *list->MainDataSet;
        QThread::msleep(1000);
        if (const QString wrong = show([this] { list->aSearch->trigger(); }, f["search_s"]); !wrong.isEmpty())
            return QStringLiteral("查找: ") + wrong;
        if (!list->offered)
            return QStringLiteral("the query window offered no 供应商名称");
        if (!lastMessage().isEmpty())
            return QStringLiteral("查找 refused: ") + lastMessage();
        if (headers.RecordCount() != kFound)
            return QStringLiteral("查找 found %1 receipts").arg(headers.RecordCount());
        for (int row = 0; row < headers.RecordCount(); ++row)
            if (headers.ValueAt(row, headers.FieldByName(QStringLiteral("aGYSMC")).Index()).toString() !=
                QString::fromUtf8(kSoughtName))
                return QStringLiteral("查找 found another supplier's receipt");
        f["window_s"] = list->window;
        f["server_s"] = serverAlone(client::QueryWindow().FilterText);

        if (const QString wrong = show([this] { list->aAll->trigger(); }, f["all_s"]); !wrong.isEmpty())
            return QStringLiteral("全部: ") + wrong;
        if (headers.RecordCount() != std::min(receiptCount, headers.PacketRecords))
            return QStringLiteral("全部 shows %1 receipts").arg(headers.RecordCount());
        return {};
    }

    // An action triggered until its first rows show: the events run, the
    // grid painted, the first receipt's lines read.
    QString show(const std::function<void()>& trigger, double& time) {
        const int before = painted.paints;
        QElapsedTimer t;
        t.start();
        trigger();
        QApplication::processEvents();
        time = bench::seconds(t);
        if (painted.paints == before)
            return QStringLiteral("the grid was not painted");
        if (list->DBGrid2->DataSet()->RecordCount() != kLines)
            return QStringLiteral("the first receipt's lines were not read");
        return {};
    }

    // The list's filter and query on the benchmark's own connection.
    double serverAlone(const QString& filter) {
        const client::ClientDataSet& headers = *list->MainDataSet;
        const QString scope = QStringLiteral("bench");
        raw->call(wire::SetFilterRequest{wire::Service::Datas, headers.ProviderName.mid(1), filter, scope});
        wire::OpenRequest r;
        r.provider = headers.ProviderName;
        r.sql = headers.CommandText;
        r.params = headers.Params;
        r.packetSize = headers.PacketRecords;
        r.scope = scope;
        QElapsedTimer t;
        t.start();
        const wire::OpenResult found = raw->call(r);
        const double time = bench::seconds(t);
        if (found.rows.size() != kFound)
            throw std::runtime_error("the request alone found another count of receipts");
        return time;
    }

    PaintCounter painted;
    std::unique_ptr<List> list; // made once signed in, let go before the data module
};

} // namespace

int main(int argc, char** argv) {
    const sylvar::bench::Arguments args(argc, argv);
    receiptCount = std::max(20, args.count("--receipts", 100000, 200));
    sylvar::bench::RegisterRounds("BM_Search", args.count("--rounds", 5, 2), [](benchmark::State& state) {
        sylvar::bench::RunRounds(
            state, [](sylvar::bench::Figures& f) { return sylvar::bench::TheWorld<World>().round(f); },
            {{"search_s"}, {"search_s", "all_s"}, {{"receipts", receiptCount}}});
    });
    return sylvar::bench::RunRoundBenchmarks<World>(argc, argv);
}
