/*
 * Turns the plain list into a two-grid window. DBGrid1 keeps the headers and sits in a vertical
 * splitter above pnlDetail, which holds DBGrid2. DBGrid2's dataset is closed and re-opened through
 * DetailQuery after each header scroll or refresh, except while refreshBlocked_ is raised or 明细资料
 * is off. Focus entering a grid makes it currentGrid_; that choice drives the sort label, the
 * stored sort, the selection colours, the enabled state of 修改 and 删除, and which dataset 删除 works
 * on. Deletions send header and lines through ApplyUpdatesTogether, and dropPendingChanges later
 * cancels whatever a refused request left behind. Splitter height and the show flag are read in
 * FormShow and written in FormClose.
 */
#include "client/documents/comdczl.h"

#include "client/data/app_state.h"
#include "client/data/common.h"
#include "client/data/messages.h"
#include "client/forms/waitcursor.h"
#include "client/tools/dbgrid.h"
#include "client/tools/folders.h"
#include "client/tools/setsort.h"
#include "common/inifile.h"
#include "common/values.h"

#include <QAction>
#include <QFocusEvent>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace sylvar::client {

namespace {

const QString kTitle = QStringLiteral("资料删除");
const int kDetailHeight = 200; // as designed

// Return and keypad Enter are handled as one pair, so AssignEnterKey removes both or gives both.
QList<QKeySequence> enterKeys() {
    return {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)};
}

// The value as a field with that display pattern shows it ("#,0.00": two
// decimals); a field without a pattern keeps it as it is.
double roundedAs(const QString& pattern, double value) {
    if (pattern.isEmpty())
        return value;
    // The decimals are the characters after the first '.'. For "#,0.00" the size is 6 and the
    // point is at 3, so it rounds to 6-3-1 = 2 decimals. "#,0" has no point and rounds to whole
    // numbers.
    const qsizetype point = pattern.indexOf(u'.');
    return RoundValue(value, point < 0 ? 0 : int(pattern.size() - point - 1));
}

// The grids of a dataset stay still while it is worked through row by row.
class ControlsOff {
public:
    // Disabling in the constructor and enabling in the destructor means an exception thrown in the
    // middle of a loop still gives the grids back their updates.
    explicit ControlsOff(ClientDataSet& dataSet) : dataSet_(dataSet) { dataSet_.DisableControls(); }
    ~ControlsOff() { dataSet_.EnableControls(); }
    // Copying is deleted so each DisableControls gets exactly one matching EnableControls.
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;

private:
    ClientDataSet& dataSet_;
};

} // namespace

