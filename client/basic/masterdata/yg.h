#pragma once
// Employees (员工, YG): a list with a detail panel and the choice 在职 /
// 已离职 / 全部, and the dialog with the department and category lists.
// Employees without a department or category still show (left joins).

#include "client/basic/comedit.h"
#include "client/basic/comlbzl.h"
#include "client/basic/masterdata/mdcommon.h"

class QComboBox;

namespace sylvar::client::masterdata {

class TfrmYg : public TfrmComLbzl {
    Q_OBJECT
public:
    explicit TfrmYg(QWidget* parent = nullptr);

    StatusChoice* RadioGroup1;

    void OpenDataSet() override;
    void LoadEditForm(const QString& editKind) override;
};

class TfrmYgEdit : public TfrmComEdit {
    Q_OBJECT
public:
    explicit TfrmYgEdit(QWidget* parent = nullptr);

    QComboBox* cbBm;
    QComboBox* cbYglb;
    FieldRadioGroup* rgJSFF;

    void FormShow() override;
    void dsOnNewRecord(ClientDataSet& dataSet) override;
    void dsBeforePost(ClientDataSet& dataSet) override;
    void sDataChange(DataSource& source, Field* field) override;
};

} // namespace sylvar::client::masterdata
