/*
 * Builds the SQL of the master-data lists that can be filtered by status. statusCondition turns a
 * RecordStatus and a yes/no column into an optional where clause, and each list query places it
 * before its order by. The display columns prefixed with a are computed in SQL with iif and
 * switch.
 */
#include "client/data/master_lists.h"

namespace sylvar::client {

namespace {

// The where-clause of a status over a yes/no column meaning "out of use".
QString statusCondition(RecordStatus status, const QString& column) {
    // Active keeps rows where the column is false and Inactive keeps rows where it is true; All
    // gives an empty clause, leaving only the order by.
    switch (status) {
    case RecordStatus::Active:
        return QStringLiteral("where not ") + column;
    case RecordStatus::Inactive:
        return QStringLiteral("where ") + column;
    case RecordStatus::All:
        break;
    }
    return {};
}

} // namespace

namespace {

QString goodsQuery(const QString& tmp, RecordStatus status) {
    // %1 is the status clause and %2 the Tmp expression, and QString::arg with two arguments fills
    // %1 from the first, so the status clause is passed first. An attribute code outside 1 to 5
    // makes switch give null for aHPSX.
    return QStringLiteral("select H.*, %2 as Tmp, (select sum(JCS) from HPKC where HPID = H.ID) as aZKCL, "
                          "iif(H.ZT, '是', '否') as aZT, switch(H.HPSXID = 1, '库存商品', H.HPSXID = 2, '服务/劳务', "
                          "H.HPSXID = 3, '其它收入', H.HPSXID = 4, '其它支出', H.HPSXID = 5, '折扣') as aHPSX, "
                          "L.MC as aHPLBMC from HP H inner join HPLB L on H.HPLBID = L.ID %1 order by H.BH")
        .arg(statusCondition(status, QStringLiteral("H.ZT")), tmp);
}

} // namespace

QString GoodsListQuery(RecordStatus status) {
    return goodsQuery(QStringLiteral("0"), status);
}

QString GoodsLookupQuery() {
    // The lookup always shows only the goods in use, and it puts each good's own ID in Tmp where
    // the list puts 0.
    return goodsQuery(QStringLiteral("H.ID"), RecordStatus::Active);
}

QString StockChangeGoodsQuery(qint64 documentId) {
    return QStringLiteral("select H.BH as aBH, H.PM as aPM, H.DW as aDW from HP H, QTKCBD Q "
                          "where H.ID = Q.HPID and Q.ZBID = %1 order by H.BH")
        .arg(documentId);
}

QString CustomerListQuery(RecordStatus status) {
    return QStringLiteral("select K.*, D.MC as aDQMC, K.QMJE - K.YXJE as aSJJE from KH K "
                          "inner join DQ D on K.DQID = D.ID %1 order by K.BH")
        .arg(statusCondition(status, QStringLiteral("K.ZT")));
}

QString SupplierListQuery(RecordStatus status) {
    return QStringLiteral("select *, QMJE - YXJE as aSJJE from GYS %1 order by BH")
        .arg(statusCondition(status, QStringLiteral("ZT")));
}

QString EmployeeListQuery(RecordStatus status) {
    return QStringLiteral("select M.*, B.MC as aBMMC, L.MC as aYGLBMC, iif(M.YWYBZ, '是', '否') as aYWYBZ, "
                          "switch(M.JSFF = 1, '月薪', M.JSFF = 2, '计件') as aJSFF, iif(M.LZ, '是', '否') as aLZ "
                          "from (YG M left join BM B on M.BMID = B.ID) left join YGLB L on M.YGLBID = L.ID %1 "
                          "order by M.BH")
        .arg(statusCondition(status, QStringLiteral("M.LZ")));
}

} // namespace sylvar::client
