#include "client/reports/sources.h"

#include "store/documents.h"

#include <QStringList>

#include <stdexcept>

namespace sylvar::client {

namespace {

using store::DocumentKind;
using store::DocumentRole;
using store::Party;

const QString kUnionAll = QStringLiteral(" union all ");

// How the journals of one side name its goods documents: by their column of
// cash (1) or credit.
struct TradeSide {
    Party party;
    const char* settle; // CGLX / XSLX
    const char* cash;   // LX of a cash document
    const char* credit; // LX of a credit document
};

const TradeSide kPurchases{Party::Supplier, "CGLX", "现金采购", "挂帐采购"};
const TradeSide kSales{Party::Customer, "XSLX", "现金销售", "挂帐销售"};

const TradeSide& sideOf(Party party) {
    return party == Party::Supplier ? kPurchases : kSales;
}

const DocumentKind& kindOf(Party party, DocumentRole role) {
    if (const DocumentKind* k = store::findDocumentKind(party, role))
        return *k;
    throw std::logic_error("no document kind for a report source");
}

// The type caption of a document of the kind as the header Z gives it.
QString typeOf(const DocumentKind& kind) {
    if (kind.role != DocumentRole::Goods)
        return QStringLiteral("'%1'").arg(kind.caption);
    const TradeSide& side = sideOf(kind.party);
    return QStringLiteral("iif(Z.%1 = 1, '%2', '%3')")
        .arg(QString::fromLatin1(side.settle), QString::fromUtf8(side.cash), QString::fromUtf8(side.credit));
}

// Joins nest in parentheses, one level per join, as the dialect wants them.
QString nested(const QString& from, const QStringList& joins) {
    QString out = from;
    for (qsizetype i = 0; i < joins.size(); ++i)
        out = i + 1 < joins.size() ? QStringLiteral("(%1 %2)").arg(out, joins[i]) : out + u' ' + joins[i];
    return out;
}

// One part per filter: the part itself, or the part narrowed as a derived table.
QString narrowed(const QString& part, const QString& filter) {
    return filter.isEmpty() ? part : QStringLiteral("select * from (%1) as F where %2").arg(part, filter);
}

// Goods documents of a side and, negated, its returns, line by line. Sales
// lines also carry the customer's region and the unit cost.
QString tradeLines(Party party, const QDate& start, const QDate& end, const QString& filter) {
    const bool sales = party == Party::Customer;
    QStringList parts;
    for (const DocumentRole role : {DocumentRole::Goods, DocumentRole::Return}) {
        const DocumentKind& kind = kindOf(party, role);
        QStringList joins = {
            QStringLiteral("inner join %1 M on Z.ID = M.ZBID").arg(kind.lineTable),
            QStringLiteral("inner join %1 K on K.ID = Z.%2").arg(store::partyTable(party), kind.partyColumn)};
        if (sales)
            joins.append(QStringLiteral("inner join DQ D on D.ID = K.DQID"));
        joins += {QStringLiteral("inner join HP H on H.ID = M.HPID"),
                  QStringLiteral("inner join HPLB L on L.ID = H.HPLBID")};
        const QString part =
            QStringLiteral(
                "select %1 as LX, M.ZBID, Z.DJBH, Z.RQ, Z.%2, Z.YWY, %3L.MC as HPLBMC, M.HPID, %4 as SL1, "
                "M.DJ, %5M.NSL from %6 where M.RQ between %7 and %8")
                .arg(typeOf(kind), kind.partyColumn, sales ? QStringLiteral("D.MC as DQMC, ") : QString(),
                     role == DocumentRole::Goods ? QStringLiteral("M.SL") : QStringLiteral("-M.SL"),
                     sales ? QStringLiteral("M.CBDJ, ") : QString(),
                     nested(kind.headerTable + QStringLiteral(" Z"), joins), DateLiteral(start),
                     DateLiteral(end));
        parts.append(narrowed(part, filter));
    }
    return parts.join(kUnionAll);
}

// One select of the stock movement source: the lines (or the give-back
// records) of a kind through one of its stock legs, in one direction for
// kinds that have a direction column.
struct Movement {
    const char* header;    // the kind, by its header table
    const char* type = ""; // LX; empty: as the kind's documents are named
    int leg = 0;           // the kind's stock leg
    int direction = 0;     // the value of the kind's direction column this select takes
    bool givenBack = false;
};

// In the order of the stock journal. Stock counts are journalled as
// adjustments (库存调整), a caption that opens no document.
const Movement kMovements[] = {
    {"CGSHZB"},
    {"CGTHZB"},
    {"XSKDZB"},
    {"XSTHZB"},
    {"LLZB"},
    {"TLZB"},
    {"CPJCZB"},
    {"KCPDZB", "库存调整"},
    {"CKDBZB", "仓库调出", 0},
    {"CKDBZB", "仓库调入", 1},
    {"QTKCBDZB", "其它库存变动-减少", 0, 1},
    {"QTKCBDZB", "其它库存变动-增加", 0, 2},
    {"QTKCBDZB", "其它库存变动-退还增加", 0, 1, true},
    {"QTKCBDZB", "其它库存变动-退还减少", 0, 2, true},
};

QString movement(const Movement& m, const QDate& end, const StockScope& scope) {
    const DocumentKind& kind = *store::findDocumentKind(QString::fromLatin1(m.header));
    const store::StockLeg& leg = kind.stock.at(m.leg);
    // Direction 1 issues through every leg; what is given back goes the other way.
    int sign = m.direction == 1 ? -leg.sign : leg.sign;
    if (m.givenBack)
        sign = -sign;
    // The class follows the goods; a party's returns stay in the class of its goods documents.
    const int way =
        kind.party == Party::None ? sign : kindOf(kind.party, DocumentRole::Goods).stock.first().sign;
    const QString counterpart = kind.party == Party::None
                                    ? QStringLiteral("inner join CK C on C.ID = Z.%1").arg(leg.warehouse)
                                    : QStringLiteral("inner join %1 C on C.ID = Z.%2")
                                          .arg(store::partyTable(kind.party), kind.partyColumn);
    const QString type = *m.type ? QStringLiteral("'%1'").arg(QString::fromUtf8(m.type)) : typeOf(kind);
    // Give-back records carry no warehouse: theirs is the header's. They move
    // the stock on the day they were recorded, not on the change's.
    const QString warehouse = (m.givenBack ? QStringLiteral("Z.") : QStringLiteral("M.")) + leg.warehouse;
    const QString day = m.givenBack ? QStringLiteral("M.RQ") : QStringLiteral("Z.RQ");
    QString where =
        scope.start.isValid()
            ? QStringLiteral("%1 between %2 and %3").arg(day, DateLiteral(scope.start), DateLiteral(end))
            : QStringLiteral("%1 <= %2").arg(day, DateLiteral(end));
    if (m.direction != 0)
        where += QStringLiteral(" and Z.%1 = %2").arg(kind.direction).arg(m.direction);
    if (scope.warehouse != 0)
        where += QStringLiteral(" and Z.%1 = %2").arg(leg.warehouse).arg(scope.warehouse);
    if (scope.goods != 0)
        where += QStringLiteral(" and M.HPID = %1").arg(scope.goods);
    // Sales leave (and their returns come back) at their cost, not at the price sold.
    const QString price = kind.party == Party::Customer ? QStringLiteral("M.CBDJ") : QStringLiteral("M.DJ");
    return QStringLiteral(
               "select %1 as JCLX, %2 as CKID, M.HPID, M.ZBID, %3 as LX, %4 as RQ, Z.DJBH, C.MC as MC1, %5M.SL "
               "as SL1, %6 as DJ1, val(format(M.SL * %6, '0.00')) as JE1 from (%7 Z inner join %8 M on Z.ID = "
               "M.ZBID) %9 where %10")
        .arg(way > 0 ? 1 : 2)
        .arg(warehouse, type, day, sign > 0 ? QString() : QStringLiteral("-"), price, kind.headerTable,
             m.givenBack ? kind.giveBack.table : kind.lineTable, counterpart)
        .arg(where);
}

} // namespace

QString DateLiteral(const QDate& date) {
    return QStringLiteral("#%1#").arg(date.toString(QStringLiteral("yyyy-MM-dd")));
}

QString SalesLineSource(const QDate& start, const QDate& end, const QString& filter) {
    return tradeLines(Party::Customer, start, end, filter);
}

QString PurchaseLineSource(const QDate& start, const QDate& end, const QString& filter) {
    return tradeLines(Party::Supplier, start, end, filter);
}

QString StockOpeningSource(qint64 warehouse, qint64 goods) {
    QStringList where;
    if (warehouse != 0)
        where.append(QStringLiteral("K.CKID = %1").arg(warehouse));
    if (goods != 0)
        where.append(QStringLiteral("K.HPID = %1").arg(goods));
    return QStringLiteral("select H.ID, H.BH, H.PM, H.DW, O.QCS1, O.QCS1 * nz(H.QCJQJ, 0) as QCJE1 from HP H inner join "
                          "(select K.HPID, sum(K.QCS) as QCS1 from HPKC K%1 group by K.HPID) as O on O.HPID = H.ID")
        .arg(where.isEmpty() ? QString() : QStringLiteral(" where ") + where.join(QStringLiteral(" and ")));
}

QString StockMovementSource(const QDate& end, const StockScope& scope) {
    QStringList selects;
    for (const Movement& m : kMovements)
        selects.append(movement(m, end, scope));
    return selects.join(kUnionAll);
}

} // namespace sylvar::client
