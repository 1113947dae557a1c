#pragma once
// TfrmComDcrq, the date range of the document lists: the box "日期:" and two
// date pickers narrow the list to the documents dated between them. The range
// a list opens with is the user's default for the window (默认日期范围,
// client/data/date_ranges.h); "所有" opens it with the box cleared.
//
// A concrete list gives its master query (MasterQuery); the date column and
// the order are those of a master query naming its header Z, and a list over
// the bare header table overrides DateColumn and ListOrder.

#include "client/documents/comdczl.h"

class QCheckBox;
class QDateEdit;

namespace sylvar::client {

class TfrmComDcrq : public TfrmComDczl {
    Q_OBJECT
public:
    explicit TfrmComDcrq(QWidget* parent = nullptr);

    QCheckBox* chkDate;  // 日期:
    QDateEdit* dtpFrom;
    QLabel* labTo;       // 至
    QDateEdit* dtpTo;
    QAction* aViewMode;    // 按日期查看(&C), F2: ticks or clears the box
    QAction* aSetViewMode; // 日期设置(&S), F4: to the pickers
    QAction* aDefDate;     // 默认日期范围

    // The list's own query of its headers, before the date range and the order.
    virtual QString MasterQuery() const;
    virtual QString DateColumn() const;
    virtual QString ListOrder() const;
    // What the list opens: the master query in the range (when the box is
    // ticked), in order.
    QString ListQuery() const;

    // Sets the box and pickers as the user's default range for this window says.
    void ApplyDefaultRange();
    // The pickers were left, closed or confirmed: the list is read again and
    // the user is back in it.
    void DateChosen();

    void OpenDataSet() override;
    void FormShow() override;
    virtual void chkDateClick();
    virtual void aSetViewModeExecute();
    virtual void aDefDateExecute();

protected:
    QAction* EnterOwner() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Shows the default-range window modally; tests may drive it instead.
    virtual int ExecDefDate(QDialog& window);

private:
    bool isPicker(const QObject* object) const;
    void takeEnter(bool taken);

    bool enterTaken_ = false; // a picker has the focus: Enter confirms its date
    bool returning_ = false;  // the focus is being moved on purpose
};

} // namespace sylvar::client
