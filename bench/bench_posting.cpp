// Posting speed: purchase receipts of one header and ten lines saved end to
// end through the protocol, exactly as the document window saves them,
// against the same row writes and posting statements run by the server's
// apply engine in this process on the same kind of database file (WAL,
// synchronous=FULL). Prints documents per second for both and their ratio,
// and the rate of a clerk whose group holds 采购收货 against the
// administrator's: every request of a clerk is checked against its rights.

#include "bench/bench_support.h"

#include "server/apply.h"
#include "server/posting/rules.h"
#include "server/sql/sqlite_engine.h"
#include "store/schema.h"

#include <QTemporaryDir>

#include <algorithm>

using namespace sylvar;
using namespace sylvar::bench;

namespace {

constexpr int kLines = 10;
constexpr int kGoods = 1000;
// The server's own path to the database, for the direct side: the same
// rules, the same statements, a connection prepared as a session's is.
class Direct {
public:
    explicit Direct(const QString& path) : db_(store::openDatabase(path)), exec_(db_, log_) {
        sql::prepareConnection(db_.handle(), sql::ConnectionAccess::ReadWrite);
        server::registerPostingRules(rules_);
    }
    void save(int document) {
        const QDate day = receiptDay(document);
        serial_ = document % 1000 == 0 ? 1 : serial_ + 1;
        const QString number = QStringLiteral("CS") + day.toString(QStringLiteral("yyMMdd")) +
                               QStringLiteral("%1").arg(serial_, 4, 10, QChar(u'0'));
        QList<server::ApplyBatch> batches;
        for (const wire::Batch& b : receiptBatches(document + 1, number, day, kLines, kGoods, document)) {
            server::ApplyBatch batch{server::findProvider(server::Service::Main, b.provider), {}};
            for (const wire::RowChange& row : b.rows)
                batch.rows.append(server::RowChange{server::ChangeKind::Insert, {}, row.newValues});
            batches.append(batch);
        }
        if (!server::applyBatches(exec_, batches, 0, rules_).committed)
            throw std::runtime_error("a receipt was refused");
    }

private:
    store::Database db_;
    server::CommandLog log_;
    server::Executor exec_;
    server::PostingRules rules_;
    int serial_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Arguments args(argc, argv);
    const int documents = args.smoke() ? 20 : args.value("--documents", QStringLiteral("2000")).toInt();
    say(machine());
    say(QStringLiteral("posting: purchase receipts of 1 header and %1 lines, %2 documents each way").arg(kLines).arg(documents));
    QTemporaryDir dir;
    const QString directPath = dir.filePath(QStringLiteral("direct.db"));
    {
        LocalServer setup(directPath);
        postingMasterData(*setup.connect(), kGoods);
    }
    Direct direct(directPath);
    LocalServer server(dir.filePath(QStringLiteral("e2e.db")));
    auto c = server.connect();
    postingMasterData(*c, kGoods);
    LocalServer clerkServer(dir.filePath(QStringLiteral("clerk.db")));
    {
        auto admin = clerkServer.connect();
        postingMasterData(*admin, kGoods);
        applyOrThrow(*admin, {{QStringLiteral("pAppUserGroup"), {insert({{QStringLiteral("gName"), QStringLiteral("采购")}})}}});
        applyOrThrow(*admin, {{QStringLiteral("pAppUser"),
                               {insert({{QStringLiteral("ID"), 2}, {QStringLiteral("uCode"), QStringLiteral("CG")},
                                        {QStringLiteral("uName"), QStringLiteral("采购员")},
                                        {QStringLiteral("gName"), QStringLiteral("采购")}})}}});
        // The clerk's group as a rights editor leaves it: its commands, and
        // actions withheld in windows other than the one it saves with.
        for (const char* command : {"mnuCgsh", "mnuCgdd", "mnuCgfk", "mnuCgth", "mnuGys", "mnuHp"})
            admin->call(wire::RightsRequest{QStringLiteral("采购"), wire::RightsKind::Grant, QString::fromLatin1(command), {}, {}, {}});
        admin->call(wire::RightsRequest{QStringLiteral("采购"), wire::RightsKind::Withhold, QStringLiteral("mnuCgsh"),
                                        QStringLiteral("frmCgshzb"), QStringLiteral("aDel"), {}});
    }
    auto clerk = clerkServer.connect(QStringLiteral("CG"));

    // The two sides take turns in rounds, so that both meet the same disk:
    // the time of a synchronous commit drifts on a shared machine.
    const int rounds = std::max(1, documents / 250);
    const int each = documents / rounds;
    SaveTimes times;
    SaveTimes clerkTimes;
    double endToEndSeconds = 0;
    double clerkSeconds = 0;
    double directSeconds = 0;
    const auto saveAll = [&](wire::Connection& who, int round, SaveTimes& into) {
        QElapsedTimer t;
        t.start();
        for (int i = round * each; i < (round + 1) * each; ++i) {
            const QString refused = saveReceipt(who, receiptDay(i), kLines, kGoods, i, &into);
            if (!refused.isEmpty())
                throw std::runtime_error("a receipt was refused: " + refused.toStdString());
        }
        return seconds(t);
    };
    for (int round = 0; round < rounds; ++round) {
        // The two users swap places each round, so neither always goes first.
        if (round % 2 == 0) {
            endToEndSeconds += saveAll(*c, round, times);
            clerkSeconds += saveAll(*clerk, round, clerkTimes);
        } else {
            clerkSeconds += saveAll(*clerk, round, clerkTimes);
            endToEndSeconds += saveAll(*c, round, times);
        }
        QElapsedTimer t;
        t.start();
        for (int i = round * each; i < (round + 1) * each; ++i)
            direct.save(i);
        directSeconds += seconds(t);
    }
    const int saved = rounds * each;
    const double e2e = saved / endToEndSeconds;
    const double in = saved / directSeconds;
    say(QStringLiteral("  end to end (number and identifier queries, one apply request): %1 documents/s").arg(e2e, 0, 'f', 1));
    say(QStringLiteral("    per document: %1 ms in the two queries, %2 ms in the apply request")
            .arg(times.queries * 1000 / saved, 0, 'f', 2)
            .arg(times.apply * 1000 / saved, 0, 'f', 2));
    say(QStringLiteral("  direct (the server's apply engine in process):                 %1 documents/s").arg(in, 0, 'f', 1));
    say(QStringLiteral("    per document: %1 ms").arg(directSeconds * 1000 / saved, 0, 'f', 2));
    say(QStringLiteral("  ratio end to end / direct: %1 (goal: at least 0.5)").arg(e2e / in, 0, 'f', 2));
    const double clerkRate = saved / clerkSeconds;
    say(QStringLiteral("  end to end as a clerk holding 采购收货 (rights checked): %1 documents/s").arg(clerkRate, 0, 'f', 1));
    say(QStringLiteral("    per document: %1 ms in the two queries, %2 ms in the apply request")
            .arg(clerkTimes.queries * 1000 / saved, 0, 'f', 2)
            .arg(clerkTimes.apply * 1000 / saved, 0, 'f', 2));
    say(QStringLiteral("  ratio clerk / administrator: %1 (goal: at least 0.95)").arg(clerkRate / e2e, 0, 'f', 2));
    return 0;
}
