/*
 * Implements the blocking Connection. connectToHost opens a fresh QTcpSocket and resets the frame
 * reader and request ids; hello checks the server's protocol version. callBody sends one framed
 * request and then waits, under a single deadline, for the response carrying that request's id.
 * Any failure that leaves the byte stream in doubt goes through failAndClose, which drops the
 * socket before throwing, so the next call finds no connection and throws Disconnected. An error
 * response for the current id is thrown as the server's own code and message, and the connection
 * stays open.
 */
#include "wire/connection.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

namespace sylvar::wire {

Connection::Connection(std::chrono::milliseconds timeout) : timeout_(timeout) {}

// Destruction aborts any open socket rather than waiting for unsent data.
Connection::~Connection() { close(); }

HelloResult Connection::connectToServer(const QString& host, quint16 port, const QString& clientName) {
    connectToHost(host, port);
    return hello(clientName);
}

void Connection::connectToHost(const QString& host, quint16 port) {
    // Closing first means a reconnect never keeps the previous socket or its buffered bytes.
    close();
    socket_ = std::make_unique<QTcpSocket>();
    socket_->connectToHost(host, port);
    if (!socket_->waitForConnected(int(timeout_.count()))) {
        const QString why = socket_->errorString();
        // The socket is dropped before throwing, so isConnected reports false after a failed
        // connect.
        socket_.reset();
        throw WireError(ErrorCode::ConnectFailed, QStringLiteral("%1:%2: %3").arg(host).arg(port).arg(why));
    }
    // Requests and responses alternate; waiting to fill a segment only adds latency.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // A new stream starts with an empty buffer and ids from 1. Bytes left over from the old
    // connection would otherwise be read as the start of a frame.
    reader_ = FrameReader();
    nextId_ = 1;
}

HelloResult Connection::hello(const QString& clientName) {
    HelloResult result;
    try {
        // Any WireError closes the connection here, including a server error response, which
        // callBody would otherwise leave open.
        result = call(HelloRequest{kProtocolVersion, clientName});
    } catch (const WireError&) {
        close(); // the server does not serve a connection whose hello failed
        throw;
    }
    // failAndClose never returns, so on a version mismatch the connection is closed and the result
    // is not returned.
    if (result.protocolVersion != kProtocolVersion)
        failAndClose(ErrorCode::VersionMismatch,
                     QStringLiteral("the server speaks protocol %1, this program %2")
                         .arg(result.protocolVersion)
                         .arg(kProtocolVersion));
    return result;
}

Result Connection::callBody(const RequestBody& body) {
    if (!isConnected())
        throw WireError(ErrorCode::Disconnected, QStringLiteral("not connected to the server"));
    const Operation op = operationOf(body);
    // The id is used up even when encoding below throws, so ids on the wire can have gaps.
    const qint64 id = nextId_++;
    // Encoding errors (a value that cannot travel) leave the connection as it was.
    const QByteArray frame = encodeFrame(encodeRequest(Request{id, body}));

    // One deadline covers both writing and reading, so timeout_ bounds the whole call rather than
    // each wait. For example, with 30 s, a write that takes 10 s leaves 20 s for the answer.
    const QDeadlineTimer deadline(timeout_);
    if (socket_->write(frame) != frame.size())
        failAndClose(ErrorCode::Disconnected, socket_->errorString());
    // When a write wait fails while the socket is still connected, the time ran out; otherwise the
    // peer went away. The two cases are reported as Timeout and Disconnected.
    while (socket_->bytesToWrite() > 0) {
        if (!socket_->waitForBytesWritten(int(deadline.remainingTime())))
            failAndClose(isConnected() ? ErrorCode::Timeout : ErrorCode::Disconnected,
                         QStringLiteral("sending %1: %2").arg(operationName(op), socket_->errorString()));
    }

    for (;;) {
        // Bytes already read during an earlier wait are fed before blocking again, so a response
        // that arrived together with the write is not missed.
        reader_.feed(socket_->readAll());
        std::optional<QCborMap> message;
        Response response;
        try {
            message = reader_.next();
            if (message)
                response = decodeResponse(*message, op);
        } catch (const WireError& e) {
            // Frame and message decoding errors keep their own code (BadFrame or BadMessage), but
            // the connection is closed because the stream can no longer be trusted to stay in
            // step.
            failAndClose(e.code(), QStringLiteral("reading the answer to %1: %2").arg(operationName(op), e.message()));
        }
        if (message) {
            // An error response with our id ends only this call; one with no id means the request
            // itself was unreadable.
            if (const auto* error = std::get_if<ErrorInfo>(&response.outcome)) {
                if (response.id == id)
                    throw WireError(error->code, error->message);
                // Without our id the server could not read the request and
                // will not go on with this connection.
                if (!response.id)
                    failAndClose(error->code, error->message);
            }
            // Any other id is an answer out of step with this request. Closing keeps it from being
            // taken as the answer to a later call.
            if (response.id != id)
                failAndClose(ErrorCode::BadMessage,
                             QStringLiteral("answer to request %1 arrived while waiting for %2")
                                 .arg(response.id ? QString::number(*response.id) : QStringLiteral("?"))
                                 .arg(id));
            // Only a Result can reach this point: every error outcome either threw above or, with
            // a foreign id, failed at the id check.
            return std::get<Result>(std::move(response.outcome));
        }
        // waitForReadyRead can return false while bytes are already available, which simply loops.
        // Otherwise a closed socket gives Disconnected and an expired deadline gives Timeout. If
        // neither holds, the loop waits again for the remaining time.
        if (!socket_->waitForReadyRead(int(deadline.remainingTime())) && socket_->bytesAvailable() == 0) {
            if (socket_->state() != QAbstractSocket::ConnectedState)
                failAndClose(ErrorCode::Disconnected,
                             QStringLiteral("the server closed the connection during %1").arg(operationName(op)));
            if (deadline.hasExpired())
                failAndClose(ErrorCode::Timeout, QStringLiteral("no answer to %1 within %2 ms")
                                                     .arg(operationName(op))
                                                     .arg(timeout_.count()));
        }
    }
}

// Closing before throwing ensures that no caller catching the error can keep using a stream that
// is out of step.
void Connection::failAndClose(ErrorCode code, const QString& message) {
    close();
    throw WireError(code, message);
}

void Connection::close() {
    if (!socket_)
        return;
    // abort discards unsent data and closes at once instead of waiting for a graceful close.
    socket_->abort();
    socket_.reset();
}

bool Connection::isConnected() const {
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

} // namespace sylvar::wire
