// The stock ledgers: 库存总帐 (per goods: opening, received, issued and
// closing for a warehouse or all, 0) and 库存明细帐 (one good's movements with
// their running quantity and amount), over the stock movement source and
// the opening stock of the goods' stock rows.

#include "client/data/format.h"
#include "client/reports/building.h"
#include "client/reports/sources.h"

namespace sylvar::client::reports::building {

namespace {

QString warehouseName(const ReportRunner& run, const QString& window, qint64 warehouse) {
    return warehouse == 0 ? QStringLiteral("全部仓库")
                          : lookUp(run, window, QStringLiteral("select MC from CK where ID = %1").arg(warehouse));
}

// Sums of a good's movements: before the period, and received and issued in it.
QString movementSums(const Conditions& c, qint64 goods) {
    const QString start = DateLiteral(c.start);
    return QStringLiteral("select V.HPID, sum(iif(V.RQ < %1, V.SL1, 0)) as QCJCSL, sum(iif(V.RQ < %1, V.SL1 * "
                          "V.DJ1, 0)) as QCJCJE, sum(iif(V.RQ >= %1 and V.JCLX = 1, V.SL1, 0)) as BQSRSL, "
                          "sum(iif(V.RQ >= %1 and V.JCLX = 1, V.SL1 * V.DJ1, 0)) as BQSRJE, sum(iif(V.RQ >= %1 "
                          "and V.JCLX = 2, V.SL1, 0)) as BQFCSL, sum(iif(V.RQ >= %1 and V.JCLX = 2, V.SL1 * V.DJ1, "
                          "0)) as BQFCJE from (%2) as V group by V.HPID")
        .arg(start, StockMovementSource(c.end, StockScope{c.warehouse, goods, {}}));
}

} // namespace

QList<ReportDefinition> stockReports() {
    QList<ReportDefinition> all;

    ReportDefinition hz = named(QStringLiteral("CkkcHz"), "库存总帐", ReportKind::Summary, ConditionKind::Warehouse);
    // Missing sums count 0; only goods with something to show.
    hz.sql = [](const Conditions& c) {
        return QStringLiteral(
                   "select * from (select O.ID, O.BH, O.PM, O.DW, O.QCS1 + nz(T.QCJCSL, 0) as SLA, O.QCJE1 + "
                   "nz(T.QCJCJE, 0) as JEA, nz(T.BQSRSL, 0) as SLB, nz(T.BQSRJE, 0) as JEB, -nz(T.BQFCSL, 0) as "
                   "SLC, -nz(T.BQFCJE, 0) as JEC, SLA + SLB - SLC as SLD, JEA + JEB - JEC as JED from (%1) as O left "
                   "join (%2) as T on O.ID = T.HPID) as R where R.SLA <> 0 or R.SLB <> 0 or R.SLC <> 0 or R.SLD "
                   "<> 0 order by R.BH")
            .arg(StockOpeningSource(c.warehouse), movementSums(c, 0));
    };
    hz.heading = [](const Conditions& c, const ReportRunner& run) {
        return Heading{{QStringLiteral("仓库:"), warehouseName(run, QStringLiteral("frmBbCkkcHz"), c.warehouse)}} +
               periodHeading(c);
    };
    hz.drill = {DrillDown::To::Detail, QStringLiteral("frmBbCkkcMx"), QStringLiteral("ID"), {}, {}};
    all.append(hz);

    ReportDefinition mx =
        named(QStringLiteral("CkkcMx"), "库存明细表", ReportKind::Detail, ConditionKind::WarehouseGoods);
    // A receipt's amount with the sign of its quantity, an issue's with the
    // opposite (a stock count's line carries its sign already).
    mx.sql = [](const Conditions& c) {
        return QStringLiteral(
                   "select V.LX, V.ZBID, V.RQ, V.DJBH, V.MC1, V.DJ1, iif(V.JCLX = 1, V.SL1, 0) as SLA, iif(V.JCLX = "
                   "1, iif(V.SL1 < 0, -abs(V.JE1), abs(V.JE1)), 0) as JEA, iif(V.JCLX = 2, -V.SL1, 0) as SLB, "
                   "iif(V.JCLX = 2, iif(V.SL1 > 0, -abs(V.JE1), abs(V.JE1)), 0) as JEB, 0 as JYSL, 0 as JYJE from "
                   "(%1) as V order by V.RQ, V.DJBH")
            .arg(StockMovementSource(c.end, StockScope{c.warehouse, c.subjectId, c.start}));
    };
    mx.heading = [](const Conditions& c, const ReportRunner& run) {
        const QString window = QStringLiteral("frmBbCkkcMx");
        return Heading{{QStringLiteral("仓库:"), warehouseName(run, window, c.warehouse)}} +
               goodsHeading(window, c, run) + Heading{{QStringLiteral("查看日期:"), period(c)}};
    };
    mx.labels = {{QStringLiteral("收入数量:"), QStringLiteral("SLA")},
                 {QStringLiteral("收入金额:"), QStringLiteral("JEA")},
                 {QStringLiteral("发出数量:"), QStringLiteral("SLB")},
                 {QStringLiteral("发出金额:"), QStringLiteral("JEB")}};
    mx.balances.columns = {
        {QStringLiteral("JYSL"), QStringLiteral("SLA"), QStringLiteral("SLB"), QStringLiteral("期初数量:"),
         QStringLiteral("期末数量:")},
        {QStringLiteral("JYJE"), QStringLiteral("JEA"), QStringLiteral("JEB"), QStringLiteral("期初金额:"),
         QStringLiteral("期末金额:")}};
    mx.balances.key = {QStringLiteral("LX"), QStringLiteral("ZBID")};
    // The opening stock of the good there and what moved before the period; 0 when nothing.
    mx.balances.opening = [](const Conditions& c, const ReportRunner& run) {
        const ReportDefinition& self = *findReport(QStringLiteral("frmBbCkkcMx"));
        const ReportRows r = run.query(
            self.data().provider(),
            QStringLiteral("select nz(O.QCS1, 0) + nz(T.QCJCSL, 0), nz(O.QCJE1, 0) + nz(T.QCJCJE, 0) from ((select "
                           "%1 as ID) as G left join (%2) as O on O.ID = G.ID) left join (%3) as T on T.HPID = G.ID")
                .arg(c.subjectId)
                .arg(StockOpeningSource(c.warehouse, c.subjectId), movementSums(c, c.subjectId)));
        const QVariantList row = r.rows.value(0);
        return QList<double>{row.value(0).toDouble(), row.value(1).toDouble()};
    };
    mx.drill = {DrillDown::To::Document, {}, {}, {}, {}};
    all.append(mx);
    return all;
}

} // namespace sylvar::client::reports::building
