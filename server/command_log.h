#pragma once
// The process-wide command log: every command that reaches the database is
// put in front of the log, newest first, and the log keeps only its first
// 10240 characters. Sessions on different threads append to it; appends are
// serialised.

#include <QMutex>
#include <QString>

#include <deque>
#include <functional>

namespace sylvar::server {

class CommandLog {
public:
    static constexpr qsizetype Limit = 10240;

    // Records a command that runs.
    void executed(const QString& command);
    // Records a command the guard refused, with the prefix "Not Execute: ".
    void refused(const QString& command);
    // Records a request the server refused before running it (a text it
    // cannot read, a write the user may not make), with the reason, so the
    // log explains every failed request.
    void rejected(const QString& command, const QString& reason);

    QString text() const;
    void clear();

    // Called (outside the lock) with each new entry, for the server window or
    // standard output.
    void setListener(std::function<void(const QString& entry)> listener);

private:
    void prepend(const QString& entry);

    mutable QMutex mutex_;
    // Newest first. Entries wholly beyond the limit are dropped as new ones
    // arrive, so recording a command costs the same however full the log is.
    std::deque<QString> entries_;
    qsizetype length_ = 0; // of all entries, each with its two line breaks
    std::function<void(const QString&)> listener_;
};

} // namespace sylvar::server
