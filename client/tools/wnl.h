#pragma once
// 万年历: a month calendar to look at, with no commands of its own. One for
// the run, created at the first request and kept until the program ends; it
// keeps its place and size between requests.

#include <QWidget>

class QCalendarWidget;

namespace sylvar::client {

class TfrmWnl : public QWidget {
    Q_OBJECT
public:
    explicit TfrmWnl(QWidget* parent = nullptr);

    QCalendarWidget* MonthCalendar1;
};

// Shows the calendar (not modal) on today's month with today selected,
// creating it centred on the screen the first time, and brings it forward.
TfrmWnl* ShowCalendarWindow();

} // namespace sylvar::client
