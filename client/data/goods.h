#pragma once
// The stock and prices of goods as the goods window and the warehouse and
// price-kind lists read them: a good's stock per warehouse (HPKC) and price per
// price kind (HPSJ), the goods attribute of an accounting method (HPHSFF), and
// whether a warehouse or price kind still has rows of goods.

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace sylvar::client {

class ClientDataSet;

// (Re)opens the dataset on every warehouse in XH order: its name (MC) and the
// good's current stock there (JCS, null where the good has no stock row);
// without a good, every warehouse with 0.
void OpenStockByWarehouse(ClientDataSet& target, const std::optional<QVariant>& good);
// (Re)opens the dataset on every price kind in XH order: its name (MC) and the
// good's price (SJ, null where it has none); without a good, every kind with 0.
void OpenPriceByKind(ClientDataSet& target, const std::optional<QVariant>& good);

// A warehouse or price kind with the good's value there, none where the good
// has no row for it.
struct GoodsEntry {
    qint64 id = 0;
    QString name;
    std::optional<double> value;
};
// Every warehouse in XH order with the good's opening stock (QCS).
QList<GoodsEntry> OpeningStockByWarehouse(const QVariant& good);
// Every price kind in XH order with the good's price (SJ).
QList<GoodsEntry> PricesByKind(const QVariant& good);

// The goods attribute (LB) an accounting method gives its goods; 0 for an
// unknown method.
qint64 GoodsAttributeOf(qint64 method);

// (Re)opens the dataset on the good's stock rows (HPKC), every row fetched.
void OpenStockRowsOf(ClientDataSet& target, const QVariant& good);
// (Re)opens the dataset on the good's price rows (HPSJ), every row fetched.
void OpenPriceRowsOf(ClientDataSet& target, const QVariant& good);

// Whether any good has opening or current stock in the warehouse.
bool WarehouseHoldsStock(const QVariant& warehouse);
// Whether any good has a price of the price kind.
bool PriceKindHasPrices(const QVariant& priceKind);

} // namespace sylvar::client
