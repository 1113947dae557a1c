// The goods lookup (选择货品) over the goods of a large company: 3,000 goods in
// 20 categories with stock rows in 5 warehouses, on a real server on
// loopback, the window shown off screen.
//   BM_SearchKeystroke  one keystroke in 品名规格: the filter goes to the server,
//                       the list is read again and its first rows are shown
//   BM_LocateLastCode   the code box given the last code of the list, from a
//                       freshly opened list (every packet is fetched)

#include "client/basic/masterdata/lookups.h"
#include "bench/gui_bench_main.h"
#include "client/data/app_state.h"
#include "client/data/datamodule.h"
#include "client/tools/folders.h"
#include "store/sqlite.h"
#include "tests/server/test_server.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace sylvar;

constexpr int kGoods = 3000;
constexpr int kCategories = 20;
constexpr int kWarehouses = 5;

struct World {
    World() {
        store::Database db(server.context.databasePath, store::Database::Mode::ReadWrite);
        store::inTransaction(db, [&] {
            for (int c = 1; c <= kCategories; ++c)
                db.exec(QStringLiteral("INSERT INTO HPLB (ID, MC) VALUES (%1, '类别%1')").arg(c));
            for (int w = 1; w <= kWarehouses; ++w)
                db.exec(QStringLiteral("INSERT INTO CK (ID, XH, MC) VALUES (%1, %1, '仓库%1')").arg(w));
            db.exec(QStringLiteral("INSERT INTO HPHSFF (ID, MC, LB) VALUES (1, '库存商品', 1)"));
            store::Statement good(db, QStringLiteral("INSERT INTO HP (ID, BH, PM, DW, HPLBID, HPHSFFID, HPSXID, ZT, ITMP) "
                                                     "VALUES (?, ?, ?, '个', ?, 1, 1, 0, 0)"));
            store::Statement stock(db, QStringLiteral("INSERT INTO HPKC (CKID, HPID, QCS, JCS) VALUES (?, ?, 0, ?)"));
            const QStringList words = {QStringLiteral("螺丝"), QStringLiteral("扳手"), QStringLiteral("胶水"),
                                       QStringLiteral("插头"), QStringLiteral("灯泡"), QStringLiteral("电线")};
            for (int i = 1; i <= kGoods; ++i) {
                good.bind(1, i);
                good.bind(2, QStringLiteral("HP%1").arg(i, 5, 10, QChar(u'0')));
                good.bind(3, QStringLiteral("%1 %2号").arg(words[i % words.size()]).arg(i));
                good.bind(4, i % kCategories + 1);
                good.step();
                good.reset();
                for (int w = 1; w <= kWarehouses; ++w) {
                    stock.bind(1, w);
                    stock.bind(2, i);
                    stock.bind(3, double((i * w) % 50));
                    stock.step();
                    stock.reset();
                }
            }
        });
        data = bench::SignedInClient(server.port, folder.path());
        help = std::make_unique<client::masterdata::TfrmHpHelp>();
        help->show();
        QApplication::processEvents();
    }

    QTemporaryDir folder;
    testing::TestServer server;
    std::unique_ptr<client::TData> data;
    std::unique_ptr<client::masterdata::TfrmHpHelp> help;
};

// Made on first use and gone before the application object.
std::unique_ptr<World> theWorld;

World& world() {
    if (!theWorld)
        theWorld = std::make_unique<World>();
    return *theWorld;
}

void BM_SearchKeystroke(benchmark::State& state) {
    World& w = world();
    // Two texts in turn, so every keystroke sends a new filter.
    const QString texts[] = {QStringLiteral("螺丝 1"), QStringLiteral("螺丝 2")};
    int n = 0;
    for (auto _ : state) {
        w.help->Edit2->setText(texts[n++ % 2]);
        QApplication::processEvents(); // the grid shows the first rows
        benchmark::DoNotOptimize(w.help->LookupDataSet->RecordCount());
    }
    w.help->Edit2->clear();
    state.counters["rows_shown"] = double(w.help->LookupDataSet->RecordCount());
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_LocateLastCode(benchmark::State& state) {
    World& w = world();
    client::ClientDataSet& ds = *w.help->LookupDataSet;
    const QString last = QStringLiteral("HP%1").arg(kGoods, 5, 10, QChar(u'0'));
    for (auto _ : state) {
        state.PauseTiming();
        w.help->Edit1->clear();
        ds.Close();
        ds.Open(); // the first packet only, as the lookup shows it
        QApplication::processEvents();
        state.ResumeTiming();
        w.help->Edit1->setText(last);
        QApplication::processEvents();
        if (ds[QStringLiteral("BH")].toString() != last)
            state.SkipWithError("the last code was not located");
    }
}
BENCHMARK(BM_LocateLastCode)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return sylvar::bench::RunWindowBenchmarks(argc, argv, [] { theWorld.reset(); });
}
