#include "client/documents/register_documents.h"

#include "client/documents/cash.h"
#include "client/documents/giveback.h"
#include "client/documents/stock.h"
#include "client/documents/trade.h"
#include "client/documents/transfer.h"
#include "client/forms/windows.h"

namespace sylvar::client {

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
}

} // namespace sylvar::client
