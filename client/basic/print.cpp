#include "client/basic/print.h"

#include "client/data/dataset.h"
#include "client/data/format.h"
#include "client/tools/dbgrid.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

#include <memory>

namespace sylvar::client {

PrintSource ListPrintSource(const QString& title, ClientDataSet* dataSet, const QList<GridColumn>& columns) {
    PrintSource source;
    source.title = title;
    const bool open = dataSet && dataSet->Active();
    QList<int> fields; // the field index of each printed column, -1 when the dataset has no such field
    for (const GridColumn& c : columns) {
        if (!c.Visible || c.Width <= 0)
            continue;
        const Field* f = open ? dataSet->FindField(c.FieldName) : nullptr;
        source.columns.append({c.Title, c.CellAlignment(f), c.Width});
        fields.append(f ? f->Index() : -1);
    }
    if (!open)
        return source;
    dataSet->FetchAll();
    for (int row = 0; row < dataSet->RecordCount(); ++row) {
        QStringList texts;
        for (const int field : fields)
            texts.append(field < 0 ? QString() : dataSet->DisplayTextAt(row, field));
        source.rows.append(texts);
    }
    source.totals.append(QStringLiteral("共 %1 条记录").arg(dataSet->RecordCount()));
    return source;
}

QString PrintHtml(const PrintSource& source) {
    auto align = [](Qt::Alignment a) {
        return a & Qt::AlignRight     ? QStringLiteral("right")
               : a & Qt::AlignHCenter ? QStringLiteral("center")
                                      : QStringLiteral("left");
    };
    QString html = QStringLiteral("<html><body>");
    html += QStringLiteral("<h2 align=\"center\">%1</h2>").arg(source.title.toHtmlEscaped());
    html += QStringLiteral("<p align=\"right\">打印日期: %1</p>").arg(DateText(source.date));
    for (const QString& line : source.heading)
        html += QStringLiteral("<p>%1</p>").arg(line.toHtmlEscaped());
    html += QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
                           "style=\"border-collapse: collapse;\"><thead><tr>");
    // The columns take the widths their contents need: fixed shares of the
    // screen widths left the table narrower than the page and wrapped short texts.
    for (const PrintColumn& c : source.columns)
        html += QStringLiteral("<th bgcolor=\"#e4e4e4\">%1</th>").arg(c.caption.toHtmlEscaped());
    html += QStringLiteral("</tr></thead>");
    for (const QStringList& row : source.rows) {
        html += QStringLiteral("<tr>");
        for (qsizetype i = 0; i < source.columns.size(); ++i) {
            html += QStringLiteral("<td align=\"%1\">%2</td>")
                        .arg(align(source.columns[i].alignment), row.value(i).toHtmlEscaped());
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
    font.setPointSizeF(9);
    document.setDefaultFont(font);
    document.setHtml(PrintHtml(source));
}

QPrinter& SharedPrinter() {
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
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&document](QPrinter* p) { document.print(p); });
        dialog.exec();
        return;
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    if (dialog.exec() == QDialog::Accepted)
        document.print(&printer);
}

void PrinterSetup(QWidget* parent) {
    QPageSetupDialog dialog(&SharedPrinter(), parent);
    dialog.setWindowTitle(QStringLiteral("打印设置"));
    dialog.exec();
}

} // namespace sylvar::client
