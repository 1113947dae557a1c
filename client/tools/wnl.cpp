/*
 * Builds the calendar window and shows its single instance. The window is created on the first
 * call and kept in a static guarded pointer. A post routine deletes it when the application shuts
 * down. Each call resets it to today's month and brings it to the front.
 */
#include "client/tools/wnl.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace sylvar::client {

TfrmWnl::TfrmWnl(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmWnl"));
    setWindowTitle(QStringLiteral("万年历"));
    setWindowIcon(QApplication::windowIcon());
    QFont small = font();
    small.setPixelSize(15);
    setFont(small);
    MonthCalendar1 = new QCalendarWidget(this);
    MonthCalendar1->setObjectName(QStringLiteral("MonthCalendar1"));
    MonthCalendar1->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    MonthCalendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    MonthCalendar1->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MonthCalendar1);
    resize(338, 205);
}

TfrmWnl* ShowCalendarWindow() {
    // QPointer becomes null if the window is deleted, so a later call creates a new window instead
    // of using a dangling pointer.
    static QPointer<TfrmWnl> window;
    if (!window) {
        window = new TfrmWnl;
        // Closing the main window ends the program though the calendar is open.
        window->setAttribute(Qt::WA_QuitOnClose, false);
        // Runs when the application object is destroyed; the window has no parent, so nothing else
        // deletes it.
        qAddPostRoutine([] { delete window.data(); });
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = window->frameGeometry();
            // Centres the whole frame on the usable area of the primary screen, only at creation,
            // so later calls keep wherever the user moved it.
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
    }
    const QDate today = QDate::currentDate();
    window->MonthCalendar1->setSelectedDate(today);
    window->MonthCalendar1->setCurrentPage(today.year(), today.month());
    // A minimized window must be restored with showNormal; show alone would leave it minimized.
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace sylvar::client
