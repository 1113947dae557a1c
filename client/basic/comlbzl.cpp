/*
 * Puts a detail panel beside a list window's grid and keeps it in step with that grid. ListCard
 * takes the body's place in the window's layout, making it the left side of a splitter with the
 * panel on the right. The panel is a three-column table: a hidden field name, the column's title
 * and the current row's display text. TfrmComLbzl builds one card around DBGrid1. It restores the
 * card in FormShow, refills its values after every command or scroll that may change the current
 * row, and saves it in FormClose, all after calling the base.
 */
#include "client/basic/comlbzl.h"

#include "client/data/app_state.h"
#include "client/tools/dbgrid.h"
#include "client/tools/folders.h"
#include "common/inifile.h"

#include <QAction>
#include <QBoxLayout>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>

namespace sylvar::client {

namespace {

// Falls back to a 1024-pixel screen when there is none, giving 512.
int halfScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return (screen ? screen->geometry().width() : 1024) / 2;
}

} // namespace

// ---- The card --------------------------------------------------------------------

ListCard::ListCard(const Placing& placing) : QObject(placing.window), grid_(placing.grid) {
    QWidget* window = placing.window;
    Splitter1 = new QSplitter(Qt::Horizontal, window);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    // The splitter must take the body's slot in the layout before the body is added to it, because
    // adding the body reparents it and takes it out of the layout.
    placing.layout->replaceWidget(placing.body, Splitter1);
    Splitter1->addWidget(placing.body);
    pnlList = new QFrame(Splitter1);
    pnlList->setObjectName(QStringLiteral("pnlList"));
    pnlList->setFrameShape(QFrame::Box);
    pnlList->setLineWidth(1);
    Splitter1->addWidget(pnlList);
    // When the window is resized, only the body grows or shrinks; the panel keeps its width.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);

    // The rows are built by fillTitles, one per grid column; FillValues finds each row's field by
    // the hidden name in column 0.
    StringGrid1 = new QTableWidget(0, 3, pnlList);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setFrameShape(QFrame::NoFrame);
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(22);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setColumnHidden(0, true); // the field names
    StringGrid1->setStyleSheet(QStringLiteral("QTableWidget { background: white; }"));
    auto* panelLayout = new QVBoxLayout(pnlList);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(StringGrid1);
    pnlList->installEventFilter(this);

    aList = new QAction(QStringLiteral("资料列表(&I)"), window);
    aList->setObjectName(QStringLiteral("aList"));
    aList->setShortcut(placing.key);
    aList->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    aList->setCheckable(true);
    aList->setChecked(true);
    window->addAction(aList);
    placing.toolBar->addSeparator();
    auto* listButton = new QAction(QStringLiteral(" 列表 "), window);
    listButton->setObjectName(QStringLiteral("tbList"));
    listButton->setCheckable(true);
    listButton->setChecked(true);
    placing.toolBar->addAction(listButton);
    if (QWidget* w = placing.toolBar->widgetForAction(listButton))
        w->setFocusPolicy(Qt::NoFocus);
    // Clicking the button triggers aList, which inverts aList's check mark; aList's toggled signal
    // then sets the button's mark to match.
    connect(listButton, &QAction::triggered, aList, [this] { aList->trigger(); });
    connect(aList, &QAction::toggled, listButton, &QAction::setChecked);
    placing.editMenu->addSeparator();
    QAction* mnuList = placing.editMenu->addAction(aList->text());
    mnuList->setObjectName(QStringLiteral("mnuList"));
    placing.popupMenu->addSeparator();
    QAction* pmnList = placing.popupMenu->addAction(aList->text());
    pmnList->setObjectName(QStringLiteral("pmnList"));
    for (QAction* a : {mnuList, pmnList}) {
        a->setCheckable(true);
        a->setChecked(true);
        connect(a, &QAction::triggered, aList, [this] { aList->trigger(); });
        connect(aList, &QAction::toggled, a, &QAction::setChecked);
    }
    // The button and menu items stand for aList: withheld by the rights, they are disabled with it.
    for (QAction* a : {listButton, mnuList, pmnList})
        connect(aList, &QAction::changed, a, [this, a] { a->setEnabled(aList->isEnabled()); });
}

QString ListCard::File() {
    return QDir(ProgramFolder()).filePath(QStringLiteral("System/Lbzl.ini"));
}

