/*
 * Derives month lengths from a fixed table plus Qt's leap-year test, and builds month bounds from
 * them.
 */
#include "common/dates.h"

#include <stdexcept>

namespace sylvar {

int MonthDays(int year, int month) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Guards the table index; a month outside 1 to 12 throws std::out_of_range.
    if (month < 1 || month > 12)
        throw std::out_of_range("month out of range");
    if (month == 2 && QDate::isLeapYear(year))
        return 29;
    return days[month - 1];
}

QDate MonthStart(const QDate& date) {
    return QDate(date.year(), date.month(), 1);
}

QDate MonthEnd(const QDate& date) {
    return QDate(date.year(), date.month(), MonthDays(date.year(), date.month()));
}

} // namespace sylvar
