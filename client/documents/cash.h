#pragma once
// Expenses (费用开支) and other income (其它收入): documents whose lines are
// amounts by income or expense category. The two are twins; CashDesc names
// what differs (tables, prefix, captions, the kind of category).

#include "client/documents/comdczb.h"
#include "client/documents/comdj.h"
#include "client/documents/dispatcher.h"

#include <functional>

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
    const char* listName;    // frmFykzzb
    const char* listCaption; // 费用开支总表
};

const CashDesc& ExpenseDesc();
const CashDesc& IncomeDesc();

class TfrmCashDoc : public TfrmComDj {
    Q_OBJECT
public:
    // sources: the data module's pair of the kind where not given.
    TfrmCashDoc(const CashDesc& desc, QWidget* parent = nullptr, DocumentSources sources = {});

    QComboBox* cbJSR;
    QComboBox* cbSFKFS;
    QComboBox* cbZH;
    const CashDesc& Desc() const { return desc_; }

    void IniRecord() override;
    void sMxDataChange(Field* field) override;
    void TotalField(QChar kind, Field* field) override;

    // The category picker of the document's kind; true when a category was chosen.
    virtual bool PickCategory(const QString& typed);

private:
    const CashDesc& desc_;
};


// The list of saved documents of one kind (费用开支总表, 其它收入总表), with
// the lines of the current one under it.
class TfrmCashList : public TfrmComDczb {
    Q_OBJECT
public:
    TfrmCashList(const CashDesc& desc, QWidget* parent = nullptr);

    QString MasterQuery() const override;
    QString DetailQuery(qint64 headerId) const override;
    TfrmComDj* CreateDocument() override;

private:
    const CashDesc& desc_;
};

class TfrmFykzzb : public TfrmCashList {
    Q_OBJECT
public:
    explicit TfrmFykzzb(QWidget* parent = nullptr) : TfrmCashList(ExpenseDesc(), parent) {}
};

class TfrmQtsrzb : public TfrmCashList {
    Q_OBJECT
public:
    explicit TfrmQtsrzb(QWidget* parent = nullptr) : TfrmCashList(IncomeDesc(), parent) {}
};

class TfrmFykz : public TfrmCashDoc {
    Q_OBJECT
public:
    explicit TfrmFykz(QWidget* parent = nullptr, DocumentSources sources = {})
        : TfrmCashDoc(ExpenseDesc(), parent, sources) {}
};

class TfrmQtsr : public TfrmCashDoc {
    Q_OBJECT
public:
    explicit TfrmQtsr(QWidget* parent = nullptr, DocumentSources sources = {})
        : TfrmCashDoc(IncomeDesc(), parent, sources) {}
};

} // namespace sylvar::client
