/*
 * Serves one client's requests over its session: handle runs settleBefore, then dispatch, and
 * turns every exception into an error outcome with a wire code. Dispatch demands hello first and a
 * signed-in user for everything but hello, listing users and signing in. The main read-write
 * connection and the read-only report connection are opened on first use. Open results stay as
 * cursors whose readers are read on in packets, and the shared write counter decides when those
 * readers must be read to the end. Filters are kept per dataset key, and backups and restores pass
 * through temporary files held as transfers.
 */
#include "server/session.h"

#include "server/auth.h"
#include "server/connection.h"
#include "server/posting/rules.h"
#include "server/sql/sqlite_engine.h"
#include "server/storage.h"
#include "server/sql/translator.h"
#include "server/transfer.h"
#include "store/schema.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

namespace sylvar::server {

namespace {

// The error a request method throws; handle passes its code and text to the client unchanged.
class RequestError : public std::runtime_error {
public:
    RequestError(wire::ErrorCode errorCode, const QString& message)
        : std::runtime_error(message.toStdString()), code(errorCode), text(message) {}
    wire::ErrorCode code;
    QString text;
};

// Every service other than Report maps to Main.
Service toService(wire::Service s) {
    return s == wire::Service::Report ? Service::Report : Service::Main;
}

// Hands out the next packet without removing rows from the list; next only moves forward. A
// negative packetSize takes everything left. Example: 10 rows, next 7, packetSize 5 gives n = 3
// rows and next becomes 10.
QList<wire::Row> takePacket(QList<wire::Row>& rows, qsizetype& next, qint64 packetSize) {
    const qsizetype left = rows.size() - next;
    const qsizetype n = packetSize < 0 ? left : std::min<qsizetype>(left, packetSize);
    QList<wire::Row> packet = rows.mid(next, n);
    next += n;
    return packet;
}

// A filter is kept per client dataset (the scope), or per provider dataset
// for a client that names none.
QString filterKey(wire::Service service, const QString& dataset, const QString& scope) {
    // The prefix keeps report and main filters apart, and lowering the name makes the key ignore
    // letter case. Example: Main, dataset "Goods", no scope gives "datas/goods".
    return (service == wire::Service::Report ? QStringLiteral("report/") : QStringLiteral("datas/")) +
           (scope.isEmpty() ? dataset : scope).toLower();
}

} // namespace

// Opens the database, collecting in leftOut what openDatabase reports, and installs the server's
// functions. A SYS user is added only when none exists in any letter case, so calling this again
// changes nothing. The new ID is max(ID) + 1, which is 1 on an empty table. leftOut is returned on
// both paths.
QStringList prepareDatabase(const QString& path, const QString& adminPassword) {
    QStringList leftOut;
    store::Database db = store::openDatabase(path, &leftOut);
    installFunctions(db);
    if (db.scalar(QStringLiteral("SELECT count(*) FROM AppUser WHERE upper(uCode) = 'SYS'")).toInt() > 0)
        return leftOut;
    store::Statement st(db, QStringLiteral("INSERT INTO AppUser (ID, uCode, uName, uPassword) VALUES "
                                           "((SELECT coalesce(max(ID), 0) + 1 FROM AppUser), 'SYS', ?, ?)"));
    st.bind(1, QStringLiteral("管理员"));
    st.bind(2, hashPassword(adminPassword));
    st.step();
    return leftOut;
}

// pause blocks the calling thread for the given time; signIn calls it to hold back repeated
// failures.
ServerContext::ServerContext() {
    registerPostingRules(rules);
    pause = [](std::chrono::milliseconds d) { QThread::msleep(static_cast<unsigned long>(d.count())); };
}

// The min caps the shift at 5, so the wait stops growing at 32 s however many failures pile up.
// Example: FreeAttempts + 2 failures shift by 2 and give 4000 ms.
std::chrono::milliseconds SignInThrottle::delayAfter(int failures) {
    if (failures < FreeAttempts)
        return std::chrono::milliseconds(0);
    const int doublings = std::min(failures - FreeAttempts, 5);
    return std::chrono::milliseconds(1000 << doublings); // 1 s, 2 s, 4 s … 32 s
}

// The key is upper-cased, so one code in any letter case shares one turn and one failure count.
// The per-code mutex is found or made under the map lock, then locked only after that lock is
// released. Sign-ins of one code therefore wait in line without blocking other codes. The count is
// read after the turn is won, so it includes the finish of the attempt just before.
SignInThrottle::Turn::Turn(SignInThrottle& throttle, const QString& code) : throttle_(throttle), key_(code.toUpper()) {
    {
        QMutexLocker lock(&throttle_.mutex_);
        std::shared_ptr<QMutex>& turn = throttle_.turns_[key_];
        if (!turn)
            turn = std::make_shared<QMutex>();
        turn_ = turn;
    }
    lock_ = std::unique_lock<QMutex>(*turn_);
    QMutexLocker lock(&throttle_.mutex_);
    failures_ = throttle_.failures_.value(key_);
}

// Success forgets the code's failures and returns 0; a failure returns the new count in a row.
int SignInThrottle::Turn::finish(bool succeeded) {
    QMutexLocker lock(&throttle_.mutex_);
    if (succeeded) {
        throttle_.failures_.remove(key_);
        return 0;
    }
    return ++throttle_.failures_[key_];
}

Session::Session(ServerContext& context) : context_(context) {}

Session::~Session() = default;

// settleBefore runs before the try, so a failure there is not turned into an error outcome.
wire::Response Session::handle(const wire::Request& request) {
    wire::Response response;
    response.id = request.id;
    settleBefore(request.body);
    try {
        response.outcome = dispatch(request.body);
    } catch (const RequestError& e) {
        response.outcome = wire::ErrorInfo{e.code, e.text};
    } catch (const QueryError& e) {
        response.outcome = wire::ErrorInfo{e.code(), QString::fromUtf8(e.what())};
    } catch (const store::DatabaseError& e) {
        // An SQLite authorizer refusal whose message starts with "Not Execute" becomes
        // CommandRefused; every other database failure is a DatabaseError.
        const auto code = e.code() == SQLITE_AUTH && QString::fromUtf8(e.what()).startsWith(QStringLiteral("Not Execute"))
                              ? wire::ErrorCode::CommandRefused
                              : wire::ErrorCode::DatabaseError;
        response.outcome = wire::ErrorInfo{code, rowErrorMessage(e)};
    } catch (const wire::WireError& e) {
        response.outcome = wire::ErrorInfo{e.code(), e.message()};
    } catch (const ValueError& e) {
        response.outcome = wire::ErrorInfo{wire::ErrorCode::BadMessage, QString::fromUtf8(e.what())};
    } catch (const std::exception& e) {
        response.outcome = wire::ErrorInfo{wire::ErrorCode::ServerError, QString::fromUtf8(e.what())};
    }
    // Counted after the try, so a request of these kinds raises the shared write count even when
    // it failed. Open cursors compare against that count.
    if (std::holds_alternative<wire::SignInRequest>(request.body) ||
        std::holds_alternative<wire::ChangePasswordRequest>(request.body) ||
        std::holds_alternative<wire::ExecuteRequest>(request.body) ||
        std::holds_alternative<wire::ApplyRequest>(request.body) ||
        std::holds_alternative<wire::RightsRequest>(request.body) ||
        std::holds_alternative<wire::RestoreWriteRequest>(request.body))
        ++context_.writes;
    return response;
}

// Saying hello again is allowed and only checks the version again. Any request kind not named
// below falls through to commandLog.
wire::Result Session::dispatch(const wire::RequestBody& body) {
    if (!helloDone_ && !std::holds_alternative<wire::HelloRequest>(body))
        throw RequestError(wire::ErrorCode::HelloRequired, QStringLiteral("the session has not said hello"));
    return std::visit(
        [this](const auto& r) -> wire::Result {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, wire::HelloRequest>)
                return hello(r);
            else if constexpr (std::is_same_v<T, wire::ListUsersRequest>)
                return listUsers();
            else if constexpr (std::is_same_v<T, wire::SignInRequest>)
                return signIn(r);
            else {
                // Checked once here for every request kind below, so those methods may dereference
                // user_ freely.
                requireSignIn();
                if constexpr (std::is_same_v<T, wire::ChangePasswordRequest>)
                    return changePassword(r);
                else if constexpr (std::is_same_v<T, wire::OpenRequest>)
                    return open(r);
                else if constexpr (std::is_same_v<T, wire::FetchRequest>)
                    return fetch(r);
                else if constexpr (std::is_same_v<T, wire::CloseCursorRequest>)
                    return closeCursor(r);
                else if constexpr (std::is_same_v<T, wire::ExecuteRequest>)
                    return execute(r);
                else if constexpr (std::is_same_v<T, wire::ApplyRequest>)
                    return apply(r);
                else if constexpr (std::is_same_v<T, wire::SetFilterRequest>)
                    return setFilter(r);
                else if constexpr (std::is_same_v<T, wire::BackupReadRequest>)
                    return backupRead(r);
                else if constexpr (std::is_same_v<T, wire::RestoreWriteRequest>)
                    return restoreWrite(r);
                else if constexpr (std::is_same_v<T, wire::RightsRequest>)
                    return rights(r);
                else
                    return commandLog();
            }
        },
        body);
}

