#pragma once
// What the query window (资料查询) works out without widgets: a row's value
// checked and normalised by the kind of its field, its condition, the filter
// text of all rows, the per-window history of values typed ("Filter/" + window
// + ".ini") and the remembered comparisons of the AppFilter table.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace sylvar::client {

// The comparisons in the order the window lists them.
enum class Comparison { Equal, Contains, AtLeast, AtMost, Greater, Less, Exactly, NotEqual, IsEmpty, IsNotEmpty };
// "等于", "包含", "大于等于", "小于等于", "大于", "小于", "全等于", "不等于", "为空值", "不为空值".
const QStringList& ComparisonCaptions();
QString ComparisonCaption(Comparison comparison);
std::optional<Comparison> ComparisonOf(const QString& caption);
// 为空值 and 不为空值: no value needed.
bool TestsEmptiness(Comparison comparison);

// "并且", "或者".
const QStringList& CombinationCaptions();

enum class QueryValueKind { Number, Date, Text };

// A field the window offers.
struct QueryField {
    QString name;  // the dataset's field name (MC, aDQMC, XYED, RQ)
    QString label; // what the window shows (简称)
    QueryValueKind kind = QueryValueKind::Text;
    int size = 0;  // a text field's longest value; 0: not checked (a derived column)
    int index = 0; // the field's position in the dataset, from 0
};

struct QueryRow {
    QueryField field;
    Comparison comparison = Comparison::Equal;
    QString value;        // trimmed
    bool orNext = false;  // 或者 joins the next condition, else 并且
};

// The value as the condition quotes it, or why it is refused. A number
// loses its thousands separators ("1,200" → "1200"); a date's "." and "/"
// become "-" and it must read as a date; a text must fit the field's size
// (when it has one). 包含 on a number or date is refused, the comparison at
// fault. 为空值 and 不为空值 take no value and are never refused.
struct QueryValueCheck {
    bool ok = true;
    bool comparisonAtFault = false; // the cursor goes to the comparison, else to the value
    QString message;                // shown under the title "资料查询"
    QString value;                  // normalised
};
QueryValueCheck CheckQueryValue(const QueryRow& row);

// The condition of a row whose value passed: "(MC like '华%')",
// "(XYED >= '1200')", "(XYED = 0)", "(RQ = null)"; quotes in the value doubled.
QString QueryCondition(const QueryRow& row, const QString& checkedValue);

// Joins conditions in row order with " and " / " or " after each as its row
// says; the word after the last is dropped. Empty when there are none.
QString JoinQueryConditions(const QList<std::pair<QString, bool>>& conditionsAndOrNext);

// A field's history of values, most recent first, each followed by "|":
// the value moved to the front (entries equal to it, letter case ignored,
// dropped), at most 20 kept. A value holding "|" leaves the history as it is.
QString PushQueryHistory(const QString& history, const QString& value);
// The history's values in order.
QStringList QueryHistoryValues(const QString& history);

// The history file of a window: an unnamed section (a "[]" header) with "Row"
// (the grid row last used, 1 when absent) and one key per field label holding
// its history; UTF-8. The program folder is passed in (the window gives
// ProgramFolder() of client/tools, which this floor does not reach):
// programFolder + "/Filter/" + windowName + ".ini". Read when constructed; a
// missing file has Row 1 and no histories.
class QueryHistoryFile {
public:
    QueryHistoryFile(const QString& programFolder, const QString& windowName);
    QString Path() const;
    int Row() const;
    void SetRow(int row); // written by the next Save or Record
    QString History(const QString& label) const;
    void Record(const QString& label, const QString& value); // PushQueryHistory, then the file saved
    // Writes Row and every history, creating the "Filter" folder; false when
    // the file cannot be written.
    bool Save() const;

private:
    QString path_;
    QMap<QString, QString> histories_;
    int row_ = 1;
    QStringList order_;
};

// The AppFilter rows of the signed-in user for a window: the comparison last
// used per field label.
QMap<QString, QString> RememberedComparisons(const QString& windowName);
// Records a used row: inserted with UseCount 1, or UseCount + 1 and the comparison.
void RememberComparison(const QString& windowName, const QueryField& field, Comparison comparison);
// 初始化: forgets the user's rows of that window only.
void ForgetComparisons(const QString& windowName);

} // namespace sylvar::client
