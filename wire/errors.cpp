/*
 * Maps error codes to their protocol names and builds WireError. The exception's what() text is
 * the code's name, a colon and the message, while message() keeps the message alone for callers
 * that show or match on it.
 */
#include "wire/errors.h"

namespace sylvar::wire {

QString errorCodeName(ErrorCode code) {
    // Every enumerator returns its name. Control passes the switch only for a value outside the
    // enum, such as a code read as an integer from a peer that knows more codes.
    switch (code) {
    case ErrorCode::BadFrame: return QStringLiteral("BadFrame");
    case ErrorCode::BadMessage: return QStringLiteral("BadMessage");
    case ErrorCode::UnknownOperation: return QStringLiteral("UnknownOperation");
    case ErrorCode::VersionMismatch: return QStringLiteral("VersionMismatch");
    case ErrorCode::HelloRequired: return QStringLiteral("HelloRequired");
    case ErrorCode::NotSignedIn: return QStringLiteral("NotSignedIn");
    case ErrorCode::NotAllowed: return QStringLiteral("NotAllowed");
    case ErrorCode::UnknownUser: return QStringLiteral("UnknownUser");
    case ErrorCode::WrongPassword: return QStringLiteral("WrongPassword");
    case ErrorCode::UnknownProvider: return QStringLiteral("UnknownProvider");
    case ErrorCode::UnknownCursor: return QStringLiteral("UnknownCursor");
    case ErrorCode::UnknownDataset: return QStringLiteral("UnknownDataset");
    case ErrorCode::CommandRefused: return QStringLiteral("CommandRefused");
    case ErrorCode::DatabaseError: return QStringLiteral("DatabaseError");
    case ErrorCode::ServerError: return QStringLiteral("ServerError");
    case ErrorCode::ConnectFailed: return QStringLiteral("ConnectFailed");
    case ErrorCode::Timeout: return QStringLiteral("Timeout");
    case ErrorCode::Disconnected: return QStringLiteral("Disconnected");
    }
    // An unknown code is written as its decimal number; for example, code 25 gives "25".
    return QString::number(static_cast<qint64>(code));
}

// For example, WrongPassword with message "bad" gives what() == "WrongPassword: bad", converted to
// UTF-8 by toStdString.
WireError::WireError(ErrorCode code, const QString& message)
    : std::runtime_error((errorCodeName(code) + QStringLiteral(": ") + message).toStdString()),
      code_(code), message_(message) {}

} // namespace sylvar::wire