void Session::requireSignIn() const {
    if (!user_)
        throw RequestError(wire::ErrorCode::NotSignedIn, QStringLiteral("sign in first"));
}

// Built once per session. Moving the unique_ptr into db_ keeps the same object, so the database
// the Executor was built on is the one db_ owns.
Executor& Session::mainExec() {
    if (!exec_) {
        auto db = std::make_unique<store::Database>(context_.databasePath, store::Database::Mode::ReadWrite);
        store::configureConnection(*db);
        prepareConnection(*db, sql::ConnectionAccess::ReadWrite);
        exec_ = std::make_unique<Executor>(*db, context_.log);
        db_ = std::move(db);
    }
    return *exec_;
}

// On SQLite, query_only also makes any statement that tries to write fail on this connection.
Executor& Session::reportExec() {
    if (!reportExec_) {
        auto db = std::make_unique<store::Database>(context_.databasePath, store::Database::Mode::ReadOnly);
        if (db->engine() == store::Engine::Sqlite)
            db->exec(QStringLiteral("PRAGMA query_only = 1"));
        prepareConnection(*db, sql::ConnectionAccess::ReadOnly);
        reportExec_ = std::make_unique<Executor>(*db, context_.log);
        reportDb_ = std::move(db);
    }
    return *reportExec_;
}

