#pragma once
// JSON forms of the protocol's values, rows, results and batches for the
// command-line client: dates as "YYYY-MM-DD", yes/no as true/false.

#include "wire/messages.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

namespace sylvar::cli {

QJsonValue toJson(const QVariant& value);
// A JSON value as a typed value: integral numbers become integers.
QVariant fromJson(const QJsonValue& value);

QJsonObject toJson(const wire::OpenResult& result, const QList<wire::Row>& rows);
// {"errorCount", "errors": [{"index", "message"}], "replaced": [{"index", "column", "value"}]},
// each with its "batch" when withBatch; "replaced" only when the server replaced a value.
QJsonObject toJson(const wire::ApplyResult& result, bool withBatch);

// [{"kind":"insert","new":{…}}, {"kind":"modify","old":{…},"new":{…}}, {"kind":"delete","old":{…}}]
// Raises std::runtime_error naming the row that is wrong.
QList<wire::RowChange> rowsFromJson(const QJsonArray& rows);
// [{"provider":P,"rows":[…]}, …]
QList<wire::Batch> batchesFromJson(const QJsonArray& batches);

} // namespace sylvar::cli
