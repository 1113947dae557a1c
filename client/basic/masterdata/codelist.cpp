/*
 * A static table of CodeListDesc entries drives one generic list window and one generic dialog for
 * every small code list. build() fills the table on the first call of CodeLists, and FindCodeList
 * looks entries up by component name. TfrmCodeList binds its grid to the entry's data source and,
 * before a delete, runs the entry's confirmation and reference callbacks on the current row.
 * TfrmCodeEdit makes one control per field after the first and keys each by its upper-case field
 * name. It consults the entry again on show, on a new row, before a post, on data change and after
 * updates are applied.
 */
#include "client/basic/masterdata/codelist.h"

#include "client/data/datamodule.h"
#include "client/data/goods.h"
#include "client/data/master_records.h"
#include "client/data/messages.h"
#include "client/tools/dbgrid.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace sylvar::client::masterdata {

namespace {

using F = CodeField;

// Wraps a fixed table list and condition as References, for entries whose check does not depend on
// the row.
References fixed(const char* tables, const char* conditions) {
    return {QString::fromUtf8(tables), QString::fromUtf8(conditions)};
}

// Captions of the Coded 货品属性 field; the stored value is the position plus one, so 库存商品 stores 1
// and 折扣 stores 5.
const QStringList kAttributes = {QStringLiteral("库存商品"), QStringLiteral("服务/劳务"), QStringLiteral("其它收入"),
                                 QStringLiteral("其它支出"), QStringLiteral("折扣")};

QList<CodeListDesc> build() {
    QList<CodeListDesc> all;
    {
        // The positional initializer fills name, caption, dataSet, editName and editCaption. It
        // leaves the next six members empty and sets fitGrid, the twelfth member, to false; the
        // assignments below fill what this list uses.
        CodeListDesc s{"frmZh", "帐户资料", "Zh", "frmZhEdit", "帐户", {}, {}, {}, {}, {}, {}, false, {}, {},
                       {}, false};
        s.columns = {{"MC", 120}, {"YHL", 80}, {"KHYH", 160}, {"YHZH", 140}, {"QMJE", 100}};
        // YHL stores true for 银行存款类 and false for 现金类; the trailing 2 is the radio group's column
        // count. The grid shows QMJE while the dialog edits the opening QCJE.
        s.fields = {{F::Edit, "帐户名称", "MC"},
                    {F::Radio, "类别", "YHL", {QStringLiteral("银行存款类"), QStringLiteral("现金类")}, {true, false}, 2},
                    {F::Edit, "开户银行", "KHYH"},
                    {F::Edit, "银行帐号", "YHZH"},
                    {F::Edit, "期初余额", "QCJE"}};
        s.required = QStringLiteral("MC");
        s.unique = {QStringLiteral("MC")};
        // Payment methods that default to the account, and every document paid through it.
        s.references = [](ClientDataSet&) {
            return DocumentReferences({QStringLiteral("ZHID")}, {QStringLiteral("SFKFS")}, {QStringLiteral("ZHID = [ID]")});
        };
        // After a save, AccountBalance re-reads QMJE, which the dialog never edits.
        s.serverKeptValues = AccountBalance;
        s.serverKept = {QStringLiteral("QMJE")};
        s.bankAccount = true;
        all.append(s);
    }
    {
        CodeListDesc s{"frmSfkfs", "收付款方式", "Sfkfs", "frmSfkfsEdit", "收付款方式", {}, {}, {}, {}, {}, {},
                       false, {}, {}, {}, false};
        // aZHMC holds the account name shown beside the stored ZHID.
        s.columns = {{"MC", 120}, {"aZHMC", 140, "缺省帐户"}};
        // Zh is the dataset that fills the drop-down. ZH is the table ShowNameOf reads when ZHID
        // changes, and aZHMC is the field it fills.
        CodeField account{F::IdList, "缺省帐户", "ZHID"};
        account.lookup = "Zh";
        account.lookupTable = "ZH";
        account.nameField = "aZHMC";
        s.fields = {{F::Edit, "名称", "MC"}, account};
        s.required = QStringLiteral("MC");
        s.unique = {QStringLiteral("MC")};
        s.references = [](ClientDataSet&) { return DocumentReferences({QStringLiteral("SFKFSID")}); };
        all.append(s);
    }
    {
        CodeListDesc s{"frmSrzclb", "收入支出类别", "Srzclb", "frmSrzclbEdit", "收入支出类别", {}, {}, {}, {}, {}, {},
                       false, {}, {}, {}, false};
        s.columns = {{"BH", 70}, {"MC", 140}, {"SRL", 70}, {"BZ", 200}};
        s.fields = {{F::Edit, "编号", "BH"},
                    {F::Edit, "名称", "MC"},
                    {F::Radio, "类别", "SRL", {QStringLiteral("收入类"), QStringLiteral("支出类")}, {true, false}, 2},
                    {F::Edit, "说明", "BZ"}};
        // Both number and name must be filled, but only BH must be unique, so two classes may
        // share a name.
        s.required = QStringLiteral("BH;MC");
        s.unique = {QStringLiteral("BH")};
        // The expense and income lines name their class.
        s.references = [](ClientDataSet&) { return DocumentReferences({QStringLiteral("SRZCLBID")}); };
        all.append(s);
    }
    {
        // fitGrid is true only for this entry, so only the warehouse list sets FitGridName.
        CodeListDesc s{"frmCk", "仓库资料", "Ck", "frmCkEdit", "仓库", {}, {}, {}, {}, {}, {}, true, {}, {}, {},
                       false};
        s.columns = {{"XH", 50}, {"MC", 120}, {"WZ", 200}, {"BZ", 200}};
        s.fields = {{F::Edit, "名称", "MC"}, {F::Edit, "序号", "XH"}, {F::Edit, "位置", "WZ"}, {F::Edit, "说明", "BZ"}};
        s.required = QStringLiteral("MC");
        s.unique = {QStringLiteral("MC")};
        // dsOnNewRecord fills XH through NextSerial on the CK table.
        s.sequence = QStringLiteral("XH");
        // Any document moving goods through the warehouse; its stock rows only while they hold stock.
        s.references = [](ClientDataSet& ds) {
            QStringList tables, conditions;
            // This is evaluated for the current row when the delete is asked. When it is false,
            // only the document fields CKID, DCCID and DRCID are checked.
            if (WarehouseHoldsStock(ds[QStringLiteral("ID")])) {
                tables.append(QStringLiteral("HPKC"));
                conditions.append(QStringLiteral("CKID = [ID]"));
            }
            return DocumentReferences({QStringLiteral("CKID"), QStringLiteral("DCCID"), QStringLiteral("DRCID")},
                                      tables, conditions);
        };
        all.append(s);
    }
    {
        CodeListDesc s{"frmSjzlZl", "售价种类", "Sjzl", "frmSjzlEdit", "售价种类", {}, {}, {}, {}, {}, {}, false,
                       {}, {}, {}, false};
        s.columns = {{"XH", 50}, {"MC", 120}, {"BZ", 200}};
        s.fields = {{F::Edit, "名称", "MC"}, {F::Edit, "序号", "XH"}, {F::Edit, "说明", "BZ"}};
        s.required = QStringLiteral("MC");
        s.unique = {QStringLiteral("MC")};
        s.sequence = QStringLiteral("XH");
        // The goods prices of the kind go with it (the server removes them); say so first.
        s.confirmDelete = [](ClientDataSet& ds) {
            // A kind without prices is deleted without a question; any answer other than Yes stops
            // the delete.
            if (!PriceKindHasPrices(ds[QStringLiteral("ID")]))
                return true;
            return AppMessages().question(QStringLiteral("资料删除"),
                                          QStringLiteral("删除此项资料后，与此相关的售价资料会同时被删除，继续吗?"),
                                          MessageButton::Yes | MessageButton::No, MessageButton::No) == MessageButton::Yes;
        };
        all.append(s);
    }
    {
        CodeListDesc s{"frmBm", "部门资料", "Bm", "frmBmEdit", "部门", {}, {}, {}, {}, {}, {}, false, {}, {}, {},
                       false};
        s.columns = {{"MC", 160}};
        s.fields = {{F::Edit, "名称", "MC"}};
        s.required = QStringLiteral("MC");
        s.unique = {QStringLiteral("MC")};
        // This list and the ones below each check one fixed table and condition, the same whatever
        // the row.
        s.references = [](ClientDataSet&) { return fixed("YG", "BMID = [ID]"); };
        all.append(s);
    }
    {
        CodeListDesc s{"frmYglb", "员工类别", "Yglb", "frmYglbEdit", "员工类别", {}, {}, {}, {}, {}, {}, false,
                       {}, {}, {}, false};
        s.columns = {{"MC", 160}};
        s.fields = {{F::Edit, "名称", "MC"}};
        s.required = QStringLiteral("MC");
        s.unique = {QStringLiteral("MC")};
        s.references = [](ClientDataSet&) { return fixed("YG", "YGLBID = [ID]"); };
        all.append(s);
    }
    {
        CodeListDesc s{"frmQtkcbdlx", "其它库存变动类型", "Qtkcbdlx", "frmQtkcbdlxEdit", "其它库存变动类型", {}, {}, {},
                       {}, {}, {}, false, {}, {}, {}, false};
        s.columns = {{"MC", 160}, {"RKL", 80}, {"THBZ", 80}};
        // RKL is laid out in one column, so its two long captions stack; THBZ uses two columns.
        s.fields = {{F::Edit, "名称", "MC"},
                    {F::Radio, "类别", "RKL",
                     {QStringLiteral("入库类(库存增加)"), QStringLiteral("出库类(库存减少)")}, {true, false}, 1},
                    {F::Radio, "退还标志", "THBZ", {QStringLiteral("需要"), QStringLiteral("不需要")}, {true, false}, 2}};
        s.required = QStringLiteral("MC");
        s.unique = {QStringLiteral("MC")};
        s.references = [](ClientDataSet&) { return fixed("QTKCBDZB", "QTKCBDLXID = [ID]"); };
        all.append(s);
    }
    {
        CodeListDesc s{"frmHplb", "货品类别", "Hplb", "frmHplbEdit", "货品类别", {}, {}, {}, {}, {}, {}, false,
                       {}, {}, {}, false};
        s.columns = {{"MC", 140}, {"BZ", 240}};
        s.fields = {{F::Edit, "名称", "MC"}, {F::Edit, "说明", "BZ"}};
        s.required = QStringLiteral("MC");
        s.unique = {QStringLiteral("MC")};
        s.references = [](ClientDataSet&) { return fixed("HP", "HPLBID = [ID]"); };
        all.append(s);
    }
    {
        CodeListDesc s{"frmHphsff", "货品核算方法", "Hphsff", "frmHphsffEdit", "货品核算方法", {}, {}, {}, {}, {}, {},
                       false, {}, {}, {}, false};
        s.columns = {{"MC", 140}, {"LB", 100}};
        s.fields = {{F::Edit, "名称", "MC"}, {F::Coded, "货品属性", "LB", kAttributes}};
        // LB is required, although dsOnNewRecord already starts it at 1.
        s.required = QStringLiteral("MC;LB");
        s.unique = {QStringLiteral("MC")};
        s.references = [](ClientDataSet&) { return fixed("HP", "HPHSFFID = [ID]"); };
        all.append(s);
    }
    return all;
}

} // namespace