wire::Result Session::hello(const wire::HelloRequest& r) {
    // Only an exact match of the protocol versions passes; until one does, helloDone_ stays false.
    if (r.protocolVersion != wire::kProtocolVersion)
        throw RequestError(wire::ErrorCode::VersionMismatch,
                           QStringLiteral("the server speaks protocol %1, the client %2")
                               .arg(wire::kProtocolVersion)
                               .arg(r.protocolVersion));
    helloDone_ = true;
    return wire::HelloResult{context_.serverVersion, wire::kProtocolVersion};
}

// Runs before sign-in, so any client that said hello gets every user code, sorted.
wire::Result Session::listUsers() {
    store::Statement st(mainExec().database(), QStringLiteral("SELECT uCode FROM AppUser ORDER BY uCode"));
    wire::ListUsersResult result;
    while (st.step())
        result.codes.append(st.value(0).toString());
    return result;
}

namespace {

// A text cut to the width of the column that stores it.
QString fitted(const QString& text, const char* table, const char* column) {
    const store::Column* c = store::findTable(QString::fromLatin1(table))->column(QString::fromLatin1(column));
    return c && c->width > 0 ? text.left(c->width) : text;
}

} // namespace

// The computer name is fitted once here; logStamp later uses it as it stands.
wire::Result Session::signIn(const wire::SignInRequest& r) {
    store::Database& db = mainExec().database();
    const QString computer = fitted(r.computerName, "AppLog", "cName");
    // The turn is taken before the user is looked up, so unknown codes are throttled the same way
    // as known ones.
    SignInThrottle::Turn turn(context_.signIns, r.code);
    // The wait is served while holding the code's turn, so every later attempt with that code
    // waits behind it.
    if (const auto wait = SignInThrottle::delayAfter(turn.failuresBefore()); wait.count() > 0)
        context_.pause(wait);
    // Counts the failure, logs it and builds the error for the caller to throw. Unknown user and
    // wrong password both end here.
    const auto failed = [&](wire::ErrorCode code, const QString& message, const char* reason) {
        const int inARow = turn.finish(false);
        // The log names the code and the computer, never the password.
        context_.log.rejected(QStringLiteral("SIGN IN %1 FROM %2").arg(r.code.left(40), computer),
                              QStringLiteral("%1, %2 failed in a row").arg(QLatin1String(reason)).arg(inARow));
        return RequestError(code, message);
    };
    PasswordAccess passwords(db);
    store::Statement st(db, QStringLiteral("SELECT ID, uCode, uName, gName, uPassword FROM AppUser WHERE uCode = ?"));
    st.bind(1, r.code);
    if (!st.step())
        throw failed(wire::ErrorCode::UnknownUser, QStringLiteral("无效的用户代码,请重新输入!"), "unknown user");
    if (!verifyPassword(st.value(4).toString(), r.password))
        throw failed(wire::ErrorCode::WrongPassword, QStringLiteral("无效的密码, 请重新输入!"), "wrong password");
    // Only a verified password resets the count. user_ is set from the columns ID, uCode, uName
    // and gName, plus the fitted computer name.
    turn.finish(true);
    user_ = User{st.value(0).toLongLong(), st.value(1).toString(), st.value(2).toString(), st.value(3).toString(),
                 computer};
    return wire::SignInResult{user_->id, user_->code, user_->name, user_->group};
}

