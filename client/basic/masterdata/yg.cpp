/*
 * Builds the employee list window and its record dialog over the sYg source. The list sets its
 * query from the 在职 / 已离职 / 全部 choice before the base class opens it, and creates a fresh dialog
 * for each edit. The dialog lays out its bound controls in the constructor, fills the department
 * and category combos and sets the required fields on show, resets the pay-method choice for each
 * new row, rejects a repeated code before posting, and writes the looked-up names when a
 * department or category id changes.
 */
#include "client/basic/masterdata/yg.h"

#include "client/data/datamodule.h"
#include "client/data/master_lists.h"
#include "client/tools/dbgrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace sylvar::client::masterdata {

TfrmYg::TfrmYg(QWidget* parent) : TfrmComLbzl(parent) {
    setObjectName(QStringLiteral("frmYg"));
    SearchAllFields = true;
    SetCaption(QStringLiteral("员工资料"));
    // Button ids follow the caption order, so 在职 maps to Active, 已离职 to Inactive and 全部 to All in
    // StatusChoice::Status(); the ampersand gives each button its Alt+digit key.
    RadioGroup1 = new StatusChoice(this, {QStringLiteral("&1.在职"), QStringLiteral("&2.已离职"), QStringLiteral("&3.全部")});
    DBGrid1->SetDataSource(&TData::Instance().Source(QStringLiteral("sYg")));
    // The a-prefixed columns hold the department and category names, not ids, and so get their own
    // titles.
    Columns({{"BH", 50},   {"XM", 70},    {"XB", 40},    {"aBMMC", 80, "部门"}, {"aYGLBMC", 80, "员工类别"},
             {"ZW", 70},   {"CSRQ", 80},  {"XL", 50},    {"DH", 100},           {"BP", 90},
             {"ZZ", 160},  {"SFZH", 140}, {"JG", 80},    {"YB", 60},            {"RZRQ", 80},
             {"JSFF", 90}, {"JBGZ", 80},  {"YWYBZ", 70}, {"LZ", 70},            {"BZ", 160}});
    resize(1000, 560);
}

void TfrmYg::OpenDataSet() {
    // The query text is set before the base class opens the dataset, so each reload uses the
    // status chosen at that moment.
    MainDataSet->CommandText = EmployeeListQuery(RadioGroup1->Status());
    TfrmComLbzl::OpenDataSet();
}

void TfrmYg::LoadEditForm(const QString& editKind) {
    // A new dialog is created for every edit, parented to the list, before the base class runs it.
    EditForm = new TfrmYgEdit(this);
    TfrmComLbzl::LoadEditForm(editKind);
}

