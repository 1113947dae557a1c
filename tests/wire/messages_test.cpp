/*
 * Tests the request and response codec in three ways: every sample message must survive encode,
 * CBOR bytes, parse and decode unchanged; maps written by hand with the documented field names
 * must decode to the expected values; and tables of malformed requests and responses must each
 * throw WireError with a given code and a message that names the faulty field. The helpers
 * request, response, withRow, openArgs and openResult build an otherwise valid message, so each
 * malformed case breaks exactly one rule. decodeResponse cannot tell result shapes apart by
 * themselves, so every response test passes the Operation along with the map.
 */
#include "wire/messages.h"

#include "samples.h"

#include <QCborArray>
#include <QCborValue>

#include <gtest/gtest.h>

using namespace sylvar::wire;
using namespace sylvar::wire::test;

// These checks run at compile time, so a wrong request-to-result mapping in ResultFor breaks the
// build rather than failing a test.
static_assert(std::is_same_v<ResultFor<OpenRequest>, OpenResult>);
static_assert(std::is_same_v<ResultFor<CommandLogRequest>, CommandLogResult>);

namespace {

// Serializes a map to CBOR so tests can compare encodings byte for byte, not only by value.
QByteArray bytes(const QCborMap& m) { return QCborValue(m).toCbor(); }

// Parses raw CBOR written as hex, for inputs typed as bytes rather than built with QCborMap; the
// duplicateKey case relies on the parsed map keeping both entries of its repeated key, because the
// decoder is expected to report it.
QCborMap fromHex(const char* hex) { return QCborValue::fromCbor(QByteArray::fromHex(hex)).toMap(); }

TEST(Operation, NamesRoundTrip) {
    // Casts each RequestBody alternative index to an Operation, so the test assumes the enum
    // values run from 0 in the variant's order; every name must then map back to the same value.
    for (int i = 0; i < int(std::variant_size_v<RequestBody>); ++i) {
        const auto op = static_cast<Operation>(i);
        EXPECT_EQ(operationFromName(operationName(op)), op) << qPrintable(operationName(op));
    }
    // An unknown name gives nullopt rather than throwing, so callers choose the error themselves.
    EXPECT_EQ(operationFromName(QStringLiteral("backup")), std::nullopt);
    EXPECT_EQ(operationFromName(QStringLiteral("Open")), std::nullopt); // names are case-sensitive
}

TEST(RequestCodec, EveryRequestRoundTrips) {
    // The path goes through real bytes and back, and the re-encoded bytes must match the first
    // encoding exactly, so a field that changes kind during decoding fails here even when the
    // values compare equal.
    for (const Request& request : sampleRequests()) {
        const QByteArray wire = bytes(encodeRequest(request));
        const Request back = decodeRequest(QCborValue::fromCbor(wire).toMap());
        EXPECT_EQ(back, request) << qPrintable(operationName(operationOf(request.body)));
        // Byte equality also pins every value's kind (1 and 1.0 compare equal as QVariants).
        EXPECT_EQ(bytes(encodeRequest(back)), wire);
    }
}

TEST(ResponseCodec, EveryResultRoundTrips) {
    // Ids start at 100 and rise by one, so each response carries a distinct id; operationOf tells
    // decodeResponse which result shape to read.
    qint64 id = 100;
    for (const Result& result : sampleResults()) {
        const Operation op = operationOf(result);
        const Response response{id++, result};
        const QByteArray wire = bytes(encodeResponse(response));
        const Response back = decodeResponse(QCborValue::fromCbor(wire).toMap(), op);
        EXPECT_EQ(back, response) << qPrintable(operationName(op));
        EXPECT_EQ(bytes(encodeResponse(back)), wire);
    }
}

TEST(ResponseCodec, ErrorsRoundTripForAnyOperation) {
    // The cases cover a non-Latin message, a missing id, and a code number with no enumerator,
    // which must decode back to that same number rather than being refused.
    const QList<Response> errors{
        errorResponse(7, ErrorCode::WrongPassword, QStringLiteral("无效的密码, 请重新输入!")),
        errorResponse(std::nullopt, ErrorCode::BadFrame, QStringLiteral("malformed CBOR")),
        // A code from a newer server keeps its number.
        errorResponse(8, static_cast<ErrorCode>(57), QStringLiteral("later")),
    };
    for (const Response& r : errors) {
        // The encoded map goes straight into the decoder without a trip through bytes; only
        // Operation::Open is passed for every error.
        const Response back = decodeResponse(encodeResponse(r), Operation::Open);
        EXPECT_EQ(back, r);
        EXPECT_TRUE(back.isError());
    }
    // errorCodeName gives the enumerator name when there is one and falls back to the decimal
    // number otherwise.
    EXPECT_EQ(errorCodeName(static_cast<ErrorCode>(57)), QStringLiteral("57"));
    EXPECT_EQ(errorCodeName(ErrorCode::UnknownUser), QStringLiteral("UnknownUser"));
    // A null id reads like a missing one.
    EXPECT_EQ(decodeResponse(fromHex("a2626964f6656572726f72a264636f646501676d65737361676560"), Operation::Open).id,
              std::nullopt);
}

// The field names as documented, written by hand rather than by the encoder.
TEST(RequestCodec, ReadsTheDocumentedForm) {
    // The row's new date is text under CBOR tag 1004, which the decoder must turn into a QDate,
    // and the integer 5 must come back as qint64 to match the expected request.
    const QCborMap apply{
        {QStringLiteral("id"), 9},
        {QStringLiteral("op"), QStringLiteral("apply")},
        {QStringLiteral("args"),
         QCborMap{{QStringLiteral("maxErrors"), 0},
                  {QStringLiteral("batches"),
                   QCborArray{QCborMap{
                       {QStringLiteral("provider"), QStringLiteral("pKh")},
                       {QStringLiteral("rows"),
                        QCborArray{QCborMap{{QStringLiteral("kind"), QStringLiteral("modify")},
                                            {QStringLiteral("old"), QCborMap{{QStringLiteral("ID"), 5}}},
                                            {QStringLiteral("new"),
                                             QCborMap{{QStringLiteral("RQ"),
                                                       QCborValue(QCborTag(1004), QStringLiteral("2024-03-01"))}}}}}}}}}}}};
    // maxErrors is the last ApplyRequest field; the modify row holds its old values (the key) and
    // its new values as separate maps.
    const Request expected{9, ApplyRequest{{Batch{QStringLiteral("pKh"),
                                                  {RowChange{RowKind::Modify,
                                                             {{QStringLiteral("ID"), qint64(5)}},
                                                             {{QStringLiteral("RQ"), QDate(2024, 3, 1)}}}}}},
                                           0}};
    EXPECT_EQ(decodeRequest(apply), expected);

    // Operations without arguments may leave args out.
    EXPECT_EQ(decodeRequest({{QStringLiteral("id"), 1}, {QStringLiteral("op"), QStringLiteral("listUsers")}}),
              (Request{1, ListUsersRequest{}}));
    // Unknown fields are ignored, so later versions can add optional ones.
    EXPECT_EQ(decodeRequest({{QStringLiteral("id"), 1},
                             {QStringLiteral("op"), QStringLiteral("commandLog")},
                             {QStringLiteral("trace"), true}}),
              (Request{1, CommandLogRequest{}}));
}

TEST(ResponseCodec, ReadsTheDocumentedForm) {
    // The first column omits readOnly and the second omits width; the expected columns show that a
    // missing readOnly reads as false and a missing width as nullopt.
    const QCborMap open{
        {QStringLiteral("id"), 4},
        {QStringLiteral("result"),
         QCborMap{{QStringLiteral("cursor"), 0},
                  {QStringLiteral("columns"),
                   QCborArray{QCborMap{{QStringLiteral("name"), QStringLiteral("MC")},
                                       {QStringLiteral("type"), QStringLiteral("text")},
                                       {QStringLiteral("width"), 40}},
                              QCborMap{{QStringLiteral("name"), QStringLiteral("JE")},
                                       {QStringLiteral("type"), QStringLiteral("float")},
                                       {QStringLiteral("readOnly"), true}}}},
                  {QStringLiteral("rows"), QCborArray{QCborArray{QStringLiteral("甲"), 2.0}}},
                  {QStringLiteral("eof"), true}}}};
    const Response back = decodeResponse(open, Operation::Open);
    const auto& result = std::get<OpenResult>(std::get<Result>(back.outcome));
    EXPECT_EQ(result.columns,
              (QList<Column>{{QStringLiteral("MC"), ColumnType::Text, 40, false},
                             {QStringLiteral("JE"), ColumnType::Float, std::nullopt, true}}));
    ASSERT_EQ(result.rows.size(), 1);
    // The value 2.0 must stay a Double; QVariant treats 2 and 2.0 as equal, so only the type check
    // catches a decoder that narrows whole-valued reals to integers.
    EXPECT_EQ(result.rows[0][1].metaType().id(), QMetaType::Double);

    // An apply answer names the values the server stored in place of those
    // sent; a server that replaced none, or predates the field, leaves it out.
    const QCborMap replaced{
        {QStringLiteral("id"), 5},
        {QStringLiteral("result"),
         QCborMap{{QStringLiteral("errorCount"), 0},
                  {QStringLiteral("errors"), QCborArray()},
                  {QStringLiteral("replaced"),
                   QCborArray{QCborMap{{QStringLiteral("batch"), 0},
                                       {QStringLiteral("row"), 2},
                                       {QStringLiteral("column"), QStringLiteral("DJBH")},
                                       {QStringLiteral("value"), QStringLiteral("CS2603150002")}}}}}}};
    EXPECT_EQ(std::get<ApplyResult>(std::get<Result>(decodeResponse(replaced, Operation::Apply).outcome)),
              (ApplyResult{0, {}, {{0, 2, QStringLiteral("DJBH"), QStringLiteral("CS2603150002")}}}));
    // Leaving replaced out must decode to an empty list rather than an error.
    const QCborMap older{{QStringLiteral("id"), 6},
                         {QStringLiteral("result"),
                          QCborMap{{QStringLiteral("errorCount"), 0}, {QStringLiteral("errors"), QCborArray()}}}};
    EXPECT_EQ(std::get<ApplyResult>(std::get<Result>(decodeResponse(older, Operation::Apply).outcome)),
              (ApplyResult{0, {}, {}}));
    // In the other direction, an empty replaced list is left out entirely, so the encoder's output
    // equals the older form exactly.
    EXPECT_EQ(encodeResponse(Response{6, ApplyResult{0, {}, {}}}), older);
}

// One row of the malformed-request table: name becomes the gtest parameter name, message goes to
// decodeRequest, and code is the ErrorCode expected on the thrown WireError.
struct Malformed {
    const char* name;
    QCborMap message;
    ErrorCode code;
    const char* mentions; // part of the message that locates the fault
};

// The id defaults to 1 but accepts any QCborValue, so cases can pass text, a real or a negative
// number; args is always present, even when empty.
QCborMap request(const char* op, QCborMap args, QCborValue id = 1) {
    return {{QStringLiteral("id"), id}, {QStringLiteral("op"), QLatin1String(op)}, {QStringLiteral("args"), args}};
}

// Wraps one row map in a single batch with maxErrors 0, so a fault inside the row is reported
// under the path args.batches[0].rows[0].
QCborMap withRow(QCborMap row) {
    return {{QStringLiteral("maxErrors"), 0},
            {QStringLiteral("batches"),
             QCborArray{QCborMap{{QStringLiteral("provider"), QStringLiteral("pKh")},
                                 {QStringLiteral("rows"), QCborArray{row}}}}}};
}

// Starts from a valid open argument set and overrides one key; an undefined value removes that key
// instead, which is how a case expresses a missing field.
QCborMap openArgs(const char* key, QCborValue value) {
    QCborMap args{{QStringLiteral("service"), QStringLiteral("datas")},
                  {QStringLiteral("provider"), QStringLiteral("pKh")},
                  {QStringLiteral("packetSize"), 50}};
    if (value.isUndefined())
        args.remove(QLatin1String(key));
    else
        args.insert(QLatin1String(key), value);
    return args;
}

class MalformedRequest : public ::testing::TestWithParam<Malformed> {};

// FAIL runs only when decoding succeeds; an exception other than WireError leaves the try block
// and fails the test through gtest.
TEST_P(MalformedRequest, IsRefusedWithAClearError) {
    const Malformed& c = GetParam();
    try {
        decodeRequest(c.message);
        FAIL() << "decoded";
    } catch (const WireError& e) {
        EXPECT_EQ(e.code(), c.code) << e.what();
        // A substring match lets the full message add context around the field path without
        // breaking the test.
        EXPECT_TRUE(e.message().contains(QLatin1String(c.mentions))) << e.what();
    }
}

// An undefined simple value used only as a marker that tells openArgs to drop the key; it never
// reaches the decoder.
const QCborValue kAbsent = QCborValue(QCborSimpleType::Undefined);

// Only unknownOp expects UnknownOperation; every other case is BadMessage. The cases pin the
// bounds: ids are at least 0, packetSize and maxErrors reject -2 against a floor of -1, and a
// fetch cursor must be at least 1. An id of 1.0 is refused even though it equals 1. Paths use [n]
// for array items and .key for map entries, as in args.params[1] and args.params.d; the lambda at
// the end turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Requests, MalformedRequest,
    ::testing::Values(
        Malformed{"missingId", {{QStringLiteral("op"), QStringLiteral("listUsers")}}, ErrorCode::BadMessage,
                  "id: missing"},
        Malformed{"textId", request("listUsers", {}, QStringLiteral("1")), ErrorCode::BadMessage,
                  "id: must be an integer"},
        Malformed{"realId", request("listUsers", {}, 1.0), ErrorCode::BadMessage, "id: must be an integer"},
        Malformed{"negativeId", request("listUsers", {}, -1), ErrorCode::BadMessage, "id: must be at least 0"},
        Malformed{"missingOp", {{QStringLiteral("id"), 1}}, ErrorCode::BadMessage, "op: missing"},
        Malformed{"unknownOp", request("backup", {}), ErrorCode::UnknownOperation, "unknown operation 'backup'"},
        Malformed{"argsNotMap",
                  {{QStringLiteral("id"), 1}, {QStringLiteral("op"), QStringLiteral("hello")}, {QStringLiteral("args"), 3}},
                  ErrorCode::BadMessage, "args: must be a map"},
        Malformed{"duplicateKey", fromHex("a3626964016269640262" "6f70" "696c6973745573657273"),
                  ErrorCode::BadMessage, "id: appears twice"},
        Malformed{"helloVersionText",
                  request("hello", {{QStringLiteral("protocol"), QStringLiteral("1")}, {QStringLiteral("client"), QStringLiteral("x")}}),
                  ErrorCode::BadMessage, "args.protocol: must be an integer"},
        Malformed{"signInNoPassword",
                  request("signIn", {{QStringLiteral("code"), QStringLiteral("SYS")}, {QStringLiteral("computer"), QStringLiteral("W")}}),
                  ErrorCode::BadMessage, "args.password: missing"},
        Malformed{"openBadService", request("open", openArgs("service", QStringLiteral("main"))), ErrorCode::BadMessage,
                  "args.service: 'main' is not one of datas, report"},
        Malformed{"openEmptyProvider", request("open", openArgs("provider", QStringLiteral(""))), ErrorCode::BadMessage,
                  "args.provider: must not be empty"},
        Malformed{"openNoPacketSize", request("open", openArgs("packetSize", kAbsent)), ErrorCode::BadMessage,
                  "args.packetSize: missing"},
        Malformed{"openPacketSizeBelowAll", request("open", openArgs("packetSize", -2)), ErrorCode::BadMessage,
                  "args.packetSize: must be at least -1"},
        Malformed{"openSqlNull", request("open", openArgs("sql", QCborValue(nullptr))), ErrorCode::BadMessage,
                  "args.sql: must be text"},
        Malformed{"openParamsText", request("open", openArgs("params", QStringLiteral("1,2"))), ErrorCode::BadMessage,
                  "args.params: must be an array or a map"},
        Malformed{"openParamNested", request("open", openArgs("params", QCborArray{1, QCborArray{2}})),
                  ErrorCode::BadMessage, "args.params[1]: unsupported"},
        Malformed{"openParamBadDate",
                  request("open", openArgs("params", QCborMap{{QStringLiteral("d"), QCborValue(QCborTag(1004), QStringLiteral("2024-02-30"))}})),
                  ErrorCode::BadMessage, "args.params.d: '2024-02-30' is not a date"},
        Malformed{"fetchCursorZero", request("fetch", {{QStringLiteral("cursor"), 0}, {QStringLiteral("packetSize"), 50}}),
                  ErrorCode::BadMessage, "args.cursor: must be at least 1"},
        Malformed{"closeNoCursor", request("closeCursor", {}), ErrorCode::BadMessage, "args.cursor: missing"},
        Malformed{"executeSqlMissing", request("execute", {{QStringLiteral("provider"), QStringLiteral("pTmp")}}),
                  ErrorCode::BadMessage, "args.sql: missing"},
        Malformed{"applyBatchesMap", request("apply", {{QStringLiteral("batches"), QCborMap()}, {QStringLiteral("maxErrors"), 0}}),
                  ErrorCode::BadMessage, "args.batches: must be an array"},
        Malformed{"applyBadKind", request("apply", withRow({{QStringLiteral("kind"), QStringLiteral("upsert")}})),
                  ErrorCode::BadMessage, "args.batches[0].rows[0].kind: 'upsert' is not one of insert, modify, delete"},
        Malformed{"applyInsertWithOld",
                  request("apply", withRow({{QStringLiteral("kind"), QStringLiteral("insert")},
                                            {QStringLiteral("old"), QCborMap{{QStringLiteral("ID"), 1}}}})),
                  ErrorCode::BadMessage, "rows[0].old: an inserted row has no old values"},
        Malformed{"applyDeleteWithNew",
                  request("apply", withRow({{QStringLiteral("kind"), QStringLiteral("delete")},
                                            {QStringLiteral("new"), QCborMap{{QStringLiteral("ID"), 1}}}})),
                  ErrorCode::BadMessage, "rows[0].new: a deleted row has no new values"},
        Malformed{"applyIntegerColumn",
                  request("apply", withRow({{QStringLiteral("kind"), QStringLiteral("modify")},
                                            {QStringLiteral("new"), QCborMap{{1, 1}}}})),
                  ErrorCode::BadMessage, "rows[0].new: column names must be text"},
        Malformed{"applyMaxErrorsBelowAny",
                  request("apply", {{QStringLiteral("batches"), QCborArray()}, {QStringLiteral("maxErrors"), -2}}),
                  ErrorCode::BadMessage, "args.maxErrors: must be at least -1"},
        Malformed{"setFilterNoDataset",
                  request("setFilter", {{QStringLiteral("service"), QStringLiteral("datas")}, {QStringLiteral("expression"), QStringLiteral("")}}),
                  ErrorCode::BadMessage, "args.dataset: missing"}),
    [](const auto& param) { return std::string(param.param.name); });

