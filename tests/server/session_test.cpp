/*
 * These tests check the server's request handling through its wire protocol. They cover sign-in
 * and passwords, the hello requirement, results delivered in packets behind a cursor, results that
 * stay fixed while other writes go on, the execute guard, filters kept per session and per client
 * dataset, report providers, bad frames, a missing database and posting on apply. Most tests
 * connect through TestServer and expect each call to throw wire::WireError on an error response;
 * errorOf turns that into a code. One test drives server::Session::handle directly through ask, so
 * that a result stays partly unread between requests. Each test builds its own TestServer.
 */
#include "test_server.h"

#include "server/session.h"
#include "wire/frame.h"

#include <gtest/gtest.h>

#include <QCborMap>
#include <QDate>
#include <QTcpSocket>

using namespace sylvar;
using sylvar::testing::TestServer;

namespace {

// Runs fn and returns the code of the first WireError it throws. ErrorCode(0) stands for "returned
// normally", and the tests compare against it to mean success. Exceptions of any other type escape
// and fail the test.
template <typename Fn>
wire::ErrorCode errorOf(Fn&& fn) {
    try {
        fn();
    } catch (const wire::WireError& e) {
        return e.code();
    }
    return wire::ErrorCode(0);
}

// Builds an open request with the fields the tests vary. A packet size of -1 means no packet was
// asked for, and tests that open this way expect every row in the one answer (for example 301 rows
// below).
wire::OpenRequest openOf(const QString& provider, std::optional<QString> sql = std::nullopt, qint64 packet = -1,
                         wire::Service service = wire::Service::Datas) {
    wire::OpenRequest r;
    r.service = service;
    r.provider = provider;
    r.sql = std::move(sql);
    r.packetSize = packet;
    return r;
}

// An insert change: the middle member stays empty and values becomes the new row.
wire::RowChange insertRow(QVariantMap values) {
    return wire::RowChange{wire::RowKind::Insert, {}, std::move(values)};
}

TEST(ServerSession, SignInChecksCodeAndPasswordOnTheServer) {
    TestServer server(QStringLiteral("初始pw"));
    auto c = server.connect(QString());
    // A connection made with an empty user code is not signed in. It may still list user codes,
    // but opening a provider is refused with NotSignedIn.
    EXPECT_EQ(c->call(wire::ListUsersRequest{}).codes, QStringList{QStringLiteral("SYS")});
    EXPECT_EQ(errorOf([&] { c->call(openOf(QStringLiteral("pDq"))); }), wire::ErrorCode::NotSignedIn);
    EXPECT_EQ(errorOf([&] { c->call(wire::SignInRequest{QStringLiteral("NOBODY"), {}, {}}); }),
              wire::ErrorCode::UnknownUser);
    EXPECT_EQ(errorOf([&] { c->call(wire::SignInRequest{QStringLiteral("SYS"), QStringLiteral("x"), {}}); }),
              wire::ErrorCode::WrongPassword);
    // The password is checked by the server, and the answer carries the user's display name.
    const wire::SignInResult me = c->call(wire::SignInRequest{QStringLiteral("SYS"), QStringLiteral("初始pw"), {}});
    EXPECT_EQ(me.name, QStringLiteral("管理员"));

    // the password never travels back and never enters the log
    const wire::OpenResult users = c->call(openOf(QStringLiteral("pAppUser")));
    // No column of the user provider may expose the stored password.
    for (const wire::Column& col : users.columns)
        EXPECT_NE(col.name, QStringLiteral("uPassword"));
    // Changing the password needs the current one; the wrong current password gives WrongPassword.
    c->call(wire::ChangePasswordRequest{QStringLiteral("初始pw"), QStringLiteral("a-longer-new-password")});
    EXPECT_EQ(errorOf([&] { c->call(wire::ChangePasswordRequest{QStringLiteral("wrong"), QStringLiteral("x")}); }),
              wire::ErrorCode::WrongPassword);
    // The command log text must not contain the new password.
    EXPECT_FALSE(c->call(wire::CommandLogRequest{}).text.contains(QStringLiteral("a-longer-new-password")));
    EXPECT_EQ(errorOf([&] { c->call(wire::ExecuteRequest{QStringLiteral("pTmp"), QStringLiteral("select uPassword from AppUser"), {}}); }),
              wire::ErrorCode(0)); // a select through execute changes nothing, but is allowed
    // A second connection signing in with the new password shows the change was kept by the server
    // and not only by this session.
    auto again = server.connect(QStringLiteral("SYS"), QStringLiteral("a-longer-new-password"));
    EXPECT_TRUE(again->isConnected());
}

// A request sent over a raw socket, with no hello first, must be answered with HelloRequired
// rather than served or ignored.
TEST(ServerSession, NothingBeforeHello) {
    TestServer server;
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), server.port);
    ASSERT_TRUE(s.waitForConnected(5000));
    wire::Request r{1, wire::ListUsersRequest{}};
    s.write(wire::encodeFrame(wire::encodeRequest(r)));
    wire::FrameReader reader;
    std::optional<QCborMap> m;
    // Bytes are fed until the reader yields one whole frame. If waitForReadyRead times out, the
    // loop ends with m empty and the ASSERT below fails.
    while (!m && s.waitForReadyRead(5000)) {
        reader.feed(s.readAll());
        m = reader.next();
    }
    ASSERT_TRUE(m);
    // The operation is passed so that the decoder knows which result type a success would hold.
    const wire::Response resp = wire::decodeResponse(*m, wire::Operation::ListUsers);
    ASSERT_TRUE(resp.isError());
    EXPECT_EQ(std::get<wire::ErrorInfo>(resp.outcome).code, wire::ErrorCode::HelloRequired);
}

