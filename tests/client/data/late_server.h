#pragma once
// A server that comes up late: a loopback port on which nothing listens until
// Open(); from then on every connection to it is passed on, byte for byte, to
// a test server. The passing runs on a thread of its own, so the client's
// blocking calls get their answers.

#include <QEventLoop>
#include <QHostAddress>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <memory>

namespace sylvar::client::testing {

class LateServer {
public:
    LateServer() {
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, 0))
            port = probe.serverPort();
    }
    ~LateServer() {
        if (thread_) {
            thread_->quit();
            thread_->wait();
        }
    }
    LateServer(const LateServer&) = delete;
    LateServer& operator=(const LateServer&) = delete;

    // Starts listening on `port`, passing connections on to `target`; false
    // when the port was taken meanwhile.
    bool Open(quint16 target) {
        QSemaphore ready;
        bool listening = false;
        thread_.reset(QThread::create([this, target, &ready, &listening] {
            QTcpServer listener;
            const bool up = listener.listen(QHostAddress::LocalHost, port);
            listening = up;
            QObject::connect(&listener, &QTcpServer::newConnection, &listener, [&listener, target] {
                while (QTcpSocket* in = listener.nextPendingConnection()) {
                    auto* out = new QTcpSocket(in);
                    QObject::connect(in, &QTcpSocket::readyRead, out,
                                     [in, out] { out->write(in->readAll()); });
                    QObject::connect(out, &QTcpSocket::readyRead, in,
                                     [in, out] { in->write(out->readAll()); });
                    QObject::connect(in, &QTcpSocket::disconnected, out, &QTcpSocket::abort);
                    QObject::connect(out, &QTcpSocket::disconnected, in, &QTcpSocket::disconnectFromHost);
                    out->connectToHost(QHostAddress::LocalHost, target);
                }
            });
            ready.release(); // Open's locals are gone from here on
            if (up) {
                QEventLoop loop;
                loop.exec();
            }
        }));
        thread_->start();
        ready.acquire();
        return listening;
    }

    quint16 port = 0;

private:
    std::unique_ptr<QThread> thread_;
};

} // namespace sylvar::client::testing