wire::Result Session::changePassword(const wire::ChangePasswordRequest& r) {
    store::Database& db = mainExec().database();
    PasswordAccess passwords(db);
    store::Statement read(db, QStringLiteral("SELECT uPassword FROM AppUser WHERE ID = ?"));
    read.bind(1, user_->id);
    // A user whose row is gone is refused with the same message as a wrong old password.
    if (!read.step() || !verifyPassword(read.value(0).toString(), r.oldPassword))
        throw RequestError(wire::ErrorCode::WrongPassword, QStringLiteral("原口令输入错误，不能成功修改！"));
    store::Statement write(db, QStringLiteral("UPDATE AppUser SET uPassword = ? WHERE ID = ?"));
    write.bind(1, hashPassword(r.newPassword));
    write.bind(2, user_->id);
    write.step();
    // The log shows that a password changed, never the password or its hash.
    context_.log.executed(QStringLiteral("UPDATE AppUser SET uPassword = ? WHERE ID = %1").arg(user_->id));
    return wire::ChangePasswordResult{};
}

wire::Result Session::open(const wire::OpenRequest& r) {
    const Provider* provider = findProvider(toService(r.service), r.provider);
    if (!provider)
        throw RequestError(wire::ErrorCode::UnknownProvider, QStringLiteral("no provider %1").arg(r.provider));
    // A command text of only blanks counts as none and falls back to the provider's own command.
    // When both are empty the request fails.
    const QString sql = r.sql.value_or(QString()).trimmed().isEmpty() ? provider->defaultCommand : *r.sql;
    if (sql.trimmed().isEmpty())
        throw RequestError(wire::ErrorCode::DatabaseError,
                           QStringLiteral("provider %1 has no command of its own: send a command text")
                               .arg(provider->name));
    Executor& exec = r.service == wire::Service::Report ? reportExec() : mainExec();
    auto reader = std::make_shared<RowReader>(exec, *provider, sql, r.params);
    const QString filter = filterKey(r.service, provider->dataset, r.scope);
    // The cursor remembers the write count at open; settleBefore compares it to decide whether to
    // drain it. The filter is looked up for the reader's actual columns.
    Cursor cursor{{}, 0, reader, context_.writes.load(), filterFor(filter, reader->columns())};

    // Only the first packet is read before the answer; the rest follows it.
    wire::OpenResult out;
    out.columns = reader->columns();
    wire::Row row;
    // packetSize counts rows that pass the filter, so a very selective filter can read far more
    // rows than it returns.
    while ((r.packetSize < 0 || out.rows.size() < r.packetSize) && reader->next(row)) {
        if (!cursor.filter || cursor.filter->matches(row))
            out.rows.append(std::move(row));
    }
    // Only a short or unlimited first packet proves the end. Example: packetSize 50 with exactly
    // 50 matching rows keeps a cursor, and the next fetch returns 0 rows with eof.
    if (r.packetSize < 0 || (out.rows.size() < r.packetSize)) {
        out.eof = true; // read to the end
        return out;
    }
    out.eof = false;
    out.cursorId = nextCursor_++;
    cursors_.insert(out.cursorId, std::move(cursor));
    return out;
}

