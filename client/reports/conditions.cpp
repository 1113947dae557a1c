#include "client/reports/conditions.h"

#include "client/basic/masterdata/lookups.h"
#include "client/data/cash_documents.h"
#include "client/data/common.h"
#include "client/data/format.h"
#include "client/data/master_records.h"
#include "client/data/messages.h"
#include "client/data/trade_documents.h"
#include "client/forms/enterkeys.h"
#include "client/forms/windows.h"
#include "client/tools/folders.h"
#include "common/inifile.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>

#include <stdexcept>
#include <type_traits>

namespace sylvar::client::reports {

namespace {

const QString kTitle = QStringLiteral("提示");
const QString kAgeingTitle = QStringLiteral("帐龄分组设置");
const char* const kNoDays = "请输入天数！";
const QString kAllWarehouses = QStringLiteral("全部仓库");
// The last salesman entry: the sales entered without a salesman.
const QString kOtherSalesman = QStringLiteral("其他");

// A lookup that keeps the code of the row chosen: as it closes it lets its
// rows go, so the caller could not read them after it returns.
template <typename Help>
class CodePicker : public Help {
public:
    using Help::Help;
    QString picked;

    void btnOkClick() override {
        ClientDataSet* rows = this->LookupDataSet;
        if (this->btnOk->isEnabled() && rows && rows->Active() && !rows->IsEmpty())
            picked = (*rows)[QStringLiteral("BH")].toString();
        Help::btnOkClick();
    }
};

// The lookup window on the typed code; the code chosen, or "" when cancelled.
template <typename Help>
QString pickWith(QWidget* parent, const QString& typed) {
    CodePicker<Help> help(parent);
    if constexpr (std::is_same_v<Help, masterdata::TfrmHpHelp>)
        help.BitBtn1->setVisible(false); // no document to add the goods to
    help.Edit1->setText(typed);
    return help.exec() == QDialog::Accepted ? help.picked : QString();
}

// A subject asked by its code, looked up in its table by BH.
struct CodeSubject {
    const char* codeCaption;
    const char* nameCaption;
    const char* table;
    const char* nameColumn;
    bool unit; // goods: their unit (DW) beside the code
    const char* invalid;
    QString (*pick)(QWidget* parent, const QString& typed);
};

const CodeSubject kCustomer{"客户编号", "客户名称", "KH", "MC", false, "无效的客户，请重新输入！",
                            &pickWith<masterdata::TfrmKhHelp>};
const CodeSubject kSupplier{"供应商编号", "供应商名称", "GYS", "MC", false, "无效的供应商，请重新输入！",
                            &pickWith<masterdata::TfrmGysHelp>};
const CodeSubject kGoods{"货品编号", "品名规格", "HP", "PM", true, "无效的货品，请重新输入！",
                         &pickWith<masterdata::TfrmHpHelp>};
const CodeSubject kCategory{"类别编号", "类别名称", "SRZCLB", "MC", false, "无效的类别，请重新输入！",
                            &pickWith<masterdata::TfrmSrzclbHelp>};

enum class ListOf { Salesmen, Regions, GoodsCategories, Warehouses };

// A subject chosen by name from a master list.
struct ListSubject {
    ListOf of;
    const char* caption;
    const char* invalid;
};

const ListSubject kSalesmen{ListOf::Salesmen, "业务员", "无效的业务员，请重新输入！"};
const ListSubject kRegions{ListOf::Regions, "地区", "无效的地区，请重新输入！"};
const ListSubject kGoodsCategories{ListOf::GoodsCategories, "货品类别", "无效的货品类别，请重新输入！"};
const ListSubject kWarehouses{ListOf::Warehouses, "仓库", "无效的仓库，请重新输入！"};

// What a window asks below its subject.
enum class Asks {
    Period,    // dtpRqa to dtpRqb
    Year,      // dtpRqa, whose year counts
    Ageing,    // the cut-off dtpRqa and the bounds TS1…TS7
    DaysAhead, // TS1
};

// The ageing bounds' files in the program's System folder, one per ledger.
const char* const kReceivableBounds = "ZLFXSZ_YSK";
const char* const kPayableBounds = "ZLFXSZ_YFK";
// The menu command of the payables' ageing; the receivables' shares its window.
const char* const kPayableAgeingMenu = "mnuBbYfkZlfx";

// A day box holds up to five digits: the bounds stay below the last
// bucket's end (999999) with room to spare.
constexpr int kDayDigits = 5;

// Keeps only the digits typed or pasted into a day box (full-width ones as
// their ASCII twins, as a Chinese input method types them).
class DigitsOnly : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override {
        QString digits;
        int cursor = 0;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const char16_t c = input[i].unicode();
            char16_t digit = 0;
            if (c >= u'0' && c <= u'9')
                digit = c;
            else if (c >= u'０' && c <= u'９')
                digit = char16_t(u'0' + (c - u'０'));
            if (!digit)
                continue;
            digits.append(QChar(digit));
            if (i < pos)
                ++cursor;
        }
        if (digits.size() > kDayDigits)
            return Invalid;
        input = digits;
        pos = cursor;
        // Empty too: leaving the box or 确定 refuses it with a message.
        return Acceptable;
    }
};

} // namespace