TfrmYgEdit::TfrmYgEdit(QWidget* parent)
    : TfrmComEdit(&TData::Instance().Source(QStringLiteral("sYg")), QStringLiteral("BH"), parent) {
    setObjectName(QStringLiteral("frmYgEdit"));
    setWindowTitle(QStringLiteral("员工"));
    Label1->setText(QStringLiteral("编号"));
    // Label1 is the code field's caption, which the base dialog creates.
    MarkRequired(Label1);
    MarkRequired(CaptionOf(AddDBEdit(QStringLiteral("姓名"), QStringLiteral("edXM"), QStringLiteral("XM"))));
    QComboBox* xb = AddDBComboBox(QStringLiteral("性别"), QStringLiteral("cbXB"), QStringLiteral("XB"));
    xb->addItems({QStringLiteral("男"), QStringLiteral("女")});
    cbBm = AddDBComboBox(QStringLiteral("部门"), QStringLiteral("cbBM"), QStringLiteral("BMID"), ComboValue::ItemData);
    // The department combo is bound through item data to BMID, and ClearIdOnDelete ties it to that
    // field of the edit source.
    ClearIdOnDelete(cbBm, EditSource(), QStringLiteral("BMID"));
    cbYglb = AddDBComboBox(QStringLiteral("员工类别"), QStringLiteral("cbYGLB"), QStringLiteral("YGLBID"),
                           ComboValue::ItemData);
    ClearIdOnDelete(cbYglb, EditSource(), QStringLiteral("YGLBID"));
    AddDBEdit(QStringLiteral("职务"), QStringLiteral("edZW"), QStringLiteral("ZW"));
    AddDBEdit(QStringLiteral("出生日期"), QStringLiteral("edCSRQ"), QStringLiteral("CSRQ"));
    QComboBox* xl = AddDBComboBox(QStringLiteral("学历"), QStringLiteral("cbXL"), QStringLiteral("XL"));
    // Education can be typed freely; the items are only suggestions.
    xl->setEditable(true);
    xl->addItems({QStringLiteral("小学"), QStringLiteral("中学"), QStringLiteral("高中"), QStringLiteral("技校"),
                  QStringLiteral("中专"), QStringLiteral("大专"), QStringLiteral("本科"), QStringLiteral("硕士"),
                  QStringLiteral("博士")});
    AddDBEdit(QStringLiteral("联系电话"), QStringLiteral("edDH"), QStringLiteral("DH"));
    AddDBEdit(QStringLiteral("传唤机号"), QStringLiteral("edBP"), QStringLiteral("BP"));
    AddDBEdit(QStringLiteral("住址"), QStringLiteral("edZZ"), QStringLiteral("ZZ"));
    AddDBEdit(QStringLiteral("身份证号"), QStringLiteral("edSFZH"), QStringLiteral("SFZH"));
    AddDBEdit(QStringLiteral("籍贯"), QStringLiteral("edJG"), QStringLiteral("JG"));
    AddDBEdit(QStringLiteral("邮编"), QStringLiteral("edYB"), QStringLiteral("YB"));
    AddDBEdit(QStringLiteral("入职日期"), QStringLiteral("edRZRQ"), QStringLiteral("RZRQ"));
    // The stored value is 1 for 月薪 and 2 for 计件.
    rgJSFF = AddDBRadioGroup(QStringLiteral("JSFF"), {QStringLiteral("月薪"), QStringLiteral("计件")}, {1, 2}, 2);
    // The radio group has no caption of its own, so it gets a new bottom row with a hand-made
    // label, right-aligned in column 0 like the other captions.
    const int row = FieldsLayout->rowCount();
    FieldsLayout->addWidget(new QLabel(QStringLiteral("工资计算方法"), this), row, 0, Qt::AlignRight);
    FieldsLayout->addWidget(rgJSFF, row, 1);
    AddDBEdit(QStringLiteral("基本工资"), QStringLiteral("edJBGZ"), QStringLiteral("JBGZ"));
    AddDBCheckBox(QStringLiteral("是否业务员"), QStringLiteral("cbYWYBZ"), QStringLiteral("YWYBZ"));
    AddDBCheckBox(QStringLiteral("是否已离职"), QStringLiteral("cbLZ"), QStringLiteral("LZ"));
    AddDBEdit(QStringLiteral("备注"), QStringLiteral("edBZ"), QStringLiteral("BZ"));
    AddRequiredNote(this);
}

void TfrmYgEdit::FormShow() {
    // The employee table names the person in XM: code and name are both needed.
    RequiredFields = QStringLiteral("BH;XM");
    AssignID = true;
    // The combos are refilled each time the dialog shows, so departments or categories added
    // meanwhile appear.
    FillIdCombo(cbBm, QStringLiteral("Bm"));
    FillIdCombo(cbYglb, QStringLiteral("Yglb"));
    TfrmComEdit::FormShow();
    // Runs after the base FormShow, once the record is in place, so the radio group shows that
    // record's value.
    rgJSFF->Show();
}

void TfrmYgEdit::dsOnNewRecord(ClientDataSet& ds) {
    TfrmComEdit::dsOnNewRecord(ds);
    // Called after the base fills the new row's defaults, so the pay-method choice is prepared
    // last.
    rgJSFF->StartNewRow();
}

void TfrmYgEdit::dsBeforePost(ClientDataSet& ds) {
    TfrmComEdit::dsBeforePost(ds);
    // Only the code must be unique; two employees may share a name.
    RejectDuplicates(*this, QStringLiteral("YG"), {QStringLiteral("BH")});
}

void TfrmYgEdit::sDataChange(DataSource& source, Field* field) {
    TfrmComEdit::sDataChange(source, field);
    ClientDataSet& ds = EditDataSet();
    // Names are copied only for a changed field while editing or inserting; scrolling or loading
    // rows passes no field or leaves the dataset in browse state.
    if (!field || (ds.State() != DataSetState::Edit && ds.State() != DataSetState::Insert))
        return;
    // Upper-casing makes the field-name match case-insensitive.
    const QString name = field->FieldName().toUpper();
    if (name == QStringLiteral("BMID"))
        ShowNameOf(ds, QStringLiteral("BMID"), QStringLiteral("aBMMC"), QStringLiteral("BM"));
    else if (name == QStringLiteral("YGLBID"))
        ShowNameOf(ds, QStringLiteral("YGLBID"), QStringLiteral("aYGLBMC"), QStringLiteral("YGLB"));
}

} // namespace sylvar::client::masterdata