// Reads until wanted unsent rows (rows.size() - next) are buffered; a negative wanted reads to the
// end. A reset reader marks the cursor as exhausted for fetch and hasPendingWork.
void Session::readOn(Cursor& cursor, qsizetype wanted) {
    if (!cursor.reader)
        return;
    wire::Row row;
    try {
        while (wanted < 0 || cursor.rows.size() - cursor.next < wanted) {
            if (!cursor.reader->next(row)) {
                cursor.reader.reset();
                return;
            }
            if (!cursor.filter || cursor.filter->matches(row))
                cursor.rows.append(std::move(row));
        }
    } catch (const std::exception&) {
        // A failure while reading on: the cursor ends with the rows read.
        cursor.reader.reset();
    }
}

// A cursor counts as pending while its reader is still set.
bool Session::hasPendingWork() const {
    return std::any_of(cursors_.cbegin(), cursors_.cend(), [](const Cursor& c) { return c.reader != nullptr; });
}

// Spends a budget of rows over the cursors in order. Each cursor may buffer up to that many more,
// and only rows actually kept are charged. Example: budget 100, the first cursor keeps 60 and
// ends, the next gets 40.
void Session::readAhead(qsizetype rows) {
    for (Cursor& cursor : cursors_) {
        if (!cursor.reader)
            continue;
        const qsizetype before = cursor.rows.size();
        readOn(cursor, cursor.rows.size() - cursor.next + rows);
        rows -= cursor.rows.size() - before;
        if (rows <= 0)
            return;
    }
}

// Reads every live cursor to its end, buffering all its rows and dropping its reader.
void Session::finishPendingWork() {
    for (Cursor& cursor : cursors_)
        readOn(cursor);
}

// Fetch and close leave cursors as they are. An open leaves them only if every live reader was
// opened at the current write count. Every other request first reads all cursors to the end, so
// their rows are those read before the request runs.
void Session::settleBefore(const wire::RequestBody& body) {
    if (std::holds_alternative<wire::FetchRequest>(body) || std::holds_alternative<wire::CloseCursorRequest>(body))
        return;
    if (std::holds_alternative<wire::OpenRequest>(body)) {
        const quint64 now = context_.writes.load();
        if (std::none_of(cursors_.cbegin(), cursors_.cend(),
                         [now](const Cursor& c) { return c.reader && c.writesAtOpen != now; }))
            return;
    }
    finishPendingWork();
}

// An unknown or already finished id fails with UnknownCursor.
wire::Result Session::fetch(const wire::FetchRequest& r) {
    auto it = cursors_.find(r.cursorId);
    if (it == cursors_.end())
        throw RequestError(wire::ErrorCode::UnknownCursor, QStringLiteral("no open result %1").arg(r.cursorId));
    readOn(*it, r.packetSize < 0 ? -1 : r.packetSize);
    wire::FetchResult out;
    out.rows = takePacket(it->rows, it->next, r.packetSize);
    // The end is reached only when the reader is gone and every buffered row has been sent. The
    // cursor is then erased, so later fetches of that id fail.
    out.eof = !it->reader && it->next >= it->rows.size();
    if (out.eof)
        cursors_.erase(it);
    return out;
}

wire::Result Session::closeCursor(const wire::CloseCursorRequest& r) {
    // Closing an unknown id is not an error.
    cursors_.remove(r.cursorId);
    return wire::CloseCursorResult{};
}

