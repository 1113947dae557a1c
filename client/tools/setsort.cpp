/*
 * A sort dialog for a TDBGrid with two lists: the available data columns and the chosen sort
 * columns, where a tick on a chosen entry means descending. Each entry carries its field name and
 * title, and entries move between the lists through buttons, double clicks, Ctrl shortcuts or drag
 * and drop. A drag only names its source window and list; the window resolves it with DragSource
 * and moves the selected entries itself in DropEntries. On 确认 the chosen fields, the descending
 * fields and a caption are joined with ";". The result is saved for the user when the user's
 * options keep sort orders, applied to an active dataset and shown in the nearest "labSort" label.
 * 初始化 forgets the stored order and clears the sort.
 */
#include "client/tools/setsort.h"

#include "client/data/app_state.h"
#include "client/data/dataset.h"
#include "client/data/messages.h"
#include "client/data/user_options.h"
#include "client/tools/dbgrid.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace sylvar::client {

namespace {

const QString kTitle = QStringLiteral("数据排序");
const QString kDescending = QStringLiteral("<降>");

// The title is also kept in UserRole+1; moves and captions read it from there, not from the item's
// text.
QListWidgetItem* entry(const QString& title, const QString& field) {
    auto* item = new QListWidgetItem(title);
    item->setData(Qt::UserRole, field);
    item->setData(Qt::UserRole + 1, title);
    return item;
}

// The rows of the entries an action moves: the selected ones, or the current one.
QList<int> chosenRows(QListWidget* list) {
    QList<int> rows;
    for (QListWidgetItem* item : list->selectedItems())
        rows.append(list->row(item));
    if (rows.isEmpty() && list->currentRow() >= 0)
        rows.append(list->currentRow());
    // Rows are sorted ascending, so callers can remove them from the end and insert them in list
    // order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Moves the chosen entries of one list to the other, before row `at` (-1: after
// the last); they arrive selected, and a nearby entry stays selected in `from`.
void moveEntries(QListWidget* from, QListWidget* to, bool checkable, int at = -1) {
    const QList<int> rows = chosenRows(from);
    if (rows.isEmpty())
        return;
    // A row of -1, or one past the end, means append after the last entry.
    at = at < 0 || at > to->count() ? to->count() : at;
    to->clearSelection();
    for (int row : rows) {
        QListWidgetItem* source = from->item(row);
        // A new item is built for the target list; only entries moving into the chosen list get an
        // unticked check box.
        QListWidgetItem* moved = entry(source->data(Qt::UserRole + 1).toString(), source->data(Qt::UserRole).toString());
        if (checkable) {
            moved->setFlags(moved->flags() | Qt::ItemIsUserCheckable);
            moved->setCheckState(Qt::Unchecked);
        }
        // Incrementing the row after each insertion keeps the moved entries in their original
        // order.
        to->insertItem(at++, moved);
        moved->setSelected(true);
        to->setCurrentItem(moved);
    }
    // Rows are removed from the highest down, so the lower row numbers still point at the right
    // items.
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        delete from->takeItem(rows[i]);
    if (from->count() > 0) {
        // Example: taking rows 2 and 3 out of five entries leaves three, and row min(2, 2) = 2
        // becomes selected.
        const int next = std::min(rows.first(), from->count() - 1);
        from->setCurrentRow(next);
        from->item(next)->setSelected(true);
    }
}

// Moves the chosen entries of a list before row `at`, in their order, keeping
// their ticks; they stay selected.
void moveWithin(QListWidget* list, int at) {
    const QList<int> rows = chosenRows(list);
    if (rows.isEmpty())
        return;
    // The place counts without the entries taken out above it.
    at -= int(std::count_if(rows.begin(), rows.end(), [at](int r) { return r < at; }));
    QList<QListWidgetItem*> items;
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        items.prepend(list->takeItem(rows[i]));
    // The place is clamped to the list as it is after the entries were taken out.
    at = std::clamp(at, 0, list->count());
    list->clearSelection();
    for (qsizetype i = 0; i < items.size(); ++i)
        list->insertItem(at + int(i), items[i]);
    // NoUpdate makes the first moved entry current without clearing the selection set by the next
    // lines.
    list->setCurrentItem(items.first(), QItemSelectionModel::NoUpdate);
    for (QListWidgetItem* item : items)
        item->setSelected(true);
}

const QString kEntriesFormat = QStringLiteral("application/x-sylvar-sort-entries");

// A list of the sort window whose entries are dragged to the other list or,
// in the chosen list, to another place. The drag names the window and list it
// comes from; the entries it moves are that list's selected ones, which a drag
// leaves as they are. The window does the moving (DropEntries), so that the
// view does not remove the dragged rows a second time.
class SortList : public QListWidget {
public:
    SortList(TfrmSetSort* window, const QString& name, const QByteArray& owner)
        : QListWidget(window), window_(window), owner_(owner) {
        setObjectName(name);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Both lists are drag sources and drop targets; moves decides which drops are accepted.
        setDragDropMode(QAbstractItemView::DragDrop);
        setDefaultDropAction(Qt::MoveAction);
        setDropIndicatorShown(true);
    }

    // The row an entry dropped at pos is inserted before.
    int dropRow(const QPoint& pos) const {
        const QModelIndex index = indexAt(pos);
        if (!index.isValid())
            return count();
        // A drop on the lower half of a row goes after it: below the centre of row 2 gives row 3.
        // A drop below the last entry appends.
        return index.row() + (pos.y() > visualRect(index).center().y() ? 1 : 0);
    }

protected:
    QStringList mimeTypes() const override { return {kEntriesFormat}; }

    QMimeData* mimeData(const QList<QListWidgetItem*>&) const override {
        auto* dragged = new QMimeData;
        // The drag carries only "<owner>/<list name>"; the entries it moves are read from the
        // source list's selection when the drop happens.
        dragged->setData(kEntriesFormat, owner_ + '/' + objectName().toLatin1());
        return dragged;
    }

    void startDrag(Qt::DropActions) override {
        const QList<QListWidgetItem*> items = selectedItems();
        if (items.isEmpty())
            return;
        auto* drag = new QDrag(this);
        drag->setMimeData(mimeData(items));
        // Only a move is offered, and the view does nothing after exec returns.
        drag->exec(Qt::MoveAction);
    }

    void dragEnterEvent(QDragEnterEvent* event) override {
        QListWidget::dragEnterEvent(event);
        acceptIfMoving(event);
    }

    void dragMoveEvent(QDragMoveEvent* event) override {
        QListWidget::dragMoveEvent(event); // scrolling and the drop indicator
        acceptIfMoving(event);
    }

    void dropEvent(QDropEvent* event) override {
        // Auto-scroll, the drag state and the drop indicator are reset here, because the base
        // dropEvent, which would reset them, is not called.
        stopAutoScroll();
        setState(NoState);
        viewport()->update();
        if (!moves(event->mimeData())) {
            event->ignore();
            return;
        }
        window_->DropEntries(window_->DragSource(event->mimeData()), this,
                             dropRow(event->position().toPoint()));
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }

private:
    // The available list keeps the grid's order: nothing is dropped within it.
    bool moves(const QMimeData* dragged) const {
        const QListWidget* from = window_->DragSource(dragged);
        // A drag from another window, or without the sort format, gives no source and is refused.
        return from && (from != this || this == window_->DstList);
    }

    void acceptIfMoving(QDragMoveEvent* event) {
        if (moves(event->mimeData())) {
            event->setDropAction(Qt::MoveAction);
            event->accept();
        } else {
            event->ignore();
        }
    }

    TfrmSetSort* window_;
    QByteArray owner_;
};

} // namespace

std::optional<StoredSort> ReadStoredSort(qint64 userId, const QString& formCaption) {
    // With the option off, a stored order is ignored but not deleted.
    if (!CurrentUserOptions().keepSortOrders)
        return std::nullopt; // 我的设置: sort orders are not kept
    return ReadSortOrder(userId, formCaption);
}

void ApplySortOrder(ClientDataSet& dataSet, const QString& fields, const QString& descFields) {
    // SkipEmptyParts makes an empty string an empty list, so "" clears the sort.
    const QStringList list = fields.split(u';', Qt::SkipEmptyParts);
    dataSet.SortBy(list, descFields.split(u';', Qt::SkipEmptyParts));
    // Without fields the rows go back to the server's order.
    if (list.isEmpty() && dataSet.Active() && dataSet.ChangeCount() == 0)
        dataSet.Refresh();
}

QString SortLabelText(const QString& caption) {
    // An empty caption is shown as ".".
    return QStringLiteral("排序方式: ") + (caption.isEmpty() ? QStringLiteral(".") : caption);
}

TfrmSetSort::TfrmSetSort(TDBGrid* grid, const QString& formName, QWidget* parent)
    : QDialog(parent), grid_(grid), formName_(formName) {
    setObjectName(QStringLiteral("frmSetSort"));
    setWindowTitle(kTitle);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // Both lists carry this window's own owner tag, so drags between two open sort windows are
    // refused.
    SrcList = new SortList(this, QStringLiteral("SrcList"), dragOwner());
    DstList = new SortList(this, QStringLiteral("DstList"), dragOwner());
    for (QListWidget* list : {SrcList, DstList})
        list->setMinimumSize(180, 260);
    auto button = [this](const char* name, const QString& text, const QString& tip) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        return b;
    };
    btnAdd = button("btnAdd", QStringLiteral("添加 >"), QStringLiteral("添加排序栏目 (Ctrl+Right)"));
    btnRemove = button("btnRemove", QStringLiteral("< 移去"), QStringLiteral("移去排序栏目 (Ctrl+Left)"));
    btnUp = button("btnUp", QStringLiteral("上移"), QStringLiteral("上移 (Ctrl+Up)"));
    btnDown = button("btnDown", QStringLiteral("下移"), QStringLiteral("下移 (Ctrl+Down)"));
    btnInit = button("btnInit", QStringLiteral("初始化 "), QStringLiteral("设置成系统默认的排序方式"));
    btnOk = button("btnOk", QStringLiteral("确认(&O)"), {});
    btnOk->setDefault(true);
    btnCancel = button("btnCancel", QStringLiteral("取消(&C)"), {});

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("可排序栏目:"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("需排序栏目: (勾选为降序)"), this), 0, 2);
    lists->addWidget(SrcList, 1, 0);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton* b : {btnAdd, btnRemove, btnUp, btnDown})
        middle->addWidget(b);
    middle->addStretch();
    lists->addLayout(middle, 1, 1);
    lists->addWidget(DstList, 1, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnInit);
    bottom->addStretch();
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(bottom);

    connect(btnAdd, &QPushButton::clicked, this, &TfrmSetSort::AddSelected);
    connect(btnRemove, &QPushButton::clicked, this, &TfrmSetSort::RemoveSelected);
    connect(btnUp, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(btnDown, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    connect(btnOk, &QPushButton::clicked, this, &TfrmSetSort::btnOkClick);
    connect(btnInit, &QPushButton::clicked, this, &TfrmSetSort::btnInitClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(SrcList, &QListWidget::itemDoubleClicked, this, &TfrmSetSort::AddSelected);
    connect(DstList, &QListWidget::itemDoubleClicked, this, &TfrmSetSort::RemoveSelected);
    // The shortcuts belong to the dialog and call the same methods as the buttons.
    const std::pair<QKeyCombination, std::function<void()>> keys[] = {
        {Qt::CTRL | Qt::Key_Right, [this] { AddSelected(); }},
        {Qt::CTRL | Qt::Key_Left, [this] { RemoveSelected(); }},
        {Qt::CTRL | Qt::Key_Up, [this] { MoveSelected(-1); }},
        {Qt::CTRL | Qt::Key_Down, [this] { MoveSelected(1); }},
    };
    for (const auto& [key, fn] : keys)
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this, fn);

    // The grid's visible columns that show a data field, in grid order.
    for (const GridColumn& c : grid_->Columns()) {
        Field* f = grid_->FieldOf(c);
        // Only visible columns with a positive width that show a field of kind Data are offered.
        if (!c.Visible || c.Width <= 0 || !f || f->Kind() != FieldKind::Data)
            continue;
        SrcList->addItem(entry(c.Title, f->FieldName()));
    }
    // The user's stored order is offered again.
    const std::optional<StoredSort> stored = ReadStoredSort(CurrentUser.ID, formCaption());
    const QStringList descending = stored ? stored->descFields.split(u';', Qt::SkipEmptyParts) : QStringList();
    // Stored fields are taken in their stored order and matched ignoring case; a stored field that
    // no longer has a matching column is skipped.
    for (const QString& field : stored ? stored->fields.split(u';', Qt::SkipEmptyParts) : QStringList()) {
        for (int i = 0; i < SrcList->count(); ++i) {
            QListWidgetItem* item = SrcList->item(i);
            if (item->data(Qt::UserRole).toString().compare(field, Qt::CaseInsensitive) != 0)
                continue;
            auto* moved = entry(item->data(Qt::UserRole + 1).toString(), item->data(Qt::UserRole).toString());
            moved->setFlags(moved->flags() | Qt::ItemIsUserCheckable);
            // A stored field that is also listed among the descending fields starts ticked.
            moved->setCheckState(descending.contains(field, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
            DstList->addItem(moved);
            delete SrcList->takeItem(i);
            break;
        }
    }
    if (SrcList->count() > 0)
        SrcList->setCurrentRow(0);
    setButtons();
}

void TfrmSetSort::setButtons() {
    btnAdd->setEnabled(SrcList->count() > 0);
    btnRemove->setEnabled(DstList->count() > 0);
    // The move buttons act only on the chosen list, so they are enabled only while it has entries.
    btnUp->setEnabled(DstList->count() > 0);
    btnDown->setEnabled(DstList->count() > 0);
}

void TfrmSetSort::AddSelected() {
    moveEntries(SrcList, DstList, true);
    setButtons();
}

void TfrmSetSort::RemoveSelected() {
    moveEntries(DstList, SrcList, false);
    setButtons();
}

void TfrmSetSort::MoveSelected(int delta) {
    const int row = DstList->currentRow();
    const int target = row + delta;
    // Unlike a drag, the buttons and shortcuts move only the current entry, one place at a time,
    // and beep at either end.
    if (row < 0 || target < 0 || target >= DstList->count()) {
        QApplication::beep();
        return;
    }
    QListWidgetItem* item = DstList->takeItem(row);
    DstList->insertItem(target, item);
    DstList->clearSelection();
    DstList->setCurrentRow(target);
}

QByteArray TfrmSetSort::dragOwner() const {
    // The window's address written in hex tags its drags, so two open windows never share a tag.
    return QByteArray::number(quintptr(this), 16);
}

QListWidget* TfrmSetSort::DragSource(const QMimeData* dragged) const {
    if (!dragged || !dragged->hasFormat(kEntriesFormat))
        return nullptr;
    const QByteArray from = dragged->data(kEntriesFormat);
    for (QListWidget* list : {SrcList, DstList}) {
        // The payload must match this window's tag plus a list name exactly.
        if (from == dragOwner() + '/' + list->objectName().toLatin1())
            return list;
    }
    return nullptr;
}

void TfrmSetSort::DropEntries(QListWidget* from, QListWidget* to, int row) {
    const bool ours = (from == SrcList || from == DstList) && (to == SrcList || to == DstList);
    // Drops from or to unknown lists are ignored, as are drops within the available list.
    if (!ours || (from == SrcList && to == SrcList))
        return;
    if (from == to)
        moveWithin(DstList, row);
    else
        moveEntries(from, to, to == DstList, row);
    setButtons();
}

QString TfrmSetSort::formCaption() const {
    // The form name followed by the grid's object name is the key under which the order is stored
    // and forgotten.
    return formName_ + grid_->objectName();
}

void TfrmSetSort::setSortLabel(const QString& caption) {
    // The search walks up from the grid's parent; at each level findChild looks through all
    // descendants, and it stops at the grid's window.
    for (QWidget* w = grid_->parentWidget(); w; w = w->parentWidget()) {
        if (auto* label = w->findChild<QLabel*>(QStringLiteral("labSort"))) {
            label->setText(SortLabelText(caption));
            return;
        }
        if (w->isWindow())
            return;
    }
}

void TfrmSetSort::btnOkClick() {
    if (DstList->count() == 0) {
        // An empty chosen list counts as a cancel: nothing is saved or applied.
        AppMessages().warning(kTitle, QStringLiteral("没有选择有效的排序栏目, 本次操作将被取消."));
        reject();
        return;
    }
    QStringList fields, desc, captions;
    for (int i = 0; i < DstList->count(); ++i) {
        QListWidgetItem* item = DstList->item(i);
        const QString field = item->data(Qt::UserRole).toString();
        const QString title = item->data(Qt::UserRole + 1).toString();
        fields.append(field);
        if (item->checkState() == Qt::Checked) {
            desc.append(field);
            captions.append(title + kDescending);
        } else {
            captions.append(title);
        }
    }
    // Example: entries T1 (field F1, unticked) and T2 (field F2, ticked) give the fields "F1;F2",
    // the descending fields "F2" and the caption "T1;T2<降>".
    const StoredSort sort{fields.join(u';'), desc.join(u';'), captions.join(u';')};
    // Without kept sort orders (我的设置) the rows are sorted for now only.
    if (CurrentUserOptions().keepSortOrders)
        SaveSortOrder(CurrentUser.ID, formCaption(), sort);
    // The order is saved even when the grid has no active dataset; only applying it needs one.
    if (ClientDataSet* ds = grid_->DataSet(); ds && ds->Active())
        ApplySortOrder(*ds, sort.fields, sort.descFields);
    setSortLabel(sort.caption);
    accept();
}

void TfrmSetSort::btnInitClick() {
    ForgetSortOrder(CurrentUser.ID, formCaption());
    // An empty order clears the sort, and ApplySortOrder then reloads the rows if there are no
    // unsaved changes.
    if (ClientDataSet* ds = grid_->DataSet(); ds && ds->Active())
        ApplySortOrder(*ds, {}, {});
    setSortLabel({});
    // Unlike 确认 with an empty list, which rejects, 初始化 accepts the dialog.
    accept();
}

} // namespace sylvar::client
