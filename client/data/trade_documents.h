#pragma once
// What the purchase and sales windows read: their lines, their partner by
// code, the salespeople, and the state of an order (how much of each line
// the goods documents have taken).

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace sylvar::store {
struct DocumentKind;
enum class Party;
} // namespace sylvar::store

namespace sylvar::client {

// The lines of a document with their goods' code, name and unit; an order's
// lines also carry how much of them the side's goods documents took (aSHSL or
// aYTSL, 0 when nothing was taken) and how much is still open (aMSSL or aMTSL).
// A settlement's lines show the document each settles (aDDBH, its date aDDRQ
// or due date aSKQX, aDDJE) with what was settled before this settlement and
// what is open without it (aYFJE and aMFJE, aYSJE and aMSJE).
QString TradeLinesQuery(const store::DocumentKind& kind, qint64 headerId);

// A trade kind's documents as its list shows them (Z the header), without
// the date condition and the order: the partner's code and name (aGYSBH,
// aGYSMC), the names of the warehouse, payment method and account, the
// texts of the coded columns (aCGLX, aFPLX, aTHLX, aFKLX, aZT) and, for goods
// documents, the money settled and still open (YFJE1 and MFJE, a cash
// document settled in full). A document without method or account (a credit
// receipt, a refund to the partner's advance) still lists.
QString TradeListQuery(const store::DocumentKind& kind);

// The column of an order's lines that holds the quantity taken ("aSHSL").
QString TakenColumn(const store::DocumentKind& orderKind);

// A line of an earlier document taken into a new one by a picker: an order's
// line not taken in full (the rest, its order as DDID) or any line of a goods
// document, in line order.
struct TakenLine {
    QString code;
    double quantity = 0;
    double price = 0;
    double rate = 0;
    qint64 order = 0; // 0: taken from a goods document, linked to nothing
};
QList<TakenLine> LinesToTake(const store::DocumentKind& source, qint64 headerId);

// A goods document a settlement (a payment, a receipt of money) may put money
// on: its amount, what all settlements put on it so far, and the share of the
// settlement at hand (0 when it has none).
struct SettledDocument {
    qint64 id = 0;
    QString number;
    QVariant date; // the document's date, or when it falls due
    double amount = 0;
    double settled = 0;
    double share = 0;
};

// Whether a saved settlement of this ID names this partner.
bool IsSettlementOf(const store::DocumentKind& settlement, qint64 settlementId, qint64 partnerId);
// What a saved settlement put on each document, in line order.
QList<SettledDocument> SettlementShares(const store::DocumentKind& settlement, qint64 settlementId);
// The partner's documents with money open (counting the settlement's own
// share back in), oldest first: its opening balance, then its goods documents
// on credit. Open means at least a cent.
QList<SettledDocument> OpenDocuments(const store::DocumentKind& settlement, qint64 partnerId, qint64 settlementId);

// The settlements (payments or receipts of money) that put money on one goods
// document, each with its number, date and total (ZJE) and the share it put
// on this document (BCJE), by number.
QString SettlementHistoryQuery(const store::DocumentKind& goodsKind, qint64 goodsId);

// A supplier or customer as a document takes it.
struct TradePartner {
    qint64 id = 0;
    QString code;
    QString name;
    double advance = 0; // YXJE: money paid or received ahead, not yet used
};
std::optional<TradePartner> TradePartnerByCode(store::Party party, const QString& code);

// A customer's credit limit (XYED, 0: none) and what the customer owes now (QMJE).
struct CreditLimit {
    double limit = 0;
    double balance = 0;
};
CreditLimit CustomerCredit(qint64 customerId);

// The delivery lines taken from a sales order, with their delivery's number
// and date, the good's code, name and unit, and the line's amount (JE).
QString OrderDeliveriesQuery(qint64 orderId);

// The employees marked as salespeople (业务员), by code.
QStringList SalespeopleNames();

// An order's state: stopped (中止执行) whatever was taken; done (执行完毕)
// when it has lines and every line was taken in full, compared at 3 decimals;
// running otherwise, an order without lines included.
enum class OrderState { Running, Done, Stopped };
struct OrderLineTaken {
    double ordered = 0;
    double taken = 0;
};
OrderState OrderStateOf(bool stopped, const QList<OrderLineTaken>& lines);
// The same rule in SQL: the state's text (中止执行, 执行完毕, 执行中) of the
// order whose header has the alias, for lists of many orders.
QString OrderStateExpression(const store::DocumentKind& orderKind, const QString& header);
// What was taken of the goods of an order line (alias `line`), 0 when nothing.
QString OrderTakenExpression(const store::DocumentKind& orderKind, const QString& line);

} // namespace sylvar::client