// requestIdOf reads only the id, so an error answer can still carry it when the op is unknown or
// the arguments are invalid; an id that is text or negative gives nullopt.
TEST(RequestCodec, IdOfAnUnreadableRequestCanStillBeAnswered) {
    EXPECT_EQ(requestIdOf(request("backup", {}, 41)), 41);
    EXPECT_EQ(requestIdOf(request("open", {}, 42)), 42);
    EXPECT_EQ(requestIdOf(request("open", {}, QStringLiteral("42"))), std::nullopt);
    EXPECT_EQ(requestIdOf(request("open", {}, -3)), std::nullopt);
}

// Builds a response with id 1 whose body sits under the given key, which is result or error.
QCborMap response(const char* key, QCborValue body) {
    return {{QStringLiteral("id"), 1}, {QLatin1String(key), body}};
}

// Builds an open result with one column named ID; the type can be overridden to test unknown
// column names, and rows are passed raw so their lengths can disagree with the columns.
QCborMap openResult(qint64 cursor, bool eof, QCborArray rows, const char* type = "integer") {
    return {{QStringLiteral("cursor"), cursor},
            {QStringLiteral("columns"),
             QCborArray{QCborMap{{QStringLiteral("name"), QStringLiteral("ID")},
                                 {QStringLiteral("type"), QLatin1String(type)}}}},
            {QStringLiteral("rows"), rows},
            {QStringLiteral("eof"), eof}};
}

