/*
 * Wraps the data module's pool of scratch datasets in one-call helpers: run a statement, check for
 * rows, read one value, copy a row into fields, or read a column into a list. ScratchQuery opens a
 * pooled dataset on a query and closes it when it goes out of scope, which hands the dataset back
 * to the pool. Built on these are the SQL-literal helpers for composing conditions, the reference
 * check, column-width cutting, the log row, document numbering and the painting routines for grid
 * cells.
 */
#include "client/data/common.h"

#include "client/data/app_state.h"
#include "client/data/datamodule.h"
#include "client/data/format.h"
#include "common/document_numbers.h"
#include "common/values.h"
#include "store/catalogue.h"
#include "store/documents.h"

#include <QDateTime>
#include <QPainter>

namespace sylvar::client {

namespace {

// A scratch dataset opened on a query and closed again however the caller leaves.
class ScratchQuery {
public:
    // Holds a reference to a pool member, not a copy, and opens it at once. If Open throws,
    // construction did not finish and the destructor does not run.
    ScratchQuery(const QString& sql, const QVariantList& params) : ds_(ScratchDataSet()) {
        ds_.CommandText = sql;
        ds_.Params = params;
        ds_.Open();
    }
    // Closing here hands the dataset back to the pool even when the caller's code throws. The
    // catch keeps a failed Close from escaping a destructor.
    ~ScratchQuery() {
        try {
            ds_.Close();
        } catch (...) {
            // Closing only drops the local rows; nothing to report.
        }
    }
    // Copies are deleted so two owners cannot close the same pooled dataset.
    ScratchQuery(const ScratchQuery&) = delete;
    ScratchQuery& operator=(const ScratchQuery&) = delete;
    ClientDataSet* operator->() { return &ds_; }
    ClientDataSet& operator*() { return ds_; }

private:
    ClientDataSet& ds_;
};

} // namespace

ClientDataSet& ScratchDataSet() {
    return TData::Instance().ScratchDataSet();
}

// Sets the statement and runs it with Execute, without Open. The returned count is whatever
// Execute reports.
qint64 ExecStatement(const QString& sql, const QVariantList& params) {
    ClientDataSet& ds = ScratchDataSet();
    ds.CommandText = sql;
    ds.Params = params;
    return ds.Execute();
}

bool QueryHasRows(const QString& sql, const QVariantList& params) {
    ScratchQuery q(sql, params);
    return !q->IsEmpty();
}

QVariant QueryScalar(const QString& sql, const QVariantList& params) {
    ScratchQuery q(sql, params);
    // A query without columns has nothing to return, so the result is null.
    if (q->FieldCount() == 0)
        return {};
    Field& first = q->FieldAt(0);
    if (!q->IsEmpty())
        return first.Value();
    // Without a row, the result still follows the first column's type. For example, selecting ZHID
    // for an unknown ID gives qint64 0 and a text column gives "", while a date column gives null.
    switch (first.DataType()) {
    case FieldType::Text:
    case FieldType::Memo:
        return QString();
    case FieldType::Float:
        return 0.0;
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::Boolean:
        return qint64(0);
    default:
        return {};
    }
}

bool FillFields(const QString& sql, ClientDataSet& target, const QString& fields, bool clearWhenNone,
                const QVariantList& params) {
    ScratchQuery q(sql, params);
    const QStringList names = fields.split(u';', Qt::SkipEmptyParts);
    // Switches to Edit only when the target is not already editing or inserting, so a row being
    // inserted stays an insert.
    auto editing = [&target] {
        if (target.State() != DataSetState::Edit && target.State() != DataSetState::Insert)
            target.Edit();
    };
    if (!q->IsEmpty()) {
        // Names and columns are paired by position up to the shorter of the two. Fields "A;B;C"
        // over a two-column select set A and B only.
        for (int i = 0; i < names.size() && i < q->FieldCount(); ++i) {
            editing();
            target.FieldByName(names[i].trimmed()).SetValue(q->FieldAt(i).Value());
        }
        return true;
    }
    if (clearWhenNone) {
        for (const QString& name : names) {
            editing();
            Field& f = target.FieldByName(name.trimmed());
            // Only numeric and text fields are cleared; date, yes/no and other fields keep their
            // values.
            if (f.IsNumeric())
                f.SetValue(0);
            else if (f.DataType() == FieldType::Text || f.DataType() == FieldType::Memo)
                f.SetValue(QString());
        }
    }
    return false;
}

void FillListFromQuery(QStringList& list, const QString& sql, const QVariantList& params) {
    list.clear();
    ScratchQuery q(sql, params);
    // FetchAll runs first so that RecordCount and ValueAt cover every row, not only the first
    // packet.
    q->FetchAll();
    for (int r = 0; r < q->RecordCount(); ++r)
        list.append(q->ValueAt(r, 0).toString());
}

// For example, it's becomes 'it''s', and an empty text gives ''.
QString SqlText(const QString& text) {
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString ExpandPlaceholders(ClientDataSet& dataSet, const QString& sqlTemplate) {
    QString out;
    qsizetype pos = 0;
    while (pos < sqlTemplate.size()) {
        const qsizetype open = sqlTemplate.indexOf(u'[', pos);
        // A '[' without a later ']' ends the scan and the rest is copied unchanged; text without
        // any '[' passes through whole.
        const qsizetype close = open < 0 ? -1 : sqlTemplate.indexOf(u']', open + 1);
        if (close < 0) {
            out += sqlTemplate.mid(pos);
            break;
        }
        out += sqlTemplate.mid(pos, open - pos);
        // The name between the brackets is trimmed. For example, "ID <> [ ID ] and MC = [MC]" with
        // ID 7 and MC a gives "ID <> 7 and MC = 'a'".
        const Field& f = dataSet.FieldByName(sqlTemplate.mid(open + 1, close - open - 1).trimmed());
        switch (f.DataType()) {
        case FieldType::Text:
        case FieldType::Memo:
            out += SqlText(f.AsString());
            break;
        case FieldType::Integer:
        case FieldType::SmallInt:
        case FieldType::Float:
        case FieldType::Boolean:
            out += ToNumberText(f.Value());
            break;
        case FieldType::Date:
            // A date is written between # signs in the field's own formatted form.
            out += u'#' + f.FormatValue(f.Value(), true) + u'#';
            break;
        case FieldType::Unknown:
            out += f.Value().toString();
            break;
        }
        pos = close + 1;
    }
    return out;
}

bool HasReferences(ClientDataSet& dataSet, const QString& tables, const QString& conditions) {
    const QStringList tableList = tables.split(u';');
    const QStringList conditionList = conditions.split(u';');
    QString condition;
    for (int i = 0; i < tableList.size(); ++i) {
        const QString table = tableList[i].trimmed();
        // condition keeps its last non-empty value, even across empty table entries. Tables "A;B"
        // with conditions "X = [ID]" test B with the same condition, and with no conditions at all
        // both tables are counted whole.
        if (i < conditionList.size() && !conditionList[i].trimmed().isEmpty())
            condition = ExpandPlaceholders(dataSet, conditionList[i].trimmed());
        if (table.isEmpty())
            continue;
        // Each table gets its own count(*), and the first count above 0 ends the search.
        const QString sql = QStringLiteral("select count(*) from ") + table +
                            (condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition);
        if (ToFloat(QueryScalar(sql)) > 0)
            return true;
    }
    return false;
}

QString FitColumnWidth(const QString& table, const QString& column, const QString& text) {
    const store::Table* t = store::findTable(table);
    const store::Column* c = t ? t->column(column) : nullptr;
    // An unknown table or column, a non-text column, or a width of 0 or less returns the text
    // unchanged.
    if (!c || c->type != store::ColumnType::Text || c->width <= 0)
        return text;
    qsizetype at = 0;
    // Counts characters, stepping over a surrogate pair as one. With width 3, a 5-character text
    // keeps its first 3, however many UTF-16 units they take.
    for (int characters = 0; at < text.size(); ++characters) {
        if (characters == c->width)
            return text.left(at);
        // A lone high surrogate at the end steps one unit, so the index never passes the text's
        // end.
        at += text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2 : 1;
    }
    return text;
}

void WriteAppLog(const QString& operation) {
    const QDateTime now = QDateTime::currentDateTime();
    const QString log = QStringLiteral("AppLog");
    // RQ gets the date and SJ the time as HH:mm text, and DeleteLogUpTo compares RQ alone.
    ExecStatement(QStringLiteral("insert into AppLog (uName, cName, CZ, RQ, SJ) values (?, ?, ?, ?, ?)"),
                  {FitColumnWidth(log, QStringLiteral("uName"), CurrentUser.Name),
                   FitColumnWidth(log, QStringLiteral("cName"), CurrentUser.ComputerName),
                   FitColumnWidth(log, QStringLiteral("CZ"), operation), now.date(),
                   now.time().toString(QStringLiteral("HH:mm"))});
}

double SellingPrice(qint64 good, qint64 priceKind) {
    return ToFloat(QueryScalar(QStringLiteral("select SJ from HPSJ where HPID = ? and SJZLID = ?"),
                               {good, priceKind}));
}

QString NewDjbh(const QString& prefix, const QString& table, const QDate& date) {
    // The highest number of the day whose characters 9 to 12 are digits: one
    // typed by hand may sort above the others and is passed over.
    QString digits;
    // mid() counts from 1 and takes one character, so each of positions 9 to 12 must be a digit.
    for (int at = 9; at <= 12; ++at)
        digits += QStringLiteral(" and mid(DJBH, %1, 1) between '0' and '9'").arg(at);
    QStringList numbers;
    // The key plus % matches every number of that prefix and day. Descending order with top 1
    // keeps only the highest; an empty list is passed on to NextDocumentNumber as it is.
    FillListFromQuery(numbers, QStringLiteral("select top 1 DJBH from ") + table +
                                   QStringLiteral(" where ID > 0 and DJBH like ") +
                                   SqlText(DocumentNumberKey(prefix, date) + u'%') + digits +
                                   QStringLiteral(" order by DJBH desc"));
    return NextDocumentNumber(prefix, date, numbers);
}

QString NewDjbh(const store::DocumentKind& kind, const QDate& date) {
    // Checked before any query runs, so a kind without numbers never reaches a table.
    if (!kind.numbered())
        throw std::logic_error("documents of this kind carry no number: " + kind.caption.toStdString());
    return NewDjbh(kind.prefix, kind.headerTable, date);
}

QString ReconcileMessage(const QString& serverMessage) {
    // Matched as substrings, so the server's message may carry more text around them.
    if (serverMessage.contains(QStringLiteral("Record changed by another user")))
        return QStringLiteral("记录正被其他用户使用!");
    if (serverMessage.contains(QStringLiteral("duplicate values")))
        return QStringLiteral("已有重复资料!");
    return serverMessage;
}

QPoint CellTextOrigin(const QFontMetrics& metrics, Qt::Alignment alignment, const QRect& rect, const QString& text) {
    const int width = metrics.horizontalAdvance(text);
    // For example, a rect at top 0 and 20 high with a font 14 high puts y at 3. Right-aligned text
    // 30 wide in a rect at left 10 and 100 wide starts at x 78.
    const int y = rect.top() + (rect.height() - metrics.height()) / 2;
    int x = rect.left() + 2;
    if (alignment & Qt::AlignRight)
        x = rect.left() + rect.width() - 2 - width;
    else if (alignment & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - width) / 2;
    return {x, y};
}

void DrawCellText(QPainter& painter, Qt::Alignment alignment, const QRect& rect, const QString& text) {
    const QFontMetrics metrics = painter.fontMetrics();
    const QPoint origin = CellTextOrigin(metrics, alignment, rect, text);
    // drawText takes a baseline, so the ascent is added to the top edge that the origin gives.
    painter.drawText(origin.x(), origin.y() + metrics.ascent(), text);
}

void DrawColoredCell(QPainter& painter, const QRect& rect, const QColor& colour, bool selected, const Field& column) {
    // save and restore keep the changed pen and fill from reaching the painter's later drawing.
    painter.save();
    painter.fillRect(rect, selected ? colour : QColor(Qt::white));
    painter.setPen(selected ? QColor(Qt::white) : colour);
    DrawCellText(painter, column.Alignment(), rect, column.DisplayText());
    painter.restore();
}

} // namespace sylvar::client