const QList<CodeListDesc>& CodeLists() {
    // The table is built once on the first call and never changed. The references kept by
    // TfrmCodeList and TfrmCodeEdit, and the pointers returned by FindCodeList, therefore stay
    // valid.
    static const QList<CodeListDesc> lists = build();
    return lists;
}

const CodeListDesc* FindCodeList(const QString& name) {
    for (const CodeListDesc& s : CodeLists()) {
        // The comparison ignores case, so frmzh finds frmZh; the first match is returned, or
        // nullptr when none matches.
        if (name.compare(QString::fromLatin1(s.name), Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

// ---- The list -----------------------------------------------------------------------

TfrmCodeList::TfrmCodeList(const CodeListDesc& desc, QWidget* parent) : TfrmComJbzl(parent), desc_(desc) {
    setObjectName(QString::fromLatin1(desc.name));
    SetCaption(QString::fromUtf8(desc.caption));
    SearchAllFields = true;
    DBGrid1->SetDataSource(&TData::Instance().Source(QString::fromLatin1(desc.dataSet)));
    Columns(desc.columns);
    if (desc.fitGrid)
        FitGridName = QStringLiteral("DBGrid1");
    resize(720, 460);
}

void TfrmCodeList::OpenDataSet() {
    // The provider's own query, whatever another window opened the dataset with.
    MainDataSet->CommandText.clear();
    TfrmComJbzl::OpenDataSet();
}

void TfrmCodeList::LoadEditForm(const QString& editKind) {
    // Each request gets a new dialog over the same entry, set before the base loads it.
    EditForm = new TfrmCodeEdit(desc_, this);
    TfrmComJbzl::LoadEditForm(editKind);
}

void TfrmCodeList::aDelExecute() {
    // An inactive or empty dataset has nothing to delete, so neither callback runs.
    if (!MainDataSet || !MainDataSet->Active() || MainDataSet->IsEmpty())
        return;
    // The confirmation comes first, so declining it skips the reference check and the base delete.
    if (desc_.confirmDelete && !desc_.confirmDelete(*MainDataSet))
        return;
    // An entry without a references callback passes empty tables and conditions to the base.
    const References refs = desc_.references ? desc_.references(*MainDataSet) : References{};
    ReferenceTables = refs.tables;
    ReferenceConditions = refs.conditions;
    TfrmComJbzl::aDelExecute();
}

// ---- The dialog ------------------------------------------------------------------------

TfrmCodeEdit::TfrmCodeEdit(const CodeListDesc& desc, QWidget* parent, DataSource* source)
    : TfrmComEdit(source ? source : &TData::Instance().Source(QString::fromLatin1(desc.dataSet)),
                  QString::fromLatin1(desc.fields[0].field), parent),
      desc_(desc) {
    // The base binds the first field to DBEdit1 through the field name passed above. So fields
    // must hold at least one entry, and the loop below starts at index 1.
    setObjectName(QString::fromLatin1(desc.editName));
    setWindowTitle(QString::fromUtf8(desc.editCaption));
    Label1->setText(QString::fromUtf8(desc.fields[0].label));
    // Keys are upper-case, so Control finds a field whatever case it is asked in.
    controls_.insert(QString::fromLatin1(desc.fields[0].field).toUpper(), DBEdit1);
    for (qsizetype i = 1; i < desc.fields.size(); ++i) {
        const CodeField& f = desc.fields[i];
        const QString field = QString::fromLatin1(f.field);
        const QString label = QString::fromUtf8(f.label);
        const QString object = QStringLiteral("ed") + field;
        QWidget* control = nullptr;
        switch (f.kind) {
        case CodeField::Edit:
            control = AddDBEdit(label, object, field);
            break;
        case CodeField::Radio: {
            // The group is built over the field's captions, values and column count, then placed
            // by hand on the next row: label in column 0, group in column 1.
            FieldRadioGroup* group = AddDBRadioGroup(field, f.captions, f.values, f.columns);
            group->setObjectName(QStringLiteral("rg") + field);
            const int row = FieldsLayout->rowCount();
            FieldsLayout->addWidget(new QLabel(label, this), row, 0, Qt::AlignRight);
            FieldsLayout->addWidget(group, row, 1);
            control = group;
            break;
        }
        case CodeField::IdList: {
            // ItemData: the combo stores the chosen item's data, which FormShow fills with IDs
            // through FillIdCombo.
            QComboBox* box = AddDBComboBox(label, object, field, ComboValue::ItemData);
            ClearIdOnDelete(box, EditSource(), field);
            control = box;
            break;
        }
        case CodeField::Coded: {
            // Position: the stored value is the index plus one, so 服务/劳务 stores 2.
            QComboBox* box = AddDBComboBox(label, object, field, ComboValue::Position);
            box->addItems(f.captions);
            control = box;
            break;
        }
        }
        // Each added control carries its bound field name in the mdField property.
        control->setProperty("mdField", field);
        controls_.insert(field.toUpper(), control);
    }
}

QWidget* TfrmCodeEdit::Control(const QString& field) const {
    // Upper-cased like the keys; an unknown field gives nullptr.
    return controls_.value(field.toUpper());
}

FieldRadioGroup* TfrmCodeEdit::Radio(const QString& field) const {
    // Gives nullptr when the field's control is not a FieldRadioGroup.
    return qobject_cast<FieldRadioGroup*>(Control(field));
}

void TfrmCodeEdit::FormShow() {
    // Set on every show, before the base FormShow runs, like the ID drop-downs filled below.
    RequiredFields = desc_.required;
    AssignID = true;
    for (const CodeField& f : desc_.fields) {
        if (f.kind == CodeField::IdList)
            FillIdCombo(qobject_cast<QComboBox*>(Control(QString::fromLatin1(f.field))), QString::fromLatin1(f.lookup));
    }
    TfrmComEdit::FormShow();
    // Radio groups are shown only after the base FormShow.
    for (const CodeField& f : desc_.fields) {
        if (f.kind == CodeField::Radio)
            Radio(QString::fromLatin1(f.field))->Show();
    }
    if (desc_.bankAccount) {
        enableBankBoxes();
        // Disabled or not, the bank boxes keep a white background.
        for (const char* n : {"KHYH", "YHZH"}) {
            QWidget* w = Control(QString::fromLatin1(n));
            QPalette p = w->palette();
            p.setColor(QPalette::Base, Qt::white);
            w->setPalette(p);
        }
    }
}

// The base defaults come first. Then each radio group starts its new row, and each Coded field is
// set to 1, its first caption.
void TfrmCodeEdit::dsOnNewRecord(ClientDataSet& ds) {
    TfrmComEdit::dsOnNewRecord(ds);
    for (const CodeField& f : desc_.fields) {
        if (f.kind == CodeField::Radio)
            Radio(QString::fromLatin1(f.field))->StartNewRow();
        else if (f.kind == CodeField::Coded)
            ds.FieldByName(QString::fromLatin1(f.field)).SetValue(1);
    }
    if (!desc_.sequence.isEmpty()) {
        // The table is the dataset name upper-cased, for example Ck becomes CK.
        const QString table = QString::fromLatin1(desc_.dataSet).toUpper();
        ds.FieldByName(desc_.sequence).SetValue(NextSerial(table, desc_.sequence));
    }
    // The bank boxes are re-evaluated for the new row's YHL.
    if (desc_.bankAccount)
        enableBankBoxes();
}

void TfrmCodeEdit::dsBeforePost(ClientDataSet& ds) {
    TfrmComEdit::dsBeforePost(ds);
    // Runs after the base checks, on the upper-case table: for example, MC is checked as unique in
    // ZH.
    RejectDuplicates(*this, QString::fromLatin1(desc_.dataSet).toUpper(), desc_.unique);
    // A cash account keeps no bank data.
    if (desc_.bankAccount && !ds.FieldByName(QStringLiteral("YHL")).AsBoolean()) {
        ds.FieldByName(QStringLiteral("KHYH")).SetValue(QString());
        ds.FieldByName(QStringLiteral("YHZH")).SetValue(QString());
    }
}

void TfrmCodeEdit::sDataChange(DataSource& source, Field* field) {
    TfrmComEdit::sDataChange(source, field);
    ClientDataSet& ds = EditDataSet();
    const bool editing = ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert;
    // A change without a field refreshes only the bank boxes; name lookups need a named field.
    if (!field) {
        if (desc_.bankAccount)
            enableBankBoxes();
        return;
    }
    // A change of YHL re-enables or disables the bank boxes even outside Edit or Insert.
    if (desc_.bankAccount && field->FieldName().compare(QStringLiteral("YHL"), Qt::CaseInsensitive) == 0)
        enableBankBoxes();
    // Names are looked up only while editing, so browsing a stored row writes nothing into it.
    if (!editing)
        return;
    // Each changed IdList field fills its name field from its lookup table: for example, ZHID
    // fills aZHMC from ZH.
    for (const CodeField& f : desc_.fields) {
        if (f.kind == CodeField::IdList && field->FieldName().compare(QString::fromLatin1(f.field), Qt::CaseInsensitive) == 0)
            ShowNameOf(ds, field->FieldName(), QString::fromLatin1(f.nameField), QString::fromLatin1(f.lookupTable));
    }
}

void TfrmCodeEdit::MyAfterApplyUpdates() {
    TfrmComEdit::MyAfterApplyUpdates();
    // Only the account list has a reader; it runs after the base has applied the updates.
    if (desc_.serverKeptValues)
        ReSaveServerKept(desc_.serverKeptValues, desc_.serverKept);
}

void TfrmCodeEdit::enableBankBoxes() {
    ClientDataSet& ds = EditDataSet();
    // An inactive dataset, a missing YHL field or a false YHL leaves both boxes disabled.
    const Field* yhl = ds.Active() ? ds.FindField(QStringLiteral("YHL")) : nullptr;
    const bool bank = yhl && yhl->AsBoolean();
    for (const char* n : {"KHYH", "YHZH"})
        Control(QString::fromLatin1(n))->setEnabled(bank);
}

} // namespace sylvar::client::masterdata
