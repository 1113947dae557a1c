#pragma once
// Customers (客户, KH) and suppliers (供应商, GYS): lists with a detail panel
// and a status choice, their dialogs, and the read-only customer card the
// sales documents open. The two differ in the region and credit limit, the
// captions of their balances and the documents that keep a row in use; the
// server turns the opening amount into the balance and an opening document,
// and the dialog brings that balance back into the list at once.

#include "client/basic/comedit.h"
#include "client/basic/comlbzl.h"
#include "client/basic/masterdata/mdcommon.h"

#include <QDialog>

class QComboBox;
class QLabel;

namespace sylvar::client::masterdata {

struct PartnerDesc {
    bool customer;
    const char* name;     // frmKh
    const char* caption;  // 客户资料
    const char* dataSet;  // Kh
    const char* table;    // KH
    const char* opening;  // 期初应收款
    const char* sample;   // the sample name of the code hint
    QString references;   // headers that keep a partner in use
    QString conditions;
};

const PartnerDesc& CustomerDesc();
const PartnerDesc& SupplierDesc();

class TfrmPartner : public TfrmComLbzl {
    Q_OBJECT
public:
    TfrmPartner(const PartnerDesc& desc, QWidget* parent = nullptr);

    StatusChoice* RadioGroup1;
    const PartnerDesc& Desc() const { return desc_; }

    void OpenDataSet() override;
    void LoadEditForm(const QString& editKind) override;
    void aDelExecute() override;

private:
    const PartnerDesc& desc_;
};

class TfrmKh : public TfrmPartner {
    Q_OBJECT
public:
    explicit TfrmKh(QWidget* parent = nullptr) : TfrmPartner(CustomerDesc(), parent) {}
};

class TfrmGys : public TfrmPartner {
    Q_OBJECT
public:
    explicit TfrmGys(QWidget* parent = nullptr) : TfrmPartner(SupplierDesc(), parent) {}
};

class TfrmPartnerEdit : public TfrmComEdit {
    Q_OBJECT
public:
    // source: the dataset it edits, the list's unless a lookup gives its own copy.
    TfrmPartnerEdit(const PartnerDesc& desc, QWidget* parent = nullptr, DataSource* source = nullptr);

    QComboBox* cbDq = nullptr; // customers only
    CodeHint* Hint;

    void FormShow() override;
    void dsBeforePost(ClientDataSet& dataSet) override;
    void sDataChange(DataSource& source, Field* field) override;
    void MyAfterApplyUpdates() override;

private:
    const PartnerDesc& desc_;
};

// 客户资料 card: the names, address and bank data of one customer.
class TfrmKhXx : public QDialog {
    Q_OBJECT
public:
    TfrmKhXx(qint64 customerId, QWidget* parent = nullptr);
    QLabel* Value(int index) const { return values_.value(index); }

private:
    QList<QLabel*> values_;
};

} // namespace sylvar::client::masterdata
