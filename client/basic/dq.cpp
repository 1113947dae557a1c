/*
 * Region list and its edit dialog, both bound to the shared sDq source. The list shows the MC
 * column, builds a TfrmDqEdit whenever an edit is asked for, and names the KH table with its DQID
 * condition as the references the base checks before a delete. The dialog requires MC and has the
 * base assign a new row's ID.
 */
#include "client/basic/dq.h"

#include "client/data/datamodule.h"
#include "client/tools/dbgrid.h"

#include <QLabel>
#include <QLineEdit>

namespace sylvar::client {

TfrmDq::TfrmDq(QWidget* parent) : TfrmComJbzl(parent) {
    setObjectName(QStringLiteral("frmDq"));
    SearchAllFields = true;
    SetCaption(QStringLiteral("地区资料"));
    DBGrid1->SetDataSource(&TData::Instance().Source(QStringLiteral("sDq")));
    Columns({{"MC", 100}});
}

void TfrmDq::OpenDataSet() {
    // The provider's own query, also after another window reopened the dataset with its own.
    MainDataSet->CommandText.clear();
    TfrmComJbzl::OpenDataSet();
}

void TfrmDq::LoadEditForm(const QString& editKind) {
    // A fresh dialog is set as EditForm on each request, before the base loads it.
    EditForm = new TfrmDqEdit(this);
    TfrmComJbzl::LoadEditForm(editKind);
}

void TfrmDq::aDelExecute() {
    ReferenceTables = QStringLiteral("KH");
    ReferenceConditions = QStringLiteral("DQID = [ID]");
    TfrmComJbzl::aDelExecute();
}

TfrmDqEdit::TfrmDqEdit(QWidget* parent)
    : TfrmComEdit(&TData::Instance().Source(QStringLiteral("sDq")), QStringLiteral("MC"), parent) {
    setObjectName(QStringLiteral("frmDqEdit"));
    setWindowTitle(QStringLiteral("地区"));
    Label1->setText(QStringLiteral("名称"));
}

void TfrmDqEdit::FormShow() {
    // Set on each show, before the base FormShow runs.
    RequiredFields = QStringLiteral("MC");
    AssignID = true;
    TfrmComEdit::FormShow();
}

} // namespace sylvar::client
