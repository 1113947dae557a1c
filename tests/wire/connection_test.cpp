/*
 * Drives the blocking client Connection against a scripted TestServer. The server runs on its own
 * thread, accepts one connection, splits incoming bytes into frames with FrameReader, decodes each
 * request and writes back whatever Reply the handler returns. serve answers the way the tests need
 * a real server to answer. The tests check sign-in, the round trip of typed values, a very large
 * fetch, protocol version refusal, each way an answer can go wrong (every one of which must leave
 * the client disconnected), and connecting where nothing listens.
 */
#include "wire/connection.h"

#include <QDate>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

using namespace sylvar::wire;
using namespace std::chrono_literals;

namespace {

// What the test server does with one request.
struct Reply {
    std::optional<Response> response; // none: stay silent
    QByteArray raw;                   // bytes sent instead of a response
    bool close = false;               // then close the connection
};

// A server on its own thread that accepts one connection and answers each
// request through a handler, so the blocking client can run on the test thread.
class TestServer {
public:
    // The constructor blocks until the thread is listening and has published its port, so port()
    // is valid as soon as construction ends. The promise lives on the constructor's stack. run
    // touches it only in set_value, and the constructor waits for that value before returning.
    explicit TestServer(std::function<Reply(const Request&)> handler) : handler_(std::move(handler)) {
        std::promise<quint16> port;
        auto ready = port.get_future();
        thread_ = std::thread([this, &port] { run(port); });
        port_ = ready.get();
    }
    // Setting stop_ makes run's 20 ms wait loops end, so join returns even if no client connected
    // or the client never sent anything.
    ~TestServer() {
        stop_ = true;
        thread_.join();
    }
    quint16 port() const { return port_; }

private:
    void run(std::promise<quint16>& port) {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        port.set_value(server.serverPort());
        // Polls in 20 ms steps so that stop_ is checked between waits.
        while (!stop_ && !server.waitForNewConnection(20)) {
        }
        QTcpSocket* socket = server.nextPendingConnection();
        // Null only when stop_ ended the wait before any client connected.
        if (!socket)
            return;
        FrameReader reader;
        while (!stop_ && socket->state() == QAbstractSocket::ConnectedState) {
            if (!socket->waitForReadyRead(20))
                continue;
            reader.feed(socket->readAll());
            // One read may hold several frames or only part of one. next yields each complete
            // message and leaves any remainder buffered for the next read.
            while (auto message = reader.next()) {
                Reply reply;
                try {
                    const Request request = decodeRequest(*message);
                    reply = handler_(request);
                } catch (const WireError& e) {
                    // A request that cannot be decoded is answered with an error response carrying
                    // whatever id can be read from the raw message.
                    reply.response = errorResponse(requestIdOf(*message), e.code(), e.message());
                }
                // The response, if any, is written first and the raw bytes after it. This lets a
                // case send bytes alone, or bytes alone followed by a hang-up.
                if (reply.response)
                    socket->write(encodeFrame(encodeResponse(*reply.response)));
                socket->write(reply.raw);
                // Flushes in waits of up to 1 s each, so everything is on the wire before a
                // possible disconnect and before the loop goes back to waiting for input.
                while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(1000)) {
                }
                if (reply.close) {
                    socket->disconnectFromHost();
                    // Ends run. The accepted socket belongs to the QTcpServer and goes away with
                    // it.
                    return;
                }
            }
        }
    }

    std::function<Reply(const Request&)> handler_;
    std::thread thread_;
    quint16 port_ = 0;
    // Atomic because the test thread writes it while the server thread reads it.
    std::atomic<bool> stop_ = false;
};

// Both helpers copy the request's id into the response so the client can match them.
Reply answer(const Request& r, Result result) { return Reply{Response{r.id, std::move(result)}, {}, false}; }
Reply refuse(const Request& r, ErrorCode code, const QString& message) {
    return Reply{errorResponse(r.id, code, message), {}, false};
}

