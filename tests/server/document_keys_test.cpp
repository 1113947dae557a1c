// Identifiers and numbers of documents settled by the server at save: users
// who date documents of one kind at the same time take the same ID and number,
// and every document is saved under its own all the same.
#include "test_server.h"

#include "server/check.h"
#include "store/schema.h"

#include <gtest/gtest.h>

#include <QDate>

#include <thread>
#include <vector>

using namespace sylvar;
using sylvar::testing::TestServer;

namespace {

const QDate kDay(2026, 3, 15);

wire::RowChange insertRow(QVariantMap values) {
    return wire::RowChange{wire::RowKind::Insert, {}, std::move(values)};
}

// A purchase receipt as the document window sends it: the header, then two
// lines of one unit at `price`. Its total tells its lines from any other's.
QList<wire::Batch> receipt(qint64 id, const QString& number, double price) {
    const QVariantMap header{{"ID", id},  {"DJBH", number}, {"RQ", kDay},     {"GYSID", 1},
                             {"CKID", 1}, {"CGLX", 2},      {"JE", 2 * price}};
    QList<wire::RowChange> lines;
    for (int hh = 1; hh <= 2; ++hh)
        lines.append(insertRow({{"ZBID", id},
                                {"HH", hh},
                                {"RQ", kDay},
                                {"CKID", 1},
                                {"HPID", 1},
                                {"SL", 1.0},
                                {"DJ", price},
                                {"NSL", 100.0}}));
    return {wire::Batch{QStringLiteral("pCgshzb"), {insertRow(header)}},
            wire::Batch{QStringLiteral("pCgsh"), lines}};
}

void masterData(wire::Connection& c) {
    for (const char* sql :
         {"insert into GYS (ID, BH, MC, QCJE, QMJE, YXJE) values (1, 'G1', '供应商', 0, 0, 0)",
          "insert into CK (ID, XH, MC) values (1, 1, '主仓')",
          "insert into HP (ID, BH, PM, JQJ) values (1, 'H1', '甲', 0)",
          "insert into HPKC (CKID, HPID, QCS, JCS) values (1, 1, 0, 0)"})
        c.call(wire::ExecuteRequest{QStringLiteral("pTmp"), QString::fromUtf8(sql), {}});
}

QList<wire::Row> rows(wire::Connection& c, const QString& sql) {
    wire::OpenRequest r;
    r.provider = QStringLiteral("pTmp");
    r.sql = sql;
    r.packetSize = wire::kAllRows;
    return c.call(r).rows;
}

QVariant scalar(wire::Connection& c, const QString& sql) {
    const QList<wire::Row> r = rows(c, sql);
    return r.isEmpty() ? QVariant() : r.first().value(0);
}

wire::ApplyResult save(wire::Connection& c, QList<wire::Batch> batches) {
    const wire::ApplyResult r = c.call(wire::ApplyRequest{std::move(batches), 0});
    EXPECT_EQ(r.errorCount, 0) << (r.errors.isEmpty() ? std::string() : r.errors[0].message.toStdString());
    return r;
}

wire::ReplacedValue replaced(qint64 batch, qint64 row, const char* column, QVariant value) {
    return wire::ReplacedValue{batch, row, QString::fromLatin1(column), std::move(value)};
}

// What the posting rules and the check see: every line under the header whose
// total it makes, the stock moved once per line, nothing else amiss.
void expectEveryLineUnderItsHeader(wire::Connection& c, const QString& path, int documents) {
    EXPECT_EQ(scalar(c, QStringLiteral("select count(*) from CGSHZB where ID > 0")).toInt(), documents);
    EXPECT_EQ(scalar(c, QStringLiteral("select count(*) from CGSH")).toInt(), 2 * documents);
    EXPECT_EQ(scalar(c, QStringLiteral("select count(*) from CGSH L inner join CGSHZB H on L.ZBID = H.ID "
                                       "where L.DJ * 2 = H.JE"))
                  .toInt(),
              2 * documents);
    EXPECT_EQ(scalar(c, QStringLiteral("select JCS from HPKC where HPID = 1")).toDouble(), 2 * documents);
    store::Database db(path, store::Database::Mode::ReadOnly);
    EXPECT_EQ(server::checkConsistency(db), QStringList());
}

TEST(DocumentKeys, ADocumentWhoseIdAndNumberAreTakenIsSavedUnderTheNextOnes) {
    TestServer server;
    const QString path = server.where;
    auto first = server.connect();
    auto second = server.connect();
    masterData(*first);

    // Both sessions dated a receipt when the day had none; they save in turn.
    EXPECT_EQ(save(*first, receipt(1, QStringLiteral("CS2603150001"), 10)).replaced,
              QList<wire::ReplacedValue>());
    EXPECT_EQ(save(*second, receipt(1, QStringLiteral("CS2603150001"), 20)).replaced,
              (QList<wire::ReplacedValue>{
                  replaced(0, 0, "ID", qint64(2)), replaced(0, 0, "DJBH", QStringLiteral("CS2603150002")),
                  replaced(1, 0, "ZBID", qint64(2)), replaced(1, 1, "ZBID", qint64(2))}));

    // A number typed by hand is kept when free and passed over when numbering.
    EXPECT_EQ(save(*first, receipt(3, QStringLiteral("CS260315ZZ99"), 30)).replaced,
              QList<wire::ReplacedValue>());
    EXPECT_EQ(save(*second, receipt(3, QStringLiteral("CS260315ZZ99"), 40)).replaced,
              (QList<wire::ReplacedValue>{
                  replaced(0, 0, "ID", qint64(4)), replaced(0, 0, "DJBH", QStringLiteral("CS2603150003")),
                  replaced(1, 0, "ZBID", qint64(4)), replaced(1, 1, "ZBID", qint64(4))}));

    // A free ID with a taken number keeps its ID, and the reverse.
    EXPECT_EQ(save(*first, receipt(9, QStringLiteral("CS2603150001"), 50)).replaced,
              QList<wire::ReplacedValue>{replaced(0, 0, "DJBH", QStringLiteral("CS2603150004"))});
    EXPECT_EQ(
        save(*first, receipt(9, QStringLiteral("CS2603150999"), 60)).replaced,
        (QList<wire::ReplacedValue>{replaced(0, 0, "ID", qint64(10)), replaced(1, 0, "ZBID", qint64(10)),
                                    replaced(1, 1, "ZBID", qint64(10))}));

    // A changed number another document holds: the next of the row's date.
    const QVariantMap read{
        {"ID", 4},   {"DJBH", "CS2603150003"}, {"RQ", kDay}, {"GYSID", 1}, {"CKID", 1}, {"CGLX", 2},
        {"JE", 80.0}};
    const wire::ApplyResult changed =
        save(*second, {wire::Batch{QStringLiteral("pCgshzb"),
                                   {wire::RowChange{wire::RowKind::Modify,
                                                    read,
                                                    {{"DJBH", "CS2603150001"}, {"RQ", kDay.addDays(1)}}}}}});
    EXPECT_EQ(changed.replaced,
              QList<wire::ReplacedValue>{replaced(0, 0, "DJBH", QStringLiteral("CS2603160001"))});
    // one changed to a free number, or to its own in another letter case, keeps it
    const wire::ApplyResult kept =
        save(*second, {wire::Batch{QStringLiteral("pCgshzb"),
                                   {wire::RowChange{wire::RowKind::Modify,
                                                    {{"ID", 1}, {"DJBH", "CS2603150001"}},
                                                    {{"DJBH", "cs2603150001"}}},
                                    wire::RowChange{wire::RowKind::Modify,
                                                    {{"ID", 2}, {"DJBH", "CS2603150002"}},
                                                    {{"DJBH", "CS2603150888"}}}}}});
    EXPECT_EQ(kept.replaced, QList<wire::ReplacedValue>());

    // Opening balances share their text and keep what they were sent with.
    const wire::ApplyResult opening = save(
        *first, {wire::Batch{QStringLiteral("pCgshzb"),
                             {insertRow({{"ID", -1}, {"DJBH", "期初应付"}, {"GYSID", 1}, {"CGLX", 0}}),
                              insertRow({{"ID", -2}, {"DJBH", "期初应付"}, {"GYSID", 1}, {"CGLX", 0}})}}});
    EXPECT_EQ(opening.replaced, QList<wire::ReplacedValue>());
    EXPECT_EQ(scalar(*first, QStringLiteral("select count(*) from CGSHZB where DJBH = '期初应付'")).toInt(),
              2);

    EXPECT_EQ(rows(*first, QStringLiteral("select ID, DJBH from CGSHZB where ID > 0 order by ID")),
              (QList<wire::Row>{{qint64(1), QStringLiteral("cs2603150001")},
                                {qint64(2), QStringLiteral("CS2603150888")},
                                {qint64(3), QStringLiteral("CS260315ZZ99")},
                                {qint64(4), QStringLiteral("CS2603160001")},
                                {qint64(9), QStringLiteral("CS2603150004")},
                                {qint64(10), QStringLiteral("CS2603150999")}}));
    expectEveryLineUnderItsHeader(*first, path, 6);

    // No other way stores a number twice: a scratch statement is refused.
    for (const char* sql : {"update CGSHZB set DJBH = 'CS2603150004' where ID = 10",
                            "insert into CGSHZB (ID, DJBH) values (11, 'CS2603150999')"}) {
        try {
            first->call(wire::ExecuteRequest{QStringLiteral("pTmp"), QString::fromLatin1(sql), {}});
            ADD_FAILURE() << sql;
        } catch (const wire::WireError& e) {
            EXPECT_EQ(e.code(), wire::ErrorCode::DatabaseError) << sql;
            EXPECT_TRUE(e.message().contains(QStringLiteral("UNIQUE"))) << e.what();
        }
    }
    EXPECT_EQ(scalar(*first, QStringLiteral("select DJBH from CGSHZB where ID = 10")).toString(),
              QStringLiteral("CS2603150999"));
}

// Eight sessions, each on its own thread and connection, save receipts at
// once, every one sent with the same ID and number.
TEST(DocumentKeys, SessionsSavingAtOnceGetDistinctIdentifiersAndNumbers) {
    TestServer server;
    masterData(*server.connect());
    constexpr int kSessions = 8;
    constexpr int kEach = 5;
    std::vector<std::vector<wire::ApplyResult>> answers(kSessions);
    std::vector<std::string> failures(kSessions);
    std::vector<std::thread> threads;
    for (int s = 0; s < kSessions; ++s) {
        threads.emplace_back([&, s] {
            try {
                const auto c = server.connect();
                for (int i = 0; i < kEach; ++i)
                    answers[s].push_back(c->call(wire::ApplyRequest{
                        receipt(1, QStringLiteral("CS2603150001"), s * kEach + i + 1), 0}));
            } catch (const std::exception& e) {
                failures[s] = e.what();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();

    auto c = server.connect();
    for (int s = 0; s < kSessions; ++s) {
        EXPECT_EQ(failures[s], std::string()) << s;
        for (int i = 0; i < int(answers[s].size()); ++i) {
            const wire::ApplyResult& r = answers[s][i];
            EXPECT_EQ(r.errorCount, 0);
            // The answer names the header's ID and number as stored.
            qint64 id = 1;
            QString number = QStringLiteral("CS2603150001");
            for (const wire::ReplacedValue& v : r.replaced) {
                if (v.column == QLatin1String("ID"))
                    id = v.value.toLongLong();
                else if (v.column == QLatin1String("DJBH"))
                    number = v.value.toString();
            }
            EXPECT_EQ(rows(*c, QStringLiteral("select DJBH, JE from CGSHZB where ID = %1").arg(id)),
                      (QList<wire::Row>{{number, 2.0 * (s * kEach + i + 1)}}));
        }
    }
    constexpr int kDocuments = kSessions * kEach;
    EXPECT_EQ(rows(*c, QStringLiteral("select min(ID), max(ID), min(DJBH), max(DJBH) from CGSHZB")),
              (QList<wire::Row>{{qint64(1), qint64(kDocuments), QStringLiteral("CS2603150001"),
                                 QStringLiteral("CS26031500%1").arg(kDocuments)}}));
    EXPECT_EQ(scalar(*c, QStringLiteral("select count(*) from (select distinct DJBH from CGSHZB) N")).toInt(),
              kDocuments);
    expectEveryLineUnderItsHeader(*c, server.where, kDocuments);
}

// A file from before numbers were unique, holding one twice, is served as it
// is: the start leaves that table's index out, new documents still get free
// numbers, and the check names the pair.
TEST(DocumentKeys, AFileHoldingANumberTwiceIsServedAndTheCheckNamesIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Data.db"));
    {
        store::Database db = store::openDatabase(path);
        db.exec(QStringLiteral("DROP INDEX ux_CGSHZB_DJBH"));
        db.exec(QStringLiteral(
            "INSERT INTO CGSHZB (ID, DJBH, RQ, JE) VALUES (1, 'CS2603150001', '2026-03-15', 0), "
            "(2, 'CS2603150001', '2026-03-15', 0)"));
    }
    EXPECT_EQ(server::prepareDatabase(path, {}), QStringList{QStringLiteral("ux_CGSHZB_DJBH")});
    {
        server::LocalServer server(path);
        auto c = std::make_unique<wire::Connection>(std::chrono::seconds(20));
        c->connectToServer(QStringLiteral("127.0.0.1"), server.port, QStringLiteral("test"));
        c->call(wire::SignInRequest{QStringLiteral("SYS"), {}, QStringLiteral("test-pc")});
        masterData(*c);
        EXPECT_EQ(save(*c, receipt(2, QStringLiteral("CS2603150001"), 10)).replaced,
                  (QList<wire::ReplacedValue>{
                      replaced(0, 0, "ID", qint64(3)), replaced(0, 0, "DJBH", QStringLiteral("CS2603150002")),
                      replaced(1, 0, "ZBID", qint64(3)), replaced(1, 1, "ZBID", qint64(3))}));
        EXPECT_EQ(rows(*c, QStringLiteral("select ID, DJBH from CGSHZB order by ID")),
                  (QList<wire::Row>{{qint64(1), QStringLiteral("CS2603150001")},
                                    {qint64(2), QStringLiteral("CS2603150001")},
                                    {qint64(3), QStringLiteral("CS2603150002")}}));
    }
    store::Database db(path, store::Database::Mode::ReadOnly);
    EXPECT_EQ(
        server::checkConsistency(db),
        QStringList{QStringLiteral("document number CS2603150001 used by 2 purchase receipts (IDs 1, 2)")});
}

} // namespace
