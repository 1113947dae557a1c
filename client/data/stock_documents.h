#pragma once
// What the stock documents (领料 … 其它库存变动, 存货调价) read and write besides
// their own pair of datasets: their lines with the goods' code, name and unit,
// the list of each kind, a good by the code a storekeeper types with its cost,
// limits and total stock, the kinds of other stock change, and the price of the
// goods given back against an other-stock-change document.

#include <QString>

#include <optional>

namespace sylvar::store {
struct DocumentKind;
}

namespace sylvar::client {

// The lines of one stock document (LL, TL, CPJC, KCPD, CKDB, QTKCBD, CHTJ, or
// the give-back records THGC) with the goods' code aBH, name aPM and unit aDW,
// in line order.
QString StockLinesQuery(const QString& lineTable, qint64 headerId);

// Whether the kind's list reads its bare header table (the cost adjustments,
// which name no warehouse): its date column and order are then unaliased.
bool StockListReadsBareHeader(const store::DocumentKind& kind);
// The list of a stock kind before its dates and order: the header table as Z
// with the names of the warehouses it names (aCKMC, aDCCMC, aDRCMC) and, for
// the other stock changes, the change type's name aQTKCBDLXMC and the texts of
// its direction aCRLX and of whether it needs return aTH; a document whose
// warehouse or type is gone still lists. The cost adjustments: "select * from
// CHTJZB".
QString StockListQuery(const store::DocumentKind& kind);

// A good as a stock line takes it: code, name, unit, average cost (JQJ), the
// upper and lower stock limits (SX, XX; 0: none) and its stock over all
// warehouses (the sum of HPKC.JCS).
struct StockGoods {
    qint64 id = 0;
    QString code;
    QString name;
    QString unit;
    double cost = 0;
    double purchasePrice = 0; // JJ: what a purchase line offers first
    double upper = 0;
    double lower = 0;
    double stock = 0;
};
// The good in use (not 非使用中) of that code; none for an unknown or stopped code.
std::optional<StockGoods> StockGoodsByCode(const QString& code);
// The good of that ID, in use or not; none when there is no such good.
std::optional<StockGoods> StockGoodsById(qint64 id);

// The advisory warning of a quantity entered on a new line against the good's
// stock over all warehouses, or an empty text. `verb` starts it ("领料后");
// goods going out warn of negative stock, then of the lower limit; goods
// coming in warn of the upper limit.
QString StockLimitWarning(const StockGoods& goods, double quantity, bool goingOut, const QString& verb,
                          const QString& goodsName);

// A kind of other stock change (QTKCBDLX): inbound (RKL) or outbound, and
// whether the goods are to be given back (THBZ).
struct StockChangeType {
    qint64 id = 0;
    QString name;
    bool inbound = false;
    bool needsReturn = false;
};
// The type of that ID from the data module's list of types (Qtkcbdlx, opened
// when closed, its current row left where it is); none for 0 or an unknown ID.
std::optional<StockChangeType> StockChangeTypeOf(qint64 id);

// Sets the price of the goods given back against one document (the records
// of the kind's give-back table, THGC) to the price of its line, at once and
// whatever becomes of the document's own changes. The rows changed.
qint64 UpdateGiveBackPrice(const QString& giveBackTable, qint64 headerId, qint64 goodsId, double price);

} // namespace sylvar::client
