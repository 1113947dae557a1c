/*
 * The bank deposit and withdrawal records, all over the "sYhckqk" source. The list window reopens
 * the dataset with the provider's own query and makes a new record dialog each time an edit form
 * is loaded. The dialog fills its clerk and account lists as it shows and shows an account's name
 * when its ID changes. It also refuses a post whose two accounts are the same. The card dialog
 * reads one transfer through TransferCard and lays its values out as labels.
 */
#include "client/documents/transfer.h"

#include "client/basic/card.h"
#include "client/data/cash_documents.h"
#include "client/data/datamodule.h"
#include "client/data/format.h"
#include "client/data/messages.h"
#include "client/documents/cash.h"
#include "client/forms/fieldchoices.h"
#include "client/forms/required.h"
#include "client/tools/dbgrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sylvar::client {

// The two account columns show names (aZCZHMC, aZRZHMC) with their own titles, while the record
// stores account IDs.
TfrmYhckqk::TfrmYhckqk(QWidget* parent) : TfrmComJbzl(parent) {
    setObjectName(QStringLiteral("frmYhckqk"));
    SearchAllFields = true;
    SetCaption(QStringLiteral("银行存款/取款"));
    DBGrid1->SetDataSource(&TData::Instance().Source(QStringLiteral("sYhckqk")));
    Columns({{"RQ", 80},
             {"JSR", 70},
             {"aZCZHMC", 110, "转出帐户"},
             {"aZRZHMC", 110, "转入帐户"},
             {"PH", 90},
             {"JE", 90},
             {"BZ", 160}});
    resize(900, 520);
}

void TfrmYhckqk::OpenDataSet() {
    // The provider's own query, whatever another window opened the dataset with.
    MainDataSet->CommandText.clear();
    TfrmComJbzl::OpenDataSet();
}

void TfrmYhckqk::LoadEditForm(const QString& editKind) {
    // A new dialog is made each time, before the base call, so that call finds EditForm set.
    EditForm = new TfrmYhckqkEdit(this);
    TfrmComJbzl::LoadEditForm(editKind);
}

TfrmYhckqkEdit::TfrmYhckqkEdit(QWidget* parent)
    : TfrmComEdit(&TData::Instance().Source(QStringLiteral("sYhckqk")), QStringLiteral("RQ"), parent) {
    setObjectName(QStringLiteral("frmYhckqkEdit"));
    setWindowTitle(QStringLiteral("银行存款/取款"));
    Label1->setText(QStringLiteral("日期"));
    cbJSR = AddDBComboBox(QStringLiteral("经办人"), QStringLiteral("cbJSR"), QStringLiteral("JSR"));
    cbJSR->setEditable(true);
    // The clerk field is found again at each use, because fields are created anew whenever the
    // dataset opens.
    ReplaceEmployeeCodeOnLeave(cbJSR, [this] { return EditDataSet().FindField(QStringLiteral("JSR")); });
    cbZCZH = AddDBComboBox(QStringLiteral("转出帐户"), QStringLiteral("cbZCZH"), QStringLiteral("ZCZHID"),
                           ComboValue::ItemData);
    cbZRZH = AddDBComboBox(QStringLiteral("转入帐户"), QStringLiteral("cbZRZH"), QStringLiteral("ZRZHID"),
                           ComboValue::ItemData);
    // The captions marked here are the date and the two accounts, the same fields FormShow lists
    // in RequiredFields.
    for (QWidget* required : QList<QWidget*>{Label1, CaptionOf(cbZCZH), CaptionOf(cbZRZH)})
        MarkRequired(required);
    AddDBEdit(QStringLiteral("票号"), QStringLiteral("edPH"), QStringLiteral("PH"));
    AddDBEdit(QStringLiteral("金额"), QStringLiteral("edJE"), QStringLiteral("JE"));
    AddDBEdit(QStringLiteral("备注"), QStringLiteral("edBZ"), QStringLiteral("BZ"));
}

