/*
 * Tests the command log: newest entries come first, refused commands carry a "Not Execute: "
 * prefix, the text is cut at CommandLog::Limit even inside a command, and the listener fires once
 * per entry when four threads append at once.
 */
#include "server/command_log.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <thread>
#include <vector>

using namespace sylvar::server;

TEST(CommandLog, NewestFirstAndCutAtTheLimit) {
    CommandLog log;
    log.executed(QStringLiteral("select 1"));
    log.refused(QStringLiteral("update X"));
    EXPECT_EQ(log.text(), QStringLiteral("Not Execute: update X\n\nselect 1\n\n"));

    const QString big(6000, u'a');
    log.executed(big);
    log.executed(QString(6000, u'b'));
    EXPECT_EQ(log.text().size(), CommandLog::Limit);
    EXPECT_TRUE(log.text().startsWith(QString(6000, u'b') + QStringLiteral("\n\n")));
    // The newest entry takes 6000 characters plus the two-character separator (6002), so only
    // Limit − 6002 characters of the older command are kept.
    EXPECT_TRUE(log.text().endsWith(QString(CommandLog::Limit - 6002, u'a'))); // cut inside a command
    log.clear();
    EXPECT_TRUE(log.text().isEmpty());

    // many small commands: still cut at the limit, the newest first
    for (int i = 0; i < 5000; ++i)
        log.executed(QStringLiteral("c%1").arg(i, 4, 10, QLatin1Char('0')));
    EXPECT_EQ(log.text().size(), CommandLog::Limit);
    // Each entry is five characters plus a separator, and c4999 is the last one written.
    EXPECT_TRUE(log.text().startsWith(QStringLiteral("c4999\n\nc4998\n\n")));
}

TEST(CommandLog, ConcurrentAppendsLoseNothingWithinTheLimit) {
    CommandLog log;
    QStringList seen;
    std::mutex m;
    log.setListener([&](const QString& e) {
        std::lock_guard lock(m);
        seen.append(e);
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 50; ++i)
                log.executed(QStringLiteral("t%1-%2").arg(t).arg(i));
        });
    for (auto& th : threads)
        th.join();
    // 4 threads × 50 commands gives 200 listener calls.
    EXPECT_EQ(seen.size(), 200);
    EXPECT_EQ(log.text().count(QStringLiteral("\n\n")), 200);
}
