#pragma once
// A real server on a loopback port with a fresh database in a temporary
// folder, running on its own thread for the length of a test.

#include "server/network.h"
#include "server/session.h"
#include "wire/connection.h"

#include <QEventLoop>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace sylvar::testing {

class TestServer {
public:
    explicit TestServer(const QString& adminPassword = {}) {
        context.databasePath = dir.filePath(QStringLiteral("Data.db"));
        server::prepareDatabase(context.databasePath, adminPassword);
        QSemaphore ready;
        thread.reset(QThread::create([this, &ready] {
            server::Listener listener(context);
            listener.listen(QHostAddress::LocalHost, 0);
            port = listener.serverPort();
            ready.release();
            QEventLoop loop;
            loop.exec();
        }));
        thread->start();
        ready.acquire();
    }
    ~TestServer() {
        thread->quit();
        thread->wait();
    }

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
    server::ServerContext context;
    quint16 port = 0;

private:
    std::unique_ptr<QThread> thread;
};

} // namespace sylvar::testing
