/*
 * Builds a list window over a master-data grid and drives its whole life from creation to close.
 * The constructor creates the actions, tool bars, heading panel, grid and menus, and sets the
 * hourglass. The first showEvent runs FormShow, which applies rights, sizes the columns, borrows
 * MainDataSet's events, opens the data and clears the hourglass. Every command is an action whose
 * virtual …Execute method a derived window may override, and SetButton re-derives their enabled
 * state from each action's Tag and from the rows. While the window's frame is the active MDI
 * sub-window, its menus join the main bar. Closing undoes the borrowing, the sort order and the
 * server filter.
 */
#include "client/basic/comjbzl.h"

#include "client/data/user_options.h"

#include "client/basic/comedit.h"
#include "client/basic/mainlink.h"
#include "client/basic/print.h"
#include "client/data/app_state.h"
#include "client/data/common.h"
#include "client/data/datamodule.h"
#include "client/forms/actions.h"
#include "client/data/error_text.h"
#include "client/data/messages.h"
#include "client/data/rights_tables.h"
#include "client/tools/column_layout.h"
#include "client/tools/dbgrid.h"
#include "client/tools/filter.h"
#include "client/tools/folders.h"
#include "client/tools/setcolumn.h"
#include "client/tools/setsort.h"
#include "client/forms/waitcursor.h"
#include "common/inifile.h"
#include "common/text.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace sylvar::client {

namespace {

// The heading's query text when no server filter is set: the panel starts with it and aAllExecute
// puts it back.
const QString kSearchAtRest = QStringLiteral("查询项目: .");

// The standard actions of every list window in the rights catalogue, with the
// captions the catalogue gives them.
const char* const kStandardRights[][2] = {
    {"aPrint", "打印"}, {"aNew", "增加"}, {"aModify", "修改"}, {"aDel", "删除"}, {"aTotal", "统计"},
};

// Actions that only read and show rows: the rights catalogue never offers them.
const QStringList& neverInRights() {
    // Built once on first call. RightsActions skips these names even when an action carries one
    // and has Tag 0.
    static const QStringList names = {QStringLiteral("aRefresh"),     QStringLiteral("aSearch"),
                                      QStringLiteral("aAll"),         QStringLiteral("aViewMode"),
                                      QStringLiteral("aSetViewMode"), QStringLiteral("aDetail"),
                                      QStringLiteral("aView")};
    return names;
}

// The name of a dynamic property. SetUnrestricted sets it, and ApplyActionRights and both rights
// listings skip any object that carries it.
const char* const kUnrestrictedProperty = "Unrestricted";

int screenWidth() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // 1024 stands in when the application has no primary screen; prepareGrids only uses half of
    // this width.
    return screen ? screen->geometry().width() : 1024;
}

// The window's tool bars are fixed in place and cannot be torn off, so ControlBar1's layout alone
// places them.
QToolBar* toolBar(const char* name, QWidget* parent) {
    auto* bar = new QToolBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(20, 20));
    return bar;
}

} // namespace

// ---- Small helpers ---------------------------------------------------------------

void TClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    // The base handler runs first, then clicked fires on every release the label receives; the
    // heading labels turn it into aSearch and aSetSort triggers.
    QLabel::mouseReleaseEvent(event);
    emit clicked();
}

// TDBGrid keeps Tag as a member and other objects keep it as a "Tag" property. A missing property
// or a null object reads as 0. A non-zero Tag, which ApplyActionRights sets to 1, keeps SetButton
// from enabling an action.
int TagOf(const QObject* object) {
    if (auto* grid = qobject_cast<const TDBGrid*>(object))
        return grid->Tag;
    return object ? object->property("Tag").toInt() : 0;
}

// Writes the Tag where TagOf reads it; a null object is ignored.
void SetTag(QObject* object, int tag) {
    if (auto* grid = qobject_cast<TDBGrid*>(object))
        grid->Tag = tag;
    else if (object)
        object->setProperty("Tag", tag);
}

void SetUnrestricted(QAction* action) {
    action->setProperty(kUnrestrictedProperty, true);
}

bool IsUnrestricted(const QObject* object) {
    return object && object->property(kUnrestrictedProperty).toBool();
}

// ---- Construction ----------------------------------------------------------------

