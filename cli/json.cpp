/*
 * Converts between Qt variant values and JSON for the command-line tool. Query results and apply
 * outcomes are written out as JSON objects. Incoming change rows and batches are read from JSON
 * arrays. Single values pass through toJson and fromJson; batchesFromJson calls rowsFromJson for
 * each batch, and rowsFromJson calls mapFromJson for the old and new values. Bad input throws
 * std::runtime_error, with a message that names the row or batch index.
 */
#include "cli/json.h"

#include "common/values.h"

#include <QDate>

#include <cmath>
#include <stdexcept>

namespace sylvar::cli {

// Values that IsNullValue reports as null become JSON null before the type switch. Int and
// LongLong both become integers. Dates become ISO text such as 2024-03-15, byte arrays become
// Base64 text, and any other type falls back to its string form.
QJsonValue toJson(const QVariant& value) {
    if (IsNullValue(value))
        return QJsonValue::Null;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toBase64());
    default:
        return value.toString();
    }
}

QVariant fromJson(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // JSON numbers arrive as doubles. Whole values below 2^53 in magnitude come back as
        // qint64, so 42.0 gives 42, while 42.5 and 1e16 stay doubles because above that bound a
        // double no longer holds every integer.
        if (d == std::floor(d) && std::fabs(d) < 9007199254740992.0)
            return qint64(d);
        return d;
    }
    case QJsonValue::String:
        return value.toString();
    default:
        // Arrays, objects, null and undefined all become an invalid QVariant.
        return QVariant();
    }
}

QJsonObject toJson(const wire::OpenResult& result, const QList<wire::Row>& rows) {
    QJsonArray columns;
    for (const wire::Column& c : result.columns)
        columns.append(QJsonObject{{QStringLiteral("name"), c.name}, {QStringLiteral("type"), wire::columnTypeName(c.type)}});
    QJsonArray out;
    for (const wire::Row& row : rows) {
        QJsonArray r;
        for (const QVariant& v : row)
            r.append(toJson(v));
        out.append(r);
    }
    return QJsonObject{{QStringLiteral("columns"), columns}, {QStringLiteral("rows"), out}};
}

QJsonObject toJson(const wire::ApplyResult& result, bool withBatch) {
    QJsonArray errors;
    for (const wire::ApplyError& e : result.errors) {
        QJsonObject o{{QStringLiteral("index"), e.row}, {QStringLiteral("message"), e.message}};
        // withBatch adds the batch field to every error here and to every replaced entry below.
        if (withBatch)
            o.insert(QStringLiteral("batch"), e.batch);
        errors.append(o);
    }
    QJsonObject out{{QStringLiteral("errorCount"), result.errorCount}, {QStringLiteral("errors"), errors}};
    // What the server stored in place of what was sent (a document's ID or
    // number taken by another), named like the errors.
    if (!result.replaced.isEmpty()) {
        QJsonArray replaced;
        for (const wire::ReplacedValue& v : result.replaced) {
            QJsonObject o{{QStringLiteral("index"), v.row},
                          {QStringLiteral("column"), v.column},
                          {QStringLiteral("value"), toJson(v.value)}};
            if (withBatch)
                o.insert(QStringLiteral("batch"), v.batch);
            replaced.append(o);
        }
        out.insert(QStringLiteral("replaced"), replaced);
    }
    return out;
}

namespace {

// An absent or null value gives an empty map, so an insert may leave out "old" and a delete may
// leave out "new". Any other non-object value throws with the given label, for example "row 3 old
// must be an object".
QVariantMap mapFromJson(const QJsonValue& value, const QString& what) {
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isObject())
        throw std::runtime_error(QStringLiteral("%1 must be an object").arg(what).toStdString());
    QVariantMap map;
    const QJsonObject o = value.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        map.insert(it.key(), fromJson(it.value()));
    return map;
}

} // namespace

QList<wire::RowChange> rowsFromJson(const QJsonArray& rows) {
    QList<wire::RowChange> out;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString where = QStringLiteral("row %1").arg(i);
        if (!rows[i].isObject())
            throw std::runtime_error((where + QStringLiteral(" must be an object")).toStdString());
        const QJsonObject o = rows[i].toObject();
        // A missing kind reads as an empty string and so reaches the throw.
        const QString kind = o.value(QStringLiteral("kind")).toString();
        wire::RowChange change;
        if (kind == QStringLiteral("insert"))
            change.kind = ChangeKind::Insert;
        else if (kind == QStringLiteral("modify"))
            change.kind = ChangeKind::Modify;
        else if (kind == QStringLiteral("delete"))
            change.kind = ChangeKind::Delete;
        else
            throw std::runtime_error(
                (where + QStringLiteral(": kind must be insert, modify or delete")).toStdString());
        change.oldValues = mapFromJson(o.value(QStringLiteral("old")), where + QStringLiteral(" old"));
        change.newValues = mapFromJson(o.value(QStringLiteral("new")), where + QStringLiteral(" new"));
        out.append(change);
    }
    return out;
}

QList<wire::Batch> batchesFromJson(const QJsonArray& batches) {
    QList<wire::Batch> out;
    for (qsizetype i = 0; i < batches.size(); ++i) {
        // A non-object entry converts to an empty object, so it fails the provider check that
        // follows rather than a type check.
        const QJsonObject o = batches[i].toObject();
        const QString provider = o.value(QStringLiteral("provider")).toString();
        if (provider.isEmpty() || !o.value(QStringLiteral("rows")).isArray())
            throw std::runtime_error(
                QStringLiteral("batch %1 needs a provider and an array of rows").arg(i).toStdString());
        // Errors raised inside rowsFromJson name only the row index within this batch, not the
        // batch index.
        out.append(wire::Batch{provider, rowsFromJson(o.value(QStringLiteral("rows")).toArray())});
    }
    return out;
}

} // namespace sylvar::cli
