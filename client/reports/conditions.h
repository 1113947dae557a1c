#pragma once
// The condition windows of the reports: the modal dialogs in which a report's
// menu command asks its period and subject before the report opens. The menu
// names the dialog ("KhRqd"), the main window sets its caption to the menu's
// and opens the report only when it is accepted; on 确定 the window writes
// what it asked into LastConditions(), which the report window then reads.
//
// One window serves every kind, laid out from a row per kind: the subject
// (a code with its lookup, or a name from a list) above the period (or the
// year, the ageing cut-off and bounds, the days ahead). What each kind gives
// in Conditions:
//   Rqdsz                start, end
//   KhRqd, GysRqd,       start, end, subjectId (the customer's, supplier's,
//   HpRqd, SzlbRqd       goods' or category's ID), subjectName (its name)
//   CkHpRqd              start, end, warehouse (0: 全部仓库), subjectId and
//                        subjectName of the goods
//   YwyRqd, DqRqd,       start, end, subjectName: the salesman's, region's or
//   HplbRqd              category's name; "其他" gives the empty salesman
//                        name, the sales entered without one
//   CkRqd                start, end, warehouse (0: 全部仓库)
//   Ndsz                 year
//   ZlfxSz               date (the cut-off), buckets (the seven bounds)
//   ZlfxKhSz, ZlfxGysSz  date, buckets, subjectId and subjectName of the
//                        customer or supplier
//   JdqSz                days, date (today)
//
// The ageing bounds are kept per ledger beside the program, in
// System/ZLFXSZ_YSK.ini (receivables) or System/ZLFXSZ_YFK.ini (payables),
// section "TS", keys TS1 to TS7; each ageing window shows its ledger's on
// show and writes them back on 确定.
// Everything a window does not ask is left at its default.

#include "client/reports/definitions.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sylvar::client::reports {

struct ConditionWindowDesc;

class TfrmReportConditions : public QDialog {
    Q_OBJECT
public:
    // The window of a kind other than ConditionKind::None.
    explicit TfrmReportConditions(ConditionKind kind, QWidget* parent = nullptr);

    ConditionKind Kind() const;

    // ---- Elements (null where the kind has none)
    QDateEdit* dtpRqa = nullptr;    // the start; the ageing cut-off; in TfrmNdsz the date whose year counts
    QDateEdit* dtpRqb = nullptr;    // the end
    QLineEdit* Edit1 = nullptr;     // the subject's code
    QPushButton* btnHelp = nullptr; // "…": the lookup on the code
    QLineEdit* Edit2 = nullptr;     // the name of the code's row, shown only
    QLineEdit* Edit3 = nullptr;     // the goods' unit, shown only
    QComboBox* ComboBox1 = nullptr; // the list: salesmen, regions, categories, warehouses
    // The ageing windows' day boxes TS1…TS7 (each bucket's upper bound) and
    // the titles BT1…BT8 of the buckets they make; TfrmJdqSz has TS1 alone,
    // the days ahead.
    QList<QLineEdit*> TS;
    QList<QLineEdit*> BT;
    QGroupBox* GroupBox1 = nullptr; // 帐龄分组
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnInit = nullptr; // 初始化: the default bounds

    // The ID of the code last looked up; 0 when unknown.
    qint64 SubjectId() const { return subjectId_; }

    // Looks the typed code up in its table: found, shows its name (and unit)
    // and keeps its ID; otherwise the ID is 0 and the name cleared. True when found.
    bool LookUpCode();
    // The lookup window on the typed code; the code chosen there is taken and looked up.
    void PickCode();
    // 确定: refuses an unknown subject, a start after the end, an empty or
    // out-of-order day box or no days ahead (the focus goes to the box to
    // correct and the window stays open); otherwise writes the ageing bounds
    // to their file, writes LastConditions() and accepts.
    void btnOkClick();

    // The ageing bounds' file: the supplier's window and the payables' menu
    // command (the dialog's "menuItem" property) keep the payables' bounds,
    // every other ageing window the receivables'.
    QString AgeingSettingsFile() const;
    // 初始化: the default bounds in the boxes and their titles; the file
    // keeps its own until 确定.
    void btnInitClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildSubject(QGridLayout* grid, int& row);
    void buildAgeing(QGridLayout* grid, int& row);
    void buildDaysAhead(QGridLayout* grid, int& row);
    void fillList();
    void replaceEmployeeCode();
    bool refuse(QWidget* box, const char* text);
    bool leavesForAControl(QEvent* event) const;
    void leaveDayBox(QLineEdit* box);
    const char* dayBoxFault(qsizetype i) const;
    void loadBounds();
    void showTitles();
    QList<int> bounds() const;

