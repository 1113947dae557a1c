#pragma once
// Month arithmetic used by date ranges in lists and reports.

#include <QDate>

namespace sylvar {

// Days in the month (28 or 29 for February by the Gregorian leap-year rule).
int MonthDays(int year, int month);
// The first day of the date's month.
QDate MonthStart(const QDate& date);
// The last day of the date's month.
QDate MonthEnd(const QDate& date);

} // namespace sylvar
