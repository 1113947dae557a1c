#include "client/tools/setsort.h"

#include "client/data/app_state.h"
#include "client/data/dataset.h"
#include "client/data/messages.h"
#include "client/data/user_options.h"
#include "client/tools/dbgrid.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace sylvar::client {

namespace {

const QString kTitle = QStringLiteral("数据排序");
const QString kDescending = QStringLiteral("<降>");

QListWidgetItem* entry(const QString& title, const QString& field) {
    auto* item = new QListWidgetItem(title);
    item->setData(Qt::UserRole, field);
    item->setData(Qt::UserRole + 1, title);
    return item;
}

// Moves the selected entries of one list to the other; a nearby entry stays selected.
void moveEntries(QListWidget* from, QListWidget* to, bool checkable) {
    QList<int> rows;
    for (QListWidgetItem* item : from->selectedItems())
        rows.append(from->row(item));
    if (rows.isEmpty() && from->currentRow() >= 0)
        rows.append(from->currentRow());
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty())
        return;
    to->clearSelection();
    for (int row : rows) {
        QListWidgetItem* source = from->item(row);
        QListWidgetItem* moved = entry(source->data(Qt::UserRole + 1).toString(), source->data(Qt::UserRole).toString());
        if (checkable) {
            moved->setFlags(moved->flags() | Qt::ItemIsUserCheckable);
            moved->setCheckState(Qt::Unchecked);
        }
        to->addItem(moved);
        moved->setSelected(true);
        to->setCurrentItem(moved);
    }
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        delete from->takeItem(rows[i]);
    if (from->count() > 0) {
        const int next = std::min(rows.first(), from->count() - 1);
        from->setCurrentRow(next);
        from->item(next)->setSelected(true);
    }
}

} // namespace

std::optional<StoredSort> ReadStoredSort(qint64 userId, const QString& formCaption) {
    if (!CurrentUserOptions().keepSortOrders)
        return std::nullopt; // 我的设置: sort orders are not kept
    return ReadSortOrder(userId, formCaption);
}

void ApplySortOrder(ClientDataSet& dataSet, const QString& fields, const QString& descFields) {
    const QStringList list = fields.split(u';', Qt::SkipEmptyParts);
    dataSet.SortBy(list, descFields.split(u';', Qt::SkipEmptyParts));
    // Without fields the rows go back to the server's order.
    if (list.isEmpty() && dataSet.Active() && dataSet.ChangeCount() == 0)
        dataSet.Refresh();
}

QString SortLabelText(const QString& caption) {
    return QStringLiteral("排序方式: ") + (caption.isEmpty() ? QStringLiteral(".") : caption);
}

TfrmSetSort::TfrmSetSort(TDBGrid* grid, const QString& formName, QWidget* parent)
    : QDialog(parent), grid_(grid), formName_(formName) {
    setObjectName(QStringLiteral("frmSetSort"));
    setWindowTitle(kTitle);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    SrcList = new QListWidget(this);
    SrcList->setObjectName(QStringLiteral("SrcList"));
    SrcList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DstList = new QListWidget(this);
    DstList->setObjectName(QStringLiteral("DstList"));
    DstList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DstList->setDragDropMode(QAbstractItemView::InternalMove);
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
        if (!c.Visible || c.Width <= 0 || !f || f->Kind() != FieldKind::Data)
            continue;
        SrcList->addItem(entry(c.Title, f->FieldName()));
    }
    // The user's stored order is offered again.
    const std::optional<StoredSort> stored = ReadStoredSort(CurrentUser.ID, formCaption());
    const QStringList descending = stored ? stored->descFields.split(u';', Qt::SkipEmptyParts) : QStringList();
    for (const QString& field : stored ? stored->fields.split(u';', Qt::SkipEmptyParts) : QStringList()) {
        for (int i = 0; i < SrcList->count(); ++i) {
            QListWidgetItem* item = SrcList->item(i);
            if (item->data(Qt::UserRole).toString().compare(field, Qt::CaseInsensitive) != 0)
                continue;
            auto* moved = entry(item->data(Qt::UserRole + 1).toString(), item->data(Qt::UserRole).toString());
            moved->setFlags(moved->flags() | Qt::ItemIsUserCheckable);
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
    if (row < 0 || target < 0 || target >= DstList->count()) {
        QApplication::beep();
        return;
    }
    QListWidgetItem* item = DstList->takeItem(row);
    DstList->insertItem(target, item);
    DstList->clearSelection();
    DstList->setCurrentRow(target);
}

QString TfrmSetSort::formCaption() const {
    return formName_ + grid_->objectName();
}

void TfrmSetSort::setSortLabel(const QString& caption) {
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
    const StoredSort sort{fields.join(u';'), desc.join(u';'), captions.join(u';')};
    // Without kept sort orders (我的设置) the rows are sorted for now only.
    if (CurrentUserOptions().keepSortOrders)
        SaveSortOrder(CurrentUser.ID, formCaption(), sort);
    if (ClientDataSet* ds = grid_->DataSet(); ds && ds->Active())
        ApplySortOrder(*ds, sort.fields, sort.descFields);
    setSortLabel(sort.caption);
    accept();
}

void TfrmSetSort::btnInitClick() {
    ForgetSortOrder(CurrentUser.ID, formCaption());
    if (ClientDataSet* ds = grid_->DataSet(); ds && ds->Active())
        ApplySortOrder(*ds, {}, {});
    setSortLabel({});
    accept();
}

} // namespace sylvar::client