    const ConditionWindowDesc& desc_;
    qint64 subjectId_ = 0;
    // A day box refused on leaving, until the focus is back in it.
    QLineEdit* returning_ = nullptr;
};

class TfrmRqdsz : public TfrmReportConditions {
    Q_OBJECT
public:
    explicit TfrmRqdsz(QWidget* parent = nullptr) : TfrmReportConditions(ConditionKind::DateRange, parent) {}
};

class TfrmKhRqd : public TfrmReportConditions {
    Q_OBJECT
public:
    explicit TfrmKhRqd(QWidget* parent = nullptr) : TfrmReportConditions(ConditionKind::Customer, parent) {}
};

class TfrmGysRqd : public TfrmReportConditions {
    Q_OBJECT
public:
    explicit TfrmGysRqd(QWidget* parent = nullptr) : TfrmReportConditions(ConditionKind::Supplier, parent) {}
};

class TfrmHpRqd : public TfrmReportConditions {
    Q_OBJECT
public:
    explicit TfrmHpRqd(QWidget* parent = nullptr) : TfrmReportConditions(ConditionKind::Goods, parent) {}
};

class TfrmSzlbRqd : public TfrmReportConditions {
    Q_OBJECT
public:
    explicit TfrmSzlbRqd(QWidget* parent = nullptr) : TfrmReportConditions(ConditionKind::Category, parent) {}
};

class TfrmCkHpRqd : public TfrmReportConditions {
    Q_OBJECT
public:
    explicit TfrmCkHpRqd(QWidget* parent = nullptr) : TfrmReportConditions(ConditionKind::WarehouseGoods, parent) {}
};

class TfrmYwyRqd : public TfrmReportConditions {
    Q_OBJECT
public:
    explicit TfrmYwyRqd(QWidget* parent = nullptr) : TfrmReportConditions(ConditionKind::Salesman, parent) {}
};

class TfrmDqRqd : public TfrmReportConditions {
    Q_OBJECT
public:
    explicit TfrmDqRqd(QWidget* parent = nullptr) : TfrmReportConditions(ConditionKind::Region, parent) {}
};

class TfrmHplbRqd : public TfrmReportConditions {
    Q_OBJECT
public:
    explicit TfrmHplbRqd(QWidget* parent = nullptr) : TfrmReportConditions(ConditionKind::GoodsCategory, parent) {}
};

class TfrmCkRqd : public TfrmReportConditions {
    Q_OBJECT
public:
    explicit TfrmCkRqd(QWidget* parent = nullptr) : TfrmReportConditions(ConditionKind::Warehouse, parent) {}
};

class TfrmNdsz : public TfrmReportConditions {
    Q_OBJECT
public:
    explicit TfrmNdsz(QWidget* parent = nullptr) : TfrmReportConditions(ConditionKind::Year, parent) {}
};

class TfrmZlfxSz : public TfrmReportConditions {
    Q_OBJECT
public:
    explicit TfrmZlfxSz(QWidget* parent = nullptr) : TfrmReportConditions(ConditionKind::Ageing, parent) {}
};

class TfrmZlfxKhSz : public TfrmReportConditions {
    Q_OBJECT
public:
    explicit TfrmZlfxKhSz(QWidget* parent = nullptr) : TfrmReportConditions(ConditionKind::CustomerAgeing, parent) {}
};

class TfrmZlfxGysSz : public TfrmReportConditions {
    Q_OBJECT
public:
    explicit TfrmZlfxGysSz(QWidget* parent = nullptr) : TfrmReportConditions(ConditionKind::SupplierAgeing, parent) {}
};

class TfrmJdqSz : public TfrmReportConditions {
    Q_OBJECT
public:
    explicit TfrmJdqSz(QWidget* parent = nullptr) : TfrmReportConditions(ConditionKind::DueDays, parent) {}
};

// The dialog name the menu gives a kind's window ("KhRqd"); empty for None.
QString ConditionDialogName(ConditionKind kind);

// Registers each condition window in the window catalogue under its dialog
// name: Rqdsz, KhRqd, GysRqd, HpRqd, SzlbRqd, CkHpRqd, YwyRqd, DqRqd,
// HplbRqd, CkRqd, Ndsz, ZlfxSz, ZlfxKhSz, ZlfxGysSz and JdqSz.
void RegisterReportConditionWindows();

} // namespace sylvar::client::reports
