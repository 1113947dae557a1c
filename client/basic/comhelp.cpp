/*
 * Runs a lookup dialog over the dataset shown in DBGrid1: search boxes narrow the list on the
 * server, and 确定 copies the chosen row into TargetDataSet. Each search box carries a hint in a
 * dynamic property, and FilterText turns the hints and texts into a where clause that SetFilter
 * sends as the provider's filter before reopening the list. FormShow opens the dataset, saves its
 * AfterOpen/AfterScroll handlers and installs this window's own, connects the boxes, and sends the
 * first filter. done() and the destructor both call releaseDataSet, which restores those handlers,
 * clears any filter that was sent and closes the list. 增加/修改 hand EditForm to ExecEditForm.
 */
#include "client/basic/comhelp.h"

#include "client/basic/comedit.h"
#include "client/basic/comjbzl.h"
#include "client/basic/mainlink.h"
#include "client/data/app_state.h"
#include "client/data/common.h"
#include "client/data/datamodule.h"
#include "client/data/messages.h"
#include "client/forms/waitcursor.h"
#include "client/tools/column_layout.h"
#include "client/tools/dbgrid.h"
#include "client/tools/folders.h"
#include "client/tools/setcolumn.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace sylvar::client {

namespace {

// Name of the dynamic property that holds a box's search hint. A field name means a prefix match;
// a leading "%" means a contains match on the field that follows it.
const char* const kSearchField = "sylvarSearchField";

// Wraps text in single quotes and doubles any quote inside it, so O'Neil% becomes 'O''Neil%'.
QString quotedPattern(const QString& text) {
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

} // namespace

TfrmComHelp::TfrmComHelp(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmComHelp"));
    // Only a close box.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Label1 = new QLabel(QStringLiteral("编号"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label1->setBuddy(Edit1);
    Label2 = new QLabel(QStringLiteral("名称"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Label2->setBuddy(Edit2);
    // A bare "%" names no field, so FilterText never adds a condition for Edit2 unless a derived
    // dialog gives it a field.
    SetSearchField(Edit2, QStringLiteral("%"));

    SearchLayout = new QGridLayout;
    SearchLayout->setHorizontalSpacing(6);
    SearchLayout->setVerticalSpacing(6);
    SearchLayout->addWidget(Label1, 0, 0, Qt::AlignRight);
    SearchLayout->addWidget(Edit1, 0, 1);
    SearchLayout->addWidget(Label2, 0, 2, Qt::AlignRight);
    SearchLayout->addWidget(Edit2, 0, 3);

    Animate1 = new QLabel(this);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Animate1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(20, 20));
    Animate1->setToolTip(QStringLiteral("正在查询"));
    Animate1->setVisible(false);

    DBGrid1 = new TDBGrid(QStringLiteral("DBGrid1"), this);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Only btnOk is the default button; the others must not take Enter when they have the
        // focus.
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
        return b;
    };
    btnOk = button("btnOk", QStringLiteral("确定(&O)"));
    btnOk->setDefault(true);
    btnCancel = button("btnCancel", QStringLiteral("取消(&C)"));
    btnNew = button("btnNew", QStringLiteral("增加(&A)"));
    btnModify = button("btnModify", QStringLiteral("修改(&E)"));
    btnDel = button("btnDel", QStringLiteral("删除(&D)"));
    btnSetColumn = button("btnSetColumn", QStringLiteral("栏目布局"));

    // An empty layout left of the stretch, where a derived dialog can put widgets next to the
    // buttons.
    NoteLayout = new QHBoxLayout;
    auto* buttons = new QHBoxLayout;
    buttons->addLayout(NoteLayout);
    buttons->addStretch();
    for (QPushButton* b : {btnNew, btnModify, btnDel, btnSetColumn, btnOk, btnCancel})
        buttons->addWidget(b);

    auto* top = new QHBoxLayout;
    top->addLayout(SearchLayout, 1);
    top->addWidget(Animate1, 0, Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnNew, &QPushButton::clicked, this, [this] { btnNewClick(); });
    connect(btnModify, &QPushButton::clicked, this, [this] { btnModifyClick(); });
    connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
    connect(btnSetColumn, &QPushButton::clicked, this, [this] {
        TfrmSetColumn window(DBGrid1, objectName(), this);
        window.exec();
    });
    connect(DBGrid1, &TDBGrid::rowDoubleClicked, this, [this] { DBGrid1DblClick(); });
    resize(640, 420);
}

TfrmComHelp::~TfrmComHelp() {
    releaseDataSet();
}

void TfrmComHelp::SetSearchField(QWidget* box, const QString& hint) {
    box->setProperty(kSearchField, hint);
}

QString TfrmComHelp::SearchField(const QWidget* box) {
    return box->property(kSearchField).toString();
}

// Adds a caption and a box after the last used column of row 0. With the four built-in widgets,
// columnCount() is 4, so the caption goes in column 4 and the box in column 5.
QLineEdit* TfrmComHelp::AddSearchBox(const QString& label, const QString& objectName, const QString& hint) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    SetSearchField(edit, hint);
    auto* caption = new QLabel(label, this);
    caption->setBuddy(edit);
    const int column = SearchLayout->columnCount();
    SearchLayout->addWidget(caption, 0, column, Qt::AlignRight);
    SearchLayout->addWidget(edit, 0, column + 1);
    return edit;
}