void TfrmYhckqkEdit::FormShow() {
    RequiredFields = QStringLiteral("RQ; ZCZHID; ZRZHID");
    AssignID = true;
    cbJSR->clear();
    cbJSR->addItems(EmployeeNames());
    // The lists are filled after binding. A bound combo box shows its field again whenever its
    // items change, so the record's accounts stay selected.
    FillIdCombo(cbZCZH, QStringLiteral("Zh"));
    FillIdCombo(cbZRZH, QStringLiteral("Zh"));
    TfrmComEdit::FormShow();
}

void TfrmYhckqkEdit::sDataChange(DataSource& source, Field* field) {
    TfrmComEdit::sDataChange(source, field);
    ClientDataSet& ds = EditDataSet();
    // Only a change to one named field while a record is edited or inserted; browsing, or a change
    // with no field, does nothing.
    if (!field || (ds.State() != DataSetState::Edit && ds.State() != DataSetState::Insert))
        return;
    const QString name = field->FieldName().toUpper();
    // A null ID is skipped, so the name shown for it stays as it was.
    if (name == QStringLiteral("ZCZHID") && !field->IsNull())
        ShowNameOf(ds, QStringLiteral("ZCZHID"), QStringLiteral("aZCZHMC"), QStringLiteral("ZH"));
    else if (name == QStringLiteral("ZRZHID") && !field->IsNull())
        ShowNameOf(ds, QStringLiteral("ZRZHID"), QStringLiteral("aZRZHMC"), QStringLiteral("ZH"));
    else if (name == QStringLiteral("JSR") && !IsTypingInto(cbJSR))
        ReplaceEmployeeCode(field);
}

void TfrmYhckqkEdit::dsBeforePost(ClientDataSet& ds) {
    // Done before the base checks, so a clerk code posted without leaving its box is handled too.
    ReplaceEmployeeCode(ds.FindField(QStringLiteral("JSR")));
    TfrmComEdit::dsBeforePost(ds);
    // The IDs are compared as integers: with 3 out and 3 in, the post is refused, focus goes back
    // to the out-account and EAbort stops the post.
    if (ds[QStringLiteral("ZCZHID")].toLongLong() == ds[QStringLiteral("ZRZHID")].toLongLong()) {
        AppMessages().warning(QStringLiteral("录入错误"), QStringLiteral("'转出帐户'与'转入帐户'不能相同, 请重新录入!"));
        cbZCZH->setFocus();
        throw EAbort();
    }
}

TfrmYhckqkCk::TfrmYhckqkCk(qint64 transferId, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmYhckqkCk"));
    setWindowTitle(QStringLiteral("银行存款/取款"));
    const QVariantMap card = TransferCard(transferId);
    // With no such transfer the map is empty and every row is blank. The amount is formatted only
    // from a found card, so that row too stays empty rather than showing 0.00.
    found_ = !card.isEmpty();
    const QList<std::pair<QString, QString>> rows = {
        {QStringLiteral("日    期："), card.value(QStringLiteral("RQ")).toDate().toString(kDateFormat)},
        {QStringLiteral("经 办 人："), card.value(QStringLiteral("JSR")).toString()},
        {QStringLiteral("转出帐户："), card.value(QStringLiteral("AZCZHMC")).toString()},
        {QStringLiteral("转入帐户："), card.value(QStringLiteral("AZRZHMC")).toString()},
        {QStringLiteral("票    号："), card.value(QStringLiteral("PH")).toString()},
        {QStringLiteral("金    额："), card.isEmpty() ? QString() : FormatFloat(QStringLiteral("#,0.00"),
                                                                    card.value(QStringLiteral("JE")).toDouble())},
        {QStringLiteral("备    注："), card.value(QStringLiteral("BZ")).toString()},
    };
    // Value(index) follows this row order, so Value(5) is the amount, shown as, for example,
    // 12,345.60.
    values_ = BuildCard(this, rows);
}

} // namespace sylvar::client