wire::Result Session::execute(const wire::ExecuteRequest& r) {
    const Provider* provider = findProvider(Service::Main, r.provider);
    if (!provider)
        throw RequestError(wire::ErrorCode::UnknownProvider, QStringLiteral("no provider %1").arg(r.provider));
    if (provider->kind != ProviderKind::Scratch)
        throw RequestError(wire::ErrorCode::BadMessage,
                           QStringLiteral("provider %1 does not execute statements").arg(provider->name));
    Executor& exec = mainExec();
    const sql::Translation plain = translateStatement(exec, r.sql);
    // A SELECT runs without any scratch rule, for every signed-in user.
    if (plain.kind == sql::StatementKind::Select)
        return wire::ExecuteResult{runTranslated(exec, r.sql, plain, r.params).changes};

    sql::TranslateOptions options;
    const ScratchRule rule = scratchRule(plain.kind, plain.table, plain.writtenColumns, plain.insertsFromQuery);
    // Stamping applies to the administrator too.
    if (rule.stampLog) // the log says who did it, whatever the client wrote
        options.fixedValues = logStamp();
    // refuse and requireCommand throw, so the lines after them run only when the statement is
    // allowed.
    if (!user_->isAdministrator()) {
        if (!rule.allowed)
            refuse(r.sql, QStringLiteral("没有此权限: 不能修改 %1").arg(plain.table));
        if (!rule.command.isEmpty())
            requireCommand(rule.command, r.sql);
        options.returning = rule.ownerColumn;
    }
    // Password hashes are written by the sign-in's own statements only, not
    // even by the administrator's.
    if (plain.table.compare(QLatin1String("AppUser"), Qt::CaseInsensitive) == 0 &&
        plain.writtenColumns.contains(QStringLiteral("uPassword"), Qt::CaseInsensitive))
        refuse(r.sql, QStringLiteral("没有此权限: 密码只能在\"修改密码\"中修改"));
    // The statement is translated again only when stamping or an owner column changes it;
    // otherwise the first translation is reused.
    const sql::Translation t = options.fixedValues.isEmpty() && options.returning.isEmpty()
                                   ? plain
                                   : translateStatement(exec, r.sql, options);

    // A write runs in a write transaction of its own, serial with every other
    // writer (on PostgreSQL also those of other servers). Per-user rows: the
    // statement may touch the user's own rows only, and is taken back when
    // it touched anyone else's.
    store::Database& db = exec.database();
    qint64 changes = 0;
    bool own = true;
    db.begin();
    try {
        const StatementOutcome outcome = runTranslated(exec, r.sql, t, r.params);
        changes = outcome.changes;
        // Every returned owner value must be the user's ID; a null counts as someone else's. No
        // returned rows means nothing foreign was touched, so a statement changing 0 rows commits.
        if (!t.returning.isEmpty())
            own = std::all_of(outcome.returned.cbegin(), outcome.returned.cend(),
                              [&](const QVariant& v) { return !v.isNull() && v.toLongLong() == user_->id; });
        if (own)
            db.commit();
        else
            db.rollback();
    } catch (...) {
        // The rollback runs only if the failure left a transaction open; the error then goes on to
        // handle.
        if (db.inTransaction())
            db.rollback();
        throw;
    }
    // Refused only after the rollback, so the refusal leaves no change behind.
    if (!own)
        refuse(r.sql, QStringLiteral("没有此权限: 不能修改其他用户的 %1").arg(t.table));
    return wire::ExecuteResult{changes};
}

QHash<QString, QVariant> Session::logStamp() const {
    // Only uName is cut here; the computer name was already fitted to AppLog.cName at sign-in.
    return {{QStringLiteral("uName"), fitted(user_->name, "AppLog", "uName")},
            {QStringLiteral("cName"), user_->computer}};
}

// Read from the database on every call, so a change of rights counts for the next check in this
// session.
UserRights Session::currentRights() {
    return UserRights::load(mainExec(), user_->id, user_->isAdministrator());
}

// Logs the refusal, then throws NotAllowed; it never returns.
void Session::refuse(const QString& what, const QString& message) {
    context_.log.rejected(what, message);
    throw RequestError(wire::ErrorCode::NotAllowed, message);
}

void Session::requireCommand(const QString& command, const QString& what) {
    if (!currentRights().holdsCommand(command))
        refuse(what, QStringLiteral("没有此权限: ") + commandCaption(command));
}

wire::Result Session::rights(const wire::RightsRequest& r) {
    // The wire kind is cast by its number, so the two enums must list their kinds in the same
    // order (Grant through Copy).
    const RightsChange change{r.group, RightsChangeKind(int(r.kind)), r.command, r.window, r.action, r.fromGroup};
    const QString what = QStringLiteral("RIGHTS %1 %2 %3 %4 %5 %6")
                             .arg(r.group, QString::number(int(r.kind)), r.command, r.window, r.action, r.fromGroup)
                             .simplified();
    try {
        changeRights(mainExec(), currentRights(), change);
    } catch (const RightsRefused& e) {
        // Only RightsRefused becomes a logged NotAllowed; other failures reach handle as they are.
        refuse(what, e.text);
    }
    return wire::RightsResult{};
}