TfrmComDczl::TfrmComDczl(QWidget* parent) : TfrmComJbzl(parent) {
    setObjectName(QStringLiteral("frmComDczl"));
    // A document list is searched by any column of its headers.
    SearchAllFields = true;

    // The lines under the list, a splitter between them.
    splDetail = new QSplitter(Qt::Vertical, this);
    splDetail->setObjectName(QStringLiteral("splDetail"));
    splDetail->setChildrenCollapsible(false);
    // replaceWidget looks DBGrid1 up in BodyLayout, so it must run before addWidget moves the grid
    // into the splitter as its top pane.
    BodyLayout->replaceWidget(DBGrid1, splDetail);
    splDetail->addWidget(DBGrid1);
    pnlDetail = new QFrame(splDetail);
    pnlDetail->setObjectName(QStringLiteral("pnlDetail"));
    pnlDetail->setFrameShape(QFrame::NoFrame);
    auto* detailLayout = new QVBoxLayout(pnlDetail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    DBGrid2 = new TDBGrid(QStringLiteral("DBGrid2"), pnlDetail);
    detailLayout->addWidget(DBGrid2);
    splDetail->addWidget(pnlDetail);
    // Only the list pane stretches, so resizing the window keeps the lines panel at its height.
    splDetail->setStretchFactor(0, 1);
    splDetail->setStretchFactor(1, 0);
    // The first size only sets a ratio; readGeometry sets both sizes again from the stored height
    // when the form shows.
    splDetail->setSizes({400, kDetailHeight});
    // The filter on the panel catches its Resize events, so eventFilter can record the height the
    // user drags it to.
    pnlDetail->installEventFilter(this);
    currentGrid_ = DBGrid1;
    // The list grid's own palette is kept so paintSelections can give the normal highlight back to
    // whichever grid becomes current.
    normalPalette_ = DBGrid1->palette();

    aDetail = new QAction(QStringLiteral("明细资料(&I)"), this);
    aDetail->setObjectName(QStringLiteral("aDetail"));
    aDetail->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    aDetail->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    aDetail->setCheckable(true);
    aDetail->setChecked(true);
    addAction(aDetail);
    ToolBar1->addSeparator();
    auto* detailButton = new QAction(QStringLiteral("明细"), this);
    detailButton->setObjectName(QStringLiteral("tbDetail"));
    detailButton->setCheckable(true);
    detailButton->setChecked(true);
    ToolBar1->addAction(detailButton);
    if (QWidget* w = ToolBar1->widgetForAction(detailButton))
        w->setFocusPolicy(Qt::NoFocus);
    // Clicking the button triggers aDetail, which inverts its check and runs aDetailExecute. Every
    // toggle of aDetail then sets the button's check, so the button follows the action from menu,
    // shortcut or button.
    connect(detailButton, &QAction::triggered, aDetail, [this] { aDetail->trigger(); });
    connect(aDetail, &QAction::toggled, detailButton, &QAction::setChecked);
    mnuEdit->addSeparator();
    mnuEdit->addAction(aDetail);
    pmnMain->addSeparator();
    pmnMain->addAction(aDetail);
    connect(aDetail, &QAction::triggered, this, [this] { aDetailExecute(); });

    // A double click on the lines modifies their document, as on the list.
    connect(DBGrid2, &TDBGrid::rowDoubleClicked, this, [this] {
        // Going through isEnabled means a 修改 switched off by its tag or by an empty dataset also
        // ignores double clicks.
        if (aModify->isEnabled())
            aModify->trigger();
    });
}

TfrmComDczl::~TfrmComDczl() {
    // Puts the line dataset's own handlers back even when the window is destroyed without
    // FormClose; restoreLineEvents does nothing if they were already restored.
    restoreLineEvents();
}

// With no override the query is empty, so RefreshDetail closes the lines and opens nothing.
QString TfrmComDczl::DetailQuery(qint64) const {
    return {};
}

ClientDataSet* TfrmComDczl::CurrentDataSet() const {
    // Gives nullptr when the current grid has no dataset; SetButton then treats it as having no
    // rows.
    return currentGrid_ ? currentGrid_->DataSet() : nullptr;
}

QColor TfrmComDczl::OtherGridSelection() {
    // 14145454 in the blue-green-red order of the colour values: D7 D7 AE.
    return QColor(0xAE, 0xD7, 0xD7);
}

QString TfrmComDczl::GeometryFile() const {
    return ColumnFileBase(CurrentUser.ID, objectName(), QString()) + QStringLiteral(".ini");
}

QString TfrmComDczl::GeometrySection() const {
    // The user ID is zero-padded to four digits and the window name is appended, e.g. user 12 in
    // frmXsd gives "0012frmXsd".
    return QStringLiteral("%1%2").arg(CurrentUser.ID, 4, 10, QLatin1Char('0')).arg(objectName());
}

// ---- Showing and closing -----------------------------------------------------------

void TfrmComDczl::FormShow() {
    // Heights and the show flag are set before the base opens the list, so the first read of the
    // lines already knows whether 明细资料 is on.
    readGeometry();
    // The lines' dataset is the window's while it is open, as the header's is.
    if (ClientDataSet* lines = DBGrid2->DataSet()) {
        // The dataset's own handlers are saved before they are replaced, so FormClose or the
        // destructor can restore them. lineEventsSaved_ keeps a restore from happening twice or
        // without a save.
        lineEvents_ = SaveDataSetEvents(*lines);
        lineEventsSaved_ = true;
        // Moves in the lines update the buttons only while DBGrid2 is current, because only then
        // do 修改 and 删除 depend on the lines' rows.
        auto follow = [this](ClientDataSet&) {
            if (currentGrid_ == DBGrid2)
                SetButton();
        };
        lines->AfterOpen = follow;
        lines->AfterScroll = follow;
    }
    TfrmComJbzl::FormShow(); // opens the list, whose first scroll reads the lines
    // Assigned after the base has opened the list, and it replaces any AfterRefresh handler
    // already on the header dataset. From then on every header refresh re-reads the lines.
    if (MainDataSet)
        MainDataSet->AfterRefresh = [this](ClientDataSet&) { RefreshDetail(); };
    currentGrid_ = DBGrid1; // its sort order is the one the base just applied
    paintSelections();
    DBGrid1->setFocus();
    SetButton();
}

void TfrmComDczl::readGeometry() {
    const sylvar::IniFile ini(GeometryFile());
    // The panel's stored Height, by default the designed height. It is never taken below 20
    // pixels, so a collapsed panel cannot come back invisible.
    const int height = ini.readInteger(pnlDetail->objectName(), QStringLiteral("Height"), kDetailHeight);
    detailHeight_ = std::max(height, 20);
    // Before the splitter is laid out its height can be smaller than the panel's. In that case the
    // total is three times the panel, e.g. 200 gives sizes 400 and 200.
    const int total = splDetail->height() > detailHeight_ ? splDetail->height() : detailHeight_ * 3;
    splDetail->setSizes({total - detailHeight_, detailHeight_});
    aDetail->setChecked(ini.readBool(GeometrySection(), QStringLiteral("Show"), true));
    showDetail(aDetail->isChecked());
}

void TfrmComDczl::writeGeometry() const {
    sylvar::IniFile ini(GeometryFile());
    // Each widget's four values go into a section named after the widget. Only pnlDetail's Height
    // is read back by readGeometry.
    for (QWidget* w : std::initializer_list<QWidget*>{pnlDetail, DBGrid1, DBGrid2}) {
        // A hidden panel is written as it was last shown.
        QRect r = w->geometry();
        if (w == pnlDetail && !pnlDetail->isVisible())
            r.setHeight(detailHeight_);
        ini.writeInteger(w->objectName(), QStringLiteral("Left"), r.left());
        ini.writeInteger(w->objectName(), QStringLiteral("Top"), r.top());
        ini.writeInteger(w->objectName(), QStringLiteral("Width"), r.width());
        ini.writeInteger(w->objectName(), QStringLiteral("Height"), r.height());
    }
    ini.writeBool(GeometrySection(), QStringLiteral("Show"), aDetail->isChecked());
    ini.save();
}

void TfrmComDczl::FormActivate() {
    // Runs before the base's activation so anything that re-reads there starts from datasets with
    // no unsent changes.
    dropPendingChanges();
    TfrmComJbzl::FormActivate();
}

void TfrmComDczl::FormClose() {
    // Written first, while the panels still have their on-screen geometry.
    writeGeometry();
    if (ClientDataSet* lines = DBGrid2->DataSet()) {
        // The handlers go back before the close, so the lambdas that capture this window no longer
        // run on the shared line dataset.
        restoreLineEvents();
        // The order is this list's; the document window reads the lines in theirs.
        if (lines->Active() && !lines->SortFields().isEmpty())
            lines->SortBy({});
        lines->Close();
    }
    TfrmComJbzl::FormClose();
}

void TfrmComDczl::restoreLineEvents() {
    // Does nothing unless FormShow saved the handlers and they have not been restored yet.
    if (!lineEventsSaved_)
        return;
    lineEventsSaved_ = false;
    if (ClientDataSet* lines = DBGrid2->DataSet())
        RestoreDataSetEvents(*lines, lineEvents_);
}

// ---- The lines -----------------------------------------------------------------------

void TfrmComDczl::WithoutDetailRefresh(const std::function<void()>& f) {
    // A counter rather than a flag, so nested calls keep refresh blocked until the outermost one
    // ends. The catch lowers the counter before rethrowing, so a failing f does not leave refresh
    // blocked for good.
    ++refreshBlocked_;
    try {
        f();
    } catch (...) {
        --refreshBlocked_;
        throw;
    }
    --refreshBlocked_;
}

void TfrmComDczl::RefreshDetail() {
    ClientDataSet* lines = DBGrid2->DataSet();
    // Nothing happens while blocked, with 明细资料 off, or without a line or header dataset.
    if (refreshBlocked_ > 0 || !aDetail->isChecked() || !lines || !MainDataSet)
        return;
    // An empty list shows no lines: those of header 0, which is none.
    qint64 id = 0;
    // Only a header in Browse state supplies its ID. A header being inserted or edited shows the
    // lines of 0, like an empty list.
    if (MainDataSet->Active() && !MainDataSet->IsEmpty() && MainDataSet->State() == DataSetState::Browse)
        id = MainDataSet->FieldByName(QStringLiteral("ID")).AsInteger();
    const QString query = DetailQuery(id);
    // The lines are closed even when the query is empty, so lines from an earlier header never
    // stay on screen.
    lines->Close();
    if (query.isEmpty())
        return;
    lines->CommandText = query;
    lines->Open();
}

void TfrmComDczl::dsAfterScroll(ClientDataSet& dataSet) {
    // The base handles the scroll first, then the lines follow the new header.
    TfrmComJbzl::dsAfterScroll(dataSet);
    RefreshDetail();
}

void TfrmComDczl::aDetailExecute() {
    // The action's check mark was inverted by triggering it.
    showDetail(aDetail->isChecked());
    if (aDetail->isChecked()) {
        RefreshDetail();
        return;
    }
    // With the lines hidden, focus and currentness go back to the list, so 删除 cannot act on rows
    // the user no longer sees.
    DBGrid1->setFocus();
    EnterGrid(DBGrid1);
}

void TfrmComDczl::showDetail(bool show) {
    pnlDetail->setVisible(show);
    // Handle 1 sits between the list and the panel. Hiding it stops the user from dragging the
    // hidden panel open.
    if (QSplitterHandle* handle = splDetail->handle(1))
        handle->setVisible(show);
    if (show) {
        // The same sizing rule as readGeometry, using the height the panel last had on screen.
        const int total = splDetail->height() > detailHeight_ ? splDetail->height() : detailHeight_ * 3;
        splDetail->setSizes({total - detailHeight_, detailHeight_});
    }
}

// ---- The current grid --------------------------------------------------------------

void TfrmComDczl::EnterGrid(TDBGrid* grid) {
    // Re-entering the current grid returns early, so focus moving back and forth does not re-apply
    // the sort or repaint.
    if (!grid || !grid->Source() || grid == currentGrid_)
        return;
    currentGrid_ = grid;
    // currentGrid_ is set first because ApplyStoredSort updates the sort label only for the
    // current grid.
    ApplyStoredSort(grid);
    paintSelections();
    SetButton();
}

void TfrmComDczl::ApplyStoredSort(TDBGrid* grid) {
    // The sort is stored per user under the window name plus the grid name, e.g. "frmXsd" +
    // "DBGrid2".
    const std::optional<StoredSort> sort = ReadStoredSort(CurrentUser.ID, objectName() + grid->objectName());
    if (grid == currentGrid_)
        labSort()->setText(SortLabelText(sort ? sort->caption : QString()));
    // The label changes even when the dataset is closed; the order itself is applied only to an
    // active dataset.
    if (ClientDataSet* ds = grid->DataSet(); sort && ds && ds->Active())
        ApplySortOrder(*ds, sort->fields, sort->descFields);
}

void TfrmComDczl::paintSelections() {
    for (TDBGrid* grid : {DBGrid1, DBGrid2}) {
        QPalette p = grid->palette();
        // Both the Active and Inactive colour groups are set, so the distinction stays when the
        // window loses focus.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            if (grid == currentGrid_) {
                p.setColor(group, QPalette::Highlight, normalPalette_.color(group, QPalette::Highlight));
                p.setColor(group, QPalette::HighlightedText,
                           normalPalette_.color(group, QPalette::HighlightedText));
            } else {
                p.setColor(group, QPalette::Highlight, OtherGridSelection());
                // The other grid's selected text keeps the normal text colour, so it can be read
                // on the light selection colour.
                p.setColor(group, QPalette::HighlightedText, p.color(group, QPalette::Text));
            }
        }
        grid->setPalette(p);
    }
}

