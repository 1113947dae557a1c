/*
 * Relates returned quantities to a document's lines. It finds a good among the document's lines by
 * code, spreads each good's returned total over that good's lines, and totals what is still out
 * per good. Quantity tests use a tolerance of half a unit in the fourth decimal place.
 */
#include "client/data/give_back.h"

#include "client/data/common.h"

#include <cmath>

namespace sylvar::client {

namespace {

// Quantities are typed to at most four places: a difference below that is none.
constexpr double kNothing = 0.00005;

} // namespace

std::optional<GiveBackGoods> GiveBackGoodsByCode(const QString& lineTable, qint64 headerId, const QString& code) {
    // This runs on the shared scratch dataset, which is closed before the function returns. When
    // several lines name the good, the first in line order (HH) supplies the price.
    ClientDataSet& q = ScratchDataSet();
    q.CommandText = QStringLiteral("select H.ID, H.BH, H.PM, H.DW, Q.DJ from HP H inner join %1 Q on H.ID = Q.HPID "
                                   "where Q.ZBID = ? and H.BH = ? order by Q.HH")
                        .arg(lineTable);
    q.Params = QVariantList{headerId, code};
    q.Open();
    std::optional<GiveBackGoods> found;
    if (!q.IsEmpty())
        found = GiveBackGoods{q[QStringLiteral("ID")].toLongLong(), q[QStringLiteral("BH")].toString(),
                              q[QStringLiteral("PM")].toString(), q[QStringLiteral("DW")].toString(),
                              q[QStringLiteral("DJ")].toDouble()};
    q.Close();
    return found;
}

QList<double> SpreadGivenBack(const QList<GivingLine>& lines, const QHash<qint64, double>& givenBack) {
    QHash<qint64, qsizetype> last;
    // Later lines overwrite earlier ones, so each good maps to the index of its last line.
    for (qsizetype i = 0; i < lines.size(); ++i)
        last.insert(lines[i].goods, i);
    QHash<qint64, double> left = givenBack;
    QList<double> spread;
    spread.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qint64 goods = lines[i].goods;
        const double rest = left.value(goods, 0.0);
        // A line other than the good's last takes at most its own quantity, with negatives counted
        // as 0; the last line takes all that remains. Example: lines of 5 and 3 for one good with
        // 10 back get 5 and 5.
        const double here = last.value(goods) == i ? rest : std::min(rest, std::max(lines[i].quantity, 0.0));
        const double kept = std::abs(here) < kNothing ? 0.0 : here;
        spread.append(kept);
        left.insert(goods, rest - kept);
    }
    return spread;
}

QList<StillOut> StillToGiveBack(const QList<GivingLine>& lines, const QHash<qint64, double>& givenBack) {
    QList<StillOut> out;
    QHash<qint64, qsizetype> at;
    for (const GivingLine& line : lines) {
        if (!at.contains(line.goods)) {
            at.insert(line.goods, out.size());
            // Each good starts at minus its returned total and then adds the quantity of each of
            // its lines.
            out.append({line.goods, -givenBack.value(line.goods, 0.0)});
        }
        out[at.value(line.goods)].quantity += line.quantity;
    }
    out.removeIf([](const StillOut& s) { return s.quantity < kNothing; });
    return out;
}

} // namespace sylvar::client