TfrmComJbzl::TfrmComJbzl(QWidget* parent) : QWidget(parent) {
    // Each path pops this pushed cursor once: the end of FormShow, showEvent's catch, or the
    // destructor when the window never showed. The calls below run in a set order: the actions
    // must exist before they are decorated and placed, and DBGrid1 comes from layOutBody before
    // connectCommands connects to it.
    QApplication::setOverrideCursor(Qt::WaitCursor); // restored at the end of FormShow
    setObjectName(QStringLiteral("frmComJbzl"));
    setWindowTitle(QStringLiteral("登记表"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    createActions();
    decorateNavigator();
    createHeadingPanel();
    createToolBars();
    layOutBody();
    createMenus();
    connectCommands();
    connectNavigator();
}

TfrmComJbzl::~TfrmComJbzl() {
    // shown_ false means FormShow never ran, so the constructor's hourglass is still on the stack.
    if (!shown_)
        QApplication::restoreOverrideCursor(); // the hourglass of a creation that never showed
    // A window destroyed while active would otherwise leave its 文件 and 编辑 menus in the main
    // window's bar.
    UnmergeMenus({mnuFile_, mnuEdit});
    if (mdiConnection_)
        disconnect(mdiConnection_);
    // closed_ means FormClose has run and restored the events already, so this only covers a
    // window destroyed without a closeEvent.
    if (!closed_ && shown_ && eventsSaved_ && MainDataSet)
        RestoreDataSetEvents(*MainDataSet, savedEvents_);
}

QAction* TfrmComJbzl::action(const char* name, const QString& caption, const QList<QKeySequence>& keys) {
    return NamedAction(this, name, caption, keys);
}

// Each action gets an object name, so findChild by name reaches it from ApplyActionRights and
// RightsActions.
void TfrmComJbzl::createActions() {
    aPreview = action("aPreview", QStringLiteral("预览(&V)"), {});
    aPrint = action("aPrint", QStringLiteral("打印(&P)"), {QKeySequence(Qt::CTRL | Qt::Key_P)});
    aPrinterSetup = action("aPrinterSetup", QStringLiteral("打印设置(&S)"), {});
    aExit = action("aExit", QStringLiteral("返回(&X)"), {QKeySequence(Qt::Key_Escape)});
    aNew = action("aNew", QStringLiteral("增加(&A)"), {QKeySequence(Qt::Key_Insert)});
    aModify = action("aModify", QStringLiteral("修改(&M)"),
                     {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    aDel = action("aDel", QStringLiteral("删除(&D)"), {QKeySequence(Qt::CTRL | Qt::Key_Delete)});
    aTotal = action("aTotal", QStringLiteral("统计(&T)"), {QKeySequence(Qt::Key_F6)});
    aRefresh = action("aRefresh", QStringLiteral("刷新(&R)"), {QKeySequence(Qt::Key_F5)});
    aSearch = action("aSearch", QStringLiteral("查找(&F)"), {QKeySequence(Qt::Key_F3), QKeySequence(Qt::CTRL | Qt::Key_F)});
    aAll = action("aAll", QStringLiteral("全部(&L)"), {QKeySequence(Qt::CTRL | Qt::Key_A)});
    aSetColumn = action("aSetColumn", QStringLiteral("栏目布局(&O)"), {QKeySequence(Qt::CTRL | Qt::Key_O)});
    aSetSort = action("aSetSort", QStringLiteral("数据排序(&S)"), {QKeySequence(Qt::CTRL | Qt::Key_S)});
    nbFirst = action("nbFirst", QStringLiteral("第一条"), {});
    nbPrior = action("nbPrior", QStringLiteral("上一条"), {});
    nbNext = action("nbNext", QStringLiteral("下一条"), {});
    nbLast = action("nbLast", QStringLiteral("最后一条"), {});
    nbRefresh = action("nbRefresh", QStringLiteral("刷新"), {});
    // The viewing, printer-setup and navigation actions are marked unrestricted: no group can lose
    // them, and the rights catalogue does not list them.
    for (QAction* a :
         {aPreview, aPrinterSetup, aExit, aSetColumn, aSetSort, nbFirst, nbPrior, nbNext, nbLast, nbRefresh})
        SetUnrestricted(a);
    // 查找 opens the query window, which this build does not have yet.
    aSearch->setToolTip(QStringLiteral("数据查询 (F3)"));
}

// Runs after createActions, since it only decorates the navigator actions made there.
void TfrmComJbzl::decorateNavigator() {
    nbFirst->setToolTip(QStringLiteral("第一条记录"));
    nbPrior->setToolTip(QStringLiteral("上一条记录"));
    nbNext->setToolTip(QStringLiteral("下一条记录"));
    nbLast->setToolTip(QStringLiteral("最后一条记录"));
    nbRefresh->setToolTip(QStringLiteral("刷新"));
    QStyle* st = style();
    nbFirst->setIcon(st->standardIcon(QStyle::SP_MediaSkipBackward));
    nbPrior->setIcon(st->standardIcon(QStyle::SP_MediaSeekBackward));
    nbNext->setIcon(st->standardIcon(QStyle::SP_MediaSeekForward));
    nbLast->setIcon(st->standardIcon(QStyle::SP_MediaSkipForward));
    nbRefresh->setIcon(st->standardIcon(QStyle::SP_BrowserReload));
}

// The caption as a heading, the query and sort order in use beside it, and a
// row for the window's own controls.
void TfrmComJbzl::createHeadingPanel() {
    Panel1_ = new QFrame(this);
    Panel1_->setObjectName(QStringLiteral("Panel1"));
    Panel1_->setFrameShape(QFrame::NoFrame);
    Panel1_->setStyleSheet(QStringLiteral(
        "#Panel1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #dce8f5, stop:1 #f7fbff);"
        " border-top: 1px solid #b8c8dc; border-bottom: 1px solid #b8c8dc; }"));
    // Starts with the window title; SetCaption and step 5 of FormShow replace it with the final
    // caption.
    Label1_ = new QLabel(windowTitle(), Panel1_);
    Label1_->setObjectName(QStringLiteral("Label1"));
    QFont heading = Label1_->font();
    // The heading is five points larger than the panel's default font, and bold.
    heading.setPointSize(heading.pointSize() + 5);
    heading.setBold(true);
    Label1_->setFont(heading);
    Label1_->setStyleSheet(QStringLiteral("color: #1d3f72;"));
    labSearch_ = new TClickLabel(kSearchAtRest, Panel1_);
    labSearch_->setObjectName(QStringLiteral("labSearch"));
    labSearch_->setToolTip(QStringLiteral("数据查询 (F3)"));
    labSearch_->setCursor(Qt::PointingHandCursor);
    // An empty caption gives the text for no stored sort; FormShow replaces it with the user's
    // stored order when there is one.
    labSort_ = new TClickLabel(SortLabelText({}), Panel1_);
    labSort_->setObjectName(QStringLiteral("labSort"));
    labSort_->setToolTip(QStringLiteral("数据排序 (Ctrl+S)"));
    labSort_->setCursor(Qt::PointingHandCursor);
    // Derived windows place their own controls in TopControls; its stretch factor of 1 gives it
    // the width the labels leave.
    TopControls = new QWidget(Panel1_);
    TopControls->setObjectName(QStringLiteral("TopControls"));
    auto* panelLayout = new QHBoxLayout(Panel1_);
    panelLayout->setContentsMargins(10, 6, 10, 6);
    panelLayout->addWidget(Label1_);
    panelLayout->addSpacing(24);
    auto* labels = new QVBoxLayout;
    labels->addWidget(labSearch_);
    labels->addWidget(labSort_);
    panelLayout->addLayout(labels);
    panelLayout->addSpacing(16);
    panelLayout->addWidget(TopControls, 1);
}

// The tool bar area: commands at the left, navigator and 返回 flush right.
void TfrmComJbzl::createToolBars() {
    // FormActivate shows or hides this whole bar to match the main menu's mnuToolBar check.
    ControlBar1_ = new QWidget(this);
    ControlBar1_->setObjectName(QStringLiteral("ControlBar1"));
    ToolBar1 = toolBar("ToolBar1", ControlBar1_);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addAction(aPreview);
    ToolBar1->addAction(aPrint);
    ToolBar1->addSeparator();
    ToolBar1->addAction(aNew);
    ToolBar1->addAction(aModify);
    ToolBar1->addAction(aDel);
    ToolBar1->addSeparator();
    ToolBar1->addAction(aTotal);
    ToolBar1->addAction(aSearch);
    ToolBar1->addAction(aAll);
    ToolBar2_ = toolBar("ToolBar2", ControlBar1_);
    ToolBar2_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (QAction* a : {nbFirst, nbPrior, nbNext, nbLast, nbRefresh})
        ToolBar2_->addAction(a);
    ToolBar3_ = toolBar("ToolBar3", ControlBar1_);
    ToolBar3_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar3_->addAction(aExit);
    auto* barLayout = new QHBoxLayout(ControlBar1_);
    barLayout->setContentsMargins(2, 0, 2, 0);
    barLayout->setSpacing(4);
    barLayout->addWidget(ToolBar1);
    // The stretch pushes the navigator and 返回 to the right edge however wide ToolBar1 grows.
    barLayout->addStretch(1);
    barLayout->addWidget(ToolBar2_);
    barLayout->addWidget(ToolBar3_);
    // Tool buttons never take the focus from the grid (统计 works on the focused grid).
    for (QToolBar* bar : {ToolBar1, ToolBar2_, ToolBar3_}) {
        // This runs once at construction, so an action a derived window adds to these bars later
        // keeps its button's default focus policy.
        for (QAction* a : bar->actions()) {
            if (QWidget* w = bar->widgetForAction(a))
                w->setFocusPolicy(Qt::NoFocus);
        }
    }
}

// Tool bars, heading and grid from top to bottom; the grid takes the height.
void TfrmComJbzl::layOutBody() {
    DBGrid1 = new TDBGrid(QStringLiteral("DBGrid1"), this);
    BodyLayout = new QVBoxLayout(this);
    BodyLayout->setContentsMargins(0, 0, 0, 0);
    BodyLayout->setSpacing(0);
    BodyLayout->addWidget(ControlBar1_);
    BodyLayout->addWidget(Panel1_);
    // Stretch 1 gives the grid all the height the tool bar area and the heading leave.
    BodyLayout->addWidget(DBGrid1, 1);
}

// 文件 and 编辑 join the main window's menu bar while the window is active;
// the context menu repeats 编辑.
void TfrmComJbzl::createMenus() {
    mnuFile_ = new QMenu(QStringLiteral("文件(&F)"), this);
    mnuFile_->setObjectName(QStringLiteral("mnuJbzlFile"));
    mnuFile_->addAction(aPreview);
    mnuFile_->addAction(aPrint);
    mnuFile_->addAction(aPrinterSetup);
    mnuFile_->addSeparator();
    mnuFile_->addAction(aExit);
    mnuEdit = new QMenu(QStringLiteral("编辑(&E)"), this);
    mnuEdit->setObjectName(QStringLiteral("mnuJbzlEdit"));
    for (QAction* a : {aNew, aModify, aDel, aTotal, aRefresh})
        mnuEdit->addAction(a);
    mnuEdit->addSeparator();
    mnuEdit->addAction(aSetColumn);
    mnuEdit->addAction(aSetSort);
    mnuEdit->addSeparator();
    mnuEdit->addAction(aSearch);
    // A separate item carries the longer caption and forwards to aAll, so the window has one
    // handler for showing all rows.
    QAction* all = mnuEdit->addAction(QStringLiteral("全部显示(&L)"));
    all->setObjectName(QStringLiteral("mnuAll"));
    connect(all, &QAction::triggered, aAll, &QAction::trigger);
    // SetButton changes aAll's enabled state, and this keeps the menu item in step with each
    // change.
    connect(aAll, &QAction::changed, all, [this, all] { all->setEnabled(aAll->isEnabled()); });
    // Shown at the pointer through customContextMenuRequested; the constructor sets the
    // CustomContextMenu policy this needs.
    pmnMain = new QMenu(this);
    pmnMain->setObjectName(QStringLiteral("pmnMain"));
    for (QAction* a : {aNew, aModify, aDel, aTotal, aRefresh})
        pmnMain->addAction(a);
    pmnMain->addSeparator();
    pmnMain->addAction(aSetColumn);
    pmnMain->addAction(aSetSort);
    pmnMain->addSeparator();
    pmnMain->addAction(aSearch);
    pmnMain->addAction(aAll);
}

// Each command runs its virtual …Execute, so a derived window's override is the one that runs.
void TfrmComJbzl::connectCommands() {
    connect(aExit, &QAction::triggered, this, [this] {
        // In the main window the frame goes too; it closes the window with it.
        if (QMdiSubWindow* sub = SubWindowOf(this))
            sub->close();
        else
            close();
    });
    connect(aNew, &QAction::triggered, this, [this] { aNewExecute(); });
    connect(aModify, &QAction::triggered, this, [this] { aModifyExecute(); });
    connect(aDel, &QAction::triggered, this, [this] { aDelExecute(); });
    connect(aTotal, &QAction::triggered, this, [this] { aTotalExecute(); });
    connect(aRefresh, &QAction::triggered, this, [this] { aRefreshExecute(); });
    connect(aSearch, &QAction::triggered, this, [this] { aSearchExecute(); });
    connect(aAll, &QAction::triggered, this, [this] { aAllExecute(); });
    connect(aSetColumn, &QAction::triggered, this, [this] { aSetColumnExecute(); });
    connect(aSetSort, &QAction::triggered, this, [this] { aSetSortExecute(); });
    connect(aPrint, &QAction::triggered, this, [this] { aPrintExecute(); });
    connect(aPreview, &QAction::triggered, this, [this] { aPreviewExecute(); });
    connect(aPrinterSetup, &QAction::triggered, this, [this] { aPrinterSetupExecute(); });
    // The heading labels go through the actions, so aSearchExecute's own enabled check still
    // applies to them.
    connect(labSearch_, &TClickLabel::clicked, aSearch, &QAction::trigger);
    connect(labSort_, &TClickLabel::clicked, aSetSort, &QAction::trigger);
    // A double click opens the edit dialog only while 修改 is enabled: the rights allow it and the
    // list has rows.
    connect(DBGrid1, &TDBGrid::rowDoubleClicked, this, [this] {
        if (aModify->isEnabled())
            aModify->trigger();
    });
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmnMain->exec(mapToGlobal(at)); });
}

// The navigator moves DBGrid1's dataset, telling the window first.
void TfrmComJbzl::connectNavigator() {
    // Each navigator button gets its own closure. It does nothing without an active dataset, and
    // it calls NavigatorBeforeAction with "first", "prior", "next", "last" or "refresh" before the
    // move.
    auto navigate = [this](const QString& button, const std::function<void(ClientDataSet&)>& move) {
        return [this, button, move] {
            ClientDataSet* ds = DBGrid1->DataSet();
            if (!ds || !ds->Active())
                return;
            NavigatorBeforeAction(button);
            move(*ds);
        };
    };
    connect(nbFirst, &QAction::triggered, this, navigate(QStringLiteral("first"), [](ClientDataSet& d) { d.First(); }));
    connect(nbPrior, &QAction::triggered, this, navigate(QStringLiteral("prior"), [](ClientDataSet& d) { d.Prior(); }));
    connect(nbNext, &QAction::triggered, this, navigate(QStringLiteral("next"), [](ClientDataSet& d) { d.Next(); }));
    connect(nbLast, &QAction::triggered, this, navigate(QStringLiteral("last"), [](ClientDataSet& d) { d.Last(); }));
    connect(nbRefresh, &QAction::triggered, this,
            navigate(QStringLiteral("refresh"), [](ClientDataSet& d) { d.Refresh(); }));
}

void TfrmComJbzl::Columns(const QList<ColumnDecl>& columns) {
    DBGrid1->DeclareColumns(columns);
}

// Keeps the title and the heading label alike; FormShow copies the title into the heading again on
// first show.
void TfrmComJbzl::SetCaption(const QString& caption) {
    setWindowTitle(caption);
    Label1_->setText(caption);
}

// DBGrid1 always comes first, followed by the other TDBGrid descendants, found at any depth, in
// findChildren order.
QList<TDBGrid*> TfrmComJbzl::Grids() const {
    QList<TDBGrid*> grids{DBGrid1};
    for (TDBGrid* g : findChildren<TDBGrid*>()) {
        if (g != DBGrid1)
            grids.append(g);
    }
    return grids;
}

// A focus on the grid's viewport is mapped to the grid. The ancestor test returns null for a grid
// outside this window, and for any focus that is not on a grid.
TDBGrid* TfrmComJbzl::FocusedGrid() const {
    // The window's own focus child: the one that has the focus while the window is active.
    QWidget* focus = focusWidget();
    auto* grid = qobject_cast<TDBGrid*>(focus);
    if (!grid && focus)
        grid = qobject_cast<TDBGrid*>(focus->parentWidget()); // the grid's viewport
    return grid && isAncestorOf(grid) ? grid : nullptr;
}

// The five standard rights come first, with the catalogue's captions, whether or not the window
// has such an action. An own object with a non-zero Tag drops out: one switched off by the window,
// or withheld by ApplyActionRights. listed stops a standard name from appearing twice.
QList<RightsAction> TfrmComJbzl::RightsActions() const {
    QList<RightsAction> list;
    QStringList listed;
    // An action the window itself switched off (Tag 1: a report's 新增) is no right to give.
    for (const auto& [name, caption] : kStandardRights) {
        const QString actionName = QString::fromLatin1(name);
        listed.append(actionName);
        const QObject* own = findChild<const QObject*>(actionName);
        if (!own || TagOf(own) == 0)
            list.append({actionName, QString::fromUtf8(caption)});
    }
    for (QAction* a : actions()) {
        const QString name = a->objectName();
        if (name.isEmpty() || IsUnrestricted(a) || TagOf(a) != 0 || neverInRights().contains(name) ||
            listed.contains(name))
            continue;
        list.append({name, StripAccelerator(a->text())});
        listed.append(name);
    }
    return list;
}

// For a window that is not a list window, each named action with Tag 0 that is not unrestricted is
// a right, and its caption is the action text with StripAccelerator applied.
QList<RightsAction> RightsActionsOf(const QWidget* window) {
    if (const auto* list = qobject_cast<const TfrmComJbzl*>(window))
        return list->RightsActions();
    QList<RightsAction> rights;
    for (QAction* a : window->actions()) {
        const QString name = a->objectName();
        if (!name.isEmpty() && !IsUnrestricted(a) && TagOf(a) == 0)
            rights.append({name, StripAccelerator(a->text())});
    }
    return rights;
}

QString TfrmComJbzl::QueryName() const {
    // The provider name less its first character, e.g. "Xabc" gives "abc". This is the key under
    // which TData keeps the server filter; it is empty without MainDataSet.
    return MainDataSet ? MainDataSet->ProviderName.mid(1) : QString();
}

wire::Service TfrmComJbzl::FilterService() const {
    return MainDataSet ? MainDataSet->Service() : wire::Service::Datas;
}

QString TfrmComJbzl::ColumnFile(const TDBGrid* grid) const {
    // The file name is per user, per window and per grid, so the grids of one window keep separate
    // layouts.
    return ColumnFileBase(CurrentUser.ID, objectName(), grid->objectName());
}

// ---- Showing ---------------------------------------------------------------------

void TfrmComJbzl::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // shown_ makes the setup run once: hiding the window and showing it again skips FormShow.
    if (shown_)
        return;
    shown_ = true;
    if (QMdiSubWindow* sub = SubWindowOf(this))
        sub->showMaximized(); // list windows open maximized
    try {
        FormShow();
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        AppMessages().warning(QStringLiteral("系统提示"), QString::fromUtf8(e.what()));
    }
    if (QMdiArea* mdi = MdiAreaOf(this)) {
        // Every activation change in the area arrives here; activated(true) only when the newly
        // active frame is this window's.
        mdiConnection_ = connect(mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
            activated(sub && sub == SubWindowOf(this));
        });
        // The frame may already be active before the connection exists, and then the signal has
        // fired already, so the merge is done now.
        if (mdi->activeSubWindow() == SubWindowOf(this))
            activated(true);
    }
}

