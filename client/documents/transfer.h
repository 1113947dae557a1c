#pragma once
// Transfers between the business's own accounts (银行存款/取款): one record
// each, kept in a list with a record dialog, and the read-only card the
// document dispatcher opens for one transfer.

#include "client/basic/comedit.h"
#include "client/basic/comjbzl.h"

#include <QDialog>

class QComboBox;
class QLabel;

namespace sylvar::client {

class TfrmYhckqk : public TfrmComJbzl {
    Q_OBJECT
public:
    explicit TfrmYhckqk(QWidget* parent = nullptr);

    void OpenDataSet() override;
    void LoadEditForm(const QString& editKind) override;
};

class TfrmYhckqkEdit : public TfrmComEdit {
    Q_OBJECT
public:
    explicit TfrmYhckqkEdit(QWidget* parent = nullptr);

    QComboBox* cbJSR;
    QComboBox* cbZCZH; // 转出帐户
    QComboBox* cbZRZH; // 转入帐户

    void FormShow() override;
    void dsBeforePost(ClientDataSet& dataSet) override;
    void sDataChange(DataSource& source, Field* field) override;
};

// The card of one transfer: its date, clerk, accounts, cheque number, amount and note.
class TfrmYhckqkCk : public QDialog {
    Q_OBJECT
public:
    TfrmYhckqkCk(qint64 transferId, QWidget* parent = nullptr);
    QLabel* Value(int index) const { return values_.value(index); }
    // Whether there is a transfer of that ID: the card of none is blank.
    bool Found() const { return found_; }

private:
    QList<QLabel*> values_;
    bool found_ = false;
};

} // namespace sylvar::client