// One condition window: its names, its own caption (the menu's replaces it
// when the menu opens it), the caption of its dates, its subject — a list
// above a code when it has both — and what it asks below the subject.
struct ConditionWindowDesc {
    ConditionKind kind;
    const char* dialog;
    const char* caption;
    const char* dateCaption;
    const ListSubject* list = nullptr;
    const CodeSubject* code = nullptr;
    Asks asks = Asks::Period;
    // Ageing: the bounds' file; none where the menu command decides.
    const char* bounds = nullptr;
};

namespace {

const ConditionWindowDesc kWindows[] = {
    {ConditionKind::DateRange, "Rqdsz", "日期设置", "统计日期由"},
    {ConditionKind::Customer, "KhRqd", "客户设置", "查看日期", nullptr, &kCustomer},
    {ConditionKind::Supplier, "GysRqd", "供应商设置", "查看日期", nullptr, &kSupplier},
    {ConditionKind::Goods, "HpRqd", "货品设置", "查看日期", nullptr, &kGoods},
    {ConditionKind::Category, "SzlbRqd", "收支类别设置", "查看日期", nullptr, &kCategory},
    {ConditionKind::WarehouseGoods, "CkHpRqd", "仓库货品设置", "查看日期", &kWarehouses, &kGoods},
    {ConditionKind::Salesman, "YwyRqd", "业务员设置", "查看日期", &kSalesmen},
    {ConditionKind::Region, "DqRqd", "地区设置", "查看日期", &kRegions},
    {ConditionKind::GoodsCategory, "HplbRqd", "货品类别设置", "查看日期", &kGoodsCategories},
    {ConditionKind::Warehouse, "CkRqd", "仓库设置", "查看日期", &kWarehouses},
    {ConditionKind::Year, "Ndsz", "年份设置", "统计年份", nullptr, nullptr, Asks::Year},
    {ConditionKind::Ageing, "ZlfxSz", "帐龄分析设置", "截止日期", nullptr, nullptr, Asks::Ageing},
    {ConditionKind::CustomerAgeing, "ZlfxKhSz", "客户帐龄分析设置", "截止日期", nullptr, &kCustomer, Asks::Ageing,
     kReceivableBounds},
    {ConditionKind::SupplierAgeing, "ZlfxGysSz", "供应商帐龄分析设置", "截止日期", nullptr, &kSupplier, Asks::Ageing,
     kPayableBounds},
    {ConditionKind::DueDays, "JdqSz", "将到期设置", nullptr, nullptr, nullptr, Asks::DaysAhead},
};

const ConditionWindowDesc& descOf(ConditionKind kind) {
    for (const ConditionWindowDesc& d : kWindows) {
        if (d.kind == kind)
            return d;
    }
    throw std::invalid_argument("a report without a condition window has no condition window");
}

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QLabel* caption(const QString& label, QWidget* parent) {
    auto* l = new QLabel(label, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QDateEdit* dateBox(const char* name, const QDate& date, QWidget* parent) {
    auto* box = new QDateEdit(date, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDisplayFormat(kDateFormat);
    box->setCalendarPopup(true);
    box->setMinimumWidth(110);
    return box;
}

// A box that shows what the code names: skipped by Tab, never typed into.
QLineEdit* shownBox(const char* name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

// A box of days: digits only, right-aligned, wide enough for its five digits.
QLineEdit* dayBox(const QString& name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setValidator(new DigitsOnly(box));
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QString(kDayDigits + 2, u'0')) + 16);
    return box;
}

// The days in a box; -1 when empty.
int daysIn(const QLineEdit* box) {
    bool ok = false;
    const int days = box->text().toInt(&ok);
    return ok ? days : -1;
}

} // namespace

TfrmReportConditions::TfrmReportConditions(ConditionKind kind, QWidget* parent)
    : QDialog(parent), desc_(descOf(kind)) {
    setObjectName(QStringLiteral("frm") + QString::fromLatin1(desc_.dialog));
    setWindowTitle(text(desc_.caption));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    int row = 0;
    buildSubject(grid, row);

    const QDate today = QDate::currentDate();
    switch (desc_.asks) {
    case Asks::Year:
    case Asks::Ageing:
        dtpRqa = dateBox("dtpRqa", today, this);
        grid->addWidget(caption(text(desc_.dateCaption), this), row, 0);
        // A date as wide as a date, however wide the code above it.
        grid->addWidget(dtpRqa, row, 1, Qt::AlignLeft);
        ++row;
        if (desc_.asks == Asks::Ageing)
            buildAgeing(grid, row);
        break;
    case Asks::Period: {
        dtpRqa = dateBox("dtpRqa", QDate(today.year(), today.month(), 1), this);
        dtpRqb = dateBox("dtpRqb", today, this);
        auto* to = new QLabel(QStringLiteral("至"), this);
        to->setAlignment(Qt::AlignCenter);
        grid->addWidget(caption(text(desc_.dateCaption), this), row, 0);
        grid->addWidget(dtpRqa, row, 1);
        grid->addWidget(to, row, 2);
        grid->addWidget(dtpRqb, row, 3);
        break;
    }
    case Asks::DaysAhead:
        buildDaysAhead(grid, row);
        break;
    }

    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    if (desc_.asks == Asks::Ageing) {
        btnInit = new QPushButton(QStringLiteral("初始化 "), this);
        btnInit->setObjectName(QStringLiteral("btnInit"));
        buttons->addWidget(btnInit);
        connect(btnInit, &QPushButton::clicked, this, [this] { btnInitClick(); });
    }
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(16);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Tab and Enter walk subject, dates, days and buttons in reading order.
    QList<QWidget*> chain;
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox1, Edit1, dtpRqa, dtpRqb})
        if (w)
            chain.append(w);
    for (QLineEdit* box : std::as_const(TS))
        chain.append(box);
    for (QWidget* w : std::initializer_list<QWidget*>{btnOk, btnCancel, btnInit})
        if (w)
            chain.append(w);
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    chain.first()->setFocus();

    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    EnterMovesOn::Install(this);
}

