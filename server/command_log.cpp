/*
 * Keeps recent commands newest first in a deque under a mutex, trims the oldest as new entries
 * arrive, and passes each new entry to an optional listener.
 */
#include "server/command_log.h"

namespace sylvar::server {

void CommandLog::executed(const QString& command) {
    prepend(command);
}

void CommandLog::refused(const QString& command) {
    prepend(QStringLiteral("Not Execute: ") + command);
}

void CommandLog::rejected(const QString& command, const QString& reason) {
    prepend(QStringLiteral("Refused (%1): %2").arg(reason, command));
}

void CommandLog::prepend(const QString& entry) {
    std::function<void(const QString&)> listener;
    {
        QMutexLocker lock(&mutex_);
        entries_.push_front(entry);
        length_ += entry.size() + 2;
        // The oldest entry is dropped only while the rest still reach Limit; with entries
        // totalling 10300 and an oldest of 100 characters, dropping it would leave 10198, so it
        // stays.
        while (!entries_.empty() && length_ - (entries_.back().size() + 2) >= Limit) {
            length_ -= entries_.back().size() + 2;
            entries_.pop_back();
        }
        // The listener is copied under the lock and called after it is released, so a listener may
        // call text() without blocking on the mutex.
        listener = listener_;
    }
    if (listener)
        listener(entry);
}

QString CommandLog::text() const {
    QMutexLocker lock(&mutex_);
    QString text;
    text.reserve(std::min(length_, Limit));
    for (const QString& entry : entries_) {
        text += entry;
        text += QStringLiteral("\n\n");
        if (text.size() >= Limit)
            break;
    }
    // The last entry appended may run past Limit, so the text is cut to exactly Limit characters.
    text.truncate(Limit);
    return text;
}

void CommandLog::clear() {
    QMutexLocker lock(&mutex_);
    entries_.clear();
    length_ = 0;
}

void CommandLog::setListener(std::function<void(const QString&)> listener) {
    QMutexLocker lock(&mutex_);
    listener_ = std::move(listener);
}

} // namespace sylvar::server