bool TfrmComDczl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == DBGrid1 || watched == DBGrid2)) {
        EnterGrid(static_cast<TDBGrid*>(watched));
    } else if (event->type() == QEvent::FocusOut && watched == DBGrid2) {
        // Tabbing out of the lines goes back to the list.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            DBGrid1->setFocus();
    } else if (event->type() == QEvent::Resize && watched == pnlDetail) {
        // Only a visible panel with a height is recorded, so hiding it (height 0) keeps the last
        // real height for writeGeometry and showDetail.
        if (pnlDetail->isVisible() && pnlDetail->height() > 0)
            detailHeight_ = pnlDetail->height();
    }
    // The event is always passed on, so the base and Qt still see every focus and resize event.
    return TfrmComJbzl::eventFilter(watched, event);
}

// ---- Buttons and the Enter key -------------------------------------------------------

void TfrmComDczl::SetButton() {
    TfrmComJbzl::SetButton();
    ClientDataSet* ds = CurrentDataSet();
    const bool rows = ds && ds->Active() && !ds->IsEmpty();
    // After the base's settings, 修改 and 删除 follow the current grid's rows. A nonzero tag keeps
    // either one off whatever the rows.
    aModify->setEnabled(TagOf(aModify) == 0 && rows);
    aDel->setEnabled(TagOf(aDel) == 0 && rows);
    // Enter is given out again after each button update, because EnterOwner may depend on the
    // state just set.
    AssignEnterKey();
}