// 120 rows read in packets of 50 come as 50, 50 and then 20, and only the last packet reports eof.
TEST(ServerSession, OpenDeliversPacketsAndFetchesTheRest) {
    TestServer server;
    auto c = server.connect();
    QList<wire::RowChange> rows;
    for (int i = 1; i <= 120; ++i)
        rows.append(insertRow({{"ID", i}, {"MC", QStringLiteral("地区%1").arg(i)}}));
    ASSERT_EQ(c->call(wire::ApplyRequest{{wire::Batch{QStringLiteral("pDq"), rows}}, 0}).errorCount, 0);

    const wire::OpenResult first = c->call(openOf(QStringLiteral("pDq"), std::nullopt, 50));
    EXPECT_EQ(first.rows.size(), 50);
    EXPECT_FALSE(first.eof);
    // A nonzero cursor id is what later fetches use to reach the rest of the result.
    ASSERT_NE(first.cursorId, 0);
    ASSERT_EQ(first.columns.size(), 2);
    EXPECT_EQ(first.columns[0].type, wire::ColumnType::Integer);
    EXPECT_EQ(first.columns[1].type, wire::ColumnType::Text);
    const wire::FetchResult second = c->call(wire::FetchRequest{first.cursorId, 50});
    EXPECT_EQ(second.rows.size(), 50);
    EXPECT_FALSE(second.eof);
    const wire::FetchResult third = c->call(wire::FetchRequest{first.cursorId, 50});
    EXPECT_EQ(third.rows.size(), 20);
    EXPECT_TRUE(third.eof);
    EXPECT_EQ(third.rows.last().at(1).toString(), QStringLiteral("地区120"));
    // Once eof has been delivered the cursor is gone, so a further fetch gets UnknownCursor.
    EXPECT_EQ(errorOf([&] { c->call(wire::FetchRequest{first.cursorId, 50}); }), wire::ErrorCode::UnknownCursor);

    // a filtered result in packets: only matching rows, however the packets fall
    c->call(wire::SetFilterRequest{wire::Service::Datas, QStringLiteral("Dq"), QStringLiteral("ID > '70'"), {}});
    // The filter set on dataset Dq narrows this session's opens of pDq. ID > '70' leaves 71..120,
    // which is 50 rows, exactly one packet. The first packet therefore cannot report eof, and the
    // next fetch comes back empty with eof.
    const wire::OpenResult filtered = c->call(openOf(QStringLiteral("pDq"), std::nullopt, 50));
    ASSERT_EQ(filtered.rows.size(), 50);
    EXPECT_EQ(filtered.rows.first().at(0).toLongLong(), 71);
    const wire::FetchResult last = c->call(wire::FetchRequest{filtered.cursorId, 50});
    EXPECT_TRUE(last.rows.isEmpty()); // exactly one packet's worth: the end shows on the next fetch
    EXPECT_TRUE(last.eof);
}

