#pragma once
// What the window benchmarks share besides their main:
//  - their world: a server on a fresh database in a temporary folder, the
//    benchmark's rows written straight into the file, then the client's data
//    module signed in over it, a connection of the benchmark's own beside it
//    and the message boxes scripted (a question the round did not answer
//    fails it instead of waiting for a user);
//  - a document window opened on a new document, its header typed, a saved
//    document deleted through the server as its list deletes it;
//  - rounds: the first one apart (it also warms the heap and the server's
//    statements), then a fixed number, each figure reported as the median of
//    the rounds; a round that goes wrong fails the program, so that its smoke
//    test fails too;
//  - the twins: --side purchase|sales|both picks the sides a benchmark of
//    both runs, each side a benchmark of its own named after it.

#include "bench/bench_support.h"
#include "bench/gui_bench_main.h"
#include "client/data/app_state.h"
#include "client/data/datamodule.h"
#include "client/data/messages.h"
#include "client/documents/comdj.h"
#include "store/documents.h"
#include "store/sqlite.h"
#include "tests/server/test_server.h"
#include "wire/connection.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sylvar::bench {

// A benchmark's world derives from this one: it writes its rows, then signs in.
class WindowWorld {
public:
    WindowWorld() = default;
    WindowWorld(const WindowWorld&) = delete;
    WindowWorld& operator=(const WindowWorld&) = delete;

    // The benchmark's rows, in one transaction, before anyone signs in.
    void write(const std::function<void(store::Database&)>& rows) {
        store::Database db(server.context.databasePath, store::Database::Mode::ReadWrite);
        store::inTransaction(db, [&] { rows(db); });
    }

    // The data module signed in as the administrator, and the benchmark's own connection.
    void signIn() {
        data = SignedInClient(server.port, folder.path());
        client::CurrentUser.Name = QStringLiteral("管理员");
        raw = server.connect();
    }

    QList<wire::Row> rows(const QString& sql) { return queryRows(*raw, sql); }

    double scalar(const QString& sql) {
        const QList<wire::Row> found = rows(sql);
        return found.isEmpty() || found.first().isEmpty() ? 0 : found.first().first().toDouble();
    }

    // The lines, then the header, in one request, the posting undone.
    void remove(const store::DocumentKind& kind, qint64 id) {
        wire::Batch lines{kind.lineProvider, removals(QStringLiteral("ZBID"), kind.lineTable, id)};
        wire::Batch header{kind.headerProvider, removals(QStringLiteral("ID"), kind.headerTable, id)};
        const wire::ApplyResult r = raw->call(wire::ApplyRequest{{lines, header}, 0});
        if (r.errorCount > 0)
            throw std::runtime_error(kind.title.toStdString() +
                                     " was not deleted: " + r.errors.first().message.toStdString());
    }

    QString lastMessage() const { return messages.shown.isEmpty() ? QString() : messages.shown.last().text; }

    client::ScopedScriptedMessages messages;
    QTemporaryDir folder;
    testing::TestServer server;
    std::unique_ptr<client::TData> data;
    std::unique_ptr<wire::Connection> raw;

private:
    QList<wire::RowChange> removals(const QString& key, const QString& table, qint64 id) {
        wire::OpenRequest r;
        r.provider = QStringLiteral("pTmp");
        r.sql = QStringLiteral("select * from %1 where %2 = %3").arg(table, key).arg(id);
        r.packetSize = wire::kAllRows;
        const wire::OpenResult found = raw->call(r);
        QList<wire::RowChange> changes;
        for (const wire::Row& row : found.rows) {
            QVariantMap old;
            for (qsizetype i = 0; i < found.columns.size() && i < row.size(); ++i)
                old.insert(found.columns[i].name, row[i]);
            changes.append(wire::RowChange{wire::RowKind::Delete, old, {}});
        }
        return changes;
    }
};

// One row through a prepared insert, its values bound in order.
inline void Insert(store::Statement& insert, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        insert.bind(i + 1, values[i]);
    insert.step();
    insert.reset();
}

// The partner of a side, ID 1, owing `owed`: a supplier, or a customer in a
// region with no credit limit (a credit delivery asks nothing).
inline QString PartnerCode(store::Party party) {
    return party == store::Party::Customer ? QStringLiteral("K01") : QStringLiteral("G01");
}

inline void AddPartner(store::Database& db, store::Party party, double owed) {
    const bool customer = party == store::Party::Customer;
    if (customer)
        db.exec(QStringLiteral("INSERT INTO DQ (ID, MC) VALUES (1, '华东')"));
    store::Statement partner(
        db, customer ? QStringLiteral("INSERT INTO KH (ID, BH, MC, DQID, QCJE, YXJE, QMJE, XYED, ZT) "
                                      "VALUES (1, ?, '东方贸易', 1, 0, 0, ?, 0, 0)")
                     : QStringLiteral("INSERT INTO GYS (ID, BH, MC, QCJE, YXJE, QMJE, ZT) "
                                      "VALUES (1, ?, '华联五金', 0, 0, ?, 0)"));
    Insert(partner, {PartnerCode(party), owed});
}