void TfrmComJbzl::activated(bool active) {
    // Deactivation only takes the menus away; FormActivate runs only on activation.
    if (!active) {
        UnmergeMenus({mnuFile_, mnuEdit});
        return;
    }
    MergeMenus({mnuFile_, mnuEdit});
    try {
        FormActivate();
    } catch (const std::exception& e) {
        AppMessages().warning(QStringLiteral("系统提示"), QString::fromUtf8(e.what()));
    }
}

void TfrmComJbzl::FormShow() {
    // 1. The opening is logged.
    WriteAppLog(windowTitle());
    // 2. The window bar.
    WindowButton = AddWindowBarButton(this);
    // 3. Rights withheld from the user's group.
    ApplyActionRights(this);
    // 4. Column layouts.
    prepareGrids();
    // 5.
    Label1_->setText(windowTitle());
    // 6. Borrow the dataset's events.
    MainDataSet = DBGrid1->DataSet();
    if (MainDataSet) {
        // The dataset's own handlers are saved, because the three lines below replace them with
        // this window's virtual hooks until FormClose or the destructor restores them.
        savedEvents_ = SaveDataSetEvents(*MainDataSet);
        eventsSaved_ = true;
        MainDataSet->AfterScroll = [this](ClientDataSet& ds) { dsAfterScroll(ds); };
        MainDataSet->OnNewRecord = [this](ClientDataSet& ds) { dsOnNewRecord(ds); };
        DBGrid1->Source()->OnDataChange = [this](DataSource& s, Field* f) { sDataChange(s, f); };
        // 7. No server-side query survives from before.
        TData::Instance().SetFilter(QueryName(), QString(), FilterService());
        // 8.
        OpenDataSet();
        // 9. The user's stored sort order.
        const std::optional<StoredSort> sort = ReadStoredSort(CurrentUser.ID, objectName() + DBGrid1->objectName());
        if (sort) {
            labSort_->setText(SortLabelText(sort->caption));
            ApplySortOrder(*MainDataSet, sort->fields, sort->descFields);
        } else {
            labSort_->setText(SortLabelText({}));
        }
    }
    // Runs with or without a dataset. Without one, rows and Active() are false, so 修改, 删除, 查找 and
    // 全部 stay disabled.
    SetButton();
    // 10. The hourglass of the creation goes.
    QApplication::restoreOverrideCursor();
}

