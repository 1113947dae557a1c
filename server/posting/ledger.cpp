/*
 * Implements the posting statements as SQL run through the Executor, reading first only where a
 * result depends on current totals. addStock and addToRow add deltas with coalesce, so a null
 * column starts from 0 and a missing row is left alone. averageCost reads the good's summed stock
 * and current cost before writing the new cost, which is why callers run it before the stock
 * change of the same movement.
 */
#include "server/posting/ledger.h"

#include "common/values.h"
#include "store/sqlite.h"

namespace sylvar::server::posting {

double number(const QVariant& value) {
    return IsNullValue(value) ? 0.0 : value.toDouble();
}

void addStock(Executor& exec, const QVariant& good, const QVariant& warehouse, double quantity) {
    exec.ExecSql(QStringLiteral("UPDATE HPKC SET JCS = coalesce(JCS, 0) + ? WHERE HPID = ? AND CKID = ?"),
                 {quantity, good, warehouse});
}

void addToRow(Executor& exec, const QString& table, const QStringList& columns, const QList<double>& amounts,
              const QVariant& id) {
    QStringList sets;
    QVariantList values;
    // Columns and amounts are paired by index, so amounts needs at least as many entries as
    // columns; the id is bound last to match the WHERE placeholder.
    for (qsizetype i = 0; i < columns.size(); ++i) {
        sets.append(QStringLiteral("%1 = coalesce(%1, 0) + ?").arg(columns[i]));
        values.append(amounts[i]);
    }
    values.append(id);
    exec.ExecSql(QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?").arg(table, sets.join(QStringLiteral(", "))), values);
}

double averageCost(Executor& exec, const QVariant& good, Direction direction, double quantity, double price) {
    // Sums JCS over every warehouse of the good; with no stock rows the sum is null and counts as
    // 0.
    const double stock = number(exec.ScalarOf(QStringLiteral("SELECT sum(JCS) FROM HPKC WHERE HPID = ?"), {good}));
    const double cost = number(exec.ScalarOf(QStringLiteral("SELECT JQJ FROM HP WHERE ID = ?"), {good}));
    const auto R = [](double x) { return RoundValue(x, 3); };
    const double sign = direction == Direction::Enter ? 1.0 : -1.0;
    const double remaining = stock + sign * quantity;
    // Each product and the quotient are rounded to 3 places. Example: stock 10 at cost 5, 4
    // entering at 8 gives (50 + 32) / 14 = 5.857; 4 leaving at 8 gives (50 - 32) / 6 = 3. When the
    // movement brings the stock to exactly 0 the cost becomes 0 instead of dividing.
    const double result = remaining != 0 ? R((R(stock * cost) + sign * R(quantity * price)) / remaining) : 0.0;
    exec.ExecSql(QStringLiteral("UPDATE HP SET JQJ = ? WHERE ID = ?"), {result, good});
    return result;
}

void lastPurchasePrice(Executor& exec, const QVariant& good, double price) {
    // SET reads the row as it was before the statement, so JJJ gets the
    // former JJ in the same statement that replaces it.
    exec.ExecSql(QStringLiteral("UPDATE HP SET JJJ = JJ, JJ = ? WHERE ID = ? AND coalesce(JJ, 0) <> ?"),
                 {price, good, price});
}

void deleteLines(Executor& exec, const QString& lineTable, const QVariant& headerId) {
    exec.ExecSql(QStringLiteral("DELETE FROM %1 WHERE ZBID = ?").arg(lineTable), {headerId});
}

} // namespace sylvar::server::posting
