/*
 * Builds a PrintSource from a dataset and grid columns, lays a source out as HTML and prints it on
 * one QPrinter kept for the whole run. The path is ListPrintSource or any other builder, then
 * FillPrintDocument, which sets the font and the picture resource before loading PrintHtml's
 * markup, then Print, which previews or prints that document on SharedPrinter. PrinterSetup edits
 * the same printer, so its page set-up applies to every later print.
 */
#include "client/basic/print.h"

#include "client/data/dataset.h"
#include "client/data/format.h"
#include "client/tools/dbgrid.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace sylvar::client {

namespace {
// The width of a printed picture, in the document's pixels: about the text width of an A4 page.
constexpr int kPictureWidth = 560;
} // namespace

PrintSource ListPrintSource(const QString& title, ClientDataSet* dataSet, const QList<GridColumn>& columns,
                            const std::function<QColor(int row)>& rowColour) {
    PrintSource source;
    source.title = title;
    const bool open = dataSet && dataSet->Active();
    // This list stays parallel to source.columns, so each row's texts line up with the header; a
    // column with no matching field prints empty cells.
    QList<int> fields; // the field index of each printed column, -1 when the dataset has no such field
    for (const GridColumn& c : columns) {
        // Hidden and zero-width columns are left out of both the header and the rows.
        if (!c.Visible || c.Width <= 0)
            continue;
        const Field* f = open ? dataSet->FindField(c.FieldName) : nullptr;
        source.columns.append({c.Title, c.CellAlignment(f), c.Width});
        fields.append(f ? f->Index() : -1);
    }
    if (!open)
        return source;
    // Fetching every packet first makes RecordCount and the printed rows cover the whole list, not
    // only the rows loaded so far.
    dataSet->FetchAll();
    for (int row = 0; row < dataSet->RecordCount(); ++row) {
        QStringList texts;
        for (const int field : fields)
            texts.append(field < 0 ? QString() : dataSet->DisplayTextAt(row, field));
        source.rows.append(texts);
        // Colours are added only when there is a hook, so rowColours is either empty or holds one
        // colour per row.
        if (rowColour)
            source.rowColours.append(rowColour(row));
    }
    // When no row has a valid colour, the list is emptied, so the source looks the same as one
    // built without a hook; on an empty list none_of is true and clearing does nothing.
    if (std::none_of(source.rowColours.cbegin(), source.rowColours.cend(), [](const QColor& c) { return c.isValid(); }))
        source.rowColours.clear();
    // For 37 rows this reads "共 37 条记录".
    source.totals.append(QStringLiteral("共 %1 条记录").arg(dataSet->RecordCount()));
    return source;
}

QString PrintHtml(const PrintSource& source) {
    auto align = [](Qt::Alignment a) {
        // Right wins over centre and anything else prints left, so AlignRight|AlignVCenter gives
        // "right".
        return a & Qt::AlignRight     ? QStringLiteral("right")
               : a & Qt::AlignHCenter ? QStringLiteral("center")
                                      : QStringLiteral("left");
    };
    QString html = QStringLiteral("<html><body>");
    html += QStringLiteral("<h2 align=\"center\">%1</h2>").arg(source.title.toHtmlEscaped());
    html += QStringLiteral("<p align=\"right\">打印日期: %1</p>").arg(DateText(source.date));
    for (const QString& line : source.heading)
        html += QStringLiteral("<p>%1</p>").arg(line.toHtmlEscaped());
    // A picture is laid out only when there are no columns; with columns it is ignored.
    if (source.columns.isEmpty() && !source.picture.isNull()) {
        // The picture fills the text width; its height follows.
        html += QStringLiteral("<p align=\"center\"><img src=\"%1\" width=\"%2\"></p>")
                    .arg(QLatin1String(PrintPictureUrl))
                    .arg(kPictureWidth);
        for (const QString& line : source.totals)
            html += QStringLiteral("<p>%1</p>").arg(line.toHtmlEscaped());
        return html + QStringLiteral("</body></html>");
    }
    html += QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
                           "style=\"border-collapse: collapse;\"><thead><tr>");
    // The columns take the widths their contents need: fixed shares of the
    // screen widths left the table narrower than the page and wrapped short texts.
    for (const PrintColumn& c : source.columns)
        html += QStringLiteral("<th bgcolor=\"#e4e4e4\">%1</th>").arg(c.caption.toHtmlEscaped());
    html += QStringLiteral("</tr></thead>");
    for (qsizetype r = 0; r < source.rows.size(); ++r) {
        const QStringList& row = source.rows[r];
        // value(r) gives an invalid colour past the end of the list, so rows without a colour
        // print black.
        const QColor colour = source.rowColours.value(r);
        html += QStringLiteral("<tr>");
        for (qsizetype i = 0; i < source.columns.size(); ++i) {
            // value(i) gives an empty string when a row has fewer texts than columns.
            QString text = row.value(i).toHtmlEscaped();
            if (colour.isValid())
                text = QStringLiteral("<font color=\"%1\">%2</font>").arg(colour.name(), text);
            html += QStringLiteral("<td align=\"%1\">%2</td>").arg(align(source.columns[i].alignment), text);
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    for (const QString& line : source.totals)
        html += QStringLiteral("<p>%1</p>").arg(line.toHtmlEscaped());
    html += QStringLiteral("</body></html>");
    return html;
}

void FillPrintDocument(QTextDocument& document, const PrintSource& source) {
    QFont font = source.font;
    // The family comes from the source, but the size is always 9 points.
    font.setPointSizeF(9);
    document.setDefaultFont(font);
    // The image is registered under PrintPictureUrl before the markup is loaded, so the img tag
    // resolves to the picture.
    if (!source.picture.isNull())
        document.addResource(QTextDocument::ImageResource, QUrl(QLatin1String(PrintPictureUrl)), source.picture);
    document.setHtml(PrintHtml(source));
}

QPrinter& SharedPrinter() {
    // Created once on first use with A4 and 12 mm margins; later changes from the dialogs stay on
    // this printer for the run.
    static std::unique_ptr<QPrinter> printer = [] {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setPageSize(QPageSize(QPageSize::A4));
        p->setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
        return p;
    }();
    return *printer;
}

void Print(const PrintSource& source, bool preview, QWidget* parent) {
    QPrinter& printer = SharedPrinter();
    QTextDocument document;
    FillPrintDocument(document, source);
    if (preview) {
        QPrintPreviewDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("打印预览 - ") + source.title);
        dialog.resize(900, 700);
        // The lambda holds the document by reference, which stays valid because exec() returns
        // before the document is destroyed.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&document](QPrinter* p) { document.print(p); });
        dialog.exec();
        return;
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    // Cancelling the print dialog prints nothing.
    if (dialog.exec() == QDialog::Accepted)
        document.print(&printer);
}

void PrinterSetup(QWidget* parent) {
    // Changes made here stay on the shared printer and apply to every later Print call.
    QPageSetupDialog dialog(&SharedPrinter(), parent);
    dialog.setWindowTitle(QStringLiteral("打印设置"));
    dialog.exec();
}

} // namespace sylvar::client
