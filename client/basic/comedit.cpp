/*
 * A base dialog for editing one dataset row through a DataSource. The constructor builds the ID
 * field (DBEdit1), a four-button navigator and the 继续增加/确定/取消 buttons; concrete dialogs then add
 * fields with the AddDB* helpers, which bind each control and register it with FormRules. On first
 * show, FormShow places the window, sets up keys, opens the dataset, starts a new row in add mode
 * and swaps the dataset's handlers for this dialog's; done() and the destructor put them back. OK
 * posts and applies changes, 继续增加 saves and starts another row, Cancel or Esc discards. In modify
 * mode, navigation asks whether to save before it moves. TfrmComForm adds Esc-to-close and
 * F4/Alt+Down lookups on line edits for simpler forms.
 */
#include "client/basic/comedit.h"

#include "client/basic/mainlink.h"
#include "client/data/datamodule.h"
#include "client/data/messages.h"
#include "client/forms/enterkeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace sylvar::client {

namespace {

// Numeric fields match within 1e-9, so an integer 5 and a double 5.0, or values that differ only
// by rounding, do not count as a change; every other type needs QVariant equality.
bool sameValue(const Field& field, const QVariant& a, const QVariant& b) {
    if (field.IsNumeric())
        return std::abs(a.toDouble() - b.toDouble()) < 1e-9;
    return a == b;
}

// True while a row is open for change (Edit or Insert state), meaning Post or Cancel is still
// needed.
bool isEditing(const ClientDataSet& ds) {
    return ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert;
}

} // namespace

TfrmComEdit::TfrmComEdit(DataSource* source, const QString& firstField, QWidget* parent)
    : QDialog(parent), source_(source), rules_(new FormRules(source, this)) {
    setObjectName(QStringLiteral("frmComEdit"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("frmComEdit"));

    Label1 = new QLabel(QStringLiteral("编号"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    DBEdit1 = new QLineEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setMinimumWidth(200);
    Label1->setBuddy(DBEdit1);

    FieldsLayout = new QGridLayout;
    FieldsLayout->setHorizontalSpacing(8);
    FieldsLayout->setVerticalSpacing(6);
    FieldsLayout->setColumnStretch(1, 1);
    FieldsLayout->addWidget(Label1, 0, 0, Qt::AlignRight);
    FieldsLayout->addWidget(DBEdit1, 0, 1);
    // The ID field is registered with rules_ directly, because BindDataControl is meant for the
    // fields a concrete dialog adds later.
    BindLineEdit(DBEdit1, source_, firstField);
    rules_->AddControl(DBEdit1, firstField);

    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto* navigator = new QHBoxLayout(DBNavigator1);
    navigator->setContentsMargins(0, 0, 0, 0);
    navigator->setSpacing(0);
    // NoFocus keeps a click on a navigator button from taking focus away from the field being
    // edited; each button passes its key word ("first", "prior", …) to Navigate, the same path the
    // Ctrl keys take.
    auto navButton = [this, navigator](const char* name, QStyle::StandardPixmap icon, const QString& tip,
                                       const QString& button) {
        auto* b = new QToolButton(DBNavigator1);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::NoFocus);
        navigator->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, button] { Navigate(button); });
        return b;
    };
    nbFirst = navButton("nbFirst", QStyle::SP_MediaSkipBackward, QStringLiteral("修改第一行资料 (Ctrl+PgUp)"),
                        QStringLiteral("first"));
    nbPrior = navButton("nbPrior", QStyle::SP_MediaSeekBackward, QStringLiteral("修改上一行资料 (Ctrl+Up)"),
                        QStringLiteral("prior"));
    nbNext = navButton("nbNext", QStyle::SP_MediaSeekForward, QStringLiteral("修改下一行资料 (Ctrl+Down)"),
                       QStringLiteral("next"));
    nbLast = navButton("nbLast", QStyle::SP_MediaSkipForward, QStringLiteral("修改最后一行资料 (Ctrl+PgDn)"),
                       QStringLiteral("last"));

    btnInsert = new QPushButton(QStringLiteral("继续增加(&A)"), this);
    btnInsert->setObjectName(QStringLiteral("btnInsert"));
    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // autoDefault is off so Enter in a field never presses OK; EnterMovesOn handles Enter instead.
    for (QPushButton* b : {btnInsert, btnOk, btnCancel}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(88);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(DBNavigator1);
    buttons->addStretch();
    buttons->addWidget(btnInsert);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(12);
    layout->addLayout(FieldsLayout);
    layout->addStretch();
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnInsert, &QPushButton::clicked, this, [this] { btnInsertClick(); });
    // Cancel goes through reject(), so Esc, the close box and this button all discard in the same
    // way.
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

TfrmComEdit::~TfrmComEdit() {
    // Restores the dataset's handlers even when the dialog is destroyed without done();
    // restoreEvents runs at most once.
    restoreEvents();
}

// Every dataset access goes through here, so a dialog with no source or no dataset throws
// DataSetError instead of dereferencing null.
ClientDataSet& TfrmComEdit::EditDataSet() const {
    if (!source_ || !source_->DataSet())
        throw DataSetError(QStringLiteral("Missing data source"));
    return *source_->DataSet();
}

QVariant TfrmComEdit::OldValue(const QString& fieldName) const {
    Field* f = EditDataSet().FindField(fieldName);
    // Reads the snapshot taken before the current edit; gives a null QVariant for an unknown
    // field, or when nothing has been copied yet.
    return f && f->Index() < OldValues.size() ? OldValues[f->Index()] : QVariant();
}

QLineEdit* TfrmComEdit::AddDBEdit(const QString& label, const QString& objectName, const QString& fieldName) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    // Each added control takes a new row under the rows already present, so fields appear in the
    // order they are added.
    const int row = FieldsLayout->rowCount();
    auto* caption = new QLabel(label, this);
    caption->setBuddy(edit);
    FieldsLayout->addWidget(caption, row, 0, Qt::AlignRight);
    FieldsLayout->addWidget(edit, row, 1);
    BindLineEdit(edit, source_, fieldName);
    BindDataControl(edit, fieldName);
    return edit;
}

