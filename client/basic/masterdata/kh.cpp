/*
 * Customers and suppliers share one list form, one edit dialog and one description each: a
 * PartnerDesc that picks the dataset, table, captions, opening-amount label and delete guard. The
 * list builds its query from the status choice and the partner kind, opens its own edit dialog,
 * and loads the guard tables just before each delete. The dialog lays out two columns of bound
 * fields and requires the region only for customers. It rejects a duplicate code before posting,
 * and after the server applies the changes it reads back the balance the server derived. The
 * customer card is a separate dialog filled from one server read.
 */
#include "client/basic/masterdata/kh.h"

#include "client/basic/card.h"
#include "client/data/datamodule.h"
#include "client/data/master_lists.h"
#include "client/data/master_records.h"
#include "client/tools/dbgrid.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <utility>

namespace sylvar::client::masterdata {

// The customer flag selects the region column, region combo, credit limit and customer query; the
// four header tables and the two conditions feed the delete guard.
const PartnerDesc& CustomerDesc() {
    // Sales headers name the customer; its opening delivery (negative ID) alone does not keep it.
    static const PartnerDesc desc{true,
                                  "frmKh",
                                  "客户资料",
                                  "Kh",
                                  "KH",
                                  "期初应收款",
                                  "华联超市",
                                  QStringLiteral("XSKDZB; XSDDZB; XSSKZB; XSTHZB"),
                                  QStringLiteral("KHID = [ID] and ID > 0; KHID = [ID]")};
    return desc;
}

const PartnerDesc& SupplierDesc() {
    // Same shape as the customer description with the flag false, so the list and dialog leave out
    // the region and credit limit; the function-local static outlives the forms that keep it by
    // reference in desc_.
    static const PartnerDesc desc{false,
                                  "frmGys",
                                  "供应商资料",
                                  "Gys",
                                  "GYS",
                                  "期初应付款",
                                  "新华贸易",
                                  QStringLiteral("CGSHZB; CGDDZB; CGFKZB; CGTHZB"),
                                  QStringLiteral("GYSID = [ID] and ID > 0; GYSID = [ID]")};
    return desc;
}

// ---- The list ----------------------------------------------------------------------------

TfrmPartner::TfrmPartner(const PartnerDesc& desc, QWidget* parent) : TfrmComLbzl(parent), desc_(desc) {
    setObjectName(QString::fromLatin1(desc.name));
    SetCaption(QString::fromUtf8(desc.caption));
    SearchAllFields = true;
    RadioGroup1 = new StatusChoice(this,
                                   {QStringLiteral("&1.使用中"), QStringLiteral("&2.非使用中"), QStringLiteral("&3.全部")});
    // The grid reads the shared dataset the description names, Kh for customers.
    DBGrid1->SetDataSource(&TData::Instance().Source(QString::fromLatin1(desc.dataSet)));
    // The balances are captioned by the table: 预收/应收 for customers, 预付/应付 for suppliers.
    QList<ColumnDecl> columns = {{"BH", 70}, {"MC", 100}, {"QC", 160}};
    // Example: a customer grid gets 20 columns (the region after the full name, the credit limit
    // after the real debt), a supplier grid 18.
    if (desc.customer)
        columns.append({"aDQMC", 70, "所属地区"});
    columns += {{"LXR", 70},  {"DH", 100},   {"CZ", 100},  {"DZ", 160},   {"YB", 60},
                {"WZ", 120},  {"DY", 120},   {"KHYH", 120}, {"YHZH", 120}, {"NSH", 120},
                {"YXJE", 90}, {"QMJE", 90}, {"aSJJE", 90, "实际欠款"}};
    if (desc.customer)
        columns.append({"XYED", 80});
    columns += {{"ZT", 60}, {"BZ", 160}};
    Columns(columns);
    resize(1000, 560);
}

void TfrmPartner::OpenDataSet() {
    const RecordStatus status = RadioGroup1->Status();
    // The command is set from the current status choice before every open.
    MainDataSet->CommandText = desc_.customer ? CustomerListQuery(status) : SupplierListQuery(status);
    // The format is applied after the inherited open, once the field exists; if FindField finds no
    // aSJJE the column keeps its default format.
    TfrmComLbzl::OpenDataSet();
    // The derived debt reads like the balances it comes from.
    if (Field* f = MainDataSet->FindField(QStringLiteral("aSJJE")))
        f->DisplayFormat = QStringLiteral("#,0.00");
}

void TfrmPartner::LoadEditForm(const QString& editKind) {
    // A new dialog is made on each call, parented to the list, and with no source given it edits
    // the list's own dataset.
    EditForm = new TfrmPartnerEdit(desc_, this);
    TfrmComLbzl::LoadEditForm(editKind);
}

void TfrmPartner::aDelExecute() {
    // A partner named by documents stays, so no document loses the partner
    // its lists and reports join; the opening document alone does not count.
    ReferenceTables = desc_.references;
    // Set on every delete, before the inherited delete runs.
    ReferenceConditions = desc_.conditions;
    TfrmComLbzl::aDelExecute();
}

// ---- The dialog ------------------------------------------------------------------------------

TfrmPartnerEdit::TfrmPartnerEdit(const PartnerDesc& desc, QWidget* parent, DataSource* source)
    : TfrmComEdit(source ? source : &TData::Instance().Source(QString::fromLatin1(desc.dataSet)), QStringLiteral("BH"),
                  parent),
      desc_(desc) {
    setObjectName(desc.customer ? QStringLiteral("frmKhEdit") : QStringLiteral("frmGysEdit"));
    setWindowTitle(desc.customer ? QStringLiteral("客户") : QStringLiteral("供应商"));
    Label1->setText(QStringLiteral("编号"));
    MarkRequired(Label1);
    // The code takes at most 12 characters.
    DBEdit1->setMaxLength(12);

    // Two columns of fields: identity and balance at the left, contact at the right.
    Hint = new CodeHint(EditSource(), QStringLiteral("MC"), QString::fromUtf8(desc.sample), this);
    // The code hint sits on row 0 beside the code, across columns 2 and 3, reading MC with the
    // description's sample name.
    FieldsLayout->addWidget(Hint, 0, 2, 1, 2);
    QLineEdit* mc = AddDBEdit(QStringLiteral("简称"), QStringLiteral("edMC"), QStringLiteral("MC"));
    mc->setProperty("mdField", QStringLiteral("MC"));
    MarkRequired(CaptionOf(mc));
    AddDBEdit(QStringLiteral("全称"), QStringLiteral("edQC"), QStringLiteral("QC"));
    // The region combo exists only for customers; it stores the chosen item's data in DQID, not
    // its text.
    if (desc.customer) {
        cbDq = AddDBComboBox(QStringLiteral("所属地区"), QStringLiteral("cbDQ"), QStringLiteral("DQID"),
                             ComboValue::ItemData);
        MarkRequired(CaptionOf(cbDq));
    }
    AddDBEdit(QStringLiteral("联系人"), QStringLiteral("edLXR"), QStringLiteral("LXR"));
    AddDBEdit(QStringLiteral("电话"), QStringLiteral("edDH"), QStringLiteral("DH"));
    AddDBEdit(QStringLiteral("传真"), QStringLiteral("edCZ"), QStringLiteral("CZ"));
    AddDBEdit(QStringLiteral("地址"), QStringLiteral("edDZ"), QStringLiteral("DZ"));
    if (desc.customer)
        AddDBEdit(QStringLiteral("信用额度"), QStringLiteral("edXYED"), QStringLiteral("XYED"));
    // The contact column at the right fills rows 1 to 7; the line goes below both.
    const std::pair<const char*, const char*> contact[] = {{"邮编", "YB"},       {"网址", "WZ"},     {"电子邮箱", "DY"},
                                                          {"开户银行", "KHYH"}, {"银行帐号", "YHZH"}, {"纳税号", "NSH"},
                                                          {"备注", "BZ"}};
    // Seven contact entries, placed in rows 1 to 7.
    const int contactRows = int(std::size(contact));
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // The line goes to row 8 at least, below the contact column, or to the first free row if the
    // left column already runs lower.
    FieldsLayout->addWidget(line, std::max(FieldsLayout->rowCount(), contactRows + 1), 0, 1, 4);
    AddDBEdit(QString::fromUtf8(desc.opening), QStringLiteral("edQCJE"), QStringLiteral("QCJE"));
    AddDBCheckBox(QStringLiteral("非使用中"), QStringLiteral("cbZT"), QStringLiteral("ZT"));
    // Read after the opening amount and status box, so the red note lands below whichever column
    // ends last: for example at row 11 if the left column reaches there, otherwise at row 8, the
    // row after the contact fields.
    const int leftRows = FieldsLayout->rowCount();

    // The right column.
    int row = 1;
    // These edits are built by hand and each is bound twice: to the edit source for its value and
    // as a data control for its field.
    for (const auto& [label, field] : contact) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("ed") + QString::fromLatin1(field));
        auto* caption = new QLabel(QString::fromUtf8(label), this);
        caption->setBuddy(edit);
        FieldsLayout->addWidget(caption, row, 2, Qt::AlignRight);
        FieldsLayout->addWidget(edit, row, 3);
        ++row;
        BindLineEdit(edit, EditSource(), QString::fromLatin1(field));
        BindDataControl(edit, QString::fromLatin1(field));
    }
    // Column 3 takes the spare width, never narrower than 220 pixels.
    FieldsLayout->setColumnStretch(3, 1);
    FieldsLayout->setColumnMinimumWidth(3, 220);
    auto* note = new QLabel(QStringLiteral("注：红色为必填"), this);
    note->setObjectName(QStringLiteral("labRequired"));
    note->setStyleSheet(QStringLiteral("color: red;"));
    FieldsLayout->addWidget(note, std::max(leftRows, row), 1);
}