void ApplyActionRights(QWidget* window) {
    // Administrators keep every action.
    if (CurrentUser.isAdministrator())
        return;
    for (const QString& name : WithheldActions(CurrentUser.Group, window->objectName())) {
        // Each withheld name is searched for among all descendants, actions and widgets alike.
        // Unknown names and unrestricted objects are passed over.
        QObject* target = window->findChild<QObject*>(name);
        if (!target || IsUnrestricted(target))
            continue;
        // Tag 1 keeps the object off for good: SetButton re-enables only Tag 0 actions, and
        // RightsActions leaves it out.
        SetTag(target, 1);
        if (auto* a = qobject_cast<QAction*>(target))
            a->setEnabled(false);
        else if (auto* w = qobject_cast<QWidget*>(target))
            w->setEnabled(false);
    }
}

void TfrmComJbzl::prepareGrids() {
    // For example, a 1280-pixel screen gives a half of 640.
    const int half = screenWidth() / 2;
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (TDBGrid* grid : Grids()) {
        // Installing the filter routes each grid's key presses through eventFilter before the grid
        // sees them.
        grid->installEventFilter(this); // the window sees the grid's keys first
        QList<GridColumn> columns = grid->Columns();
        int sum = 0;
        for (GridColumn& c : columns) {
            c.TitleAlignment = Qt::AlignCenter;
            if (c.Visible && c.Width > 0)
                sum += c.Width;
        }
        // The sum counts only visible columns with a width. With columns of 80 and 160 the sum is
        // 240, under 640, so every column is widened by half, to 120 and 240.
        if (sum < half) {
            for (GridColumn& c : columns)
                c.Width = int(c.Width * 1.5);
        }
        // In a grid whose name contains FitGridName, ignoring case, columns are scaled to a
        // 790-pixel budget less the scroll bar. With a 16-pixel scroll bar, a sum of 240 and a
        // width of 80: round(80*774/240)-1 = 257.
        if (!FitGridName.isEmpty() && sum > 0 && grid->objectName().toUpper().contains(FitGridName.toUpper())) {
            for (GridColumn& c : columns)
                c.Width = int(std::nearbyint(double(c.Width) * (790 - scrollBar) / sum)) - 1;
        }
        grid->SetColumns(columns);
        // Layouts are loaded and tracked only for grids with Tag 0 and for users who are not
        // administrators; FormClose keeps them under the same condition.
        PrepareColumnLayout(*grid, ColumnFile(grid), grid->Tag == 0 && !CurrentUser.isAdministrator());
    }
}