void TfrmComHelp::Columns(const QList<ColumnDecl>& columns) {
    DBGrid1->DeclareColumns(columns);
}

// One file per user, per dialog and per grid, so the same grid in two dialogs keeps separate
// layouts.
QString TfrmComHelp::ColumnFile(const TDBGrid* grid) const {
    return ColumnFileBase(CurrentUser.ID, objectName(), grid->objectName());
}

// ---- Showing ---------------------------------------------------------------------

void TfrmComHelp::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt sends a show event each time the window appears; FormShow must run only once, because it
    // installs handlers and connections.
    if (shown_)
        return;
    shown_ = true;
    FormShow();
}

void TfrmComHelp::FormShow() {
    showing_ = true;
    // 1. At the screen's left edge, the bottom 4 pixels above the main window's.
    if (QMainWindow* main = MainForm()) {
        const QRect frame = main->frameGeometry();
        move(0, frame.top() + frame.height() - frameGeometry().height() - 4);
    }
    // 2. Column titles centred; the designed layout, then the user's.
    for (TDBGrid* grid : findChildren<TDBGrid*>()) {
        QList<GridColumn> columns = grid->Columns();
        for (GridColumn& c : columns)
            c.TitleAlignment = Qt::AlignCenter;
        grid->SetColumns(columns);
        // The last argument is true only for a grid with Tag 0 when the user isn't an
        // administrator; done() keeps the layout of the same grids.
        PrepareColumnLayout(*grid, ColumnFile(grid), grid->Tag == 0 && !CurrentUser.isAdministrator());
    }
    // 3. The lookup's dataset, opened, with this window's handlers.
    LookupDataSet = DBGrid1->DataSet();
    if (LookupDataSet) {
        // Empty here, and called before the Active check, so an override may open the dataset
        // itself.
        OpenDataSet();
        if (!LookupDataSet->Active())
            LookupDataSet->Open();
        // Handlers are saved and replaced only after the opening, so this window's dsAfterOpen
        // doesn't run for it; evaluateButtons below covers that first state.
        saved_ = SaveDataSetEvents(*LookupDataSet);
        eventsInstalled_ = true;
        LookupDataSet->AfterOpen = [this](ClientDataSet& ds) { dsAfterOpen(ds); };
        LookupDataSet->AfterScroll = [this](ClientDataSet& ds) { dsAfterScroll(ds); };
    }
    installSearchBoxes();
    // 4. The buttons, and the focus in the code box.
    evaluateButtons();
    if (Edit1->isEnabled())
        Edit1->setFocus();
    // 5. The filter once (an empty one is not sent now), the caller's code located.
    SetFilter();
    // showing_ must be cleared only after the first SetFilter, so that later empty filters, such
    // as a search box being cleared, are sent.
    showing_ = false;
    if (TagOf(Edit1) == 1)
        locateCode(Edit1->text());
    if (LookupDataSet)
        dsAfterScroll(*LookupDataSet);
}

void TfrmComHelp::OpenDataSet() {}

