/*
 * Stores each user's default list date range in an INI file under the program folder, one section
 * per list window, and turns a stored setting into the dates and filter flag a list opens with.
 * ReadDateRangeSetting checks every key, so a missing or damaged file still gives a usable
 * setting. WriteDateRangeSetting writes all four keys back, and DefaultListDateRange maps a
 * setting against the today it is given.
 */
#include "client/data/date_ranges.h"

#include "client/data/format.h"
#include "common/inifile.h"

#include <QDir>

#include <algorithm>

namespace sylvar::client {

namespace {

const QString kItemIndex = QStringLiteral("ItemIndex");
const QString kDay = QStringLiteral("Day");
const QString kDateA = QStringLiteral("DateA");
const QString kDateB = QStringLiteral("DateB");

QDate readDate(const IniFile& ini, const QString& section, const QString& key, const QDate& today) {
    // The stored text is trimmed before it is parsed with kDateFormat; an empty or unreadable text
    // gives an invalid date, so the caller's today is used instead.
    const QDate date = QDate::fromString(ini.readString(section, key).trimmed(), kDateFormat);
    return date.isValid() ? date : today;
}

} // namespace

QString DateRangeFile(const QString& programFolder, qint64 userId) {
    // The user number is zero-padded to at least four decimal digits, so user 42 gives
    // System/DefD0042.ini; a number with five or more digits is written in full.
    return QDir(programFolder).filePath(QStringLiteral("System/DefD%1.ini").arg(userId, 4, 10, QLatin1Char('0')));
}

DateRangeSetting ReadDateRangeSetting(const QString& programFolder, qint64 userId, const QString& windowName,
                                      const QDate& today) {
    const IniFile ini(DateRangeFile(programFolder, userId));
    DateRangeSetting setting;
    const int kind = ini.readInteger(windowName, kItemIndex, 0);
    // Only the stored values 0 to 4 map onto an enumerator; any other integer, such as 9 or -1,
    // falls back to Today, so DefaultListDateRange never gets a kind it has no case for.
    setting.kind = kind >= int(DateRangeKind::Today) && kind <= int(DateRangeKind::All) ? DateRangeKind(kind)
                                                                                        : DateRangeKind::Today;
    // A stored day count of 0 becomes 1, and 5000 becomes 3600.
    setting.days = std::clamp(ini.readInteger(windowName, kDay, 1), kMinRangeDays, kMaxRangeDays);
    setting.from = readDate(ini, windowName, kDateA, today);
    setting.to = readDate(ini, windowName, kDateB, today);
    return setting;
}

bool WriteDateRangeSetting(const QString& programFolder, qint64 userId, const QString& windowName,
                           const DateRangeSetting& setting, QString* error) {
    IniFile ini(DateRangeFile(programFolder, userId));
    ini.writeInteger(windowName, kItemIndex, int(setting.kind));
    ini.writeInteger(windowName, kDay, setting.days);
    ini.writeString(windowName, kDateA, DateText(setting.from));
    ini.writeString(windowName, kDateB, DateText(setting.to));
    return ini.save(error);
}

ListDateRange DefaultListDateRange(const DateRangeSetting& setting, const QDate& today) {
    switch (setting.kind) {
    case DateRangeKind::ThisMonth: {
        const QDate first(today.year(), today.month(), 1);
        // The last day is the first of the next month minus one day, so months of 28 to 31 days
        // need no special case.
        return {first, first.addMonths(1).addDays(-1), true};
    }
    case DateRangeKind::DaysBefore:
        // The range covers days + 1 calendar days: with days 7 it starts seven days before today
        // and ends today.
        return {today.addDays(-setting.days), today, true};
    case DateRangeKind::Between:
        // Each invalid end is replaced by today on its own; the two dates are taken as stored,
        // without reordering.
        return {setting.from.isValid() ? setting.from : today, setting.to.isValid() ? setting.to : today, true};
    case DateRangeKind::All:
        return {today, today, false};
    case DateRangeKind::Today:
        break;
    }
    // Today, and any path that leaves the switch, gives today to today with the filter on.
    return {today, today, true};
}

} // namespace sylvar::client
