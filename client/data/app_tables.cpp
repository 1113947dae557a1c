/*
 * Reads and writes each user's rows in AppSort, AppDate and AppInCommonUse, and clears AppLog by
 * date. Reads take a pooled scratch dataset, open it on a parameterised select and close it again.
 * Writes go through ExecStatement, with a QueryHasRows check first wherever a row may or may not
 * exist already. The date functions pass the dataset name through SettingsDataSetName, so a
 * picker's copy and its master list read and write one shared row.
 */
#include "client/data/app_tables.h"

#include "client/data/common.h"
#include "client/data/datamodule.h"

namespace sylvar::client {

std::optional<StoredSort> ReadSortOrder(qint64 userId, const QString& formCaption) {
    // The dataset is closed again before returning because the pool only hands out inactive
    // datasets.
    ClientDataSet& q = ScratchDataSet();
    q.CommandText = QStringLiteral("select iFields, iDescFields, iCaption from AppSort where uID = ? and FormCaption = ?");
    q.Params = QVariantList{userId, formCaption};
    q.Open();
    std::optional<StoredSort> sort;
    if (!q.IsEmpty())
        sort = StoredSort{q[QStringLiteral("iFields")].toString(), q[QStringLiteral("iDescFields")].toString(),
                          q[QStringLiteral("iCaption")].toString()};
    q.Close();
    return sort;
}

void SaveSortOrder(qint64 userId, const QString& formCaption, const StoredSort& sort) {
    // An existing row is updated and a missing one inserted. Saving the same grid again replaces
    // iFields, iDescFields and iCaption instead of adding another row for the FormCaption.
    if (QueryHasRows(QStringLiteral("select uID from AppSort where uID = ? and FormCaption = ?"), {userId, formCaption}))
        ExecStatement(QStringLiteral("update AppSort set iFields = ?, iDescFields = ?, iCaption = ? "
                                     "where uID = ? and FormCaption = ?"),
                      {sort.fields, sort.descFields, sort.caption, userId, formCaption});
    else
        ExecStatement(QStringLiteral("insert into AppSort (uID, FormCaption, iFields, iDescFields, iCaption) "
                                     "values (?, ?, ?, ?, ?)"),
                      {userId, formCaption, sort.fields, sort.descFields, sort.caption});
}

void ForgetSortOrder(qint64 userId, const QString& formCaption) {
    ExecStatement(QStringLiteral("delete from AppSort where uID = ? and FormCaption = ?"), {userId, formCaption});
}

namespace {

// The zero date of a date column: rows written with 0 for "no date yet" hold it.
const QDate kZeroDate(1899, 12, 30);

} // namespace

std::optional<QVariant> DefaultDate(qint64 userId, const QString& dataSet, const QString& field) {
    ClientDataSet& q = ScratchDataSet();
    q.CommandText = QStringLiteral("select SETDATE, DEFAULDATE from AppDate where uId = ? and DATASET = ? and "
                                   "FIELDNAME = ?");
    // The name is mapped, so defaults saved from KhHelp are read back for Kh as well, since both
    // become Kh.
    q.Params = QVariantList{userId, SettingsDataSetName(dataSet), field};
    q.Open();
    std::optional<QVariant> date;
    if (!q.IsEmpty()) {
        // Kind 1 ignores SETDATE. A row switched from kind 2 to kind 1 keeps its old date, but
        // today is proposed.
        if (q[QStringLiteral("DEFAULDATE")].toInt() == 1) {
            date = QVariant(QDate::currentDate());
        } else {
            const QVariant set = q[QStringLiteral("SETDATE")];
            // A kind-2 row inserted by SaveDateDefaultKind has a null SETDATE, and a row holding
            // 1899-12-30 counts as empty, so both leave the result unset.
            if (!set.isNull() && set.toDate().isValid() && set.toDate() != kZeroDate)
                date = set;
        }
    }
    q.Close();
    return date;
}

void RememberDate(qint64 userId, const QString& dataSet, const QString& field, const QDate& date) {
    // The DEFAULDATE = 2 condition makes this change nothing for kind-1 rows and for users without
    // a row. Nothing is inserted, so a date is only remembered after kind 2 was chosen.
    ExecStatement(QStringLiteral("update AppDate set SETDATE = ? where uId = ? and DATASET = ? and FIELDNAME = ? "
                                 "and DEFAULDATE = 2"),
                  {date, userId, SettingsDataSetName(dataSet), field});
}

DateDefaultKind ReadDateDefaultKind(qint64 userId, const QString& dataSet, const QString& field) {
    ClientDataSet& q = ScratchDataSet();
    q.CommandText = QStringLiteral("select DEFAULDATE from AppDate where uId = ? and DATASET = ? and FIELDNAME = ?");
    q.Params = QVariantList{userId, SettingsDataSetName(dataSet), field};
    q.Open();
    DateDefaultKind kind = DateDefaultKind::None;
    // Any stored value other than 1, such as 0 or 3, reads as LastEntered.
    if (!q.IsEmpty())
        kind = q[QStringLiteral("DEFAULDATE")].toInt() == 1 ? DateDefaultKind::Today : DateDefaultKind::LastEntered;
    q.Close();
    return kind;
}

void SaveDateDefaultKind(qint64 userId, const QString& dataSet, const QString& field, DateDefaultKind kind) {
    // The key is built once with the mapped name and is reused by the delete, the existence check
    // and the update.
    const QString name = SettingsDataSetName(dataSet);
    const QVariantList key = {userId, name, field};
    const QString where = QStringLiteral(" where uId = ? and DATASET = ? and FIELDNAME = ?");
    if (kind == DateDefaultKind::None) {
        ExecStatement(QStringLiteral("delete from AppDate") + where, key);
    } else if (QueryHasRows(QStringLiteral("select uId from AppDate") + where, key)) {
        // int(kind) stores 1 for Today and 2 for LastEntered, the values that DefaultDate and
        // RememberDate test.
        ExecStatement(QStringLiteral("update AppDate set DEFAULDATE = ?") + where,
                      {int(kind), userId, name, field});
    } else {
        // No SETDATE: a default of the last date entered proposes nothing
        // until a date was saved in the field.
        ExecStatement(QStringLiteral("insert into AppDate (uId, DATASET, FIELDNAME, DEFAULDATE) values (?, ?, ?, ?)"),
                      {userId, name, field, int(kind)});
    }
}

void CountCommandUse(qint64 userId, const QString& command) {
    const QVariantList key = {userId, command};
    // The first choice inserts a count of 1. Later choices add 1 inside the statement itself, not
    // from a value read here.
    if (QueryHasRows(QStringLiteral("select UseCount from AppInCommonUse where uID = ? and mName = ?"), key))
        ExecStatement(QStringLiteral("update AppInCommonUse set UseCount = UseCount + 1 where uID = ? and mName = ?"),
                      key);
    else
        ExecStatement(QStringLiteral("insert into AppInCommonUse (uID, mName, UseCount) values (?, ?, 1)"), key);
}

QStringList MostUsedCommands(qint64 userId) {
    QStringList names;
    // FillListFromQuery clears the list first, so only this query's names are returned.
    FillListFromQuery(names,
                      QStringLiteral("select mName from AppInCommonUse where uID = ? order by UseCount desc, mName"),
                      {userId});
    return names;
}

qint64 DeleteLogUpTo(const QDate& upTo) {
    // RQ holds the date alone, with the time in SJ (see WriteAppLog), so <= includes every row of
    // upTo itself. The count is what Execute reports.
    return ExecStatement(QStringLiteral("delete from AppLog where RQ <= ?"), {upTo});
}

} // namespace sylvar::client