void TfrmPartnerEdit::FormShow() {
    // Set on each show; customers also need the region.
    RequiredFields = desc_.customer ? QStringLiteral("BH;MC;DQID") : QStringLiteral("BH;MC");
    AssignID = true;
    // cbDq is only created for customers, so only they fill it from the Dq list, before the
    // inherited show.
    if (cbDq)
        FillIdCombo(cbDq, QStringLiteral("Dq"));
    TfrmComEdit::FormShow();
    // The hint is refreshed after the inherited show.
    Hint->Update();
}

void TfrmPartnerEdit::dsBeforePost(ClientDataSet& ds) {
    // The inherited checks run first; then the code must not already be used by another row of the
    // table.
    TfrmComEdit::dsBeforePost(ds);
    RejectDuplicates(*this, QString::fromLatin1(desc_.table), {QStringLiteral("BH")});
}

void TfrmPartnerEdit::sDataChange(DataSource& source, Field* field) {
    TfrmComEdit::sDataChange(source, field);
    ClientDataSet& ds = EditDataSet();
    // Returns unless a field is named, the partner is a customer and the row is being edited or
    // inserted.
    if (!field || !desc_.customer || (ds.State() != DataSetState::Edit && ds.State() != DataSetState::Insert))
        return;
    // The list shows the new region's name at once.
    if (field->FieldName().compare(QStringLiteral("DQID"), Qt::CaseInsensitive) == 0 && !field->IsNull())
        ShowNameOf(ds, QStringLiteral("DQID"), QStringLiteral("aDQMC"), QStringLiteral("DQ"));
}

