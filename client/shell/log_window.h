#pragma once
// The operation log (操作日志): AppLog newest first, in a list window whose
// 删除 clears every row up to a chosen date instead of the current row.

#include "client/basic/comjbzl.h"

class QDateEdit;
class QFrame;
class QPushButton;

namespace sylvar::client {

class TfrmLog : public TfrmComJbzl {
    Q_OBJECT
public:
    explicit TfrmLog(QWidget* parent = nullptr);

    void OpenDataSet() override;
    void aDelExecute() override;

    QFrame* pnlDel;
    QDateEdit* dtpRqa;
    QPushButton* btnDelOk;
    QPushButton* btnDelCalcel;

private:
    void deleteUpTo();
};

void RegisterLogWindow();

} // namespace sylvar::client
