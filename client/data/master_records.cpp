/*
 * Looks up single master-data rows with the helpers of common.h. The caller's table and column
 * names are spliced into the SQL text, and every value is passed as a parameter. Lookups that need
 * more than one column go through firstRow, which opens, reads and closes the ScratchDataSet()
 * dataset in one call.
 */
#include "client/data/master_records.h"

#include "client/data/common.h"

#include <algorithm>
#include <iterator>

namespace sylvar::client {

namespace {

// Every column of the query's first row; empty without a row.
QVariantList firstRow(const QString& sql, const QVariantList& params) {
    ClientDataSet& q = ScratchDataSet();
    q.CommandText = sql;
    q.Params = params;
    q.Open();
    QVariantList values;
    // Without a row the list stays empty, and callers read that as "no such row".
    if (!q.IsEmpty()) {
        for (int i = 0; i < q.FieldCount(); ++i)
            values.append(q.FieldAt(i).Value());
    }
    // The dataset is closed again whether or not a row came back.
    q.Close();
    return values;
}

} // namespace

QString RecordName(const QString& table, qint64 id) {
    return QueryScalar(QStringLiteral("select MC from %1 where ID = ?").arg(table), {id}).toString();
}

bool AnotherRowHolds(const QString& table, const QString& column, const QString& value, qint64 exceptId) {
    return QueryHasRows(QStringLiteral("select ID from %1 where %2 = ? and ID <> ?").arg(table, column), {value, exceptId});
}

qint64 NextSerial(const QString& table, const QString& column) {
    // iif and isnull turn the null max of an empty table into 1; for example, a largest serial of
    // 41 gives 42.
    return QueryScalar(QStringLiteral("select iif(isnull(max(%1)), 1, max(%1) + 1) from %2").arg(column, table))
        .toLongLong();
}

qint64 FirstWarehouseId() {
    // The ordering by XH puts the row with the smallest XH first.
    return QueryScalar(QStringLiteral("select top 1 ID from CK order by XH")).toLongLong();
}

qint64 FirstPriceKindId() {
    return QueryScalar(QStringLiteral("select top 1 ID from SJZL order by XH")).toLongLong();
}

QVariantList AccountBalance(const QVariant& account) {
    return firstRow(QStringLiteral("select QMJE from ZH where ID = ?"), {account});
}

QVariantList PartnerBalance(const QString& table, const QVariant& partner) {
    // The second column is the debt net of the advance; for example, QMJE 500 and YXJE 120 give
    // 380.
    return firstRow(QStringLiteral("select QMJE, QMJE - YXJE from %1 where ID = ?").arg(table), {partner});
}

QStringList GoodsCategoryNames() {
    QStringList names;
    FillListFromQuery(names, QStringLiteral("select MC from HPLB order by ID"));
    return names;
}

QVariantMap CustomerCard(qint64 customer) {
    // The key names follow the select list's column order, so values[i] belongs to columns[i].
    static const char* const columns[] = {"QC", "DZ", "DH", "NSH", "KHYH", "YHZH"};
    const QVariantList values =
        firstRow(QStringLiteral("select QC, DZ, DH, NSH, KHYH, YHZH from KH where ID = ?"), {customer});
    QVariantMap card;
    // The min bounds the loop by the row actually returned: with no customer the row is empty, n
    // is 0 and the card stays empty.
    const qsizetype n = std::min(values.size(), qsizetype(std::size(columns)));
    for (qsizetype i = 0; i < n; ++i)
        card.insert(QString::fromLatin1(columns[i]), values[i]);
    return card;
}

} // namespace sylvar::client
