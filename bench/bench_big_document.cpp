// A big document: one stock count of 50,000 lines (one per good) saved end to
// end as the document window saves it, number and identifier queries, then
// the header and all lines in one apply request.

#include "bench/bench_support.h"

#include <QTemporaryDir>

using namespace sylvar;
using namespace sylvar::bench;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Arguments args(argc, argv);
    // Smoke runs use 500 lines; otherwise --lines sets the count, 50,000 by default.
    const int lines = args.smoke() ? 500 : args.value("--lines", QStringLiteral("50000")).toInt();
    say(machine());
    QTemporaryDir dir;
    LocalServer server(dir.filePath(QStringLiteral("Data.db")));
    auto c = server.connect();
    // Sized by the line count because each line below names its own good, HPID 1 to lines.
    postingMasterData(*c, lines);

    const QDate day(2026, 3, 31);
    QElapsedTimer t;
    t.start();
    // The key is "CP" plus the date as yyMMdd, e.g. CP260331, eight characters, so a number's
    // four-digit serial sits at characters 9 to 12.
    const QString key = QStringLiteral("CP") + day.toString(QStringLiteral("yyMMdd"));
    const QList<wire::Row> last = queryRows(
        *c, QStringLiteral("select top 1 DJBH from KCPDZB where ID > 0 and DJBH like '%1%' order by DJBH desc").arg(key));
    // Takes the serial of the day's highest number plus one, padded to four digits. For example,
    // CP2603310007 gives CP2603310008, and no number that day gives CP2603310001.
    const QString number = key + QStringLiteral("%1").arg(last.isEmpty() ? 1 : last.first().value(0).toString().mid(8, 4).toInt() + 1,
                                                         4, 10, QChar(u'0'));
    // The next identifier is max(ID)+1 over rows with ID > 0, or 1 when there are none.
    const qint64 id = queryRows(*c, QStringLiteral("select iif(isnull(max(ID)), 1, max(ID)+1) from Kcpdzb where ID > 0"))
                          .first()
                          .value(0)
                          .toLongLong();
    // t keeps running, so queries covers only the two lookups, while all later adds building the
    // batches and the apply.
    const double queries = seconds(t);

    // Counted quantity minus book quantity: small gains and losses.
    wire::Batch rows{QStringLiteral("pKcpd"), {}};
    double total = 0;
    for (int i = 0; i < lines; ++i) {
        // Cycles -3 to 3 over i mod 7: i = 0 gives -3, i = 3 gives 0, i = 6 gives 3. total sums
        // each difference times the price of 20 for the header's JE.
        const double difference = (i % 7) - 3;
        total += difference * 20.0;
        rows.rows.append(insert({{QStringLiteral("ZBID"), id}, {QStringLiteral("HH"), i + 1},
                                 {QStringLiteral("RQ"), day}, {QStringLiteral("CKID"), 1},
                                 {QStringLiteral("HPID"), i + 1}, {QStringLiteral("SL"), difference},
                                 {QStringLiteral("DJ"), 20.0}}));
    }
    const wire::Batch head{QStringLiteral("pKcpdzb"),
                           {insert({{QStringLiteral("ID"), id}, {QStringLiteral("DJBH"), number},
                                    {QStringLiteral("RQ"), day}, {QStringLiteral("CKID"), 1},
                                    {QStringLiteral("JE"), total}, {QStringLiteral("CZY"), QStringLiteral("管理员")}})}};
    QElapsedTimer a;
    a.start();
    // Header and lines go in one apply request, the header batch first; its time alone is the
    // apply figure.
    applyOrThrow(*c, {head, rows});
    const double apply = seconds(a);
    const double all = seconds(t);
    // Counts the lines stored under the header's identifier; any shortfall fails the run rather
    // than printing a rate.
    const qint64 posted =
        queryRows(*c, QStringLiteral("select count(*) from KCPD where ZBID = %1").arg(id)).first().value(0).toLongLong();
    if (posted != lines)
        throw std::runtime_error("not every line was saved");
    say(QStringLiteral("big document: one stock count of %1 lines").arg(lines));
    say(QStringLiteral("  number and identifier queries: %1 s").arg(queries, 0, 'f', 3));
    say(QStringLiteral("  apply request (header and lines, posted): %1 s, %2 lines/s")
            .arg(apply, 0, 'f', 2)
            .arg(lines / apply, 0, 'f', 0));
    say(QStringLiteral("  end to end: %1 s").arg(all, 0, 'f', 2));
    return 0;
}
