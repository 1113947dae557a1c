// The receivable and payable reports: ledgers, ageing, overdue and due-soon
// lists. Each receivable report and its payable twin are one declaration over
// a side of the table below, which names the tables, columns and captions
// that differ.
//
// Opening balances are credit documents without a date (their ID is the
// party's negated): they lie before every period, are settled like the
// documents, age 9999 days and are never listed as lines. Cash documents
// (kind 1) take no part; a document without a kind counts as a credit one.

#include "client/data/format.h"
#include "client/reports/building.h"
#include "client/reports/sources.h"
#include "common/values.h"

namespace sylvar::client::reports::building {

namespace {

struct Ledger {
    const char* name;       // Ysk / Yfk
    const char* partyTable; // KH / GYS
    const char* partyId;    // KHID / GYSID
    const char* partyCode;  // heading captions
    const char* partyName;
    const char* goods;       // XSKDZB / CGSHZB: credit documents raise the balance
    const char* settle;      // XSLX / CGLX: 1 cash
    const char* settled;     // YSJE / YFJE
    const char* term;        // SKQX / FKQX: days allowed for payment
    const char* open;        // MSJE / MFJE
    const char* returns;     // XSTHZB / CGTHZB: credit returns lower it
    const char* money;       // XSSKZB / CGFKZB: money received or paid lowers it
    const char* moneyLines;  // XSSK / CGFK: what the money settled, document by document
    const char* creditType;  // 挂帐销售 / 挂帐采购
    const char* returnType;  // 销售退货 / 采购退货
    const char* moneyType;   // 销售收款 / 采购付款
    const char* raised;      // 应收金额 / 应付金额 (value labels)
    const char* lowered;     // 收款金额 / 付款金额
    const char* documentsTotal; // 销售金额 / 进货金额
    const char* settledTotal;   // 已收金额 / 已付金额
    const char* openTotal;      // 未收金额 / 未付金额
    ConditionKind party;
    ConditionKind partyAgeing;
    const char* captionZb;
    const char* captionMx;
    const char* captionZlfx;
    const char* captionZlMx;
    const char* captionCq;
    const char* captionJdq;
};

const Ledger kLedgers[] = {
    {"Ysk", "KH", "KHID", "客户编号:", "客户名称:", "XSKDZB", "XSLX", "YSJE", "SKQX", "MSJE", "XSTHZB", "XSSKZB",
     "XSSK", "挂帐销售", "销售退货", "销售收款", "应收金额:", "收款金额:", "销售金额:", "已收金额:", "未收金额:",
     ConditionKind::Customer, ConditionKind::CustomerAgeing, "应收款总帐", "应收款明细帐", "应收款帐龄分析",
     "应收款帐龄明细表", "超期应收款", "将到期应收款"},
    {"Yfk", "GYS", "GYSID", "供应商编号:", "供应商名称:", "CGSHZB", "CGLX", "YFJE", "FKQX", "MFJE", "CGTHZB", "CGFKZB",
     "CGFK", "挂帐采购", "采购退货", "采购付款", "应付金额:", "付款金额:", "进货金额:", "已付金额:", "未付金额:",
     ConditionKind::Supplier, ConditionKind::SupplierAgeing, "应付款总帐", "应付款明细帐", "应付款帐龄分析",
     "应付款帐龄明细表", "超期应付款", "将到期应付款"},
};

// The party's journal: credit documents, credit returns and money, each
// with LX, RQ, ZBID, DJBH, the party, JEA (raised), JEB (lowered) and JYJE.
// Rows without a date (opening balances) lie before every period.
QString journal(const Ledger& l, qint64 party, const QDate& start, const QDate& end) {
    QString when = start.isValid() ? QStringLiteral("(Z.RQ is null or Z.RQ between %1 and %2)")
                                         .arg(DateLiteral(start), DateLiteral(end))
                                   : QStringLiteral("(Z.RQ is null or Z.RQ <= %1)").arg(DateLiteral(end));
    if (party != 0)
        when += QStringLiteral(" and Z.%1 = %2").arg(latin(l.partyId)).arg(party);
    const QString columns = QStringLiteral("select '%1' as LX, Z.RQ, Z.ID as ZBID, Z.DJBH, Z.%2, %3 as JEA, %4 as JEB, "
                                           "Z.JE as JYJE from %5 Z where %6");
    return QStringList{
        columns.arg(utf8(l.creditType), latin(l.partyId), QStringLiteral("Z.JE"), QStringLiteral("0"), latin(l.goods),
                    QStringLiteral("nz(Z.%1, 0) <> 1 and %2").arg(latin(l.settle), when)),
        columns.arg(utf8(l.returnType), latin(l.partyId), QStringLiteral("0"), QStringLiteral("Z.JE"),
                    latin(l.returns), QStringLiteral("nz(Z.THLX, 0) <> 1 and ") + when),
        columns.arg(utf8(l.moneyType), latin(l.partyId), QStringLiteral("0"), QStringLiteral("Z.JE"), latin(l.money),
                    when),
    }
        .join(QStringLiteral(" union all "));
}

// Credit documents open at the cut-off D: JE less the money settled on them
// by payments dated up to D, compared in cents. Columns: the header's, TS
// (age in days, the document's day counting as 1; 9999 without a date) and
// JE1 (the amount open at D).
QString openDocuments(const Ledger& l, qint64 party, const QDate& cutOff) {
    const QString settledByThen =
        QStringLiteral("nz((select sum(M.JE) from %1 M inner join %2 P on P.ID = M.ZBID where M.DDID = Z.ID and "
                       "P.RQ <= %3), 0)")
            .arg(latin(l.moneyLines), latin(l.money), DateLiteral(cutOff));
    QString where = QStringLiteral("nz(Z.%1, 0) <> 1 and (Z.RQ is null or Z.RQ <= %2)").arg(latin(l.settle), DateLiteral(cutOff));
    if (party != 0)
        where += QStringLiteral(" and Z.%1 = %2").arg(latin(l.partyId)).arg(party);
    return QStringLiteral("select * from (select Z.*, iif(Z.RQ is null, 9999, %1 - Z.RQ + 1) as TS, Z.JE - %2 as JE1 "
                          "from %3 Z where %4) as O where val(format(O.JE1, '0.00')) > 0")
        .arg(DateLiteral(cutOff), settledByThen, latin(l.goods), where);
}

QList<int> boundsOf(const Conditions& c) {
    return c.buckets.size() == 7 ? c.buckets : DefaultAgeingBounds();
}

// The eight bucket sums of the open documents O (TS1 … TS8) and their sum HJ.
QString bucketSums(const QList<int>& bounds) {
    QStringList sums;
    for (int k = 1; k <= 8; ++k) {
        const int low = k == 1 ? 1 : bounds[k - 2] + 1;
        const int high = k == 8 ? 999999 : bounds[k - 1];
        sums.append(QStringLiteral("sum(iif(O.TS between %1 and %2, O.JE1, 0)) as TS%3").arg(low).arg(high).arg(k));
    }
    return sums.join(QStringLiteral(", ")) + QStringLiteral(", sum(O.JE1) as HJ");
}

QDate cutOffOf(const Conditions& c) {
    return c.date.isValid() ? c.date : QDate::currentDate();
}

void addLedgers(QList<ReportDefinition>& all, const Ledger* l) {
    const QString name = latin(l->name);

    // ---- 总帐
    ReportDefinition zb = named(name + QStringLiteral("Zb"), l->captionZb, ReportKind::Summary,
                                ConditionKind::DateRange);
    zb.sql = [l](const Conditions& c) {
        const QString start = DateLiteral(c.start);
        return QStringLiteral("select K.ID, K.BH, K.MC, S.JEA, S.JEB, S.JEC, S.JEA + S.JEB - S.JEC as JED from %1 K "
                              "inner join (select J.%2, sum(iif(J.RQ is null or J.RQ < %3, J.JEA - J.JEB, 0)) as JEA, "
                              "sum(iif(J.RQ >= %3, J.JEA, 0)) as JEB, sum(iif(J.RQ >= %3, J.JEB, 0)) as JEC from (%4) "
                              "as J group by J.%2) as S on K.ID = S.%2 order by K.BH")
            .arg(latin(l->partyTable), latin(l->partyId), start, journal(*l, 0, {}, c.end));
    };
    zb.heading = [](const Conditions& c, const ReportRunner&) { return periodHeading(c); };
    zb.drill = {DrillDown::To::Detail, QStringLiteral("frmBb") + name + QStringLiteral("Mx"), QStringLiteral("ID"), {}, {}};
    zb.fitGrid = true;
    all.append(zb);

    // ---- 明细帐
    ReportDefinition mx = named(name + QStringLiteral("Mx"), l->captionMx, ReportKind::Detail, l->party);
    const QString mxWindow = mx.window;
    mx.sql = [l](const Conditions& c) {
        return QStringLiteral("select J.ZBID, J.RQ, J.LX, J.DJBH, J.JEA, J.JEB, J.JYJE from (%1) as J where J.ZBID > 0 "
                              "order by J.RQ, J.DJBH")
            .arg(journal(*l, c.subjectId, c.start, c.end));
    };
    mx.heading = [l, mxWindow](const Conditions& c, const ReportRunner& run) {
        Heading h = partyHeading(l->partyTable, l->partyCode, l->partyName, mxWindow, c, run);
        h.append({QStringLiteral("查看日期:"), period(c)});
        return h;
    };
    mx.labels = {{utf8(l->raised), QStringLiteral("JEA")}, {utf8(l->lowered), QStringLiteral("JEB")}};
    mx.balances.columns = {{QStringLiteral("JYJE"), QStringLiteral("JEA"), QStringLiteral("JEB"),
                            QStringLiteral("期初余额:"), QStringLiteral("期末余额:")}};
    mx.balances.key = {QStringLiteral("LX"), QStringLiteral("ZBID")};
    // Before the period: the opening balance and everything dated before its first day.
    mx.balances.opening = [l, mxWindow](const Conditions& c, const ReportRunner& run) {
        const QString sql = QStringLiteral("select sum(J.JEA - J.JEB) from (%1) as J")
                                .arg(journal(*l, c.subjectId, {}, c.start.addDays(-1)));
        return QList<double>{run.lookup(*findReport(mxWindow), sql).toDouble()};
    };
    mx.drill = {DrillDown::To::Document, {}, {}, {}, {}};
    mx.redType = utf8(l->returnType);
    all.append(mx);
}

void addAgeing(QList<ReportDefinition>& all, const Ledger* l) {
    const QString name = latin(l->name);
    const auto titles = [](const Conditions& c) {
        QList<QPair<QString, QString>> t;
        for (int k = 1; k <= 8; ++k)
            t.append({QStringLiteral("TS%1").arg(k), AgeingBucketTitle(boundsOf(c), k)});
        return t;
    };
    const auto cutOffLine = [](const Conditions& c, const ReportRunner&) {
        return Heading{{QStringLiteral("截止日期:"), DateText(cutOffOf(c))}};
    };

    // ---- 帐龄分析
    ReportDefinition zlfx = named(name + QStringLiteral("Zlfx"), l->captionZlfx, ReportKind::Summary,
                                  ConditionKind::Ageing);
    zlfx.sql = [l](const Conditions& c) {
        return QStringLiteral("select K.ID, K.BH, K.MC, %1 from %2 K inner join (%3) as O on K.ID = O.%4 group by "
                              "K.ID, K.BH, K.MC order by K.BH")
            .arg(bucketSums(boundsOf(c)), latin(l->partyTable), openDocuments(*l, 0, cutOffOf(c)), latin(l->partyId));
    };
    zlfx.heading = cutOffLine;
    zlfx.titles = titles;
    zlfx.drill = {DrillDown::To::Detail, QStringLiteral("frmBb") + name + QStringLiteral("ZlMx"), QStringLiteral("ID"),
                  {}, {}};
    // A slice a bucket: its title and its sum over the parties, to the cent.
    zlfx.chart = {ChartSpec::Kind::Pie, QStringLiteral("MC"), {QStringLiteral("JE")},
                  [](const ReportRows& rows, const Conditions& c) {
                      ReportRows chart{{QStringLiteral("MC"), QStringLiteral("JE")}, {}};
                      for (int k = 1; k <= 8; ++k)
                          chart.rows.append({AgeingBucketTitle(boundsOf(c), k),
                                             RoundValue(fieldSum(rows, QStringLiteral("TS%1").arg(k)), 2)});
                      return chart;
                  }};
    all.append(zlfx);

    // ---- 帐龄明细表
    ReportDefinition zlmx = named(name + QStringLiteral("ZlMx"), l->captionZlMx, ReportKind::Detail, l->partyAgeing);
    const QString zlmxWindow = zlmx.window;
    zlmx.sql = [l](const Conditions& c) {
        return QStringLiteral("select O.ID as ZBID, O.RQ, O.TS, O.DJBH, O.JE as JEA, O.JE - O.JE1 as JEB, O.JE1 as "
                              "JEC from (%1) as O order by O.RQ, O.DJBH")
            .arg(openDocuments(*l, c.subjectId, cutOffOf(c)));
    };
    // The party, the cut-off, and the party's sum in each bucket.
    zlmx.heading = [l, zlmxWindow](const Conditions& c, const ReportRunner& run) {
        Heading h = partyHeading(l->partyTable, l->partyCode, l->partyName, zlmxWindow, c, run);
        h.append({QStringLiteral("截止日期:"), DateText(cutOffOf(c))});
        const ReportRows sums =
            run.query(findReport(zlmxWindow)->data().provider(),
                      QStringLiteral("select %1 from (%2) as O").arg(bucketSums(boundsOf(c)),
                                                                      openDocuments(*l, c.subjectId, cutOffOf(c))));
        const QVariantList row = sums.rows.value(0);
        const ReportField amount{QStringLiteral("JE"), {}, 12, QStringLiteral("#,0.00"), false};
        for (int k = 1; k <= 8; ++k)
            h.append({AgeingBucketTitle(boundsOf(c), k, true), displayText(amount, row.value(k - 1).toDouble())});
        h.append({QStringLiteral("合计:"), displayText(amount, row.value(8).toDouble())});
        return h;
    };
    zlmx.labels = {{utf8(l->documentsTotal), QStringLiteral("JEA")},
                   {utf8(l->settledTotal), QStringLiteral("JEB")},
                   {utf8(l->openTotal), QStringLiteral("JEC")}};
    zlmx.drill = {DrillDown::To::Document, {}, {}, utf8(l->creditType), {}};
    all.append(zlmx);
}

void addDueLists(QList<ReportDefinition>& all, const Ledger* l) {
    const QString name = latin(l->name);
    // The credit documents with money open and their due date, RQ + the days allowed.
    const auto due = [l](const QString& when) {
        return QStringLiteral("select Z.ID, Z.DJBH, K.BH, K.MC, Z.RQ + Z.%1 as XDRQ, Z.JE, Z.%2, Z.JE - Z.%2 as %3 from "
                              "%4 Z inner join %5 K on K.ID = Z.%6 where Z.ID > 0 and nz(Z.%7, 0) <> 1 and "
                              "val(format(Z.%2, '0.00')) < val(format(Z.JE, '0.00')) and %8 order by Z.RQ + Z.%1, "
                              "Z.DJBH")
            .arg(latin(l->term), latin(l->settled), latin(l->open), latin(l->goods), latin(l->partyTable),
                 latin(l->partyId), latin(l->settle), when);
    };

    ReportDefinition cq = named(QStringLiteral("Cq") + name, l->captionCq, ReportKind::Summary, ConditionKind::None,
                                QStringLiteral("mnuCq") + name);
    cq.sql = [l, due](const Conditions& c) {
        return due(QStringLiteral("Z.RQ + Z.%1 < %2").arg(latin(l->term), DateLiteral(cutOffOf(c))));
    };
    cq.heading = [](const Conditions& c, const ReportRunner&) {
        return Heading{{QStringLiteral("截止日期:"), DateText(cutOffOf(c))}};
    };
    cq.drill = {DrillDown::To::Document, {}, QStringLiteral("ID"), utf8(l->creditType), {}};
    all.append(cq);

    ReportDefinition jdq = named(QStringLiteral("Jdq") + name, l->captionJdq, ReportKind::Summary,
                                 ConditionKind::DueDays, QStringLiteral("mnuJdq") + name);
    // Due from today on, within n days counting today.
    jdq.sql = [l, due](const Conditions& c) {
        const QString today = DateLiteral(cutOffOf(c));
        return due(QStringLiteral("Z.RQ + Z.%1 >= %2 and Z.RQ - %2 + Z.%1 + 1 <= %3")
                       .arg(latin(l->term), today)
                       .arg(c.days > 0 ? c.days : 30));
    };
    jdq.heading = [](const Conditions& c, const ReportRunner&) {
        return Heading{{QStringLiteral("%1天内到期的欠款资料").arg(c.days > 0 ? c.days : 30), QString()}};
    };
    jdq.drill = {DrillDown::To::Document, {}, QStringLiteral("ID"), utf8(l->creditType), {}};
    all.append(jdq);
}

} // namespace

QList<ReportDefinition> ledgerReports() {
    QList<ReportDefinition> all;
    for (const Ledger& l : kLedgers) {
        addLedgers(all, &l);
        addAgeing(all, &l);
        addDueLists(all, &l);
    }
    return all;
}

} // namespace sylvar::client::reports::building
