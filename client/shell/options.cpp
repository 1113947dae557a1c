/*
 * Builds the two settings dialogs and registers their factories under the object names they set.
 * TfrmComUserOption supplies the pages and buttons and routes OK and 默认值 through the virtual
 * saveChoices and showDefaults, which do nothing unless overridden, so the system dialog only
 * closes. TfrmUserOption keeps the chosen font and colour in font_ and colour_ and the rest in its
 * controls. choices() reads all of them into a UserOptions and showChoices writes one back; the
 * font and colour buttons edit by passing through both. Nothing is stored until saveChoices runs.
 */
#include "client/shell/options.h"

#include "client/data/app_state.h"
#include "client/data/master_records.h"
#include "client/data/messages.h"
#include "client/forms/windows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace sylvar::client {

namespace {

// Radio ids follow the order of the texts, starting at 0; choices() and showChoices() translate to
// and from these ids. The box owns both the group and the layout.
QButtonGroup* choiceGroup(QGroupBox* box, std::initializer_list<const char*> texts) {
    auto* group = new QButtonGroup(box);
    auto* layout = new QVBoxLayout(box);
    int id = 0;
    for (const char* text : texts) {
        auto* radio = new QRadioButton(QString::fromUtf8(text), box);
        group->addButton(radio, id++);
        layout->addWidget(radio);
    }
    return group;
}

QLabel* sample(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFrameShape(QFrame::StyledPanel);
    // Auto-filling lets the palette's Window colour, set by showChoices, show as the label's
    // background.
    label->setAutoFillBackground(true);
    label->setMinimumWidth(110);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

TfrmComUserOption::TfrmComUserOption(const QString& caption, QWidget* parent) : QDialog(parent) {
    setWindowTitle(caption);
    pages = new QTabWidget(this);
    btnOk = new QPushButton(QStringLiteral("确认(&O)"), this);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnDefault = new QPushButton(QStringLiteral("默认值"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDefault);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);
    setFixedSize(440, 406);

    // These lambdas call the virtuals only after construction has finished, so the calls reach the
    // subclass overrides.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        saveChoices();
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Answering Yes shows and saves the defaults. Either answer then closes the dialog with
    // accept; No, the default button, leaves the stored settings unchanged.
    connect(btnDefault, &QPushButton::clicked, this, [this] {
        if (AppMessages().question(windowTitle(), QStringLiteral("确定把所有设置设成默认值吗?"),
                                   MessageButton::Yes | MessageButton::No, MessageButton::No) == MessageButton::Yes) {
            showDefaults();
            saveChoices();
        }
        accept();
    });
}

TfrmSysOption::TfrmSysOption(QWidget* parent) : TfrmComUserOption(QStringLiteral("系统设置"), parent) {
    setObjectName(QStringLiteral("frmSysOption"));
    pages->addTab(new QWidget(pages), QStringLiteral("系统"));
}

TfrmUserOption::TfrmUserOption(QWidget* parent) : TfrmComUserOption(QStringLiteral("我的设置"), parent) {
    setObjectName(QStringLiteral("frmUserOption"));
    auto* display = new QWidget(pages);
    auto* grid = new QGroupBox(QStringLiteral("表格"), display);
    // The placeholder text is replaced by the font family when showChoices runs at the end of the
    // constructor.
    fontSample_ = sample(QStringLiteral("宋体"), grid);
    colourSample_ = sample(QString(), grid);
    btnFont = new QPushButton(QStringLiteral("…"), grid);
    btnFont->setToolTip(QStringLiteral("设置字体"));
    btnFont->setFixedWidth(32);
    btnColour = new QPushButton(QStringLiteral("…"), grid);
    btnColour->setToolTip(QStringLiteral("设置底色"));
    btnColour->setFixedWidth(32);
    cbHorizontal = new QCheckBox(QStringLiteral("横线"), grid);
    cbVertical = new QCheckBox(QStringLiteral("坚线"), grid);
    auto* g = new QGridLayout(grid);
    g->addWidget(new QLabel(QStringLiteral("字体:"), grid), 0, 0);
    g->addWidget(fontSample_, 0, 1);
    g->addWidget(btnFont, 0, 2);
    g->addWidget(cbHorizontal, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("底色:"), grid), 1, 0);
    g->addWidget(colourSample_, 1, 1);
    g->addWidget(btnColour, 1, 2);
    g->addWidget(cbVertical, 1, 3);

    auto* layoutBox = new QGroupBox(QStringLiteral("栏目布局"), display);
    layoutGroup = choiceGroup(layoutBox, {"先询问，再保存", "不询问，自动保存", "不询问，不保存"});
    auto* sortBox = new QGroupBox(QStringLiteral("数据排序"), display);
    sortGroup = choiceGroup(sortBox, {"保存", "不保存"});
    auto* tipsBox = new QGroupBox(QStringLiteral("操作提示"), display);
    tipsGroup = choiceGroup(tipsBox, {"显示", "不显示"});
    auto* lower = new QHBoxLayout;
    lower->addWidget(layoutBox);
    auto* right = new QVBoxLayout;
    right->addWidget(sortBox);
    right->addWidget(tipsBox);
    lower->addLayout(right);
    auto* dl = new QVBoxLayout(display);
    dl->addWidget(grid);
    dl->addLayout(lower);
    dl->addStretch();
    pages->addTab(display, QStringLiteral("显示"));

    auto* other = new QWidget(pages);
    auto* ol = new QGridLayout(other);
    // The default warehouse and price kind are read once, when the dialog is built, and are only
    // displayed; no control here changes them.
    const QString warehouse = RecordName(QStringLiteral("CK"), AppDefaults.WarehouseID);
    const QString priceKind = RecordName(QStringLiteral("SJZL"), AppDefaults.PriceKindID);
    ol->addWidget(new QLabel(QStringLiteral("默认仓库"), other), 0, 0);
    ol->addWidget(new QLabel(warehouse, other), 0, 1);
    ol->addWidget(new QLabel(QStringLiteral("默认售价"), other), 1, 0);
    ol->addWidget(new QLabel(priceKind, other), 1, 1);
    ol->setRowStretch(2, 1);
    ol->setColumnStretch(1, 1);
    pages->addTab(other, QStringLiteral("其它"));

    connect(btnFont, &QPushButton::clicked, this, [this] {
        bool ok = false;
        // The font dialog starts from the font shown now. choices() carries the other unsaved
        // selections through showChoices, so only the font changes.
        const QFont chosen = QFontDialog::getFont(&ok, font_, this, QStringLiteral("设置字体"));
        if (ok) {
            UserOptions o = choices();
            o.gridFont = chosen;
            showChoices(o);
        }
    });
    connect(btnColour, &QPushButton::clicked, this, [this] {
        // Cancelling returns an invalid colour, which leaves the shown colour as it was.
        const QColor chosen = QColorDialog::getColor(colour_, this, QStringLiteral("设置底色"));
        if (chosen.isValid()) {
            UserOptions o = choices();
            o.gridBackground = chosen;
            showChoices(o);
        }
    });
    // Fills every control. Until this call, font_ and colour_ hold default-constructed values and
    // no radio is checked.
    showChoices(CurrentUserOptions());
}

UserOptions TfrmUserOption::choices() const {
    UserOptions o;
    o.gridFont = font_;
    o.gridBackground = colour_;
    o.horizontalLines = cbHorizontal->isChecked();
    o.verticalLines = cbVertical->isChecked();
    // Ids 0 to 2 convert to LayoutSaving in button order. With no radio checked, checkedId is -1
    // and max turns it into 0.
    o.columnLayout = UserOptions::LayoutSaving(std::max(0, layoutGroup->checkedId()));
    // Button 0 means yes and 1 means no; -1, when none is checked, counts as yes, the same as for
    // tips.
    o.keepSortOrders = sortGroup->checkedId() != 1;
    o.showTips = tipsGroup->checkedId() != 1;
    return o;
}

void TfrmUserOption::showChoices(const UserOptions& o) {
    font_ = o.gridFont;
    colour_ = o.gridBackground;
    fontSample_->setFont(o.gridFont);
    fontSample_->setText(o.gridFont.family());
    QPalette p = colourSample_->palette();
    p.setColor(QPalette::Window, o.gridBackground);
    colourSample_->setPalette(p);
    cbHorizontal->setChecked(o.horizontalLines);
    cbVertical->setChecked(o.verticalLines);
    // The enum's value is used as a button id, so it must be 0, 1 or 2, in the order of the three
    // layout texts.
    layoutGroup->button(int(o.columnLayout))->setChecked(true);
    sortGroup->button(o.keepSortOrders ? 0 : 1)->setChecked(true);
    tipsGroup->button(o.showTips ? 0 : 1)->setChecked(true);
}

void TfrmUserOption::saveChoices() {
    const UserOptions o = choices();
    // The choices are saved for the current user first, then copied into the options that
    // CurrentUserOptions gives.
    o.Save(CurrentUser.ID);
    CurrentUserOptions() = o;
}

void TfrmUserOption::showDefaults() {
    // Only shows the defaults; the 默认值 handler saves them afterwards.
    showChoices(UserOptions::Defaults());
}

void RegisterOptionWindows() {
    // The names match the objectName each constructor sets, and each factory parents the new
    // dialog to the given widget.
    RegisterWindow(QStringLiteral("frmSysOption"), [](QWidget* parent) { return new TfrmSysOption(parent); });
    RegisterWindow(QStringLiteral("frmUserOption"), [](QWidget* parent) { return new TfrmUserOption(parent); });
}

} // namespace sylvar::client
