/*
 * Sets up the client application. Errors become translated warning text. A style masks passwords
 * and shortens tooltip delays, and Qt's own texts are loaded in Chinese. Event dispatch drops
 * tooltips while tips are off and shows any std::exception that escapes a handler. A
 * single-instance guard runs over a local socket named per user and display: anotherInstanceRuns
 * either pokes a client already listening or starts listening itself, so raiseOnRequest only has
 * an effect after that call created the guard.
 */
#include "client/shell/application.h"

#include "client/data/messages.h"
#include "client/data/user_options.h"
#include "client/data/error_text.h"
#include "client/shell/pictures.h"
#include "common/chinese_font.h"
#include "wire/errors.h"

#include <QLibraryInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProxyStyle>
#include <QTranslator>
#include <QWidget>

#include <unistd.h>

namespace sylvar::client {

QString ErrorText(const std::exception& e) {
    // Wire errors supply their own message; any other exception falls back to what(), read as
    // UTF-8, before translation.
    if (const auto* w = dynamic_cast<const wire::WireError*>(&e))
        return TranslateErrorMessage(w->message());
    return TranslateErrorMessage(QString::fromUtf8(e.what()));
}

void ShowError(const std::exception& e) {
    AppMessages().warning(QStringLiteral("系统提示"), ErrorText(e));
}

namespace {

class SylvarStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        switch (hint) {
        case SH_LineEdit_PasswordCharacter:
            return '*';
        case SH_ToolTip_WakeUpDelay:
        case SH_ToolTip_FallAsleepDelay:
            return 5;
        default:
            return QProxyStyle::styleHint(hint, option, widget, returnData);
        }
    }
};

} // namespace

void InstallSylvarStyle(QApplication& app) {
    app.setStyle(new SylvarStyle);
}

SylvarApplication::SylvarApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Sylvar"));
    InstallSylvarStyle(*this);
    setWindowIcon(ProductIcon());
    useChineseFont(*this);
    // Qt's own buttons and dialogs in Chinese ("是", "否", "取消").
    auto* translator = new QTranslator(this);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
}

bool SylvarApplication::notify(QObject* receiver, QEvent* event) {
    // Returning true marks the tooltip event as handled, so no tooltip appears while the option is
    // off.
    if (event->type() == QEvent::ToolTip && !CurrentUserOptions().showTips)
        return true; // 我的设置: operation tips off
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowError(e);
    }
    // Reached only after an exception was shown: the event counts as not handled and the event
    // loop keeps running.
    return false;
}

QString SylvarApplication::instanceName() const {
    // One client per user and desktop.
    QString display = qEnvironmentVariable("DISPLAY", qEnvironmentVariable("WAYLAND_DISPLAY"));
    // Example: uid 1000 with DISPLAY ":0" gives "Sylvar-1000-_0"; with neither variable set the
    // name ends in "-".
    display.replace(u':', u'_').replace(u'/', u'_');
    return QStringLiteral("Sylvar-%1-%2").arg(::getuid()).arg(display);
}

bool SylvarApplication::anotherInstanceRuns() {
    QLocalSocket probe;
    probe.connectToServer(instanceName());
    // A running client accepts within 500 ms; it is sent "show\n", though raiseOnRequest's handler
    // raises the window on any connection without reading it.
    if (probe.waitForConnected(500)) {
        probe.write("show\n");
        probe.waitForBytesWritten(500);
        return true;
    }
    guard_ = new QLocalServer(this);
    if (!guard_->listen(instanceName())) {
        // A guard left by a client that crashed: take its place.
        QLocalServer::removeServer(instanceName());
        guard_->listen(instanceName());
    }
    return false;
}

void SylvarApplication::raiseOnRequest(QWidget* window) {
    if (!guard_)
        return;
    connect(guard_, &QLocalServer::newConnection, window, [this, window] {
        // Every pending socket is dropped unread, so several queued starts still raise the window
        // just once per signal.
        while (QLocalSocket* s = guard_->nextPendingConnection())
            s->deleteLater();
        window->showNormal();
        window->raise();
        window->activateWindow();
    });
}

} // namespace sylvar::client
