/*
 * Adds a date-range filter to the document lists: a check box and two date pickers whose range
 * goes into the list's query each time the dataset opens. When the window shows, the range comes
 * from the user's stored default for this window. Ticking the box, pressing Enter in a picker,
 * leaving a picker or closing its calendar all re-read the list and return focus to the grid.
 * While a picker has focus, the window gives up its Enter action so that Enter confirms the date.
 * The returning_ flag stops focus moves made by the code itself from starting another reload.
 */
#include "client/documents/comdcrq.h"

#include "client/data/app_state.h"
#include "client/data/date_ranges.h"
#include "client/data/document_lists.h"
#include "client/tools/dbgrid.h"
#include "client/tools/defdate.h"
#include "client/tools/folders.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>

namespace sylvar::client {

namespace {

// Each picker starts at today with a calendar popup; ApplyDefaultRange later replaces both dates.
QDateEdit* datePicker(const char* name, QWidget* parent) {
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(QString::fromLatin1(name));
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    picker->setCalendarPopup(true);
    picker->setDate(QDate::currentDate());
    return picker;
}

} // namespace

TfrmComDcrq::TfrmComDcrq(QWidget* parent) : TfrmComDczl(parent) {
    setObjectName(QStringLiteral("frmComDcrq"));

    chkDate = new QCheckBox(QStringLiteral("日期:"), TopControls);
    chkDate->setObjectName(QStringLiteral("chkDate"));
    chkDate->setToolTip(QStringLiteral("是否按选定的日期查看资料 (F2)"));
    chkDate->setChecked(true);
    dtpFrom = datePicker("dtpFrom", TopControls);
    labTo = new QLabel(QStringLiteral("至"), TopControls);
    labTo->setObjectName(QStringLiteral("labTo"));
    dtpTo = datePicker("dtpTo", TopControls);
    // The controls join the existing horizontal layout of TopControls if it has one; otherwise a
    // margin-free one is made. The stretch holds them to the left.
    auto* row = qobject_cast<QHBoxLayout*>(TopControls->layout());
    if (!row) {
        row = new QHBoxLayout(TopControls);
        row->setContentsMargins(0, 0, 0, 0);
    }
    row->addWidget(chkDate);
    row->addWidget(dtpFrom);
    row->addWidget(labTo);
    row->addWidget(dtpTo);
    row->addStretch(1);
    // Both the pickers and their calendar popup windows are filtered, so this window sees focus
    // changes, Enter presses and the popup being hidden.
    for (QDateEdit* picker : {dtpFrom, dtpTo}) {
        picker->installEventFilter(this);
        // Closing the calendar confirms the date, once the popup has gone.
        if (QCalendarWidget* calendar = picker->calendarWidget())
            calendar->window()->installEventFilter(this);
    }
    connect(chkDate, &QCheckBox::clicked, this, [this] { chkDateClick(); });

    aViewMode = new QAction(QStringLiteral("按日期查看(&C)"), this);
    aViewMode->setObjectName(QStringLiteral("aViewMode"));
    aViewMode->setShortcut(QKeySequence(Qt::Key_F2));
    aSetViewMode = new QAction(QStringLiteral("日期设置(&S)"), this);
    aSetViewMode->setObjectName(QStringLiteral("aSetViewMode"));
    aSetViewMode->setShortcut(QKeySequence(Qt::Key_F4));
    aDefDate = new QAction(QStringLiteral("默认日期范围"), this);
    aDefDate->setObjectName(QStringLiteral("aDefDate"));
    SetUnrestricted(aDefDate); // the user's own setting, as a column layout is
    mnuEdit->addSeparator();
    pmnMain->addSeparator();
    // WidgetWithChildrenShortcut limits F2 and F4 to times when the focus is inside this window.
    // Each action also appears in both menus.
    for (QAction* a : {aViewMode, aSetViewMode, aDefDate}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        mnuEdit->addAction(a);
        pmnMain->addAction(a);
    }
    // F2 clicks the box rather than just setting it, so clicked fires and chkDateClick reloads the
    // list.
    connect(aViewMode, &QAction::triggered, chkDate, &QCheckBox::click);
    connect(aSetViewMode, &QAction::triggered, this, [this] { aSetViewModeExecute(); });
    connect(aDefDate, &QAction::triggered, this, [this] { aDefDateExecute(); });
}

QString TfrmComDcrq::MasterQuery() const {
    // Empty by default, which makes ListQuery empty and leaves the provider's own command in
    // place.
    return {};
}

QString TfrmComDcrq::DateColumn() const {
    return DocumentDateColumn();
}

QString TfrmComDcrq::ListOrder() const {
    return DocumentListOrder();
}

QString TfrmComDcrq::ListQuery() const {
    const QString master = MasterQuery();
    if (master.isEmpty())
        return {}; // the provider's own command
    std::optional<ListDates> dates;
    if (chkDate->isChecked())
        dates = ListDates{dtpFrom->date(), dtpTo->date()};
    return DocumentListQuery(master, DateColumn(), dates, ListOrder());
}

void TfrmComDcrq::ApplyDefaultRange() {
    const QDate today = QDate::currentDate();
    // Today is used both when reading the stored setting and when turning it into concrete from
    // and to dates.
    const ListDateRange range =
        DefaultListDateRange(ReadDateRangeSetting(ProgramFolder(), CurrentUser.ID, objectName(), today), today);
    dtpFrom->setDate(range.from);
    dtpTo->setDate(range.to);
    chkDate->setChecked(range.filtered);
    // The pickers are enabled only while the range filters, the same rule chkDateClick applies.
    dtpFrom->setEnabled(range.filtered);
    dtpTo->setEnabled(range.filtered);
}

void TfrmComDcrq::FormShow() {
    // The window's name is known only now: the range comes from its setting.
    ApplyDefaultRange();
    TfrmComDczl::FormShow();
}

void TfrmComDcrq::OpenDataSet() {
    // The command is rebuilt on every open, so the current box and dates always apply. With no
    // main dataset, only the base runs.
    if (MainDataSet)
        MainDataSet->CommandText = ListQuery();
    TfrmComDczl::OpenDataSet();
}

void TfrmComDcrq::chkDateClick() {
    const bool on = chkDate->isChecked();
    // Whether a picker held Enter is read before the pickers are disabled, because disabling a
    // focused picker moves the focus and fires its FocusOut.
    const bool inPicker = enterTaken_;
    returning_ = true; // a picker losing the focus as it is disabled was not left by the user
    dtpFrom->setEnabled(on);
    dtpTo->setEnabled(on);
    returning_ = false;
    // When the box is cleared while a picker had focus, Enter goes back to the window and the
    // focus to the grid, since that picker is now disabled.
    if (inPicker && !on) {
        takeEnter(false);
        DBGrid1->setFocus();
    }
    OpenDataSet();
}

void TfrmComDcrq::aSetViewModeExecute() {
    // F4 does nothing while the range is off. Otherwise it moves the focus to the from picker, or
    // to the to picker when the from picker already has it.
    if (!chkDate->isChecked() || !dtpFrom->isEnabled())
        return;
    if (dtpFrom->hasFocus())
        dtpTo->setFocus(Qt::ShortcutFocusReason);
    else
        dtpFrom->setFocus(Qt::ShortcutFocusReason);
}

// Exists only so the modal run can be replaced; here it returns the result of exec.
int TfrmComDcrq::ExecDefDate(QDialog& window) {
    return window.exec();
}

void TfrmComDcrq::aDefDateExecute() {
    TfrmDefDate window(objectName(), this);
    if (ExecDefDate(window) != QDialog::Accepted)
        return;
    // The new default is applied and the list re-read only when the window was accepted.
    ApplyDefaultRange();
    OpenDataSet();
}

void TfrmComDcrq::DateChosen() {
    // A picker also loses the focus when the window closes: nothing to read then.
    if (returning_ || !isVisible() || !MainDataSet || !MainDataSet->Active())
        return;
    // Set during the reload so the focus moves it causes do not call back in. If an exception
    // escapes, the flag is cleared before rethrowing so later choices are not ignored.
    returning_ = true;
    takeEnter(false);
    try {
        OpenDataSet();
    } catch (...) {
        returning_ = false;
        throw;
    }
    DBGrid1->setFocus();
    returning_ = false;
}

// Enter is reassigned only on a real change; AssignEnterKey then asks EnterOwner.
void TfrmComDcrq::takeEnter(bool taken) {
    if (enterTaken_ == taken)
        return;
    enterTaken_ = taken;
    AssignEnterKey();
}

QAction* TfrmComDcrq::EnterOwner() const {
    // While a picker has focus no action owns Enter, so the key reaches the picker's event filter.
    return enterTaken_ ? nullptr : TfrmComDczl::EnterOwner();
}

bool TfrmComDcrq::isPicker(const QObject* object) const {
    // Walks up the parent chain, so a widget inside a picker counts as that picker.
    for (; object; object = object->parent()) {
        if (object == dtpFrom || object == dtpTo)
            return true;
    }
    return false;
}

bool TfrmComDcrq::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dtpFrom || watched == dtpTo) {
        switch (event->type()) {
        case QEvent::FocusIn:
            takeEnter(true);
            break;
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Opening the calendar, another window or the other picker is not leaving.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
                !isPicker(QApplication::focusWidget()))
                DateChosen();
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Return or Enter in a picker confirms the date and is consumed, so no other handler
            // sees it.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                DateChosen();
                return true;
            }
            break;
        }
        default:
            break;
        }
    } else if (event->type() == QEvent::Hide) {
        for (QDateEdit* picker : {dtpFrom, dtpTo}) {
            QCalendarWidget* calendar = picker->calendarWidget();
            if (calendar && watched == calendar->window())
                QTimer::singleShot(0, this, [this] { DateChosen(); });
        }
    }
    // Apart from the Enter key above, every event continues to the base filter.
    return TfrmComDczl::eventFilter(watched, event);
}

} // namespace sylvar::client
