/*
 * Turns the rows of the query window into a filter text. CheckQueryValue validates and normalises
 * each value, QueryCondition builds a bracketed condition from the checked value, and
 * JoinQueryConditions links the conditions with and/or. Values typed per field are kept as
 * "|"-terminated histories in an INI file held by QueryHistoryFile, which rewrites the file on
 * each Record. The comparison last used per field is stored in AppFilter, keyed by the signed-in
 * user, the window and the field label.
 */
#include "client/data/query_filter.h"

#include "client/data/app_state.h"
#include "client/data/common.h"
#include "common/inifile.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace sylvar::client {

namespace {

// At most this many values per field in the history.
constexpr qsizetype kHistoryLength = 20;

// Every history entry ends with this character, which is why PushQueryHistory refuses values that
// contain it.
const QChar kHistorySeparator = u'|';

// The unnamed section of a history file ("[]"), and its grid-row key.
const QString kHistorySection;
const QString kRowKey = QStringLiteral("Row");

// The server reads a date only with a four-digit year.
bool ReadsAsDate(const QString& text) {
    // Month and day take one or two digits. QDate then refuses what the pattern lets through, such
    // as month 13 or a day past the month's end.
    static const QRegularExpression ymd(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const QRegularExpressionMatch m = ymd.match(text);
    return m.hasMatch() &&
           QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid();
}

// Characters as the database counts them: one outside the basic plane is one.
qsizetype CharacterCount(const QString& text) {
    // toUcs4 counts a surrogate pair once; for example, a text of three characters with one
    // outside the basic plane has QString size 4 but counts as 3.
    return text.toUcs4().size();
}

QString Bracketed(const QString& name, const QString& op, const QString& value) {
    return u'(' + name + op + value + u')';
}

QString Operator(Comparison comparison) {
    switch (comparison) {
    case Comparison::NotEqual:
        return QStringLiteral(" <> ");
    case Comparison::Greater:
        return QStringLiteral(" > ");
    case Comparison::Less:
        return QStringLiteral(" < ");
    case Comparison::AtLeast:
        return QStringLiteral(" >= ");
    case Comparison::AtMost:
        return QStringLiteral(" <= ");
    // Equal and Exactly both give " = ". Contains and the emptiness tests are handled by
    // QueryCondition before this function is reached.
    default:
        return QStringLiteral(" = ");
    }
}

} // namespace

const QStringList& ComparisonCaptions() {
    static const QStringList captions = {
        QStringLiteral("等于"),     QStringLiteral("包含"),   QStringLiteral("大于等于"),
        QStringLiteral("小于等于"), QStringLiteral("大于"),   QStringLiteral("小于"),
        QStringLiteral("全等于"),   QStringLiteral("不等于"), QStringLiteral("为空值"),
        QStringLiteral("不为空值"),
    };
    return captions;
}

QString ComparisonCaption(Comparison comparison) {
    // The enumerators are in the order of the caption list, so each one's value indexes its
    // caption.
    return ComparisonCaptions().at(int(comparison));
}

std::optional<Comparison> ComparisonOf(const QString& caption) {
    // The caption is trimmed before lookup; an unknown caption gives nullopt.
    const qsizetype i = ComparisonCaptions().indexOf(caption.trimmed());
    if (i < 0)
        return std::nullopt;
    return Comparison(i);
}

bool TestsEmptiness(Comparison comparison) {
    return comparison == Comparison::IsEmpty || comparison == Comparison::IsNotEmpty;
}

const QStringList& CombinationCaptions() {
    static const QStringList captions = {QStringLiteral("并且"), QStringLiteral("或者")};
    return captions;
}

QueryValueCheck CheckQueryValue(const QueryRow& row) {
    QueryValueCheck check;
    check.value = row.value;
    // Emptiness tests pass with the value left as typed.
    if (TestsEmptiness(row.comparison))
        return check;
    const QString& label = row.field.label;
    auto refuse = [&](const QString& message, bool comparisonAtFault = false) {
        check.ok = false;
        check.comparisonAtFault = comparisonAtFault;
        check.message = message;
        return check;
    };
    // Contains is checked before the kind switch, so the refusal points at the comparison rather
    // than the value.
    if (row.comparison == Comparison::Contains && row.field.kind != QueryValueKind::Text)
        return refuse(u'\'' + label + QStringLiteral("'不能用'") + ComparisonCaption(Comparison::Contains) +
                          QStringLiteral("'进行比较, 请重新选择."),
                      true);
    switch (row.field.kind) {
    case QueryValueKind::Number: {
        const QString number = QString(row.value).remove(u',');
        bool ok = false;
        const double d = number.toDouble(&ok);
        // "nan" and "inf" convert but compare with nothing on the server.
        if (!ok || !std::isfinite(d))
            return refuse(QStringLiteral("在'") + label + QStringLiteral("'中输入的'") + row.value +
                          QStringLiteral("'不是有效数值, 请重新输入."));
        check.value = number;
        break;
    }
    case QueryValueKind::Date: {
        QString date = row.value;
        // Both "." and "/" become "-" before the date test, and the rewritten text is what is
        // quoted.
        date.replace(u'.', u'-').replace(u'/', u'-');
        if (!ReadsAsDate(date))
            return refuse(QStringLiteral("在'") + label + QStringLiteral("'中输入的'") + row.value +
                          QStringLiteral("'不是有效日期, 请重新输入."));
        check.value = date;
        break;
    }
    case QueryValueKind::Text:
        // Length is measured with CharacterCount so it agrees with the database's count; a size of
        // 0 skips the check.
        if (row.field.size > 0 && CharacterCount(row.value) > row.field.size)
            return refuse(QStringLiteral("在'") + label +
                          QStringLiteral("'中输入的查询内容太长, 请重新输入."));
        break;
    }
    return check;
}

QString QueryCondition(const QueryRow& row, const QString& checkedValue) {
    const QString& name = row.field.name;
    const bool number = row.field.kind == QueryValueKind::Number;
    // A number field keeps 0 for "nothing", texts and dates null.
    const QString empty = number ? QStringLiteral("0") : QStringLiteral("null");
    switch (row.comparison) {
    case Comparison::IsEmpty:
        // For example, XYED on a number field with IsEmpty gives "(XYED = 0)".
        return Bracketed(name, QStringLiteral(" = "), empty);
    case Comparison::IsNotEmpty:
        return Bracketed(name, QStringLiteral(" <> "), empty);
    default:
        break;
    }
    if (row.field.kind == QueryValueKind::Text) {
        // 等于 on a text is "begins with"; 全等于 is the whole text.
        if (row.comparison == Comparison::Equal)
            return Bracketed(name, QStringLiteral(" like "), SqlText(checkedValue + u'%'));
        if (row.comparison == Comparison::Contains)
            return Bracketed(name, QStringLiteral(" like "), SqlText(u'%' + checkedValue + u'%'));
    }
    // Numbers and dates are quoted too: the dataset filter reads a quoted
    // value as the field's type.
    return Bracketed(name, Operator(row.comparison), SqlText(checkedValue));
}

QString JoinQueryConditions(const QList<std::pair<QString, bool>>& conditionsAndOrNext) {
    // Each row's word joins it to the next; the last row's joins nothing.
    QString text;
    for (qsizetype i = 0; i < conditionsAndOrNext.size(); ++i) {
        // Row i-1's word goes before row i; for example, rows A (or), B (and), C give "A or B and
        // C".
        if (i > 0)
            text += conditionsAndOrNext[i - 1].second ? QStringLiteral(" or ") : QStringLiteral(" and ");
        text += conditionsAndOrNext[i].first;
    }
    return text.trimmed();
}

QString PushQueryHistory(const QString& history, const QString& value) {
    // An empty value or one containing "|" returns the history unchanged.
    if (value.isEmpty() || value.contains(kHistorySeparator))
        return history;
    QStringList values = QueryHistoryValues(history);
    // Earlier entries equal to the value, letter case ignored, are removed before it is prepended;
    // for example, "abc" then "ABC" leaves only "ABC", at the front.
    values.removeIf([&](const QString& entry) { return entry.compare(value, Qt::CaseInsensitive) == 0; });
    values.prepend(value);
    QString text;
    // At most kHistoryLength entries are kept, so the 21st, the oldest, falls off.
    for (const QString& entry : values.first(std::min(values.size(), kHistoryLength)))
        text += entry + kHistorySeparator;
    return text;
}

QStringList QueryHistoryValues(const QString& history) {
    // SkipEmptyParts drops the empty piece after the trailing "|", so an empty history gives no
    // values.
    return history.split(kHistorySeparator, Qt::SkipEmptyParts);
}

QueryHistoryFile::QueryHistoryFile(const QString& programFolder, const QString& windowName)
    : path_(QDir(programFolder).filePath(QStringLiteral("Filter/") + windowName + QStringLiteral(".ini"))) {
    const IniFile ini(path_);
    // Row defaults to 1 when the key is absent.
    row_ = ini.readInteger(kHistorySection, kRowKey, 1);
    for (const QString& key : ini.keys(kHistorySection)) {
        // The Row key is skipped with letter case ignored, and order_ keeps the file's key order
        // so Save writes the keys back in that order.
        if (key.compare(kRowKey, Qt::CaseInsensitive) == 0 || histories_.contains(key))
            continue;
        histories_.insert(key, ini.readString(kHistorySection, key));
        order_.append(key);
    }
}

QString QueryHistoryFile::Path() const {
    return path_;
}

int QueryHistoryFile::Row() const {
    return row_;
}

void QueryHistoryFile::SetRow(int row) {
    row_ = row;
}

QString QueryHistoryFile::History(const QString& label) const {
    return histories_.value(label);
}

void QueryHistoryFile::Record(const QString& label, const QString& value) {
    // A new label is appended to order_, so it is written after the labels already known.
    if (!histories_.contains(label))
        order_.append(label);
    histories_[label] = PushQueryHistory(histories_.value(label), value);
    Save();
}

bool QueryHistoryFile::Save() const {
    // Over the file as it is now: keys this window no longer offers stay.
    IniFile ini(path_);
    // Every known history is rewritten each time, not only the one that changed.
    ini.writeInteger(kHistorySection, kRowKey, row_);
    for (const QString& label : order_)
        ini.writeString(kHistorySection, label, histories_.value(label));
    return ini.save();
}

QMap<QString, QString> RememberedComparisons(const QString& windowName) {
    ClientDataSet& q = ScratchDataSet();
    // Only the signed-in user's rows for this window are read.
    q.CommandText =
        QStringLiteral("select FieldCaption, Bjfs from AppFilter where uID = ? and FormCaption = ?");
    q.Params = QVariantList{CurrentUser.ID, windowName};
    q.Open();
    // All rows are fetched first so that RecordCount and ValueAt cover the whole result, not one
    // packet.
    q.FetchAll();
    QMap<QString, QString> comparisons;
    for (int r = 0; r < q.RecordCount(); ++r)
        comparisons.insert(q.ValueAt(r, 0).toString(), q.ValueAt(r, 1).toString());
    q.Close();
    return comparisons;
}

void RememberComparison(const QString& windowName, const QueryField& field, Comparison comparison) {
    const QString caption = ComparisonCaption(comparison);
    const QString where = QStringLiteral(" where uID = ? and FormCaption = ? and FieldCaption = ?");
    const QVariantList key = {CurrentUser.ID, windowName, field.label};
    // The row is looked up first, then updated or inserted, which takes two requests.
    if (QueryHasRows(QStringLiteral("select uID from AppFilter") + where, key))
        ExecStatement(QStringLiteral("update AppFilter set UseCount = UseCount + 1, Bjfs = ?") + where,
                      QVariantList{caption} + key);
    else
        ExecStatement(
            QStringLiteral("insert into AppFilter (uID, FormCaption, FieldCaption, FieldIndex, Bjfs, "
                           "UseCount) values (?, ?, ?, ?, ?, 1)"),
            key + QVariantList{field.index, caption});
}

void ForgetComparisons(const QString& windowName) {
    // Rows of other windows and of other users stay.
    ExecStatement(QStringLiteral("delete from AppFilter where uID = ? and FormCaption = ?"),
                  {CurrentUser.ID, windowName});
}

} // namespace sylvar::client
