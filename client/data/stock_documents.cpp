/*
 * Builds the SQL the stock document windows run for their lines and lists, and reads goods and
 * other-stock-change types into plain structs. StockListQuery asks the store catalogue which
 * reference columns the header actually has and joins only those. The goods lookups share one
 * reader on the scratch dataset, opened and closed within each call, while the type lookup walks
 * the data module's Qtkcbdlx dataset. StockLimitWarning is plain arithmetic on a StockGoods
 * already read.
 */
#include "client/data/stock_documents.h"

#include "client/data/common.h"
#include "client/data/datamodule.h"
#include "store/catalogue.h"
#include "store/documents.h"

#include <QStringList>

namespace sylvar::client {

// The table name and ID are spliced into the text, not bound, so lineTable must come from code.
// The inner join drops a line whose good is no longer in HP.
QString StockLinesQuery(const QString& lineTable, qint64 headerId) {
    return QStringLiteral("select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW from %1 M inner join HP H on "
                          "M.HPID = H.ID where M.ZBID = %2 order by M.HH")
        .arg(lineTable)
        .arg(headerId);
}

bool StockListReadsBareHeader(const store::DocumentKind& kind) {
    return kind.role == store::DocumentRole::Revaluation;
}

QString StockListQuery(const store::DocumentKind& kind) {
    if (StockListReadsBareHeader(kind))
        return QStringLiteral("select * from %1").arg(kind.headerTable);
    // header is null when the catalogue lacks the table; then every reference is skipped and the
    // list is the bare header as Z.
    const store::Table* header = store::findTable(kind.headerTable);
    // The names of what the header refers to: a column, the table it names,
    // the alias and the name column the list shows.
    const struct {
        const char* column;
        const char* table;
        const char* alias;
        const char* name;
    } references[] = {
        {"CKID", "CK", "C", "aCKMC"},
        {"DCCID", "CK", "DC", "aDCCMC"},
        {"DRCID", "CK", "DR", "aDRCMC"},
        {"QTKCBDLXID", "QTKCBDLX", "L", "aQTKCBDLXMC"},
    };
    QStringList columns{QStringLiteral("Z.*")};
    QString from = QStringLiteral("%1 Z").arg(kind.headerTable);
    // Each present reference wraps the previous from-clause in parentheses, the nesting this SQL
    // needs for several joins: with CKID and DCCID, X Z becomes ((X Z left join CK C on Z.CKID =
    // C.ID) left join CK DC on Z.DCCID = DC.ID). The left join keeps a document whose warehouse or
    // type row is gone.
    for (const auto& r : references) {
        if (!header || !header->column(QString::fromLatin1(r.column)))
            continue;
        columns.append(QStringLiteral("%1.MC as %2").arg(QLatin1String(r.alias), QLatin1String(r.name)));
        from = QStringLiteral("(%1 left join %2 %3 on Z.%4 = %3.ID)")
                   .arg(from, QLatin1String(r.table), QLatin1String(r.alias), QLatin1String(r.column));
    }
    // Only a kind with a direction column gets these two texts. aTH reads L.THBZ, so it relies on
    // the QTKCBDLXID join above having added alias L.
    if (!kind.direction.isEmpty()) {
        columns.append(QStringLiteral("switch(Z.%1 = 1, '出库类(减少库存)', Z.%1 = 2, '入库类(增加库存)') as aCRLX")
                           .arg(kind.direction));
        columns.append(QStringLiteral("iif(L.THBZ, '需要', '不需要') as aTH"));
    }
    // Drops the outermost pair of parentheses, e.g. (X Z left join CK C on Z.CKID = C.ID) becomes
    // the bare join. With no join, from does not start with '(' and stays as it is.
    if (from.startsWith(u'('))
        from = from.mid(1, from.size() - 2);
    return QStringLiteral("select %1 from %2").arg(columns.join(QStringLiteral(", ")), from);
}

namespace {

std::optional<StockGoods> goodsWhere(const QString& condition, const QVariant& value) {
    ClientDataSet& q = ScratchDataSet();
    q.CommandText = QStringLiteral("select H.ID, H.BH, H.PM, H.DW, H.JQJ, H.JJ, H.SX, H.XX, "
                                   "(select sum(JCS) from HPKC where HPID = H.ID) as aZKCL from HP H where %1")
                        .arg(condition);
    q.Params = QVariantList{value};
    q.Open();
    std::optional<StockGoods> found;
    if (!q.IsEmpty()) {
        StockGoods g;
        g.id = q[QStringLiteral("ID")].toLongLong();
        g.code = q[QStringLiteral("BH")].toString();
        g.name = q[QStringLiteral("PM")].toString();
        g.unit = q[QStringLiteral("DW")].toString();
        g.cost = q[QStringLiteral("JQJ")].toDouble();
        g.purchasePrice = q[QStringLiteral("JJ")].toDouble();
        g.upper = q[QStringLiteral("SX")].toDouble();
        g.lower = q[QStringLiteral("XX")].toDouble();
        g.stock = q[QStringLiteral("aZKCL")].toDouble();
        found = g;
    }
    q.Close();
    return found;
}

} // namespace

std::optional<StockGoods> StockGoodsByCode(const QString& code) {
    // not H.ZT keeps out goods whose ZT flag is set.
    return goodsWhere(QStringLiteral("H.BH = ? and not H.ZT"), code);
}

std::optional<StockGoods> StockGoodsById(qint64 id) {
    return goodsWhere(QStringLiteral("H.ID = ?"), id);
}

QString StockLimitWarning(const StockGoods& goods, double quantity, bool goingOut, const QString& verb,
                          const QString& goodsName) {
    // A zero quantity never warns, whatever the stock.
    if (quantity == 0)
        return {};
    const QString start = verb + QStringLiteral("，货品'") + goodsName + QStringLiteral("'的总库存量");
    if (goingOut) {
        // Example: stock 5 and quantity 8 leave -3, giving the negative-stock text; stock 12,
        // lower 5 and quantity 8 leave 4 < 5, giving the lower-limit text. A lower limit of 0 is
        // never checked.
        if (goods.stock - quantity < 0)
            return start + QStringLiteral("将出现负数。");
        if (goods.lower != 0 && goods.stock - quantity < goods.lower)
            return start + QStringLiteral("已经低于设定的库存下限。");
        return {};
    }
    // Example: stock 90, upper 100 and quantity 15 reach 105 > 100, giving the upper-limit text.
    // An upper limit of 0 skips the check.
    if (goods.upper != 0 && goods.stock + quantity > goods.upper)
        return start + QStringLiteral("已经超过设定的库存上限。");
    return {};
}

std::optional<StockChangeType> StockChangeTypeOf(qint64 id) {
    if (id == 0)
        return std::nullopt;
    // Uses the data module's shared dataset instead of a query, and reads by row index, so its
    // current record does not move.
    ClientDataSet& types = TData::Instance().DataSet(QStringLiteral("Qtkcbdlx"));
    if (!types.Active())
        types.Open();
    // Every row is fetched first so that the index loop below can reach all of them.
    types.FetchAll();
    const int idField = types.FieldByName(QStringLiteral("ID")).Index();
    for (int row = 0; row < types.RecordCount(); ++row) {
        if (types.ValueAt(row, idField).toLongLong() != id)
            continue;
        StockChangeType t;
        t.id = id;
        t.name = types.ValueAt(row, types.FieldByName(QStringLiteral("MC")).Index()).toString();
        t.inbound = types.ValueAt(row, types.FieldByName(QStringLiteral("RKL")).Index()).toBool();
        t.needsReturn = types.ValueAt(row, types.FieldByName(QStringLiteral("THBZ")).Index()).toBool();
        return t;
    }
    return std::nullopt;
}

qint64 UpdateGiveBackPrice(const QString& giveBackTable, qint64 headerId, qint64 goodsId, double price) {
    // The table name is spliced in, while price and IDs are bound. The returned count comes
    // straight from ExecStatement.
    return ExecStatement(QStringLiteral("update %1 set DJ = ? where ZBID = ? and HPID = ?").arg(giveBackTable),
                         {price, headerId, goodsId});
}

} // namespace sylvar::client
