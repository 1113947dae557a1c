/*
 * Converts protocol messages to and from CBOR maps. A request carries an id, an operation name and
 * an args map; a response carries an optional id and exactly one of a result or an error. Encoders
 * build maps from the structs and leave out empty optional fields. Decoders read through Fields,
 * which rejects duplicate keys and reports each fault as BadMessage with a path such as
 * "args.batches[0].rows[2].kind". The code assumes that enum values, name lists and variant
 * indexes share one order: operationOf casts a variant index to Operation, and Names maps a list
 * position to an enum value. Results are decoded using the operation of the request they answer,
 * since a response does not name its operation.
 */
#include "wire/messages.h"

#include "wire/frame.h"
#include "wire/values.h"

#include <QCborArray>
#include <QCborValue>

#include <algorithm>
#include <limits>

namespace sylvar::wire {

namespace {

// These defaults stand for "no limit" in Fields::integer; checkInteger also uses kMaxInt to choose
// its error wording.
constexpr qint64 kMinInt = std::numeric_limits<qint64>::min();
constexpr qint64 kMaxInt = std::numeric_limits<qint64>::max();

// Every decoding fault of a field ends here, so decoder errors carry BadMessage and a message that
// starts with the field's path.
[[noreturn]] void fail(const QString& path, const QString& problem) {
    throw WireError(ErrorCode::BadMessage, path + QStringLiteral(": ") + problem);
}

// A top-level key has no prefix: join("", "id") is "id", while join("args", "sql") is "args.sql".
QString join(const QString& path, const QString& key) {
    return path.isEmpty() ? key : path + QLatin1Char('.') + key;
}

// For example, indexed("args.batches", 2) gives "args.batches[2]".
QString indexed(const QString& path, qsizetype i) {
    return path + QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
}

// A map a decoder reads: text keys must be unique, since QCborMap keeps
// duplicates and a lookup would silently take the first.
class Fields {
public:
    // Duplicates are rejected when the Fields is built, so each nested map is checked as soon as
    // map(), optionalMap or a decoder wraps it. Non-text keys are skipped here; decodeValueMap
    // rejects them separately. For example, keys b, a, b sort to a, b, b, and adjacent_find
    // reports b.
    Fields(const QCborMap& map, QString path) : map_(map), path_(std::move(path)) {
        QStringList keys;
        keys.reserve(map.size());
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (it.key().isString())
                keys.append(it.key().toString());
        std::sort(keys.begin(), keys.end());
        const auto dup = std::adjacent_find(keys.cbegin(), keys.cend());
        if (dup != keys.cend())
            fail(join(path_, *dup), QStringLiteral("appears twice"));
    }

    const QString& path() const { return path_; }
    QString pathOf(const QString& key) const { return join(path_, key); }

    // A key that is present with a null value counts as present, so it then fails the type checks
    // instead of being treated as absent.
    bool has(const QString& key) const { return map_.contains(key); }

    QCborValue required(const QString& key) const {
        if (!map_.contains(key))
            fail(pathOf(key), QStringLiteral("missing"));
        return map_.value(key);
    }

    qint64 integer(const QString& key, qint64 min = kMinInt, qint64 max = kMaxInt) const {
        return checkInteger(required(key), key, min, max);
    }
    // A key that is present but of the wrong type fails; only a missing key gives nullopt.
    std::optional<qint64> optionalInteger(const QString& key, qint64 min = kMinInt, qint64 max = kMaxInt) const {
        if (!has(key))
            return std::nullopt;
        return checkInteger(map_.value(key), key, min, max);
    }

    QString text(const QString& key) const { return checkText(required(key), key); }
    QString nonEmptyText(const QString& key) const {
        QString s = text(key);
        if (s.isEmpty())
            fail(pathOf(key), QStringLiteral("must not be empty"));
        return s;
    }
    std::optional<QString> optionalText(const QString& key) const {
        if (!has(key))
            return std::nullopt;
        return checkText(map_.value(key), key);
    }

    bool boolean(const QString& key) const { return checkBool(required(key), key); }
    // absent is returned only for a missing key; a present non-boolean still fails.
    bool optionalBoolean(const QString& key, bool absent) const {
        return has(key) ? checkBool(map_.value(key), key) : absent;
    }

