#pragma once
// A blocking connection to the server: one request at a time, each waiting for
// its response. For the command-line client and tests; it needs no event loop.

#include "wire/frame.h"
#include "wire/messages.h"

#include <QString>

#include <chrono>
#include <memory>

class QTcpSocket;

namespace sylvar::wire {

// Every failure surfaces as WireError:
// - ConnectFailed when the server cannot be reached;
// - Timeout when no complete response arrives in time, Disconnected when the
//   server closes the connection or none is open; both leave the connection
//   closed, since a late response could otherwise be taken for the next one;
// - BadFrame / BadMessage when the server's answer cannot be read (the
//   connection is closed too);
// - the server's own code and message for an error response (the connection
//   stays open and usable);
// - VersionMismatch when hello finds another protocol version (closed).
class Connection {
public:
    explicit Connection(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the connection and says hello: the usual way to start.
    HelloResult connectToServer(const QString& host, quint16 port, const QString& clientName);

    void connectToHost(const QString& host, quint16 port);
    HelloResult hello(const QString& clientName);

    // Sends one request and returns its result:
    //   OpenResult rows = connection.call(OpenRequest{...});
    template <typename Req>
    ResultFor<Req> call(const Req& request) {
        return std::get<ResultFor<Req>>(callBody(RequestBody(request)));
    }
    Result callBody(const RequestBody& body);

    void close();
    bool isConnected() const;

    std::chrono::milliseconds timeout() const { return timeout_; }
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

private:
    [[noreturn]] void failAndClose(ErrorCode code, const QString& message);

    std::chrono::milliseconds timeout_;
    std::unique_ptr<QTcpSocket> socket_;
    FrameReader reader_;
    qint64 nextId_ = 1;
};

} // namespace sylvar::wire