void TfrmComJbzl::FormActivate() {
    // Returns before the first show, since MainDataSet and the tool bar state are not set up yet.
    if (!shown_)
        return;
    if (QAction* toolBar = MainMenuAction(QStringLiteral("mnuToolBar")))
        ControlBar1_->setVisible(toolBar->isChecked());
    MarkWindowBarButton(this);
    if (!MainDataSet)
        return;
    // A command text changed since the last OpenDataSet, or a closed dataset, needs a fresh open;
    // otherwise the rows are only refreshed.
    if (MainDataSet->CommandText != OpenedCommandText || !MainDataSet->Active())
        OpenDataSet();
    else
        MainDataSet->Refresh();
}

void TfrmComJbzl::OpenDataSet() {
    if (!MainDataSet)
        return;
    WaitCursor wait;
    // Close before Open makes a changed CommandText take effect. OpenedCommandText records it for
    // FormActivate's comparison.
    MainDataSet->Close();
    MainDataSet->Open();
    OpenedCommandText = MainDataSet->CommandText;
    SetButton();
}

void TfrmComJbzl::SetButton() {
    // Each action is enabled only when its Tag is 0. 修改 and 删除 also need rows, and 查找 needs an
    // active dataset. Example: Tag 0 and an empty list leave 修改 disabled.
    const bool rows = MainDataSet && MainDataSet->Active() && !MainDataSet->IsEmpty();
    aPrint->setEnabled(TagOf(aPrint) == 0);
    aPreview->setEnabled(aPrint->isEnabled());
    aNew->setEnabled(TagOf(aNew) == 0);
    aModify->setEnabled(TagOf(aModify) == 0 && rows);
    aDel->setEnabled(TagOf(aDel) == 0 && rows);
    aTotal->setEnabled(TagOf(aTotal) == 0);
    aSearch->setEnabled(TagOf(aSearch) == 0 && MainDataSet && MainDataSet->Active());
    aAll->setEnabled(aSearch->isEnabled());
}

