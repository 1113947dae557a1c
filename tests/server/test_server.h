#pragma once
// A real server on a loopback port with a fresh database in a temporary
// folder, running on its own thread for the length of a test.

#include "server/local_server.h"
#include "tests/support/test_database.h"
#include "wire/connection.h"

#include <QTemporaryDir>

#include <memory>

namespace sylvar::testing {

class TestServer {
public:
    explicit TestServer(const QString& adminPassword = {})
        : where(dir), server_(where, adminPassword), context(server_.context),
          port(server_.port) {}

    // A connection that has said hello and, unless user is empty, signed in.
    std::unique_ptr<wire::Connection> connect(const QString& user = QStringLiteral("SYS"),
                                              const QString& password = {}) {
        auto c = std::make_unique<wire::Connection>(std::chrono::seconds(20));
        c->connectToServer(QStringLiteral("127.0.0.1"), port, QStringLiteral("test"));
        if (!user.isEmpty())
            c->call(wire::SignInRequest{user, password, QStringLiteral("test-pc")});
        return c;
    }

    QTemporaryDir dir;
    TestDatabase where;

private:
    server::LocalServer server_;

public:
    server::ServerContext& context;
    const quint16 port;
};

} // namespace sylvar::testing
