#pragma once
// One client connection's session: what it may do before and after signing
// in, its database connections, open results and dataset filters. A session
// lives on its connection's thread; sessions share only the database file and
// the server context.

#include "server/apply.h"
#include "server/command_log.h"
#include "server/query.h"
#include "store/sqlite.h"
#include "wire/messages.h"

#include <QHash>
#include <QTemporaryFile>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace sylvar::server {

// What every session of the process shares.
struct ServerContext {
    ServerContext(); // with every posting rule registered
    QString databasePath;
    QString serverVersion = QStringLiteral("0.1");
    CommandLog log;
    PostingRules rules;
};

// Creates the database when missing, with the administrator "SYS" whose
// first password is `adminPassword` (empty: no password).
void prepareDatabase(const QString& path, const QString& adminPassword);

class Session {
public:
    explicit Session(ServerContext& context);
    ~Session();

    // Answers one request. Never throws: every failure becomes an error response.
    wire::Response handle(const wire::Request& request);

    bool signedIn() const { return user_.has_value(); }

    // Work left after an answer was sent: the rest of the rows of a cursor just
    // opened are read now, so the first packet goes out at once and no read
    // snapshot outlives the request by more than the read.
    void finishPendingWork();

private:
    struct User {
        qint64 id = 0;
        QString code;
        QString name;
        QString group;
        bool isAdministrator() const { return code.compare(QStringLiteral("SYS"), Qt::CaseInsensitive) == 0; }
    };
    struct Cursor {
        QList<wire::Row> rows;
        qsizetype next = 0;
        // Rows not read yet: read right after the answer that opened the cursor.
        std::shared_ptr<RowReader> reader;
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

    // The read-write connection, opened on first use so that a missing or
    // locked file fails the request and not the session.
    Executor& mainExec();
    // A read-only connection for the report service: a report text can never write.
    Executor& reportExec();
    void requireSignIn() const;
    // The dataset's filter for these columns, or nullptr when it has none.
    std::shared_ptr<const RowFilter> filterFor(wire::Service service, const QString& dataset,
                                               const QList<wire::Column>& columns);
    static void drain(Cursor& cursor);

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