// A small server in the manner of the real one: users SYS (no password) and
// 张三 (password "pw"), one provider pKh.
Reply serve(const Request& r) {
    // Each request kind gets its own branch, chosen at compile time. Any kind these tests do not
    // use is refused with ServerError.
    return std::visit(
        [&](const auto& body) -> Reply {
            using T = std::decay_t<decltype(body)>;
            if constexpr (std::is_same_v<T, HelloRequest>) {
                // A hello with any other protocol version is refused, which is the first path of
                // the version test.
                if (body.protocolVersion != kProtocolVersion)
                    return refuse(r, ErrorCode::VersionMismatch, QStringLiteral("protocol"));
                return answer(r, HelloResult{QStringLiteral("test server"), kProtocolVersion});
            } else if constexpr (std::is_same_v<T, ListUsersRequest>) {
                return answer(r, ListUsersResult{{QStringLiteral("SYS"), QStringLiteral("张三")}});
            } else if constexpr (std::is_same_v<T, SignInRequest>) {
                if (body.code != QStringLiteral("SYS") && body.code != QStringLiteral("张三"))
                    return refuse(r, ErrorCode::UnknownUser, QStringLiteral("无效的用户代码,请重新输入!"));
                // The comparison is case-sensitive: SYS takes an empty password and the other user
                // takes "pw", so "PW" below counts as wrong.
                if (body.password != (body.code == QStringLiteral("SYS") ? QString() : QStringLiteral("pw")))
                    return refuse(r, ErrorCode::WrongPassword, QStringLiteral("无效的密码, 请重新输入!"));
                // Every successful sign-in gets user id 2, with fixed name and role values.
                return answer(r, SignInResult{2, body.code, QStringLiteral("张三"), QStringLiteral("销售")});
            } else if constexpr (std::is_same_v<T, OpenRequest>) {
                // Echoes the parameters back as a row so their kinds can be checked.
                const auto& params = std::get<QVariantList>(body.params);
                OpenResult result;
                for (qsizetype i = 0; i < params.size(); ++i)
                    result.columns.append(Column{QStringLiteral("p%1").arg(i), ColumnType::Unknown, {}, true});
                result.rows.append(params);
                return answer(r, result);
            } else if constexpr (std::is_same_v<T, FetchRequest>) {
                // A packet far larger than one socket read.
                FetchResult result;
                // Each row is an id plus a 100-character text. Each of those characters takes 3
                // bytes in UTF-8, so 20000 rows come to about 6 MB, which forces the client to
                // reassemble a response from many reads.
                for (int i = 0; i < body.packetSize; ++i)
                    result.rows.append(Row{qint64(i), QString(100, QChar(u'货'))});
                return answer(r, result);
            } else {
                return refuse(r, ErrorCode::ServerError, QStringLiteral("not in this test"));
            }
        },
        r.body);
}

// Runs f and returns the WireError it throws. If nothing is thrown, it records a failure and
// returns a ServerError so the caller's checks still run.
template <typename F>
WireError errorOf(F&& f) {
    try {
        f();
    } catch (const WireError& e) {
        return e;
    }
    ADD_FAILURE() << "no error";
    return WireError(ErrorCode::ServerError, QStringLiteral("none"));
}

TEST(Connection, SignsInAndCarriesTypedValues) {
    TestServer server(serve);
    Connection c(10s);
    // connectToServer performs the hello exchange and returns the server's HelloResult.
    EXPECT_EQ(c.connectToServer(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("test")).serverVersion,
              QStringLiteral("test server"));
    EXPECT_EQ(c.call(ListUsersRequest{}).codes, (QStringList{QStringLiteral("SYS"), QStringLiteral("张三")}));

    // Wrong code and wrong password are told apart, and the connection stays usable.
    EXPECT_EQ(errorOf([&] { c.call(SignInRequest{QStringLiteral("李四"), QString(), QStringLiteral("W")}); }).code(),
              ErrorCode::UnknownUser);
    const WireError wrong = errorOf([&] { c.call(SignInRequest{QStringLiteral("张三"), QStringLiteral("PW"), QStringLiteral("W")}); });
    EXPECT_EQ(wrong.code(), ErrorCode::WrongPassword);
    EXPECT_EQ(wrong.message(), QStringLiteral("无效的密码, 请重新输入!"));
    // Refusals arrive as ordinary error responses matched to their request, so they leave the
    // connection open.
    EXPECT_TRUE(c.isConnected());
    EXPECT_EQ(c.call(SignInRequest{QStringLiteral("张三"), QStringLiteral("pw"), QStringLiteral("W")}).userId, 2);

    // One value of each kind the protocol carries, starting with a null at index 0.
    const QVariantList params{QVariant(), qint64(3), 1.0, QStringLiteral("甲"), true, QDate(2024, 2, 29),
                              QByteArray("\x00", 1)};
    const OpenResult open = c.call(OpenRequest{Service::Datas, QStringLiteral("pKh"), std::nullopt, params, 50, {}});
    ASSERT_EQ(open.rows.size(), 1);
    ASSERT_EQ(open.rows[0].size(), params.size());
    // Starts at 1 because a null comes back as an invalid QVariant and is checked separately
    // below.
    for (qsizetype i = 1; i < params.size(); ++i) {
        EXPECT_EQ(open.rows[0][i], params[i]) << i;
        // The integer 3 and the double 1.0 must keep their kinds rather than turn into each other.
        EXPECT_EQ(open.rows[0][i].metaType().id() == QMetaType::Double, params[i].metaType().id() == QMetaType::Double);
    }
    EXPECT_FALSE(open.rows[0][0].isValid());

    const FetchResult big = c.call(FetchRequest{1, 20000}); // several megabytes
    ASSERT_EQ(big.rows.size(), 20000);
    EXPECT_EQ(big.rows.last()[0], qint64(19999));
}