    QByteArray bytes(const QString& key) const {
        const QCborValue v = required(key);
        if (!v.isByteArray())
            fail(pathOf(key), QStringLiteral("must be a byte string"));
        return v.toByteArray();
    }
    QCborArray array(const QString& key) const {
        const QCborValue v = required(key);
        if (!v.isArray())
            fail(pathOf(key), QStringLiteral("must be an array"));
        return v.toArray();
    }

    Fields map(const QString& key) const {
        const QCborValue v = required(key);
        if (!v.isMap())
            fail(pathOf(key), QStringLiteral("must be a map"));
        return Fields(v.toMap(), pathOf(key));
    }
    // A missing map becomes an empty Fields that still carries its path, so decodeValueMap gives
    // an empty map for it.
    Fields optionalMap(const QString& key) const {
        return has(key) ? map(key) : Fields(QCborMap(), pathOf(key));
    }

    const QCborMap& raw() const { return map_; }

private:
    // isInteger is false for CBOR reals, so 5.0 in an integer field fails rather than being
    // converted.
    qint64 checkInteger(const QCborValue& v, const QString& key, qint64 min, qint64 max) const {
        if (!v.isInteger())
            fail(pathOf(key), QStringLiteral("must be an integer"));
        const qint64 n = v.toInteger();
        // With only a lower bound the message leaves out the maximum: a cursor of 0 against the
        // minimum 1 reads "must be at least 1, not 0".
        if (n < min || n > max)
            fail(pathOf(key), max == kMaxInt ? QStringLiteral("must be at least %1, not %2").arg(min).arg(n)
                                             : QStringLiteral("must be in %1..%2, not %3").arg(min).arg(max).arg(n));
        return n;
    }
    QString checkText(const QCborValue& v, const QString& key) const {
        if (!v.isString())
            fail(pathOf(key), QStringLiteral("must be text"));
        return v.toString();
    }
    bool checkBool(const QCborValue& v, const QString& key) const {
        if (!v.isBool())
            fail(pathOf(key), QStringLiteral("must be true or false"));
        return v.toBool();
    }

