#pragma once
// The small code lists of the master data (accounts, payment methods, income
// and expense classes, warehouses, price kinds, departments, employee
// categories, other stock-change types, goods categories and accounting
// methods). They behave alike and differ only in what CodeLists() says of
// each: columns, dialog fields, required fields, reference checks and a few
// particulars, so one list window and one dialog serve them all.

#include "client/basic/comedit.h"
#include "client/basic/comjbzl.h"
#include "client/basic/masterdata/mdcommon.h"
#include "client/tools/dbgrid.h"

#include <QList>
#include <QVariantList>

#include <functional>

namespace sylvar::client::masterdata {

struct CodeField {
    enum Kind {
        Edit,   // a line edit
        Radio,  // a radio group over captions/values
        IdList, // a drop-down of the names of `lookup`'s rows, storing the ID
        Coded,  // a drop-down of captions storing position + 1
    };
    Kind kind = Edit;
    const char* label = "";
    const char* field = "";
    QStringList captions = {};
    QVariantList values = {};
    int columns = 2;
    const char* lookup = "";     // IdList: the dataset of the names, its table and the name field it fills
    const char* lookupTable = "";
    const char* nameField = "";
};

struct CodeListDesc {
    const char* name;       // the component name, frmZh
    const char* caption;    // 帐户资料
    const char* dataSet;    // Zh
    const char* editName;   // frmZhEdit
    const char* editCaption;
    QList<ColumnDecl> columns;
    QList<CodeField> fields; // the first is DBEdit1's
    QString required;
    QStringList unique;      // fields no two rows may share
    // Tables and conditions checked before a delete (may read the row).
    std::function<References(ClientDataSet&)> references;
    QString sequence;        // a new row is numbered after the largest of this field
    bool fitGrid = false;
    // Asked before the normal delete; false stops it.
    std::function<bool(ClientDataSet&)> confirmDelete;
    // Balances the server derives: re-read after a save (ReSaveServerKept).
    TfrmComEdit::ServerKeptReader serverKeptValues;
    QStringList serverKept;
    bool bankAccount = false; // 开户银行/银行帐号 only for 银行存款类
};

// Every code list, by component name.
const QList<CodeListDesc>& CodeLists();
const CodeListDesc* FindCodeList(const QString& name);

class TfrmCodeList : public TfrmComJbzl {
    Q_OBJECT
public:
    explicit TfrmCodeList(const CodeListDesc& desc, QWidget* parent = nullptr);

    const CodeListDesc& Desc() const { return desc_; }
    void OpenDataSet() override;
    void LoadEditForm(const QString& editKind) override;
    void aDelExecute() override;

private:
    const CodeListDesc& desc_;
};

class TfrmCodeEdit : public TfrmComEdit {
    Q_OBJECT
public:
    // source: the dataset it edits, the list's unless a lookup gives its own copy.
    explicit TfrmCodeEdit(const CodeListDesc& desc, QWidget* parent = nullptr, DataSource* source = nullptr);

    QWidget* Control(const QString& field) const; // the control of a dialog field
    FieldRadioGroup* Radio(const QString& field) const;

    void FormShow() override;
    void dsOnNewRecord(ClientDataSet& dataSet) override;
    void dsBeforePost(ClientDataSet& dataSet) override;
    void sDataChange(DataSource& source, Field* field) override;
    void MyAfterApplyUpdates() override;

private:
    void enableBankBoxes();

    const CodeListDesc& desc_;
    QHash<QString, QWidget*> controls_;
};

} // namespace sylvar::client::masterdata
