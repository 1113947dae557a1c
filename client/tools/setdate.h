#pragma once
// 日期选择: the date picker F4 (or Alt+Down) opens on a date field. It shows
// the field's date (today for an empty field), moves by the keys, and on
// 确认 stores the user's default for the field (AppDate, through
// client/data/app_tables.h) before it writes the date into the field. One
// window serves every caller; each showing starts afresh.

#include <QDate>
#include <QDialog>
#include <QRect>
#include <QString>

class QCalendarWidget;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace sylvar::client {

class ClientDataSet;

class TfrmSetDate : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetDate(QWidget* parent = nullptr);

    // Picks a date for the field: prepares the window, places it next to
    // `box` (the global rectangle of the control that shows the field) and
    // shows it modally. True when 确认 wrote the field; a field that takes no
    // input (read-only, calculated, a closed or read-only dataset) opens nothing.
    bool Execute(ClientDataSet& dataSet, const QString& fieldName, const QRect& box);
    // What Execute does before it shows the window: the target, the field's
    // date (today when empty), the user's stored default and the focus.
    void Prepare(ClientDataSet& dataSet, const QString& fieldName);

    // The date shown, moved by days.
    void MoveDate(int days);
    // 确认: stores the default choice, then the date into the field, and
    // closes. A refused AppDate statement raises before the field is touched,
    // and the window stays open.
    void btnOkClick();

    QCalendarWidget* MonthCalendar1;
    QRadioButton* RadioButton1; // 当天
    QRadioButton* RadioButton2; // 上次的输入
    QRadioButton* RadioButton3; // 无
    QPushButton* btnOk;
    // Holds the focus behind the calendar, so that the keys reach the window.
    QLineEdit* edtFocus;

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    ClientDataSet* dataSet_ = nullptr;
    QString fieldName_;
};

} // namespace sylvar::client
