/*
 * Prepares the database, then runs a Listener on a loopback port inside its own thread's event
 * loop; the constructor returns only after that thread has set the port.
 */
#include "server/local_server.h"

#include "server/network.h"

#include <QEventLoop>
#include <QSemaphore>

namespace sylvar::server {

LocalServer::LocalServer(const QString& databasePath, const QString& adminPassword) {
    context.databasePath = databasePath;
    prepareDatabase(databasePath, adminPassword);
    QSemaphore ready;
    thread_.reset(QThread::create([this, &ready] {
        Listener listener(context);
        // Port 0 lets the system pick a free port.
        listener.listen(QHostAddress::LocalHost, 0);
        port = listener.serverPort();
        ready.release();
        QEventLoop loop;
        loop.exec();
    }));
    thread_->start();
    ready.acquire();
}

LocalServer::~LocalServer() {
    thread_->quit();
    thread_->wait();
}

} // namespace sylvar::server