// Empty hooks: derived windows override them; FormShow wires the first three and the navigator
// calls the fourth.
void TfrmComJbzl::dsAfterScroll(ClientDataSet&) {}
void TfrmComJbzl::dsOnNewRecord(ClientDataSet&) {}
void TfrmComJbzl::sDataChange(DataSource&, Field*) {}
void TfrmComJbzl::NavigatorBeforeAction(const QString&) {}
// Called when the column window emits initialized; the base does nothing.
void TfrmComJbzl::ColumnLayoutReset(TDBGrid*) {}

void TfrmComJbzl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event); // the bar's layout keeps ToolBar3 flush right, ToolBar2 beside it
}

// ---- Commands --------------------------------------------------------------------

void TfrmComJbzl::LoadEditForm(const QString& editKind) {
    // A derived window creates EditForm and then calls this; without one nothing happens. The base
    // takes ownership and deletes the dialog in every case.
    if (!EditForm)
        return;
    std::unique_ptr<TfrmComEdit> form(EditForm);
    form->EditKind = editKind;
    try {
        ExecEditForm(form.get());
    } catch (...) {
        // EditForm is cleared before the rethrow, so it never points at the dialog unique_ptr is
        // deleting.
        EditForm = nullptr;
        throw;
    }
    EditForm = nullptr;
    form.reset();
    // The dialog may have added or removed rows, so the button states are derived again.
    SetButton();
}

int TfrmComJbzl::ExecEditForm(TfrmComEdit* form) {
    // Returns the dialog's result; LoadEditForm does not look at it.
    return form->exec();
}