QCheckBox* TfrmComEdit::AddDBCheckBox(const QString& text, const QString& objectName, const QString& fieldName) {
    auto* box = new QCheckBox(text, this);
    box->setObjectName(objectName);
    // A check box carries its own text, so it goes in the value column with no caption label.
    FieldsLayout->addWidget(box, FieldsLayout->rowCount(), 1);
    BindCheckBox(box, source_, fieldName);
    BindDataControl(box, fieldName);
    return box;
}

QComboBox* TfrmComEdit::AddDBComboBox(const QString& label, const QString& objectName, const QString& fieldName,
                                      ComboValue mode) {
    auto* box = new QComboBox(this);
    box->setObjectName(objectName);
    box->setMaxVisibleItems(10);
    const int row = FieldsLayout->rowCount();
    auto* caption = new QLabel(label, this);
    caption->setBuddy(box);
    FieldsLayout->addWidget(caption, row, 0, Qt::AlignRight);
    FieldsLayout->addWidget(box, row, 1);
    BindComboBox(box, source_, fieldName, mode);
    BindDataControl(box, fieldName);
    return box;
}

FieldRadioGroup* TfrmComEdit::AddDBRadioGroup(const QString& fieldName, const QStringList& captions,
                                              const QVariantList& values, int columns) {
    // The radio group is bound and registered here but is not placed in FieldsLayout; the caller
    // decides where it goes.
    auto* group = new FieldRadioGroup(source_, fieldName, captions, values, columns, this);
    BindDataControl(group, fieldName);
    return group;
}

void TfrmComEdit::BindDataControl(QWidget* control, const QString& fieldName) {
    rules_->AddControl(control, fieldName);
}

void TfrmComEdit::SetLookup(QLineEdit* edit, std::function<void()> lookup) {
    rules_->SetLookup(edit, std::move(lookup));
}

// ---- Showing ---------------------------------------------------------------------

void TfrmComEdit::showEvent(QShowEvent* event) {
    // The setup runs on the first show only; showing the dialog again just shows it.
    if (!shown_) {
        shown_ = true;
        // The title is captured before FormShow appends the add/modify suffix, so the suffix is
        // never added twice.
        designCaption_ = windowTitle();
        buttonsLastInTabOrder();
        FormShow();
    }
    QDialog::showEvent(event);
}

// The buttons are made before the fields a concrete dialog adds, so Tab
// would jump from the first field to them: they go after every field.
void TfrmComEdit::buttonsLastInTabOrder() {
    QWidget* last = nullptr;
    // Walks the focus chain and keeps the last widget in this window that Tab can reach, skipping
    // the three buttons and widgets that pass their focus to a proxy.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (w->window() == this && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w != btnInsert &&
            w != btnOk && w != btnCancel)
            last = w;
    }
    if (!last)
        return;
    // Chains last field → 继续增加 → 确定 → 取消.
    setTabOrder(last, btnInsert);
    setTabOrder(btnInsert, btnOk);
    setTabOrder(btnOk, btnCancel);
}

