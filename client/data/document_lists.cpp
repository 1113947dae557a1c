/*
 * Builds the SQL text of the document lists by joining strings: a trimmed master query, then an
 * optional between-dates filter on a date column, then an order clause. Single documents and
 * cash-header lists are built the same way.
 */
#include "client/data/document_lists.h"

#include "client/data/format.h"

#include <QStringList>

namespace sylvar::client {

QString DocumentDateColumn(bool aliased) {
    return aliased ? QStringLiteral("Z.RQ") : QStringLiteral("RQ");
}

QString DocumentListOrder(bool aliased) {
    return aliased ? QStringLiteral("order by Z.DJBH") : QStringLiteral("order by DJBH");
}

QString DocumentListQuery(const QString& masterQuery, const QString& dateColumn,
                          const std::optional<ListDates>& dates, const QString& order) {
    QStringList parts{masterQuery.trimmed()};
    if (dates) {
        // Dates go in as yyyy-MM-dd between # marks, and an invalid date gives ##. The master
        // query must have no where clause of its own, because this appends one.
        parts.append(QStringLiteral("where %1 between #%2# and #%3#")
                         .arg(dateColumn, DateText(dates->from), DateText(dates->to)));
    }
    if (!order.isEmpty())
        parts.append(order);
    // Parts are joined by single spaces, and an empty order adds nothing to the text.
    return parts.join(u' ');
}

QString DocumentQuery(const QString& masterQuery, qint64 id, bool aliased) {
    return QStringLiteral("%1 where %2 = %3 %4")
        .arg(masterQuery.trimmed(), aliased ? QStringLiteral("Z.ID") : QStringLiteral("ID"))
        .arg(id)
        .arg(DocumentListOrder(aliased));
}

QString ExpenseListQuery() {
    return CashListQuery(QStringLiteral("FYKZZB"));
}

QString CashListQuery(const QString& headerTable) {
    return QStringLiteral("select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC from (%1 Z left join SFKFS S on "
                          "Z.SFKFSID = S.ID) left join ZH H on Z.ZHID = H.ID")
        .arg(headerTable);
}

} // namespace sylvar::client
