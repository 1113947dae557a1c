/*
 * A dialog that lets the user tick and reorder the design-visible columns of a ColumnLayoutGrid.
 * fill lists those columns as checkable, draggable entries, each carrying its field name; a tick
 * means the column has a non-zero width. On 确认 the grid's column list is rebuilt in entry order
 * with widths set from the ticks, given back to the grid and, with 保存布局, saved to the user's
 * ".cur" file. 初始化 reloads the ".int" layout, deletes ".cur", refills the list and emits
 * initialized, and the dialog stays open.
 */
#include "client/tools/setcolumn.h"

#include "client/data/app_state.h"
#include "client/tools/column_layout.h"
#include "client/tools/folders.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace sylvar::client {

TfrmSetColumn::TfrmSetColumn(ColumnLayoutGrid* grid, const QString& windowName, QWidget* parent)
    : QDialog(parent), grid_(grid), windowName_(windowName) {
    setObjectName(QStringLiteral("frmSetColumn"));
    setWindowTitle(QStringLiteral("栏目布局"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    // Entries can be reordered by dragging within the list as well as with the buttons.
    CheckListBox1->setDragDropMode(QAbstractItemView::InternalMove);
    CheckListBox1->setDefaultDropAction(Qt::MoveAction);
    CheckListBox1->setMinimumSize(220, 300);
    btnUp = new QPushButton(QStringLiteral("上移"), this);
    btnUp->setObjectName(QStringLiteral("btnUp"));
    btnUp->setToolTip(QStringLiteral("上移 (Ctrl+Up)"));
    btnDown = new QPushButton(QStringLiteral("下移"), this);
    btnDown->setObjectName(QStringLiteral("btnDown"));
    btnDown->setToolTip(QStringLiteral("下移 (Ctrl+Down)"));
    cbSave = new QCheckBox(QStringLiteral("保存布局"), this);
    cbSave->setObjectName(QStringLiteral("cbSave"));
    btnInit = new QPushButton(QStringLiteral("初始化 "), this);
    btnInit->setObjectName(QStringLiteral("btnInit"));
    btnInit->setToolTip(QStringLiteral("设置成系统默认的栏目布局"));
    btnOk = new QPushButton(QStringLiteral("确认(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("勾选的栏目显示"), this));
    side->addWidget(btnUp);
    side->addWidget(btnDown);
    side->addSpacing(12);
    side->addWidget(cbSave);
    side->addWidget(btnInit);
    side->addStretch();
    side->addWidget(btnOk);
    side->addWidget(btnCancel);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(CheckListBox1, 1);
    layout->addLayout(side);

    connect(btnUp, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(btnDown, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up), this), &QShortcut::activated, this,
            [this] { MoveSelected(-1); });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down), this), &QShortcut::activated, this,
            [this] { MoveSelected(1); });
    connect(btnOk, &QPushButton::clicked, this, &TfrmSetColumn::btnOkClick);
    connect(btnInit, &QPushButton::clicked, this, &TfrmSetColumn::btnInitClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    fill();
}

QString TfrmSetColumn::fileBase() const {
    // The layout file names depend on the current user, the window's name and the grid's layout
    // name; only the extension changes between ".cur" and ".int".
    return ColumnFileBase(CurrentUser.ID, windowName_, grid_->LayoutName());
}

void TfrmSetColumn::fill() {
    CheckListBox1->clear();
    for (const GridColumn& c : grid_->LayoutColumns()) {
        if (!c.Visible)
            continue; // not shown in the design: never offered
        auto* item = new QListWidgetItem(c.Title, CheckListBox1);
        // The field name is kept with each entry, and btnOkClick finds the grid column by it,
        // ignoring case.
        item->setData(Qt::UserRole, c.FieldName);
        // Drop is switched off on each entry, so a dragged entry cannot be dropped onto another
        // one and is placed between entries instead.
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
        // A column with width 0 is treated as hidden and shows unticked.
        item->setCheckState(c.Width > 0 ? Qt::Checked : Qt::Unchecked);
        item->setToolTip(c.Width > 0 ? QStringLiteral("显示") : QStringLiteral("不显示"));
    }
    if (CheckListBox1->count() > 0)
        CheckListBox1->setCurrentRow(0);
}

void TfrmSetColumn::MoveSelected(int delta) {
    const int row = CheckListBox1->currentRow();
    const int target = row + delta;
    // Nothing happens (apart from the beep) when no entry is current or the move would pass either
    // end of the list.
    if (row < 0 || target < 0 || target >= CheckListBox1->count()) {
        QApplication::beep();
        return;
    }
    QListWidgetItem* item = CheckListBox1->takeItem(row);
    CheckListBox1->insertItem(target, item);
    CheckListBox1->setCurrentRow(target);
}

void TfrmSetColumn::btnOkClick() {
    QList<GridColumn> columns = grid_->LayoutColumns();
    // Each entry's column is taken out and put back at the entry's position. Example: grid
    // [A,B,C,D] with C hidden in the design and entries D,A,B gives [D,A,B,C].
    for (int position = 0; position < CheckListBox1->count(); ++position) {
        QListWidgetItem* item = CheckListBox1->item(position);
        const QString field = item->data(Qt::UserRole).toString();
        qsizetype from = -1;
        for (qsizetype i = 0; i < columns.size() && from < 0; ++i) {
            if (columns[i].FieldName.compare(field, Qt::CaseInsensitive) == 0)
                from = i;
        }
        if (from < 0)
            continue;
        // Entries are the design-visible columns; the others keep their places after them.
        GridColumn c = columns.takeAt(from);
        if (item->checkState() == Qt::Checked) {
            // A column ticked again gets the width the grid reports from ShownWidth, since its
            // stored width is 0.
            if (c.Width == 0)
                c.Width = grid_->ShownWidth(c);
        } else {
            // Unticking keeps the column in the layout with width 0 rather than removing it.
            c.Width = 0;
        }
        columns.insert(position, c);
    }
    grid_->SetLayoutColumns(columns);
    if (cbSave->isChecked())
        SaveGridColumns(*grid_, fileBase() + QStringLiteral(".cur"));
    accept();
}

void TfrmSetColumn::btnInitClick() {
    LoadGridColumns(*grid_, fileBase() + QStringLiteral(".int"));
    // The user's ".cur" is deleted so that the saved layout does not replace the default one that
    // was just loaded.
    QFile::remove(fileBase() + QStringLiteral(".cur"));
    // The list is refilled from the reloaded grid, and the dialog stays open for further changes.
    fill();
    emit initialized();
}

} // namespace sylvar::client
