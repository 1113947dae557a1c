#pragma once
// The statements the posting rules are made of: stock per warehouse, amounts
// added to balances, the weighted average cost and the last purchase price.
// Every statement goes through the session's Executor, so it is guarded,
// logged and part of the batch's transaction.

#include "server/apply.h"

#include <QList>
#include <QVariantMap>

namespace sylvar::server::posting {


// A stored or posted number: a missing or null value counts as 0.
double number(const QVariant& value);

// JCS of the stock row (good, warehouse) += quantity. Nothing happens when
// the row does not exist; stock may become negative.
void addStock(Executor& exec, const QVariant& good, const QVariant& warehouse, double quantity);

// One statement adding amounts[i] to columns[i] of the row of `table` whose ID
// is id; a null balance counts as 0. No row, no change.
void addToRow(Executor& exec, const QString& table, const QStringList& columns, const QList<double>& amounts,
              const QVariant& id);

enum class Direction { Enter, Leave };

// Recomputes HP.JQJ of the good for `quantity` entering or leaving at `price`.
// Reads the good's total stock over all warehouses, which must still be the
// stock before the movement, so it runs before the movement's stock step.
// Returns the cost written.
double averageCost(Executor& exec, const QVariant& good, Direction direction, double quantity, double price);

// When the good's JJ (no value: 0) differs from price, one statement sets JJ
// to price and moves the former JJ to JJJ.
void lastPurchasePrice(Executor& exec, const QVariant& good, double price);

// Deletes the rows of a line table that belong to the header id.
void deleteLines(Executor& exec, const QString& lineTable, const QVariant& headerId);

} // namespace sylvar::server::posting