TEST(Connection, VersionMismatchClosesTheConnection) {
    // Covers both sides of the mismatch: the server refuses the hello, or the server accepts but
    // reports version kProtocolVersion + 1, which the client must reject itself.
    for (bool serverRefuses : {true, false}) {
        TestServer server([&](const Request& r) {
            if (serverRefuses)
                return refuse(r, ErrorCode::VersionMismatch, QStringLiteral("server speaks 2"));
            return answer(r, HelloResult{QStringLiteral("future"), kProtocolVersion + 1});
        });
        Connection c(10s);
        const WireError e = errorOf([&] { c.connectToServer(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("t")); });
        EXPECT_EQ(e.code(), ErrorCode::VersionMismatch) << e.what();
        EXPECT_FALSE(c.isConnected());
    }
}

struct Failure {
    const char* name;
    Reply reply;
    ErrorCode code;
};

class ConnectionFailure : public ::testing::TestWithParam<Failure> {};

// Each failure closes the connection: the next call cannot be matched to a
// response any more.
TEST_P(ConnectionFailure, ClosesTheConnection) {
    const Failure& f = GetParam();
    TestServer server([&](const Request& r) {
        // The hello is answered normally, so only the first call after connecting meets the
        // failure.
        if (std::holds_alternative<HelloRequest>(r.body))
            return serve(r);
        Reply reply = f.reply;
        // In the table a response id is an offset from the request's id. 0 means the request's own
        // id; with request id 7, otherId answers as 12 and the client reports BadMessage. A null
        // id is left null.
        if (reply.response && reply.response->id)
            reply.response->id = r.id + *reply.response->id; // offsets from the request's id
        return reply;
    });
    Connection c(10s);
    c.connectToServer(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("t"));
    // Only the silence case waits for the timeout, so it is cut to 100 ms instead of 10 s.
    if (f.code == ErrorCode::Timeout)
        c.setTimeout(100ms);
    const WireError e = errorOf([&] { c.call(ListUsersRequest{}); });
    EXPECT_EQ(e.code(), f.code) << e.what();
    EXPECT_FALSE(c.isConnected());
    // Once closed, a call fails with Disconnected instead of waiting for a reply.
    EXPECT_EQ(errorOf([&] { c.call(ListUsersRequest{}); }).code(), ErrorCode::Disconnected);
}

// Each case's name field becomes its test name. A result of the wrong kind or a foreign id gives
// BadMessage. An error response without an id still passes its own code, BadFrame, through to the
// caller.
INSTANTIATE_TEST_SUITE_P(
    Answers, ConnectionFailure,
    ::testing::Values(
        Failure{"silence", Reply{}, ErrorCode::Timeout},
        Failure{"hangUp", Reply{std::nullopt, {}, true}, ErrorCode::Disconnected},
        Failure{"oversizedFrame", Reply{std::nullopt, QByteArray("\xff\xff\xff\xff", 4), false}, ErrorCode::BadFrame},
        Failure{"garbage", Reply{std::nullopt, QByteArray("\x00\x00\x00\x02\xff\xff", 6), false}, ErrorCode::BadFrame},
        Failure{"wrongResultShape", Reply{Response{0, CommandLogResult{}}, {}, false}, ErrorCode::BadMessage},
        Failure{"otherId", Reply{Response{5, ListUsersResult{}}, {}, false}, ErrorCode::BadMessage},
        Failure{"unreadableRequest", Reply{errorResponse(std::nullopt, ErrorCode::BadFrame, QStringLiteral("?")), {}, false},
                ErrorCode::BadFrame}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Connection, RefusesWhenNoServerListens) {
    quint16 port;
    {
        // The probe claims a free local port and releases it at the end of the block, so nothing
        // should listen there when the client connects.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    Connection c(10s);
    EXPECT_EQ(errorOf([&] { c.connectToHost(QStringLiteral("127.0.0.1"), port); }).code(), ErrorCode::ConnectFailed);
    // A failed connect leaves the connection disconnected, so a later call gets Disconnected
    // rather than ConnectFailed.
    EXPECT_EQ(errorOf([&] { c.call(ListUsersRequest{}); }).code(), ErrorCode::Disconnected);
}

} // namespace