// Like Malformed but carries the Operation that decodeResponse needs; it has no code field because
// every response fault is expected to be BadMessage.
struct MalformedAnswer {
    const char* name;
    Operation op;
    QCborMap message;
    const char* mentions;
};

class MalformedResponse : public ::testing::TestWithParam<MalformedAnswer> {};

TEST_P(MalformedResponse, IsRefusedWithAClearError) {
    const MalformedAnswer& c = GetParam();
    try {
        // The try and catch work as in the request test; the error code is fixed rather than taken
        // from the case.
        decodeResponse(c.message, c.op);
        FAIL() << "decoded";
    } catch (const WireError& e) {
        EXPECT_EQ(e.code(), ErrorCode::BadMessage) << e.what();
        EXPECT_TRUE(e.message().contains(QLatin1String(c.mentions))) << e.what();
    }
}

// Among the rules pinned: exactly one of result and error; an open result's cursor is nonzero
// exactly when eof is false; a row must be an array holding one value per column; errorCount must
// not be smaller than the number of errors listed; every replaced entry needs its column; and
// counts such as rowsAffected must be CBOR integers, not reals.
INSTANTIATE_TEST_SUITE_P(
    Responses, MalformedResponse,
    ::testing::Values(
        MalformedAnswer{"neither", Operation::Fetch, {{QStringLiteral("id"), 1}}, "exactly one of result and error"},
        MalformedAnswer{"both", Operation::Fetch,
                        {{QStringLiteral("id"), 1}, {QStringLiteral("result"), QCborMap()}, {QStringLiteral("error"), QCborMap()}},
                        "exactly one of result and error"},
        MalformedAnswer{"idText", Operation::CommandLog,
                        {{QStringLiteral("id"), QStringLiteral("1")}, {QStringLiteral("result"), QCborMap{{QStringLiteral("text"), QStringLiteral("")}}}},
                        "id: must be an integer"},
        MalformedAnswer{"errorCodeText", Operation::Open,
                        response("error", QCborMap{{QStringLiteral("code"), QStringLiteral("WrongPassword")}, {QStringLiteral("message"), QStringLiteral("")}}),
                        "error.code: must be an integer"},
        MalformedAnswer{"resultNotMap", Operation::CommandLog, response("result", QStringLiteral("log")),
                        "result: must be a map"},
        MalformedAnswer{"helloNoServer", Operation::Hello, response("result", QCborMap{{QStringLiteral("protocol"), 1}}),
                        "result.server: missing"},
        MalformedAnswer{"userCodeInteger", Operation::ListUsers,
                        response("result", QCborMap{{QStringLiteral("codes"), QCborArray{QStringLiteral("SYS"), 7}}}),
                        "result.codes[1]: must be text"},
        MalformedAnswer{"rowTooShort", Operation::Open, response("result", openResult(0, true, QCborArray{QCborArray{}})),
                        "result.rows[0]: has 0 values for 1 columns"},
        MalformedAnswer{"rowNotArray", Operation::Fetch,
                        response("result", QCborMap{{QStringLiteral("rows"), QCborArray{5}}, {QStringLiteral("eof"), true}}),
                        "result.rows[0]: a row must be an array"},
        MalformedAnswer{"openNoCursorBeforeEof", Operation::Open, response("result", openResult(0, false, {})),
                        "result.cursor: must be set when eof is false"},
        MalformedAnswer{"openCursorAfterEof", Operation::Open, response("result", openResult(5, true, {})),
                        "result.cursor: must be 0 when eof is true"},
        MalformedAnswer{"unknownColumnType", Operation::Open, response("result", openResult(0, true, {}, "decimal")),
                        "result.columns[0].type: 'decimal' is not one of"},
        MalformedAnswer{"eofText", Operation::Fetch,
                        response("result", QCborMap{{QStringLiteral("rows"), QCborArray()}, {QStringLiteral("eof"), QStringLiteral("yes")}}),
                        "result.eof: must be true or false"},
        MalformedAnswer{"fewerErrorsCounted", Operation::Apply,
                        response("result", QCborMap{{QStringLiteral("errorCount"), 0},
                                                    {QStringLiteral("errors"), QCborArray{QCborMap{{QStringLiteral("batch"), 0}, {QStringLiteral("row"), 0}, {QStringLiteral("message"), QStringLiteral("x")}}}}}),
                        "result.errorCount: is less than the errors listed"},
        MalformedAnswer{"replacedWithoutColumn", Operation::Apply,
                        response("result", QCborMap{{QStringLiteral("errorCount"), 0},
                                                    {QStringLiteral("errors"), QCborArray()},
                                                    {QStringLiteral("replaced"), QCborArray{QCborMap{{QStringLiteral("batch"), 0}, {QStringLiteral("row"), 0}, {QStringLiteral("value"), 2}}}}}),
                        "result.replaced[0].column: missing"},
        MalformedAnswer{"rowsAffectedReal", Operation::Execute,
                        response("result", QCborMap{{QStringLiteral("rowsAffected"), 1.0}}), "result.rowsAffected: must be an integer"}),
    [](const auto& param) { return std::string(param.param.name); });

// A QStringList inside the parameter list makes encodeRequest throw BadMessage, so the fault shows
// up when the request is built rather than at the peer.
TEST(RequestCodec, UnsendableValueIsAnEncodingError) {
    const Request r{1, ExecuteRequest{QStringLiteral("pTmp"), QStringLiteral("x"), QVariantList{QVariant(QStringList())}}};
    try {
        encodeRequest(r);
        FAIL() << "encoded";
    } catch (const WireError& e) {
        EXPECT_EQ(e.code(), ErrorCode::BadMessage);
    }
}

} // namespace
