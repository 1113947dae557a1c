/*
 * Runs the document window, which edits one header row and its lines on datasets borrowed from the
 * list through two DataSources. FormShow saves the datasets' handlers and installs its own, makes
 * both datasets read-only in view mode, reads the lines through IniRecord and applies the column
 * layouts; FormClose undoes all of this. Line edits snapshot the old values and feed TotalField so
 * header totals follow. canSave_ marks unsaved changes and drives the save prompt on scrolling,
 * new documents and closing. Saving posts any open rows, copies header values and line numbers
 * into every line, and sends header, lines and SavedWithDocument() in one ApplyUpdatesTogether
 * call.
 */
#include "client/documents/comdj.h"

#include "client/basic/comjbzl.h"
#include "client/basic/mainlink.h"
#include "client/basic/masterdata/lookups.h"
#include "client/basic/print.h"
#include "client/data/app_state.h"
#include "client/data/app_tables.h"
#include "client/data/common.h"
#include "client/data/datamodule.h"
#include "client/data/messages.h"
#include "client/data/rights_tables.h"
#include "client/data/stock_documents.h"
#include "client/forms/abort.h"
#include "client/forms/bindings.h"
#include "client/forms/editgrid.h"
#include "client/forms/enterkeys.h"
#include "client/forms/fieldtools.h"
#include "common/values.h"
#include "client/forms/formrules.h"
#include "client/forms/waitcursor.h"
#include "client/tools/column_layout.h"
#include "client/tools/folders.h"
#include "client/tools/setcal.h"
#include "client/tools/setcolumn.h"
#include "client/tools/wnl.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace sylvar::client {