// Sessions driven directly, so that the rest of a long result is still unread
// when the next request comes (over the network it is read on between requests).
template <typename Req>
wire::ResultFor<Req> ask(server::Session& session, const Req& request) {
    // Wraps the body in request id 1 and handles it synchronously. An error outcome is rethrown as
    // WireError, the way the client calls behave, so errorOf-style checks still work. Otherwise
    // the result alternative matching Req is taken; a mismatched type would throw
    // std::bad_variant_access.
    const wire::Response response = session.handle(wire::Request{1, wire::RequestBody(request)});
    if (response.isError())
        throw wire::WireError(std::get<wire::ErrorInfo>(response.outcome).code,
                              std::get<wire::ErrorInfo>(response.outcome).message);
    return std::get<wire::ResultFor<Req>>(std::get<wire::Result>(response.outcome));
}

TEST(ServerSession, AResultReadOnLaterNeitherHidesNorBlocksWrites) {
    TestServer server;
    // Both sessions share server.context and so work on the same data.
    server::Session reader(server.context), writer(server.context);
    for (server::Session* s : {&reader, &writer}) {
        ask(*s, wire::HelloRequest{wire::kProtocolVersion, QStringLiteral("test")});
        // SYS signs in with no password, which the default TestServer accepts.
        ask(*s, wire::SignInRequest{QStringLiteral("SYS"), {}, QStringLiteral("test-pc")});
    }
    QList<wire::RowChange> rows;
    for (int i = 1; i <= 300; ++i)
        rows.append(insertRow({{"ID", i}, {"MC", QStringLiteral("地区%1").arg(i)}}));
    ASSERT_EQ(ask(writer, wire::ApplyRequest{{wire::Batch{QStringLiteral("pDq"), rows}}, 0}).errorCount, 0);
    // Inserts one region through the given session and returns how many rows failed.
    const auto addRegion = [&](server::Session& s, int id) {
        return ask(s, wire::ApplyRequest{{wire::Batch{QStringLiteral("pDq"), {insertRow({{"ID", id}, {"MC", "新"}})}}},
                                         0})
            .errorCount;
    };

    // A first packet leaves the rest unread; another session's save comes after it.
    const wire::OpenResult first = ask(reader, openOf(QStringLiteral("pDq"), std::nullopt, 50));
    // 50 of 300 rows delivered; 250 remain behind the cursor.
    ASSERT_FALSE(first.eof);
    // hasPendingWork is true while a result still has unread rows.
    ASSERT_TRUE(reader.hasPendingWork());
    ASSERT_EQ(addRegion(writer, 1001), 0);
    // A query asked after the save sees it, although the first result was still open.
    EXPECT_EQ(ask(reader, openOf(QStringLiteral("pDq"))).rows.size(), 301);
    // The first result stays what it was when it was asked.
    EXPECT_EQ(ask(reader, wire::FetchRequest{first.cursorId, -1}).rows.size(), 250);

    // The session's own save while its result is unread, after another session
    // wrote: the save goes through and the rest of the result is still delivered.
    const wire::OpenResult again = ask(reader, openOf(QStringLiteral("pDq"), std::nullopt, 50));
    ASSERT_TRUE(reader.hasPendingWork());
    ASSERT_EQ(addRegion(writer, 1002), 0);
    EXPECT_EQ(addRegion(reader, 1003), 0);
    EXPECT_EQ(ask(reader, wire::FetchRequest{again.cursorId, -1}).rows.size(), 251);

    // Read a slice at a time between requests, a result still arrives whole and in order.
    const wire::OpenResult sliced = ask(reader, openOf(QStringLiteral("pDq"), std::nullopt, 50));
    // Reading ahead on the server without any request between must not lose rows or change their
    // order in what the fetches later return.
    for (int i = 0; i < 3; ++i)
        reader.readAhead(64);
    // Counting starts from the first packet. The table now holds 300 + 3 = 303 rows. The ids must
    // rise strictly across all packets.
    qsizetype total = sliced.rows.size();
    qint64 lastId = sliced.rows.last().at(0).toLongLong();
    for (bool eof = false; !eof;) {
        const wire::FetchResult packet = ask(reader, wire::FetchRequest{sliced.cursorId, 100});
        for (const wire::Row& row : packet.rows) {
            EXPECT_GT(row.at(0).toLongLong(), lastId);
            lastId = row.at(0).toLongLong();
        }
        total += packet.rows.size();
        eof = packet.eof;
    }
    EXPECT_EQ(total, 303);
    // Once the whole result has been delivered, the session has no pending work left.
    EXPECT_FALSE(reader.hasPendingWork());
}

