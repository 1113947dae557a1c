#include "server/command_log.h"

namespace sylvar::server {

void CommandLog::executed(const QString& command) {
    prepend(command);
}

void CommandLog::refused(const QString& command) {
    prepend(QStringLiteral("Not Execute: ") + command);
}

void CommandLog::prepend(const QString& entry) {
    std::function<void(const QString&)> listener;
    {
        QMutexLocker lock(&mutex_);
        QString next = entry + QStringLiteral("\n\n") + text_;
        next.truncate(Limit);
        text_ = std::move(next);
        listener = listener_;
    }
    if (listener)
        listener(entry);
}

QString CommandLog::text() const {
    QMutexLocker lock(&mutex_);
    return text_;
}

void CommandLog::clear() {
    QMutexLocker lock(&mutex_);
    text_.clear();
}

void CommandLog::setListener(std::function<void(const QString&)> listener) {
    QMutexLocker lock(&mutex_);
    listener_ = std::move(listener);
}

} // namespace sylvar::server
