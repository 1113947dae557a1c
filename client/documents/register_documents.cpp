#include "client/documents/register_documents.h"

#include "client/data/document_lists.h"
#include "client/data/stock_documents.h"
#include "client/documents/cash.h"
#include "client/documents/dispatcher.h"
#include "client/documents/giveback.h"
#include "client/documents/stock.h"
#include "client/documents/trade.h"
#include "client/documents/transfer.h"
#include "client/forms/windows.h"
#include "store/documents.h"

#include <memory>

namespace sylvar::client {

namespace {

const store::DocumentKind& kindOf(const char* headerTable) {
    return *store::findDocumentKind(QString::fromLatin1(headerTable));
}

// The viewers of the report rows of the cash documents, the goods given back
// and the transfers; the stock documents register theirs with their windows.
void registerViewers() {
    const struct {
        const char* header;
        QDialog* (*make)(QWidget* parent, DocumentSources sources);
    } cash[] = {
        {"FYKZZB", [](QWidget* parent, DocumentSources sources) -> QDialog* { return new TfrmFykz(parent, sources); }},
        {"QTSRZB", [](QWidget* parent, DocumentSources sources) -> QDialog* { return new TfrmQtsr(parent, sources); }},
    };
    for (const auto& c : cash) {
        const store::DocumentKind& kind = kindOf(c.header);
        const QString table = kind.headerTable;
        RegisterDocumentViewer(DocumentViewer{
            .kinds = kind.captions,
            .headerDataSet = kind.headerDataSet(),
            .lineDataSet = kind.lineDataSet(),
            .headerQuery = [table](qint64 id) { return DocumentQuery(CashListQuery(table), id); },
            .window = [make = c.make](qint64, const DocumentSources& sources, QWidget* parent) {
                return make(parent, sources);
            },
            .message = kind.viewMessage,
        });
    }

    // 退还过程: over the other stock change's header, the records as lines.
    const store::DocumentKind* change = &kindOf("QTKCBDZB");
    RegisterDocumentViewer(DocumentViewer{
        .kinds = change->giveBack.captions,
        .headerDataSet = change->headerDataSet(),
        .lineDataSet = change->giveBack.provider.mid(1),
        .headerQuery = [change](qint64 id) { return DocumentQuery(StockListQuery(*change), id); },
        .window = [](qint64, const DocumentSources& sources, QWidget* parent) -> QDialog* {
            return new TfrmThgc(parent, sources);
        },
        .message = change->giveBack.viewMessage,
    });

    // A transfer's card reads its record itself: nothing to prepare, nothing to refuse but a transfer that is gone.
    RegisterDocumentViewer(DocumentViewer{
        .kinds = kindOf("YHCKQK").captions,
        .headerDataSet = {},
        .lineDataSet = {},
        .headerQuery = {},
        .window = [](qint64 id, const DocumentSources&, QWidget* parent) -> QDialog* {
            auto card = std::make_unique<TfrmYhckqkCk>(id, parent);
            return card->Found() ? card.release() : nullptr;
        },
        .message = {},
    });
}

} // namespace

void RegisterDocumentWindows() {
    RegisterWindow(QStringLiteral("frmYhckqk"), [](QWidget* parent) -> QWidget* { return new TfrmYhckqk(parent); });
    for (const CashDesc* desc : {&ExpenseDesc(), &IncomeDesc()})
        RegisterWindow(QString::fromLatin1(desc->listName),
                       [desc](QWidget* parent) -> QWidget* { return new TfrmCashList(*desc, parent); });
    // Document windows are opened by their lists; registered, the rights catalogue lists their actions.
    RegisterWindow(QStringLiteral("frmFykz"), [](QWidget* parent) -> QWidget* { return new TfrmFykz(parent); });
    RegisterWindow(QStringLiteral("frmQtsr"), [](QWidget* parent) -> QWidget* { return new TfrmQtsr(parent); });
    RegisterStockWindows();
    RegisterTradeWindows();
    RegisterWindow(QStringLiteral("frmThgc"), [](QWidget* parent) -> QWidget* { return new TfrmThgc(parent); });
    registerViewers();
}

} // namespace sylvar::client