void TfrmComJbzl::aNewExecute() {
    LoadEditForm(QStringLiteral("I"));
}

void TfrmComJbzl::aModifyExecute() {
    // Return, Enter and double clicks all reach this, so the check keeps an empty or withheld list
    // from opening the dialog.
    if (aModify->isEnabled())
        LoadEditForm(QStringLiteral("M"));
}

void TfrmComJbzl::aDelExecute() {
    if (!MainDataSet || !MainDataSet->Active() || MainDataSet->IsEmpty())
        return;
    const QString title = QStringLiteral("资料删除");
    // The reference check runs only when ReferenceTables names something; rows that other data
    // still uses are refused with a warning.
    if (!ReferenceTables.trimmed().isEmpty() && HasReferences(*MainDataSet, ReferenceTables, ReferenceConditions)) {
        AppMessages().warning(title, QStringLiteral("已有明细资料,不能删除!"));
        return;
    }
    if (AppMessages().question(title, QStringLiteral("确定要删除此项资料吗?"), MessageButton::Yes | MessageButton::No,
                               MessageButton::No) != MessageButton::Yes)
        return;
    // The delete is local until ApplyUpdates sends it with a limit of 0 errors.
    MainDataSet->Delete();
    // A refused delete leaves the row in the list.
    if (MainDataSet->ApplyUpdates(0) > 0 && MainDataSet->ChangeCount() > 0)
        MainDataSet->CancelUpdates();
    SetButton();
}

QString TfrmComJbzl::TotalText(TDBGrid* grid) {
    ClientDataSet* ds = grid->DataSet();
    if (!ds || !ds->Active())
        return QStringLiteral("总记录数 : 0");
    // The move to the last row leaves the cursor there; aTotalExecute puts the user's row back.
    ds->Last();
    QString text = QStringLiteral("总记录数 : ") + QString::number(ds->RecordCount());
    for (const GridColumn& c : grid->Columns()) {
        Field* f = grid->FieldOf(c);
        // Only visible columns with a width, over numeric data fields, are summed.
        if (!c.Visible || c.Width <= 0 || !f || !f->IsNumeric() || f->Kind() != FieldKind::Data)
            continue;
        double sum = 0;
        for (int row = 0; row < ds->RecordCount(); ++row) {
            const QVariant v = ds->ValueAt(row, f->Index());
            // Null values are skipped. For 2, null and 3 the line reads the column title, " : "
            // and 5 as FormatValue shows it, after a blank line.
            if (!v.isNull())
                sum += v.toDouble();
        }
        text += QStringLiteral("\r\n\r\n") + c.Title + QStringLiteral(" : ") + f->FormatValue(sum, true);
    }
    return text;
}

void TfrmComJbzl::aTotalExecute() {
    // Totals cover the focused grid, which the tool buttons never take the focus from; with no
    // grid focused nothing happens.
    TDBGrid* grid = FocusedGrid();
    if (!grid || !grid->DataSet() || !grid->DataSet()->Active())
        return;
    ClientDataSet& ds = *grid->DataSet();
    QString text;
    {
        WaitCursor wait;
        const Bookmark current = ds.GetBookmark();
        // Controls are disabled while TotalText walks every row. The catch enables them again
        // before rethrowing, so an error does not leave the grid frozen.
        ds.DisableControls();
        try {
            text = TotalText(grid);
        } catch (...) {
            ds.EnableControls();
            throw;
        }
        // The bookmark is used only if it still points at a row, after which the controls come
        // back.
        if (ds.BookmarkValid(current))
            ds.GotoBookmark(current);
        ds.EnableControls();
    }
    // The message waits until the block ends, so the wait cursor is gone before the box shows.
    AppMessages().information(QStringLiteral("资料统计"), text);
}

void TfrmComJbzl::aRefreshExecute() {
    if (!MainDataSet || !MainDataSet->Active())
        return;
    WaitCursor wait;
    MainDataSet->Refresh();
}

int TfrmComJbzl::ExecQueryWindow(TfrmFilter& window) {
    // aSearchExecute acts only on QDialog::Accepted.
    return window.exec();
}

// The conditions of the query window narrow the list's rows on the server;
// the list starts again at its first row and names what it was searched by.
void TfrmComJbzl::aSearchExecute() {
    if (!MainDataSet || !aSearch->isEnabled())
        return;
    TfrmFilter& window = QueryWindow();
    window.SourceGrid = DBGrid1;
    // With SearchAllFields the query window gets the dataset and can offer all its fields;
    // otherwise it has only the grid.
    window.SourceDataSet = SearchAllFields ? MainDataSet : nullptr;
    window.WindowName = objectName();
    // A cancelled window, or one accepted with no conditions, leaves the list and the heading as
    // they were.
    if (ExecQueryWindow(window) != QDialog::Accepted || window.FilterText.isEmpty())
        return;
    WaitCursor wait;
    // The filter is stored on the server under QueryName before the refresh, so the refresh
    // returns only matching rows.
    TData::Instance().SetFilter(QueryName(), window.FilterText, FilterService());
    try {
        if (MainDataSet->Active())
            MainDataSet->Refresh();
    } catch (const std::exception& e) {
        // A filter the server cannot apply: the list stays as it was.
        TData::Instance().SetFilter(QueryName(), QString(), FilterService());
        AppMessages().warning(QStringLiteral("资料查询"), TranslateErrorMessage(QString::fromUtf8(e.what())));
        return;
    }
    if (MainDataSet->Active())
        MainDataSet->First();
    // The heading names each condition's label, joined with ";".
    labSearch_->setText(QStringLiteral("查询项目: ") + window.UsedLabels.join(u';'));
    SetButton();
}