wire::Result Session::apply(const wire::ApplyRequest& r) {
    QList<ApplyBatch> batches;
    for (const wire::Batch& b : r.batches) {
        const Provider* provider = findProvider(Service::Main, b.provider);
        if (!provider)
            throw RequestError(wire::ErrorCode::UnknownProvider, QStringLiteral("no provider %1").arg(b.provider));
        // Only Table providers of the main service take row changes; one bad batch fails the whole
        // request before anything is applied.
        if (provider->kind != ProviderKind::Table)
            throw RequestError(wire::ErrorCode::BadMessage,
                               QStringLiteral("provider %1 does not accept changes").arg(provider->name));
        ApplyBatch batch{provider, {}};
        const bool log = provider->table == QLatin1String("AppLog");
        for (const wire::RowChange& row : b.rows) {
            RowChange change{row.kind, row.oldValues, row.newValues};
            // Only inserted log rows are stamped; any uName or cName the client sent, in any
            // letter case, is dropped first.
            if (log && change.kind == ChangeKind::Insert) { // the log says who did it
                const QHash<QString, QVariant> stamp = logStamp();
                change.newValues.removeIf([&](const auto& it) {
                    for (auto s = stamp.constBegin(); s != stamp.constEnd(); ++s)
                        if (it.key().compare(s.key(), Qt::CaseInsensitive) == 0)
                            return true;
                    return false;
                });
                for (auto s = stamp.constBegin(); s != stamp.constEnd(); ++s)
                    change.newValues.insert(s.key(), s.value());
            }
            batch.rows.append(std::move(change));
        }
        batches.append(std::move(batch));
    }
    Executor& exec = mainExec();
    // Rights are read inside the request's transaction: a change of rights
    // counts from the next request.
    const auto check = [&]() -> std::optional<ApplyError> {
        // The administrator's rights need no database read; others are loaded through the same
        // executor as the batches.
        const UserRights rights = user_->isAdministrator() ? UserRights::administrator()
                                                           : UserRights::load(exec, user_->id, false);
        std::optional<ApplyError> refused = checkApplyRights(exec, rights, batches);
        // refused->batch indexes into batches, whose provider name is logged with the refusal.
        if (refused)
            context_.log.rejected(QStringLiteral("APPLY %1").arg(batches[refused->batch].provider->name), refused->message);
        return refused;
    };
    const ApplyResult result = applyBatches(exec, batches, int(r.maxErrors), context_.rules, check);
    wire::ApplyResult out;
    out.errorCount = result.errorCount;
    for (const ApplyError& e : result.errors)
        out.errors.append(wire::ApplyError{e.batch, e.row, e.message});
    for (const ReplacedValue& v : result.replaced)
        out.replaced.append(wire::ReplacedValue{v.batch, v.row, v.column, v.value});
    return out;
}

wire::Result Session::setFilter(const wire::SetFilterRequest& r) {
    const Provider* provider = findProviderByDataset(toService(r.service), r.dataset);
    if (!provider)
        throw RequestError(wire::ErrorCode::UnknownDataset, QStringLiteral("no dataset %1").arg(r.dataset));
    const QString key = filterKey(r.service, provider->dataset, r.scope);
    // An empty or blank expression removes the filter and is never checked.
    if (r.expression.trimmed().isEmpty()) {
        filters_.remove(key);
        return wire::SetFilterResult{};
    }
    // Check the expression against the dataset's columns before it replaces
    // the filter in force, so a bad one leaves the old filter working.
    Filter filter;
    filter.expression = r.expression;
    const auto current = filters_.constFind(key);
    // Columns come from the filter in force, else from the provider's own command. With neither,
    // compiling waits until filterFor gets a reader's columns.
    if (current != filters_.constEnd() && !current->columns.isEmpty())
        filter.columns = current->columns;
    else if (!provider->defaultCommand.isEmpty())
        filter.columns = resultColumns(r.service == wire::Service::Report ? reportExec() : mainExec(), *provider,
                                       provider->defaultCommand);
    if (!filter.columns.isEmpty())
        filter.compiled = compileFilter(r.expression, filter.columns);
    filters_.insert(key, std::move(filter));
    return wire::SetFilterResult{};
}

