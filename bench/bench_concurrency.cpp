// Concurrency: 1, 2, 4 and 8 sessions posting purchase receipts at once, each
// saving as the document window does. Prints the total documents per second,
// how often the server refused a save (the session saves again, as a user
// answering the server's error would), how often it gave a receipt another
// identifier or number than the one the session had taken (two sessions took
// the same), the numbers stored twice, and whether the consistency check is
// clean afterwards.

#include "bench/bench_support.h"

#include "common/document_numbers.h"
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
    int refused = 0;
    int mostTries = 0;
    int replacedIds = 0;
    int replacedNumbers = 0;
    qint64 duplicateNumbers = 0;
    QStringList differences;
};

// A receipt saved as the window saves it: its number when the date is set
// (the next after the day's highest four-digit serial, as NewDjbh asks for
// it), its identifier when the header is posted, then header and lines in one
// request.
wire::ApplyResult saveDocument(wire::Connection& c, const QDate& day, int seed) {
    const store::DocumentKind& kind = receiptKind();
    QString digits;
    for (int at = 9; at <= 12; ++at)
        digits += QStringLiteral(" and mid(DJBH, %1, 1) between '0' and '9'").arg(at);
    QStringList numbers;
    const QString numberQuery =
        QStringLiteral("select top 1 DJBH from %1 where ID > 0 and DJBH like '%2%'%3 order by DJBH desc")
            .arg(kind.headerTable, DocumentNumberKey(kind.prefix, day), digits);
    for (const wire::Row& r : queryRows(c, numberQuery))
        numbers.append(r.value(0).toString());
    const QString number = NextDocumentNumber(kind.prefix, day, numbers);
    const QString idQuery = QStringLiteral("select iif(isnull(max(ID)), 1, max(ID)+1) from %1 where ID > 0");
    const qint64 id = queryRows(c, idQuery.arg(kind.headerDataSet())).first().value(0).toLongLong();
    return c.call(wire::ApplyRequest{receiptBatches(id, number, day, kLines, kGoods, seed), 0});
}

Figures run(const QString& path, int sessions, int documents) {
    Figures f;
    {
        LocalServer server(path);
        postingMasterData(*server.connect(), kGoods);
        std::atomic<int> refused = 0;
        std::atomic<int> mostTries = 0; // consecutive refusals of one receipt, at most
        std::atomic<int> replacedIds = 0;
        std::atomic<int> replacedNumbers = 0;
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
                            const wire::ApplyResult r = saveDocument(*c, QDate(2026, 3, 2), s * each + i);
                            if (r.errorCount == 0) {
                                for (const wire::ReplacedValue& v : r.replaced) {
                                    if (v.batch == 0 && v.column == QLatin1String("ID"))
                                        ++replacedIds;
                                    else if (v.batch == 0 && v.column == QLatin1String("DJBH"))
                                        ++replacedNumbers;
                                }
                                break;
                            }
                            ++refused;
                            if (++tries > 1000)
                                throw std::runtime_error("a receipt was refused 1000 times: " +
                                                         r.errors.first().message.toStdString());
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
        f.refused = refused;
        f.mostTries = mostTries;
        f.replacedIds = replacedIds;
        f.replacedNumbers = replacedNumbers;
    }
    store::Database db = store::openDatabase(path);
    f.duplicateNumbers =
        db.scalar(QStringLiteral("SELECT count(*) - count(DISTINCT DJBH) FROM CGSHZB WHERE ID > 0")).toLongLong();
    // Sessions saving at once take the same identifier and number; the server
    // settles them, so the check (numbers given twice included) must be clean.
    f.differences = server::checkConsistency(db);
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
        say(QStringLiteral("  %1 session(s): %2 documents/s, %3 save(s) refused and repeated (one receipt at "
                           "most %4 times), %5 identifier(s) and %6 number(s) replaced by the server, %7 "
                           "duplicate number(s), consistency check: %8")
                .arg(sessions)
                .arg(f.perSecond, 0, 'f', 1)
                .arg(f.refused)
                .arg(f.mostTries)
                .arg(f.replacedIds)
                .arg(f.replacedNumbers)
                .arg(f.duplicateNumbers)
                .arg(f.differences.isEmpty() ? QStringLiteral("clean")
                                             : QStringLiteral("%1 difference(s)").arg(f.differences.size())));
        for (const QString& d : f.differences)
            say(QStringLiteral("    ") + d);
        if (!f.differences.isEmpty() || f.refused > 0 || f.duplicateNumbers > 0)
            return 1;
    }
    return 0;
}
