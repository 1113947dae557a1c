#include "client/data/trade_documents.h"

#include "client/data/common.h"
#include "client/data/dataset.h"
#include "common/values.h"
#include "store/documents.h"

#include <stdexcept>

namespace sylvar::client {

namespace {

const store::DocumentKind& goodsKindOf(const store::DocumentKind& kind) {
    const store::DocumentKind* goods = store::findDocumentKind(kind.party, store::DocumentRole::Goods);
    if (!goods)
        throw std::logic_error("a trade document without goods documents: " + kind.caption.toStdString());
    return *goods;
}

} // namespace

QString TakenColumn(const store::DocumentKind& orderKind) {
    return orderKind.party == store::Party::Supplier ? QStringLiteral("aSHSL") : QStringLiteral("aYTSL");
}

QString TradeLinesQuery(const store::DocumentKind& kind, qint64 headerId) {
    const QString goods = QStringLiteral("H.BH as aBH, H.PM as aPM, H.DW as aDW");
    if (kind.role != store::DocumentRole::Order)
        return QStringLiteral("select M.*, %1 from %2 M inner join HP H on M.HPID = H.ID where M.ZBID = %3 "
                              "order by M.HH")
            .arg(goods, kind.lineTable)
            .arg(headerId);
    // Two lines of one order with the same goods share what was taken of that goods.
    const QString taken = QStringLiteral("nz((select sum(SL) from %1 where DDID = M.ZBID and HPID = M.HPID), 0)")
                              .arg(goodsKindOf(kind).lineTable);
    const QString column = TakenColumn(kind);
    const QString open = kind.party == store::Party::Supplier ? QStringLiteral("aMSSL") : QStringLiteral("aMTSL");
    return QStringLiteral("select M.*, %1 as %2, iif(M.SL > %1, M.SL - %1, 0) as %3, %4 from %5 M inner join HP H "
                          "on M.HPID = H.ID where M.ZBID = %6 order by M.HH")
        .arg(taken, column, open, goods, kind.lineTable)
        .arg(headerId);
}

std::optional<TradePartner> TradePartnerByCode(store::Party party, const QString& code) {
    ClientDataSet& q = ScratchDataSet();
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

QStringList SalespeopleNames() {
    QStringList names;
    FillListFromQuery(names, QStringLiteral("select XM from YG where YWYBZ order by BH"));
    return names;
}

OrderState OrderStateOf(bool stopped, const QList<OrderLineTaken>& lines) {
    if (stopped)
        return OrderState::Stopped;
    if (lines.isEmpty())
        return OrderState::Running;
    for (const OrderLineTaken& l : lines) {
        if (RoundValue(l.ordered, 3) > RoundValue(l.taken, 3))
            return OrderState::Running;
    }
    return OrderState::Done;
}

} // namespace sylvar::client