namespace {


// Whether a field holds a value by the rules of required fields: a text not
// empty, a number not zero, a date.
bool filled(const Field& f) {
    // Types not listed here always count as filled, so a required-field check never stops on them.
    switch (f.DataType()) {
    case FieldType::Text:
    case FieldType::Memo:
        return !f.AsString().isEmpty();
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::Float:
        return f.AsFloat() != 0;
    case FieldType::Date:
        return !f.IsNull();
    default:
        return true;
    }
}

// ";"-separated names, upper case, each followed by ";".
QString normalised(const QString& list) {
    // E.g. " a ; B ;;c" gives "A;B;C;". A list with no names gives an empty string.
    QStringList names;
    for (const QString& part : list.split(u';', Qt::SkipEmptyParts)) {
        const QString name = part.trimmed().toUpper();
        if (!name.isEmpty())
            names.append(name);
    }
    return names.isEmpty() ? QString() : names.join(u';') + u';';
}

const QColor kReadOnlyColour(0xEF, 0xEF, 0xEF); // light grey of read-only boxes and columns

// The names of a ";"-list, read once before a loop over a row's fields (a
// line is checked at every post) rather than once for each field.
QList<QStringView> namesIn(const QString& list) {
    QList<QStringView> names;
    // The views point into list, so that string must outlive the result and must not change while
    // it is used.
    for (const QStringView part : QStringView(list).tokenize(u';')) {
        if (const QStringView name = part.trimmed(); !name.isEmpty())
            names.append(name);
    }
    return names;
}

bool among(const QList<QStringView>& names, const QString& fieldName) {
    for (const QStringView name : names) {
        // Comparing sizes first rejects most names before the case-insensitive compare runs.
        if (name.size() == fieldName.size() && name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

TfrmComDj::TfrmComDj(DataSource* header, DataSource* lines, QWidget* parent)
    : QDialog(parent), zbSource_(header), mxSource_(lines), rules_(new FormRules(header, this)) {
    setObjectName(QStringLiteral("frmComDj"));
    setWindowTitle(QStringLiteral("单据"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    // The actions must exist first, because createLayout puts them on tool buttons.
    createActions();
    createLayout();
    resize(900, 600);
}

TfrmComDj::~TfrmComDj() {
    restoreHandlers();
}

ClientDataSet& TfrmComDj::ZbDataSet() const {
    // Every handler reaches the datasets through these two accessors, so a missing source or
    // dataset throws DataSetError instead of dereferencing null.
    if (!zbSource_ || !zbSource_->DataSet())
        throw DataSetError(QStringLiteral("Missing data source"));
    return *zbSource_->DataSet();
}

ClientDataSet& TfrmComDj::MxDataSet() const {
    if (!mxSource_ || !mxSource_->DataSet())
        throw DataSetError(QStringLiteral("Missing data source"));
    return *mxSource_->DataSet();
}

// ---- Building ---------------------------------------------------------------------

void TfrmComDj::createActions() {
    // Adding each action to the dialog is what makes its shortcut work. The
    // WidgetWithChildrenShortcut context limits it to focus inside this window.
    auto action = [this](const char* name, const QString& caption, QKeySequence key = {}) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    aSave = action("aSave", QStringLiteral("保存(&S)"), QKeySequence(Qt::CTRL | Qt::Key_S));
    aCancel = action("aCancel", QStringLiteral("取消(&C)"));
    aPreview = action("aPreview", QStringLiteral("打印预览(&V)"));
    aPrint = action("aPrint", QStringLiteral("打印(&P)"), QKeySequence(Qt::CTRL | Qt::Key_P));
    aExit = action("aExit", QStringLiteral("返回(&X)"));
    aNew = action("aNew", QStringLiteral("开新单(&N)"), QKeySequence(Qt::CTRL | Qt::Key_N));
    aDel = action("aDel", QStringLiteral("整单删除(&D)"), QKeySequence(Qt::CTRL | Qt::Key_D));
    aInsert = action("aInsert", QStringLiteral("增加项目(&A)"));
    aDelete = action("aDelete", QStringLiteral("删除项目(&E)"));
    aSetColumn = action("aSetColumn", QStringLiteral("栏目布局(&O)"), QKeySequence(Qt::CTRL | Qt::Key_O));
    aFirst = action("aFirst", QStringLiteral("第一张单(&F)"), QKeySequence(Qt::CTRL | Qt::Key_Home));
    aPrior = action("aPrior", QStringLiteral("上一张单(&P)"), QKeySequence(Qt::CTRL | Qt::Key_Up));
    aNext = action("aNext", QStringLiteral("下一张单(&X)"), QKeySequence(Qt::CTRL | Qt::Key_Down));
    aLast = action("aLast", QStringLiteral("最后一张单(&L)"), QKeySequence(Qt::CTRL | Qt::Key_End));
    aCalendar = action("aCalendar", QStringLiteral("万年历(&C)"));
    aCalculator = action("aCalculator", QStringLiteral("计算器(&A)"), QKeySequence(Qt::Key_F11));
    // Housekeeping and moving between documents are never withheld.
    for (QAction* a : {aSetColumn, aCalendar, aCalculator, aExit, aFirst, aPrior, aNext, aLast})
        SetUnrestricted(a);

    connect(aSave, &QAction::triggered, this, [this] { aSaveExecute(); });
    connect(aCancel, &QAction::triggered, this, [this] { aCancelExecute(); });
    connect(aPreview, &QAction::triggered, this, [this] { aPreviewExecute(); });
    connect(aPrint, &QAction::triggered, this, [this] { aPrintExecute(); });
    connect(aExit, &QAction::triggered, this, [this] { aExitExecute(); });
    connect(aNew, &QAction::triggered, this, [this] { aNewExecute(); });
    connect(aDel, &QAction::triggered, this, [this] { aDelExecute(); });
    connect(aInsert, &QAction::triggered, this, [this] { aInsertExecute(); });
    connect(aDelete, &QAction::triggered, this, [this] { aDeleteExecute(); });
    connect(aSetColumn, &QAction::triggered, this, [this] { aSetColumnExecute(); });
    connect(aFirst, &QAction::triggered, this, [this] { aFirstExecute(); });
    connect(aPrior, &QAction::triggered, this, [this] { aPriorExecute(); });
    connect(aNext, &QAction::triggered, this, [this] { aNextExecute(); });
    connect(aLast, &QAction::triggered, this, [this] { aLastExecute(); });
    connect(aCalendar, &QAction::triggered, this, [this] { aCalendarExecute(); });
    connect(aCalculator, &QAction::triggered, this, [this] { aCalculatorExecute(); });
}

void TfrmComDj::createLayout() {
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto tool = [this](QAction* a, const QString& text) {
        QToolButton* b = new QToolButton(ToolBar1);
        a->setIconText(text); // the tool bar's short caption; menus show the action's own
        b->setDefaultAction(a);
        b->setFocusPolicy(Qt::NoFocus);
        ToolBar1->addWidget(b);
    };
    tool(aPreview, QStringLiteral("预览"));
    tool(aPrint, QStringLiteral("打印"));
    ToolBar1->addSeparator();
    tool(aSave, QStringLiteral("保存"));
    tool(aCancel, QStringLiteral("取消"));
    ToolBar1->addSeparator();
    tool(aNew, QStringLiteral("新单"));
    tool(aDel, QStringLiteral("删单"));
    ToolBar1->addSeparator();
    tool(aInsert, QStringLiteral("增加"));
    tool(aDelete, QStringLiteral("删除"));

    auto* navigator = new QToolBar(this);
    navigator->setObjectName(QStringLiteral("DBNavigator1"));
    // Navigator buttons have no default action: a click calls trigger and the enabled state is
    // copied from the action each time it changes.
    const struct {
        QAction* action;
        QStyle::StandardPixmap icon;
        const char* hint;
    } moves[] = {{aFirst, QStyle::SP_MediaSkipBackward, "第一张单"},
                 {aPrior, QStyle::SP_MediaSeekBackward, "上一张单"},
                 {aNext, QStyle::SP_MediaSeekForward, "下一张单"},
                 {aLast, QStyle::SP_MediaSkipForward, "最后一张单"}};
    for (const auto& m : moves) {
        auto* b = new QToolButton(navigator);
        b->setIcon(style()->standardIcon(m.icon));
        b->setToolTip(QString::fromUtf8(m.hint));
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, m.action, &QAction::trigger);
        connect(m.action, &QAction::changed, b, [b, a = m.action] { b->setEnabled(a->isEnabled()); });
        navigator->addWidget(b);
    }
    auto* exitBar = new QToolBar(this);
    auto* exit = new QToolButton(exitBar);
    aExit->setIconText(QStringLiteral("返回"));
    exit->setDefaultAction(aExit);
    exit->setFocusPolicy(Qt::NoFocus);
    exitBar->addWidget(exit);

    auto* controlBar = new QHBoxLayout;
    controlBar->addWidget(ToolBar1);
    controlBar->addStretch();
    controlBar->addWidget(navigator);
    controlBar->addWidget(exitBar);

    // The text "Title" marks a label no concrete document has set; FormShow replaces it with the
    // spaced window title.
    Label1 = new QLabel(QStringLiteral("Title"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont title = Label1->font();
    title.setPixelSize(22);
    title.setBold(true);
    Label1->setFont(title);
    Label1->setStyleSheet(QStringLiteral("color: navy;"));

    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    HeaderLayout = new QGridLayout(Panel3);
    HeaderLayout->setContentsMargins(8, 4, 8, 4);
    HeaderLayout->setHorizontalSpacing(6);
    HeaderLayout->setVerticalSpacing(6);
    // Three columns of boxes share the width alike, however many boxes a row
    // holds: a drop-down alone in the last column is not squeezed.
    for (int column = 1; column <= 5; column += 2)
        HeaderLayout->setColumnStretch(column, 1);

    DBGrid1 = new TEditGrid(QStringLiteral("DBGrid1"), this);
    // The line grid edits the lines' source directly, so its edits reach the shared dataset.
    DBGrid1->SetDataSource(mxSource_);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);
    TotalLayout = new QHBoxLayout(Panel2);
    TotalLayout->setContentsMargins(8, 4, 8, 4);
    auto* total = new QLabel(QStringLiteral("合计"), Panel2);
    QFont bold = total->font();
    bold.setBold(true);
    total->setFont(bold);
    TotalLayout->addWidget(total);
    TotalLayout->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(controlBar);
    layout->addWidget(Label1);
    layout->addWidget(Panel3);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(Panel2);
}

QLineEdit* TfrmComDj::AddHeaderEdit(const QString& label, const QString& objectName, const QString& fieldName,
                                    int row, int column, int span) {
    auto* edit = new QLineEdit(Panel3);
    edit->setObjectName(objectName);
    auto* caption = new QLabel(label, Panel3);
    caption->setBuddy(edit);
    // Logical column c puts its caption in grid column 2c and its box from 2c+1 over 2·span-1
    // columns. For example, column 1 with span 2 puts the caption in 2 and the box across 3, 4 and
    // 5.
    HeaderLayout->addWidget(caption, row, column * 2, Qt::AlignRight);
    HeaderLayout->addWidget(edit, row, column * 2 + 1, 1, span * 2 - 1);
    BindLineEdit(edit, zbSource_, fieldName);
    rules_->AddControl(edit, fieldName);
    // FormShow reads this property to find the box's field, both for read-only shading and for
    // lookups that open when the box is left empty.
    edit->setProperty("sylvarField", fieldName);
    // The first header box created becomes DBEdit1, the box that takes the focus on showing and on
    // a new document.
    if (!DBEdit1)
        DBEdit1 = edit;
    return edit;
}

QComboBox* TfrmComDj::AddHeaderCombo(const QString& label, const QString& objectName, const QString& fieldName,
                                     int row, int column, int span, ComboValue mode) {
    auto* box = new QComboBox(Panel3);
    box->setObjectName(objectName);
    auto* caption = new QLabel(label, Panel3);
    caption->setBuddy(box);
    HeaderLayout->addWidget(caption, row, column * 2, Qt::AlignRight);
    HeaderLayout->addWidget(box, row, column * 2 + 1, 1, span * 2 - 1);
    BindComboBox(box, zbSource_, fieldName, mode);
    rules_->AddControl(box, fieldName);
    return box;
}

bool TfrmComDj::PickGoods(const QString& typed) {
    ClientDataSet& mx = MxDataSet();
    // No pick in view mode, on read-only lines or before the lines are open.
    if (IsViewMode() || mx.ReadOnly || !mx.Active())
        return false;
    // An empty grid gets a new line first, so the chosen good has a row to go into.
    if (mx.IsEmpty() && !mx.IsEditing())
        mx.Append();
    masterdata::TfrmHpHelp help(this);
    help.TargetDataSet = &mx;
    help.TargetFields = QStringLiteral("aBH");
    help.SourceFields = QStringLiteral("BH");
    help.Edit1->setText(typed);
    const bool chosen = help.exec() == QDialog::Accepted;
    // Nothing chosen for an unknown code: the code does not stay on a line without a good.
    if (!chosen && mx.IsEditing() && mx.FieldByName(QStringLiteral("HPID")).AsInteger() == 0)
        mx.SetIfDiffers(QStringLiteral("aBH"), QString());
    return chosen;
}

void TfrmComDj::WarnOfStockLimit(bool goodsGoOut, const QString& verb) {
    ClientDataSet& mx = MxDataSet();
    // Only a line being inserted is checked; edits of existing lines never warn.
    if (mx.State() != DataSetState::Insert)
        return;
    const double quantity = mx.FieldByName(QStringLiteral("SL")).AsFloat();
    const qint64 good = mx.FieldByName(QStringLiteral("HPID")).AsInteger();
    if (quantity == 0 || good == 0)
        return;
    const std::optional<StockGoods> goods = StockGoodsById(good);
    if (!goods)
        return;
    const QString warning =
        StockLimitWarning(*goods, quantity, goodsGoOut, verb, mx.FieldByName(QStringLiteral("aPM")).AsString());
    // Queued, so the message box opens after the data event has finished rather than inside it.
    if (!warning.isEmpty())
        QMetaObject::invokeMethod(
            this, [warning] { AppMessages().warning(QStringLiteral("提醒你"), warning); }, Qt::QueuedConnection);
}

void TfrmComDj::KeepTotal(QChar kind, Field* field, const QStringList& inputs,
                          const std::function<double(double, double, double)>& share, const QString& totalField) {
    // A change of 0 leaves the header alone, so moving through lines without changing them never
    // puts it in Edit.
    const double change = TotalChange(kind, field, inputs, share);
    if (change == 0)
        return;
    ClientDataSet& zb = ZbDataSet();
    if (zb.State() == DataSetState::Browse)
        zb.Edit();
    Field& total = zb.FieldByName(totalField);
    // The header total always keeps two decimals, whatever the field's display pattern.
    total.SetValue(RoundValue(total.AsFloat() + change, 2));
}

double TfrmComDj::TotalChange(QChar kind, Field* field, const QStringList& inputs,
                              const std::function<double(double, double, double)>& share) {
    ClientDataSet& mx = MxDataSet();
    Field* fields[3] = {};
    // Only 'E' has to be about one of the inputs; every other kind always counts.
    bool concerned = kind != u'E';
    for (qsizetype i = 0; i < inputs.size() && i < 3; ++i) {
        fields[i] = mx.FindField(inputs[i]);
        concerned = concerned || (field && fields[i] == field);
    }
    if (!concerned)
        return 0;
    auto before = [this](const Field* f) { return f ? GetMxOldValue(*f).toDouble() : 0.0; };
    auto now = [](const Field* f) { return f ? f->AsFloat() : 0.0; };
    // The old value comes from the snapshot and the new one from the fields; 'D' counts the line
    // as zero now.
    const double old = share(before(fields[0]), before(fields[1]), before(fields[2]));
    const double current = kind == u'D' ? 0 : share(now(fields[0]), now(fields[1]), now(fields[2]));
    // After an 'E' the snapshot takes the new inputs, so the next edit counts only its own step.
    // For example, with share = a*b, quantity 2 and price 5 give 10; quantity 3 gives +5; then
    // price 6 gives 18-15 = +3.
    if (kind == u'E') {
        for (const Field* f : fields) {
            if (f)
                SetMxOldValue(*f, f->AsFloat());
        }
    }
    return current - old;
}

QAction* TfrmComDj::AddCommand(const QString& name, const QString& caption, const QKeySequence& key,
                               const QString& toolText, std::function<void()> run) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    if (!key.isEmpty())
        action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    action->setIconText(toolText);
    addAction(action);
    // The function is moved into the lambda, so the caller's copy is not needed afterwards.
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    auto* button = new QToolButton(ToolBar1);
    button->setDefaultAction(action);
    button->setFocusPolicy(Qt::NoFocus);
    // Each added command goes at the end of the tool bar, after a separator of its own.
    ToolBar1->addSeparator();
    ToolBar1->addWidget(button);
    return action;
}

void TfrmComDj::SetHeaderLookup(QLineEdit* edit, std::function<void()> lookup) {
    // Kept in two places: rules_ uses it, and lookups_ lets eventFilter open it when a box in
    // ZbHelpFields is left empty.
    rules_->SetLookup(edit, lookup);
    lookups_.insert(edit, std::move(lookup));
}

QLineEdit* TfrmComDj::AddTotal(const QString& label, const QString& objectName, const QString& fieldName) {
    QLineEdit* box = AddFigure(label, objectName);
    BindLineEdit(box, zbSource_, fieldName);
    return box;
}

QLineEdit* TfrmComDj::AddFigure(const QString& label, const QString& objectName) {
    auto* caption = new QLabel(label, Panel2);
    auto* box = new QLineEdit(Panel2);
    box->setObjectName(objectName);
    SetDisplayOnly(box);
    box->setAlignment(Qt::AlignRight);
    box->setMaximumWidth(140);
    // Inserting just before the last item, the stretch, keeps the figures in the order they were
    // added, right after 合计.
    TotalLayout->insertWidget(TotalLayout->count() - 1, caption);
    TotalLayout->insertWidget(TotalLayout->count() - 1, box);
    return box;
}

QString TfrmComDj::SpacedTitle(const QString& caption) {
    QString out;
    for (const QChar c : caption) {
        out += c;
        // Each non-ASCII character is followed by two spaces, and the trailing ones are trimmed.
        // E.g. "采购单" becomes "采  购  单"; ASCII text stays as it is.
        if (c.unicode() > 0x7F)
            out += QStringLiteral("  ");
    }
    return out.trimmed();
}

bool TfrmComDj::Names(const QString& list, const QString& fieldName) {
    // Case-insensitive: Names("a; b", "B") is true. An empty name is always false, so the empty
    // piece after the final ';' never matches.
    return !fieldName.isEmpty() && normalised(list).split(u';').contains(fieldName.toUpper());
}

QVariant TfrmComDj::GetMxOldValue(const QString& fieldName) const {
    const Field* f = MxDataSet().FindField(fieldName);
    return f && f->Index() < mxOldValues_.size() ? mxOldValues_[f->Index()] : QVariant();
}

void TfrmComDj::SetMxOldValue(const QString& fieldName, const QVariant& value) {
    if (const Field* f = MxDataSet().FindField(fieldName))
        SetMxOldValue(*f, value);
}

QVariant TfrmComDj::GetMxOldValue(const Field& field) const {
    return field.Index() < mxOldValues_.size() ? mxOldValues_[field.Index()] : QVariant();
}

void TfrmComDj::SetMxOldValue(const Field& field, const QVariant& value) {
    // Writes outside the snapshot's size are ignored, so nothing is stored before snapshotLine has
    // sized it.
    if (field.Index() < mxOldValues_.size())
        mxOldValues_[field.Index()] = value;
}

// ---- Showing ----------------------------------------------------------------------

void TfrmComDj::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FormShow runs on the first show only; later show events, such as a restore from minimized,
    // change nothing.
    if (shown_)
        return;
    shown_ = true;
    FormShow();
}

void TfrmComDj::FormShow() {
    WaitCursor wait;
    fillHeaderLists();
    ClientDataSet& zb = ZbDataSet();
    ClientDataSet& mx = MxDataSet();
    // 1. The borrowed datasets get this window's handlers.
    zbWasReadOnly_ = zb.ReadOnly;
    mxWasReadOnly_ = mx.ReadOnly;
    installHandlers();
    // 2. The line snapshot.
    mxOldValues_.clear();
    // 3. Rights.
    ApplyActionRights(this);
    // 4. Settings.
    normaliseSettings();
    // The header's required fields are set after normalising, so rules_ gets the upper-case
    // ";"-list.
    rules_->SetRequiredFields(ZbMustFields);
    // 5. The grid: titles centred.
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // 6. The title.
    if (Label1->text() == QStringLiteral("Title"))
        Label1->setText(SpacedTitle(windowTitle()));
    // 7. Lookups that open when their box is left empty.
    helpEdits_.clear();
    // Only lookups whose box is bound to a field named in ZbHelpFields open when left empty.
    for (auto it = lookups_.cbegin(); it != lookups_.cend(); ++it) {
        if (Names(ZbHelpFields, it.key()->property("sylvarField").toString()))
            helpEdits_.append(it.key());
    }
    // 10. A list window's guard is the document's.
    if (ZbDelTables.isEmpty()) {
        // With no guard set by the document, the guard is taken from the active MDI subwindow when
        // that is a TfrmComJbzl.
        if (QMainWindow* main = MainForm()) {
            if (auto* area = main->findChild<QMdiArea*>()) {
                if (QMdiSubWindow* sub = area->activeSubWindow()) {
                    if (auto* list = qobject_cast<TfrmComJbzl*>(sub->widget())) {
                        ZbDelTables = list->ReferenceTables;
                        ZbDelWhere = list->ReferenceConditions;
                    }
                }
            }
        }
    }
    // 11. View mode: both datasets read-only.
    zb.ReadOnly = IsViewMode();
    mx.ReadOnly = IsViewMode();
    SetCanSave(false);
    // The header is opened if the list had not opened it yet, before the boxes are shaded by their
    // fields.
    if (!zb.Active())
        zb.Open();
    // Boxes of read-only fields are grey (not in view mode, where all are).
    for (QLineEdit* edit : Panel3->findChildren<QLineEdit*>()) {
        const Field* f = zb.Active() ? zb.FindField(edit->property("sylvarField").toString()) : nullptr;
        if (f && f->ReadOnly && !IsViewMode()) {
            QPalette p = edit->palette();
            p.setColor(QPalette::Base, kReadOnlyColour);
            edit->setPalette(p);
        }
    }
    // 12. A new document at once.
    if (OpenMode == QStringLiteral("A") || OpenMode == QStringLiteral("I"))
        aNewExecute();
    // 13. View: the editing actions off for good.
    if (IsViewMode()) {
        for (QAction* a : {aSave, aCancel, aNew, aDel, aInsert, aDelete}) {
            // A tag of 1 keeps these off through every later SetButton and SetCanSave, since both
            // require TagOf == 0.
            SetTag(a, 1);
            a->setEnabled(false);
        }
    }
    // 14. The lines, then the grids' designed column layouts and the user's
    // (read after the lines open, so titles and widths are the fields' own,
    // as they are again when the window closes).
    IniRecord();
    for (ColumnLayoutGrid* grid : layoutGrids())
        PrepareColumnLayout(*grid, columnFile(grid), grid->Tag == 0 && !CurrentUser.isAdministrator());
    moveToFirstCell();
    rules_->WatchKeys(this);
    // Every child that exists now gets the filter. Widgets created later are not filtered.
    EnterMovesOn::Install(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // 15. The focus.
    if (!IsViewMode() && DBEdit1)
        DBEdit1->setFocus();
    else {
        DBGrid1->setFocus();
        // In view mode, or without a header box, the grid takes the focus and selects whole rows.
        DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    SetButton();
}

void TfrmComDj::installHandlers() {
    // The guard stops a second call from saving this window's own handlers over the list's.
    if (handlersInstalled_)
        return;
    ClientDataSet& zb = ZbDataSet();
    ClientDataSet& mx = MxDataSet();
    // The list's handlers are saved before any are replaced, so restoreHandlers can put back
    // exactly those.
    zbSaved_ = SaveDataSetEvents(zb);
    mxSaved_ = SaveDataSetEvents(mx);
    handlersInstalled_ = true;
    zb.OnNewRecord = [this](ClientDataSet& d) { ZbOnNewRecord(d); };
    zb.BeforeEdit = [this](ClientDataSet& d) { ZbBeforeEdit(d); };
    zb.BeforePost = [this](ClientDataSet& d) { ZbBeforePost(d); };
    zb.AfterPost = [this](ClientDataSet& d) { ZbAfterPost(d); };
    zb.BeforeScroll = [this](ClientDataSet& d) { ZbBeforeScroll(d); };
    zb.AfterScroll = [this](ClientDataSet& d) { ZbAfterScroll(d); };
    mx.BeforeInsert = [this](ClientDataSet& d) { MxBeforeInsert(d); };
    mx.OnNewRecord = [this](ClientDataSet& d) { MxOnNewRecord(d); };
    mx.AfterInsert = [this](ClientDataSet& d) { MxAfterInsert(d); };
    mx.BeforeEdit = [this](ClientDataSet& d) { MxBeforeEdit(d); };
    mx.BeforePost = [this](ClientDataSet& d) { MxBeforePost(d); };
    mx.AfterPost = [this](ClientDataSet& d) { MxAfterPost(d); };
    mx.BeforeDelete = [this](ClientDataSet& d) { MxBeforeDelete(d); };
    mx.AfterDelete = [this](ClientDataSet& d) { MxAfterDelete(d); };
    mx.BeforeCancel = [this](ClientDataSet& d) { MxBeforeCancel(d); };
    mx.AfterCancel = [this](ClientDataSet& d) { MxAfterCancel(d); };
    // The connections are kept so restoreHandlers can cut these three without touching other slots
    // on the sources.
    zbStateConnection_ = connect(zbSource_, &DataSource::stateChanged, this, [this] { sZbStateChange(); });
    zbDataConnection_ = connect(zbSource_, &DataSource::dataChanged, this, [this](Field* f) { sZbDataChange(f); });
    mxDataConnection_ = connect(mxSource_, &DataSource::dataChanged, this, [this](Field* f) { sMxDataChange(f); });
}

void TfrmComDj::restoreHandlers() {
    if (!handlersInstalled_)
        return;
    handlersInstalled_ = false;
    disconnect(zbStateConnection_);
    disconnect(zbDataConnection_);
    disconnect(mxDataConnection_);
    if (zbSource_ && zbSource_->DataSet())
        RestoreDataSetEvents(*zbSource_->DataSet(), zbSaved_);
    if (mxSource_ && mxSource_->DataSet())
        RestoreDataSetEvents(*mxSource_->DataSet(), mxSaved_);
}

void TfrmComDj::normaliseSettings() {
    for (QString* list : {&ZbMustFields, &MxMustFields, &ZbHelpFields, &MxHelpFields})
        *list = normalised(*list);
    // The line-number field is trimmed and upper-cased like the lists, so an empty setting stays
    // empty and turns numbering off.
    MxLineNoField = MxLineNoField.trimmed().toUpper();
}

// ---- Buttons ----------------------------------------------------------------------

void TfrmComDj::SetButton() {
    ClientDataSet& zb = ZbDataSet();
    const bool zbRows = zb.Active() && !zb.IsEmpty();
    ClientDataSet& mx = MxDataSet();
    const bool mxRows = mx.Active() && !mx.IsEmpty();
    const bool gridEditable = !mx.ReadOnly;
    auto on = [](QAction* a, bool value) { a->setEnabled(TagOf(a) == 0 && value); };
    // Print and preview need a saved document: they are off while anything is unsaved.
    on(aPrint, !canSave_ && zbRows);
    on(aPreview, !canSave_ && zbRows);
    on(aNew, true);
    on(aDel, zbRows);
    on(aInsert, zbRows && gridEditable);
    on(aDelete, mxRows && gridEditable);
    // RecNo counts from 0. First and Prior are off on row 0. Next and Last stay on while rows
    // follow or more can be fetched, e.g. RecNo 2 of 3 rows with none pending turns them off.
    const bool moves = !SingleDoc && zbRows;
    aFirst->setEnabled(moves && zb.RecNo() > 0);
    aPrior->setEnabled(moves && zb.RecNo() > 0);
    aNext->setEnabled(moves && (zb.RecNo() < zb.RecordCount() - 1 || zb.HasMoreRows()));
    aLast->setEnabled(moves && (zb.RecNo() < zb.RecordCount() - 1 || zb.HasMoreRows()));
}

void TfrmComDj::SetCanSave(bool value) {
    canSave_ = value;
    // The dataset is checked before ZbDataSet is called, so this also works while the source has
    // no dataset.
    const bool rows = zbSource_->DataSet() && ZbDataSet().Active() && !ZbDataSet().IsEmpty();
    aSave->setEnabled(TagOf(aSave) == 0 && value);
    aCancel->setEnabled(TagOf(aCancel) == 0 && value);
    aPreview->setEnabled(TagOf(aPreview) == 0 && !value && rows);
    aPrint->setEnabled(TagOf(aPrint) == 0 && !value && rows);
}

// ---- Header events ----------------------------------------------------------------

void TfrmComDj::sZbStateChange() {
    // Only switches saving on; switching it off is left to saving and cancelling.
    if (ZbDataSet().IsEditing())
        SetCanSave(true);
}

void TfrmComDj::sZbDataChange(Field* field) {
    headerBoxChanged(field);
}

void TfrmComDj::ZbOnNewRecord(ClientDataSet& ds) {
    for (int i = 0; i < ds.FieldCount(); ++i) {
        Field& f = ds.FieldAt(i);
        // New headers start with every stored number at 0. Data date fields take the user's
        // remembered date when DefaultDate has one.
        if (f.IsNumeric() && f.Kind() != FieldKind::Calculated)
            f.SetValue(0);
        else if (f.DataType() == FieldType::Date && f.Kind() == FieldKind::Data) {
            if (const std::optional<QVariant> date =
                    DefaultDate(CurrentUser.ID, ds.Name(), f.FieldName()))
                f.SetValue(*date);
        }
    }
    headerBoxDefaults(ds);
}

void TfrmComDj::ZbBeforeEdit(ClientDataSet&) {}

// Box values reach the fields first, then numbers are rounded and required fields checked. An ID
// is assigned only to an inserted header and only when AutoID is set.
void TfrmComDj::ZbBeforePost(ClientDataSet& ds) {
    headerBoxesBeforePost(ds);
    rules_->RoundNumbers();
    rules_->CheckRequired();
    if (AutoID && ds.State() == DataSetState::Insert)
        TData::Instance().SetID(ds);
}

void TfrmComDj::ZbAfterPost(ClientDataSet&) {
    rules_->RememberDates();
}

void TfrmComDj::ZbBeforeScroll(ClientDataSet&) {
    // closing_ keeps cancelling and deleting from prompting. Throwing EAbort stops the scroll when
    // the user cancels or the save fails.
    if (closing_ || !canSave_)
        return;
    if (!SaveQuery())
        throw EAbort();
}

void TfrmComDj::ZbAfterScroll(ClientDataSet&) {
    // While a whole document is being deleted its pending line deletions stay.
    if (!closing_)
        IniRecord();
}

// ---- Line events ------------------------------------------------------------------

void TfrmComDj::snapshotLine() {
    ClientDataSet& mx = MxDataSet();
    // Numeric nulls become 0 in the snapshot, so share() always gets numbers.
    mxOldValues_.resize(mx.FieldCount());
    for (int i = 0; i < mx.FieldCount(); ++i) {
        const Field& f = mx.FieldAt(i);
        mxOldValues_[i] = f.IsNumeric() && f.IsNull() ? QVariant(0) : f.Value();
    }
}

void TfrmComDj::MxBeforeInsert(ClientDataSet&) {
    // Tracking stays off while OnNewRecord fills in defaults; those values are not changes for the
    // totals.
    mxTracking_ = false;
}

void TfrmComDj::MxOnNewRecord(ClientDataSet& ds) {
    for (int i = 0; i < ds.FieldCount(); ++i) {
        Field& f = ds.FieldAt(i);
        if (f.IsNumeric() && f.Kind() != FieldKind::Calculated)
            f.SetInitialValue(0);
    }
    // A date column typed into starts at the date last typed there; one only
    // shown (a settled document's date) has none to remember.
    for (const EditGridColumn& c : DBGrid1->Columns()) {
        Field* f = c.ReadOnly ? nullptr : ds.FindField(c.FieldName);
        if (f && f->DataType() == FieldType::Date) {
            if (const std::optional<QVariant> date = DefaultDate(CurrentUser.ID, ds.Name(), f->FieldName()))
                f->SetValue(*date);
        }
    }
}

void TfrmComDj::MxAfterInsert(ClientDataSet&) {
    // The snapshot holds the new line's defaults, so the first amounts typed are counted from
    // them.
    snapshotLine();
    mxTracking_ = true;
}

void TfrmComDj::MxBeforeEdit(ClientDataSet&) {
    snapshotLine();
    mxTracking_ = true;
}

void TfrmComDj::MxBeforePost(ClientDataSet& ds) {
    RoundToShownDecimals(ds);
    const QList<QStringView> must = namesIn(MxMustFields);
    for (int i = 0; i < ds.FieldCount(); ++i) {
        Field& f = ds.FieldAt(i);
        // At the first required field left empty: warn, move to its column if the grid shows it,
        // and throw EAbort so the post fails and the line stays in editing.
        if (!among(must, f.FieldName()) || filled(f))
            continue;
        AppMessages().warning(QStringLiteral("录入错误"),
                              QStringLiteral("'") + f.DisplayLabel + QStringLiteral("'未录入, 请继续录入!"));
        const int column = DBGrid1->IndexOfColumn(f.FieldName());
        if (column >= 0)
            DBGrid1->MoveTo(DBGrid1->CurrentRow(), column);
        throw EAbort();
    }
}

void TfrmComDj::MxAfterPost(ClientDataSet& ds) {
    // Dates typed into editable date columns are remembered, so MxOnNewRecord can start the next
    // line with them.
    for (const EditGridColumn& c : DBGrid1->Columns()) {
        const Field* f = c.ReadOnly ? nullptr : ds.FindField(c.FieldName);
        if (f && f->DataType() == FieldType::Date && !f->IsNull())
            RememberDate(CurrentUser.ID, ds.Name(), f->FieldName(), f->AsDate());
    }
    // Lines posted with the display suspended (the save preparing every line)
    // set the buttons once, when it is done.
    if (ds.ControlsDisabled())
        return;
    // Any line post marks the document unsaved and updates the buttons.
    SetCanSave(true);
    SetButton();
}

void TfrmComDj::MxBeforeDelete(ClientDataSet&) {
    // The snapshot taken before the delete lets TotalField('D') take the deleted line's values out
    // of the totals.
    snapshotLine();
}

void TfrmComDj::MxAfterDelete(ClientDataSet&) {
    // closing_ is set while a whole document is deleted or the window closes, so no totals are
    // kept then.
    if (closing_)
        return; // the whole document goes: no totals to keep
    SetCanSave(true);
    SetButton();
    TotalField(u'D', nullptr);
}

void TfrmComDj::MxBeforeCancel(ClientDataSet& ds) {
    // The state is read now, because after the cancel it is Browse.
    cancellingEdit_ = ds.State() == DataSetState::Edit;
    // A tracked new line has already been added to the totals through 'E'. 'D' takes it back out,
    // since its snapshot holds the values typed last.
    if (ds.State() == DataSetState::Insert && mxTracking_)
        TotalField(u'D', nullptr);
}

void TfrmComDj::MxAfterCancel(ClientDataSet&) {
    SetCanSave(true);
    SetButton();
    // An edit cancelled brings the old values back: count them again.
    if (cancellingEdit_ && mxTracking_ && !mxOldValues_.isEmpty())
        TotalField(u'C', nullptr);
    cancellingEdit_ = false;
    mxTracking_ = false;
}

void TfrmComDj::sMxDataChange(Field* field) {
    ClientDataSet& mx = MxDataSet();
    // Only changes to a field of a line being edited count; moves and re-reads pass through.
    if (!field || !mx.IsEditing())
        return;
    // A line typed into or picked is a change, posted or not: saving and the
    // prompt must know of it before the line is left.
    if (!canSave_)
        SetCanSave(true);
    if (mxTracking_)
        TotalField(u'E', field);
}

// The default keeps no totals; a concrete document overrides this to keep its own.
void TfrmComDj::TotalField(QChar, Field*) {}

// ---- Lines ------------------------------------------------------------------------

void TfrmComDj::IniRecord() {
    WaitCursor wait;
    ClientDataSet& mx = MxDataSet();
    // Closing and opening re-reads the line dataset for the current header.
    mx.Close();
    mx.Open();
    mx.First();
    // Tracking is off until the next edit or insert takes a new snapshot.
    mxTracking_ = false;
    moveToFirstCell();
    SetButton();
}

// The first cell a user may type into, in the grid's (the user's) order.
void TfrmComDj::moveToFirstCell() {
    // Goes by the grid's own column order, so it follows the user's layout.
    for (int c = 0; c < DBGrid1->Columns().size(); ++c) {
        if (DBGrid1->ColumnEditable(c)) {
            DBGrid1->MoveTo(DBGrid1->CurrentRow(), c);
            break;
        }
    }
}

bool TfrmComDj::lineComplete() const {
    ClientDataSet& mx = MxDataSet();
    const QList<QStringView> must = namesIn(MxMustFields);
    for (int i = 0; i < mx.FieldCount(); ++i) {
        const Field& f = mx.FieldAt(i);
        if (among(must, f.FieldName()) && !filled(f))
            return false;
    }
    return true;
}

void TfrmComDj::MxBeforeApplyUpdates() {
    ClientDataSet& zb = ZbDataSet();
    ClientDataSet& mx = MxDataSet();
    QList<std::pair<QString, QString>> pairs;
    // ZbToMxFields is "header,line;…". Pieces without exactly one comma are skipped.
    for (const QString& part : ZbToMxFields.split(u';', Qt::SkipEmptyParts)) {
        const QStringList two = part.split(u',');
        if (two.size() == 2)
            pairs.append({two[0].trimmed(), two[1].trimmed()});
    }
    mx.DisableControls();
    // Post calculates each row once its values are in; no need to after each
    // of them (a long document's lines all change here).
    const bool calculating = mx.AutoCalcFields;
    // The scope guard restores AutoCalcFields even if a Post throws.
    mx.AutoCalcFields = false;
    const auto restore = qScopeGuard([&mx, calculating] { mx.AutoCalcFields = calculating; });
    const int current = mx.RecNo();
    int position = 0;
    // Positions count from 1, so the lines are numbered 1, 2, 3 … in the dataset's current order.
    for (mx.First(); !mx.Eof(); mx.Next()) {
        ++position;
        bool changed = false;
        for (const auto& [from, to] : pairs) {
            const QVariant value = zb[from];
            Field& f = mx.FieldByName(to);
            // Null-ness is compared as well as the value, so a null and a non-null value count as
            // different.
            if (f.Value() != value || f.IsNull() != value.isNull()) {
                // Edit is called once per row, however many fields of that row change.
                if (!changed)
                    mx.Edit();
                changed = true;
                f.SetValue(value);
            }
        }
        if (!MxLineNoField.isEmpty()) {
            Field& no = mx.FieldByName(MxLineNoField);
            if (no.AsInteger() != position) {
                if (!changed)
                    mx.Edit();
                changed = true;
                no.SetValue(position);
            }
        }
        if (changed)
            mx.Post();
    }
    if (current >= 0 && current < mx.RecordCount())
        mx.SetRecNo(current);
    mx.EnableControls();
    // Copying values can create changes of its own, which also have to mark the document unsaved.
    if (mx.ChangeCount() > 0)
        SetCanSave(true);
    SetButton();
}

// ---- Saving -----------------------------------------------------------------------

bool TfrmComDj::aSaveExecute() {
    WaitCursor wait;
    // An EAbort from a post (a required field missing) becomes false, and the document stays open
    // with its changes.
    try {
        return saveDocument();
    } catch (const EAbort&) {
        return false;
    }
}

bool TfrmComDj::saveDocument() {
    ClientDataSet& zb = ZbDataSet();
    ClientDataSet& mx = MxDataSet();
    // A cell that cannot be committed stops the save before anything is posted.
    if (!DBGrid1->CommitCell())
        return false;
    // 1. A new line is kept only when complete; an edited one is posted.
    if (mx.State() == DataSetState::Insert) {
        if (lineComplete())
            mx.Post();
        else
            mx.Cancel();
    } else if (mx.State() == DataSetState::Edit) {
        mx.Post();
    }
    // 2. The header.
    if (zb.IsEditing())
        zb.Post();
    // 3.–5. The lines take the header's values and their numbers, and the
    // document goes to the server in one request, the header first: a refusal
    // leaves every change pending and nothing half-saved.
    MxBeforeApplyUpdates();
    // MxBeforeApplyUpdates' own edits turned tracking on; it is switched off so nothing after the
    // save feeds the totals.
    mxTracking_ = false;
    QList<ClientDataSet*> together = {&zb, &mx};
    together += SavedWithDocument();
    // Anything but 0 means the request was refused: false keeps every change pending and the
    // window on the document.
    if (ApplyUpdatesTogether(std::span<ClientDataSet* const>(together.constData(), together.size()), 0) != 0)
        return false;
    // 6.–7.
    SetCanSave(false);
    IniRecord();
    // Once saved, a new document becomes one being modified.
    if (OpenMode == QStringLiteral("A") || OpenMode == QStringLiteral("I"))
        OpenMode = QStringLiteral("M");
    return true;
}

void TfrmComDj::discardChanges() {
    ClientDataSet& zb = ZbDataSet();
    ClientDataSet& mx = MxDataSet();
    // The order is: the cell's typing, then the open line and its pending changes, then the open
    // header and its changes.
    DBGrid1->CancelCell();
    mxTracking_ = false;
    if (mx.IsEditing())
        mx.Cancel();
    mx.CancelUpdates();
    if (zb.IsEditing())
        zb.Cancel();
    zb.CancelUpdates();
}

void TfrmComDj::aCancelExecute() {
    const bool wasClosing = closing_;
    closing_ = true; // no save prompt while the header moves back
    discardChanges();
    closing_ = wasClosing;
    // canSave_ is cleared and the lines re-read, so they show the saved state.
    SetCanSave(false);
    IniRecord();
}

bool TfrmComDj::SaveQuery() {
    switch (AppMessages().question(QStringLiteral("资料保存"), QStringLiteral("是否保存对当前资料的修改?"),
                                   MessageButton::Yes | MessageButton::No | MessageButton::Cancel)) {
    case MessageButton::Yes:
        // A Yes that did not save keeps the user on the document.
        return aSaveExecute();
    case MessageButton::No:
        aCancelExecute();
        return true;
    default:
        // Cancel, or closing the question, keeps the user on the document.
        return false;
    }
}

void TfrmComDj::aNewExecute() {
    ClientDataSet& zb = ZbDataSet();
    if (canSave_ && zb.State() == DataSetState::Insert && !SaveQuery())
        return;
    if (canSave_ && zb.State() != DataSetState::Insert && !SaveQuery())
        return;
    try {
        // Append scrolls the header, and ZbBeforeScroll may throw EAbort when the prompt is
        // cancelled; the current document then stays.
        zb.Append();
    } catch (const EAbort&) {
        return;
    }
    OpenMode = QStringLiteral("A");
    if (DBEdit1)
        DBEdit1->setFocus();
    SetButton();
}

// ---- Deleting ---------------------------------------------------------------------

void TfrmComDj::aDelExecute() {
    const QString title = QStringLiteral("资料删除");
    auto confirmed = [&] {
        return AppMessages().question(title, QStringLiteral("确定要删除此张单吗?"), MessageButton::Yes | MessageButton::No,
                                      MessageButton::No) == MessageButton::Yes;
    };
    if (!confirmed())
        return;
    ClientDataSet& zb = ZbDataSet();
    if (zb.State() == DataSetState::Insert) {
        if (confirmed())
            aCancelExecute();
        return;
    }
    // A document still referenced by the guard's tables is refused before anything is deleted.
    if (!ZbDelTables.trimmed().isEmpty() && HasReferences(zb, ZbDelTables, ZbDelWhere)) {
        AppMessages().warning(title, QStringLiteral("已有明细资料,不能删除!"));
        return;
    }
    deleteDocument();
}

bool TfrmComDj::deleteDocument() {
    ClientDataSet& zb = ZbDataSet();
    ClientDataSet& mx = MxDataSet();
    // closing_ keeps ZbAfterScroll from re-reading the lines and MxAfterDelete from keeping totals
    // while the document is removed.
    closing_ = true;
    discardChanges();
    // Every line, then the header, in one request.
    mx.DisableControls();
    mx.First();
    while (!mx.IsEmpty())
        mx.Delete();
    mx.EnableControls();
    zb.Delete();
    // The lines are sent before the header, in one request.
    const bool refused = ApplyUpdatesTogether({&mx, &zb}, 0) != 0;
    closing_ = false;
    if (refused) {
        // Refused: the document stays as it was.
        zb.CancelUpdates();
        mx.CancelUpdates();
        SetCanSave(false);
        IniRecord();
        return false;
    }
    SetCanSave(false);
    IniRecord();
    return true;
}

void TfrmComDj::aInsertExecute() {
    if (!aInsert->isEnabled())
        return;
    DBGrid1->setFocus();
    // The grid takes the focus first, so the new row opens where the user will type.
    DBGrid1->InsertRow();
}

void TfrmComDj::aDeleteExecute() {
    if (!aDelete->isEnabled() || MxDataSet().IsEmpty())
        return;
    if (AppMessages().question(QStringLiteral("资料删除"), QStringLiteral("确定要删除此项资料吗?"),
                               MessageButton::Yes | MessageButton::No, MessageButton::No) != MessageButton::Yes)
        return;
    // The cell's typing is dropped first, so it does not post the line being removed.
    DBGrid1->CancelCell();
    ClientDataSet& mx = MxDataSet();
    // A line that was never saved only needs cancelling; nothing is deleted.
    if (mx.State() == DataSetState::Insert) {
        mx.Cancel();
        return;
    }
    // Pending edits are cancelled before the delete, so the totals start from the stored values.
    if (mx.State() == DataSetState::Edit)
        mx.Cancel();
    mx.Delete();
}

// ---- Navigation -------------------------------------------------------------------

void TfrmComDj::moveHeader(void (ClientDataSet::*step)()) {
    // First, Prior, Next and Last share this wrapper. The EAbort thrown by ZbBeforeScroll just
    // leaves the user on the document.
    try {
        (ZbDataSet().*step)();
    } catch (const EAbort&) {
        // the save prompt kept the user on the document
    }
    SetButton();
}

void TfrmComDj::aFirstExecute() {
    moveHeader(&ClientDataSet::First);
}

void TfrmComDj::aPriorExecute() {
    moveHeader(&ClientDataSet::Prior);
}

void TfrmComDj::aNextExecute() {
    moveHeader(&ClientDataSet::Next);
}

void TfrmComDj::aLastExecute() {
    moveHeader(&ClientDataSet::Last);
}

// ---- Printing and tools -----------------------------------------------------------

void TfrmComDj::aPreviewExecute() {
    LoadPrintForm(true);
}

void TfrmComDj::aPrintExecute() {
    LoadPrintForm(false);
}

void TfrmComDj::LoadPrintForm(bool preview) {
    WaitCursor wait;
    ClientDataSet& mx = MxDataSet();
    PrintSource source;
    source.title = windowTitle();
    source.date = QDate::currentDate();
    source.font = DBGrid1->font();
    // The header's fields above the lines, the totals below them.
    for (QLabel* caption : Panel3->findChildren<QLabel*>()) {
        // Only labels with a buddy are printed, i.e. the captions made by AddHeaderEdit and
        // AddHeaderCombo.
        if (QWidget* buddy = caption->buddy()) {
            QString value;
            if (auto* edit = qobject_cast<QLineEdit*>(buddy))
                value = edit->text();
            else if (auto* box = qobject_cast<QComboBox*>(buddy))
                value = box->currentText();
            source.heading.append(caption->text() + QStringLiteral("：") + value);
        }
    }
    for (const EditGridColumn& c : DBGrid1->Columns()) {
        // Columns of width 0 are not printed. Any other width that is not positive prints as 80.
        if (c.Width == 0)
            continue;
        const Field* f = mx.FindField(c.FieldName);
        source.columns.append(PrintColumn{c.Title.isEmpty() && f ? f->DisplayLabel : c.Title,
                                          f ? f->Alignment() : Qt::AlignLeft, c.Width > 0 ? c.Width : 80});
    }
    // The row and the display are restored after walking the lines, so printing leaves the cursor
    // where it was.
    const int current = mx.RecNo();
    mx.DisableControls();
    for (mx.First(); !mx.Eof(); mx.Next()) {
        QStringList row;
        for (const EditGridColumn& c : DBGrid1->Columns()) {
            if (c.Width == 0)
                continue;
            const Field* f = mx.FindField(c.FieldName);
            row.append(f ? f->DisplayText() : QString());
        }
        source.rows.append(row);
    }
    if (current >= 0 && current < mx.RecordCount())
        mx.SetRecNo(current);
    mx.EnableControls();
    // A total box with no label as its buddy prints under 合计.
    for (QLineEdit* total : Panel2->findChildren<QLineEdit*>()) {
        QString caption;
        for (QLabel* l : Panel2->findChildren<QLabel*>())
            if (l->buddy() == total)
                caption = l->text();
        source.totals.append((caption.isEmpty() ? QStringLiteral("合计") : caption) + QStringLiteral("：") +
                             total->text());
    }
    Print(source, preview, this);
}

QList<ColumnLayoutGrid*> TfrmComDj::layoutGrids() const {
    QList<ColumnLayoutGrid*> grids;
    // Any item view that is also a ColumnLayoutGrid counts, not only DBGrid1.
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
        if (auto* grid = dynamic_cast<ColumnLayoutGrid*>(view))
            grids.append(grid);
    }
    return grids;
}

QString TfrmComDj::columnFile(const ColumnLayoutGrid* grid) const {
    return ColumnFileBase(CurrentUser.ID, objectName(), grid->LayoutName());
}

void TfrmComDj::aSetColumnExecute() {
    ColumnLayoutGrid* grid = DBGrid1;
    const QWidget* focus = QApplication::focusWidget();
    // The grid holding the focus is laid out; with none focused it is DBGrid1.
    for (ColumnLayoutGrid* g : layoutGrids()) {
        const auto* w = dynamic_cast<const QWidget*>(g);
        if (focus && w && (w == focus || w->isAncestorOf(focus)))
            grid = g;
    }
    // The grid is laid out anew: an open cell is written first.
    if (!DBGrid1->CommitCell())
        return;
    TfrmSetColumn window(grid, objectName(), this);
    window.exec();
}

void TfrmComDj::aCalendarExecute() {
    ShowCalendarWindow();
}

void TfrmComDj::aCalculatorExecute() {
    // The pad on the current amount field, where the user may type; else without a target.
    QWidget* focus = QApplication::focusWidget();
    // In a header box, F4 goes to the box itself and nothing else happens.
    if (auto* edit = qobject_cast<QLineEdit*>(focus); edit && Panel3->isAncestorOf(edit)) {
        QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
        QApplication::sendEvent(edit, &f4);
        return;
    }
    // In the grid, the pad opens only on a numeric column; otherwise it opens with no target.
    if (DBGrid1->hasFocus() || DBGrid1->isAncestorOf(focus)) {
        const Field* f = DBGrid1->FieldOf(DBGrid1->CurrentColumn());
        if (f && f->IsNumeric()) {
            openGridTool();
            return;
        }
    }
    ShowCalculatorPad();
}

void TfrmComDj::DBGrid1EditButtonClick() {
    if (!IsViewMode())
        DBGrid1->Pick();
}

void TfrmComDj::openGridTool() {
    if (IsViewMode())
        return;
    const int column = DBGrid1->CurrentColumn();
    // A column with a picker opens the picker instead of a tool.
    if (DBGrid1->ColumnHasPicker(column)) {
        DBGrid1EditButtonClick();
        return;
    }
    FieldTools* tools = AppFieldTools();
    const Field* f = DBGrid1->FieldOf(column);
    // Without tools, a field or an editable column, nothing opens.
    if (!tools || !f || !DBGrid1->ColumnEditable(column))
        return;
    // The open cell is written first, so the tool works on the field's current value.
    DBGrid1->CommitCell();
    ClientDataSet& mx = MxDataSet();
    // At the top right of the header panel.
    const QPoint corner = Panel3->mapToGlobal(QPoint(Panel3->width(), 0));
    const QRect box(corner, QSize(0, 0));
    switch (f->DataType()) {
    case FieldType::Text:
    case FieldType::Memo:
        tools->PickText(mx, f->FieldName());
        break;
    case FieldType::Date:
        tools->PickDate(mx, f->FieldName(), box);
        break;
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::Float:
        tools->Calculate(mx, f->FieldName(), box);
        break;
    default:
        break;
    }
}

// ---- Keys -------------------------------------------------------------------------

bool TfrmComDj::eventFilter(QObject* watched, QEvent* event) {
    // A command's key is the window's even in a box that has a use of its own
    // for it (Ctrl+Z: 选择订单, not the box's undo); the lines keep their keys.
    if (event->type() == QEvent::ShortcutOverride && isVisible()) {
        // Ignoring the override while swallowing the event keeps the box from claiming the key, so
        // the window's action fires instead.
        auto* w = qobject_cast<QWidget*>(watched);
        // The grid and its editors are left out, so they keep their own keys.
        if (w && w != DBGrid1 && !DBGrid1->isAncestorOf(w)) {
            const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
            for (const QAction* a : actions()) {
                // Only enabled actions with a primary shortcut count.
                if (a->isEnabled() && !a->shortcut().isEmpty() && a->shortcut() == pressed) {
                    event->ignore();
                    return true;
                }
            }
        }
    }
    if (event->type() == QEvent::KeyPress && isVisible()) {
        if (handleKey(watched, static_cast<QKeyEvent*>(event)))
            return true;
    }
    // Not in view mode, where nothing may be typed into the boxes.
    if (event->type() == QEvent::FocusOut && !IsViewMode()) {
        // A header box of a lookup field left empty opens its lookup.
        if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && helpEdits_.contains(edit) && edit->isVisible()) {
            if (edit->text().trimmed().isEmpty()) {
                const auto lookup = lookups_.value(edit);
                // Queued, so the lookup opens after the focus change has finished.
                QMetaObject::invokeMethod(this, [lookup] { lookup(); }, Qt::QueuedConnection);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmComDj::handleKey(QObject* watched, QKeyEvent* key) {
    // The keypad modifier is dropped so that Ctrl with keypad Enter behaves like Ctrl+Return.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool inGrid = watched == DBGrid1 || DBGrid1->isAncestorOf(qobject_cast<QWidget*>(watched));
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Ctrl+Enter switches between the header and the grid. Leaving the header remembers the box,
    // so the way back returns there (or to DBEdit1).
    if (enter && mods == Qt::ControlModifier) {
        if (inGrid) {
            QWidget* back = lastHeaderControl_ ? lastHeaderControl_.data() : DBEdit1;
            if (back)
                back->setFocus();
        } else {
            lastHeaderControl_ = qobject_cast<QWidget*>(watched);
            DBGrid1->setFocus();
        }
        return true;
    }
    if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        // Escape undoes in steps: first the cell's typing, then the line's changes, and only then
        // closes the window.
        if (inGrid && DBGrid1->IsEditing())
            return false; // the grid drops the cell's typing first
        // Then the line's changes, a new line with them; only then the window.
        ClientDataSet& mx = MxDataSet();
        if (inGrid && mx.IsEditing()) {
            try {
                // An EAbort thrown by the cancel handlers is swallowed; the buttons are updated
                // either way.
                mx.Cancel();
            } catch (const EAbort&) {
            }
            SetButton();
            return true;
        }
        aExitExecute();
        return true;
    }
    if (inGrid) {
        if (key->key() == Qt::Key_Insert && mods == Qt::NoModifier) {
            aInsertExecute();
            return true;
        }
        if (key->key() == Qt::Key_Delete && mods == Qt::ControlModifier) {
            aDeleteExecute();
            return true;
        }
        if ((key->key() == Qt::Key_F4 && mods == Qt::NoModifier) ||
            (key->key() == Qt::Key_Down && mods == Qt::AltModifier)) {
            openGridTool();
            return true;
        }
        return false;
    }
    // In view mode, Left and Right scroll any scroll area other than the grid sideways by one
    // step.
    if (IsViewMode() && mods == Qt::NoModifier && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(watched)) {
            QScrollBar* bar = area->horizontalScrollBar();
            bar->setValue(bar->value() + (key->key() == Qt::Key_Left ? -bar->singleStep() : bar->singleStep()));
            return true;
        }
    }
    return false;
}

// ---- Closing ----------------------------------------------------------------------

void TfrmComDj::aExitExecute() {
    close();
}

void TfrmComDj::reject() {
    // Escape and the window's close button both go through close, and so through the save prompt
    // in closeEvent.
    close();
}

bool TfrmComDj::FormCloseQuery() {
    // With nothing unsaved the window closes without asking.
    if (!canSave_)
        return true;
    return SaveQuery();
}

void TfrmComDj::closeEvent(QCloseEvent* event) {
    // After the first accepted close, further close events skip the prompt and FormClose.
    if (closed_) {
        QDialog::closeEvent(event);
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    closed_ = true;
    FormClose();
    QDialog::closeEvent(event);
    // exec() always returns Accepted once the window closes.
    QDialog::done(QDialog::Accepted);
}

void TfrmComDj::FormClose() {
    // Column layouts the user changed (我的设置 decides: ask, keep or drop),
    // before the lines close.
    if (!CurrentUser.isAdministrator()) {
        // Administrators are left out; for other users only grids with Tag 0 keep their layouts.
        for (ColumnLayoutGrid* grid : layoutGrids()) {
            if (grid->Tag == 0)
                KeepColumnLayout(*grid, columnFile(grid));
        }
    }
    // closing_ stays set: from here on no scroll prompts or totals run.
    closing_ = true;
    restoreHandlers();
    ClientDataSet& zb = ZbDataSet();
    ClientDataSet& mx = MxDataSet();
    zb.ReadOnly = zbWasReadOnly_;
    mx.ReadOnly = mxWasReadOnly_;
    // Only the lines are closed; the header stays open for the list.
    mx.Close();
}

} // namespace sylvar::client