TEST(ServerSession, ExecuteApplyAndTheGuard) {
    TestServer server;
    auto c = server.connect();
    // Through pTmp an insert runs and reports one row affected.
    EXPECT_EQ(c->call(wire::ExecuteRequest{QStringLiteral("pTmp"),
                                           QStringLiteral("insert into DQ (ID, MC) values (1, '华北')"), {}})
                  .rowsAffected,
              1);
    // An update spelled in mixed case is still recognised and refused with CommandRefused.
    EXPECT_EQ(errorOf([&] {
                  c->call(wire::ExecuteRequest{QStringLiteral("pTmp"), QStringLiteral("UpDaTe DQ where ID = 1"), {}});
              }),
              wire::ErrorCode::CommandRefused);
    // The refused statement is logged with a "Not Execute:" prefix at the start of the log text.
    EXPECT_TRUE(c->call(wire::CommandLogRequest{}).text.startsWith(QStringLiteral("Not Execute: UpDaTe DQ")));
    // The same kind of statement sent through pDq is rejected as BadMessage.
    EXPECT_EQ(errorOf([&] { c->call(wire::ExecuteRequest{QStringLiteral("pDq"), QStringLiteral("delete from DQ"), {}}); }),
              wire::ErrorCode::BadMessage);

    // the third row fails: nothing of the batch stays
    const QList<wire::RowChange> rows = {insertRow({{"ID", 2}, {"MC", "甲"}}), insertRow({{"ID", 3}, {"MC", "乙"}}),
                                         insertRow({{"ID", 1}, {"MC", "重复"}})};
    // The third insert repeats ID 1 and fails; its index in errors is 2, counting from zero. The
    // table still holds only the single row inserted by execute, so the two good rows of the batch
    // were not kept either.
    const wire::ApplyResult r = c->call(wire::ApplyRequest{{wire::Batch{QStringLiteral("pDq"), rows}}, 0});
    EXPECT_EQ(r.errorCount, 1);
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_EQ(r.errors[0].row, 2);
    EXPECT_EQ(c->call(openOf(QStringLiteral("pDq"))).rows.size(), 1);
}

TEST(ServerSession, FiltersBelongToTheirSessionAndDataset) {
    TestServer server;
    auto a = server.connect();
    auto b = server.connect();
    QList<wire::RowChange> rows;
    for (int i = 1; i <= 5; ++i)
        rows.append(insertRow({{"ID", i}, {"MC", QStringLiteral("R%1").arg(i)}}));
    a->call(wire::ApplyRequest{{wire::Batch{QStringLiteral("pDq"), rows}}, 0});

    // a's filter keeps ID 4 and 5 of five rows for a; b, another session, still sees all five.
    a->call(wire::SetFilterRequest{wire::Service::Datas, QStringLiteral("Dq"), QStringLiteral("ID > '3'"), {}});
    EXPECT_EQ(a->call(openOf(QStringLiteral("pDq"))).rows.size(), 2);
    EXPECT_EQ(b->call(openOf(QStringLiteral("pDq"))).rows.size(), 5);
    // a bad expression leaves the filter in force
    EXPECT_NE(errorOf([&] {
                  a->call(wire::SetFilterRequest{wire::Service::Datas, QStringLiteral("Dq"), QStringLiteral("NOPE = '1'"), {}});
              }),
              wire::ErrorCode(0));
    EXPECT_EQ(a->call(openOf(QStringLiteral("pDq"))).rows.size(), 2);
    // A dataset name the server does not know gives UnknownDataset.
    EXPECT_EQ(errorOf([&] {
                  a->call(wire::SetFilterRequest{wire::Service::Datas, QStringLiteral("Nothing"), QStringLiteral("ID = '1'"), {}});
              }),
              wire::ErrorCode::UnknownDataset);
    // An empty expression removes the filter, so all five rows are back.
    a->call(wire::SetFilterRequest{wire::Service::Datas, QStringLiteral("Dq"), QString(), {}});
    EXPECT_EQ(a->call(openOf(QStringLiteral("pDq"))).rows.size(), 5);
}

