#include "server/document_keys.h"

#include "store/schema.h"

#include "common/document_numbers.h"
#include "common/values.h"
#include "server/storage.h"
#include "store/dialect.h"
#include "store/documents.h"

#include <QDate>

namespace sylvar::server {

namespace {

const QString kId = QStringLiteral("ID");
const QString kNumber = QStringLiteral("DJBH");
const QString kDate = QStringLiteral("RQ");
const QString kHeader = QStringLiteral("ZBID");


// Puts a value in place of a column's, whatever letter case the client spelt
// the column in.
void setValue(QVariantMap& values, const QString& column, const QVariant& value) {
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (it.key().compare(column, Qt::CaseInsensitive) == 0) {
            it.value() = value;
            return;
        }
    }
    values.insert(column, value);
}

// The value the row will hold: the new one when the client sent one, else the
// one it read.
QVariant current(const RowChange& row, const QString& column) {
    if (const QVariant* v = rowValue(row.newValues, column))
        return *v;
    const QVariant* v = rowValue(row.oldValues, column);
    return v ? *v : QVariant();
}

// An identifier as stored; 0 when there is none. A value the column cannot
// take raises ValueError, as writing the row would.
qint64 storedId(const store::Table& table, const QString& column, const QVariant& value) {
    const QVariant stored = toStorage(*table.column(column), value);
    return IsNullValue(stored) ? 0 : stored.toLongLong();
}

// The document's date; a header sent without one is numbered for today.
QDate documentDate(const store::Table& table, const RowChange& row) {
    const QVariant stored = toStorage(*table.column(kDate), current(row, kDate));
    const QDate date = IsNullValue(stored) ? QDate() : QDate::fromString(stored.toString(), Qt::ISODate);
    return date.isValid() ? date : QDate::currentDate();
}

const store::DocumentKind* numberedKind(const store::Table& table) {
    const store::DocumentKind* kind = store::findDocumentKind(table.name);
    return kind && kind->numbered() ? kind : nullptr;
}

bool isHeader(const store::DocumentKind& kind, const store::Table& table) {
    return kind.headerTable.compare(table.name, Qt::CaseInsensitive) == 0;
}

} // namespace

QList<SettledValue> DocumentKeys::settle(const Provider& provider, RowChange& row) {
    const store::Table* table = provider.kind == ProviderKind::Table ? provider.baseTable() : nullptr;
    const store::DocumentKind* kind = table ? numberedKind(*table) : nullptr;
    if (!kind || row.kind == ChangeKind::Delete)
        return {};
    if (isHeader(*kind, *table))
        return settleHeader(*table, kind->prefix, row);

    // A line or give-back record: it follows its header's new ID.
    if (row.kind != ChangeKind::Insert || movedIds_.isEmpty())
        return {};
    const QVariant* header = rowValue(row.newValues, kHeader);
    if (!header || !table->column(kHeader))
        return {};
    const auto moved = movedIds_.constFind({kind->headerTable.toUpper(), storedId(*table, kHeader, *header)});
    if (moved == movedIds_.constEnd())
        return {};
    setValue(row.newValues, kHeader, *moved);
    return {SettledValue{kHeader, *moved}};
}

QList<SettledValue> DocumentKeys::settleHeader(const store::Table& table, const QString& prefix,
                                               RowChange& row) {
    const bool insert = row.kind == ChangeKind::Insert;
    qint64 id = storedId(table, kId, current(row, kId));
    if (id <= 0)
        return {}; // opening balances share their text and keep what they have
    const QString t = store::dialectOf(exec_.database()).quoteIdentifier(table.name);
    QList<SettledValue> settled;

    if (insert && exec_.HasRows(QStringLiteral("SELECT 1 FROM %1 WHERE ID = ?").arg(t), {id})) {
        id = exec_.ScalarOf(QStringLiteral("SELECT max(ID) FROM %1").arg(t)).toLongLong() + 1;
        setValue(row.newValues, kId, id);
        settled.append(SettledValue{kId, id});
    }

    const QVariant* sent = rowValue(row.newValues, kNumber);
    const QString number = sent && !IsNullValue(*sent) ? sent->toString() : QString();
    if (number.isEmpty())
        return settled;
    if (!insert) {
        const QVariant* read = rowValue(row.oldValues, kNumber);
        if (read && read->toString() == number)
            return settled; // the number is not being changed
    }
    // Numbers compare as the database compares them (without regard to letter
    // case), so this agrees with the unique index on DJBH.
    if (!exec_.HasRows(QStringLiteral("SELECT 1 FROM %1 WHERE DJBH = ? AND ID > 0 AND ID <> ?").arg(t),
                       {number, id}))
        return settled;
    const QString next = nextNumber(table.name, prefix, documentDate(table, row));
    setValue(row.newValues, kNumber, next);
    settled.append(SettledValue{kNumber, next});
    return settled;
}

// The day's highest number with a four-digit serial (the index on DJBH walks
// the day's numbers from the top, passing over those typed by hand), and the
// next after it. This runs under the write lock, so it reads one row, not the
// whole day.
QString DocumentKeys::nextNumber(const QString& table, const QString& prefix, const QDate& date) {
    // The serial's four digits, checked as both engines can: each between '0' and '9'.
    QStringList digits;
    for (int i = 9; i <= 12; ++i)
        digits.append(QStringLiteral("substr(DJBH, %1, 1) BETWEEN '0' AND '9'").arg(i));
    const QVariant highest = exec_.ScalarOf(
        QStringLiteral("SELECT DJBH FROM %1 WHERE ID > 0 AND DJBH LIKE ? AND %2 ORDER BY DJBH DESC LIMIT 1")
            .arg(store::dialectOf(exec_.database()).quoteIdentifier(table), digits.join(QStringLiteral(" AND "))),
        {DocumentNumberKey(prefix, date) + u'%'});
    return NextDocumentNumber(prefix, date,
                              IsNullValue(highest) ? QStringList() : QStringList{highest.toString()});
}

void DocumentKeys::keep(const Provider& provider, const RowChange& sent, const QList<SettledValue>& settled) {
    for (const SettledValue& s : settled) {
        if (s.column != kId)
            continue;
        const store::Table& table = *provider.baseTable();
        movedIds_.insert({table.name.toUpper(), storedId(table, kId, current(sent, kId))},
                         s.value.toLongLong());
    }
}

} // namespace sylvar::server
