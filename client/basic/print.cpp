#include "client/basic/print.h"

#include "client/data/format.h"
#include "client/tools/dbgrid.h"

#include <QDate>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

#include <memory>

namespace sylvar::client {

QPrinter& SharedPrinter() {
    static std::unique_ptr<QPrinter> printer = [] {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setPageSize(QPageSize(QPageSize::A4));
        p->setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
        return p;
    }();
    return *printer;
}

void FillGridDocument(QTextDocument& document, TDBGrid* grid, const QString& title) {
    QList<const GridColumn*> columns;
    QList<Field*> fields;
    for (const GridColumn& c : grid->Columns()) {
        if (c.Visible && c.Width > 0) {
            columns.append(&c);
            fields.append(grid->FieldOf(c));
        }
    }
    auto align = [](Qt::Alignment a) {
        return a & Qt::AlignRight ? QStringLiteral("right") : a & Qt::AlignHCenter ? QStringLiteral("center")
                                                                                 : QStringLiteral("left");
    };
    QString html = QStringLiteral("<html><body>");
    html += QStringLiteral("<h2 align=\"center\">%1</h2>").arg(title.toHtmlEscaped());
    html += QStringLiteral("<p align=\"right\">打印日期: %1</p>").arg(DateText(QDate::currentDate()));
    html += QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
                           "style=\"border-collapse: collapse;\"><thead><tr>");
    // The columns take the widths their contents need: fixed shares of the
    // screen widths left the table narrower than the page and wrapped short texts.
    for (const GridColumn* c : columns)
        html += QStringLiteral("<th bgcolor=\"#e4e4e4\">%1</th>").arg(c->Title.toHtmlEscaped());
    html += QStringLiteral("</tr></thead>");
    ClientDataSet* ds = grid->DataSet();
    if (ds && ds->Active()) {
        ds->FetchAll();
        for (int row = 0; row < ds->RecordCount(); ++row) {
            html += QStringLiteral("<tr>");
            for (qsizetype i = 0; i < columns.size(); ++i) {
                const QString text = fields[i] ? ds->DisplayTextAt(row, fields[i]->Index()) : QString();
                html += QStringLiteral("<td align=\"%1\">%2</td>")
                            .arg(align(columns[i]->CellAlignment(fields[i])), text.toHtmlEscaped());
            }
            html += QStringLiteral("</tr>");
        }
        html += QStringLiteral("</table><p>共 %1 条记录</p>").arg(ds->RecordCount());
    } else {
        html += QStringLiteral("</table>");
    }
    html += QStringLiteral("</body></html>");
    document.setHtml(html);
}

void PrintGrid(TDBGrid* grid, const QString& title, bool preview, QWidget* parent) {
    QPrinter& printer = SharedPrinter();
    QTextDocument document;
    QFont font = grid->font();
    font.setPointSizeF(9);
    document.setDefaultFont(font);
    FillGridDocument(document, grid, title);
    if (preview) {
        QPrintPreviewDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("打印预览 - ") + title);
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