void TfrmPartnerEdit::MyAfterApplyUpdates() {
    // After the inherited apply, QMJE and aSJJE are read again by the record's ID from the
    // description's table, so the list shows the balance the server derived.
    TfrmComEdit::MyAfterApplyUpdates();
    // The balance the server derived from the opening amount.
    const QString table = QString::fromLatin1(desc_.table);
    ReSaveServerKept([&table](const QVariant& id) { return PartnerBalance(table, id); },
                     {QStringLiteral("QMJE"), QStringLiteral("aSJJE")});
}

// ---- The customer card ------------------------------------------------------------------------

TfrmKhXx::TfrmKhXx(qint64 customerId, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmKhXx"));
    setWindowTitle(QStringLiteral("客户资料"));
    const QStringList captions = {QStringLiteral("客户全称："), QStringLiteral("地    址："), QStringLiteral("电    话："),
                                  QStringLiteral("纳 税 号："), QStringLiteral("开户银行："), QStringLiteral("银行帐号：")};
    const QStringList fields = {QStringLiteral("QC"),  QStringLiteral("DZ"),   QStringLiteral("DH"),
                                QStringLiteral("NSH"), QStringLiteral("KHYH"), QStringLiteral("YHZH")};
    // One read gives all six values; a key the card lacks reads as an empty string through
    // QVariant::toString.
    const QVariantMap card = CustomerCard(customerId);
    QList<std::pair<QString, QString>> rows;
    QStringList names;
    // Captions and fields pair by index, so both lists need the same order and length; each value
    // label is named lab plus the field, e.g. labNSH.
    for (int i = 0; i < captions.size(); ++i) {
        rows.append({captions[i], card.value(fields[i]).toString()});
        names.append(QStringLiteral("lab") + fields[i]);
    }
    // values_ keeps the value labels in that order, which Value(index) returns.
    values_ = BuildCard(this, rows, names);
}

} // namespace sylvar::client::masterdata
