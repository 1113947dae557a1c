#pragma once
// The application tables that remember each user's work between sessions:
// the sort order of every grid (AppSort), the dates a dialog proposes for a
// new row (AppDate) and how often each menu command was chosen
// (AppInCommonUse); and the clearing of the operation log (AppLog), whose
// rows WriteAppLog (common.h) adds. The rights tables are in rights_tables.h,
// the user's settings in user_options.h.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace sylvar::client {

struct StoredSort {
    QString fields;     // iFields, ";"-separated
    QString descFields; // iDescFields
    QString caption;    // iCaption, titles with "<降>" after each descending one
    bool operator==(const StoredSort&) const = default;
};

// The user's AppSort row of a window and grid (FormCaption = window name +
// grid name). Whether sort orders are kept at all is the caller's question.
std::optional<StoredSort> ReadSortOrder(qint64 userId, const QString& formCaption);
// Stores the order as the user's one for the grid, replacing any earlier one.
void SaveSortOrder(qint64 userId, const QString& formCaption, const StoredSort& sort);
// Drops the user's order for the grid: it opens in the server's order again.
void ForgetSortOrder(qint64 userId, const QString& formCaption);

// The AppDate rows are keyed by the dataset's settings name
// (SettingsDataSetName, datamodule.h): a picker's copy of a master list shares
// its list's defaults. The functions below map the name themselves.

// The value a new row's date field starts with, by the user's AppDate row for
// the dataset and field: today for kind 1 (DEFAULDATE), the stored SETDATE for
// any other kind (2 keeps the last date entered, see RememberDate); nothing
// when the user has no row for the field, nor when the row holds no date yet
// (a default of kind 2 chosen before any date was saved; an empty or zero
// SETDATE, the zero date being 1899-12-30).
std::optional<QVariant> DefaultDate(qint64 userId, const QString& dataSet, const QString& field);
// A saved date becomes the user's default for the field when that default is
// of kind 2; defaults of other kinds stay as they are.
void RememberDate(qint64 userId, const QString& dataSet, const QString& field, const QDate& date);

// The kind of default the user chose for a date field in the date picker:
// no row ("无"), DEFAULDATE 1 ("当天") or any other value ("上次的输入").
enum class DateDefaultKind { None = 0, Today = 1, LastEntered = 2 };
DateDefaultKind ReadDateDefaultKind(qint64 userId, const QString& dataSet, const QString& field);
// Stores the choice: None deletes the user's row for the field; the others
// change the kind of an existing row (its SETDATE stays) or insert a row
// without a date, which the next saved date fills (RememberDate). Rows of
// other users, datasets and fields are left alone. A refused statement raises.
void SaveDateDefaultKind(qint64 userId, const QString& dataSet, const QString& field, DateDefaultKind kind);

// One more choice of a menu command (its mName) by the user.
void CountCommandUse(qint64 userId, const QString& command);
// Every command the user ever chose, the most chosen first and equal counts by
// name. The rights may hide some of them since, so the most-used list takes
// its entries from the front of this after leaving those out.
QStringList MostUsedCommands(qint64 userId);

// Deletes the operation log of the date and every earlier day; the rows deleted.
qint64 DeleteLogUpTo(const QDate& upTo);

} // namespace sylvar::client
