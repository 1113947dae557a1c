/*
 * A dialog that sets a window's default date range, saved per user and window under the program
 * folder. It offers five radio choices, a day-count box and two date boxes. The window is named
 * explicitly, or taken from the active window, where the active MDI subwindow's widget wins. The
 * constructor reads the stored setting and checks Items[int(kind)], so radio positions must follow
 * DateRangeKind's numbering. OK interprets any typed count, writes the setting, and closes only if
 * the write succeeds.
 */
#include "client/tools/defdate.h"

#include "client/data/app_state.h"
#include "client/data/format.h"
#include "client/data/messages.h"
#include "client/tools/folders.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sylvar::client {

namespace {

const QString kTitle = QStringLiteral("默认日期范围设置");

} // namespace

DayCountBox::DayCountBox(QWidget* parent) : QSpinBox(parent) {
    // The count starts at 1 within the allowed range. On leaving, an out-of-range entry is
    // corrected to the nearest allowed value.
    setRange(kMinRangeDays, kMaxRangeDays);
    setValue(1);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

QValidator::State DayCountBox::validate(QString& input, int& pos) const {
    const QValidator::State state = QSpinBox::validate(input, pos);
    // A number above the maximum becomes Intermediate rather than Invalid, so the keystroke is not
    // refused. If the maximum were 90, typing 999 is kept until fixup sets it to 90. Non-numbers
    // and counts below the minimum stay Invalid.
    if (state != QValidator::Invalid)
        return state;
    // A count above the maximum is typed to the end and corrected on leaving.
    bool number = false;
    const qlonglong typed = input.trimmed().toLongLong(&number);
    return number && typed > maximum() ? QValidator::Intermediate : state;
}

void DayCountBox::fixup(QString& input) const {
    bool number = false;
    const qlonglong typed = input.trimmed().toLongLong(&number);
    // Clamps an over-large count to the maximum. Anything else goes to the spin box's own
    // correction.
    if (number && typed > maximum())
        input = QString::number(maximum());
    else
        QSpinBox::fixup(input);
}

QString ActiveWindowName() {
    QWidget* active = QApplication::activeWindow();
    // With no active window, the name is empty.
    if (!active)
        return {};
    // In a main window with an MDI area, the active subwindow's content names the window.
    // Otherwise the top-level widget does.
    if (auto* workspace = active->findChild<QMdiArea*>()) {
        if (QMdiSubWindow* sub = workspace->activeSubWindow(); sub && sub->widget())
            return sub->widget()->objectName();
    }
    return active->objectName();
}

// The name is taken at construction, while the window that opened the dialog is still active.
TfrmDefDate::TfrmDefDate(QWidget* parent) : TfrmDefDate(ActiveWindowName(), parent) {}

TfrmDefDate::TfrmDefDate(const QString& windowName, QWidget* parent) : QDialog(parent), windowName_(windowName) {
    setObjectName(QStringLiteral("frmDefDate"));
    setWindowTitle(kTitle);

    auto* group = new QGroupBox(QStringLiteral("默认日期范围"), this);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    auto* choices = new QButtonGroup(this);
    // The controls of items 2 and 3 sit between the words of their items:
    // 当日前 [n] 天, 由 [date] 至 [date].
    const char* const captions[] = {"当日", "当月", "当日前", "由", "所有"};
    for (int i = 0; i < 5; ++i) {
        Items[i] = new QRadioButton(QString::fromUtf8(captions[i]), group);
        Items[i]->setObjectName(QStringLiteral("Item%1").arg(i));
        choices->addButton(Items[i], i);
    }
    edtDay = new DayCountBox(group);
    edtDay->setObjectName(QStringLiteral("edtDay"));
    const auto dateBox = [group](const QString& name) {
        auto* box = new QDateEdit(group);
        box->setObjectName(name);
        box->setDisplayFormat(kDateFormat);
        box->setCalendarPopup(true);
        return box;
    };
    dtpDateA = dateBox(QStringLiteral("dtpDateA"));
    dtpDateB = dateBox(QStringLiteral("dtpDateB"));

    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->addWidget(Items[0], 0, 0);
    grid->addWidget(Items[1], 1, 0);
    grid->addWidget(Items[2], 2, 0);
    grid->addWidget(edtDay, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("天"), group), 2, 2);
    grid->addWidget(Items[3], 3, 0);
    grid->addWidget(dtpDateA, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("至"), group), 3, 2);
    grid->addWidget(dtpDateB, 3, 3);
    grid->addWidget(Items[4], 4, 0);
    // The stretch in column 4 keeps the controls packed to the left.
    grid->setColumnStretch(4, 1);

    btnOk = new QPushButton(QStringLiteral("确认"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // Fixes the dialog at its layout's size.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Read before the signals are connected, so loading triggers no handlers. setEnabling is then
    // run once by hand.
    const DateRangeSetting setting = ReadDateRangeSetting(ProgramFolder(), CurrentUser.ID, windowName_);
    // The stored kind indexes Items directly, so it must be 0–4.
    Items[int(setting.kind)]->setChecked(true);
    edtDay->setValue(setting.days);
    dtpDateA->setDate(setting.from);
    dtpDateB->setDate(setting.to);
    setEnabling();

    // idToggled fires for the button turned off and the one turned on. Only the latter re-runs the
    // enabling.
    connect(choices, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            setEnabling();
    });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

DateRangeSetting TfrmDefDate::Setting() const {
    DateRangeSetting setting;
    // The checked button gives the kind. With none checked, DateRangeSetting's default kind stays.
    // The count and both dates are always taken, whatever the kind.
    for (int i = 0; i < 5; ++i) {
        if (Items[i]->isChecked())
            setting.kind = DateRangeKind(i);
    }
    setting.days = edtDay->value();
    setting.from = dtpDateA->date();
    setting.to = dtpDateB->date();
    return setting;
}

void TfrmDefDate::btnOkClick() {
    // Commits the text in the box, including the over-maximum fixup, before value() is read.
    edtDay->interpretText(); // a count still being typed
    QString error;
    if (!WriteDateRangeSetting(ProgramFolder(), CurrentUser.ID, windowName_, Setting(), &error)) {
        // On failure the error is shown and the dialog stays open.
        AppMessages().warning(kTitle, QStringLiteral("默认日期范围不能保存: ") + error);
        return;
    }
    accept();
}

void TfrmDefDate::setEnabling() {
    // The count box is enabled only for DaysBefore, and the dates only for Between.
    edtDay->setEnabled(Items[int(DateRangeKind::DaysBefore)]->isChecked());
    const bool between = Items[int(DateRangeKind::Between)]->isChecked();
    dtpDateA->setEnabled(between);
    dtpDateB->setEnabled(between);
}

} // namespace sylvar::client