void TfrmComHelp::installSearchBoxes() {
    // The window sees the keys before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        if (qobject_cast<QComboBox*>(edit->parent()))
            continue; // a combo box's own editor: the box is connected itself
        if (edit == Edit1 && TagOf(Edit1) == 1) {
            searchConnections_.append(
                connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { locateCode(text); }));
            continue;
        }
        // Boxes with Tag 1 or without a hint get no connection. With a hint, every change re-runs
        // SetFilter, and SetFilter sends only a filter that differs from the last one sent.
        if (TagOf(edit) == 1 || SearchField(edit).isEmpty())
            continue;
        searchConnections_.append(connect(edit, &QLineEdit::textChanged, this, [this] { SetFilter(); }));
    }
    for (QComboBox* box : findChildren<QComboBox*>()) {
        if (TagOf(box) == 1 || SearchField(box).isEmpty())
            continue;
        searchConnections_.append(connect(box, &QComboBox::currentTextChanged, this, [this] { SetFilter(); }));
    }
}

// ---- The filter ------------------------------------------------------------------

QString TfrmComHelp::GetFilter() {
    return {};
}

// Starts from GetFilter() and adds one " and …" term per box that has a hint and text. For
// example, hint "BH" with "01" adds " and BH like '01%'", and hint "%MC" with "钢" adds " and MC
// like '%钢%'". When GetFilter() is empty, the leading "and" is cut off afterwards.
QString TfrmComHelp::FilterText() {
    QString filter = GetFilter();
    auto add = [&filter](const QWidget* box, const QString& text) {
        const QString hint = SearchField(box);
        if (hint.isEmpty() || TagOf(box) == 1 || text.isEmpty())
            return;
        if (hint.startsWith(u'%')) {
            if (hint.size() == 1)
                return; // a hint without a field names nothing to search
            filter += QStringLiteral(" and ") + hint.mid(1) + QStringLiteral(" like ") +
                      quotedPattern(u'%' + text + u'%');
        } else {
            filter += QStringLiteral(" and ") + hint + QStringLiteral(" like ") + quotedPattern(text + u'%');
        }
    };
    for (const QLineEdit* edit : findChildren<QLineEdit*>()) {
        // A combo box's inner line edit is skipped, because the combo is read below through
        // currentText.
        if (!qobject_cast<QComboBox*>(edit->parent()))
            add(edit, edit->text());
    }
    for (const QComboBox* box : findChildren<QComboBox*>())
        add(box, box->currentText());
    // Only the first four characters are checked: " and BH like '01%'" becomes "BH like '01%'",
    // while "STATUS=1 and …" from GetFilter stays as it is.
    if (filter.left(4).trimmed().toUpper() == QStringLiteral("AND"))
        filter = filter.mid(4).trimmed();
    return filter.trimmed();
}

void TfrmComHelp::SetFilter() {
    // After done() has run, changes to the text no longer reach the server, whose filter
    // releaseDataSet has already cleared.
    if (!LookupDataSet || !LookupDataSet->Active() || closed_)
        return;
    WaitCursor wait;
    Animate1->setVisible(true);
    const QString filter = FilterText();
    // While showing, an empty filter isn't sent. A filter equal to sentFilter_ is never sent
    // again, which also avoids reopening the list.
    if (!(showing_ && filter.isEmpty()) && filter != sentFilter_) {
        try {
            TData::Instance().SetFilter(LookupDataSet->ProviderName.mid(1), filter, wire::Service::Datas,
                                        LookupDataSet->Name());
            // Recorded before the reopen, and only after the server accepted it, so a failed send
            // is tried again on the next change.
            sentFilter_ = filter;
            LookupDataSet->DisableControls();
            // Closing and reopening makes the dataset read again the rows the new server filter
            // allows.
            LookupDataSet->Close();
            LookupDataSet->Open();
            LookupDataSet->EnableControls();
        } catch (...) {
            Animate1->setVisible(false);
            throw; // reported by the main window's handler; the list keeps its rows
        }
    }
    Animate1->setVisible(false);
}

void TfrmComHelp::OptionChanged() {
    SetFilter();
    if (Edit1->isEnabled())
        Edit1->setFocus();
}

// Moves to the first row whose BH begins with code. When code is empty or no BH matches, the list
// moves to its first row.
void TfrmComHelp::locateCode(const QString& code) {
    if (!LookupDataSet || !LookupDataSet->Active() || LookupDataSet->IsEmpty())
        return;
    LocateOptions options;
    options.partialKey = true; // letter case counts
    if (code.isEmpty() || !LookupDataSet->Locate(QStringLiteral("BH"), {code}, options))
        LookupDataSet->First();
}

