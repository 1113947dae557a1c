#include "server/storage.h"

#include "common/values.h"
#include "server/sql/parser.h"
#include "server/sql/translator.h"

#include <QDate>

#include <cmath>

namespace sylvar::server {

namespace {

[[noreturn]] void refuse(const store::Column& column, const QVariant& value) {
    throw ValueError(QStringLiteral("'%1' is not a valid value for field '%2'")
                         .arg(value.toString(), column.caption.isEmpty() ? column.name : column.caption)
                         .toStdString());
}

} // namespace

QVariant toStorage(const store::Column& column, const QVariant& value) {
    using store::ColumnType;
    if (column.type == ColumnType::YesNo && IsNullValue(value))
        return 0; // a yes/no value is never null
    // The same conversion as a statement parameter of the column's type; a
    // row's values add only the column's name to the error and whole numbers
    // for integer columns.
    QVariant stored;
    try {
        stored = sql::storedParameterValue(value, column.type);
    } catch (const sql::SqlError&) {
        refuse(column, value);
    }
    if ((column.type == ColumnType::Integer || column.type == ColumnType::SmallInt) && !IsNullValue(stored)) {
        const double d = stored.toDouble();
        if (d != std::floor(d))
            refuse(column, value);
        return qint64(d);
    }
    return stored;
}

QVariant fromStorage(store::ColumnType type, const QVariant& stored) {
    if (IsNullValue(stored))
        return QVariant();
    switch (type) {
    case store::ColumnType::Date: {
        const QDate d = sql::parseDateText(stored.toString());
        return d.isValid() ? QVariant(d) : stored;
    }
    case store::ColumnType::YesNo:
        return stored.toLongLong() != 0;
    case store::ColumnType::Float:
        return stored.toDouble();
    default:
        return stored;
    }
}

} // namespace sylvar::server
