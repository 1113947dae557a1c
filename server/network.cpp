#include "server/network.h"

#include "wire/frame.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace sylvar::server {

namespace {

QAtomicInt liveSessions;

// Lives on its own thread: reads frames, answers them through its session in
// order, and ends the thread when the client goes.
class ClientConnection : public QObject {
public:
    ClientConnection(ServerContext& context, qintptr descriptor) : session_(context), descriptor_(descriptor) {}

    void start() {
        socket_ = new QTcpSocket(this);
        if (!socket_->setSocketDescriptor(descriptor_)) {
            finish();
            return;
        }
        liveSessions.ref();
        counted_ = true;
        ahead_ = new QTimer(this);
        ahead_->setSingleShot(true);
        ahead_->setInterval(0);
        connect(ahead_, &QTimer::timeout, this, [this] { readAhead(); });
        connect(socket_, &QTcpSocket::readyRead, this, [this] { readFrames(); });
        connect(socket_, &QTcpSocket::disconnected, this, [this] { finish(); });
    }

    ~ClientConnection() override {
        if (counted_)
            liveSessions.deref();
    }

private:
    void readFrames() {
        reader_.feed(socket_->readAll());
        for (;;) {
            std::optional<QCborMap> message;
            try {
                message = reader_.next();
            } catch (const wire::WireError& e) {
                send(wire::errorResponse(std::nullopt, e.code(), e.message()));
                if (reader_.failed()) {
                    // The stream lost its framing: nothing after this can be trusted.
                    socket_->disconnectFromHost();
                    return;
                }
                continue;
            }
            if (!message)
                return;
            wire::Response response;
            try {
                response = session_.handle(wire::decodeRequest(*message));
            } catch (const wire::WireError& e) {
                response = wire::errorResponse(wire::requestIdOf(*message), e.code(), e.message());
            }
            send(response);
            socket_->flush();
            if (session_.hasPendingWork() && !ahead_->isActive())
                ahead_->start();
        }
    }

    // The rest of a long result is read in slices of a few milliseconds, so a
    // request arriving meanwhile waits for one slice, not for the whole result.
    void readAhead() {
        QElapsedTimer slice;
        slice.start();
        do
            session_.readAhead(256);
        while (session_.hasPendingWork() && slice.elapsed() < 5);
        if (session_.hasPendingWork())
            ahead_->start();
    }

    void send(const wire::Response& response) {
        QByteArray frame;
        try {
            frame = wire::encodeFrame(wire::encodeResponse(response));
        } catch (const wire::WireError& e) {
            // A result too large for one frame: the client asks for smaller packets.
            frame = wire::encodeFrame(wire::encodeResponse(wire::errorResponse(response.id, e.code(), e.message())));
        }
        socket_->write(frame);
    }

    void finish() {
        if (finished_)
            return;
        finished_ = true;
        QThread::currentThread()->quit();
    }

    Session session_;
    qintptr descriptor_;
    QTcpSocket* socket_ = nullptr;
    QTimer* ahead_ = nullptr;
    wire::FrameReader reader_;
    bool counted_ = false;
    bool finished_ = false;
};

} // namespace

Listener::Listener(ServerContext& context, QObject* parent) : QTcpServer(parent), context_(context) {}

Listener::~Listener() = default;

int Listener::sessionCount() const {
    return liveSessions.loadRelaxed();
}

void Listener::incomingConnection(qintptr socketDescriptor) {
    auto* thread = new QThread;
    auto* connection = new ClientConnection(context_, socketDescriptor);
    connection->moveToThread(thread);
    connect(thread, &QThread::started, connection, [connection] { connection->start(); });
    // The session and its database connections end on their own thread.
    connect(thread, &QThread::finished, connection, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace sylvar::server