QAction* TfrmComDczl::EnterOwner() const {
    return aModify;
}

void TfrmComDczl::AssignEnterKey() {
    QAction* owner = EnterOwner();
    const QList<QKeySequence> enter = enterKeys();
    // Return and Enter are stripped from every action and appended only to the owner. setShortcuts
    // is called only where the list changed or for the owner, so the other actions see no needless
    // changes. A null owner leaves Enter with no action.
    for (QAction* a : actions()) {
        QList<QKeySequence> keys = a->shortcuts();
        const qsizetype before = keys.size();
        keys.removeIf([&enter](const QKeySequence& k) { return enter.contains(k); });
        if (a == owner)
            keys += enter;
        if (keys.size() != before || a == owner)
            a->setShortcuts(keys);
    }
}

// ---- Deleting ------------------------------------------------------------------------

bool TfrmComDczl::confirmDelete() const {
    // No is the default button, so pressing Enter on the question does not delete.
    return AppMessages().question(kTitle, QStringLiteral("确定要删除此项资料吗?"),
                                  MessageButton::Yes | MessageButton::No, MessageButton::No) == MessageButton::Yes;
}

void TfrmComDczl::aDelExecute() {
    if (currentGrid_ == DBGrid2)
        DeleteLine();
    else
        DeleteDocument();
}

