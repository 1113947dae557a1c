/*
 * Implements the 报表中心 child window: a combo box of the usable sub-menus of the main menu's mnuBbGl
 * item, a list of the usable items of the chosen sub-menu, a sample picture of the selected item,
 * and opening by triggering that item's own menu command. Control runs from the first showEvent to
 * FillTypes, FillReports and ShowSample; a change of type refills the list, a change of row
 * redraws the sample, and Enter or a double click goes through aOpen to OpenReport. Each list item
 * carries its menu item's object name, which SelectedReport reads back. ReportSample draws a
 * picture only for KhXsHz.
 */
#include "client/reports/centre.h"

#include "client/forms/actions.h"

#include "client/basic/comjbzl.h"
#include "client/basic/mainlink.h"
#include "client/forms/windows.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace sylvar::client::reports {

namespace {

// The role under which each list item keeps its menu item's object name.
constexpr int kItemName = Qt::UserRole;

// The caption without its accelerator: "(&" and what follows go.
QString shownCaption(const QAction* a) {
    const QString text = a->text();
    // Everything from the first "(&" is cut: "返回(&X)" shows as "返回". A caption without "(&" comes
    // back unchanged.
    const qsizetype at = text.indexOf(QStringLiteral("(&"));
    return at < 0 ? text : text.left(at);
}

// The items of a menu the centre offers: what the user may choose now.
QList<QAction*> usableItems(const QAction* owner) {
    QList<QAction*> items;
    if (!owner || !owner->menu())
        return items;
    for (QAction* a : owner->menu()->actions()) {
        // Separators, hidden or disabled items and any item whose TagOf is non-zero are left out.
        if (a->isSeparator() || !a->isVisible() || !a->isEnabled() || TagOf(a) != 0)
            continue;
        // An item whose caption contains 报表中心 is left out too.
        if (a->text().contains(QStringLiteral("报表中心")))
            continue;
        items.append(a);
    }
    return items;
}

// A bold caption with its control set as buddy.
QLabel* heading(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setBuddy(buddy);
    return label;
}

// 客户销售汇总表 as it prints: title, condition line, the grid of customers
// with their amounts and a total, and the pie of the amounts.
QPixmap customerSalesSample() {
    const QSize size(420, 320);
    QPixmap picture(size);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x90, 0x90, 0x90));
    // The border is drawn at size minus one pixel, so its right and bottom lines stay inside the
    // 420×320 picture.
    p.drawRect(QRect(QPoint(0, 0), size - QSize(1, 1)));

    QFont title = p.font();
    title.setPixelSize(20);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 10, size.width(), 30), Qt::AlignCenter, QStringLiteral("客户销售汇总表"));

    QFont small = p.font();
    small.setPixelSize(12);
    small.setBold(false);
    p.setFont(small);
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.drawText(QRect(16, 44, size.width() - 32, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("日期：2026-12-01 至 2026-12-31"));

    struct Row {
        const char* code;
        const char* name;
        double amount;
        QColor colour;
    };
    const Row rows[] = {
        {"K001", "甲商贸", 12800.00, QColor(0x4f, 0x81, 0xbd)},
        {"K002", "乙商行", 8650.50, QColor(0xc0, 0x50, 0x4d)},
        {"K003", "丙百货", 5320.00, QColor(0x9b, 0xbb, 0x59)},
        {"K004", "丁五金", 3105.80, QColor(0x80, 0x64, 0xa2)},
        {"K005", "戊建材", 1760.00, QColor(0xf7, 0x96, 0x46)},
    };
    // The total fills the 合计 row and gives every slice and legend entry its share: here 31636.30.
    double total = 0;
    for (const Row& r : rows)
        total += r.amount;

    // The grid: 编号, 客户名称, 销售金额.
    const int left = 16, top = 68, rowHeight = 22;
    const int widths[] = {50, 86, 90};
    const int gridWidth = widths[0] + widths[1] + widths[2];
    // Five rows plus heading and total give 7 lines, so the grid is 7 × 22 = 154 pixels high.
    const int lines = int(std::size(rows)) + 2; // heading, rows, total
    p.fillRect(QRect(left, top, gridWidth, rowHeight), QColor(0xe4, 0xe4, 0xe4));
    // The total row is the last line (6), tinted apart from the heading's grey.
    p.fillRect(QRect(left, top + (lines - 1) * rowHeight, gridWidth, rowHeight), QColor(0xff, 0xf5, 0xd6));
    p.setPen(QColor(0xa0, 0xa0, 0xa0));
    // The loop runs to lines inclusive: 8 horizontal rules close both the top and the bottom of
    // every line.
    for (int i = 0; i <= lines; ++i)
        p.drawLine(left, top + i * rowHeight, left + gridWidth, top + i * rowHeight);
    // Vertical rules fall at x = 16, 66, 152 and 242. The step adds widths[c] only while c < 3, so
    // it never reads past the three widths.
    for (int x = left, c = 0; c <= 3; x += c < 3 ? widths[c] : 0, ++c)
        p.drawLine(x, top, x, top + lines * rowHeight);
    // A cell's left edge is the sum of the widths before its column; its text is inset 4 pixels on
    // each side.
    auto cell = [&](int line, int column, const QString& text, Qt::Alignment align) {
        int x = left;
        for (int c = 0; c < column; ++c)
            x += widths[c];
        p.drawText(QRect(x + 4, top + line * rowHeight, widths[column] - 8, rowHeight), align | Qt::AlignVCenter,
                   text);
    };
    p.setPen(Qt::black);
    cell(0, 0, QStringLiteral("编号"), Qt::AlignHCenter);
    cell(0, 1, QStringLiteral("客户名称"), Qt::AlignHCenter);
    cell(0, 2, QStringLiteral("销售金额"), Qt::AlignHCenter);
    int line = 1;
    for (const Row& r : rows) {
        cell(line, 0, QString::fromLatin1(r.code), Qt::AlignLeft);
        cell(line, 1, QString::fromUtf8(r.name), Qt::AlignLeft);
        cell(line, 2, QString::number(r.amount, 'f', 2), Qt::AlignRight);
        ++line;
    }
    // The total row leaves the code column empty.
    cell(line, 1, QStringLiteral("合计"), Qt::AlignLeft);
    cell(line, 2, QString::number(total, 'f', 2), Qt::AlignRight);

    // The pie with its legend, right of the grid.
    const QRect pie(left + gridWidth + 30, top + 4, 130, 130);
    // Qt pie angles count sixteenths of a degree: 90 × 16 starts at twelve o'clock. Negative spans
    // run clockwise. Each slice starts where the last ended. Example: K001's 12800 / 31636.3 ×
    // 5760 gives a span of -2330.
    int start = 90 * 16;
    for (const Row& r : rows) {
        const int span = -int(r.amount / total * 360 * 16);
        p.setPen(Qt::white);
        p.setBrush(r.colour);
        p.drawPie(pie, start, span);
        start += span;
    }
    // The legend begins 12 pixels below the pie, one 18-pixel line per customer.
    int legend = pie.bottom() + 12;
    for (const Row& r : rows) {
        p.setPen(Qt::NoPen);
        p.setBrush(r.colour);
        p.drawRect(pie.left(), legend + 3, 10, 10);
        p.setPen(Qt::black);
        p.drawText(QRect(pie.left() + 16, legend, 120, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("%1 %2%").arg(QString::fromUtf8(r.name)).arg(r.amount / total * 100, 0, 'f', 1));
        legend += 18;
    }
    return picture;
}

} // namespace

