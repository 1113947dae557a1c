#pragma once
// Document numbers: a prefix of two letters, the document date as yyMMdd and a
// four-digit serial that starts at 0001 every day (CS2603150007). The client
// proposes the next one when a document is dated; the server gives the next
// one to a document whose number another has taken by the time it is saved.
// Both take it from here, so they never disagree.

#include <QDate>
#include <QString>
#include <QStringList>

namespace sylvar {

// The number up to its serial: the prefix and the date as yyMMdd ("CS260315").
QString DocumentNumberKey(const QString& prefix, const QDate& date);

// The serial of a number (characters 9 to 12), or -1 when they are not four
// digits: a number typed by hand.
int DocumentNumberSerial(const QString& number);

// The next number for the prefix and date, after the numbers that day already
// has: the highest four-digit serial among them + 1, or 0001. Numbers of
// another key (compared without regard to letter case, as the database
// compares them) and hand-typed ones are passed over, so a number typed by
// hand never stops the numbering. Gaps are not refilled.
QString NextDocumentNumber(const QString& prefix, const QDate& date, const QStringList& numbersOfTheDay);

} // namespace sylvar