void TfrmComEdit::FormShow() {
    WaitCursor wait;
    // 1. Bottom right of the main window.
    adjustSize();
    if (QMainWindow* main = MainForm()) {
        const QRect m = main->geometry();
        // x is measured from the main window's width and y from its bottom edge. Example: a main
        // window 1280 wide and a dialog 400 wide give x = 1280 − 400 − 8 = 872.
        move(m.width() - width() - 8, m.top() + m.height() - height() - 4);
    }
    // 2. Read-only boxes look it and are skipped by Tab.
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        // Read-only or disabled boxes get the button background colour and ClickFocus, so Tab
        // passes over them but they can still be clicked to select text.
        if (edit->isReadOnly() || !edit->isEnabled()) {
            QPalette p = edit->palette();
            p.setColor(QPalette::Base, p.color(QPalette::Button));
            edit->setPalette(p);
            edit->setFocusPolicy(Qt::ClickFocus);
        }
    }
    // Keys: the navigator's Ctrl keys are the dialog's, then Enter moves on,
    // and F4 comes first (the last filter installed sees a key first).
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    EnterMovesOn::Install(this);
    rules_->WatchKeys(this);
    // 3.
    ClientDataSet& ds = EditDataSet();
    if (!ds.Active())
        ds.Open();
    // One null slot per field until copyOldValues fills them when a row is inserted or edited.
    OldValues = QVariantList(ds.FieldCount());
    // The dialog's list is handed to rules_ and then read back, so RequiredFields matches what
    // rules_ holds.
    rules_->SetRequiredFields(RequiredFields);
    RequiredFields = rules_->RequiredFields();
    // 4.
    const bool modify = EditKind == QStringLiteral("M");
    const QString suffix = modify ? QStringLiteral("资料修改") : QStringLiteral("资料增加");
    // If the caption is still the object name, the title is only the suffix; otherwise it is the
    // caption followed by the suffix.
    setWindowTitle(designCaption_ == objectName() ? suffix : designCaption_ + suffix);
    btnInsert->setVisible(!modify);
    DBNavigator1->setVisible(modify);
    setWindowIcon(style()->standardIcon(modify ? QStyle::SP_FileDialogDetailedView : QStyle::SP_FileDialogNewFolder));
    // The row starts before installEvents, so saved_ holds the dataset's handlers as they were.
    // This dialog's OnNewRecord therefore misses the new row and is called by hand in step 6.
    if (!modify)
        startRow();
    // 5.
    installEvents();
    // 6. The row started before the dialog's handlers were in place.
    if (!modify)
        dsOnNewRecord(ds);
    // 7.
    if (DBEdit1->isVisible() || !isVisible())
        DBEdit1->setFocus();
}

void TfrmComEdit::startRow() {
    ClientDataSet& ds = EditDataSet();
    // "A" appends at the end of the dataset; every other add kind inserts at the current row.
    if (EditKind == QStringLiteral("A"))
        ds.Append();
    else
        ds.Insert();
}

void TfrmComEdit::installEvents() {
    ClientDataSet& ds = EditDataSet();
    // saved_ and savedDataChange_ keep the handlers that are being replaced; eventsInstalled_
    // makes restoreEvents undo this once and only once.
    saved_ = SaveDataSetEvents(ds);
    savedDataChange_ = source_->OnDataChange;
    eventsInstalled_ = true;
    ds.OnNewRecord = [this](ClientDataSet& d) { dsOnNewRecord(d); };
    ds.AfterInsert = [this](ClientDataSet& d) { dsAfterInsert(d); };
    ds.BeforeEdit = [this](ClientDataSet& d) { dsBeforeEdit(d); };
    ds.BeforePost = [this](ClientDataSet& d) { dsBeforePost(d); };
    ds.AfterPost = [this](ClientDataSet& d) { dsAfterPost(d); };
    ds.BeforeScroll = [this](ClientDataSet& d) { dsBeforeScroll(d); };
    ds.AfterScroll = [this](ClientDataSet& d) { dsAfterScroll(d); };
    ds.AfterApplyUpdates = [this](ClientDataSet& d) { dsAfterApplyUpdates(d); };
    source_->OnDataChange = [this](DataSource& s, Field* f) { sDataChange(s, f); };
}

void TfrmComEdit::restoreEvents() {
    // Both done() and the destructor call this; the flag makes the second call do nothing.
    if (!eventsInstalled_)
        return;
    eventsInstalled_ = false;
    // The source or its dataset may be gone by the time the dialog closes, so each is checked
    // before its handlers are put back.
    if (source_ && source_->DataSet())
        RestoreDataSetEvents(*source_->DataSet(), saved_);
    if (source_)
        source_->OnDataChange = savedDataChange_;
}