QString ListCard::Section(const QString& windowName) {
    // The user ID is zero-padded to four digits, so ID 7 and window "frmKh" give "0007frmKh".
    return QStringLiteral("%1%2").arg(CurrentUser.ID, 4, 10, QLatin1Char('0')).arg(windowName);
}

int ListCard::Width() const {
    const QList<int> sizes = Splitter1->sizes();
    if (pnlList->isVisible() && sizes.size() > 1 && sizes[1] > 0)
        return sizes[1];
    // A hidden or not yet laid out panel reports the width it was last shown at, or half the
    // screen if it has never been shown.
    return shownWidth_ > 0 ? shownWidth_ : halfScreen();
}

void ListCard::SetWidth(int width) {
    shownWidth_ = width;
    pnlList->resize(width, pnlList->height());
    // Before the splitter is laid out, its total width is taken as twice the panel's width:
    // SetWidth(400) gives sizes {400, 400}. The body keeps at least 1 pixel.
    const int total = Splitter1->width() > 0 ? Splitter1->width() : width * 2;
    Splitter1->setSizes({std::max(total - width, 1), width});
}

void ListCard::ResetWidth() {
    SetWidth(halfScreen());
}

void ListCard::Show(const QString& section) {
    fillTitles();
    sylvar::IniFile ini(File());
    // With no saved section, the panel shows.
    const bool show = ini.readBool(section, QStringLiteral("Show"), true);
    aList->setChecked(show);
    // A hidden panel is hidden before it gets its width, so that a narrow
    // window squeezing it never counts as a width it was shown at.
    if (!show)
        pnlList->hide(); // the splitter handle stays until 资料列表 is used
    SetWidth(ini.readInteger(section, QStringLiteral("Width"), halfScreen()));
    if (show)
        FillValues();
    // The scroll bar value is the same one Save writes; it is restored only when it is inside the
    // current row count.
    const int top = ini.readInteger(section, QStringLiteral("TopRow"), 0);
    if (top > 0 && top < StringGrid1->rowCount())
        StringGrid1->verticalScrollBar()->setValue(top);
}

void ListCard::Save(const QString& section) const {
    sylvar::IniFile ini(File());
    ini.writeInteger(section, QStringLiteral("Width"), Width());
    ini.writeInteger(section, QStringLiteral("TopRow"), StringGrid1->verticalScrollBar()->value());
    ini.writeBool(section, QStringLiteral("Show"), aList->isChecked());
    ini.save();
}

void ListCard::fillTitles() {
    // Clearing first drops the old items, so a second Show rebuilds from the grid's current
    // columns.
    StringGrid1->setRowCount(0);
    const QList<GridColumn>& columns = grid_->Columns();
    StringGrid1->setRowCount(int(columns.size()));
    const QColor face = pnlList->palette().color(QPalette::Button);
    // The title column only widens, to the widest title plus 8 pixels. With a current width of 100
    // and titles of 50 and 90 pixels, it stays at 100.
    int titleWidth = StringGrid1->columnWidth(1);
    const QFontMetrics metrics(StringGrid1->font());
    for (int row = 0; row < columns.size(); ++row) {
        auto* name = new QTableWidgetItem(columns[row].FieldName);
        auto* title = new QTableWidgetItem(columns[row].Title);
        title->setBackground(face);
        title->setFlags(Qt::ItemIsEnabled);
        StringGrid1->setItem(row, 0, name);
        StringGrid1->setItem(row, 1, title);
        StringGrid1->setItem(row, 2, new QTableWidgetItem);
        const int needed = metrics.horizontalAdvance(columns[row].Title) + 8;
        if (needed > titleWidth)
            titleWidth = needed;
    }
    StringGrid1->setColumnWidth(1, titleWidth);
    fitValueColumn();
}

void ListCard::fitValueColumn() {
    // The value column takes what is left after a 28-pixel margin, but never less than 20. A
    // 300-pixel table with a 100-pixel title column gives 172.
    StringGrid1->setColumnWidth(2, std::max(StringGrid1->width() - StringGrid1->columnWidth(1) - 28, 20));
}

void ListCard::FillValues() {
    // When the panel is switched off, values are skipped; Toggle fills them when it shows again.
    if (!aList->isChecked() || StringGrid1->rowCount() == 0)
        return;
    ClientDataSet* ds = grid_->DataSet();
    // When there is no open dataset or it has no rows, every value is cleared.
    const bool rows = ds && ds->Active() && !ds->IsEmpty();
    for (int row = 0; row < StringGrid1->rowCount(); ++row) {
        // A column whose field is not in the dataset shows an empty value.
        Field* f = rows ? ds->FindField(StringGrid1->item(row, 0)->text()) : nullptr;
        StringGrid1->item(row, 2)->setText(f ? f->DisplayText() : QString());
    }
}

