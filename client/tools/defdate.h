#pragma once
// 默认日期范围设置: the date range a document list shows when it opens, per
// user and list window (client/data/date_ranges.h). The list rereads the
// setting and reruns its query after the dialog closes.

#include "client/data/date_ranges.h"

#include <QDialog>
#include <QSpinBox>

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;

namespace sylvar::client {

// The day count of 当日前 n 天: a count typed above the maximum is not
// refused while typing; leaving the box brings it back to the maximum.
class DayCountBox : public QSpinBox {
    Q_OBJECT
public:
    explicit DayCountBox(QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};

class TfrmDefDate : public QDialog {
    Q_OBJECT
public:
    // For the list window that is active (the one that opened the dialog).
    explicit TfrmDefDate(QWidget* parent = nullptr);
    // For the list window of that component name ("frmCgshzb").
    explicit TfrmDefDate(const QString& windowName, QWidget* parent = nullptr);

    const QString& WindowName() const { return windowName_; }
    // The choice, as the controls hold it now.
    DateRangeSetting Setting() const;

    // 确认: writes all four keys, whatever the choice, and closes.
    void btnOkClick();

    QRadioButton* Items[5]; // 当日, 当月, 当日前 … 天, 由 … 至 …, 所有
    DayCountBox* edtDay;
    QDateEdit* dtpDateA;
    QDateEdit* dtpDateB;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    void setEnabling();

    QString windowName_;
};

// The component name of the window the user works in: the active child of
// the main window's workspace, or else the active window itself.
QString ActiveWindowName();

} // namespace sylvar::client
