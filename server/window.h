#pragma once
// The server's window: the command log, newest first, and a few controls.

#include <QWidget>

class QPlainTextEdit;

namespace sylvar::server {

class CommandLog;

class ServerWindow : public QWidget {
    Q_OBJECT
public:
    explicit ServerWindow(CommandLog& log, QWidget* parent = nullptr);

    // Safe to call from any thread: the log view is refreshed on the window's thread.
    void logChanged();

private:
    void refresh();

    CommandLog& log_;
    QPlainTextEdit* memo1_;
    QPlainTextEdit* memo2_;
    bool pending_ = false;
};

} // namespace sylvar::server
