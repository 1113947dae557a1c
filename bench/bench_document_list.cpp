// The expense list (费用开支总表) over 100,000 documents of three lines each,
// on a real server on loopback, the window shown off screen with every date:
//   BM_OpenFirstPacket  the list's query opened on an idle server: its first
//                       packet of headers
//   BM_StepDown         one step down the list: the lines grid read again for
//                       the new current document

#include "bench/bench_support.h"
#include "bench/gui_bench_main.h"
#include "client/data/app_state.h"
#include "client/data/datamodule.h"
#include "client/documents/cash.h"
#include "client/tools/dbgrid.h"
#include "client/tools/folders.h"
#include "store/sqlite.h"
#include "tests/server/test_server.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {

using namespace sylvar;

constexpr int kDocuments = 100000;
constexpr int kLines = 3;

struct World {
    World() {
        store::Database db(server.context.databasePath, store::Database::Mode::ReadWrite);
        store::inTransaction(db, [&] {
            db.exec(QStringLiteral("INSERT INTO ZH (ID, MC, YHL, QCJE, QMJE) VALUES (1, '现金', 0, 0, 0)"));
            db.exec(QStringLiteral("INSERT INTO SFKFS (ID, MC, ZHID) VALUES (1, '现金', 1)"));
            // Ten expense categories; line h of document i uses category (i + h) % 10 + 1, so i =
            // 1 gives categories 3, 4 and 5.
            for (int c = 1; c <= 10; ++c)
                db.exec(QStringLiteral("INSERT INTO SRZCLB (ID, BH, MC, SRL) VALUES (%1, '%1', '类别%1', 0)").arg(c));
            store::Statement header(db, QStringLiteral("INSERT INTO FYKZZB (ID, DJBH, RQ, JE, SFKFSID, ZHID, JSR, CZY) "
                                                       "VALUES (?, ?, ?, ?, 1, 1, '张三', '系统管理员')"));
            store::Statement line(db, QStringLiteral("INSERT INTO FYKZ (ZBID, HH, RQ, SRZCLBID, ZY, JE) "
                                                     "VALUES (?, ?, ?, ?, '办公用品', ?)"));
            for (int i = 1; i <= kDocuments; ++i) {
                const QString date = bench::listDay(i).toString(QStringLiteral("yyyy-MM-dd"));
                header.bind(1, i);
                header.bind(2, bench::listNumber(QStringLiteral("KZ"), i));
                header.bind(3, date);
                // The header amount is 30 × 3 = 90, the sum of its three lines at 30 each.
                header.bind(4, 30.0 * kLines);
                header.step();
                header.reset();
                for (int h = 1; h <= kLines; ++h) {
                    line.bind(1, i);
                    line.bind(2, h);
                    line.bind(3, date);
                    line.bind(4, (i + h) % 10 + 1);
                    line.bind(5, 30.0);
                    line.step();
                    line.reset();
                }
            }
        });
        // The client signs in only after every row is committed by the single transaction above.
        data = bench::SignedInClient(server.port, folder.path());
        list = std::make_unique<client::TfrmFykzzb>();
        list->show();
        // The click handler is called directly, since setChecked alone does not emit clicked; the
        // list then covers every date.
        list->chkDate->setChecked(false); // every document
        list->chkDateClick();
        // Lets the window handle the open before any benchmark times it.
        QApplication::processEvents();
    }

    // Members are built in this order and destroyed in reverse, so the window and client go before
    // the server and the folder.
    QTemporaryDir folder;
    testing::TestServer server;
    std::unique_ptr<client::TData> data;
    std::unique_ptr<client::TfrmFykzzb> list;
};

// Made on first use by world() and released by the callback main passes to RunWindowBenchmarks.
std::unique_ptr<World> theWorld;

World& world() {
    if (!theWorld)
        theWorld = std::make_unique<World>();
    return *theWorld;
}

void BM_OpenFirstPacket(benchmark::State& state) {
    client::ClientDataSet& headers = *world().list->MainDataSet;
    for (auto _ : state) {
        // The server reads the rest of the previous result after answering;
        // a user opening the list meets an idle server.
        state.PauseTiming();
        // Closing and the one-second wait are untimed, so each open meets a server that has
        // finished the previous result.
        headers.Close();
        QThread::msleep(1000);
        state.ResumeTiming();
        headers.Open();
        QApplication::processEvents();
        benchmark::DoNotOptimize(headers.RecordCount());
    }
    // Records the rows the last open read, the size of its first packet.
    state.counters["rows"] = double(headers.RecordCount());
}
BENCHMARK(BM_OpenFirstPacket)->Unit(benchmark::kMillisecond);

void BM_StepDown(benchmark::State& state) {
    World& w = world();
    client::ClientDataSet& headers = *w.list->MainDataSet;
    client::ClientDataSet& lines = *w.list->DBGrid2->DataSet();
    headers.First();
    for (auto _ : state) {
        // Near the end of the rows read so far, the list goes back to the first document outside
        // the timing, so Next always has a row to move to.
        if (headers.RecNo() >= headers.RecordCount() - 1) {
            state.PauseTiming();
            headers.First();
            state.ResumeTiming();
        }
        headers.Next(); // the lines grid follows
        QApplication::processEvents();
        // Every document has exactly three lines, so any other count means the grid did not follow
        // the current header.
        if (lines.RecordCount() != kLines)
            state.SkipWithError("the lines of the current document were not read");
    }
}
BENCHMARK(BM_StepDown)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return sylvar::bench::RunWindowBenchmarks(argc, argv, [] { theWorld.reset(); });
}
