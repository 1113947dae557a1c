#pragma once
// The client application: the error handler every uncaught error reaches, the
// single-instance guard, Chinese texts for Qt's own dialogs.

#include <QApplication>

class QLocalServer;

namespace sylvar::client {

class SylvarApplication : public QApplication {
    Q_OBJECT
public:
    SylvarApplication(int& argc, char** argv);

    // Shows an error that reached the event loop in a warning box titled
    // "系统提示", its text translated for the common platform texts.
    bool notify(QObject* receiver, QEvent* event) override;

    // True when another client runs on this desktop: it is asked to come up
    // and this one should end. Otherwise this one becomes the running one and
    // raises `window` when a later start asks.
    bool anotherInstanceRuns();
    void raiseOnRequest(QWidget* window);

private:
    QString instanceName() const;
    QLocalServer* guard_ = nullptr;
};

// The program's look on top of the platform's: passwords masked with "*",
// tooltips that come and go after 5 ms.
void InstallSylvarStyle(QApplication& app);

// The text shown for an error.
QString ErrorText(const std::exception& e);
void ShowError(const std::exception& e);

} // namespace sylvar::client
