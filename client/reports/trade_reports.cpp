// The sales and purchase reports. Both sides are one table of names and
// columns (Side); the reports by subject are one table of pairs (a summary
// and its detail) whose SQL follows from what the subject groups by; the
// margin, performance, order and unpaid reports are declared after them.
//
// Amounts follow three levels: a line-level detail rounds each line, a
// per-document detail adds the rounded lines, a summary adds the unrounded
// products.

#include "client/data/trade_documents.h"
#include "client/reports/building.h"
#include "client/reports/sources.h"
#include "store/documents.h"

#include <stdexcept>

namespace sylvar::client::reports::building {

namespace {

using store::DocumentRole;
using store::Party;

// One side of trade as its reports name it.
struct Side {
    // The side's party, which addHeaderLists passes to kindOf to find the side's order and goods
    // document kinds.
    Party party;
    // Joined as K in summaries, details and header lists, where K.ID is matched against the lines'
    // or headers' party column.
    const char* partyTable; // KH / GYS
    const char* partyId;    // KHID / GYSID
    // With partyName, handed to partyHeading when a party-subject detail builds its heading.
    const char* partyCode;  // the detail's heading
    const char* partyName;
    // Becomes the detail's redType. It has to equal the LX that the line source gives return
    // lines, or returns are not drawn red.
    const char* returns;     // the LX drawn red
    const char* amountTotal; // the detail's value label
    ConditionKind partyCondition;
    // The unpaid list keeps only headers where this column is 2 (credit).
    const char* settle;  // XSLX / CGLX: 1 cash, 2 credit
    // nz makes a null into 0, so a credit document with nothing settled shows JEB 0 and JEC equal
    // to its whole JE.
    const char* settled; // YSJE / YFJE: the money received or paid on a goods document
    // Summaries call it with an empty filter. Details call it with detailFilter, which narrows
    // every part of the union.
    QString (*lines)(const QDate&, const QDate&, const QString&);
};

// Aggregate initialisation: the values must stay in the order of Side's fields, so a new field
// needs a value in the same place in both rows.
const Side kSales{Party::Customer,  "KH",      "KHID",   "客户编号:", "客户名称:",       "销售退货",
                  "销售金额合计:", ConditionKind::Customer, "XSLX", "YSJE", SalesLineSource};
// kPairs pairs this side only with the party, goods and salesman subjects, and its line source has
// no DQMC or CBDJ, so the region and margin reports read sales lines only.
const Side kPurchases{Party::Supplier,  "GYS",     "GYSID",  "供应商编号:", "供应商名称:",   "采购退货",
                      "进货金额合计:", ConditionKind::Supplier, "CGLX", "YFJE", PurchaseLineSource};

// Throws instead of returning null. addHeaderLists calls it while tradeReports builds the list, so
// a kind missing from the catalogue fails there and not when a query runs.
const store::DocumentKind& kindOf(Party party, DocumentRole role) {
    if (const store::DocumentKind* k = store::findDocumentKind(party, role))
        return *k;
    throw std::logic_error("no document kind for a report");
}

// What a summary groups the lines by, and its detail narrows them to.
enum class Subject { Party, Goods, Salesman, Region, Category };

// One summary and its detail. summary and detail are bare names: addPair puts "frmBb" in front of
// detail to make the summary's drill target.
struct SubjectPair {
    const Side* side;
    Subject subject;
    const char* summary;
    const char* summaryCaption;
    const char* detail;
    const char* detailCaption;
};

// addPair turns each row into two definitions, summary first. Their lambdas keep the row's
// address, which is why this table has static storage.
const SubjectPair kPairs[] = {
    {&kSales, Subject::Party, "KhXsHz", "客户销售汇总表", "KhXsMx", "客户销售明细表"},
    {&kSales, Subject::Goods, "HpXsHz", "货品销售汇总表", "HpXsMx", "货品销售明细表"},
    {&kSales, Subject::Region, "DqXsHz", "地区销售汇总表", "DqXsMx", "地区销售明细表"},
    {&kSales, Subject::Category, "HplbXsHz", "货品类别销售汇总表", "HplbXsMx", "货品类别销售明细表"},
    {&kSales, Subject::Salesman, "YwyXsHz", "业务员销售汇总表", "YwyXsMx", "业务员销售明细表"},
    {&kPurchases, Subject::Party, "GysGhHz", "供应商供货汇总表", "GysGhMx", "供应商供货明细表"},
    {&kPurchases, Subject::Goods, "HpCgHz", "货品采购汇总表", "HpCgMx", "货品采购明细表"},
    {&kPurchases, Subject::Salesman, "YwyCgHz", "业务员采购汇总表", "YwyCgMx", "业务员采购明细表"},
};

// ---- reports by subject --------------------------------------------------------

// The subject's part of a summary: what it groups by and the grouped select
// around the inner sums (JEA, and SL for goods).
QString summarySql(const SubjectPair& p, const Conditions& c) {
    // Unfiltered lines for the whole period. Returns come in with a negative SL1, so they lower
    // every sum below.
    const Side& side = *p.side;
    const QString lines = side.lines(c.start, c.end, {});
    // The amount expression is summed unrounded here, as a summary should be. detailSql rounds
    // each line instead.
    const QString amount = lineAmount(QStringLiteral("X"));
    // Documents carry no tax: 税额 is 0 and 价税合计 the amount itself.
    const QString taxed = QStringLiteral("S.JEA, 0 as JEB, S.JEA as JEC");
    switch (p.subject) {
    case Subject::Party:
        // The inner join keeps only parties that have lines in the period, so parties with no
        // sales or purchases get no row. Rows are ordered by party code.
        return QStringLiteral("select K.ID, K.BH, K.MC, %1 from %2 K inner join (select X.%3, sum(%4) as JEA from "
                              "(%5) as X group by X.%3) as S on K.ID = S.%3 order by K.BH")
            .arg(taxed, latin(side.partyTable), latin(side.partyId), amount, lines);
    case Subject::Goods:
        // SL sums the signed SL1, so a good that was sold 10 and returned 3 shows 7.
        return QStringLiteral("select H.ID, H.BH, H.PM, H.DW, S.SL, %1 from HP H inner join (select X.HPID, "
                              "sum(X.SL1) as SL, sum(%2) as JEA from (%3) as X group by X.HPID) as S on H.ID = "
                              "S.HPID order by H.BH")
            .arg(taxed, amount, lines);
    case Subject::Salesman:
        // '' and null are one salesman: the sales entered without one.
        return QStringLiteral("select S.YWY, %1 from (select nz(X.YWY, '') as YWY, sum(%2) as JEA from (%3) as X "
                              "group by nz(X.YWY, '')) as S order by S.YWY")
            .arg(taxed, amount, lines);
    case Subject::Region:
    case Subject::Category: {
        // Region and category share one query and differ only in the column grouped on. The line
        // source has already dropped lines without a region or category.
        const QString key = p.subject == Subject::Region ? QStringLiteral("DQMC") : QStringLiteral("HPLBMC");
        return QStringLiteral("select S.MC, %1 from (select X.%2 as MC, sum(%3) as JEA from (%4) as X group by "
                              "X.%2) as S order by S.MC")
            .arg(taxed, key, amount, lines);
    }
    }
    // Reached only if p.subject is a value outside the enumerators; the caller then gets an empty
    // query.
    return {};
}

// The detail's filter of the line source.
QString detailFilter(const SubjectPair& p, const Conditions& c) {
    // Party and goods are matched by c.subjectId, the name subjects by the quoted c.subjectName.
    // The column names are those of the line source, because the filter wraps each union part.
    switch (p.subject) {
    case Subject::Party:
        return QStringLiteral("%1 = %2").arg(latin(p.side->partyId)).arg(c.subjectId);
    case Subject::Goods:
        return QStringLiteral("HPID = %1").arg(c.subjectId);
    case Subject::Salesman:
        return QStringLiteral("nz(YWY, '') = ") + quoted(c.subjectName);
    case Subject::Region:
        return QStringLiteral("DQMC = ") + quoted(c.subjectName);
    case Subject::Category:
        return QStringLiteral("HPLBMC = ") + quoted(c.subjectName);
    }
    return {};
}

QString detailSql(const SubjectPair& p, const Conditions& c) {
    const Side& side = *p.side;
    // The lines arrive already narrowed to the subject, so the selects below apply no further
    // where clause.
    const QString lines = side.lines(c.start, c.end, detailFilter(p, c));
    const QString party = QStringLiteral("%1 K on K.ID = X.%2").arg(latin(side.partyTable), latin(side.partyId));
    // Each line's amount is rounded before it is shown or summed. This is the level that per-line
    // and per-document details share.
    const QString line = rounded(lineAmount(QStringLiteral("X")));
    // Salesman and region details have one row per document. The group keys include the party's
    // code and name, because a document has one party.
    if (p.subject == Subject::Salesman || p.subject == Subject::Region) {
        // One row a document: the sum of its rounded lines.
        return QStringLiteral("select X.LX, X.ZBID, X.RQ, X.DJBH, K.BH, K.MC, sum(%1) as JEA, 0 as JEB, sum(%1) as "
                              "JEC from (%2) as X inner join %3 group by X.LX, X.ZBID, X.RQ, X.DJBH, K.BH, K.MC "
                              "order by X.RQ, X.DJBH")
            .arg(line, lines, party);
    }
    // For the other subjects there is one row per line, and the columns are whatever the subject
    // does not already fix.
    QString columns;
    QString from = QStringLiteral("(%1) as X").arg(lines);
    switch (p.subject) {
    case Subject::Party:
        columns = QStringLiteral("H.BH, H.PM, H.DW");
        from += QStringLiteral(" inner join HP H on H.ID = X.HPID");
        break;
    case Subject::Goods:
        columns = QStringLiteral("K.BH, K.MC");
        from += QStringLiteral(" inner join ") + party;
        break;
    // Only Category gets here, since Salesman and Region returned above. The KHBH and KHMC aliases
    // keep the party's code and name apart from the goods' H.BH.
    default: // a category: the line's customer and goods
        columns = QStringLiteral("K.BH as KHBH, K.MC as KHMC, H.BH, H.PM, H.DW");
        // Rewritten with parentheses around the first join, because two joins in this dialect must
        // nest.
        from = QStringLiteral("(%1 inner join HP H on H.ID = X.HPID) inner join %2").arg(from, party);
        break;
    }
    // JEB is always 0 and JEC equals JEA, which mirrors the summaries' untaxed columns.
    return QStringLiteral("select X.LX, X.ZBID, X.RQ, X.DJBH, %1, X.SL1 as SL, X.DJ, X.NSL, %2 as JEA, 0 as JEB, %2 "
                          "as JEC from %3 order by X.RQ, X.DJBH")
        .arg(columns, line, from);
}

// The subject's own heading lines come first, and the date line is always added last.
Heading detailHeading(const SubjectPair& p, const QString& window, const Conditions& c, const ReportRunner& run) {
    Heading h;
    switch (p.subject) {
    case Subject::Party:
        h = partyHeading(p.side->partyTable, p.side->partyCode, p.side->partyName, window, c, run);
        break;
    case Subject::Goods:
        h = goodsHeading(window, c, run);
        break;
    case Subject::Salesman:
        // An empty subject name is the '' group of sales entered without a salesman, so it is
        // labelled 其他.
        h = {{QStringLiteral("业务员:"), c.subjectName.isEmpty() ? QStringLiteral("其他") : c.subjectName}};
        break;
    case Subject::Region:
        h = {{QStringLiteral("地区:"), c.subjectName}};
        break;
    case Subject::Category:
        h = {{QStringLiteral("货品类别:"), c.subjectName}};
        break;
    }
    h.append({QStringLiteral("查看日期:"), period(c)});
    return h;
}

// Party details take the side's own condition kind (customer or supplier). Every other subject has
// one kind for both sides.
ConditionKind detailCondition(const SubjectPair& p) {
    switch (p.subject) {
    case Subject::Party:
        return p.side->partyCondition;
    case Subject::Goods:
        return ConditionKind::Goods;
    case Subject::Salesman:
        return ConditionKind::Salesman;
    case Subject::Region:
        return ConditionKind::Region;
    case Subject::Category:
        return ConditionKind::GoodsCategory;
    }
    // Only reached for a value outside the enum.
    return ConditionKind::None;
}

// The summary row's field that keys its detail, and the chart's label.
QString keyOf(Subject subject) {
    // The value must be a column of summarySql's select for the same subject: ID (H.ID or K.ID),
    // YWY, or MC for region and category.
    switch (subject) {
    case Subject::Party:
    case Subject::Goods:
        return QStringLiteral("ID");
    case Subject::Salesman:
        return QStringLiteral("YWY");
    default:
        return QStringLiteral("MC");
    }
}
// Goods labels the chart with cPM. Party, region and category all fall to cMC.
QString chartLabelOf(Subject subject) {
    switch (subject) {
    case Subject::Goods:
        return QStringLiteral("cPM");
    case Subject::Salesman:
        return QStringLiteral("cYWY");
    default:
        return QStringLiteral("cMC");
    }
}

// p is a row of kPairs, passed by the loop in tradeReports, so the pointer taken below never
// dangles.
void addPair(QList<ReportDefinition>& all, const SubjectPair& p) {
    ReportDefinition summary = named(latin(p.summary), p.summaryCaption, ReportKind::Summary, ConditionKind::DateRange);
    const SubjectPair* pair = &p; // the table's row, alive as long as the program
    summary.sql = [pair](const Conditions& c) { return summarySql(*pair, c); };
    summary.heading = [](const Conditions& c, const ReportRunner&) { return periodHeading(c); };
    // The drill opens the detail's window and keys it with the summary row's field from keyOf.
    summary.drill = {DrillDown::To::Detail, QStringLiteral("frmBb") + latin(p.detail), keyOf(p.subject), {}, {}};
    summary.chart = {ChartSpec::Kind::Pie, chartLabelOf(p.subject), {QStringLiteral("JEC")}};
    // Only the goods summary, which has the most columns (ID, BH, PM, DW, SL plus the amounts),
    // asks for a fitted grid.
    summary.fitGrid = p.subject == Subject::Goods;
    all.append(summary);

    ReportDefinition detail = named(latin(p.detail), p.detailCaption, ReportKind::Detail, detailCondition(p));
    // Copied out so the heading lambda owns the window name, instead of pointing into detail,
    // which is copied into all.
    const QString window = detail.window;
    detail.sql = [pair](const Conditions& c) { return detailSql(*pair, c); };
    detail.heading = [pair, window](const Conditions& c, const ReportRunner& run) {
        return detailHeading(*pair, window, c, run);
    };
    detail.labels = {{utf8(p.side->amountTotal), QStringLiteral("JEA")}};
    detail.drill = {DrillDown::To::Document, {}, {}, {}, {}};
    detail.redType = utf8(p.side->returns);
    all.append(detail);
}

// ---- margins ---------------------------------------------------------------------

const QList<ValueLabel>& marginLabels() {
    // Built once on first call and shared by the goods-lines and month-lines margin details.
    static const QList<ValueLabel> labels = {{QStringLiteral("销售金额合计:"), QStringLiteral("JEA")},
                                             {QStringLiteral("销售成本合计:"), QStringLiteral("CBJE")},
                                             {QStringLiteral("销售毛利合计:"), QStringLiteral("LRJE")}};
    return labels;
}

// A detail's rounded amount, cost and their difference, from a line's amount.
QString roundedMargin(const QString& amount) {
    // The margin is taken from the already rounded amount and cost, not from the raw products.
    const QString jea = rounded(amount);
    // SL1 is signed, so a return's cost is negative and adds back to the margin.
    const QString cbje = rounded(QStringLiteral("X.SL1 * X.CBDJ"));
    return QStringLiteral("%1 as JEA, %2 as CBJE, %3 as LRJE").arg(jea, cbje, rounded(jea + u'-' + cbje));
}

void addMargins(QList<ReportDefinition>& all) {
    ReportDefinition byGoods =
        named(QStringLiteral("HpXsMlHz"), "销售毛利汇总表(不含税价)", ReportKind::Summary, ConditionKind::DateRange);
    // Sums unrounded products per good. LRJE is the difference of the two sums, taken outside the
    // grouping.
    byGoods.sql = [](const Conditions& c) {
        return QStringLiteral("select H.ID, H.BH, H.PM, H.DW, S.JEA, S.CBJE, S.JEA - S.CBJE as LRJE from HP H inner "
                              "join (select X.HPID, sum(%1) as JEA, sum(X.SL1 * X.CBDJ) as CBJE from (%2) as X group "
                              "by X.HPID) as S on H.ID = S.HPID order by H.BH")
            .arg(lineAmount(QStringLiteral("X")), SalesLineSource(c.start, c.end));
    };
    byGoods.heading = [](const Conditions& c, const ReportRunner&) { return periodHeading(c); };
    byGoods.drill = {DrillDown::To::Detail, QStringLiteral("frmBbHpXsMlMx"), QStringLiteral("ID"), {}, {}};
    byGoods.chart = {ChartSpec::Kind::Pie, QStringLiteral("cPM"), {QStringLiteral("LRJE")}};
    byGoods.fitGrid = true;
    all.append(byGoods);

    ReportDefinition goodsLines =
        named(QStringLiteral("HpXsMlMx"), "销售毛利明细表(不含税价)", ReportKind::Detail, ConditionKind::Goods);
    // Lines of one good (HPID = subjectId), each with its customer. Rounding follows
    // roundedMargin.
    goodsLines.sql = [](const Conditions& c) {
        return QStringLiteral("select X.LX, X.ZBID, X.RQ, X.DJBH, K.BH, K.MC, X.SL1 as SL, X.DJ, X.NSL, X.CBDJ, %1 "
                              "from (%2) as X inner join KH K on K.ID = X.KHID order by X.RQ, X.DJBH")
            .arg(roundedMargin(lineAmount(QStringLiteral("X"))),
                 SalesLineSource(c.start, c.end, QStringLiteral("HPID = %1").arg(c.subjectId)));
    };
    goodsLines.heading = [](const Conditions& c, const ReportRunner& run) {
        Heading h = goodsHeading(QStringLiteral("frmBbHpXsMlMx"), c, run);
        h.append({QStringLiteral("查看日期:"), period(c)});
        return h;
    };
    goodsLines.labels = marginLabels();
    goodsLines.drill = {DrillDown::To::Document, {}, {}, {}, {}};
    goodsLines.redType = QStringLiteral("销售退货");
    all.append(goodsLines);

    // By document and by month the amount is SL1 × DJ, the price before any discount.
    ReportDefinition byDocument = named(QStringLiteral("XsMlAdjs"), "销售毛利按单计算", ReportKind::Summary, ConditionKind::DateRange);
    // Grouped by document and its customer. A return is its own document, so it shows as a row
    // with negative sums.
    byDocument.sql = [](const Conditions& c) {
        return QStringLiteral("select S.LX, S.ZBID, S.RQ, S.DJBH, K.BH, K.MC, S.JEA, S.CBJE, S.JEA - S.CBJE as LRJE "
                              "from KH K inner join (select X.LX, X.ZBID, X.RQ, X.DJBH, X.KHID, sum(X.SL1 * X.DJ) as "
                              "JEA, sum(X.SL1 * X.CBDJ) as CBJE from (%1) as X group by X.LX, X.ZBID, X.RQ, X.DJBH, "
                              "X.KHID) as S on K.ID = S.KHID order by S.RQ, S.DJBH")
            .arg(SalesLineSource(c.start, c.end));
    };
    byDocument.heading = [](const Conditions& c, const ReportRunner&) {
        return Heading{{QStringLiteral("查看日期:"), period(c)}};
    };
    byDocument.drill = {DrillDown::To::Document, {}, {}, {}, {}};
    byDocument.redType = QStringLiteral("销售退货");
    all.append(byDocument);

    ReportDefinition byMonth = named(QStringLiteral("XsMlNb"), "销售毛利年表(不含税价)", ReportKind::Summary,
                                     ConditionKind::Year, QStringLiteral("mnuBbXsNb"));
    // The left join keeps every row of MonthsSource, so a month without lines still appears, with
    // null sums. The lines cover the 1st of January to the 31st of December of c.year.
    byMonth.sql = [](const Conditions& c) {
        return QStringLiteral("select M.YF, S.JEA, S.CBJE, S.JEA - S.CBJE as LRJE from (%1) as M left join (select "
                              "month(X.RQ) as YF, sum(X.SL1 * X.DJ) as JEA, sum(X.SL1 * X.CBDJ) as CBJE from (%2) as "
                              "X group by month(X.RQ)) as S on M.YF = S.YF order by M.YF")
            .arg(MonthsSource(), SalesLineSource(QDate(c.year, 1, 1), QDate(c.year, 12, 31)));
    };
    byMonth.heading = [](const Conditions& c, const ReportRunner&) {
        return Heading{{QStringLiteral("统计年份:"), QStringLiteral("%1年").arg(c.year)}};
    };
    byMonth.drill = {DrillDown::To::Detail, QStringLiteral("frmBbXsMlNbMx"), QStringLiteral("YF"), {},
                     [](Conditions& c, const QVariant& month) {
                         // For month 2 this sets start to the 1st of February. end is one month
                         // later minus one day, so QDate gives the last day of February, leap
                         // years included.
                         c.start = QDate(c.year, month.toInt(), 1);
                         c.end = c.start.addMonths(1).addDays(-1);
                     }};
    byMonth.chart = {ChartSpec::Kind::Bar, QStringLiteral("YF"),
                     {QStringLiteral("JEA"), QStringLiteral("CBJE"), QStringLiteral("LRJE")}};
    all.append(byMonth);

    ReportDefinition monthLines =
        named(QStringLiteral("XsMlNbMx"), "销售毛利月明细表(不含税价)", ReportKind::Detail, ConditionKind::None);
    monthLines.menu.clear(); // opened from the year's month only
    // Uses SL1 × DJ, the same amount as the year table, instead of lineAmount, so a month's lines
    // agree with its row in the year.
    monthLines.sql = [](const Conditions& c) {
        return QStringLiteral("select X.LX, X.ZBID, X.RQ, X.DJBH, H.BH, H.PM, H.DW, X.SL1 as SL, X.DJ, X.CBDJ, %1 "
                              "from (%2) as X inner join HP H on H.ID = X.HPID order by X.RQ, X.DJBH")
            .arg(roundedMargin(QStringLiteral("X.SL1 * X.DJ")), SalesLineSource(c.start, c.end));
    };
    monthLines.heading = [](const Conditions& c, const ReportRunner&) {
        return Heading{{QStringLiteral("统计月份:"),
                        QStringLiteral("%1年%2月").arg(c.start.year()).arg(c.start.month(), 2, 10, QLatin1Char('0'))}};
    };
    monthLines.labels = marginLabels();
    monthLines.drill = {DrillDown::To::Document, {}, {}, {}, {}};
    monthLines.redType = QStringLiteral("销售退货");
    all.append(monthLines);
}

// ---- from document headers ----------------------------------------------------------

QString dated(const QString& alias, const Conditions& c) {
    // The bounds are inclusive: a document dated c.end is counted.
    return QStringLiteral("%1.RQ between %2 and %3").arg(alias, DateLiteral(c.start), DateLiteral(c.end));
}

// Each salesman's sales, returns and money collected; a sum missing counts 0
// in what is still to collect, and money refunded in cash is not to collect.
void addPerformance(QList<ReportDefinition>& all) {
    // MSJE = sales − returns − collected + cash refunds. For a cash sale of 30 and a credit sale
    // of 70 with YSJE 20, XSJE is 100 and YSJE1 is 50. A cash-refunded return of 10 gives THJE 10
    // and TKJE 10, so MSJE = 100 − 10 − 50 + 10 = 50.
    ReportDefinition r = named(QStringLiteral("YwyYjtj"), "业务员业绩统计", ReportKind::Summary, ConditionKind::DateRange);
    r.sql = [](const Conditions& c) {
        const QString sales = dated(QStringLiteral("Z"), c);
        // Y uses union, not union all, so each salesman appears once, including one who has only
        // returns in the period.
        return QStringLiteral(
                   "select Y.YWY, S.XSJE, T.THJE, S.YSJE1 as YSJE, nz(S.XSJE, 0) - nz(T.THJE, 0) - nz(S.YSJE1, 0) + "
                   "nz(T.TKJE, 0) as MSJE from ((select nz(Z.YWY, '') as YWY from XSKDZB Z where %1 union select "
                   "nz(Z.YWY, '') as YWY from XSTHZB Z where %1) as Y left join (select nz(Z.YWY, '') as YWY, "
                   "sum(Z.JE) as XSJE, sum(iif(Z.XSLX = 1, Z.JE, 0) + nz(Z.YSJE, 0)) as YSJE1 from XSKDZB Z where "
                   "%1 group by nz(Z.YWY, '')) as S on S.YWY = Y.YWY) left join (select nz(Z.YWY, '') as YWY, "
                   "sum(Z.JE) as THJE, sum(iif(Z.THLX = 1, Z.JE, 0)) as TKJE from XSTHZB Z where %1 group by "
                   "nz(Z.YWY, '')) as T on T.YWY = Y.YWY order by Y.YWY")
            .arg(sales);
    };
    r.heading = [](const Conditions& c, const ReportRunner&) { return periodHeading(c); };
    // Drills into the salesman sales detail keyed by YWY, the same key the salesman summary uses.
    r.drill = {DrillDown::To::Detail, QStringLiteral("frmBbYwyXsMx"), QStringLiteral("YWY"), {}, {}};
    all.append(r);
}

// The order status and unpaid lists of a side, each one declaration for both.
struct HeaderLists {
    const Side* side;
    // orders and unpaid are report names. The unpaid list's dataset is given separately in
    // unpaidDataset.
    const char* orders;
    const char* ordersCaption;
    const char* unpaid;
    const char* unpaidDataset;
    const char* unpaidCaption;
};

// Each row yields two definitions, the order list and then the unpaid list.
const HeaderLists kHeaderLists[] = {
    {&kSales, "XsddQk", "销售订单执行情况", "XsMsdj", "XsMsdj", "销售未收单据列表(不含销售退货)"},
    {&kPurchases, "CgddQk", "采购订单执行情况", "CgMfdj", "CgMfDj", "采购未付单据列表(不含采购退货)"},
};

void addHeaderLists(QList<ReportDefinition>& all, const HeaderLists& l) {
    // The side's table and the catalogue's kinds live as long as the program.
    const Side* side = l.side;
    // Resolved once while the reports are built. The lambdas capture these pointers, not copies.
    const store::DocumentKind* order = &kindOf(side->party, DocumentRole::Order);
    const store::DocumentKind* goods = &kindOf(side->party, DocumentRole::Goods);

    ReportDefinition orders = named(latin(l.orders), l.ordersCaption, ReportKind::Summary, ConditionKind::DateRange);
    orders.sql = [side, order](const Conditions& c) {
        // DDZT comes from OrderStateExpression over the order header. The colours below match two
        // of its values.
        return QStringLiteral("select Z.ID, Z.RQ, Z.DJBH, K.BH, K.MC, Z.JE, %1 as DDZT from %2 Z inner join %3 K on "
                              "K.ID = Z.%4 where %5 order by Z.RQ, Z.DJBH")
            .arg(OrderStateExpression(*order, QStringLiteral("Z")), order->headerTable, latin(side->partyTable),
                 order->partyColumn, dated(QStringLiteral("Z"), c));
    };
    orders.heading = [](const Conditions& c, const ReportRunner&) { return periodHeading(c); };
    // The drill opens the order by ID with the kind's first caption. QList::value yields an empty
    // string if the kind has none.
    orders.drill = {DrillDown::To::Document, {}, QStringLiteral("ID"), order->captions.value(0), {}};
    orders.colours = {{QStringLiteral("DDZT"), QStringLiteral("执行完毕"), QColor(Qt::blue)},
                      {QStringLiteral("DDZT"), QStringLiteral("中止执行"), QColor(Qt::red)}};
    all.append(orders);

    ReportDefinition unpaid = named(latin(l.unpaid), l.unpaidCaption, ReportKind::Summary, ConditionKind::DateRange);
    // Set apart from the report's name, to the value in unpaidDataset.
    unpaid.dataset = latin(l.unpaidDataset);
    // Credit documents with at least a cent open: float sums of the settled
    // parts must not keep a settled document listed.
    unpaid.sql = [side, goods](const Conditions& c) {
        // Both sides are compared as numbers formatted to the cent, so a document settled as
        // 99.9999999 against a JE of 100 formats to 100.00 on both sides and drops out.
        return QStringLiteral("select Z.ID, Z.RQ, Z.DJBH, K.BH, K.MC, Z.JE as JEA, nz(Z.%1, 0) as JEB, Z.JE - "
                              "nz(Z.%1, 0) as JEC from %2 Z inner join %3 K on K.ID = Z.%4 where Z.%5 = 2 and %6 and "
                              "val(format(nz(Z.%1, 0), '0.00')) < val(format(Z.JE, '0.00')) order by Z.RQ, Z.DJBH")
            .arg(latin(side->settled), goods->headerTable, latin(side->partyTable), goods->partyColumn,
                 latin(side->settle), dated(QStringLiteral("Z"), c));
    };
    unpaid.heading = [](const Conditions& c, const ReportRunner&) { return periodHeading(c); };
    unpaid.drill = {DrillDown::To::Document, {}, QStringLiteral("ID"), goods->captions.value(0), {}};
    all.append(unpaid);
}

} // namespace

QList<ReportDefinition> tradeReports() {
    QList<ReportDefinition> all;
    // Pairs first, then margins, performance and header lists. The returned list keeps this order
    // of declaration.
    for (const SubjectPair& p : kPairs)
        addPair(all, p);
    addMargins(all);
    addPerformance(all);
    for (const HeaderLists& l : kHeaderLists)
        addHeaderLists(all, l);
    return all;
}

} // namespace sylvar::client::reports::building
