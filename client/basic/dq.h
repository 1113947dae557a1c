#pragma once
// Regions (地区, table DQ): the plain list TfrmDq and its dialog TfrmDqEdit.
// A region that any customer names cannot be deleted.

#include "client/basic/comedit.h"
#include "client/basic/comjbzl.h"

namespace sylvar::client {

class TfrmDq : public TfrmComJbzl {
    Q_OBJECT
public:
    explicit TfrmDq(QWidget* parent = nullptr);

    void OpenDataSet() override;
    void LoadEditForm(const QString& editKind) override;
    void aDelExecute() override;
};

class TfrmDqEdit : public TfrmComEdit {
    Q_OBJECT
public:
    explicit TfrmDqEdit(QWidget* parent = nullptr);

    void FormShow() override;
};

} // namespace sylvar::client
