#pragma once
// Error codes of the client–server protocol and the exception that carries them.

#include <QString>

#include <stdexcept>

namespace sylvar::wire {

// Codes below 100 travel in error responses; codes from 100 up are raised by the
// client's Connection and never sent. The numbers are fixed: clients translate
// messages by code, so a code is never reused for another meaning.
enum class ErrorCode : qint64 {
    // The protocol itself.
    BadFrame = 1,          // length prefix, size or CBOR of a frame is wrong
    BadMessage = 2,        // a field is missing or has the wrong type or range
    UnknownOperation = 3,  // the operation name is not one this side knows
    VersionMismatch = 4,   // the peers speak different protocol versions
    HelloRequired = 5,     // a request came before a successful hello
    NotSignedIn = 6,       // the operation needs a signed-in user
    NotAllowed = 7,        // the signed-in user may not do this

    // Signing in and passwords.
    UnknownUser = 10,      // no user has that code
    WrongPassword = 11,    // the code exists, the password is wrong

    // Data services.
    UnknownProvider = 20,
    UnknownCursor = 21,
    UnknownDataset = 22,
    CommandRefused = 23,   // the command guard refused a statement
    DatabaseError = 24,    // the database reported an error; the message is its text

    ServerError = 30,      // anything else that went wrong on the server

    // Client side only.
    ConnectFailed = 100,
    Timeout = 101,
    Disconnected = 102,
};

// The code's name as written in the protocol documentation ("WrongPassword"), or
// the number in decimal for a code this build does not know.
QString errorCodeName(ErrorCode code);

// A protocol failure: a frame or message that cannot be read, an error answered
// by the server, or a failure of the connection.
class WireError : public std::runtime_error {
public:
    WireError(ErrorCode code, const QString& message);

    ErrorCode code() const { return code_; }
    const QString& message() const { return message_; }

private:
    ErrorCode code_;
    QString message_;
};

} // namespace sylvar::wire