// Two client datasets over one provider (a list and a picker's copy of it, or
// two scratch reads) keep their filters apart, both ways.
TEST(ServerSession, AFilterNarrowsOnlyTheClientDatasetItWasSetFor) {
    TestServer server;
    auto c = server.connect();
    QList<wire::RowChange> rows;
    for (int i = 1; i <= 5; ++i)
        rows.append(insertRow({{"ID", i}, {"MC", QStringLiteral("R%1").arg(i)}}));
    c->call(wire::ApplyRequest{{wire::Batch{QStringLiteral("pDq"), rows}}, 0});
    // Like openOf, but it also names the client dataset (scope) the open is made for.
    auto scoped = [](const QString& provider, const QString& scope, std::optional<QString> sql = std::nullopt) {
        wire::OpenRequest r = openOf(provider, std::move(sql));
        r.scope = scope;
        return r;
    };
    const QString tmpSql = QStringLiteral("select ID, MC from DQ");

    // The fourth field of SetFilterRequest names the client dataset. Left empty, the filter
    // applies to the dataset's own name and also to opens that give no scope, as the first two
    // cases show.
    c->call(wire::SetFilterRequest{wire::Service::Datas, QStringLiteral("Dq"), QStringLiteral("ID > '3'"), {}});
    c->call(wire::SetFilterRequest{wire::Service::Datas, QStringLiteral("Dq"), QStringLiteral("ID = '1'"),
                                   QStringLiteral("DqHelp")});
    // This filter is set on dataset Tmp for one scope only; other scopes reading through pTmp are
    // not narrowed.
    c->call(wire::SetFilterRequest{wire::Service::Datas, QStringLiteral("Tmp"), QStringLiteral("ID = '2'"),
                                   QStringLiteral("QtkcbdHpHelp")});
    const struct {
        wire::OpenRequest open;
        qsizetype rows;
    } cases[] = {
        {scoped(QStringLiteral("pDq"), QStringLiteral("Dq")), 2},     // the list's own
        {openOf(QStringLiteral("pDq")), 2},                           // a client naming no dataset
        {scoped(QStringLiteral("pDq"), QStringLiteral("DqHelp")), 1}, // the copy's own
        {scoped(QStringLiteral("pTmp"), QStringLiteral("QtkcbdHpHelp"), tmpSql), 1},
        {scoped(QStringLiteral("pTmp"), QStringLiteral("TMP0"), tmpSql), 5}, // other scratch reads see all
    };
    // The scope is printed on failure so that it is clear which case went wrong.
    for (const auto& k : cases)
        EXPECT_EQ(c->call(k.open).rows.size(), k.rows) << k.open.scope.toStdString();

    // Clearing the DqHelp filter leaves the filter set for Dq in force: DqHelp now sees all 5
    // rows, Dq still 2.
    c->call(wire::SetFilterRequest{wire::Service::Datas, QStringLiteral("Dq"), QString(), QStringLiteral("DqHelp")});
    EXPECT_EQ(c->call(scoped(QStringLiteral("pDq"), QStringLiteral("DqHelp"))).rows.size(), 5);
    EXPECT_EQ(c->call(scoped(QStringLiteral("pDq"), QStringLiteral("Dq"))).rows.size(), 2);
}

TEST(ServerSession, ReportProvidersNeedACommandAndNeverWrite) {
    TestServer server;
    auto c = server.connect();
    // A report provider opened with no command fails with DatabaseError.
    EXPECT_EQ(errorOf([&] { c->call(openOf(QStringLiteral("pKhXsHz"), std::nullopt, -1, wire::Service::Report)); }),
              wire::ErrorCode::DatabaseError);
    const wire::OpenResult r = c->call(
        openOf(QStringLiteral("pKhXsHz"), QStringLiteral("select count(*) as N from KH"), -1, wire::Service::Report));
    ASSERT_EQ(r.rows.size(), 1);
    // A write sent as a report command is refused with some error; the exact code is not fixed
    // here.
    EXPECT_NE(errorOf([&] {
                  c->call(openOf(QStringLiteral("pKhXsHz"), QStringLiteral("delete from KH"), -1, wire::Service::Report));
              }),
              wire::ErrorCode(0));
}

TEST(ServerSession, MalformedAndOversizedFramesGetAnErrorNotACrash) {
    TestServer server;
    // Each exchange opens a new socket, writes the raw bytes and returns the first answer frame,
    // or nothing if the server stays silent for 5 seconds.
    auto exchange = [&](const QByteArray& bytes) {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), server.port);
        EXPECT_TRUE(s.waitForConnected(5000));
        s.write(bytes);
        wire::FrameReader reader;
        std::optional<QCborMap> m;
        while (!m && s.waitForReadyRead(5000)) {
            reader.feed(s.readAll());
            m = reader.next();
        }
        return m;
    };
    // a frame whose payload is not CBOR
    const QByteArray junk = QByteArray("\x00\x00\x00\x03", 4) + QByteArray("\xff\xfe\xfd", 3);
    auto m = exchange(junk);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->contains(QStringLiteral("error")));
    // a length above the limit
    m = exchange(QByteArray("\x7f\xff\xff\xff", 4));
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->contains(QStringLiteral("error")));
    // the server still serves
    auto c = server.connect();
    // After both bad connections a normal connection is still served; pDq is empty in this server.
    EXPECT_EQ(c->call(openOf(QStringLiteral("pDq"))).rows.size(), 0);
}

} // namespace