// Recompiles when nothing is compiled yet or the columns differ. So a filter checked against the
// default command is rebuilt for a custom command's columns. nullptr means no filter for that key.
std::shared_ptr<const RowFilter> Session::filterFor(const QString& key, const QList<wire::Column>& columns) {
    auto it = filters_.find(key);
    if (it == filters_.end())
        return nullptr;
    if (!it->compiled || it->columns != columns) {
        it->compiled = compileFilter(it->expression, columns);
        it->columns = columns;
    }
    return it->compiled;
}

wire::Result Session::commandLog() {
    if (!user_->isAdministrator())
        throw RequestError(wire::ErrorCode::NotAllowed, QStringLiteral("only the administrator reads the command log"));
    return wire::CommandLogResult{context_.log.text()};
}

namespace {

// QTemporaryFile replaces XXXXXX with a unique suffix, and by default deletes the file when
// destroyed, so erasing a transfer removes its file.
std::unique_ptr<QTemporaryFile> transferFile(const QString& databasePath) {
    // Beside the database file (same disk, same permissions); for a
    // PostgreSQL database in the system's temporary folder.
    const QString folder = store::isPostgresAddress(databasePath) ? QDir::tempPath()
                                                                   : QFileInfo(databasePath).absolutePath();
    auto file = std::make_unique<QTemporaryFile>(QDir(folder).filePath(QStringLiteral(".transfer-XXXXXX")));
    if (!file->open())
        throw RequestError(wire::ErrorCode::ServerError,
                           QStringLiteral("cannot create a temporary file: ") + file->errorString());
    return file;
}

} // namespace

// Transfer id 0 starts a backup. Later calls pass the returned id until eof, when the returned id
// is 0 again.
wire::Result Session::backupRead(const wire::BackupReadRequest& r) {
    qint64 id = r.transferId;
    if (id == 0) {
        Transfer t{transferFile(context_.databasePath), 0};
        // Closed so writeSnapshot writes the file by name, then reopened to read it from the
        // start.
        t.file->close();
        writeSnapshot(mainExec().database(), t.file->fileName());
        if (!t.file->open())
            throw RequestError(wire::ErrorCode::ServerError, t.file->errorString());
        t.total = t.file->size();
        id = nextTransfer_++;
        transfers_.emplace(id, std::move(t));
    }
    auto it = transfers_.find(id);
    // An unknown id, or a finished backup, fails with UnknownCursor.
    if (it == transfers_.end() || !it->second.file->isReadable())
        throw RequestError(wire::ErrorCode::UnknownCursor, QStringLiteral("no backup %1 in progress").arg(id));
    wire::BackupReadResult out;
    out.totalBytes = it->second.total;
    out.bytes = it->second.file->read(r.maxBytes);
    out.eof = it->second.file->atEnd();
    // At the end the transfer is erased, which deletes its temporary file.
    out.transferId = out.eof ? 0 : id;
    if (out.eof)
        transfers_.erase(it);
    return out;
}

// Chunks in between are not checked. A single request with id 0 and finish set is checked once,
// written and restored.
wire::Result Session::restoreWrite(const wire::RestoreWriteRequest& r) {
    // Asked at the start and again before the file replaces the database.
    if (r.transferId == 0 || r.finish)
        requireCommand(QStringLiteral("mnuRestore"), QStringLiteral("RESTORE DATABASE"));
    qint64 id = r.transferId;
    if (id == 0) {
        id = nextTransfer_++;
        transfers_.emplace(id, Transfer{transferFile(context_.databasePath), 0});
    }
    auto it = transfers_.find(id);
    if (it == transfers_.end() || !it->second.file->isWritable())
        throw RequestError(wire::ErrorCode::UnknownCursor, QStringLiteral("no restore %1 in progress").arg(id));
    // A short write fails the request; the transfer stays, so the client may retry with the same
    // id.
    if (it->second.file->write(r.bytes) != r.bytes.size())
        throw RequestError(wire::ErrorCode::ServerError, it->second.file->errorString());
    if (!r.finish)
        return wire::RestoreWriteResult{id};
    // Taken out of the map before restoring, so the transfer is gone even if the restore fails.
    // The file is deleted when t goes out of scope.
    Transfer t = std::move(it->second);
    transfers_.erase(it);
    t.file->close();
    context_.log.executed(QStringLiteral("RESTORE DATABASE"));
    restoreDatabase(mainExec().database(), t.file->fileName());
    return wire::RestoreWriteResult{0};
}

} // namespace sylvar::server