// ---- Dataset events --------------------------------------------------------------

void TfrmComEdit::dsOnNewRecord(ClientDataSet&) {
    // Fills the date fields of each new row through rules_.
    rules_->DefaultDates();
}

// Snapshots every field value by field index; OldValue reads this snapshot.
void TfrmComEdit::copyOldValues() {
    ClientDataSet& ds = EditDataSet();
    OldValues = QVariantList(ds.FieldCount());
    for (int i = 0; i < ds.FieldCount(); ++i)
        OldValues[i] = ds.FieldAt(i).Value();
}

void TfrmComEdit::dsAfterInsert(ClientDataSet&) {
    // After an insert, the snapshot holds the new row's starting values.
    copyOldValues();
}

void TfrmComEdit::dsBeforeEdit(ClientDataSet&) {
    // Before an edit, the snapshot holds the values as stored, before the user changes them.
    copyOldValues();
}

void TfrmComEdit::dsBeforePost(ClientDataSet& ds) {
    // Numbers are rounded before the required check, and the ID is assigned last, only for a new
    // row, and only when AssignID is set.
    rules_->RoundNumbers();
    rules_->SetRequiredFields(RequiredFields); // a dialog may change them after showing
    rules_->CheckRequired();
    if (AssignID && ds.State() == DataSetState::Insert)
        TData::Instance().SetID(ds);
}

void TfrmComEdit::dsAfterPost(ClientDataSet&) {
    // Runs only after a post succeeds.
    rules_->RememberDates();
}

// These handlers do nothing in the base dialog.
void TfrmComEdit::dsBeforeScroll(ClientDataSet&) {}
void TfrmComEdit::dsAfterScroll(ClientDataSet&) {}
void TfrmComEdit::dsAfterApplyUpdates(ClientDataSet&) {}
void TfrmComEdit::sDataChange(DataSource&, Field*) {}
void TfrmComEdit::MyAfterApplyUpdates() {}

// ---- Buttons ---------------------------------------------------------------------

bool TfrmComEdit::saveChanges() {
    ClientDataSet& ds = EditDataSet();
    try {
        // A handler that aborts the post, such as a failed required-field check, throws EAbort:
        // nothing is applied and the row stays open.
        if (isEditing(ds))
            ds.Post();
    } catch (const EAbort&) {
        return false;
    }
    // ApplyUpdates(0) returns the number of refused rows, so any refusal keeps the dialog open.
    // With no pending changes nothing is sent. MyAfterApplyUpdates runs only after a fully
    // successful save.
    if (ds.ChangeCount() > 0 && ds.ApplyUpdates(0) > 0)
        return false; // the refused row was reported by the reconcile handler
    MyAfterApplyUpdates();
    return true;
}

void TfrmComEdit::btnOkClick() {
    bool saved = false;
    {
        // The wait cursor's scope ends before accept(), so the normal cursor is back before the
        // dialog closes.
        WaitCursor wait;
        saved = saveChanges();
    }
    if (saved)
        accept();
}

void TfrmComEdit::btnInsertClick() {
    {
        WaitCursor wait;
        // A new row starts only after the previous one is saved; focus goes back to the ID field
        // either way.
        if (saveChanges())
            startRow();
    }
    DBEdit1->setFocus();
}

void TfrmComEdit::btnCancelClick() {
    ClientDataSet& ds = EditDataSet();
    // Cancels the open row first, then drops every change not yet applied to the server.
    if (isEditing(ds))
        ds.Cancel();
    if (ds.ChangeCount() > 0)
        ds.CancelUpdates();
}

void TfrmComEdit::reject() {
    // Changes are discarded before the dialog closes, so a rejected dialog leaves no pending edits
    // in the shared dataset.
    btnCancelClick();
    QDialog::reject();
}

void TfrmComEdit::done(int result) {
    // done() runs for both accept and reject, so the handlers are put back however the dialog
    // closes.
    FormClose();
    QDialog::done(result);
}

void TfrmComEdit::FormClose() {
    restoreEvents();
}

// ---- Moving in modify mode ---------------------------------------------------------

