#pragma once
// Column layout files: a grid's complete column list as plain UTF-8 text, one
// line per column in display order. The text depends only on the layout, so
// two equal layouts give identical files and are compared as text. They serve
// every grid that keeps its columns as its own list (ColumnLayoutGrid): the
// list windows' grids and a document's line grid.

#include "client/forms/gridcolumns.h"

#include <optional>

namespace sylvar::client {

QString ColumnsText(const QList<GridColumn>& columns);
// The columns of a layout text; nothing when the text is not a layout.
std::optional<QList<GridColumn>> ParseColumnsText(const QString& text);

// The file's text, "" when it is missing or unreadable.
QString ReadTextFile(const QString& path);
bool WriteTextFile(const QString& path, const QString& text);

// Writes the grid's current columns to the file.
bool SaveGridColumns(const ColumnLayoutGrid& grid, const QString& path);
// Loads a layout into the grid: the file's columns in its order with its
// widths, titles and alignments (as far as the grid takes them), then any
// designed column the file does not name. A missing or unreadable file leaves
// the grid unchanged; false then.
bool LoadGridColumns(ColumnLayoutGrid& grid, const QString& path);

// A window's grid as it shows (base: ColumnFileBase of the user, window and
// grid): the designed layout is written to ".int"; a grid kept per user
// (personal) then takes the user's ".cur", or starts it from ".int".
void PrepareColumnLayout(ColumnLayoutGrid& grid, const QString& base, bool personal);
// A window's grid as it closes: the layout is written to ".new" and, when it
// differs from ".cur", kept as ".cur" as the user's options say (keep, drop,
// or ask "是否保存对栏目布局的更改?").
void KeepColumnLayout(ColumnLayoutGrid& grid, const QString& base);

} // namespace sylvar::client