ConditionKind TfrmReportConditions::Kind() const {
    return desc_.kind;
}

void TfrmReportConditions::buildSubject(QGridLayout* grid, int& row) {
    if (const ListSubject* list = desc_.list) {
        ComboBox1 = new QComboBox(this);
        ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
        ComboBox1->setMinimumWidth(180);
        grid->addWidget(caption(text(list->caption), this), row, 0);
        grid->addWidget(ComboBox1, row, 1, 1, 3);
        ++row;
        fillList();
    }
    if (const CodeSubject* code = desc_.code) {
        Edit1 = new QLineEdit(this);
        Edit1->setObjectName(QStringLiteral("Edit1"));
        Edit1->setMinimumWidth(110);
        btnHelp = new QPushButton(QStringLiteral("…"), this);
        btnHelp->setObjectName(QStringLiteral("btnHelp"));
        btnHelp->setToolTip(QStringLiteral("选择 (F4)"));
        btnHelp->setFixedWidth(28);
        // Clicking it must not take the focus: leaving the code box looks its code up.
        btnHelp->setFocusPolicy(Qt::NoFocus);
        btnHelp->setAutoDefault(false);
        auto* codeRow = new QHBoxLayout;
        codeRow->setSpacing(2);
        codeRow->addWidget(Edit1, 1);
        codeRow->addWidget(btnHelp);
        grid->addWidget(caption(text(code->codeCaption), this), row, 0);
        grid->addLayout(codeRow, row, 1);
        if (code->unit) {
            Edit3 = shownBox("Edit3", this);
            Edit3->setMinimumWidth(110);
            grid->addWidget(caption(QStringLiteral("单位"), this), row, 2);
            grid->addWidget(Edit3, row, 3);
        }
        ++row;
        Edit2 = shownBox("Edit2", this);
        Edit2->setMinimumWidth(240);
        grid->addWidget(caption(text(code->nameCaption), this), row, 0);
        grid->addWidget(Edit2, row, 1, 1, 3);
        ++row;

        Edit1->installEventFilter(this);
        connect(btnHelp, &QPushButton::clicked, this, [this] { PickCode(); });
        // A name shown is always the name of the code in the box.
        connect(Edit1, &QLineEdit::textEdited, this, [this] {
            subjectId_ = 0;
            Edit2->clear();
            if (Edit3)
                Edit3->clear();
        });
    }
}