// Only "KhXsHz" has a sample. Any other name gives a null pixmap, which ShowSample shows as the
// no-sample panel.
QPixmap ReportSample(const QString& name) {
    if (name == QStringLiteral("KhXsHz"))
        return customerSalesSample();
    return {};
}

// Builds the widgets, the four actions with their buttons, and the layout. The sample panel starts
// on "no sample" until the first show fills the lists.
TfrmBbzx::TfrmBbzx(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmBbzx"));
    setWindowTitle(QStringLiteral("报表中心"));

    cbType = new QComboBox(this);
    cbType->setObjectName(QStringLiteral("cbType"));
    cbType->setMinimumWidth(220);
    lbReport = new QListWidget(this);
    lbReport->setObjectName(QStringLiteral("lbReport"));

    imgSample = new QLabel(this);
    imgSample->setObjectName(QStringLiteral("imgSample"));
    imgSample->setAlignment(Qt::AlignCenter);
    labNoSample = new QLabel(QStringLiteral("没 有 样 本 资 料"), this);
    labNoSample->setObjectName(QStringLiteral("labNoSample"));
    labNoSample->setAlignment(Qt::AlignCenter);
    QFont big = labNoSample->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    labNoSample->setFont(big);
    labNoSample->setStyleSheet(QStringLiteral("color: #808080;"));
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    pnlSample = new QStackedWidget(frame);
    pnlSample->setObjectName(QStringLiteral("pnlSample"));
    pnlSample->addWidget(imgSample);
    pnlSample->addWidget(labNoSample);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(pnlSample);

    auto action = [this](const char* name, const QString& caption, const QList<QKeySequence>& keys) {
        return NamedAction(this, name, caption, keys);
    };
    aType = action("aType", QStringLiteral("选择报表类型"), {QKeySequence(QStringLiteral("Ctrl+L"))});
    aReport = action("aReport", QStringLiteral("选择报表"), {QKeySequence(QStringLiteral("Ctrl+S"))});
    aOpen = action("aOpen", QStringLiteral("打开报表"), {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    aExit = action("aExit", QStringLiteral("返回(&X)"), {QKeySequence(Qt::Key_Escape)});

    // Each button shows its action's caption and triggers that action. The tooltip drops "(&X)"
    // and adds the keys: "返回 (Esc)". Turning autoDefault off keeps a focused button from taking
    // Enter as its own click.
    auto button = [this](QAction* a, const char* name, const QString& keys) {
        auto* b = new QPushButton(a->text(), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QStringLiteral("%1 (%2)").arg(a->text().remove(QStringLiteral("(&X)")), keys));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        return b;
    };
    QPushButton* btnType = button(aType, "btnType", QStringLiteral("Ctrl+L"));
    QPushButton* btnReport = button(aReport, "btnReport", QStringLiteral("Ctrl+S"));
    btnOpen = button(aOpen, "btnOpen", QStringLiteral("Enter"));
    QPushButton* btnExit = button(aExit, "btnExit", QStringLiteral("Esc"));

    auto* left = new QVBoxLayout;
    left->addWidget(heading(QStringLiteral("报表类型"), cbType, this));
    left->addWidget(cbType);
    left->addSpacing(6);
    left->addWidget(heading(QStringLiteral("报表名称"), lbReport, this));
    left->addWidget(lbReport, 1);
    auto* buttons = new QGridLayout;
    buttons->addWidget(btnType, 0, 0);
    buttons->addWidget(btnReport, 0, 1);
    buttons->addWidget(btnOpen, 1, 0);
    buttons->addWidget(btnExit, 1, 1);
    left->addLayout(buttons);

    auto* right = new QVBoxLayout;
    right->addWidget(heading(QStringLiteral("样本"), pnlSample, this));
    right->addWidget(frame, 1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 0);
    layout->addLayout(right, 1);

    // A new type refills the list. A new row redraws the sample and the enabled state of 打开报表.
    connect(cbType, &QComboBox::currentIndexChanged, this, &TfrmBbzx::FillReports);
    connect(lbReport, &QListWidget::currentRowChanged, this, &TfrmBbzx::ShowSample);
    connect(lbReport, &QListWidget::itemDoubleClicked, aOpen, &QAction::trigger);
    connect(aOpen, &QAction::triggered, this, &TfrmBbzx::OpenReport);
    connect(aType, &QAction::triggered, cbType, [this] { cbType->setFocus(Qt::ShortcutFocusReason); });
    connect(aReport, &QAction::triggered, lbReport, [this] { lbReport->setFocus(Qt::ShortcutFocusReason); });
    // Inside an MDI sub-window (as SubWindowOf finds it), the sub-window is closed; otherwise the
    // widget itself is.
    connect(aExit, &QAction::triggered, this, [this] {
        if (QMdiSubWindow* sub = SubWindowOf(this))
            sub->close();
        else
            close();
    });
    pnlSample->setCurrentWidget(labNoSample);
}

void TfrmBbzx::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The set-up below runs on the first show only; later shows leave the lists as they are.
    if (shown_)
        return;
    shown_ = true;
    if (QMdiSubWindow* sub = SubWindowOf(this))
        sub->showMaximized();
    // The window bar marks the centre while it is the active child, as it does the others.
    AddWindowBarButton(this);
    // The button is marked only while this window's sub-window is the MDI area's active one.
    if (QMdiArea* mdi = MdiAreaOf(this); mdi && mdi->activeSubWindow() == SubWindowOf(this))
        MarkWindowBarButton(this);
    // The types are read from the main menu as it stands at this first show.
    FillTypes();
    lbReport->setFocus();
}

void TfrmBbzx::keyPressEvent(QKeyEvent* event) {
    // Only a bare Esc closes the centre; Esc with modifiers goes on to QWidget.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        aExit->trigger();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmBbzx::FillTypes() {
    // Signals are blocked so that clearing and refilling do not call FillReports once per change.
    // It is called once, explicitly, at the end.
    const QSignalBlocker block(cbType);
    cbType->clear();
    for (QAction* a : usableItems(MainMenuAction(QStringLiteral("mnuBbGl"))))
        cbType->addItem(shownCaption(a), a->objectName());
    // With no usable type the index is -1, so FillReports finds no type data and lists nothing.
    cbType->setCurrentIndex(cbType->count() > 0 ? 0 : -1);
    FillReports();
}

void TfrmBbzx::FillReports() {
    {
        // The blocker lives in this inner scope: refilling emits no row changes, and it is gone
        // before ShowSample runs once below.
        const QSignalBlocker block(lbReport);
        lbReport->clear();
        // The combo's data is the sub-menu's object name, which MainMenuAction looks up again.
        const QString type = cbType->currentData().toString();
        if (!type.isEmpty()) {
            for (QAction* a : usableItems(MainMenuAction(type))) {
                auto* item = new QListWidgetItem(shownCaption(a), lbReport);
                item->setData(kItemName, a->objectName());
            }
        }
        if (lbReport->count() > 0)
            lbReport->setCurrentRow(0);
    }
    ShowSample();
}

QString TfrmBbzx::SelectedReport() const {
    const QListWidgetItem* item = lbReport->currentItem();
    return item ? item->data(kItemName).toString() : QString();
}

void TfrmBbzx::ShowSample() {
    const QString name = SelectedReport();
    // mid(5) drops the first five characters: "mnuBbKhXsHz" asks ReportSample for "KhXsHz". With
    // no selection, no sample is asked for.
    const QPixmap sample = name.isEmpty() ? QPixmap() : ReportSample(name.mid(5));
    if (sample.isNull()) {
        imgSample->clear();
        pnlSample->setCurrentWidget(labNoSample);
    } else {
        imgSample->setPixmap(sample);
        pnlSample->setCurrentWidget(imgSample);
    }
    // 打开报表 and its button are usable only while a report is selected.
    aOpen->setEnabled(!name.isEmpty());
    btnOpen->setEnabled(!name.isEmpty());
}

void TfrmBbzx::OpenReport() {
    const QString name = SelectedReport();
    // The menu item is looked up again when opening. It runs only if it is still visible and
    // enabled at that moment.
    QAction* command = name.isEmpty() ? nullptr : MainMenuAction(name);
    // The report opens exactly as from the menu: its condition window first.
    if (command && command->isVisible() && command->isEnabled())
        command->trigger();
}

// The factory makes a new TfrmBbzx under the parent the catalogue's caller passes.
void RegisterReportCentre() {
    RegisterWindow(QStringLiteral("frmBbzx"), [](QWidget* parent) -> QWidget* { return new TfrmBbzx(parent); });
}

} // namespace sylvar::client::reports
