#include "fixture.h"

#include "common/values.h"

#include <thread>
#include <vector>

namespace sylvar::server::testing {
namespace {

class ConcurrencyTest : public PostingTest {};

// Several sessions, each with its own connection, post receipts of the same
// good at once. Every receipt is the same, so every serial order gives the
// same cost; a read of the stock and cost interleaved with another session's
// write would lose a step and end elsewhere.
TEST_F(ConcurrencyTest, ReceiptsOfOneGoodFromSeveralConnectionsEndAsSomeSerialOrder) {
    good(1, 2);
    warehouse(1);
    stockRow(1, 1, 10);
    supplier(1);

    constexpr int kSessions = 4;
    constexpr int kReceipts = 8;
    constexpr double kQuantity = 3;
    constexpr double kPrice = 10;

    std::vector<store::Database> connections;
    for (int s = 0; s < kSessions; ++s)
        connections.push_back(store::openDatabase(db.path()));

    std::vector<int> failures(kSessions, 0);
    std::vector<std::thread> threads;
    for (int s = 0; s < kSessions; ++s) {
        threads.emplace_back([&, s] {
            CommandLog sessionLog;
            Executor session(connections[s], sessionLog);
            for (int r = 0; r < kReceipts; ++r) {
                const int id = s * 100 + r + 1;
                const ApplyBatch head{provider("pCgshzb"),
                                      {ins({{"ID", id}, {"GYSID", 1}, {"CKID", 1}, {"CGLX", 2}, {"JE", 30.0}})}};
                const ApplyBatch lines{provider("pCgsh"),
                                       {ins({{"ZBID", id}, {"HH", 1}, {"HPID", 1}, {"SL", kQuantity},
                                             {"DJ", kPrice}, {"CKID", 1}})}};
                if (!applyBatches(session, {head, lines}, 0, rules).committed)
                    ++failures[s];
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int s = 0; s < kSessions; ++s)
        EXPECT_EQ(failures[s], 0) << s;

    // the same receipts one after the other
    double stockBefore = 10;
    double expected = 2;
    for (int i = 0; i < kSessions * kReceipts; ++i) {
        expected = RoundValue((RoundValue(stockBefore * expected, 3) + RoundValue(kQuantity * kPrice, 3)) /
                                  (stockBefore + kQuantity),
                              3);
        stockBefore += kQuantity;
    }
    EXPECT_EQ(stock(1, 1), 10 + kSessions * kReceipts * kQuantity);
    EXPECT_DOUBLE_EQ(cost(1), expected);
    EXPECT_EQ(column("GYS", "QMJE", 1), kSessions * kReceipts * 30);
}

} // namespace
} // namespace sylvar::server::testing