// ---- Buttons ---------------------------------------------------------------------

void TfrmComHelp::evaluateButtons() {
    // A button whose Tag is 1 stays disabled. Adding needs only a target; modifying and deleting
    // also need rows; 确定 needs rows only.
    const bool target = TargetDataSet != nullptr;
    const bool rows = LookupDataSet && LookupDataSet->Active() && !LookupDataSet->IsEmpty();
    btnNew->setEnabled(TagOf(btnNew) == 0 && target);
    btnModify->setEnabled(TagOf(btnModify) == 0 && target && rows);
    btnDel->setEnabled(TagOf(btnDel) == 0 && target && rows);
    btnOk->setEnabled(rows);
}

void TfrmComHelp::dsAfterOpen(ClientDataSet&) {
    evaluateButtons();
}

void TfrmComHelp::dsAfterScroll(ClientDataSet&) {}

void TfrmComHelp::btnOkClick() {
    // Enter and a double click also come here, so the enabled state is checked again.
    if (!btnOk->isEnabled())
        return;
    ClientDataSet* target = TargetDataSet;
    // Tools write only where the user may type: a document in view mode takes nothing.
    if (target && target->Active() && !target->ReadOnly && LookupDataSet && !LookupDataSet->IsEmpty()) {
        // With TargetFields set, names are paired by position. For example, TargetFields
        // "KHBH;KHMC" with SourceFields "BH" copies BH into KHBH and KHMC into KHMC. Without
        // TargetFields, every data field of the target with the same name as a lookup field is
        // taken.
        QList<std::pair<Field*, Field*>> pairs; // target, source
        if (!TargetFields.trimmed().isEmpty()) {
            const QStringList targets = TargetFields.split(u';');
            const QStringList sources = SourceFields.split(u';');
            for (qsizetype i = 0; i < targets.size(); ++i) {
                const QString t = targets[i].trimmed();
                if (t.isEmpty())
                    continue;
                QString s = i < sources.size() ? sources[i].trimmed() : QString();
                if (s.isEmpty())
                    s = t;
                pairs.append(std::pair(&target->FieldByName(t), &LookupDataSet->FieldByName(s)));
            }
        } else {
            for (int i = 0; i < LookupDataSet->FieldCount(); ++i) {
                Field& source = LookupDataSet->FieldAt(i);
                Field* t = target->FindField(source.FieldName());
                if (t && t->Kind() == FieldKind::Data)
                    pairs.append(std::pair(t, &source));
            }
        }
        // Only what differs is written, so an unchanged code leaves the row unmodified.
        for (auto [t, s] : pairs) {
            // Explicit pairs are compared as text; name-matched pairs are compared by value and by
            // nullness, so a null and an empty value still differ.
            const bool differs = TargetFields.trimmed().isEmpty() ? t->Value() != s->Value() || t->IsNull() != s->IsNull()
                                                                 : t->AsString() != s->AsString();
            if (!differs || t->ReadOnly)
                continue;
            // Edit() is called only for the first field that differs, and only from Browse; when
            // nothing differs, the target's state is left as it was.
            if (target->State() == DataSetState::Browse)
                target->Edit();
            t->SetValue(s->Value());
        }
    }
    // The dialog is accepted even when nothing was written, for example with no target or an empty
    // list.
    accept();
}

void TfrmComHelp::DBGrid1DblClick() {
    btnOkClick();
}

void TfrmComHelp::btnNewClick() {
    LoadEditForm(QStringLiteral("A"));
}

void TfrmComHelp::btnModifyClick() {
    if (btnModify->isEnabled())
        LoadEditForm(QStringLiteral("M"));
}

void TfrmComHelp::LoadEditForm(const QString& editKind) {
    if (!EditForm)
        return;
    // The dialog takes over EditForm and clears it, so the form is shown and deleted once. A later
    // call returns at once unless EditForm is set again.
    std::unique_ptr<TfrmComEdit> form(EditForm);
    EditForm = nullptr;
    form->EditKind = editKind;
    ExecEditForm(form.get());
    form.reset();
    evaluateButtons();
    if (Edit1->isEnabled())
        Edit1->setFocus();
}

int TfrmComHelp::ExecEditForm(TfrmComEdit* form) {
    return form->exec();
}

