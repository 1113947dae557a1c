// The same company on both engines: the demo built on PostgreSQL holds what
// it holds on SQLite, a company copied from a file to PostgreSQL and back is
// unchanged, and two server processes on one PostgreSQL database post
// receipts of one good from eight sessions without losing an update.
#include "programs.h"

#include "store/catalogue.h"
#include "tests/support/test_database.h"
#include "wire/connection.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <thread>
#include <vector>

using namespace sylvar;
using namespace sylvar::testing;

namespace {

class Server : public ServerProcess {
public:
    using ServerProcess::ServerProcess;

    QJsonArray rows(const QString& sql) {
        const Outcome r = cli({QStringLiteral("open"), QStringLiteral("pTmp"), sql});
        EXPECT_EQ(r.exitCode, 0) << sql.toStdString() << ": " << r.err.constData();
        return r.json().value(QStringLiteral("rows")).toArray();
    }

    // Every row of every table of the catalogue, in key order.
    QByteArray content() {
        QJsonArray all;
        for (const store::Table& t : store::tables()) {
            const QStringList order = t.key.isEmpty() ? QStringList{t.columns.first().name} : t.key;
            // Users' own settings carry the time they were written.
            if (t.name == QLatin1String("AppLog"))
                continue;
            all.append(rows(QStringLiteral("select * from %1 order by %2").arg(t.name, order.join(u','))));
        }
        return QJsonDocument(all).toJson(QJsonDocument::Compact);
    }
};

Outcome check(const QString& location) {
    const bool address = location.startsWith(QLatin1String("postgresql://"));
    return runProgram(QStringLiteral("SylvarS"), {QStringLiteral("--check"),
                                                  address ? QStringLiteral("--database") : QStringLiteral("--data"),
                                                  location});
}

Outcome copy(const QString& from, const QString& to) {
    const bool address = from.startsWith(QLatin1String("postgresql://"));
    return runProgram(QStringLiteral("SylvarS"),
                      {address ? QStringLiteral("--database") : QStringLiteral("--data"), from, QStringLiteral("--copy"), to},
                      300000);
}

class Engines : public ::testing::Test {
protected:
    void SetUp() override {
        if (!onPostgres())
            GTEST_SKIP() << "no PostgreSQL test cluster (SYLVAR_TEST_POSTGRES)";
    }
    QTemporaryDir dir;
};

TEST_F(Engines, TheDemoCompanyIsTheSameOnBothAndSurvivesCopiesBetweenThem) {
    const QStringList demo{QStringLiteral("demo"), QStringLiteral("--scale"), QStringLiteral("medium"),
                           QStringLiteral("--seed"), QStringLiteral("5"), QStringLiteral("--until"),
                           QStringLiteral("2025-06-30")};
    const QString file = dir.filePath(QStringLiteral("file.db"));
    TestDatabase built(dir), copied(dir);
    QByteArray onFile, onServer;
    {
        Server server(file);
        const Outcome r = server.cli(demo);
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        onFile = server.content();
    }
    {
        Server server(built);
        const Outcome r = server.cli(demo);
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        onServer = server.content();
    }
    EXPECT_EQ(onServer, onFile);
    const Outcome checked = check(built);
    EXPECT_EQ(checked.exitCode, 0) << checked.out.constData() << checked.err.constData();

    // From the file to an empty PostgreSQL database and back to a new file.
    Outcome r = copy(file, copied);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QString back = dir.filePath(QStringLiteral("back.db"));
    r = copy(copied, back);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    for (const QString& location : {QString(copied), back}) {
        SCOPED_TRACE(location.toStdString());
        Server server(location);
        EXPECT_EQ(server.content(), onFile);
    }
    // A copy never lands on a company.
    r = copy(file, copied);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("already holds a company")) << r.err.constData();
    r = copy(copied, back);
    EXPECT_NE(r.exitCode, 0);
}

