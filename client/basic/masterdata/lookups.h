#pragma once
// The lookups of the master data that documents and dialogs open to pick a
// good, a customer, a supplier or an income and expense class. Each runs on
// its own copy of the master list (HpHelp, KhHelp, GysHelp, SrzclbHelp; the
// goods of one stock-change document on QtkcbdHpHelp), edits rows through the
// master data's own dialog and refuses a delete as its list does.

#include "client/basic/comhelp.h"
#include "client/basic/masterdata/kh.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;

namespace sylvar::client::masterdata {

// 选择货品: the goods in use, narrowed by name, category, kind and stock.
class TfrmHpHelp : public TfrmComHelp {
    Q_OBJECT
public:
    explicit TfrmHpHelp(QWidget* parent = nullptr);

    QGroupBox* RadioGroup1; // 数据类型: 全部, 存货, 非存货
    QButtonGroup* RadioButtons;
    QCheckBox* CheckBox1;   // 只显示有存量的货品
    QComboBox* ComboBox1;   // 类别
    QPushButton* BitBtn1;   // 添加到单据

    void OpenDataSet() override;
    QString GetFilter() override;
    void LoadEditForm(const QString& editKind) override;
    void btnDelClick() override;
    // Alt+Enter: a new line of the target with the good's code and quantity 1;
    // the window stays open for the next good.
    void AddToDocument();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// 选择客户 and 选择供应商: the partners in use, by short name, contact and phone.
class TfrmPartnerHelp : public TfrmComHelp {
    Q_OBJECT
public:
    TfrmPartnerHelp(const PartnerDesc& desc, QWidget* parent = nullptr);

    QLineEdit* Edit7; // 联系人
    QLineEdit* Edit3; // 电话

    void OpenDataSet() override;
    void LoadEditForm(const QString& editKind) override;
    void btnDelClick() override;

private:
    const PartnerDesc& desc_;
};

class TfrmKhHelp : public TfrmPartnerHelp {
    Q_OBJECT
public:
    explicit TfrmKhHelp(QWidget* parent = nullptr) : TfrmPartnerHelp(CustomerDesc(), parent) {}
};

class TfrmGysHelp : public TfrmPartnerHelp {
    Q_OBJECT
public:
    explicit TfrmGysHelp(QWidget* parent = nullptr) : TfrmPartnerHelp(SupplierDesc(), parent) {}
};

// 选择收支类别: income classes, expense classes or both, as the caller's
// caption says ("选择收支类别 - 收入类", "… - 支出类", or the plain one).
class TfrmSrzclbHelp : public TfrmComHelp {
    Q_OBJECT
public:
    explicit TfrmSrzclbHelp(QWidget* parent = nullptr);

    QLineEdit* Edit3; // 说明

    QString GetFilter() override;
    void LoadEditForm(const QString& editKind) override;
    void btnDelClick() override;
};

// 选择货品 of a stock-change document's return: its goods only (the caller
// opens QtkcbdHpHelp over StockChangeGoodsQuery). Browsing and choosing only.
class TfrmQtkcbdHpHelp : public TfrmComHelp {
    Q_OBJECT
public:
    explicit TfrmQtkcbdHpHelp(QWidget* parent = nullptr);
};

} // namespace sylvar::client::masterdata