void TfrmComDczl::DeleteDocument() {
    // Nothing to delete in a closed or empty list.
    if (!MainDataSet || !MainDataSet->Active() || MainDataSet->IsEmpty())
        return;
    // The reference check runs before the question, so a header still in use never gets as far as
    // asking.
    if (!ReferenceTables.trimmed().isEmpty() && HasReferences(*MainDataSet, ReferenceTables, ReferenceConditions)) {
        AppMessages().warning(kTitle, QStringLiteral("已有明细资料,不能删除!"));
        return;
    }
    if (!confirmDelete())
        return;
    ClientDataSet* lines = DBGrid2->DataSet();
    const qint64 id = MainDataSet->FieldByName(QStringLiteral("ID")).AsInteger();
    const QString query = DetailQuery(id);
    int refused = 0;
    WithoutDetailRefresh([&] {
        std::vector<ClientDataSet*> sets;
        if (lines && !query.isEmpty()) {
            // Every line of this document, whatever the lines grid shows now.
            lines->Close();
            lines->CommandText = query;
            lines->Open();
            // Every line must be fetched, or the delete loop would stop at the rows read so far.
            lines->FetchAll();
            ControlsOff still(*lines);
            // Delete removes the current row and moves to a neighbour, so looping until empty
            // removes them all.
            while (!lines->IsEmpty())
                lines->Delete();
            sets.push_back(lines);
        }
        MainDataSet->Delete();
        sets.push_back(MainDataSet);
        // The lines go first, then the header: one transaction, all or nothing.
        refused = ApplyUpdatesTogether(std::span<ClientDataSet* const>(sets.data(), sets.size()), 0);
    });
    // A refused request leaves every change pending, the lines grid as it is.
    if (refused == 0)
        RefreshDetail();
    SetButton();
}

