#pragma once
// Payments to suppliers and receipts of money from customers: a settlement
// puts its money on the partner's open goods documents, one line each, and
// what it does not put on them goes to the partner's advance (or, with
// 使用结余款, the advance pays too). The window builds its own lines: the user
// types only how much goes on each document, or lets the window allocate.

#include "client/documents/trade.h"

class QFrame;

namespace sylvar::client {

class TfrmSettlementDoc : public TfrmTradeDoc {
    Q_OBJECT
public:
    TfrmSettlementDoc(const TradeDesc& desc, QWidget* parent = nullptr, DocumentSources sources = {});

    // Beside the header: the advance used, the money available, what is left after allocating.
    QLineEdit* edBalance;
    QLineEdit* edAvailable;
    QLineEdit* edRemainder;
    // Under the lines: the documents' amounts, settled before, open, and allocated now.
    QLineEdit* edAmounts;
    QLineEdit* edSettled;
    QLineEdit* edOpen;
    QLineEdit* edAllocated;
    QFrame* pnlTs; // the explanation of the figures

    QAction* aCKGJD = nullptr; // the goods document of the current line
    QAction* aZdfk = nullptr;  // allocate over all lines, oldest first
    QAction* aZdfkB = nullptr; // allocate to the current line, or take its allocation back
    QAction* aTs = nullptr;    // 说明...

    // Payable (应付款, 应收款): the money settles documents; otherwise it is all advance.
    bool SettlesDocuments() const;
    // The advance counted in (JEA while 使用结余款 is ticked), the money
    // available (JE + that), the total allocated and what is left.
    double Balance() const;
    double Available() const;
    double Allocated() const { return allocated_; }
    double Remainder() const;

    // Replaces the lines with the documents the partner's settlement may
    // settle: a saved settlement's own allocations when it still names this
    // partner, else every open document; no lines for an advance.
    void BuildLines();
    void AllocateAll();
    void AllocateCurrent();

    void IniRecord() override;
    void ZbOnNewRecord(ClientDataSet& dataSet) override;
    void sZbDataChange(Field* field) override;
    void ZbBeforePost(ClientDataSet& dataSet) override;
    void MxBeforeInsert(ClientDataSet& dataSet) override;
    void MxBeforeDelete(ClientDataSet& dataSet) override;
    void TotalField(QChar kind, Field* field) override;
    bool aSaveExecute() override;
    void RefreshFieldStates() override;

protected:
    void PartnerFound(const TradePartner& partner) override;
    QList<QAction*> EditingCommands() const override { return {aZdfk, aZdfkB}; }

private:
    // The five checks of a save, in their order; false stops it.
    bool checkSave();
    void recount();
    void allocationsChanged();
    void showFigures();
    void showExplanation();
    void allocate(double amount);

    const SettlementTexts& texts_;
    bool building_ = false;
    double allocated_ = 0;
};

class TfrmCgfk : public TfrmSettlementDoc {
    Q_OBJECT
public:
    explicit TfrmCgfk(QWidget* parent = nullptr, DocumentSources sources = {})
        : TfrmSettlementDoc(TradeDescOf(QStringLiteral("CGFKZB")), parent, sources) {}
};

class TfrmXssk : public TfrmSettlementDoc {
    Q_OBJECT
public:
    explicit TfrmXssk(QWidget* parent = nullptr, DocumentSources sources = {})
        : TfrmSettlementDoc(TradeDescOf(QStringLiteral("XSSKZB")), parent, sources) {}
};

class TfrmXsskzb : public TfrmTradeList {
    Q_OBJECT
public:
    explicit TfrmXsskzb(QWidget* parent = nullptr) : TfrmTradeList(TradeDescOf(QStringLiteral("XSSKZB")), parent) {}
};

class TfrmCgfkzb : public TfrmTradeList {
    Q_OBJECT
public:
    explicit TfrmCgfkzb(QWidget* parent = nullptr) : TfrmTradeList(TradeDescOf(QStringLiteral("CGFKZB")), parent) {}
};

} // namespace sylvar::client
