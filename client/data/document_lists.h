#pragma once
// The queries of the document lists: a list's own master query narrowed to a
// date range and put in document-number order, and the master queries of the
// lists.

#include <QDate>
#include <QString>

#include <optional>

namespace sylvar::client {

// The dates a list shows its documents between, both included.
struct ListDates {
    QDate from;
    QDate to;
};

// The header's date column and the order of a list whose master query names
// the header table Z ("Z.RQ", "order by Z.DJBH"); unaliased, for a master
// query over the bare header table ("RQ", "order by DJBH").
QString DocumentDateColumn(bool aliased = true);
QString DocumentListOrder(bool aliased = true);

// The master query, then " where <dateColumn> between #from# and #to#" when
// dates are given, then the order.
QString DocumentListQuery(const QString& masterQuery, const QString& dateColumn,
                          const std::optional<ListDates>& dates, const QString& order);

// One document of a list: the master query narrowed to the header whose ID
// is `id`, in the list's order (aliased as DocumentDateColumn).
QString DocumentQuery(const QString& masterQuery, qint64 id, bool aliased = true);

// The expense documents (费用开支, FYKZZB as Z) with the names of their payment
// method (aSFKFSMC) and account (aZHMC); a document without either still lists.
// Their lines are the document window's (CashLinesQuery, cash_documents.h).
QString ExpenseListQuery();
// The same for either cash document's header table (FYKZZB, QTSRZB).
QString CashListQuery(const QString& headerTable);

} // namespace sylvar::client