void TfrmReportConditions::buildAgeing(QGridLayout* grid, int& row) {
    GroupBox1 = new QGroupBox(QStringLiteral("帐龄分组"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* bucketGrid = new QGridLayout(GroupBox1);
    bucketGrid->setHorizontalSpacing(12);
    bucketGrid->setVerticalSpacing(6);
    for (const auto& [heading, column] : {std::pair{"标题", 0}, std::pair{"天数", 1}}) {
        auto* label = new QLabel(text(heading), GroupBox1);
        label->setAlignment(Qt::AlignCenter);
        bucketGrid->addWidget(label, 0, column);
    }
    // Bucket k runs up to box k; the eighth has no upper bound.
    for (int k = 1; k <= 8; ++k) {
        QLineEdit* title = shownBox("", GroupBox1);
        title->setObjectName(QStringLiteral("BT%1").arg(k));
        title->setMinimumWidth(title->fontMetrics().horizontalAdvance(QStringLiteral("99999至99999天")) + 16);
        BT.append(title);
        bucketGrid->addWidget(title, k, 0);
        if (k < 8) {
            QLineEdit* days = dayBox(QStringLiteral("TS%1").arg(k), GroupBox1);
            days->installEventFilter(this);
            TS.append(days);
            bucketGrid->addWidget(days, k, 1);
        }
    }
    grid->addWidget(GroupBox1, row, 0, 1, 4);
    ++row;
}

void TfrmReportConditions::buildDaysAhead(QGridLayout* grid, int& row) {
    QLineEdit* days = dayBox(QStringLiteral("TS1"), this);
    days->setText(QStringLiteral("30"));
    TS.append(days);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    line->addWidget(new QLabel(QStringLiteral("列出"), this));
    line->addWidget(days);
    line->addWidget(new QLabel(QStringLiteral("天内到期的就欠款资料。"), this));
    line->addStretch();
    grid->addLayout(line, row, 0, 1, 4);
    ++row;
}

QString TfrmReportConditions::AgeingSettingsFile() const {
    const char* file = desc_.bounds;
    if (!file)
        file = property("menuItem").toString() == QLatin1String(kPayableAgeingMenu) ? kPayableBounds
                                                                                     : kReceivableBounds;
    return QDir(ProgramFolder()).filePath(QStringLiteral("System/%1.ini").arg(QLatin1String(file)));
}

void TfrmReportConditions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // By now the menu has said which ledger's bounds these are.
    if (desc_.asks == Asks::Ageing && !event->spontaneous())
        loadBounds();
}

void TfrmReportConditions::loadBounds() {
    const sylvar::IniFile ini(AgeingSettingsFile());
    const QList<int>& defaults = DefaultAgeingBounds();
    for (qsizetype i = 0; i < TS.size(); ++i) {
        int days = ini.readInteger(QStringLiteral("TS"), QStringLiteral("TS%1").arg(i + 1), -1);
        // What a day box could not hold is not a bound.
        if (days < 0 || QString::number(days).size() > kDayDigits)
            days = defaults[i];
        TS[i]->setText(QString::number(days));
    }
    showTitles();
}

void TfrmReportConditions::btnInitClick() {
    const QList<int>& defaults = DefaultAgeingBounds();
    for (qsizetype i = 0; i < TS.size(); ++i)
        TS[i]->setText(QString::number(defaults[i]));
    showTitles();
}

QList<int> TfrmReportConditions::bounds() const {
    QList<int> days;
    for (const QLineEdit* box : TS)
        days.append(daysIn(box));
    return days;
}

void TfrmReportConditions::showTitles() {
    const QList<int> days = bounds();
    // An empty box is being corrected; the titles wait for it.
    if (days.contains(-1))
        return;
    for (qsizetype k = 1; k <= BT.size(); ++k)
        BT[k - 1]->setText(AgeingBucketTitle(days, int(k)));
}

// Why day box i (from 0) cannot be left as it is, or null: empty, or not
// above the box before it, which would leave a bucket empty or reversed.
const char* TfrmReportConditions::dayBoxFault(qsizetype i) const {
    const int days = daysIn(TS[i]);
    if (days < 0)
        return kNoDays;
    if (i > 0 && days <= daysIn(TS[i - 1]))
        return "此次输入的天数不能小于或等于上条记录输入的天数!";
    return nullptr;
}

void TfrmReportConditions::leaveDayBox(QLineEdit* box) {
    const char* fault = dayBoxFault(TS.indexOf(box));
    if (!fault) {
        showTitles();
        return;
    }
    returning_ = box;
    AppMessages().warning(kAgeingTitle, text(fault));
    // After the focus has settled where it was going; leaving the box it
    // was going to on the way back checks nothing.
    QTimer::singleShot(0, box, [this, box] {
        box->setFocus();
        box->selectAll();
        returning_ = nullptr;
    });
}

void TfrmReportConditions::fillList() {
    QStringList names;
    switch (desc_.list->of) {
    case ListOf::Salesmen:
        names = SalespeopleNames();
        names.append(kOtherSalesman);
        break;
    case ListOf::Regions:
        FillListFromQuery(names, QStringLiteral("select MC from DQ order by ID"));
        break;
    case ListOf::GoodsCategories:
        names = GoodsCategoryNames();
        break;
    case ListOf::Warehouses: {
        // The warehouse goes to the report as its ID, kept beside its name.
        ComboBox1->addItem(kAllWarehouses, qint64(0));
        ClientDataSet& q = ScratchDataSet();
        q.CommandText = QStringLiteral("select ID, MC from CK order by XH");
        q.Params = {};
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            ComboBox1->addItem(q.FieldByName(QStringLiteral("MC")).AsString(),
                               q.FieldByName(QStringLiteral("ID")).AsInteger());
        q.Close();
        ComboBox1->setCurrentIndex(0);
        return;
    }
    }
    ComboBox1->addItems(names);
    if (desc_.list->of == ListOf::Salesmen) {
        // A salesman may be typed, by name or by employee code.
        ComboBox1->setEditable(true);
        ComboBox1->setInsertPolicy(QComboBox::NoInsert);
        connect(ComboBox1->lineEdit(), &QLineEdit::editingFinished, this, [this] { replaceEmployeeCode(); });
    }
    // Nothing chosen until the user chooses.
    ComboBox1->setCurrentIndex(-1);
}

void TfrmReportConditions::replaceEmployeeCode() {
    const QString typed = ComboBox1->currentText().trimmed();
    if (typed.isEmpty() || ComboBox1->findText(typed) >= 0)
        return;
    const QString name = EmployeeNameOfCode(typed);
    if (!name.isEmpty())
        ComboBox1->setEditText(name);
}

bool TfrmReportConditions::LookUpCode() {
    const CodeSubject& s = *desc_.code;
    const QString code = Edit1->text().trimmed();
    subjectId_ = 0;
    QString name;
    QString unit;
    if (!code.isEmpty()) {
        ClientDataSet& q = ScratchDataSet();
        q.CommandText = QStringLiteral("select ID, %1 as aMC%2 from %3 where BH = %4")
                            .arg(QString::fromLatin1(s.nameColumn), s.unit ? QStringLiteral(", DW") : QString(),
                                 QString::fromLatin1(s.table), quoted(code));
        q.Params = {};
        q.Open();
        if (!q.IsEmpty()) {
            subjectId_ = q.FieldByName(QStringLiteral("ID")).AsInteger();
            name = q.FieldByName(QStringLiteral("aMC")).AsString();
            if (s.unit)
                unit = q.FieldByName(QStringLiteral("DW")).AsString();
        }
        q.Close();
    }
    Edit2->setText(name);
    if (Edit3)
        Edit3->setText(unit);
    return subjectId_ != 0;
}

void TfrmReportConditions::PickCode() {
    const QString code = desc_.code->pick(this, Edit1->text().trimmed());
    if (!code.isEmpty()) {
        Edit1->setText(code);
        LookUpCode();
    }
    Edit1->setFocus();
}

bool TfrmReportConditions::refuse(QWidget* box, const char* message) {
    AppMessages().information(kTitle, text(message));
    box->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        edit->selectAll();
    return false;
}

void TfrmReportConditions::btnOkClick() {
    // A day box refused on leaving is being corrected; its message was shown.
    if (returning_)
        return;
    Conditions c;
    if (const ListSubject* list = desc_.list) {
        if (list->of == ListOf::Salesmen)
            replaceEmployeeCode();
        const QString chosen = ComboBox1->currentText().trimmed();
        if (chosen.isEmpty()) {
            refuse(ComboBox1, list->invalid);
            return;
        }
        if (list->of == ListOf::Warehouses)
            c.warehouse = ComboBox1->currentData().toLongLong();
        else if (list->of != ListOf::Salesmen || chosen != kOtherSalesman)
            c.subjectName = chosen;
    }
    if (const CodeSubject* code = desc_.code) {
        if (!LookUpCode()) {
            refuse(Edit1, code->invalid);
            return;
        }
        c.subjectId = subjectId_;
        c.subjectName = Edit2->text();
    }
    switch (desc_.asks) {
    case Asks::Year:
        c.year = dtpRqa->date().year();
        break;
    case Asks::Period:
        if (dtpRqa->date() > dtpRqb->date()) {
            refuse(dtpRqb, "结束日期不能大于起始日期，请重新输入！");
            return;
        }
        c.start = dtpRqa->date();
        c.end = dtpRqb->date();
        break;
    case Asks::Ageing: {
        for (qsizetype i = 0; i < TS.size(); ++i) {
            if (const char* fault = dayBoxFault(i)) {
                AppMessages().warning(kAgeingTitle, text(fault));
                TS[i]->setFocus();
                TS[i]->selectAll();
                return;
            }
        }
        c.date = dtpRqa->date();
        c.buckets = bounds();
        sylvar::IniFile ini(AgeingSettingsFile());
        for (qsizetype i = 0; i < c.buckets.size(); ++i)
            ini.writeInteger(QStringLiteral("TS"), QStringLiteral("TS%1").arg(i + 1), c.buckets[i]);
        // The report still runs on these bounds; only the next window will not see them.
        QString error;
        if (!ini.save(&error))
            AppMessages().warning(kAgeingTitle, QStringLiteral("帐龄分组设置未能保存：%1").arg(error));
        break;
    }
    case Asks::DaysAhead:
        c.days = daysIn(TS[0]);
        if (c.days <= 0) {
            refuse(TS[0], kNoDays);
            return;
        }
        c.date = QDate::currentDate();
        break;
    }
    LastConditions() = c;
    accept();
}

// Leaving a box for another control checks what was typed; towards 取消,
// or to another window (the lookup, a message), it does not.
bool TfrmReportConditions::leavesForAControl(QEvent* event) const {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
           reason != Qt::MenuBarFocusReason && QApplication::focusWidget() != btnCancel;
}

bool TfrmReportConditions::eventFilter(QObject* watched, QEvent* event) {
    if (auto* box = qobject_cast<QLineEdit*>(watched); box && event->type() == QEvent::FocusOut &&
                                                       desc_.asks == Asks::Ageing && TS.contains(box)) {
        // Towards 初始化 neither: it replaces every box.
        if (!returning_ && leavesForAControl(event) && QApplication::focusWidget() != btnInit)
            leaveDayBox(box);
        return QDialog::eventFilter(watched, event);
    }
    if (watched != Edit1 || !Edit1)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusOut: {
        if (!leavesForAControl(event))
            break;
        // An empty box is left freely; 确定 then refuses it.
        if (!LookUpCode() && !Edit1->text().trimmed().isEmpty()) {
            // After the focus has settled where it was going.
            QTimer::singleShot(0, Edit1, [this] {
                Edit1->setFocus();
                Edit1->selectAll();
            });
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        PickCode();
        return true;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_F4 && mods == Qt::NoModifier) ||
            (key->key() == Qt::Key_Down && mods == Qt::AltModifier)) {
            PickCode();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

QString ConditionDialogName(ConditionKind kind) {
    for (const ConditionWindowDesc& d : kWindows) {
        if (d.kind == kind)
            return QString::fromLatin1(d.dialog);
    }
    return {};
}

namespace {

template <typename Window>
std::pair<ConditionKind, WindowFactory> window(ConditionKind kind) {
    return {kind, [](QWidget* parent) -> QWidget* { return new Window(parent); }};
}

} // namespace

void RegisterReportConditionWindows() {
    const std::pair<ConditionKind, WindowFactory> windows[] = {
        window<TfrmRqdsz>(ConditionKind::DateRange),
        window<TfrmKhRqd>(ConditionKind::Customer),
        window<TfrmGysRqd>(ConditionKind::Supplier),
        window<TfrmHpRqd>(ConditionKind::Goods),
        window<TfrmSzlbRqd>(ConditionKind::Category),
        window<TfrmCkHpRqd>(ConditionKind::WarehouseGoods),
        window<TfrmYwyRqd>(ConditionKind::Salesman),
        window<TfrmDqRqd>(ConditionKind::Region),
        window<TfrmHplbRqd>(ConditionKind::GoodsCategory),
        window<TfrmCkRqd>(ConditionKind::Warehouse),
        window<TfrmNdsz>(ConditionKind::Year),
        window<TfrmZlfxSz>(ConditionKind::Ageing),
        window<TfrmZlfxKhSz>(ConditionKind::CustomerAgeing),
        window<TfrmZlfxGysSz>(ConditionKind::SupplierAgeing),
        window<TfrmJdqSz>(ConditionKind::DueDays),
    };
    for (const auto& [kind, factory] : windows)
        RegisterWindow(ConditionDialogName(kind), factory);
}

} // namespace sylvar::client::reports
