#pragma once
// The default date range of the document lists: each user's choice per list
// window, kept in "System/DefD" + the user's number in four digits + ".ini"
// in the program's folder (user 7: System/DefD0007.ini), one section per
// list window named by its component name. 默认日期范围设置 writes it; a list
// reads it when it opens and turns it into its date range with
// ListDateRange.

#include <QDate>
#include <QString>

namespace sylvar::client {

// The kinds of range, in the order of the choices of 默认日期范围设置.
enum class DateRangeKind {
    Today = 0,      // 当日: today to today
    ThisMonth = 1,  // 当月: the first to the last day of the current month
    DaysBefore = 2, // 当日前 n 天: today minus n days to today
    Between = 3,    // 由 … 至 …: two fixed dates
    All = 4,        // 所有: no date filter
};

// The day count of DaysBefore stays within these bounds.
inline constexpr int kMinRangeDays = 1;
inline constexpr int kMaxRangeDays = 3600;

struct DateRangeSetting {
    DateRangeKind kind = DateRangeKind::Today; // key ItemIndex
    int days = 1;                              // key Day
    QDate from;                                // key DateA
    QDate to;                                  // key DateB
    bool operator==(const DateRangeSetting&) const = default;
};

// The user's setting file in the program folder.
QString DateRangeFile(const QString& programFolder, qint64 userId);

// The setting of a list window. A missing file, section or key gives the
// defaults: kind 0, one day, today for both dates. A kind out of range counts
// as kind 0, a day count out of bounds is brought within them, and a date that
// does not read as yyyy-MM-dd is today.
DateRangeSetting ReadDateRangeSetting(const QString& programFolder, qint64 userId, const QString& windowName,
                                      const QDate& today = QDate::currentDate());
// Writes all four keys of the window's section (dates as yyyy-MM-dd),
// creating the folder and file when missing; false, with the reason in
// `error`, when the file cannot be written.
bool WriteDateRangeSetting(const QString& programFolder, qint64 userId, const QString& windowName,
                           const DateRangeSetting& setting, QString* error = nullptr);

// What a document list does with its setting: the dates its two date boxes
// show, and whether the "日期:" box is ticked (the list filters its documents
// by those dates). All leaves the box unticked with today in both date boxes,
// so that ticking it shows today's documents.
struct ListDateRange {
    QDate from;
    QDate to;
    bool filtered = true;
    bool operator==(const ListDateRange&) const = default;
};
ListDateRange DefaultListDateRange(const DateRangeSetting& setting, const QDate& today);

} // namespace sylvar::client
