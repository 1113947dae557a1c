/*
 * Lookup dialogs built on TfrmComHelp for goods, customers and suppliers, income and expense
 * classes, and the goods of a stock-change document. Each constructor sets its search boxes, binds
 * the grid to its own lookup data source and sets its columns. OpenDataSet supplies the command
 * and GetFilter narrows rows from the dialog's options or caption. LoadEditForm gives the edit
 * dialog the grid's source, so edits go to the lookup's rows. Deletes load the matching
 * master-data guard just before the inherited delete runs.
 */
#include "client/basic/masterdata/lookups.h"

#include "client/basic/comjbzl.h"
#include "client/basic/masterdata/codelist.h"
#include "client/basic/masterdata/hp.h"
#include "client/data/datamodule.h"
#include "client/data/format.h"
#include "client/data/master_lists.h"
#include "client/data/master_records.h"
#include "client/tools/dbgrid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace sylvar::client::masterdata {

namespace {

// The dataset opened with the command, unless it already is.
void openWith(ClientDataSet& ds, const QString& command) {
    // An active dataset that already has this command is left alone, keeping its rows and cursor;
    // otherwise it is closed and given the new command.
    if (ds.Active() && ds.CommandText == command)
        return;
    ds.Close();
    ds.CommandText = command;
}

// Master-data buttons the lookup keeps out of sight (a caller may show them).
void hideEditButtons(TfrmComHelp& help, bool spaced) {
    // Goods and customer lookups get spaced captions; all three buttons are hidden either way.
    if (spaced) {
        help.btnNew->setText(QStringLiteral("增 加(&A)"));
        help.btnModify->setText(QStringLiteral("修 改(&E)"));
        help.btnDel->setText(QStringLiteral("删 除(&D)"));
    }
    for (QPushButton* b : {help.btnNew, help.btnModify, help.btnDel})
        b->setVisible(false);
}

void useReferences(TfrmComHelp& help, const References& refs) {
    // These inherited fields are what the delete checks against.
    help.ReferenceTables = refs.tables;
    help.ReferenceConditions = refs.conditions;
}

} // namespace

// ---- Goods -------------------------------------------------------------------------------

