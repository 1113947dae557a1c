#include "server/storage.h"

#include "common/values.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>

namespace sylvar::server {

namespace {

[[noreturn]] void refuse(const store::Column& column, const QVariant& value) {
    throw ValueError(QStringLiteral("'%1' is not a valid value for field '%2'")
                         .arg(value.toString(), column.caption.isEmpty() ? column.name : column.caption)
                         .toStdString());
}

bool isNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

QDate parseDate(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

} // namespace

QVariant toStorage(const store::Column& column, const QVariant& value) {
    using store::ColumnType;
    if (column.type == ColumnType::YesNo) {
        if (isNull(value))
            return 0; // a yes/no value is never null
        if (value.typeId() == QMetaType::QString) {
            const QString t = value.toString().trimmed().toLower();
            if (t == QStringLiteral("true"))
                return 1;
            if (t == QStringLiteral("false"))
                return 0;
        }
        try {
            return ToFloat(value) != 0 ? 1 : 0;
        } catch (const ConversionError&) {
            refuse(column, value);
        }
    }
    if (isNull(value))
        return QVariant();
    switch (column.type) {
    case ColumnType::Integer:
    case ColumnType::SmallInt: {
        try {
            const double d = ToFloat(value);
            if (d != std::floor(d))
                refuse(column, value);
            return qint64(d);
        } catch (const ConversionError&) {
            refuse(column, value);
        }
    }
    case ColumnType::Float:
        try {
            return ToFloat(value);
        } catch (const ConversionError&) {
            refuse(column, value);
        }
    case ColumnType::Date: {
        QDate d = value.typeId() == QMetaType::QDate ? value.toDate() : parseDate(value.toString());
        if (value.typeId() == QMetaType::QDateTime)
            d = value.toDateTime().date();
        if (!d.isValid())
            refuse(column, value);
        return d.toString(Qt::ISODate);
    }
    case ColumnType::Text:
    case ColumnType::Memo:
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().toString(Qt::ISODate);
        if (value.typeId() == QMetaType::Double)
            return ToNumberText(value.toDouble());
        return value.toString();
    case ColumnType::YesNo:
        break;
    }
    return value;
}

QVariant fromStorage(store::ColumnType type, const QVariant& stored) {
    if (isNull(stored))
        return QVariant();
    switch (type) {
    case store::ColumnType::Date: {
        const QDate d = parseDate(stored.toString());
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