    QCborMap map_;
    QString path_;
};

// Lookup tables between enums and their wire names.
template <typename E, std::size_t N>
struct Names {
    // Indexed by the enum's underlying value, so entry i names enumerator i.
    const char* names[N];
    QString name(E e) const { return QLatin1String(names[static_cast<std::size_t>(e)]); }
    // The match is an exact, case-sensitive comparison against each name in order; a name's
    // position becomes the enum value.
    std::optional<E> find(const QString& s) const {
        for (std::size_t i = 0; i < N; ++i)
            if (s == QLatin1String(names[i]))
                return static_cast<E>(i);
        return std::nullopt;
    }
    QString list() const {
        QStringList all;
        for (const char* n : names)
            all.append(QLatin1String(n));
        return all.join(QStringLiteral(", "));
    }
};

// The order must follow the Operation enum and the alternatives of RequestBody and Result, since
// operationOf casts a variant index straight to Operation.
constexpr Names<Operation, 14> kOperations{{"hello", "listUsers", "signIn", "changePassword", "open", "fetch",
                                            "closeCursor", "execute", "apply", "setFilter", "commandLog",
                                            "backupRead", "restoreWrite", "rights"}};
constexpr Names<RightsKind, 7> kRightsKinds{{"grant", "revoke", "withhold", "allow", "all", "clear", "copy"}};
constexpr Names<Service, 2> kServices{{"datas", "report"}};
constexpr Names<RowKind, 3> kRowKinds{{"insert", "modify", "delete"}};
constexpr Names<ColumnType, 8> kColumnTypes{
    {"integer", "smallint", "float", "text", "boolean", "date", "memo", "unknown"}};

// This catches a change in how many alternatives there are, but not a change in their order.
static_assert(std::variant_size_v<RequestBody> == 14 && std::variant_size_v<Result> == 14,
              "one request and one result per Operation");

// The rejected text is cut to 40 characters in the message, so a long input does not bloat the
// error; every allowed name is listed.
template <typename E, std::size_t N>
E enumField(const Fields& f, const QString& key, const Names<E, N>& names) {
    const QString s = f.text(key);
    const auto e = names.find(s);
    if (!e)
        fail(f.pathOf(key), QStringLiteral("'%1' is not one of %2").arg(s.left(40), names.list()));
    return *e;
}

// ---- values, rows and parameters ----

QCborArray encodeValues(const QVariantList& values) {
    QCborArray a;
    for (const QVariant& v : values)
        a.append(encodeValue(v));
    return a;
}

// Each element gets its own path, such as "args.params[1]", so an undecodable value is named by
// its position.
QVariantList decodeValues(const QCborArray& a, const QString& path) {
    QVariantList values;
    values.reserve(a.size());
    for (qsizetype i = 0; i < a.size(); ++i)
        values.append(decodeValue(a.at(i), indexed(path, i)));
    return values;
}

QCborMap encodeValueMap(const QVariantMap& values) {
    QCborMap m;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m.insert(it.key(), encodeValue(it.value()));
    return m;
}

// Keys must be text to become column names. Duplicates never reach insert, because the Fields was
// already checked for them.
QVariantMap decodeValueMap(const Fields& f) {
    QVariantMap values;
    for (auto it = f.raw().cbegin(); it != f.raw().cend(); ++it) {
        if (!it.key().isString())
            fail(f.path(), QStringLiteral("column names must be text"));
        const QString name = it.key().toString();
        values.insert(name, decodeValue(it.value(), f.pathOf(name)));
    }
    return values;
}

QCborArray encodeRows(const QList<Row>& rows) {
    QCborArray a;
    for (const Row& row : rows)
        a.append(encodeValues(row));
    return a;
}

// width is set when the column count is known, as for Open; Fetch passes nullopt because its
// result carries no columns.
QList<Row> decodeRows(const Fields& f, const QString& key, std::optional<qsizetype> width) {
    const QCborArray a = f.array(key);
    QList<Row> rows;
    rows.reserve(a.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QString path = indexed(f.pathOf(key), i);
        if (!a.at(i).isArray())
            fail(path, QStringLiteral("a row must be an array"));
        const QCborArray row = a.at(i).toArray();
        if (width && row.size() != *width)
            fail(path, QStringLiteral("has %1 values for %2 columns").arg(row.size()).arg(*width));
        rows.append(decodeValues(row, path));
    }
    return rows;
}

// An empty positional list is left out and decodes back as an empty list. A map is always sent,
// even when empty, so named parameters keep their form on the other side.
void encodeParams(QCborMap& args, const Params& params) {
    if (const auto* list = std::get_if<QVariantList>(&params)) {
        if (!list->isEmpty())
            args.insert(QStringLiteral("params"), encodeValues(*list));
    } else {
        args.insert(QStringLiteral("params"), encodeValueMap(std::get<QVariantMap>(params)));
    }
}

// A missing params key decodes as an empty positional list, which matches what encodeParams leaves
// out.
Params decodeParams(const Fields& args) {
    const QString key = QStringLiteral("params");
    if (!args.has(key))
        return QVariantList();
    const QCborValue v = args.raw().value(key);
    if (v.isArray())
        return decodeValues(v.toArray(), args.pathOf(key));
    if (v.isMap())
        return decodeValueMap(Fields(v.toMap(), args.pathOf(key)));
    // fail never returns, so no return value is needed after it.
    fail(args.pathOf(key), QStringLiteral("must be an array or a map"));
}

// ---- requests ----

QCborMap encodeArgs(const HelloRequest& r) {
    return {{QStringLiteral("protocol"), r.protocolVersion}, {QStringLiteral("client"), r.clientName}};
}
QCborMap encodeArgs(const ListUsersRequest&) { return {}; }
QCborMap encodeArgs(const SignInRequest& r) {
    return {{QStringLiteral("code"), r.code},
            {QStringLiteral("password"), r.password},
            {QStringLiteral("computer"), r.computerName}};
}
QCborMap encodeArgs(const ChangePasswordRequest& r) {
    return {{QStringLiteral("old"), r.oldPassword}, {QStringLiteral("new"), r.newPassword}};
}
// sql is sent only when set and scope only when non-empty; the decoder turns a missing scope back
// into an empty string.
QCborMap encodeArgs(const OpenRequest& r) {
    QCborMap m{{QStringLiteral("service"), kServices.name(r.service)},
               {QStringLiteral("provider"), r.provider},
               {QStringLiteral("packetSize"), r.packetSize}};
    if (r.sql)
        m.insert(QStringLiteral("sql"), *r.sql);
    if (!r.scope.isEmpty())
        m.insert(QStringLiteral("scope"), r.scope);
    encodeParams(m, r.params);
    return m;
}
QCborMap encodeArgs(const FetchRequest& r) {
    return {{QStringLiteral("cursor"), r.cursorId}, {QStringLiteral("packetSize"), r.packetSize}};
}
QCborMap encodeArgs(const CloseCursorRequest& r) { return {{QStringLiteral("cursor"), r.cursorId}}; }
QCborMap encodeArgs(const ExecuteRequest& r) {
    QCborMap m{{QStringLiteral("provider"), r.provider}, {QStringLiteral("sql"), r.sql}};
    encodeParams(m, r.params);
    return m;
}
QCborMap encodeArgs(const ApplyRequest& r) {
    QCborArray batches;
    for (const Batch& b : r.batches) {
        QCborArray rows;
        for (const RowChange& c : b.rows) {
            QCborMap row{{QStringLiteral("kind"), kRowKinds.name(c.kind)}};
            if (!c.oldValues.isEmpty())
                row.insert(QStringLiteral("old"), encodeValueMap(c.oldValues));
            if (!c.newValues.isEmpty())
                row.insert(QStringLiteral("new"), encodeValueMap(c.newValues));
            rows.append(row);
        }
        batches.append(QCborMap{{QStringLiteral("provider"), b.provider}, {QStringLiteral("rows"), rows}});
    }
    // maxErrors is always sent, since the decoder requires it.
    return {{QStringLiteral("batches"), batches}, {QStringLiteral("maxErrors"), r.maxErrors}};
}
QCborMap encodeArgs(const SetFilterRequest& r) {
    QCborMap m{{QStringLiteral("service"), kServices.name(r.service)},
               {QStringLiteral("dataset"), r.dataset},
               {QStringLiteral("expression"), r.expression}};
    if (!r.scope.isEmpty())
        m.insert(QStringLiteral("scope"), r.scope);
    return m;
}
QCborMap encodeArgs(const CommandLogRequest&) { return {}; }
QCborMap encodeArgs(const BackupReadRequest& r) {
    return {{QStringLiteral("transfer"), r.transferId}, {QStringLiteral("maxBytes"), r.maxBytes}};
}
QCborMap encodeArgs(const RestoreWriteRequest& r) {
    return {{QStringLiteral("transfer"), r.transferId},
            {QStringLiteral("bytes"), r.bytes},
            {QStringLiteral("finish"), r.finish}};
}
QCborMap encodeArgs(const RightsRequest& r) {
    QCborMap m{{QStringLiteral("group"), r.group}, {QStringLiteral("kind"), kRightsKinds.name(r.kind)}};
    // The four optional texts are left out when empty; the decoder's value_or(QString()) restores
    // them as empty strings.
    for (const auto& [key, value] : {std::pair{"command", &r.command}, std::pair{"window", &r.window},
                                     std::pair{"action", &r.action}, std::pair{"from", &r.fromGroup}})
        if (!value->isEmpty())
            m.insert(QLatin1String(key), *value);
    return m;
}

// Each case reads the fields its encoder writes. A missing required key fails with "missing", and
// keys it does not read are ignored.
RequestBody decodeArgs(Operation op, const Fields& a) {
    switch (op) {
    case Operation::Hello:
        return HelloRequest{a.integer(QStringLiteral("protocol")), a.text(QStringLiteral("client"))};
    case Operation::ListUsers:
        return ListUsersRequest{};
    case Operation::SignIn:
        return SignInRequest{a.text(QStringLiteral("code")), a.text(QStringLiteral("password")),
                             a.text(QStringLiteral("computer"))};
    case Operation::ChangePassword:
        return ChangePasswordRequest{a.text(QStringLiteral("old")), a.text(QStringLiteral("new"))};
    case Operation::Open: {
        OpenRequest r;
        r.service = enumField(a, QStringLiteral("service"), kServices);
        r.provider = a.nonEmptyText(QStringLiteral("provider"));
        r.sql = a.optionalText(QStringLiteral("sql"));
        r.params = decodeParams(a);
        // The lower bound is kAllRows; packetSize has no upper bound here.
        r.packetSize = a.integer(QStringLiteral("packetSize"), kAllRows);
        r.scope = a.optionalText(QStringLiteral("scope")).value_or(QString());
        return r;
    }
    case Operation::Fetch:
        // Cursor ids in requests start at 1, because 0 is what an Open result uses when no cursor
        // stays open.
        return FetchRequest{a.integer(QStringLiteral("cursor"), 1), a.integer(QStringLiteral("packetSize"), kAllRows)};
    case Operation::CloseCursor:
        return CloseCursorRequest{a.integer(QStringLiteral("cursor"), 1)};
    case Operation::Execute: {
        ExecuteRequest r;
        r.provider = a.nonEmptyText(QStringLiteral("provider"));
        r.sql = a.text(QStringLiteral("sql"));
        r.params = decodeParams(a);
        return r;
    }
    case Operation::Apply: {
        ApplyRequest r;
        const QCborArray batches = a.array(QStringLiteral("batches"));
        for (qsizetype i = 0; i < batches.size(); ++i) {
            // Paths nest as they descend, so a bad row kind reads as
            // "args.batches[0].rows[2].kind".
            const QString bpath = indexed(a.pathOf(QStringLiteral("batches")), i);
            if (!batches.at(i).isMap())
                fail(bpath, QStringLiteral("must be a map"));
            const Fields bf(batches.at(i).toMap(), bpath);
            Batch batch;
            batch.provider = bf.nonEmptyText(QStringLiteral("provider"));
            const QCborArray rows = bf.array(QStringLiteral("rows"));
            for (qsizetype j = 0; j < rows.size(); ++j) {
                const QString rpath = indexed(bf.pathOf(QStringLiteral("rows")), j);
                if (!rows.at(j).isMap())
                    fail(rpath, QStringLiteral("must be a map"));
                const Fields rf(rows.at(j).toMap(), rpath);
                RowChange change;
                change.kind = enumField(rf, QStringLiteral("kind"), kRowKinds);
                change.oldValues = decodeValueMap(rf.optionalMap(QStringLiteral("old")));
                change.newValues = decodeValueMap(rf.optionalMap(QStringLiteral("new")));
                // An inserted row has no old values and a deleted row no new
                // ones; anything else is a client fault the server must not guess at.
                if (change.kind == RowKind::Insert && !change.oldValues.isEmpty())
                    fail(rf.pathOf(QStringLiteral("old")), QStringLiteral("an inserted row has no old values"));
                if (change.kind == RowKind::Delete && !change.newValues.isEmpty())
                    fail(rf.pathOf(QStringLiteral("new")), QStringLiteral("a deleted row has no new values"));
                batch.rows.append(std::move(change));
            }
            r.batches.append(std::move(batch));
        }
        // The lower bound is kAnyErrors, with no upper bound.
        r.maxErrors = a.integer(QStringLiteral("maxErrors"), kAnyErrors);
        return r;
    }
    case Operation::SetFilter:
        return SetFilterRequest{enumField(a, QStringLiteral("service"), kServices),
                                a.nonEmptyText(QStringLiteral("dataset")), a.text(QStringLiteral("expression")),
                                a.optionalText(QStringLiteral("scope")).value_or(QString())};
    case Operation::CommandLog:
        return CommandLogRequest{};
    case Operation::BackupRead:
        return BackupReadRequest{a.integer(QStringLiteral("transfer"), 0),
                                 a.integer(QStringLiteral("maxBytes"), 1, kMaxFrameSize / 2)};
    case Operation::RestoreWrite:
        return RestoreWriteRequest{a.integer(QStringLiteral("transfer"), 0), a.bytes(QStringLiteral("bytes")),
                                   a.boolean(QStringLiteral("finish"))};
    case Operation::Rights:
        return RightsRequest{a.nonEmptyText(QStringLiteral("group")), enumField(a, QStringLiteral("kind"), kRightsKinds),
                             a.optionalText(QStringLiteral("command")).value_or(QString()),
                             a.optionalText(QStringLiteral("window")).value_or(QString()),
                             a.optionalText(QStringLiteral("action")).value_or(QString()),
                             a.optionalText(QStringLiteral("from")).value_or(QString())};
    }
    // Reached only when op holds a value outside the enumerators that the switch handles.
    fail(a.path(), QStringLiteral("unhandled operation"));
}

// ---- results ----

QCborMap encodeResult(const HelloResult& r) {
    return {{QStringLiteral("server"), r.serverVersion}, {QStringLiteral("protocol"), r.protocolVersion}};
}
QCborMap encodeResult(const ListUsersResult& r) {
    // fromStringList writes each code as a CBOR text string, which the decoder requires of every
    // element.
    return {{QStringLiteral("codes"), QCborArray::fromStringList(r.codes)}};
}
QCborMap encodeResult(const SignInResult& r) {
    return {{QStringLiteral("userId"), r.userId},
            {QStringLiteral("code"), r.code},
            {QStringLiteral("name"), r.name},
            {QStringLiteral("group"), r.group}};
}
QCborMap encodeResult(const ChangePasswordResult&) { return {}; }
QCborMap encodeResult(const OpenResult& r) {
    QCborArray columns;
    for (const Column& c : r.columns) {
        QCborMap m{{QStringLiteral("name"), c.name}, {QStringLiteral("type"), kColumnTypes.name(c.type)}};
        // width is sent only when set, and readOnly only when true; the decoder reads a missing
        // readOnly as false.
        if (c.width)
            m.insert(QStringLiteral("width"), *c.width);
        if (c.readOnly)
            m.insert(QStringLiteral("readOnly"), true);
        columns.append(m);
    }
    return {{QStringLiteral("cursor"), r.cursorId},
            {QStringLiteral("columns"), columns},
            {QStringLiteral("rows"), encodeRows(r.rows)},
            {QStringLiteral("eof"), r.eof}};
}
QCborMap encodeResult(const FetchResult& r) {
    return {{QStringLiteral("rows"), encodeRows(r.rows)}, {QStringLiteral("eof"), r.eof}};
}
QCborMap encodeResult(const CloseCursorResult&) { return {}; }
QCborMap encodeResult(const ExecuteResult& r) { return {{QStringLiteral("rowsAffected"), r.rowsAffected}}; }
QCborMap encodeResult(const ApplyResult& r) {
    QCborArray errors;
    for (const ApplyError& e : r.errors)
        errors.append(QCborMap{{QStringLiteral("batch"), e.batch},
                               {QStringLiteral("row"), e.row},
                               {QStringLiteral("message"), e.message}});
    QCborMap m{{QStringLiteral("errorCount"), r.errorCount}, {QStringLiteral("errors"), errors}};
    // Left out when empty, as older peers know no such field.
    if (!r.replaced.isEmpty()) {
        QCborArray replaced;
        for (const ReplacedValue& v : r.replaced)
            replaced.append(QCborMap{{QStringLiteral("batch"), v.batch},
                                     {QStringLiteral("row"), v.row},
                                     {QStringLiteral("column"), v.column},
                                     {QStringLiteral("value"), encodeValue(v.value)}});
        m.insert(QStringLiteral("replaced"), replaced);
    }
    return m;
}
QCborMap encodeResult(const SetFilterResult&) { return {}; }
QCborMap encodeResult(const CommandLogResult& r) { return {{QStringLiteral("text"), r.text}}; }
QCborMap encodeResult(const BackupReadResult& r) {
    return {{QStringLiteral("transfer"), r.transferId},
            {QStringLiteral("total"), r.totalBytes},
            {QStringLiteral("bytes"), r.bytes},
            {QStringLiteral("eof"), r.eof}};
}
QCborMap encodeResult(const RestoreWriteResult& r) { return {{QStringLiteral("transfer"), r.transferId}}; }
QCborMap encodeResult(const RightsResult&) { return {}; }

Result decodeResult(Operation op, const Fields& f) {
    switch (op) {
    case Operation::Hello:
        // A missing or non-text server field fails here, before hello compares the protocol
        // version.
        return HelloResult{f.text(QStringLiteral("server")), f.integer(QStringLiteral("protocol"))};
    case Operation::ListUsers: {
        ListUsersResult r;
        const QCborArray codes = f.array(QStringLiteral("codes"));
        for (qsizetype i = 0; i < codes.size(); ++i) {
            if (!codes.at(i).isString())
                fail(indexed(f.pathOf(QStringLiteral("codes")), i), QStringLiteral("must be text"));
            r.codes.append(codes.at(i).toString());
        }
        return r;
    }
    case Operation::SignIn:
        return SignInResult{f.integer(QStringLiteral("userId")), f.text(QStringLiteral("code")),
                            f.text(QStringLiteral("name")), f.text(QStringLiteral("group"))};
    case Operation::ChangePassword:
        return ChangePasswordResult{};
    case Operation::Open: {
        OpenResult r;
        r.cursorId = f.integer(QStringLiteral("cursor"), 0);
        const QCborArray columns = f.array(QStringLiteral("columns"));
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const QString path = indexed(f.pathOf(QStringLiteral("columns")), i);
            if (!columns.at(i).isMap())
                fail(path, QStringLiteral("must be a map"));
            const Fields cf(columns.at(i).toMap(), path);
            Column c;
            c.name = cf.nonEmptyText(QStringLiteral("name"));
            c.type = enumField(cf, QStringLiteral("type"), kColumnTypes);
            c.width = cf.optionalInteger(QStringLiteral("width"), 0);
            c.readOnly = cf.optionalBoolean(QStringLiteral("readOnly"), false);
            r.columns.append(std::move(c));
        }
        // Every row must hold exactly one value per column just read: with 3 columns, a row of 2
        // values fails.
        r.rows = decodeRows(f, QStringLiteral("rows"), r.columns.size());
        r.eof = f.boolean(QStringLiteral("eof"));
        // A cursor stays open exactly while rows remain to be fetched.
        if (r.eof != (r.cursorId == 0))
            fail(f.pathOf(QStringLiteral("cursor")), r.eof ? QStringLiteral("must be 0 when eof is true")
                                                           : QStringLiteral("must be set when eof is false"));
        return r;
    }
    case Operation::Fetch:
        // Fetch rows are not checked against any width, because the column count is not known
        // here.
        return FetchResult{decodeRows(f, QStringLiteral("rows"), std::nullopt), f.boolean(QStringLiteral("eof"))};
    case Operation::CloseCursor:
        return CloseCursorResult{};
    case Operation::Execute:
        // The lower bound is -1; no upper bound applies.
        return ExecuteResult{f.integer(QStringLiteral("rowsAffected"), -1)};
    case Operation::Apply: {
        ApplyResult r;
        r.errorCount = f.integer(QStringLiteral("errorCount"), 0);
        const QCborArray errors = f.array(QStringLiteral("errors"));
        for (qsizetype i = 0; i < errors.size(); ++i) {
            const QString path = indexed(f.pathOf(QStringLiteral("errors")), i);
            if (!errors.at(i).isMap())
                fail(path, QStringLiteral("must be a map"));
            const Fields ef(errors.at(i).toMap(), path);
            r.errors.append(ApplyError{ef.integer(QStringLiteral("batch"), 0), ef.integer(QStringLiteral("row"), 0),
                                       ef.text(QStringLiteral("message"))});
        }
        // The count may exceed the number of listed errors but may not be smaller: errorCount 5
        // with 2 listed passes, and 1 with 2 listed fails.
        if (r.errorCount < r.errors.size())
            fail(f.pathOf(QStringLiteral("errorCount")), QStringLiteral("is less than the errors listed"));
        // replaced is optional, matching the encoder, which leaves it out when empty.
        if (f.has(QStringLiteral("replaced"))) {
            const QCborArray replaced = f.array(QStringLiteral("replaced"));
            for (qsizetype i = 0; i < replaced.size(); ++i) {
                const QString path = indexed(f.pathOf(QStringLiteral("replaced")), i);
                if (!replaced.at(i).isMap())
                    fail(path, QStringLiteral("must be a map"));
                const Fields vf(replaced.at(i).toMap(), path);
                const QString value = QStringLiteral("value");
                r.replaced.append(ReplacedValue{vf.integer(QStringLiteral("batch"), 0),
                                                vf.integer(QStringLiteral("row"), 0),
                                                vf.nonEmptyText(QStringLiteral("column")),
                                                decodeValue(vf.required(value), vf.pathOf(value))});
            }
        }
        return r;
    }
    case Operation::SetFilter:
        return SetFilterResult{};
    case Operation::CommandLog:
        return CommandLogResult{f.text(QStringLiteral("text"))};
    case Operation::BackupRead:
        return BackupReadResult{f.integer(QStringLiteral("transfer"), 0), f.integer(QStringLiteral("total"), 0),
                                f.bytes(QStringLiteral("bytes")), f.boolean(QStringLiteral("eof"))};
    case Operation::RestoreWrite:
        return RestoreWriteResult{f.integer(QStringLiteral("transfer"), 0)};
    case Operation::Rights:
        return RightsResult{};
    }
    // Reached only when op holds a value outside the handled enumerators.
    fail(f.path(), QStringLiteral("unhandled operation"));
}

} // namespace

