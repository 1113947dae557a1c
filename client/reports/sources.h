#pragma once
// The line sources of the reports: unions of document lines in the client's
// dialect, each usable as a derived table that a report groups and joins as
// it needs. They are composed from the document kinds, so every report reads
// the same documents with the same signs and type captions (LX), and a row's
// LX with its ZBID opens the document it stems from.

#include <QDate>
#include <QString>

namespace sylvar::client {

// A date as a literal of the client's dialect: #yyyy-mm-dd#.
QString DateLiteral(const QDate& date);

// Sales delivery lines and, negated, sales return lines whose line date lies
// in start..end, with customer, region, goods category and salesman. Columns:
// LX ("现金销售", "挂帐销售", "销售退货"), ZBID, DJBH, RQ, KHID, YWY, DQMC,
// HPLBMC, HPID, SL1 (the signed quantity), DJ, CBDJ, NSL. A line whose
// customer has no region or whose goods have no category is left out. A
// filter, when given, narrows each part over those columns ("KHID = 3").
QString SalesLineSource(const QDate& start, const QDate& end, const QString& filter = {});

// The same for purchases: receipt lines and, negated, purchase return lines.
// Columns: LX ("现金采购", "挂帐采购", "采购退货"), ZBID, DJBH, RQ, GYSID, YWY,
// HPLBMC, HPID, SL1, DJ, NSL.
QString PurchaseLineSource(const QDate& start, const QDate& end, const QString& filter = {});

// Which movements the stock movement source takes: a warehouse and a good
// (0: all), and a first day (none: from the beginning).
struct StockScope {
    qint64 warehouse = 0;
    qint64 goods = 0;
    QDate start;
};

// Every line that moves stock, up to the end date, one select per movement:
// JCLX (1 receipt class, 2 issue class; returns stay in the class of what
// they reverse), CKID, HPID, ZBID, LX, RQ, DJBH, MC1 (the party, or the
// warehouse for movements within the business), SL1 (the signed quantity),
// DJ1 (the line price; a sale's and a sales return's cost), JE1 (SL × DJ1 to
// the cent). A transfer moves through both its warehouses, and goods given
// back against an other stock change through its warehouse on the day given back.
QString StockMovementSource(const QDate& end, const StockScope& scope = {});

// The opening stock per goods of a warehouse (0: all) and a good (0: all)
// from the goods' stock rows: ID, BH, PM, DW, QCS1 (the opening quantity) and
// QCJE1 (at the good's opening cost QCJQJ). Goods without a stock row there
// are not part of it.
QString StockOpeningSource(qint64 warehouse = 0, qint64 goods = 0);

} // namespace sylvar::client
