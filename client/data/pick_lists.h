#pragma once
// The pick lists of text fields (AppSelect): per dataset and field, the values
// a user maintains himself and picks from, one per line in list order, with
// the 默认行 and 自动更新 settings kept beside them. The lists are shared by
// every user.

#include <QString>
#include <QStringList>

#include <optional>

namespace sylvar::client {

struct PickList {
    QStringList values;
    bool autoUpdate = true; // 自动更新; a field without a stored list starts ticked
    int defaultRow = 0;     // 默认行, from 1; 0 for none
    bool operator==(const PickList&) const = default;
};

// The stored list of the dataset's field, or none when the field has no row.
// Rows are keyed by SettingsDataSetName, so a picker's copy of a master list
// ("KhHelp") reads the list's own ("Kh").
std::optional<PickList> ReadPickList(const QString& dataSetName, const QString& fieldName);

// Stores the list of the dataset's field: an existing row takes the values and
// settings (an emptied list keeps its row with no values); without a row one
// is added only for a list that has values. Keyed as ReadPickList.
void SavePickList(const QString& dataSetName, const QString& fieldName, const PickList& list);

// The values of a stored list text: one per line, whatever the line breaks;
// the empty text is the empty list.
QStringList PickListValues(const QString& stored);
// The stored text of the values: joined by line breaks.
QString PickListText(const QStringList& values);

} // namespace sylvar::client