// The header dataset on its provider's own query (the kind's documents, none
// between rounds), as the list leaves it for a new document.
inline void OpenHeaders(const store::DocumentKind& kind) {
    client::ClientDataSet& zb = client::TData::Instance().DataSet(kind.headerDataSet());
    zb.Close();
    zb.CommandText.clear();
    zb.Open();
}

// The window on a new document, shown, its first events run.
inline void ShowNew(client::TfrmComDj& w) {
    w.OpenMode = QStringLiteral("A");
    w.show();
    QApplication::processEvents();
}

// A header field set as if typed into its box.
inline void SetHeader(client::TfrmComDj& w, const QString& field, const QVariant& value) {
    if (w.ZbDataSet().State() == client::DataSetState::Browse)
        w.ZbDataSet().Edit();
    w.ZbDataSet().FieldByName(field).SetValue(value);
}

// ---- Rounds ------------------------------------------------------------------------------

// What one round measured, by the names its benchmark reports them under ("pick_s").
using Figures = std::map<std::string, double>;

// One round: its figures filled in; empty, or what went wrong. Its checks
// and the undoing that makes the next round start alike are its own.
using Round = std::function<QString(Figures&)>;

struct Report {
    std::vector<std::string> timed; // the benchmark's time: the sum of these figures
    std::vector<std::string> cold;  // of the first round, reported again as cold_…
    Figures fixed;                  // the sizes
};

inline bool& Failed() {
    static bool failed = false;
    return failed;
}

inline double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline void RunRounds(benchmark::State& state, const Round& round, const Report& report) {
    const auto fail = [&state](const QString& why) {
        Failed() = true;
        state.SkipWithError(why.toUtf8().constData());
    };
    try {
        Figures cold;
        if (const QString wrong = round(cold); !wrong.isEmpty())
            return fail(wrong);
        std::map<std::string, std::vector<double>> all;
        for (auto _ : state) {
            Figures f;
            if (const QString wrong = round(f); !wrong.isEmpty())
                return fail(wrong);
            double timed = 0;
            for (const std::string& name : report.timed)
                timed += f.at(name);
            state.SetIterationTime(timed);
            for (const auto& [name, value] : f)
                all[name].push_back(value);
        }
        for (const auto& [name, values] : all)
            state.counters[name] = Median(values);
        for (const std::string& name : report.cold)
            state.counters["cold_" + name] = cold.at(name);
        for (const auto& [name, value] : report.fixed)
            state.counters[name] = value;
    } catch (const std::exception& e) {
        fail(QString::fromStdString(e.what()));
    }
}

// A benchmark of a fixed number of rounds, so that its medians are of a known count.
inline void RegisterRounds(const std::string& name, int rounds, std::function<void(benchmark::State&)> run) {
    benchmark::RegisterBenchmark(name.c_str(), std::move(run))
        ->Iterations(std::max(1, rounds))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

// The world of the benchmark, made by its first round and let go before the
// application (windows, the data module and the server end first).
template <typename World> std::unique_ptr<World>& WorldSlot() {
    static std::unique_ptr<World> world;
    return world;
}

template <typename World> World& TheWorld() {
    std::unique_ptr<World>& world = WorldSlot<World>();
    if (!world)
        world = std::make_unique<World>();
    return *world;
}

template <typename World> int RunRoundBenchmarks(int argc, char** argv) {
    const int result = RunWindowBenchmarks(argc, argv, [] { WorldSlot<World>().reset(); });
    return Failed() ? 1 : result;
}

// ---- The twins -----------------------------------------------------------------------------

// For each row of a side table (each with its `name`, "purchase" or "sales")
// that --side picks, a benchmark `name/side` whose rounds are the world's
// round of that side; then the benchmarks run. Another word ends the program.
template <typename World, typename Side, size_t N>
int RunSides(int argc, char** argv, const Arguments& args, const std::string& name, const Side (&sides)[N],
             int rounds, const Report& report) {
    const QString chosen = args.value("--side", QStringLiteral("both"));
    int registered = 0;
    for (const Side& side : sides) {
        if (chosen != QLatin1String("both") && chosen != QLatin1String(side.name))
            continue;
        const Side* s = &side;
        RegisterRounds(name + "/" + s->name, rounds, [s, report](benchmark::State& state) {
            RunRounds(
                state, [s](Figures& f) { return TheWorld<World>().round(*s, f); }, report);
        });
        ++registered;
    }
    if (registered == 0) {
        std::fprintf(stderr, "--side takes purchase, sales or both, not %s\n",
                     chosen.toLocal8Bit().constData());
        return 2;
    }
    return RunRoundBenchmarks<World>(argc, argv);
}

} // namespace sylvar::bench