bool TfrmComEdit::DBNavigator1BeforeAction(const QString&) {
    // Posts an open edit first; an aborted post blocks the move. Then unapplied changes prompt
    // Yes/No/Cancel: Yes applies them and stays if any row is refused, No discards them, and
    // Cancel or closing the box stays on the row.
    ClientDataSet& ds = EditDataSet();
    try {
        if (ds.State() == DataSetState::Edit)
            ds.Post();
    } catch (const EAbort&) {
        return false;
    }
    if (ds.ChangeCount() == 0)
        return true;
    switch (AppMessages().question(QStringLiteral("资料保存"), QStringLiteral("是否保存对当前资料的修改?"),
                                   MessageButton::Yes | MessageButton::No | MessageButton::Cancel)) {
    case MessageButton::Yes:
        if (ds.ApplyUpdates(0) > 0)
            return false;
        MyAfterApplyUpdates();
        return true;
    case MessageButton::No:
        ds.CancelUpdates();
        return true;
    default:
        return false;
    }
}

void TfrmComEdit::Navigate(const QString& button) {
    // Moving is allowed only in modify mode, and only once the save-or-discard step lets it go
    // ahead.
    if (EditKind != QStringLiteral("M") || !DBNavigator1BeforeAction(button))
        return;
    ClientDataSet& ds = EditDataSet();
    if (button == QStringLiteral("first"))
        ds.First();
    else if (button == QStringLiteral("prior"))
        ds.Prior();
    else if (button == QStringLiteral("next"))
        ds.Next();
    else if (button == QStringLiteral("last"))
        ds.Last();
}

// reread returns the server's values for the row's ID, in the order of fields. A shorter list, or
// values all equal to the row's, returns false and writes nothing. Otherwise the row is edited,
// ITMP is raised by one, the values are copied in, and the row is posted and applied. Example:
// fields {A, B}, row {5, "x"}, reread {5.0, "y"}: B differs, so both fields are set and true is
// returned.
bool TfrmComEdit::ReSaveServerKept(const ServerKeptReader& reread, const QStringList& fields) {
    ClientDataSet& ds = EditDataSet();
    const QVariantList values = reread(ds[QStringLiteral("ID")]);
    if (values.size() < fields.size())
        return false;
    bool differs = false;
    for (int i = 0; i < fields.size(); ++i) {
        const Field& f = ds.FieldByName(fields[i]);
        if (!sameValue(f, f.Value(), values[i]))
            differs = true;
    }
    if (!differs)
        return false;
    ds.Edit();
    Field& itmp = ds.FieldByName(QStringLiteral("ITMP"));
    itmp.SetValue(itmp.AsInteger() + 1);
    for (int i = 0; i < fields.size(); ++i)
        ds.FieldByName(fields[i]).SetValue(values[i]);
    ds.Post();
    // The return value reports only that a write was made; the count of refused rows from this
    // apply is not checked.
    ds.ApplyUpdates(0);
    return true;
}

// ---- Keys ------------------------------------------------------------------------

bool TfrmComEdit::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses from widgets in this dialog are handled; all other events go to the default
    // filter.
    if (event->type() != QEvent::KeyPress || !qobject_cast<QWidget*>(watched) ||
        static_cast<QWidget*>(watched)->window() != this)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is removed, so Ctrl with the keypad arrows or PgUp/PgDn also navigates.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    // Pressing Ctrl alone passes through; any other key held with Ctrl and no other modifier ends
    // here.
    if (mods == Qt::ControlModifier && key->key() != Qt::Key_Control) {
        switch (key->key()) {
        case Qt::Key_PageUp:
            Navigate(QStringLiteral("first"));
            break;
        case Qt::Key_Up:
            Navigate(QStringLiteral("prior"));
            break;
        case Qt::Key_Down:
            Navigate(QStringLiteral("next"));
            break;
        case Qt::Key_PageDown:
            Navigate(QStringLiteral("last"));
            break;
        default:
            break;
        }
        return true; // every other key with Ctrl alone is consumed
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace sylvar::client

// ---- TfrmComForm -----------------------------------------------------------------------

namespace sylvar::client::basic {

// Does nothing in the base form.
void TfrmComForm::EditDoubleClick(QLineEdit*) {}

void TfrmComForm::showEvent(QShowEvent* event) {
    // Filters go on every child present when the form is shown, before EnterMovesOn installs its
    // own.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    EnterMovesOn::Install(this);
    QDialog::showEvent(event);
}

bool TfrmComForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && qobject_cast<QWidget*>(watched) &&
        static_cast<QWidget*>(watched)->window() == this) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        // Esc in any widget of the form rejects it, even inside an editor.
        if (key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        // F4 or Alt+Down opens the lookup only on a line edit; on any other widget the key goes on
        // unchanged.
        if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && mods == Qt::AltModifier)) {
            if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
                EditDoubleClick(edit);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace sylvar::client::basic
