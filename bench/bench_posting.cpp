// Posting speed: purchase receipts of one header and ten lines saved end to
// end through the protocol, exactly as the document window saves them,
// against the same row writes and posting statements run by the server's
// apply engine in this process on the same kind of database file (WAL,
// synchronous=FULL). Prints documents per second for both and their ratio.

#include "bench/bench_support.h"

#include "server/apply.h"
#include "server/posting/rules.h"
#include "server/sql/sqlite_engine.h"
#include "store/schema.h"

#include <QTemporaryDir>

using namespace sylvar;
using namespace sylvar::bench;

namespace {

constexpr int kLines = 10;
constexpr int kGoods = 1000;
const QDate kFirstDay(2026, 3, 2);

// A thousand receipts a day keeps the daily serial within four digits.
QDate dayOf(int document) {
    return kFirstDay.addDays(document / 1000);
}

double endToEnd(const QString& path, int documents, SaveTimes& times) {
    LocalServer server(path);
    auto c = server.connect();
    postingMasterData(*c, kGoods);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < documents; ++i) {
        const QString refused = saveReceipt(*c, dayOf(i), kLines, kGoods, i, &times);
        if (!refused.isEmpty())
            throw std::runtime_error("a receipt was refused: " + refused.toStdString());
    }
    return documents / seconds(t);
}

double direct(const QString& path, int documents) {
    {
        LocalServer server(path);
        postingMasterData(*server.connect(), kGoods);
    }
    store::Database db = store::openDatabase(path);
    sql::prepareConnection(db.handle(), sql::ConnectionAccess::ReadWrite);
    server::CommandLog log;
    server::Executor exec(db, log);
    server::PostingRules rules;
    server::registerPostingRules(rules);
    QElapsedTimer t;
    t.start();
    int serial = 0;
    for (int i = 0; i < documents; ++i) {
        const QDate day = dayOf(i);
        serial = i % 1000 == 0 ? 1 : serial + 1;
        const QString number = QStringLiteral("CS") + day.toString(QStringLiteral("yyMMdd")) +
                               QStringLiteral("%1").arg(serial, 4, 10, QChar(u'0'));
        QList<server::ApplyBatch> batches;
        for (const wire::Batch& b : receiptBatches(i + 1, number, day, kLines, kGoods, i)) {
            server::ApplyBatch batch{server::findProvider(server::Service::Main, b.provider), {}};
            for (const wire::RowChange& row : b.rows)
                batch.rows.append(server::RowChange{server::ChangeKind::Insert, {}, row.newValues});
            batches.append(batch);
        }
        if (!server::applyBatches(exec, batches, 0, rules).committed)
            throw std::runtime_error("a receipt was refused");
    }
    return documents / seconds(t);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Arguments args(argc, argv);
    const int documents = args.smoke() ? 20 : args.value("--documents", QStringLiteral("2000")).toInt();
    say(machine());
    say(QStringLiteral("posting: purchase receipts of 1 header and %1 lines, %2 documents each way").arg(kLines).arg(documents));
    QTemporaryDir dir;
    SaveTimes times;
    const double e2e = endToEnd(dir.filePath(QStringLiteral("e2e.db")), documents, times);
    const double in = direct(dir.filePath(QStringLiteral("direct.db")), documents);
    say(QStringLiteral("  end to end (number and identifier queries, one apply request): %1 documents/s").arg(e2e, 0, 'f', 1));
    say(QStringLiteral("    per document: %1 ms in the two queries, %2 ms in the apply request")
            .arg(times.queries * 1000 / documents, 0, 'f', 2)
            .arg(times.apply * 1000 / documents, 0, 'f', 2));
    say(QStringLiteral("  direct (the server's apply engine in process):                 %1 documents/s").arg(in, 0, 'f', 1));
    say(QStringLiteral("  ratio end to end / direct: %1 (goal: at least 0.5)").arg(e2e / in, 0, 'f', 2));
    return 0;
}