void ListCard::Toggle() {
    const bool show = aList->isChecked();
    // The width is read before the visibility changes. A panel about to be hidden still has its
    // on-screen width, and one about to show reports shownWidth_.
    const int width = Width();
    pnlList->setVisible(show);
    // Handle 1 is the one between the body and the panel.
    if (QSplitterHandle* handle = Splitter1->handle(1))
        handle->setVisible(show);
    if (show) {
        SetWidth(width); // as it was, not the sliver the splitter left it while hidden
        FillValues();
    }
}

bool ListCard::eventFilter(QObject* watched, QEvent* event) {
    // Only widths seen while the panel is visible are remembered, so hiding it (which the splitter
    // lays out at 0) keeps the last real width.
    if (watched == pnlList && event->type() == QEvent::Resize) {
        if (pnlList->isVisible() && pnlList->width() > 0)
            shownWidth_ = pnlList->width();
        fitValueColumn();
    }
    return QObject::eventFilter(watched, event);
}

// ---- The list --------------------------------------------------------------------

TfrmComLbzl::TfrmComLbzl(QWidget* parent) : TfrmComJbzl(parent) {
    setObjectName(QStringLiteral("frmComLbzl"));
    // The card's body is DBGrid1 itself, which the splitter takes out of BodyLayout.
    card_ = new ListCard({this, DBGrid1, BodyLayout, DBGrid1, ToolBar1, mnuEdit, pmnMain,
                          QKeySequence(Qt::CTRL | Qt::Key_I)});
    // These copies let derived lists reach the card's parts as fields of the window.
    pnlList = card_->pnlList;
    Splitter1 = card_->Splitter1;
    StringGrid1 = card_->StringGrid1;
    aList = card_->aList;
    connect(aList, &QAction::triggered, this, [this] { aListExecute(); });
}

QString TfrmComLbzl::PanelFile() {
    return ListCard::File();
}

QString TfrmComLbzl::PanelSection() const {
    return ListCard::Section(objectName());
}

int TfrmComLbzl::PanelWidth() const {
    return card_->Width();
}

// The base runs first so the grid has its columns and layout before the card reads them.
void TfrmComLbzl::FormShow() {
    TfrmComJbzl::FormShow();
    card_->Show(PanelSection());
}

void TfrmComLbzl::FillValues() {
    card_->FillValues();
}

// This and the commands below may change the current row or reload it, so each one refills the
// panel after the base has acted.
void TfrmComLbzl::dsAfterScroll(ClientDataSet& dataSet) {
    TfrmComJbzl::dsAfterScroll(dataSet);
    FillValues();
}

void TfrmComLbzl::LoadEditForm(const QString& editKind) {
    TfrmComJbzl::LoadEditForm(editKind);
    FillValues();
}

void TfrmComLbzl::aRefreshExecute() {
    TfrmComJbzl::aRefreshExecute();
    FillValues();
}

void TfrmComLbzl::aSearchExecute() {
    TfrmComJbzl::aSearchExecute();
    FillValues();
}

void TfrmComLbzl::aAllExecute() {
    TfrmComJbzl::aAllExecute();
    FillValues();
}

void TfrmComLbzl::NavigatorBeforeAction(const QString& button) {
    TfrmComJbzl::NavigatorBeforeAction(button);
    // Only the navigator's refresh button refills here; the other buttons move the row, which
    // dsAfterScroll follows.
    if (button == QStringLiteral("refresh"))
        FillValues();
}

void TfrmComLbzl::aListExecute() {
    // The action's check mark was inverted by triggering it.
    card_->Toggle();
}

void TfrmComLbzl::ColumnLayoutReset(TDBGrid* grid) {
    TfrmComJbzl::ColumnLayoutReset(grid);
    // Resetting the column layout also returns the panel to half the screen's width.
    card_->ResetWidth();
}

void TfrmComLbzl::FormClose() {
    TfrmComJbzl::FormClose();
    // The card's width, first line and shown state are written after the base close steps.
    card_->Save(PanelSection());
}

} // namespace sylvar::client
