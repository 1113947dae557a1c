#pragma once
// Conversion between the typed values that travel to and from clients and
// the values the engine stores: dates as 'YYYY-MM-DD' text, yes/no as 0/1.

#include "store/catalogue.h"

#include <QVariant>

#include <stdexcept>

namespace sylvar::server {

class ValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The value to bind for a column. Refuses values that cannot be of the
// column's kind (a text that is not a date for a date column) with ValueError
// naming the column.
QVariant toStorage(const store::Column& column, const QVariant& value);

// The typed value of a stored value: a date column gives a QDate, a yes/no
// column a bool; others as stored.
QVariant fromStorage(store::ColumnType type, const QVariant& stored);

} // namespace sylvar::server