namespace {

TEST(ServerSession, AMissingDatabaseFailsTheRequestNotTheServer) {
    TestServer server;
    // The path is changed after the server was built, so the server starts normally and only the
    // requests meet the missing folder.
    server.context.databasePath = server.dir.filePath(QStringLiteral("no/such/folder/Data.db"));
    auto c = server.connect(QString());
    EXPECT_EQ(errorOf([&] { c->call(wire::ListUsersRequest{}); }), wire::ErrorCode::DatabaseError);
    EXPECT_TRUE(c->isConnected());
    // The same request fails the same way a second time, on a connection that is still open.
    EXPECT_EQ(errorOf([&] { c->call(wire::ListUsersRequest{}); }), wire::ErrorCode::DatabaseError);
}

// A document saved as the client saves it, header and lines in one request:
// the posting rules run behind the protocol.
TEST(ServerSession, ApplyOverTheProtocolRunsThePostingRules) {
    TestServer server;
    auto c = server.connect();
    // Applies the batches in one request and reports the first error message if any row failed.
    auto apply = [&](QList<wire::Batch> batches) {
        const wire::ApplyResult r = c->call(wire::ApplyRequest{std::move(batches), 0});
        EXPECT_EQ(r.errorCount, 0) << (r.errors.isEmpty() ? std::string() : r.errors[0].message.toStdString());
    };
    // Supplier 1 opens with QCJE 100, and warehouse 1 is created in the same request.
    apply({wire::Batch{QStringLiteral("pGys"), {insertRow({{"ID", 1}, {"BH", "G1"}, {"QCJE", 100.0}})}},
           wire::Batch{QStringLiteral("pCk"), {insertRow({{"ID", 1}, {"XH", 1}, {"MC", "主仓"}})}}});
    // Goods 1 with JJ 4 and its stock row at zero are written directly through execute, so no
    // posting runs for them.
    c->call(wire::ExecuteRequest{QStringLiteral("pTmp"), QStringLiteral("insert into HP (ID, BH, JJ) values (1, 'H1', 4)"), {}});
    c->call(wire::ExecuteRequest{QStringLiteral("pTmp"),
                                 QStringLiteral("insert into HPKC (CKID, HPID, QCS, JCS) values (1, 1, 0, 0)"), {}});
    // Purchase header and line are sent in one request: 10 units at 5 with JE 50.
    apply({wire::Batch{QStringLiteral("pCgshzb"),
                       {insertRow({{"ID", 1}, {"DJBH", "CS2612150001"}, {"RQ", QDate(2026, 12, 15)}, {"GYSID", 1},
                                   {"CKID", 1}, {"CGLX", 2}, {"JE", 50.0}})}},
           wire::Batch{QStringLiteral("pCgsh"),
                       {insertRow({{"ZBID", 1}, {"HH", 1}, {"RQ", QDate(2026, 12, 15)}, {"CKID", 1}, {"HPID", 1},
                                   {"SL", 10.0}, {"DJ", 5.0}, {"NSL", 100.0}})}}});
    const wire::OpenResult r = c->call(openOf(
        QStringLiteral("pTmp"),
        QStringLiteral("select H.JQJ, H.JJ, H.JJJ, K.JCS, G.QMJE from HP H, HPKC K, GYS G where K.HPID = H.ID and G.ID = 1")));
    ASSERT_EQ(r.rows.size(), 1);
    // Columns in select order. JQJ and JJ become 5 and JJJ keeps the earlier 4. Stock goes from 0
    // to 10. The supplier's 100 plus the document's 50 gives QMJE 150.
    EXPECT_EQ(r.rows[0], (wire::Row{5.0, 5.0, 4.0, 10.0, 150.0}));
    // the supplier's opening balance became an opening document
    EXPECT_EQ(c->call(openOf(QStringLiteral("pTmp"), QStringLiteral("select DJBH from CGSHZB where ID = -1"))).rows.size(), 1);
}

} // namespace