void TfrmComJbzl::aAllExecute() {
    if (!MainDataSet)
        return;
    WaitCursor wait;
    labSearch_->setText(kSearchAtRest);
    // Clearing the filter and refreshing returns the whole list, and the heading goes back to its
    // resting text.
    TData::Instance().SetFilter(QueryName(), QString(), FilterService());
    if (MainDataSet->Active()) {
        MainDataSet->Refresh();
        MainDataSet->First();
    }
    SetButton();
}

void TfrmComJbzl::aSetColumnExecute() {
    TDBGrid* grid = FocusedGrid();
    if (!grid)
        return;
    TfrmSetColumn window(grid, objectName(), this);
    // A reset in the column window reaches the ColumnLayoutReset hook for the same grid.
    connect(&window, &TfrmSetColumn::initialized, this, [this, grid] { ColumnLayoutReset(grid); });
    window.exec();
}

void TfrmComJbzl::aSetSortExecute() {
    TDBGrid* grid = FocusedGrid();
    if (!grid)
        return;
    TfrmSetSort window(grid, objectName(), this);
    window.exec();
}

PrintSource TfrmComJbzl::PrintSourceOf(TDBGrid* grid) const {
    ClientDataSet* ds = grid->DataSet();
    // Every row is read for the print; the user stays on his row.
    Bookmark current;
    if (ds && ds->Active()) {
        current = ds->GetBookmark();
        ds->DisableControls();
    }
    // The lambda captures by reference, so it sees the bookmark taken above; both the normal path
    // and the catch run it.
    auto restore = [&] {
        if (ds && ds->Active()) {
            if (ds->BookmarkValid(current))
                ds->GotoBookmark(current);
            ds->EnableControls();
        }
    };
    PrintSource source;
    try {
        // ListPrintSource receives the title, the grid's columns and its row colours along with
        // the dataset.
        source = ListPrintSource(windowTitle(), ds, grid->Columns(), grid->RowColour);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    source.font = grid->font();
    return source;
}

void TfrmComJbzl::print(bool preview) {
    TDBGrid* grid = FocusedGrid();
    if (!grid)
        grid = DBGrid1;
    if (preview) {
        // A preview uses no named report. Printing reads the report name from the window's
        // section, key Name, of System/DefRpt.ini under the program folder.
        ReportName.clear();
    } else {
        ReportName = sylvar::IniFile(QDir(ProgramFolder()).filePath(QStringLiteral("System/DefRpt.ini")))
                         .readString(objectName(), QStringLiteral("Name"));
    }
    const PrintSource source = PrintSourceOf(grid);
    // noExit lives until Print returns.
    const ShortcutsWithheld noExit(aExit);
    Print(source, preview, this);
}

void TfrmComJbzl::aPrintExecute() {
    print(false);
}

void TfrmComJbzl::aPreviewExecute() {
    print(true);
}

void TfrmComJbzl::aPrinterSetupExecute() {
    PrinterSetup(this);
}

// ---- Keys ------------------------------------------------------------------------

bool TfrmComJbzl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* grid = qobject_cast<TDBGrid*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        // Only grids have this filter and only plain keys are taken. Left and Right scroll whole
        // columns instead of moving the cell, and Delete runs 删除. Returning true keeps the key
        // from the grid, and modified keys pass through.
        if (grid && key->modifiers() == Qt::NoModifier) {
            switch (key->key()) {
            case Qt::Key_Left:
                grid->ScrollColumns(-1);
                return true;
            case Qt::Key_Right:
                grid->ScrollColumns(1);
                return true;
            case Qt::Key_Delete:
                aDel->trigger(); // nothing when the rights withhold it
                return true;
            default:
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Closing ---------------------------------------------------------------------

void TfrmComJbzl::closeEvent(QCloseEvent* event) {
    // FormClose runs once, and only for a window that showed. An error is reported but never stops
    // the close.
    if (!closed_ && shown_) {
        try {
            FormClose();
        } catch (const std::exception& e) {
            AppMessages().warning(QStringLiteral("系统提示"), QString::fromUtf8(e.what()));
        }
    }
    // closed_ tells the destructor that the dataset's events are already back.
    closed_ = true;
    UnmergeMenus({mnuFile_, mnuEdit});
    event->accept();
}

void TfrmComJbzl::FormClose() {
    // 1. Column layouts the user changed.
    if (!CurrentUser.isAdministrator()) {
        for (TDBGrid* grid : Grids()) {
            // Only grids with Tag 0 keep layouts, matching the tracking set up in prepareGrids.
            if (grid->Tag == 0)
                KeepColumnLayout(*grid, ColumnFile(grid)); // 我的设置 decides: ask, keep or drop
        }
    }
    if (!MainDataSet)
        return;
    // 2. The dataset's own handlers come back.
    if (eventsSaved_)
        RestoreDataSetEvents(*MainDataSet, savedEvents_);
    // Cleared so the destructor does not restore the events a second time.
    eventsSaved_ = false;
    if (DBGrid1->Source())
        DBGrid1->Source()->OnDataChange = nullptr;
    // The order is the user's for this window; the next opener of the shared
    // dataset may ask for other columns.
    if (MainDataSet->Active())
        MainDataSet->SortBy({});
    MainDataSet->Close();
    // 3. No query filter outlives the window.
    TData::Instance().SetFilter(QueryName(), QString(), FilterService());
}

} // namespace sylvar::client
