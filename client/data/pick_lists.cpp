/*
 * Reads and writes the AppSelect row of a dataset's field through ScratchDataSet() and
 * ExecStatement. A list's values are stored as a single text with CRLF between them. Both
 * ReadPickList and SavePickList pass the dataset name through SettingsDataSetName before using it
 * as a key.
 */
#include "client/data/pick_lists.h"

#include "client/data/common.h"
#include "client/data/datamodule.h"

#include <QRegularExpression>

namespace sylvar::client {

QStringList PickListValues(const QString& stored) {
    // Splitting an empty text would yield one empty value, so it returns no values instead.
    if (stored.isEmpty())
        return {};
    // CRLF is tried before LF and CR, so it counts as a single break; for example, "a\r\nb\nc"
    // gives three values.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    return stored.split(lineBreak);
}

QString PickListText(const QStringList& values) {
    // Values are always joined with CRLF, so a list read with LF breaks is saved with CRLF.
    return values.join(QStringLiteral("\r\n"));
}

std::optional<PickList> ReadPickList(const QString& dataSetName, const QString& fieldName) {
    ClientDataSet& q = ScratchDataSet();
    q.CommandText = QStringLiteral("select DATASELECT, AUTOUPDATE, DefaultRow from AppSelect "
                                   "where DATASET = ? and FIELDNAME = ?");
    q.Params = QVariantList{SettingsDataSetName(dataSetName), fieldName};
    q.Open();
    std::optional<PickList> list;
    // A missing row gives nullopt, which differs from a row whose values are empty.
    if (!q.IsEmpty())
        list = PickList{PickListValues(q[QStringLiteral("DATASELECT")].toString()),
                        q[QStringLiteral("AUTOUPDATE")].toBool(), q[QStringLiteral("DefaultRow")].toInt()};
    q.Close();
    return list;
}

void SavePickList(const QString& dataSetName, const QString& fieldName, const PickList& list) {
    const QString dataSet = SettingsDataSetName(dataSetName);
    const QString text = PickListText(list.values);
    const int autoUpdate = list.autoUpdate ? 1 : 0;
    // The update tells whether the row exists: one request less than looking
    // it up first.
    const qint64 updated =
        ExecStatement(QStringLiteral("update AppSelect set DATASELECT = ?, AUTOUPDATE = ?, "
                                     "DefaultRow = ? where DATASET = ? and FIELDNAME = ?"),
                      {text, autoUpdate, list.defaultRow, dataSet, fieldName});
    // An update count of 0 means no row matched. An empty list is then not inserted, so
    // ReadPickList keeps returning none for it.
    if (updated == 0 && !list.values.isEmpty())
        ExecStatement(
            QStringLiteral("insert into AppSelect (DATASET, FIELDNAME, AUTOUPDATE, DATASELECT, DefaultRow) "
                           "values (?, ?, ?, ?, ?)"),
            {dataSet, fieldName, autoUpdate, text, list.defaultRow});
}

} // namespace sylvar::client
