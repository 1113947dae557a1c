#pragma once
// The common functions every window uses: scratch queries over the main data
// service (all through the data module's scratch pool), SQL templates with
// field placeholders, the reference check before deletions, selling prices,
// document numbers, the operation log row, the refused-row message and
// grid-cell drawing.
//
// Values typed by users never enter composed SQL as bare text: pass them as
// parameters ("?") or write them with SqlText.

#include "client/data/dataset.h"

#include <QColor>
#include <QDate>
#include <QFontMetrics>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QVariantList>

class QPainter;

namespace sylvar::store {
struct DocumentKind;
}

namespace sylvar::client {

// A closed scratch dataset from the data module's pool (see TData::ScratchDataSet).
ClientDataSet& ScratchDataSet();

// Runs an insert, update or delete on the server; the rows changed.
qint64 ExecStatement(const QString& sql, const QVariantList& params = {});
// Whether the query returns at least one row.
bool QueryHasRows(const QString& sql, const QVariantList& params = {});
// The first column of the first row; without a row, "" for a text column, 0 for
// a numeric or yes/no column, null otherwise.
QVariant QueryScalar(const QString& sql, const QVariantList& params = {});
// Copies the query's first row into the ";"-separated fields of the target (the
// first field takes the first column, …), editing the target as needed. Without
// a row, clears them (numbers 0, texts "") when clearWhenNone. True when a row came.
bool FillFields(const QString& sql, ClientDataSet& target, const QString& fields, bool clearWhenNone,
                const QVariantList& params = {});
// The first column of every row, in the query's order.
void FillListFromQuery(QStringList& list, const QString& sql, const QVariantList& params = {});

// A text as an SQL literal: between single quotes, every quote inside doubled.
QString SqlText(const QString& text);
// Replaces each [Name] by the current row's value of field Name as an SQL
// literal: texts quoted, numbers and yes/no plain, dates between "#".
QString ExpandPlaceholders(ClientDataSet& dataSet, const QString& sqlTemplate);
// Whether any of the ";"-separated tables has a row matching its condition
// (conditions matched by position; a missing or empty one repeats the previous).
bool HasReferences(ClientDataSet& dataSet, const QString& tables, const QString& conditions);

// The text cut to the width of a text column of the table catalogue, counted
// in characters as the database counts them (a character outside the basic
// plane is one, and never split); a text that fits, or a column without a
// width, gives the text unchanged.
QString FitColumnWidth(const QString& table, const QString& column, const QString& text);

// Writes the operation log row (AppLog) of an event of the signed-in user: the
// user's name, the computer name, the operation, today and now. The texts are
// cut to their columns' widths: a long computer name must not refuse the row,
// and with it the sign-in or the opening of a window.
void WriteAppLog(const QString& operation);

// The good's price in the price kind (HPSJ.SJ), 0 when there is none.
double SellingPrice(qint64 good, qint64 priceKind);

// The next document number of a header table for a date: prefix, yyMMdd and a
// four-digit daily sequence after the highest number of that prefix and day
// (NextDocumentNumber; opening balances, with negative IDs, do not count).
// Numbers typed by hand, whose sequence is not four digits, are passed over.
// The server settles the number again at save when another document has taken
// it meanwhile.
QString NewDjbh(const QString& prefix, const QString& table, const QDate& date);
// The next number of a document of the kind: its prefix in its header table.
// A kind without numbers (bank transfers) raises std::logic_error.
QString NewDjbh(const store::DocumentKind& kind, const QDate& date);

// The text shown for a row the server refused: the common database messages
// in Chinese, any other message unchanged.
QString ReconcileMessage(const QString& serverMessage);

// Where DrawCellText puts the top-left corner of the text: vertically centred,
// 2 pixels in from the left or right edge, or centred, by the alignment.
QPoint CellTextOrigin(const QFontMetrics& metrics, Qt::Alignment alignment, const QRect& rect, const QString& text);
void DrawCellText(QPainter& painter, Qt::Alignment alignment, const QRect& rect, const QString& text);
// A cell in a colour: a selected cell gets the colour as background and white
// text, any other a white background and the colour as text; the column's
// display text with its alignment.
void DrawColoredCell(QPainter& painter, const QRect& rect, const QColor& colour, bool selected, const Field& column);

} // namespace sylvar::client
