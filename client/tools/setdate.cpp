/*
 * A modal date picker for a dataset field, built from a calendar, three default-kind radio buttons
 * and 确认. A 1x1 line edit hidden behind the calendar holds the keyboard focus, and eventFilter
 * turns arrow, Page, Enter and Escape keys on it, or on the calendar's day view, into MoveDate,
 * btnOkClick or reject. Prepare must run before the window is shown: it sets the target field, the
 * field's date or today, and the radio button matching the user's stored default. btnOkClick saves
 * the chosen default kind first and only then writes the selected date into the field and accepts.
 */
#include "client/tools/setdate.h"

#include "client/data/app_state.h"
#include "client/data/app_tables.h"
#include "client/data/dataset.h"
#include "client/forms/fieldtools.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sylvar::client {

TfrmSetDate::TfrmSetDate(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSetDate"));
    setWindowTitle(QStringLiteral("日期选择"));
    QFont big = font();
    big.setPixelSize(19);
    setFont(big);

    // Created first, so that the calendar covers it.
    edtFocus = new QLineEdit(this);
    edtFocus->setObjectName(QStringLiteral("edtFocus"));
    // The box sits 1x1 inside the area the calendar covers, so it can take the focus without being
    // seen.
    edtFocus->setGeometry(8, 8, 1, 1);
    // Keys typed into the hidden box reach eventFilter before the box itself sees them.
    edtFocus->installEventFilter(this);

    MonthCalendar1 = new QCalendarWidget(this);
    MonthCalendar1->setObjectName(QStringLiteral("MonthCalendar1"));
    // The Chinese locale gives the calendar its month and day names.
    MonthCalendar1->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    MonthCalendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    MonthCalendar1->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    // A click on a day leaves the focus behind the calendar; should the day
    // grid get it all the same (Tab), its keys are the window's too.
    if (auto* days = MonthCalendar1->findChild<QAbstractItemView*>()) {
        days->setFocusPolicy(Qt::TabFocus);
        // Keys on the day grid go through the same filter as the hidden box, so both respond the
        // same way.
        days->installEventFilter(this);
    }

    RadioButton1 = new QRadioButton(QStringLiteral("当天"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("上次的输入"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3 = new QRadioButton(QStringLiteral("无"), this);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    btnOk = new QPushButton(QStringLiteral("确认"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    for (QWidget* w : {static_cast<QWidget*>(RadioButton1), static_cast<QWidget*>(RadioButton2),
                       static_cast<QWidget*>(RadioButton3), static_cast<QWidget*>(btnOk)})
        w->setFocusPolicy(Qt::TabFocus); // a click keeps the keys with the calendar

    auto* strip = new QHBoxLayout;
    strip->addWidget(new QLabel(QStringLiteral("默认值："), this));
    strip->addWidget(RadioButton1);
    strip->addWidget(RadioButton2);
    strip->addWidget(RadioButton3);
    strip->addStretch();
    strip->addWidget(btnOk);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 6);
    layout->setSpacing(6);
    layout->addWidget(MonthCalendar1);
    layout->addLayout(strip);
    // The window keeps the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The calendar is raised so that it is drawn over the hidden box created before it.
    MonthCalendar1->raise();

    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    // A double click on a day (the calendar's activation) confirms it.
    connect(MonthCalendar1, &QCalendarWidget::activated, this, [this] { btnOkClick(); });
}

bool TfrmSetDate::Execute(ClientDataSet& dataSet, const QString& fieldName, const QRect& box) {
    // A field that takes no input opens no window, and the caller gets false.
    if (!FieldTakesInput(dataSet, fieldName))
        return false;
    Prepare(dataSet, fieldName);
    adjustSize();
    PlaceToolWindow(this, box);
    return exec() == QDialog::Accepted;
}

void TfrmSetDate::Prepare(ClientDataSet& dataSet, const QString& fieldName) {
    dataSet_ = &dataSet;
    fieldName_ = fieldName;
    const Field& field = dataSet.FieldByName(fieldName);
    // An empty field gives an invalid date, which the next line replaces with today.
    const QDate initial = field.IsNull() ? QDate() : field.AsDate();
    MonthCalendar1->setSelectedDate(initial.isValid() ? initial : QDate::currentDate());
    // The stored default is looked up per user, dataset name and field, and exactly one radio
    // button is checked to match it.
    switch (ReadDateDefaultKind(CurrentUser.ID, dataSet.Name(), fieldName)) {
    case DateDefaultKind::Today:
        RadioButton1->setChecked(true);
        break;
    case DateDefaultKind::LastEntered:
        RadioButton2->setChecked(true);
        break;
    case DateDefaultKind::None:
        RadioButton3->setChecked(true);
        break;
    }
    edtFocus->setFocus();
}

void TfrmSetDate::MoveDate(int days) {
    // The move starts from the calendar's selected date, so repeated keys add up: Right three
    // times moves three days.
    MonthCalendar1->setSelectedDate(MonthCalendar1->selectedDate().addDays(days));
}

void TfrmSetDate::btnOkClick() {
    // Nothing happens until Prepare has set a target dataset.
    if (!dataSet_)
        return;
    const DateDefaultKind kind = RadioButton1->isChecked()   ? DateDefaultKind::Today
                                 : RadioButton2->isChecked() ? DateDefaultKind::LastEntered
                                                             : DateDefaultKind::None;
    // The default kind is saved before the field is written; if saving raises, the field stays
    // untouched and the window stays open.
    SaveDateDefaultKind(CurrentUser.ID, dataSet_->Name(), fieldName_, kind);
    // The field is checked again before writing; if it no longer takes input, only the default
    // kind is saved.
    if (FieldTakesInput(*dataSet_, fieldName_)) {
        dataSet_->Edit(); // a row being inserted stays in insert
        dataSet_->FieldByName(fieldName_).SetValue(MonthCalendar1->selectedDate());
    }
    accept();
}

bool TfrmSetDate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Left:
        MoveDate(-1);
        return true;
    case Qt::Key_Right:
        MoveDate(1);
        return true;
    case Qt::Key_Up:
        // Up and Down move a whole week, one row of the calendar.
        MoveDate(-7);
        return true;
    case Qt::Key_Down:
        MoveDate(7);
        return true;
    // Thirty days, not a month: the calendar's own Page keys turn months.
    case Qt::Key_PageUp:
        MoveDate(-30);
        return true;
    case Qt::Key_PageDown:
        MoveDate(30);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        btnOkClick();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Tab and Backtab keep their usual focus movement between the window's controls.
        return QDialog::eventFilter(watched, event);
    default:
        // Nothing typed lands in the hidden box.
        return watched == edtFocus || QDialog::eventFilter(watched, event);
    }
}

void TfrmSetDate::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus goes back to the hidden box every time the window shows, so the keys work from the
    // start.
    edtFocus->setFocus();
}

} // namespace sylvar::client
