// Opening a large document list: a purchase receipt list of 100,000 headers
// read by the client dataset from a real server on loopback. Measures the time
// to the first packet (what the user waits for before the list shows), the
// time to all rows (packet by packet as a grid scrolls, and in one request),
// and the memory the client's rows take.

#include "client/data/datamodule.h"
#include "store/sqlite.h"
#include "tests/server/test_server.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <malloc.h>

#include <memory>

namespace {

using namespace sylvar;

constexpr int kRows = 100000;

// Bytes allocated by the process; the server's share is freed once its
// cursor has sent the last packet.
double allocatedBytes() {
    return double(mallinfo2().uordblks);
}

struct World {
    World() {
        store::Database db(server.context.databasePath, store::Database::Mode::ReadWrite);
        store::inTransaction(db, [&] {
            db.exec(QStringLiteral("INSERT INTO GYS (ID, BH, MC) VALUES (1, 'S001', '华东五金')"));
            db.exec(QStringLiteral("INSERT INTO CK (ID, XH, MC) VALUES (1, 1, '总仓')"));
            db.exec(QStringLiteral("INSERT INTO SFKFS (ID, MC, ZHID) VALUES (1, '现金', 1)"));
            db.exec(QStringLiteral("INSERT INTO ZH (ID, MC, YHL, QCJE, QMJE) VALUES (1, '现金', 0, 0, 0)"));
            store::Statement insert(db, QStringLiteral(
                "INSERT INTO CGSHZB (ID, DJBH, RQ, JE, BZ, CZY, GYSID, CKID, CGLX, SFKFSID, ZHID, PH, FKQX, FPLX, "
                "YWY, YFJE) VALUES (?, ?, ?, ?, '', '系统管理员', 1, 1, ?, 1, 1, '', 30, 1, '张三', 0)"));
            const QDate first(2025, 1, 1);
            for (int i = 1; i <= kRows; ++i) {
                const QDate day = first.addDays(i / 300);
                insert.bind(1, i);
                insert.bind(2, QStringLiteral("CS%1%2").arg(day.toString(QStringLiteral("yyMMdd"))).arg(i % 300 + 1, 4, 10,
                                                                                                       QChar(u'0')));
                insert.bind(3, day.toString(QStringLiteral("yyyy-MM-dd")));
                insert.bind(4, 100.0 + (i % 997) * 1.25);
                insert.bind(5, i % 2 + 1);
                insert.step();
                insert.reset();
            }
        });
        client::DataModuleOptions options;
        options.address = {QStringLiteral("127.0.0.1"), server.port};
        options.startServer = [](const client::ServerAddress&) { return false; };
        data = std::make_unique<client::TData>(options);
        data->SignIn(QStringLiteral("SYS"), QString(), QStringLiteral("bench"));
        // The lookups the list opens first are opened once, as in a running client.
        list().Open();
        list().Close();
    }
    client::ClientDataSet& list() { return data->DataSet(QStringLiteral("Cgshzb")); }

    testing::TestServer server;
    std::unique_ptr<client::TData> data;
};

World& world() {
    static World w;
    return w;
}

// The list window opens its dataset: one packet of 50 rows.
void BM_OpenFirstPacket(benchmark::State& state) {
    client::ClientDataSet& ds = world().list();
    for (auto _ : state) {
        ds.Open();
        benchmark::DoNotOptimize(ds.RecordCount());
        state.PauseTiming();
        ds.Close();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(ds.PacketRecords);
}
BENCHMARK(BM_OpenFirstPacket)->Unit(benchmark::kMillisecond)->Iterations(5);

// Scrolling to the end: every further packet of 50 fetched in turn.
void BM_AllRowsInPackets(benchmark::State& state) {
    client::ClientDataSet& ds = world().list();
    double bytes = 0;
    for (auto _ : state) {
        const double before = allocatedBytes();
        ds.Open();
        while (ds.HasMoreRows())
            ds.FetchPacket();
        benchmark::DoNotOptimize(ds.RecordCount());
        state.PauseTiming();
        bytes = allocatedBytes() - before;
        if (ds.RecordCount() != kRows)
            state.SkipWithError("not every row arrived");
        ds.Close();
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
    state.counters["client_MiB"] = bytes / (1024.0 * 1024.0);
    state.counters["bytes_per_row"] = bytes / kRows;
}
BENCHMARK(BM_AllRowsInPackets)->Unit(benchmark::kMillisecond)->Iterations(2);

// Going to the last row: the first packet, then the rest in one request.
void BM_AllRowsAtOnce(benchmark::State& state) {
    client::ClientDataSet& ds = world().list();
    double bytes = 0;
    for (auto _ : state) {
        const double before = allocatedBytes();
        ds.Open();
        ds.Last();
        benchmark::DoNotOptimize(ds.RecordCount());
        state.PauseTiming();
        bytes = allocatedBytes() - before;
        ds.Close();
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
    state.counters["client_MiB"] = bytes / (1024.0 * 1024.0);
}
BENCHMARK(BM_AllRowsAtOnce)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    world();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