void TfrmComHelp::btnDelClick() {
    if (!LookupDataSet || !LookupDataSet->Active() || LookupDataSet->IsEmpty())
        return;
    const QString title = QStringLiteral("资料删除");
    if (!ReferenceTables.trimmed().isEmpty() &&
        HasReferences(*LookupDataSet, ReferenceTables, ReferenceConditions)) {
        AppMessages().warning(title, QStringLiteral("已有明细资料,不能删除!"));
        return;
    }
    if (AppMessages().question(title, QStringLiteral("确定要删除此项资料吗?"), MessageButton::Yes | MessageButton::No,
                               MessageButton::No) != MessageButton::Yes)
        return;
    LookupDataSet->Delete();
    // A refused delete leaves the row in the list.
    if (LookupDataSet->ApplyUpdates(0) > 0 && LookupDataSet->ChangeCount() > 0)
        LookupDataSet->CancelUpdates();
    evaluateButtons();
}

// ---- Keys ------------------------------------------------------------------------

bool TfrmComHelp::eventFilter(QObject* watched, QEvent* event) {
    // The filter is installed on every child widget, so key presses are handled only for widgets
    // whose window is this dialog and only while it is visible.
    if (event->type() == QEvent::KeyPress && isVisible() && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        if (handleKey(static_cast<QKeyEvent*>(event), watched == DBGrid1))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmComHelp::handleKey(QKeyEvent* key, bool inGrid) {
    // The keypad flag is removed, so the Enter key on the keypad behaves like Return.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods == Qt::ControlModifier) {
            focusNextChild();
            return true;
        }
        if (mods == Qt::ShiftModifier) {
            focusPreviousChild();
            return true;
        }
        if (mods == Qt::NoModifier) {
            if (btnOk->isEnabled())
                btnOkClick();
            // Enter with no modifier is consumed even when 确定 is disabled, so it does nothing
            // else.
            return true;
        }
        return false;
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // In the grid itself these keys are left to the grid. In a search box they go to the grid
        // as a copy without modifiers.
        if (mods != Qt::NoModifier || inGrid)
            return false;
        {
            // The list moves while the user types in a search box.
            QKeyEvent copy(QEvent::KeyPress, key->key(), Qt::NoModifier);
            QApplication::sendEvent(DBGrid1, &copy);
        }
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Ctrl+Left/Right scroll the grid one column at a time from any control, the grid
        // included.
        if (mods != Qt::ControlModifier)
            return false;
        DBGrid1->ScrollColumns(key->key() == Qt::Key_Left ? -1 : 1);
        return true;
    default:
        return false;
    }
}

// ---- Closing ---------------------------------------------------------------------

void TfrmComHelp::done(int result) {
    // Guarded because done() can run more than once. Column layouts are kept only for
    // non-administrators and only for grids with Tag 0.
    if (!closed_) {
        closed_ = true;
        if (!CurrentUser.isAdministrator()) {
            for (TDBGrid* grid : findChildren<TDBGrid*>()) {
                if (grid->Tag == 0)
                    KeepColumnLayout(*grid, ColumnFile(grid));
            }
        }
        releaseDataSet();
    }
    QDialog::done(result);
}

// Can be called again safely: the connections are cleared, and LookupDataSet is set to null at the
// end, so the destructor's call after done() finds nothing to do.
void TfrmComHelp::releaseDataSet() {
    for (const QMetaObject::Connection& c : searchConnections_)
        disconnect(c);
    searchConnections_.clear();
    if (!LookupDataSet)
        return;
    if (eventsInstalled_)
        RestoreDataSetEvents(*LookupDataSet, saved_);
    eventsInstalled_ = false;
    // The server's filter of this lookup goes with it, and so do the rows it
    // narrowed: the next lookup reads the whole list again.
    if (!sentFilter_.isEmpty()) {
        try {
            TData::Instance().SetFilter(LookupDataSet->ProviderName.mid(1), QString(), wire::Service::Datas,
                                        LookupDataSet->Name());
        } catch (const std::exception&) {
            // a lost connection has no filter left to clear
        }
        sentFilter_.clear();
        // Closed so that the next opening reads the whole list rather than the rows the cleared
        // filter left. A list that was never filtered stays open.
        LookupDataSet->Close();
    }
    LookupDataSet = nullptr;
}

} // namespace sylvar::client
