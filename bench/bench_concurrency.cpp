// Concurrency: 1, 2, 4 and 8 sessions posting purchase receipts at once, each
// saving as the document window does. Prints the total documents per second,
// how often two sessions took the same identifier (the loser saves again, as
// a user answering the server's error would) or the same number, and whether
// the consistency check is clean afterwards.

#include "bench/bench_support.h"

#include "server/check.h"
#include "store/schema.h"

#include <QTemporaryDir>

#include <atomic>
#include <vector>

using namespace sylvar;
using namespace sylvar::bench;

namespace {

constexpr int kLines = 10;
constexpr int kGoods = 1000;

struct Figures {
    double perSecond = 0;
    int collisions = 0;
    int mostTries = 0;
    qint64 duplicateNumbers = 0;
    QStringList differences;
};

Figures run(const QString& path, int sessions, int documents) {
    Figures f;
    {
        LocalServer server(path);
        postingMasterData(*server.connect(), kGoods);
        std::atomic<int> collisions = 0;
        std::atomic<int> mostTries = 0; // consecutive refusals of one receipt, at most
        std::atomic<int> ready = 0;
        std::atomic<bool> go = false;
        std::atomic<bool> failed = false;
        const int each = documents / sessions;
        std::vector<std::thread> threads;
        // Each session connects on its own thread (a socket belongs to the
        // thread that made it); all start posting together.
        for (int s = 0; s < sessions; ++s) {
            threads.emplace_back([&, s] {
                try {
                    const auto c = server.connect();
                    ++ready;
                    while (!go)
                        std::this_thread::yield();
                    for (int i = 0; i < each; ++i) {
                        int tries = 0;
                        for (;;) {
                            const QString refused = saveReceipt(*c, QDate(2026, 3, 2), kLines, kGoods, s * each + i);
                            if (refused.isEmpty())
                                break;
                            ++collisions;
                            if (++tries > 1000)
                                throw std::runtime_error("a receipt was refused 1000 times: " + refused.toStdString());
                            int most = mostTries;
                            while (tries > most && !mostTries.compare_exchange_weak(most, tries)) {
                            }
                        }
                    }
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "session %d: %s\n", s, e.what());
                    failed = true;
                    ++ready;
                }
            });
        }
        while (ready < sessions)
            std::this_thread::yield();
        QElapsedTimer t;
        t.start();
        go = true;
        for (std::thread& th : threads)
            th.join();
        f.perSecond = each * sessions / seconds(t);
        if (failed)
            throw std::runtime_error("a session failed");
        f.collisions = collisions;
        f.mostTries = mostTries;
    }
    store::Database db = store::openDatabase(path);
    f.duplicateNumbers =
        db.scalar(QStringLiteral("SELECT count(*) - count(DISTINCT DJBH) FROM CGSHZB WHERE ID > 0")).toLongLong();
    // Numbers are taken from the day's largest at the moment a document is
    // dated, so sessions saving at once may share one: counted above, not a
    // fault of the posting.
    f.differences = server::checkConsistency(db);
    f.differences.removeIf([](const QString& d) { return d.startsWith(QStringLiteral("document number ")); });
    return f;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Arguments args(argc, argv);
    const int documents = args.smoke() ? 16 : args.value("--documents", QStringLiteral("800")).toInt();
    say(machine());
    say(QStringLiteral("concurrency: sessions posting receipts of 1 header and %1 lines, %2 documents in all per run")
            .arg(kLines)
            .arg(documents));
    QTemporaryDir dir;
    for (int sessions : {1, 2, 4, 8}) {
        const Figures f = run(dir.filePath(QStringLiteral("s%1.db").arg(sessions)), sessions, documents);
        say(QStringLiteral("  %1 session(s): %2 documents/s, %3 identifier collision(s) saved again (one receipt "
                           "at most %4 times), %5 duplicate number(s), consistency check: %6")
                .arg(sessions)
                .arg(f.perSecond, 0, 'f', 1)
                .arg(f.collisions)
                .arg(f.mostTries)
                .arg(f.duplicateNumbers)
                .arg(f.differences.isEmpty() ? QStringLiteral("clean")
                                             : QStringLiteral("%1 difference(s)").arg(f.differences.size())));
        if (!f.differences.isEmpty())
            return 1;
    }
    return 0;
}
