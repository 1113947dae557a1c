#pragma once
// Printing. What a window prints is a PrintSource: a plain value with the
// title, the columns, the rows as display texts and the lines under the
// table, built from the window's dataset and columns and holding no widget or
// dataset. The print and preview take nothing else, so a list, a document or
// a report prints through the same path, and a layout engine replaces the one
// function that lays a source out (PrintHtml). Everything prints on the
// printer chosen in 打印设置 (one printer for the run).

#include <QColor>
#include <QDate>
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;
class QTextDocument;
class QWidget;

namespace sylvar::client {

class ClientDataSet;
struct GridColumn;

struct PrintColumn {
    QString caption;
    Qt::Alignment alignment = Qt::AlignLeft; // of the column's cells
    int width = 0;                           // on the screen, in pixels
    bool operator==(const PrintColumn&) const = default;
};

struct PrintSource {
    QString title;
    QDate date = QDate::currentDate(); // the printing date
    QFont font;                        // the family the user reads the rows in; printed at 9 points
    QStringList heading; // lines above the table (a document's header fields)
    QList<PrintColumn> columns;
    QList<QStringList> rows; // each row's display texts, one per column
    QList<QColor> rowColours; // a row's text colour as the grid draws it; invalid or missing: black
    QImage picture;           // a chart printed under the heading in place of the table
    QStringList totals;       // the lines under the table (a list's record count)
    bool operator==(const PrintSource&) const = default;
};

// A list as the user sees it: the columns shown (visible, width above 0) in
// their order with their captions, and every row of the dataset (all packets
// are fetched) as display texts, with the record count under them. A closed
// or missing dataset gives the columns without rows or count.
// A row colour hook (a grid's RowColour) gives each row's text colour.
PrintSource ListPrintSource(const QString& title, ClientDataSet* dataSet, const QList<GridColumn>& columns,
                            const std::function<QColor(int row)>& rowColour = {});

// The layout of a source: a centred title, the printing date at the right, a
// bordered table whose columns take the widths their contents need, and the
// lines under it. A source with a picture and no columns shows the picture
// (the resource PrintPictureUrl of the document) in place of the table.
QString PrintHtml(const PrintSource& source);
inline constexpr const char* PrintPictureUrl = "sylvar-print://picture";
// The source laid out as a document, in its font.
void FillPrintDocument(QTextDocument& document, const PrintSource& source);

QPrinter& SharedPrinter();
// Shows the print preview, or the print dialog and then prints.
void Print(const PrintSource& source, bool preview, QWidget* parent);
// The printer set-up dialog on the shared printer.
void PrinterSetup(QWidget* parent);

} // namespace sylvar::client
