/*
 * Implements the expense and other-income document windows and their lists as one pair of classes
 * driven by a CashDesc. Both descriptors are function-local statics, so the references kept in
 * desc_ stay valid for the life of the program. The document window builds its header boxes and
 * line columns from the descriptor and points its lines query at the current header ID. It turns a
 * code typed into aBH into that category's ID and name, or opens the category picker when the code
 * does not match. The list window shows saved headers above their lines and creates document
 * windows with the same descriptor.
 */
#include "client/documents/cash.h"

#include "client/basic/masterdata/lookups.h"
#include "client/data/app_state.h"
#include "client/data/cash_documents.h"
#include "client/data/common.h"
#include "client/data/document_lists.h"
#include "client/tools/dbgrid.h"
#include "client/data/datamodule.h"
#include "client/forms/editgrid.h"
#include "client/forms/fieldchoices.h"
#include "common/values.h"
#include "store/documents.h"

#include <QComboBox>
#include <QLineEdit>

namespace sylvar::client {

// Fields follow the order of CashDesc; the income flag is false here, so this kind picks from
// expense categories.
const CashDesc& ExpenseDesc() {
    static const CashDesc desc{"frmFykz", "费用开支", "Fykzzb",    "Fykz",        "FYKZ", "KZ", "付款方式:", "付款来源:",
                               false,     "frmFykzzb", "费用开支总表"};
    return desc;
}

const CashDesc& IncomeDesc() {
    static const CashDesc desc{"frmQtsr", "其它收入", "Qtsrzb",    "Qtsr",        "QTSR", "SR", "收款方式:", "收款去向:",
                               true,      "frmQtsrzb", "其它收入总表"};
    return desc;
}

// sources.Or is evaluated twice with the same descriptor names: once for the header source and
// once for the lines source.
TfrmCashDoc::TfrmCashDoc(const CashDesc& desc, QWidget* parent, DocumentSources sources)
    : TfrmComDj(sources.Or(QString::fromLatin1(desc.header), QString::fromLatin1(desc.lines)).header,
                sources.Or(QString::fromLatin1(desc.header), QString::fromLatin1(desc.lines)).lines, parent),
      desc_(desc) {
    setObjectName(QString::fromLatin1(desc.name));
    setWindowTitle(QString::fromUtf8(desc.caption));
    // The document kind is looked up by the line table name plus "ZB", so FYKZ gives FYKZZB. The
    // dereference requires that kind to exist.
    BuildHeader(*store::findDocumentKind(QString::fromLatin1(desc.lineTable) + QStringLiteral("ZB")),
                {{"经办人:", "JSR", BoxKind::Employee},
                 {desc.methodCaption, "SFKFSID", BoxKind::Method},
                 {desc.accountCaption, "ZHID", BoxKind::Account},
                 {"票  号:", "PH"}});
    // The combos are found by the field names just passed to BuildHeader, so these lookups must
    // come after that call.
    cbJSR = Combo(QStringLiteral("JSR"));
    cbSFKFS = Combo(QStringLiteral("SFKFSID"));
    cbZH = Combo(QStringLiteral("ZHID"));
    AddTotal(QStringLiteral("总金额:"), QStringLiteral("edJE"), QStringLiteral("JE"));

    // The code column is editable, and its picker opens the category window with the cell's text.
    // The name beside it is read-only and is filled from the matched or chosen category.
    DBGrid1->AddColumn(EditGridColumn{.FieldName = QStringLiteral("aBH"),
                                      .Title = QStringLiteral("编号"),
                                      .Width = 80,
                                      .Picker = [this](const EditGridPick& pick) { PickCategory(pick.Text); }});
    DBGrid1->AddColumn(EditGridColumn{.FieldName = QStringLiteral("aMC"), .Title = QStringLiteral("类别名称"),
                                      .Width = 140, .ReadOnly = true, .Picker = {}});
    DBGrid1->AddColumn(QStringLiteral("ZY"), 240);
    DBGrid1->AddColumn(QStringLiteral("JE"), 110);

    // Each pair in ZbToMxFields carries a header field into a line field: ID into ZBID, RQ into
    // RQ. ABH is both required and the help field on the lines, and HH holds the line number.
    ZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ");
    ZbMustFields = QStringLiteral("DJBH; RQ; ABH; SFKFSID; ZHID");
    MxMustFields = QStringLiteral("ABH");
    MxHelpFields = QStringLiteral("ABH");
    MxLineNoField = QStringLiteral("HH");
}

void TfrmCashDoc::IniRecord() {
    ClientDataSet& zb = ZbDataSet();
    // With no open or non-empty header, ID 0 is used, so a lines query is still built for a new
    // document.
    const qint64 id = zb.Active() && !zb.IsEmpty() ? zb[QStringLiteral("ID")].toLongLong() : 0;
    MxDataSet().CommandText = CashLinesQuery(QString::fromLatin1(desc_.lineTable), id);
    // The command text is set before the base initialisation runs, so that initialisation uses
    // this lines query.
    TfrmComDj::IniRecord();
}

void TfrmCashDoc::sMxDataChange(Field* field) {
    TfrmComDj::sMxDataChange(field);
    ClientDataSet& mx = MxDataSet();
    // The base handler always runs first. Matching then happens only for a real field while the
    // lines are in Edit or Insert.
    if (!field || (mx.State() != DataSetState::Edit && mx.State() != DataSetState::Insert))
        return;
    // Only a non-empty aBH triggers matching, with the name compared without case. Clearing the
    // code leaves the ID and name as they were.
    if (field->FieldName().compare(QStringLiteral("aBH"), Qt::CaseInsensitive) != 0 || field->AsString().isEmpty())
        return;
    // A typed code of the document's kind of category; any other opens the picker.
    if (const std::optional<Category> c = CategoryByCode(field->AsString(), desc_.income)) {
        // Each field is written only when it differs, so a line that already matches is not
        // modified again.
        if (mx[QStringLiteral("SRZCLBID")].toLongLong() != c->id)
            mx.FieldByName(QStringLiteral("SRZCLBID")).SetValue(c->id);
        if (mx[QStringLiteral("aMC")].toString() != c->name)
            mx.FieldByName(QStringLiteral("aMC")).SetValue(c->name);
    } else {
        const QString typed = field->AsString();
        // The picker opens through a queued call, after this change notification has returned. The
        // typed text is copied into the lambda first.
        QMetaObject::invokeMethod(this, [this, typed] { PickCategory(typed); }, Qt::QueuedConnection);
    }
}

void TfrmCashDoc::TotalField(QChar kind, Field* field) {
    // Each line contributes its JE alone; the other two amounts passed to the lambda are ignored.
    KeepTotal(kind, field, {QStringLiteral("JE")}, [](double je, double, double) { return je; });
}

bool TfrmCashDoc::PickCategory(const QString& typed) {
    ClientDataSet& mx = MxDataSet();
    // In view mode or on read-only lines nothing opens, and false is returned just as if nothing
    // had been chosen.
    if (IsViewMode() || mx.ReadOnly)
        return false;
    masterdata::TfrmSrzclbHelp help(this);
    help.setWindowTitle(desc_.income ? QStringLiteral("选择收支类别 - 收入类") : QStringLiteral("选择收支类别 - 支出类"));
    help.TargetDataSet = &mx;
    // The two lists pair by position: the picked BH, MC and ID go into aBH, aMC and SRZCLBID.
    help.TargetFields = QStringLiteral("aBH;aMC;SRZCLBID");
    help.SourceFields = QStringLiteral("BH;MC;ID");
    // Edit1 starts with the text the user typed, so the picker opens already narrowed to it.
    help.Edit1->setText(typed);
    return help.exec() == QDialog::Accepted;
}

// ---- The lists ------------------------------------------------------------------------

TfrmCashList::TfrmCashList(const CashDesc& desc, QWidget* parent) : TfrmComDczb(parent), desc_(desc) {
    setObjectName(QString::fromLatin1(desc.listName));
    SetCaption(QString::fromUtf8(desc.listCaption));
    // The header grid uses the data module source named "s" plus the header dataset name, for
    // example sFykzzb.
    DBGrid1->SetDataSource(&TData::Instance().Source(QStringLiteral("s") + QString::fromLatin1(desc.header)));
    // The method and account are captioned as the document captions them.
    QString method = QString::fromUtf8(desc.methodCaption);
    QString account = QString::fromUtf8(desc.accountCaption);
    // chop(1) drops the trailing colon, so 付款方式: becomes 付款方式. The UTF-8 arrays are named locals
    // so the pointers handed to Columns stay valid for the call.
    method.chop(1);
    account.chop(1);
    const QByteArray methodText = method.toUtf8();
    const QByteArray accountText = account.toUtf8();
    Columns({{"DJBH", 100},
             {"RQ", 80},
             {"JSR", 70},
             {"aSFKFSMC", 80, methodText.constData()},
             {"aZHMC", 100, accountText.constData()},
             {"PH", 90},
             {"JE", 90},
             {"BZ", 160}});
    DBGrid2->SetDataSource(&TData::Instance().Source(QStringLiteral("s") + QString::fromLatin1(desc.lines)));
    DBGrid2->DeclareColumns({{"HH", 40, "行号"}, {"aBH", 60, "编号"}, {"aMC", 100, "类别名称"}, {"ZY", 200}, {"JE", 90}});
    resize(1000, 620);
}

QString TfrmCashList::MasterQuery() const {
    // The list query receives the header name upper-cased, for example FYKZZB.
    return CashListQuery(QString::fromLatin1(desc_.header).toUpper());
}

QString TfrmCashList::DetailQuery(qint64 headerId) const {
    // The lines under a selected header come from the same query the document window uses, so both
    // show the same rows.
    return CashLinesQuery(QString::fromLatin1(desc_.lineTable), headerId);
}

TfrmComDj* TfrmCashList::CreateDocument() {
    // The list is passed as parent; OpenDocument takes ownership and destroys the window after it
    // closes.
    return new TfrmCashDoc(desc_, this);
}

} // namespace sylvar::client