TfrmHpHelp::TfrmHpHelp(QWidget* parent) : TfrmComHelp(parent) {
    setObjectName(QStringLiteral("frmHpHelp"));
    setWindowTitle(QStringLiteral("选择货品"));
    SetSearchField(Edit1, QStringLiteral("BH"));
    SetTag(Edit1, 1); // the code moves the cursor instead of filtering
    Label2->setText(QStringLiteral("品名规格"));
    SetSearchField(Edit2, QStringLiteral("%PM"));

    // The category combo, at row 0 columns 4 and 5, searches the category name column aHPLBMC.
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(120);
    SetSearchField(ComboBox1, QStringLiteral("%aHPLBMC"));
    auto* category = new QLabel(QStringLiteral("类别"), this);
    category->setBuddy(ComboBox1);
    SearchLayout->addWidget(category, 0, 4, Qt::AlignRight);
    SearchLayout->addWidget(ComboBox1, 0, 5);

    // Button ids 0 to 2 follow the kinds' order, and GetFilter reads them: 0 all, 1 stock goods, 2
    // non-stock goods.
    RadioGroup1 = new QGroupBox(QStringLiteral("数据类型"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioButtons = new QButtonGroup(this);
    auto* radios = new QHBoxLayout(RadioGroup1);
    radios->setContentsMargins(8, 2, 8, 2);
    const QStringList kinds = {QStringLiteral("全部(&1)"), QStringLiteral("存货(&2)"), QStringLiteral("非存货(&3)")};
    for (int i = 0; i < kinds.size(); ++i) {
        auto* radio = new QRadioButton(kinds[i], RadioGroup1);
        radio->setObjectName(QStringLiteral("rbKind%1").arg(i + 1));
        RadioButtons->addButton(radio, i);
        radios->addWidget(radio);
    }
    RadioButtons->button(0)->setChecked(true);
    CheckBox1 = new QCheckBox(QStringLiteral("只显示有存量的货品(&4)"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    auto* options = new QHBoxLayout;
    options->addWidget(RadioGroup1);
    options->addWidget(CheckBox1);
    options->addStretch();
    SearchLayout->addLayout(options, 1, 0, 1, 6);
    // Any change of kind or of the stock box goes through OptionChanged.
    connect(RadioButtons, &QButtonGroup::idClicked, this, [this] { OptionChanged(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { OptionChanged(); });

    BitBtn1 = new QPushButton(QStringLiteral("添加到单据"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("把当前选择的货品添加到单据中, 并继续停在本选择窗口中(Alt+Enter)"));
    // Not auto-default, so it does not become the dialog's default button when it takes focus.
    BitBtn1->setAutoDefault(false);
    BitBtn1->setVisible(false);
    NoteLayout->addWidget(BitBtn1);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { AddToDocument(); });

    hideEditButtons(*this, true);
    DBGrid1->SetDataSource(&TData::Instance().Source(QStringLiteral("sHpHelp")));
    Columns({{"BH", 90}, {"PM", 220}, {"DW", 60}, {"aZKCL", 80, "库存量"}});
    // The total stock serves the stock option only.
    QList<GridColumn> columns = DBGrid1->Columns();
    columns.last().Visible = false;
    DBGrid1->SetColumns(columns);
    resize(720, 440);
}

void TfrmHpHelp::OpenDataSet() {
    // A way back to every category: the empty first item.
    ComboBox1->blockSignals(true);
    ComboBox1->clear();
    ComboBox1->addItem(QString());
    ComboBox1->addItems(GoodsCategoryNames());
    ComboBox1->blockSignals(false);
    openWith(*LookupDataSet, GoodsLookupQuery());
}

QString TfrmHpHelp::GetFilter() {
    QString filter;
    // Example: 存货 (id 1) with the stock box ticked gives "HPSXID = 1 and aZKCL <> 0"; 全部 with the
    // box ticked first gives " and aZKCL <> 0".
    switch (RadioButtons->checkedId()) {
    case 1:
        filter = QStringLiteral("HPSXID = 1");
        break;
    case 2:
        filter = QStringLiteral("HPSXID <> 1");
        break;
    default:
        break;
    }
    if (CheckBox1->isChecked())
        filter += QStringLiteral(" and aZKCL <> 0");
    // A filter that opens with "and" loses it: " and aZKCL <> 0" becomes "aZKCL <> 0"; with no
    // option set the filter stays empty.
    if (filter.left(4).trimmed().toUpper() == QStringLiteral("AND"))
        filter = filter.mid(4).trimmed();
    return filter;
}

void TfrmHpHelp::LoadEditForm(const QString& editKind) {
    // The dialog edits the lookup grid's source, not the goods list's.
    EditForm = new TfrmHpEdit(this, DBGrid1->Source());
    TfrmComHelp::LoadEditForm(editKind);
}

void TfrmHpHelp::btnDelClick() {
    // The same guard as the goods list.
    useReferences(*this, GoodsReferences());
    TfrmComHelp::btnDelClick();
}

void TfrmHpHelp::AddToDocument() {
    ClientDataSet* target = TargetDataSet;
    // Nothing is added without an active, writable target or when the lookup has no rows.
    if (!target || !target->Active() || target->ReadOnly || !LookupDataSet || LookupDataSet->IsEmpty())
        return;
    // The code is read before Append; the new row gets it in aBH with quantity 1 and is not posted
    // here.
    const QVariant code = (*LookupDataSet)[QStringLiteral("BH")];
    target->Append();
    target->FieldByName(QStringLiteral("aBH")).SetValue(code);
    target->FieldByName(QStringLiteral("SL")).SetValue(1);
}

bool TfrmHpHelp::eventFilter(QObject* watched, QEvent* event) {
    // Only while the dialog is visible.
    if (event->type() == QEvent::KeyPress && isVisible()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
            AddToDocument();
            // Returning true consumes the key, so the inherited handling never sees it.
            return true;
        }
    }
    return TfrmComHelp::eventFilter(watched, event);
}

// ---- Customers and suppliers ----------------------------------------------------------------

TfrmPartnerHelp::TfrmPartnerHelp(const PartnerDesc& desc, QWidget* parent) : TfrmComHelp(parent), desc_(desc) {
    setObjectName(desc.customer ? QStringLiteral("frmKhHelp") : QStringLiteral("frmGysHelp"));
    setWindowTitle(desc.customer ? QStringLiteral("选择客户") : QStringLiteral("选择供应商"));
    SetSearchField(Edit1, QStringLiteral("BH"));
    SetTag(Edit1, 1); // the code moves the cursor instead of filtering
    Label2->setText(QStringLiteral("简称"));
    SetSearchField(Edit2, QStringLiteral("%MC"));
    Edit7 = AddSearchBox(QStringLiteral("联系人"), QStringLiteral("Edit7"), QStringLiteral("%LXR"));
    Edit3 = AddSearchBox(QStringLiteral("电话"), QStringLiteral("Edit3"), QStringLiteral("%DH"));
    if (desc.customer) {
        // The customer lookup hides the caption of its phone box.
        if (auto* caption = qobject_cast<QLabel*>(SearchLayout->itemAtPosition(0, 6)->widget()))
            caption->setVisible(false);
    }
    auto* note = new QLabel(QStringLiteral("注：输入编号，简称等可自动查询。"), this);
    note->setObjectName(QStringLiteral("labNote"));
    NoteLayout->addWidget(note);
    // Only the customer lookup spaces its button captions.
    hideEditButtons(*this, desc.customer);
    // The source name comes from the dataset, e.g. sKhHelp for customers.
    DBGrid1->SetDataSource(&TData::Instance().Source(QStringLiteral("s") + QString::fromLatin1(desc.dataSet) +
                                                     QStringLiteral("Help")));
    Columns({{"BH", 80}, {"MC", 160}, {"LXR", 80}, {"DH", 120}});
    resize(680, 420);
}

void TfrmPartnerHelp::OpenDataSet() {
    // Only active partners, whatever status the list shows.
    openWith(*LookupDataSet, desc_.customer ? CustomerListQuery(RecordStatus::Active)
                                            : SupplierListQuery(RecordStatus::Active));
}

void TfrmPartnerHelp::LoadEditForm(const QString& editKind) {
    EditForm = new TfrmPartnerEdit(desc_, this, DBGrid1->Source());
    TfrmComHelp::LoadEditForm(editKind);
}

void TfrmPartnerHelp::btnDelClick() {
    // The description's tables and conditions, as in the list's delete.
    useReferences(*this, {desc_.references, desc_.conditions});
    TfrmComHelp::btnDelClick();
}

// ---- Income and expense classes -----------------------------------------------------------

namespace {

const CodeListDesc& classList() {
    // Looked up by the list form's name on each call.
    return *FindCodeList(QStringLiteral("frmSrzclb"));
}

} // namespace

TfrmSrzclbHelp::TfrmSrzclbHelp(QWidget* parent) : TfrmComHelp(parent) {
    setObjectName(QStringLiteral("frmSrzclbHelp"));
    setWindowTitle(QStringLiteral("选择收支类别"));
    SetSearchField(Edit1, QStringLiteral("BH")); // filters: the code starts with the text
    SetTag(Edit2, 1);
    Edit3 = AddSearchBox(QStringLiteral("说明"), QStringLiteral("Edit3"), QStringLiteral("%BZ"));
    SetTag(Edit3, 1);
    DBGrid1->SetDataSource(&TData::Instance().Source(QStringLiteral("sSrzclbHelp")));
    Columns({{"BH", 80}, {"MC", 160}, {"BZ", 200}});
    resize(620, 400);
}

QString TfrmSrzclbHelp::GetFilter() {
    // The filter follows the title a caller sets: the plain title shows every class, "- 支出类" only
    // rows with SRL false, any other title only rows with SRL true.
    const QString caption = windowTitle();
    if (caption == QStringLiteral("选择收支类别"))
        return {};
    if (caption == QStringLiteral("选择收支类别 - 支出类"))
        return QStringLiteral("SRL = False");
    return QStringLiteral("SRL = True");
}

void TfrmSrzclbHelp::LoadEditForm(const QString& editKind) {
    // The class list's own code dialog, on the lookup grid's source.
    EditForm = new TfrmCodeEdit(classList(), this, DBGrid1->Source());
    TfrmComHelp::LoadEditForm(editKind);
}

void TfrmSrzclbHelp::btnDelClick() {
    // The class list's own guard: the documents that name the class.
    if (LookupDataSet && LookupDataSet->Active() && !LookupDataSet->IsEmpty() && classList().references)
        useReferences(*this, classList().references(*LookupDataSet));
    TfrmComHelp::btnDelClick();
}

// ---- Goods of a stock-change document ------------------------------------------------------

TfrmQtkcbdHpHelp::TfrmQtkcbdHpHelp(QWidget* parent) : TfrmComHelp(parent) {
    setObjectName(QStringLiteral("frmQtkcbdHpHelp"));
    setWindowTitle(QStringLiteral("选择货品"));
    SetSearchField(Edit1, QStringLiteral("aBH"));
    Label2->setText(QStringLiteral("品名规格"));
    SetTag(Edit2, 1);
    for (QPushButton* b : {btnNew, btnModify, btnDel})
        SetTag(b, 1);
    DBGrid1->SetDataSource(&TData::Instance().Source(QStringLiteral("sQtkcbdHpHelp")));
    // Columns are captioned here: aBH as 编号, aPM as 品名规格, aDW as 单位.
    Columns({{"aBH", 90, "编号"}, {"aPM", 220, "品名规格"}, {"aDW", 60, "单位"}});
    resize(600, 400);
}

} // namespace sylvar::client::masterdata