QString operationName(Operation op) { return kOperations.name(op); }
std::optional<Operation> operationFromName(const QString& name) { return kOperations.find(name); }

QString columnTypeName(ColumnType type) { return kColumnTypes.name(type); }
std::optional<ColumnType> columnTypeFromName(const QString& name) { return kColumnTypes.find(name); }

// Relies on the RequestBody alternatives following the Operation enum order, as kOperations does.
Operation operationOf(const RequestBody& body) { return static_cast<Operation>(body.index()); }
Operation operationOf(const Result& result) { return static_cast<Operation>(result.index()); }

// std::visit picks the encodeArgs overload that matches the request alternative held in body.
QCborMap encodeRequest(const Request& request) {
    return {{QStringLiteral("id"), request.id},
            {QStringLiteral("op"), operationName(operationOf(request.body))},
            {QStringLiteral("args"), std::visit([](const auto& r) { return encodeArgs(r); }, request.body)}};
}

Request decodeRequest(const QCborMap& message) {
    const Fields f(message, QString());
    Request request;
    // Negative ids fail as BadMessage.
    request.id = f.integer(QStringLiteral("id"), 0);
    const QString name = f.text(QStringLiteral("op"));
    const auto op = operationFromName(name);
    // An unknown name is reported as UnknownOperation rather than BadMessage. The name is cut to
    // 40 characters in the message.
    if (!op)
        throw WireError(ErrorCode::UnknownOperation,
                        QStringLiteral("unknown operation '%1'").arg(name.left(40)));
    // A missing args map decodes as empty, so operations without arguments accept it. Operations
    // with required fields then fail with a path such as "args.sql: missing".
    request.body = decodeArgs(*op, f.optionalMap(QStringLiteral("args")));
    return request;
}

