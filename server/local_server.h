#pragma once
// A server on a loopback port, on its own thread, over a database file
// (created with the administrator SYS when missing): for tests and
// benchmarks that need a real server inside their own process.

#include "server/session.h"

#include <QString>
#include <QThread>

#include <memory>

namespace sylvar::server {

class LocalServer {
public:
    explicit LocalServer(const QString& databasePath, const QString& adminPassword = {});
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    ServerContext context;
    quint16 port = 0;

private:
    std::unique_ptr<QThread> thread_;
};

} // namespace sylvar::server
