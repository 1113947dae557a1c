#include "test_server.h"

#include "server/check.h"
#include "store/schema.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <thread>

using namespace sylvar;
using sylvar::testing::TestServer;

namespace {

QByteArray readBackup(wire::Connection& c, qint64 piece = 4096) {
    QByteArray all;
    wire::BackupReadResult r = c.call(wire::BackupReadRequest{0, piece});
    all += r.bytes;
    while (!r.eof) {
        r = c.call(wire::BackupReadRequest{r.transferId, piece});
        all += r.bytes;
    }
    EXPECT_EQ(all.size(), r.totalBytes);
    return all;
}

void sendRestore(wire::Connection& c, const QByteArray& bytes, qint64 piece = 5000) {
    qint64 id = 0;
    qsizetype at = 0;
    do {
        const QByteArray chunk = bytes.mid(at, piece);
        at += chunk.size();
        id = c.call(wire::RestoreWriteRequest{id, chunk, at >= bytes.size()}).transferId;
    } while (at < bytes.size());
}

qint64 count(wire::Connection& c, const QString& sql) {
    wire::OpenRequest r;
    r.provider = QStringLiteral("pTmp");
    r.sql = sql;
    r.packetSize = -1;
    return c.call(r).rows.at(0).at(0).toLongLong();
}

void postReceipt(wire::Connection& c, int id) {
    auto row = [](QVariantMap v) { return wire::RowChange{wire::RowKind::Insert, {}, std::move(v)}; };
    c.call(wire::ApplyRequest{
        {wire::Batch{QStringLiteral("pCgshzb"),
                     {row({{"ID", id}, {"GYSID", 1}, {"CKID", 1}, {"CGLX", 2}, {"JE", 20.0}})}},
         wire::Batch{QStringLiteral("pCgsh"),
                     {row({{"ZBID", id}, {"HH", 1}, {"CKID", 1}, {"HPID", 1}, {"SL", 1.0}, {"DJ", 10.0}, {"NSL", 100.0}}),
                      row({{"ZBID", id}, {"HH", 2}, {"CKID", 1}, {"HPID", 1}, {"SL", 1.0}, {"DJ", 10.0}, {"NSL", 100.0}})}}},
        0});
}

class TransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto c = server.connect();
        for (const char* sql : {"insert into GYS (ID, BH, QCJE, QMJE) values (1, 'G1', 0, 0)",
                                "insert into CK (ID, XH, MC) values (1, 1, '主仓')",
                                "insert into HP (ID, BH) values (1, 'H1')",
                                "insert into HPKC (CKID, HPID, QCS, JCS) values (1, 1, 0, 0)"})
            c->call(wire::ExecuteRequest{QStringLiteral("pTmp"), QString::fromUtf8(sql), {}});
    }
    TestServer server;
};

TEST_F(TransferTest, ABackupTakenWhileAnotherSessionPostsIsConsistent) {
    auto reader = server.connect();
    std::atomic<bool> stop{false};
    std::thread posting([&] {
        auto writer = server.connect(); // a socket belongs to the thread that made it
        for (int id = 1; !stop && id < 100000; ++id)
            postReceipt(*writer, id);
    });
    while (count(*reader, QStringLiteral("select count(*) from CGSHZB")) < 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const QByteArray backup = readBackup(*reader);
    stop = true;
    posting.join();

    const QString path = server.dir.filePath(QStringLiteral("backup.bak"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(backup);
    f.close();
    store::Database copy = store::openDatabase(path);
    const qint64 headers = copy.scalar(QStringLiteral("select count(*) from CGSHZB")).toLongLong();
    EXPECT_GT(headers, 0);
    EXPECT_EQ(copy.scalar(QStringLiteral("select count(*) from CGSH")).toLongLong(), 2 * headers); // no half documents
    EXPECT_EQ(server::checkConsistency(copy), QStringList());
}

TEST_F(TransferTest, RestoreReplacesTheDataForEverySession) {
    auto a = server.connect();
    auto b = server.connect();
    postReceipt(*a, 1);
    const QByteArray backup = readBackup(*a, 1000);
    postReceipt(*a, 2);
    EXPECT_EQ(count(*b, QStringLiteral("select count(*) from CGSHZB")), 2);
    sendRestore(*a, backup);
    EXPECT_EQ(count(*b, QStringLiteral("select count(*) from CGSHZB")), 1);
    EXPECT_EQ(count(*b, QStringLiteral("select JCS from HPKC")), 2); // the stock the backup held
    postReceipt(*b, 3); // the restored database takes new work
    EXPECT_EQ(count(*a, QStringLiteral("select count(*) from CGSHZB")), 2);
}

TEST_F(TransferTest, ARestoreOfAnythingElseLeavesTheDatabaseUnchanged) {
    auto c = server.connect();
    postReceipt(*c, 1);
    const QString other = server.dir.filePath(QStringLiteral("other.db"));
    {
        store::Database db(other, store::Database::Mode::ReadWriteCreate);
        db.exec(QStringLiteral("create table t (x); insert into t values (1)"));
    }
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray foreign = f.readAll();
    const QByteArray cases[] = {QByteArray("not a database at all"), QByteArray(), foreign,
                                readBackup(*c).left(3000) /* cut short */};
    for (const QByteArray& bytes : cases) {
        try {
            sendRestore(*c, bytes);
            ADD_FAILURE() << "restored " << bytes.size() << " bytes";
        } catch (const wire::WireError& e) {
            EXPECT_EQ(e.code(), wire::ErrorCode::DatabaseError) << e.message().toStdString();
        }
        EXPECT_EQ(count(*c, QStringLiteral("select count(*) from CGSHZB")), 1);
    }
}

} // namespace
