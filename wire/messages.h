#pragma once
// The requests a client sends and the responses the server answers with, and
// their CBOR form. A request is {id, op, args}; its response is {id, result} or
// {id, error: {code, message}}. docs/protocol.md describes every field.

#include "common/change_kind.h"
#include "wire/errors.h"

#include <QCborMap>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <variant>

namespace sylvar::wire {

// Raised by hello when the major protocol differs; bumped whenever a message
// changes in a way an older peer would misread.
inline constexpr qint64 kProtocolVersion = 1;

// Rows per packet when a client asks for "all rows".
inline constexpr qint64 kAllRows = -1;
// maxErrors of an apply that tolerates any number of failed rows.
inline constexpr qint64 kAnyErrors = -1;

enum class Operation {
    Hello,
    ListUsers,
    SignIn,
    ChangePassword,
    Open,
    Fetch,
    CloseCursor,
    Execute,
    Apply,
    SetFilter,
    CommandLog,
    BackupRead,
    RestoreWrite,
    Rights,
};

// The wire name ("listUsers") and its inverse (nullopt for an unknown name).
QString operationName(Operation op);
std::optional<Operation> operationFromName(const QString& name);

// The two data services of the server: the main one with every table provider
// and the scratch providers, and the read-only report service.
enum class Service { Datas, Report };

// Statement parameters: positional (for '?' placeholders) or named.
using Params = std::variant<QVariantList, QVariantMap>;

// ---- Requests ----

struct HelloRequest {
    qint64 protocolVersion = kProtocolVersion;
    QString clientName;
    bool operator==(const HelloRequest&) const = default;
};

struct ListUsersRequest {
    bool operator==(const ListUsersRequest&) const = default;
};

struct SignInRequest {
    QString code;
    QString password;
    QString computerName;
    bool operator==(const SignInRequest&) const = default;
};

struct ChangePasswordRequest {
    QString oldPassword;
    QString newPassword;
    bool operator==(const ChangePasswordRequest&) const = default;
};

struct OpenRequest {
    Service service = Service::Datas;
    QString provider;
    std::optional<QString> sql; // absent: the provider's own command
    Params params;
    qint64 packetSize = 50;     // rows in the first packet; kAllRows for all, 0 for columns only
    // Whose filter applies (SetFilterRequest::scope): the client's dataset
    // name. Empty: the provider's dataset name.
    QString scope;
    bool operator==(const OpenRequest&) const = default;
};

struct FetchRequest {
    qint64 cursorId = 0;
    qint64 packetSize = 50;
    bool operator==(const FetchRequest&) const = default;
};

struct CloseCursorRequest {
    qint64 cursorId = 0;
    bool operator==(const CloseCursorRequest&) const = default;
};

struct ExecuteRequest {
    QString provider;
    QString sql;
    Params params;
    bool operator==(const ExecuteRequest&) const = default;
};

// The protocol's name for the kind of a changed row; the enum itself is the
// one the client and the server use.
using RowKind = ChangeKind;

// One changed row. A column missing from newValues was not touched by the
// client; a column present with a null value was set to null.
struct RowChange {
    ChangeKind kind = ChangeKind::Insert;
    QVariantMap oldValues;
    QVariantMap newValues;
    bool operator==(const RowChange&) const = default;
};

struct Batch {
    QString provider;
    QList<RowChange> rows;
    bool operator==(const Batch&) const = default;
};

// Batches are applied in order in one transaction.
struct ApplyRequest {
    QList<Batch> batches;
    qint64 maxErrors = 0; // kAnyErrors: commit whatever fails
    bool operator==(const ApplyRequest&) const = default;
};

struct SetFilterRequest {
    Service service = Service::Datas;
    QString dataset;
    QString expression; // empty: filtering off
    // A filter belongs to one client dataset, so two datasets over one
    // provider (a list and a picker's copy of it, or two scratch reads) do not
    // narrow each other. Empty: the provider's dataset name, the list's own.
    QString scope;
    bool operator==(const SetFilterRequest&) const = default;
};

struct CommandLogRequest {
    bool operator==(const CommandLogRequest&) const = default;
};

// A backup is read in pieces: transfer 0 asks the server for a consistent
// snapshot of the database and returns its first piece; later requests name
// the transfer and get the next piece until eof.
struct BackupReadRequest {
    qint64 transferId = 0;
    qint64 maxBytes = 1 << 20;
    bool operator==(const BackupReadRequest&) const = default;
};

// A restore is sent in pieces: transfer 0 starts one; the request with finish
// set makes the server check the file and put it in place of the database.
struct RestoreWriteRequest {
    qint64 transferId = 0;
    QByteArray bytes;
    bool finish = false;
    bool operator==(const RestoreWriteRequest&) const = default;
};

// A change of one group's rights: grant or revoke a command, withhold or
// allow an action of a command's window, grant all, clear all, or copy the
// rights of another group in place of the group's own.
enum class RightsKind { Grant, Revoke, Withhold, Allow, All, Clear, Copy };

struct RightsRequest {
    QString group;
    RightsKind kind = RightsKind::Grant;
    QString command;   // grant, revoke, withhold, allow: the mName
    QString window;    // withhold, allow: the window's component name (fName)
    QString action;    // withhold, allow: the action's name (aName)
    QString fromGroup; // copy
    bool operator==(const RightsRequest&) const = default;
};

// Alternatives in the order of Operation.
using RequestBody = std::variant<HelloRequest, ListUsersRequest, SignInRequest, ChangePasswordRequest,
                                 OpenRequest, FetchRequest, CloseCursorRequest, ExecuteRequest,
                                 ApplyRequest, SetFilterRequest, CommandLogRequest, BackupReadRequest,
                                 RestoreWriteRequest, RightsRequest>;

struct Request {
    qint64 id = 0;
    RequestBody body;
    bool operator==(const Request&) const = default;
};

Operation operationOf(const RequestBody& body);

// ---- Results ----

struct HelloResult {
    QString serverVersion;
    qint64 protocolVersion = kProtocolVersion;
    bool operator==(const HelloResult&) const = default;
};

struct ListUsersResult {
    QStringList codes;
    bool operator==(const ListUsersResult&) const = default;
};

struct SignInResult {
    qint64 userId = 0;
    QString code;
    QString name;
    QString group;
    bool operator==(const SignInResult&) const = default;
};

struct ChangePasswordResult {
    bool operator==(const ChangePasswordResult&) const = default;
};

enum class ColumnType { Integer, SmallInt, Float, Text, Boolean, Date, Memo, Unknown };

QString columnTypeName(ColumnType type);
std::optional<ColumnType> columnTypeFromName(const QString& name);

struct Column {
    QString name;
    ColumnType type = ColumnType::Unknown;
    std::optional<qint64> width; // characters of a text column
    bool readOnly = false;
    bool operator==(const Column&) const = default;
};

using Row = QVariantList;

struct OpenResult {
    qint64 cursorId = 0; // 0 when every row came with this packet
    QList<Column> columns;
    QList<Row> rows;     // each with one value per column
    bool eof = true;
    bool operator==(const OpenResult&) const = default;
};

struct FetchResult {
    QList<Row> rows;
    bool eof = true; // the cursor is closed by the server once eof is sent
    bool operator==(const FetchResult&) const = default;
};

struct CloseCursorResult {
    bool operator==(const CloseCursorResult&) const = default;
};

struct ExecuteResult {
    qint64 rowsAffected = 0; // -1 when the database does not tell
    bool operator==(const ExecuteResult&) const = default;
};

struct ApplyError {
    qint64 batch = 0; // index into ApplyRequest::batches
    qint64 row = 0;   // index into that batch's rows
    QString message;
    bool operator==(const ApplyError&) const = default;
};

// A value the server stored in place of the one a row was sent with: a
// document's ID or number that another document holds, or a line's ZBID
// following its header's new ID.
struct ReplacedValue {
    qint64 batch = 0; // index into ApplyRequest::batches
    qint64 row = 0;   // index into that batch's rows
    QString column;
    QVariant value;
    bool operator==(const ReplacedValue&) const = default;
};

struct ApplyResult {
    qint64 errorCount = 0;
    QList<ApplyError> errors;
    QList<ReplacedValue> replaced; // optional on the wire: absent when nothing was replaced
    bool operator==(const ApplyResult&) const = default;
};

struct SetFilterResult {
    bool operator==(const SetFilterResult&) const = default;
};

struct CommandLogResult {
    QString text;
    bool operator==(const CommandLogResult&) const = default;
};

struct BackupReadResult {
    qint64 transferId = 0; // 0 once eof is sent
    qint64 totalBytes = 0; // size of the whole snapshot
    QByteArray bytes;
    bool eof = true;
    bool operator==(const BackupReadResult&) const = default;
};

struct RestoreWriteResult {
    qint64 transferId = 0; // 0 once the restore is finished
    bool operator==(const RestoreWriteResult&) const = default;
};

struct RightsResult {
    bool operator==(const RightsResult&) const = default;
};

// Alternatives in the order of Operation, matching RequestBody.
using Result = std::variant<HelloResult, ListUsersResult, SignInResult, ChangePasswordResult, OpenResult,
                            FetchResult, CloseCursorResult, ExecuteResult, ApplyResult, SetFilterResult,
                            CommandLogResult, BackupReadResult, RestoreWriteResult, RightsResult>;

Operation operationOf(const Result& result);

// The result type answering request type Req (OpenRequest -> OpenResult).
template <typename Req, typename Variant = RequestBody>
struct RequestIndex;
template <typename Req, typename... Ts>
struct RequestIndex<Req, std::variant<Ts...>> {
    static constexpr std::size_t value = [] {
        constexpr bool matches[] = {std::is_same_v<Req, Ts>...};
        for (std::size_t i = 0; i < sizeof...(Ts); ++i)
            if (matches[i])
                return i;
        return sizeof...(Ts);
    }();
};
template <typename Req>
using ResultFor = std::variant_alternative_t<RequestIndex<Req>::value, Result>;

struct ErrorInfo {
    ErrorCode code = ErrorCode::ServerError;
    QString message;
    bool operator==(const ErrorInfo&) const = default;
};

struct Response {
    std::optional<qint64> id; // absent only when the request's id could not be read
    std::variant<Result, ErrorInfo> outcome;
    bool operator==(const Response&) const = default;

    bool isError() const { return std::holds_alternative<ErrorInfo>(outcome); }
};

// ---- Codec ----
// Encoding raises WireError(BadMessage) for a value that cannot travel (see
// encodeValue). Decoding raises WireError with a message naming the field:
// BadMessage for a missing, ill-typed or out-of-range field, UnknownOperation
// for an operation name this build does not know. Fields a decoder does not
// know are ignored, so a later version may add optional fields.

QCborMap encodeRequest(const Request& request);
Request decodeRequest(const QCborMap& message);

// The id of a request that failed to decode, to answer it with: nullopt when
// the message has no integer id.
std::optional<qint64> requestIdOf(const QCborMap& message);

QCborMap encodeResponse(const Response& response);
// The result is read as the answer to `op`, the operation of the request the
// client sent with that id; an error response needs no operation.
Response decodeResponse(const QCborMap& message, Operation op);

// An error response to the request with `id`.
Response errorResponse(std::optional<qint64> id, ErrorCode code, const QString& message);

} // namespace sylvar::wire