void TfrmComDczl::DeleteLine() {
    ClientDataSet* lines = DBGrid2->DataSet();
    if (!lines || !lines->Active() || lines->IsEmpty() || !MainDataSet || !MainDataSet->Active() ||
        MainDataSet->IsEmpty())
        return;
    // Lines read for another document (a refused delete left them) are not this one's.
    const qint64 headerId = MainDataSet->FieldByName(QStringLiteral("ID")).AsInteger();
    // When the lines carry a ZBID that differs from the header's ID, they are re-read instead of
    // deleting a line that belongs to another header.
    if (const Field* owner = lines->FindField(QStringLiteral("ZBID")); owner && owner->AsInteger() != headerId) {
        RefreshDetail();
        return;
    }
    if (!confirmDelete())
        return;
    WithoutDetailRefresh([&] {
        // The amount is read while the cursor is still on the line about to be deleted.
        const Field* amountField = LineAmountField.isEmpty() ? nullptr : lines->FindField(LineAmountField);
        const double amount = amountField ? amountField->AsFloat() : 0;
        // Every line is fetched so the renumbering below sees the whole document.
        lines->FetchAll();
        {
            ControlsOff still(*lines);
            lines->Delete();
            // The bookmark of the row the cursor landed on after the delete, so the cursor can
            // return there after renumbering.
            const Bookmark stay = lines->GetBookmark();
            // The lines after it move up: renumbered 1, 2, 3 … in their order,
            // lowest first so that no two lines of the document share a number.
            if (Field* number = LineNoField.isEmpty() ? nullptr : lines->FindField(LineNoField)) {
                QList<std::pair<qint64, Bookmark>> order;
                for (int row = 0; row < lines->RecordCount(); ++row) {
                    lines->SetRecNo(row);
                    order.append({number->AsInteger(), lines->GetBookmark()});
                }
                std::stable_sort(order.begin(), order.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
                for (int i = 0; i < order.size(); ++i) {
                    if (order[i].first == i + 1)
                        continue;
                    lines->GotoBookmark(order[i].second);
                    lines->Edit();
                    number->SetValue(i + 1);
                    lines->Post();
                }
            }
            if (lines->BookmarkValid(stay))
                lines->GotoBookmark(stay);
        }
        if (Field* total = HeaderTotalField.isEmpty() ? nullptr : MainDataSet->FindField(HeaderTotalField);
            total && amount != 0) {
            MainDataSet->Edit();
            // The direction sets the sign: with -1, a total of 1000 and a deleted line of 250 give
            // 750. The result is rounded to the decimals of the total's display pattern.
            total->SetValue(roundedAs(total->DisplayFormat, total->AsFloat() + HeaderTotalDirection * amount));
            MainDataSet->Post();
        }
        // The header first, then its lines: one transaction, all or nothing; a
        // refused request leaves every change pending.
        ApplyUpdatesTogether({MainDataSet, lines}, 0);
    });
    SetButton();
}

void TfrmComDczl::dropPendingChanges() {
    // Only datasets with unsent changes are cancelled, so a plain refresh costs nothing.
    for (ClientDataSet* ds : {MainDataSet, DBGrid2->DataSet()}) {
        if (ds && ds->Active() && ds->ChangeCount() > 0)
            ds->CancelUpdates();
    }
}

// ---- Re-reading ----------------------------------------------------------------------

void TfrmComDczl::aRefreshExecute() {
    // Pending changes go first, so the base's re-read shows the server's rows.
    dropPendingChanges();
    TfrmComJbzl::aRefreshExecute(); // the header's refresh re-reads the lines
}

void TfrmComDczl::NavigatorBeforeAction(const QString& button) {
    TfrmComJbzl::NavigatorBeforeAction(button);
    // The navigator's refresh button drops pending changes just as 刷新 does.
    if (button == QStringLiteral("refresh"))
        dropPendingChanges();
}

} // namespace sylvar::client
