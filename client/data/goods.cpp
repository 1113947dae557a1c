/*
 * Reads goods' stock and prices with fixed SQL over the warehouse (CK), price-kind (SJZL), stock
 * (HPKC) and price (HPSJ) tables. Functions that take a dataset close it, replace its command and
 * parameters, and reopen it. The list-returning functions run on the shared scratch dataset and
 * close it before returning. The remaining helpers are single-value or existence queries through
 * QueryScalar and QueryHasRows.
 */
#include "client/data/goods.h"

#include "client/data/common.h"

namespace sylvar::client {

namespace {

void reopen(ClientDataSet& target, const QString& sql, const QVariantList& params) {
    // Closing first lets the command text and parameters be replaced on a dataset that is already
    // open.
    target.Close();
    target.CommandText = sql;
    target.Params = params;
    target.Open();
}

// The rows of a "ID, name, value" query over one good.
QList<GoodsEntry> entries(const QString& sql, const QVariant& good) {
    ClientDataSet& q = ScratchDataSet();
    q.CommandText = sql;
    q.Params = QVariantList{good};
    q.PacketRecords = -1;
    q.Open();
    QList<GoodsEntry> list;
    for (q.First(); !q.Eof(); q.Next()) {
        GoodsEntry e;
        // Columns are read by position, so each query passed in must select the ID, the name and
        // the value in that order. A null value leaves the entry's value empty instead of 0.
        e.id = q.FieldAt(0).AsInteger();
        e.name = q.FieldAt(1).AsString();
        if (!q.FieldAt(2).IsNull())
            e.value = q.FieldAt(2).AsFloat();
        list.append(e);
    }
    q.Close();
    return list;
}

} // namespace

void OpenStockByWarehouse(ClientDataSet& target, const std::optional<QVariant>& good) {
    // Without a good, JCS is the literal 0 for every warehouse, so the dataset has the same
    // columns either way.
    if (!good)
        reopen(target, QStringLiteral("select MC, 0 as JCS from CK order by XH"), {});
    else
        reopen(target,
               QStringLiteral("select C.MC, (select JCS from HPKC where CKID = C.ID and HPID = ?) as JCS "
                              "from CK C order by C.XH"),
               {*good});
}

void OpenPriceByKind(ClientDataSet& target, const std::optional<QVariant>& good) {
    if (!good)
        reopen(target, QStringLiteral("select MC, 0 as SJ from SJZL order by XH"), {});
    else
        reopen(target,
               QStringLiteral("select Z.MC, (select SJ from HPSJ where SJZLID = Z.ID and HPID = ?) as SJ "
                              "from SJZL Z order by Z.XH"),
               {*good});
}

QList<GoodsEntry> OpeningStockByWarehouse(const QVariant& good) {
    return entries(QStringLiteral("select C.ID, C.MC, (select QCS from HPKC where CKID = C.ID and HPID = ?) as QCS "
                                  "from CK C order by C.XH"),
                   good);
}

QList<GoodsEntry> PricesByKind(const QVariant& good) {
    return entries(QStringLiteral("select Z.ID, Z.MC, (select SJ from HPSJ where SJZLID = Z.ID and HPID = ?) as SJ "
                                  "from SJZL Z order by Z.XH"),
                   good);
}

qint64 GoodsAttributeOf(qint64 method) {
    return QueryScalar(QStringLiteral("select LB from HPHSFF where ID = ?"), {method}).toLongLong();
}

void OpenStockRowsOf(ClientDataSet& target, const QVariant& good) {
    reopen(target, QStringLiteral("select * from HPKC where HPID = ?"), {good});
    target.FetchAll();
}

void OpenPriceRowsOf(ClientDataSet& target, const QVariant& good) {
    reopen(target, QStringLiteral("select * from HPSJ where HPID = ?"), {good});
    target.FetchAll();
}

bool WarehouseHoldsStock(const QVariant& warehouse) {
    // A warehouse counts only when some row has nonzero opening or current stock; stock rows with
    // both values at 0 do not count.
    return QueryHasRows(QStringLiteral("select CKID from HPKC where CKID = ? and (QCS <> 0 or JCS <> 0)"), {warehouse});
}

bool PriceKindHasPrices(const QVariant& priceKind) {
    return QueryHasRows(QStringLiteral("select HPID from HPSJ where SJZLID = ?"), {priceKind});
}

} // namespace sylvar::client