// Receipts of one good from eight sessions, four on each of two servers
// sharing one database: every serial order gives the same stock and balance,
// so a read interleaved with another server's write would show.
TEST_F(Engines, TwoServersOnOneDatabasePostOneGoodInSomeSerialOrder) {
    TestDatabase shared(dir);
    Server a(shared), b(shared);
    ASSERT_FALSE(a.port.isEmpty());
    ASSERT_FALSE(b.port.isEmpty());
    for (const char* sql : {"insert into GYS (ID, BH, MC, QCJE, QMJE, YXJE) values (1, 'G1', '供应商', 0, 0, 0)",
                            "insert into CK (ID, XH, MC) values (1, 1, '主仓')",
                            "insert into HP (ID, BH, PM, JQJ) values (1, 'H1', '甲', 0)",
                            "insert into HPKC (CKID, HPID, QCS, JCS) values (1, 1, 0, 0)"})
        ASSERT_EQ(a.cli({QStringLiteral("exec"), QStringLiteral("pTmp"), QString::fromUtf8(sql)}).exitCode, 0);

    constexpr int kSessions = 8;
    constexpr int kReceipts = 12;
    const QDate day(2026, 3, 15);
    std::vector<int> failures(kSessions, 0);
    std::vector<std::thread> threads;
    for (int s = 0; s < kSessions; ++s) {
        threads.emplace_back([&, s] {
            wire::Connection c(std::chrono::seconds(60));
            c.connectToServer(QStringLiteral("127.0.0.1"), quint16((s % 2 ? b : a).port.toInt()),
                              QStringLiteral("test"));
            c.call(wire::SignInRequest{QStringLiteral("SYS"), {}, QStringLiteral("test-pc")});
            for (int r = 0; r < kReceipts; ++r) {
                const qint64 id = s * 100 + r + 1;
                // Every session dates its receipt when the day has none:
                // each is saved under the next free number all the same.
                const QVariantMap header{{"ID", id},   {"DJBH", QStringLiteral("CS2603150001")},
                                         {"RQ", day},  {"GYSID", 1},
                                         {"CKID", 1},  {"CGLX", 2},  {"JE", 30.0}};
                const QVariantMap line{{"ZBID", id}, {"HH", 1},     {"RQ", day},   {"CKID", 1},
                                       {"HPID", 1},  {"SL", 3.0},   {"DJ", 10.0},  {"NSL", 100.0}};
                try {
                    const wire::ApplyResult result = c.call(wire::ApplyRequest{
                        {wire::Batch{QStringLiteral("pCgshzb"), {wire::RowChange{wire::RowKind::Insert, {}, header}}},
                         wire::Batch{QStringLiteral("pCgsh"), {wire::RowChange{wire::RowKind::Insert, {}, line}}}},
                        0});
                    if (result.errorCount != 0)
                        ++failures[size_t(s)];
                } catch (const std::exception&) {
                    ++failures[size_t(s)];
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures, std::vector<int>(kSessions, 0));
    const QJsonArray stock = a.rows(QStringLiteral("select JCS from HPKC where HPID = 1"));
    EXPECT_EQ(stock.at(0).toArray().at(0).toDouble(), 3.0 * kSessions * kReceipts);
    const QJsonArray balance = b.rows(QStringLiteral("select QMJE from GYS where ID = 1"));
    EXPECT_EQ(balance.at(0).toArray().at(0).toDouble(), 30.0 * kSessions * kReceipts);
    const QJsonArray numbers =
        a.rows(QStringLiteral("select count(*) from (select distinct DJBH from CGSHZB where ID > 0) N"));
    EXPECT_EQ(numbers.at(0).toArray().at(0).toInt(), kSessions * kReceipts);
    a.stop();
    b.stop();
    const Outcome checked = check(shared);
    EXPECT_EQ(checked.exitCode, 0) << checked.out.constData() << checked.err.constData();
}

} // namespace
