/*
 * Builds the SQL for the purchase and sales windows and reads partners, credit, settled documents
 * and lines to take into plain structs. Each query starts from a store DocumentKind: its party
 * finds the matching goods or settlement kind, whose header and line tables name what is joined.
 * settlesOf turns a settlement kind into the column names of the goods documents it pays, shared
 * by SettlementShares, OpenDocuments and TradeLinesQuery. The readers open, fetch and close the
 * scratch dataset within one call. An order's state is computed twice, in C++ by OrderStateOf and
 * in SQL by OrderStateExpression, both comparing at three decimals.
 */
#include "client/data/trade_documents.h"

#include "client/data/common.h"
#include "client/data/dataset.h"
#include "common/values.h"
#include "store/catalogue.h"
#include "store/documents.h"

#include <stdexcept>

namespace sylvar::client {

namespace {

// Throws logic_error when the catalogue has no goods kind for the party, since every caller needs
// that kind's tables.
const store::DocumentKind& goodsKindOf(const store::DocumentKind& kind) {
    const store::DocumentKind* goods = store::findDocumentKind(kind.party, store::DocumentRole::Goods);
    if (!goods)
        throw std::logic_error("a trade document without goods documents: " + kind.caption.toStdString());
    return *goods;
}

// A coded column's stored value as its text: switch(Z.CGLX = 1, '现款', …).
QString codeTextOf(const QString& table, const QString& column) {
    // Example: CGLX with codes 1 and 2 and texts A and B gives switch(Z.CGLX = 1, 'A', Z.CGLX = 2,
    // 'B'). A stored value with no code yields no text. Throws when the table or the column is
    // unknown.
    const store::Table* t = store::findTable(table);
    const store::Column* c = t ? t->column(column) : nullptr;
    if (!c)
        throw std::logic_error("no coded column " + column.toStdString());
    QStringList parts;
    for (const store::CodeText& code : c->codes)
        parts.append(QStringLiteral("Z.%1 = %2, '%3'").arg(column).arg(code.value).arg(code.text));
    return QStringLiteral("switch(%1)").arg(parts.join(QStringLiteral(", ")));
}

// What a settlement settles: the goods documents' table, their settled
// column and its open twin, and how a line shows their date.
struct Settles {
    QString goods;      // CGSHZB
    QString partner;    // GYSID
    QString kind;       // CGLX: 2 on credit
    QString settled;    // YFJE
    QString open;       // MFJE
    QString date;       // %1.RQ
    QString dateColumn; // aDDRQ
};

// A supplier settlement uses CGLX, YFJE and MFJE with the goods date. Every other party uses XSLX,
// YSJE and MSJE with the due date RQ + SKQX. date keeps a %1 for the caller's alias, so "S" gives
// S.RQ + S.SKQX.
Settles settlesOf(const store::DocumentKind& settlement) {
    const store::DocumentKind& goods = goodsKindOf(settlement);
    if (settlement.party == store::Party::Supplier)
        return {goods.headerTable, goods.partyColumn, QStringLiteral("CGLX"), QStringLiteral("YFJE"),
                QStringLiteral("MFJE"), QStringLiteral("%1.RQ"), QStringLiteral("aDDRQ")};
    return {goods.headerTable, goods.partyColumn, QStringLiteral("XSLX"), QStringLiteral("YSJE"),
            QStringLiteral("MSJE"), QStringLiteral("%1.RQ + %1.SKQX"), QStringLiteral("aSKQX")};
}

// The query must yield ID, DJBH, DDRQ, JE, SETTLED and BDJE. The numbers go through ToFloat, and
// the date is kept as read.
QList<SettledDocument> settledDocuments(const QString& sql) {
    ClientDataSet& q = ScratchDataSet();
    q.CommandText = sql;
    q.Open();
    q.FetchAll();
    QList<SettledDocument> documents;
    documents.reserve(q.RecordCount());
    for (q.First(); !q.Eof(); q.Next()) {
        SettledDocument d;
        d.id = q[QStringLiteral("ID")].toLongLong();
        d.number = q[QStringLiteral("DJBH")].toString();
        d.date = q[QStringLiteral("DDRQ")];
        d.amount = ToFloat(q[QStringLiteral("JE")]);
        d.settled = ToFloat(q[QStringLiteral("SETTLED")]);
        d.share = ToFloat(q[QStringLiteral("BDJE")]);
        documents.append(d);
    }
    q.Close();
    return documents;
}

} // namespace

bool IsSettlementOf(const store::DocumentKind& settlement, qint64 settlementId, qint64 partnerId) {
    // Both IDs are spliced in as numbers. The result is true when the row exists and names that
    // partner.
    return QueryScalar(QStringLiteral("select count(*) from %1 where ID = %2 and %3 = %4")
                           .arg(settlement.headerTable)
                           .arg(settlementId)
                           .arg(settlement.partyColumn)
                           .arg(partnerId))
               .toInt() > 0;
}

QList<SettledDocument> SettlementShares(const store::DocumentKind& settlement, qint64 settlementId) {
    const Settles s = settlesOf(settlement);
    // Joins the settlement's lines to the goods documents they name. SETTLED is the document's
    // total settled by all settlements, this one included, with nz turning a null into 0.
    return settledDocuments(
        QStringLiteral("select F.DDID as ID, F.JE as BDJE, S.DJBH, %1 as DDRQ, S.JE, nz(S.%2, 0) as SETTLED "
                       "from %3 F inner join %4 S on F.DDID = S.ID where F.ZBID = %5 order by F.HH")
            .arg(s.date.arg(QStringLiteral("S")), s.settled, settlement.lineTable, s.goods)
            .arg(settlementId));
}

QList<SettledDocument> OpenDocuments(const store::DocumentKind& settlement, qint64 partnerId, qint64 settlementId) {
    const Settles s = settlesOf(settlement);
    // The opening balance is kept as a document of the partner's negative ID.
    const QString share = QStringLiteral("nz((select sum(JE) from %1 where ZBID = %2 and DDID = S.ID), 0)")
                              .arg(settlement.lineTable)
                              .arg(settlementId);
    // A document lists when it belongs to the partner, is either on credit (kind 2) or the
    // negative-ID opening balance, and has at least 0.005 open once this settlement's share is
    // added back. Example: JE 100 with 80 settled, 30 of it by this settlement, gives 100 - 80 +
    // 30 = 50, so it lists with BDJE 30.
    return settledDocuments(
        QStringLiteral("select S.ID, S.DJBH, %1 as DDRQ, S.JE, nz(S.%2, 0) as SETTLED, %3 as BDJE from %4 S "
                       "where S.%5 = %6 and (S.%7 = 2 or S.ID < 0) and S.JE - nz(S.%2, 0) + %3 >= 0.005 "
                       "order by S.ID")
            .arg(s.date.arg(QStringLiteral("S")), s.settled, share, s.goods, s.partner)
            .arg(partnerId)
            .arg(s.kind));
}

QString TradeListQuery(const store::DocumentKind& kind) {
    const QString party = store::partyTable(kind.party);
    const bool supplier = kind.party == store::Party::Supplier;
    QStringList columns{QStringLiteral("Z.*"), QStringLiteral("P.BH as a%1BH").arg(party),
                        QStringLiteral("P.MC as a%1MC").arg(party)};
    // The partner join is inner, so a document whose partner row is gone drops out of the list.
    // Each later join call wraps this clause in one more pair of parentheses.
    QString from = QStringLiteral("(%1 Z inner join %2 P on Z.%3 = P.ID)").arg(kind.headerTable, party, kind.partyColumn);
    auto join = [&from](const char* how, const char* table, const char* alias, const char* column) {
        from = QStringLiteral("(%1 %2 join %3 %4 on Z.%5 = %4.ID)")
                   .arg(from, QLatin1String(how), QLatin1String(table), QLatin1String(alias), QLatin1String(column));
    };
    // Payments always go through a method and an account; goods and refunds
    // may settle on credit or against the advance.
    const char* payJoin = kind.role == store::DocumentRole::Settlement ? "inner" : "left";
    // Only the order, goods, return and settlement roles are handled; any other role throws
    // logic_error.
    switch (kind.role) {
    case store::DocumentRole::Order:
        columns.append(QStringLiteral("iif(Z.ZT, '是', '否') as aZT"));
        break;
    case store::DocumentRole::Goods: {
        const QString settleKind = supplier ? QStringLiteral("CGLX") : QStringLiteral("XSLX");
        const QString settled = supplier ? QStringLiteral("YFJE") : QStringLiteral("YSJE");
        // A cash document (kind 1) counts as settled in full, so paid is JE; otherwise paid is the
        // settled column. Example: a supplier credit document with JE 500 and YFJE 200 gives YFJE1
        // 200 and MFJE 300.
        const QString paid = QStringLiteral("iif(Z.%1 = 1, Z.JE, Z.%2)").arg(settleKind, settled);
        columns << QStringLiteral("%1 as %2").arg(paid, settled + QStringLiteral("1"))
                << QStringLiteral("Z.JE - %1 as %2").arg(paid, supplier ? QStringLiteral("MFJE") : QStringLiteral("MSJE"))
                << QStringLiteral("%1 as a%2").arg(codeTextOf(kind.headerTable, settleKind), settleKind)
                << QStringLiteral("%1 as aFPLX").arg(codeTextOf(kind.headerTable, QStringLiteral("FPLX")));
        break;
    }
    case store::DocumentRole::Return:
        columns << QStringLiteral("%1 as aTHLX").arg(codeTextOf(kind.headerTable, QStringLiteral("THLX")));
        break;
    case store::DocumentRole::Settlement:
        columns << QStringLiteral("%1 as aFKLX").arg(codeTextOf(kind.headerTable, QStringLiteral("FKLX")))
                << QStringLiteral("iif(Z.SYJY, '是', '否') as aSYJY");
        break;
    default:
        throw std::logic_error("not a trade document: " + kind.caption.toStdString());
    }
    // Goods documents and returns join their warehouse with an inner join, so one whose CK row is
    // gone does not list.
    if (kind.role == store::DocumentRole::Goods || kind.role == store::DocumentRole::Return) {
        columns << QStringLiteral("C.MC as aCKMC");
        join("inner", "CK", "C", "CKID");
    }
    if (kind.role != store::DocumentRole::Order) {
        columns << QStringLiteral("S.MC as aSFKFSMC") << QStringLiteral("H.MC as aZHMC");
        join(payJoin, "SFKFS", "S", "SFKFSID");
        join(payJoin, "ZH", "H", "ZHID");
    }
    // from always starts with the partner join's parenthesis here, so the outer pair is stripped
    // without checking.
    return QStringLiteral("select %1 from %2").arg(columns.join(QStringLiteral(", ")), from.mid(1, from.size() - 2));
}

QString TakenColumn(const store::DocumentKind& orderKind) {
    return orderKind.party == store::Party::Supplier ? QStringLiteral("aSHSL") : QStringLiteral("aYTSL");
}

QString TradeLinesQuery(const store::DocumentKind& kind, qint64 headerId) {
    // On a settlement line, the settled column takes this line's JE off the document's total, and
    // the open column adds it back. Example: document JE 100, settled 70, line JE 30 gives 40
    // settled before and 60 open.
    if (kind.role == store::DocumentRole::Settlement) {
        const Settles s = settlesOf(kind);
        return QStringLiteral("select M.*, D.DJBH as aDDBH, %1 as %2, D.JE as aDDJE, nz(D.%3, 0) - M.JE as a%3, "
                              "D.JE - nz(D.%3, 0) + M.JE as a%4 from %5 M inner join %6 D on M.DDID = D.ID "
                              "where M.ZBID = %7 order by M.HH")
            .arg(s.date.arg(QStringLiteral("D")), s.dateColumn, s.settled, s.open, kind.lineTable, s.goods)
            .arg(headerId);
    }
    const QString goods = QStringLiteral("H.BH as aBH, H.PM as aPM, H.DW as aDW");
    if (kind.role != store::DocumentRole::Order)
        return QStringLiteral("select M.*, %1 from %2 M inner join HP H on M.HPID = H.ID where M.ZBID = %3 "
                              "order by M.HH")
            .arg(goods, kind.lineTable)
            .arg(headerId);
    // On an order line the open quantity is SL minus what was taken, floored at 0: SL 10 with 12
    // taken gives 0.
    const QString taken = OrderTakenExpression(kind, QStringLiteral("M"));
    const QString column = TakenColumn(kind);
    const QString open = kind.party == store::Party::Supplier ? QStringLiteral("aMSSL") : QStringLiteral("aMTSL");
    return QStringLiteral("select M.*, %1 as %2, iif(M.SL > %1, M.SL - %1, 0) as %3, %4 from %5 M inner join HP H "
                          "on M.HPID = H.ID where M.ZBID = %6 order by M.HH")
        .arg(taken, column, open, goods, kind.lineTable)
        .arg(headerId);
}

// Runs the same query as the lines grid, so an order source carries its taken column.
QList<TakenLine> LinesToTake(const store::DocumentKind& source, qint64 headerId) {
    ClientDataSet& q = ScratchDataSet();
    q.CommandText = TradeLinesQuery(source, headerId);
    q.Open();
    q.FetchAll();
    QList<TakenLine> lines;
    const bool order = source.role == store::DocumentRole::Order;
    for (q.First(); !q.Eof(); q.Next()) {
        TakenLine l;
        l.code = q[QStringLiteral("aBH")].toString();
        l.quantity = ToFloat(q[QStringLiteral("SL")]);
        l.price = ToFloat(q[QStringLiteral("DJ")]);
        l.rate = ToFloat(q[QStringLiteral("NSL")]);
        if (order) {
            // Quantities compare at the three decimals they are entered with.
            const double rest = RoundValue(l.quantity - ToFloat(q[TakenColumn(source)]), 3);
            // Example: SL 10 with 9.9996 taken leaves 0.0004, which rounds to 0 and skips the
            // line. A line still open keeps only the rest and records the order's header ID.
            if (rest <= 0)
                continue;
            l.quantity = rest;
            l.order = headerId;
        }
        lines.append(l);
    }
    q.Close();
    return lines;
}

QString SettlementHistoryQuery(const store::DocumentKind& goodsKind, qint64 goodsId) {
    // Throws when the party has no settlement kind. Lines that put 0 on the document are left out.
    const store::DocumentKind* settlement = store::findDocumentKind(goodsKind.party, store::DocumentRole::Settlement);
    if (!settlement)
        throw std::logic_error("a goods document settled by nothing: " + goodsKind.caption.toStdString());
    return QStringLiteral("select Z.DJBH, Z.RQ, Z.JE as ZJE, M.JE as BCJE from %1 Z inner join %2 M on Z.ID = M.ZBID "
                          "where M.JE <> 0 and M.DDID = %3 order by Z.DJBH")
        .arg(settlement->headerTable, settlement->lineTable)
        .arg(goodsId);
}

std::optional<TradePartner> TradePartnerByCode(store::Party party, const QString& code) {
    ClientDataSet& q = ScratchDataSet();
    // The party table's name is spliced in and the code is bound. If codes repeat, only the
    // current row after opening is read.
    q.CommandText = QStringLiteral("select ID, BH, MC, YXJE from %1 where BH = ?").arg(store::partyTable(party));
    q.Params = QVariantList{code};
    q.Open();
    std::optional<TradePartner> found;
    if (!q.IsEmpty()) {
        TradePartner p;
        p.id = q[QStringLiteral("ID")].toLongLong();
        p.code = q[QStringLiteral("BH")].toString();
        p.name = q[QStringLiteral("MC")].toString();
        p.advance = ToFloat(q[QStringLiteral("YXJE")]);
        found = p;
    }
    q.Close();
    return found;
}

// An unknown customer yields a limit and balance of 0.
CreditLimit CustomerCredit(qint64 customerId) {
    ClientDataSet& q = ScratchDataSet();
    q.CommandText = QStringLiteral("select XYED, QMJE from KH where ID = %1").arg(customerId);
    q.Open();
    CreditLimit credit;
    if (!q.IsEmpty()) {
        credit.limit = ToFloat(q[QStringLiteral("XYED")]);
        credit.balance = ToFloat(q[QStringLiteral("QMJE")]);
    }
    q.Close();
    return credit;
}

QString OrderDeliveriesQuery(qint64 orderId) {
    // Reads the sales delivery tables XSKDZB and XSKD directly, whatever the order kind. JE is SL
    // × DJ × NSL / 100, e.g. 2 × 50 × 100 / 100 = 100.
    return QStringLiteral("select Z.DJBH, Z.RQ, H.BH, H.PM, H.DW, M.SL, M.DJ, M.NSL, M.SL * M.DJ * (M.NSL / 100) as JE "
                          "from (XSKDZB Z inner join XSKD M on Z.ID = M.ZBID) inner join HP H on M.HPID = H.ID "
                          "where M.DDID = %1 order by Z.RQ, Z.DJBH, M.HH")
        .arg(orderId);
}

QStringList SalespeopleNames() {
    QStringList names;
    // Only employees with YWYBZ set are listed, ordered by their code.
    FillListFromQuery(names, QStringLiteral("select XM from YG where YWYBZ order by BH"));
    return names;
}

// Sums SL over the goods document lines whose DDID is the order header and whose HPID is the
// line's good. Throws through goodsKindOf when the party has no goods kind.
QString OrderTakenExpression(const store::DocumentKind& orderKind, const QString& line) {
    // Two lines of one order with the same goods share what was taken of that goods.
    return QStringLiteral("nz((select sum(SL) from %1 where DDID = %2.ZBID and HPID = %2.HPID), 0)")
        .arg(goodsKindOf(orderKind).lineTable, line);
}

QString OrderStateExpression(const store::DocumentKind& orderKind, const QString& header) {
    const QString lines = QStringLiteral("select count(*) from %1 L where L.ZBID = %2.ID").arg(orderKind.lineTable, header);
    // A line is short when its quantity exceeds what was taken after both are formatted to three
    // decimals and read back, the SQL twin of the comparison in OrderStateOf.
    const QString shortLines =
        QStringLiteral("%1 and val(format(L.SL, '0.000')) > val(format(%2, '0.000'))")
            .arg(lines, OrderTakenExpression(orderKind, QStringLiteral("L")));
    // ZT set wins over everything else. Done needs at least one line and no short line, so an
    // order without lines reads as running.
    return QStringLiteral("iif(%1.ZT <> 0, '中止执行', iif((%2) > 0 and (%3) = 0, '执行完毕', '执行中'))")
        .arg(header, lines, shortLines);
}

OrderState OrderStateOf(bool stopped, const QList<OrderLineTaken>& lines) {
    if (stopped)
        return OrderState::Stopped;
    // An order without lines counts as running, matching the SQL expression above.
    if (lines.isEmpty())
        return OrderState::Running;
    for (const OrderLineTaken& l : lines) {
        // Example: ordered 5 and taken 4.9996 both round to 5.000, which is not greater, so this
        // line counts as taken in full.
        if (RoundValue(l.ordered, 3) > RoundValue(l.taken, 3))
            return OrderState::Running;
    }
    return OrderState::Done;
}

} // namespace sylvar::client
