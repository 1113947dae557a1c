#pragma once
// The print service of the list windows: a grid's visible columns and all its
// rows printed or previewed as a plain table under the window's caption, on
// the printer chosen in 打印设置 (one printer for the run).

#include <QString>

class QPrinter;
class QTextDocument;
class QWidget;

namespace sylvar::client {

class TDBGrid;

QPrinter& SharedPrinter();
// The table as a document: the title, the printing date, the visible columns
// (width above 0) in grid order with their titles, every row's display texts.
void FillGridDocument(QTextDocument& document, TDBGrid* grid, const QString& title);
// Shows the print preview, or the print dialog and then prints.
void PrintGrid(TDBGrid* grid, const QString& title, bool preview, QWidget* parent);
// The printer set-up dialog on the shared printer.
void PrinterSetup(QWidget* parent);

} // namespace sylvar::client