// Reads only the id, leniently, so an error response can still name a request that fails full
// decoding. A missing, non-integer or negative id gives nullopt.
std::optional<qint64> requestIdOf(const QCborMap& message) {
    const QCborValue id = message.value(QStringLiteral("id"));
    if (!id.isInteger() || id.toInteger() < 0)
        return std::nullopt;
    return id.toInteger();
}

QCborMap encodeResponse(const Response& response) {
    QCborMap m;
    // A response without an id is sent with no id key at all.
    if (response.id)
        m.insert(QStringLiteral("id"), *response.id);
    if (const auto* error = std::get_if<ErrorInfo>(&response.outcome)) {
        m.insert(QStringLiteral("error"), QCborMap{{QStringLiteral("code"), static_cast<qint64>(error->code)},
                                                   {QStringLiteral("message"), error->message}});
    } else {
        m.insert(QStringLiteral("result"),
                 std::visit([](const auto& r) { return encodeResult(r); }, std::get<Result>(response.outcome)));
    }
    return m;
}

Response decodeResponse(const QCborMap& message, Operation op) {
    const Fields f(message, QString());
    Response response;
    // A null id answers a request whose id could not be read.
    if (f.has(QStringLiteral("id")) && !f.raw().value(QStringLiteral("id")).isNull())
        response.id = f.integer(QStringLiteral("id"), 0);
    const bool hasResult = f.has(QStringLiteral("result"));
    const bool hasError = f.has(QStringLiteral("error"));
    // Having both keys or neither fails under the path "response".
    if (hasResult == hasError)
        fail(QStringLiteral("response"), QStringLiteral("must hold exactly one of result and error"));
    if (hasError) {
        const Fields e = f.map(QStringLiteral("error"));
        // The code is not range-checked; errorCodeName prints a code it does not know as a number.
        response.outcome = ErrorInfo{static_cast<ErrorCode>(e.integer(QStringLiteral("code"))),
                                     e.text(QStringLiteral("message"))};
    } else {
        // The result is decoded as the type for op, so a response must be matched to the request
        // it answers before this is called.
        response.outcome = decodeResult(op, f.map(QStringLiteral("result")));
    }
    return response;
}

// An error response needs no result, so its outcome holds only the code and message.
Response errorResponse(std::optional<qint64> id, ErrorCode code, const QString& message) {
    return Response{id, ErrorInfo{code, message}};
}

} // namespace sylvar::wire
