#pragma once
// One client connection's session: what it may do before and after signing
// in, its database connections, open results and dataset filters. A session
// lives on its connection's thread; sessions share only the database file and
// the server context.

#include "server/apply.h"
#include "server/command_log.h"
#include "server/query.h"
#include "server/rights.h"
#include "store/sqlite.h"
#include "wire/messages.h"

#include <QHash>
#include <QMutex>
#include <QTemporaryFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <optional>

namespace sylvar::server {

// What every session of the process shares.
// Failed sign-ins in a row, by user code: after five, every further attempt
// for that code waits, longer each time, and attempts for one code take turns.
class SignInThrottle {
public:
    static constexpr int FreeAttempts = 5;
    // The wait before the next attempt after `failures` failures in a row.
    static std::chrono::milliseconds delayAfter(int failures);

    // Holds the code's turn for the length of one attempt.
    class Turn {
    public:
        Turn(SignInThrottle& throttle, const QString& code);
        int failuresBefore() const { return failures_; }
        // Records the attempt's outcome; returns the failures in a row now.
        int finish(bool succeeded);

    private:
        SignInThrottle& throttle_;
        QString key_;
        std::shared_ptr<QMutex> turn_;
        std::unique_lock<QMutex> lock_;
        int failures_ = 0;
    };

private:
    QMutex mutex_;
    QHash<QString, int> failures_;
    QHash<QString, std::shared_ptr<QMutex>> turns_;
};

struct ServerContext {
    ServerContext(); // with every posting rule registered
    QString databasePath;
    QString serverVersion = QStringLiteral("0.1");
    CommandLog log;
    PostingRules rules;
    SignInThrottle signIns;
    // How a session waits before a throttled sign-in (tests record it instead).
    std::function<void(std::chrono::milliseconds)> pause;
    // Bumped after every request that may have written: a session holding a
    // read snapshot older than this finishes it before it opens another query,
    // so a query never misses a change committed before it was asked.
    std::atomic<quint64> writes{0};
};

// Creates the database when missing, with the administrator "SYS" whose
// first password is `adminPassword` (empty: no password), and upgrades an older
// one. Returns the names of the indexes its rows keep out (two documents with
// one number in a file from before numbers were unique).
QStringList prepareDatabase(const QString& path, const QString& adminPassword);

class Session {
public:
    explicit Session(ServerContext& context);
    ~Session();

    // Answers one request. Never throws: every failure becomes an error response.
    wire::Response handle(const wire::Request& request);

    bool signedIn() const { return user_.has_value(); }

    // Rows of open cursors not read yet. The first packet goes out at once; the
    // rest is read a slice at a time between requests (readAhead), so the next
    // request of the client does not wait for a long result. Every request
    // that may write first reads them all (finishPendingWork): no write meets a
    // read snapshot of its own connection.
    bool hasPendingWork() const;
    // Reads up to `rows` rows of the pending cursors, oldest first.
    void readAhead(qsizetype rows);
    void finishPendingWork();

private:
    struct User {
        qint64 id = 0;
        QString code;
        QString name;
        QString group;
        QString computer; // as the client named it, cut to the log's width
        bool isAdministrator() const { return code.compare(QStringLiteral("SYS"), Qt::CaseInsensitive) == 0; }
    };
    struct Cursor {
        QList<wire::Row> rows;
        qsizetype next = 0;
        // Rows not read yet, read on between requests.
        std::shared_ptr<RowReader> reader;
        quint64 writesAtOpen = 0; // the server's write count when the query ran
        std::shared_ptr<const RowFilter> filter;
    };
    struct Filter {
        QString expression;
        std::shared_ptr<const RowFilter> compiled; // built for `columns`
        QList<wire::Column> columns;         // the columns it was built for
    };

    wire::Result dispatch(const wire::RequestBody& body);
    wire::Result hello(const wire::HelloRequest& r);
    wire::Result listUsers();
    wire::Result signIn(const wire::SignInRequest& r);
    wire::Result changePassword(const wire::ChangePasswordRequest& r);
    wire::Result open(const wire::OpenRequest& r);
    wire::Result fetch(const wire::FetchRequest& r);
    wire::Result closeCursor(const wire::CloseCursorRequest& r);
    wire::Result execute(const wire::ExecuteRequest& r);
    wire::Result apply(const wire::ApplyRequest& r);
    wire::Result setFilter(const wire::SetFilterRequest& r);
    wire::Result commandLog();
    wire::Result backupRead(const wire::BackupReadRequest& r);
    wire::Result restoreWrite(const wire::RestoreWriteRequest& r);
    wire::Result rights(const wire::RightsRequest& r);

    // What the server writes into a new log row itself: the user and computer.
    QHash<QString, QVariant> logStamp() const;
    // The signed-in user's rights, read now.
    UserRights currentRights();
    // Refuses the request unless the user holds the command; logs the refusal.
    void requireCommand(const QString& command, const QString& what);
    // Refuses a request with NotAllowed and puts it in the command log.
    [[noreturn]] void refuse(const QString& what, const QString& message);

    // The read-write connection, opened on first use so that a missing or
    // locked file fails the request and not the session.
    Executor& mainExec();
    // A read-only connection for the report service: a report text can never write.
    Executor& reportExec();
    void requireSignIn() const;
    // The filter kept under the key, compiled for the result columns.
    std::shared_ptr<const RowFilter> filterFor(const QString& key, const QList<wire::Column>& columns);
    // Reads on until `wanted` rows wait in the cursor (-1: to the end).
    static void readOn(Cursor& cursor, qsizetype wanted = -1);
    // Pending cursors read to the end when a request may write, or when an
    // open would otherwise join a snapshot older than a committed write.
    void settleBefore(const wire::RequestBody& body);

    ServerContext& context_;
    bool helloDone_ = false;
    std::optional<User> user_;
    std::unique_ptr<store::Database> db_;
    std::unique_ptr<store::Database> reportDb_;
    std::unique_ptr<Executor> exec_;
    std::unique_ptr<Executor> reportExec_;
    QHash<qint64, Cursor> cursors_;
    qint64 nextCursor_ = 1;
    QHash<QString, Filter> filters_; // by service and dataset, lower case
    // Backups being read and restores being written, each a temporary file
    // beside the database, removed when done or when the session ends.
    struct Transfer {
        std::unique_ptr<QTemporaryFile> file;
        qint64 total = 0;
    };
    std::map<qint64, Transfer> transfers_;
    qint64 nextTransfer_ = 1;
};

} // namespace sylvar::server
