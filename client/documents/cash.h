#pragma once
// Expenses (费用开支) and other income (其它收入): documents whose lines are
// amounts by income or expense category. The two are twins; CashDesc names
// what differs (tables, prefix, captions, the kind of category).

#include "client/documents/comdj.h"

class QComboBox;

namespace sylvar::client {

struct CashDesc {
    const char* name;       // frmFykz
    const char* caption;    // 费用开支
    const char* header;     // Fykzzb: the data module's header dataset
    const char* lines;      // Fykz
    const char* lineTable;  // FYKZ
    const char* prefix;     // KZ
    const char* methodCaption;  // 付款方式:
    const char* accountCaption; // 付款来源:
    bool income;
};

const CashDesc& ExpenseDesc();
const CashDesc& IncomeDesc();

class TfrmCashDoc : public TfrmComDj {
    Q_OBJECT
public:
    TfrmCashDoc(const CashDesc& desc, QWidget* parent = nullptr);

    QLineEdit* edRQ;
    QComboBox* cbJSR;
    QComboBox* cbSFKFS;
    QComboBox* cbZH;
    const CashDesc& Desc() const { return desc_; }

    void FormShow() override;
    void IniRecord() override;
    void ZbOnNewRecord(ClientDataSet& dataSet) override;
    void sZbDataChange(Field* field) override;
    void sMxDataChange(Field* field) override;
    void TotalField(QChar kind, Field* field) override;
    void DBGrid1EditButtonClick() override;

    // The category picker of the document's kind; true when a category was chosen.
    virtual bool PickCategory(const QString& typed);

private:
    const CashDesc& desc_;
    bool filling_ = false;
};

class TfrmFykz : public TfrmCashDoc {
    Q_OBJECT
public:
    explicit TfrmFykz(QWidget* parent = nullptr) : TfrmCashDoc(ExpenseDesc(), parent) {}
};

class TfrmQtsr : public TfrmCashDoc {
    Q_OBJECT
public:
    explicit TfrmQtsr(QWidget* parent = nullptr) : TfrmCashDoc(IncomeDesc(), parent) {}
};

} // namespace sylvar::client
