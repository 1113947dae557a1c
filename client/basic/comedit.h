#pragma once
// TfrmComEdit, the modal dialog that adds or changes one row of a list's
// client dataset through data-aware controls and sends the change to the
// server on 确定; and TfrmComForm, the keyboard rules of the small parameter
// dialogs.
//
// A derived dialog adds its controls with AddDBEdit/AddDBCheckBox/
// AddDBComboBox/AddDBRadioGroup (or BindDataControl for its own), and in
// FormShow sets RequiredFields and AssignID and opens the datasets its lookups
// need before running the base. The form rules (required fields, rounding,
// default dates, F4) are the dialog's FormRules (client/forms/formrules.h);
// Enter moves on as in every form (client/forms/enterkeys.h). It may react in sDataChange (a field changed) and
// MyAfterApplyUpdates (the server accepted the dialog's changes). The caller
// sets EditKind: "A" append, "I" insert at the current row, "M" modify.

#include "client/data/dataset.h"
#include "client/forms/abort.h"
#include "client/forms/bindings.h"
#include "client/forms/fieldchoices.h"
#include "client/forms/formrules.h"
#include "client/forms/waitcursor.h"

#include <QDialog>
#include <QVariantList>

#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace sylvar::client {

class TfrmComEdit : public QDialog {
    Q_OBJECT
public:
    // source: the data source of the dialog's controls (DBEdit1's);
    // firstField: the field of DBEdit1, normally the code BH.
    TfrmComEdit(DataSource* source, const QString& firstField, QWidget* parent = nullptr);
    ~TfrmComEdit() override;

    QLabel* Label1;
    QLineEdit* DBEdit1;
    QPushButton* btnInsert;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QWidget* DBNavigator1;
    QToolButton* nbFirst;
    QToolButton* nbPrior;
    QToolButton* nbNext;
    QToolButton* nbLast;

    QString EditKind = QStringLiteral("M");
    QString RequiredFields; // ";"-separated; upper case with a final ";" once shown
    bool AssignID = false;

    DataSource* EditSource() const { return source_; }
    ClientDataSet& EditDataSet() const;
    // The value a field had when the insert or edit began.
    QVariant OldValue(const QString& fieldName) const;
    QVariantList OldValues;

    // ---- Building the dialog: a label and a control per row of FieldsLayout.
    QLineEdit* AddDBEdit(const QString& label, const QString& objectName, const QString& fieldName);
    QCheckBox* AddDBCheckBox(const QString& text, const QString& objectName, const QString& fieldName);
    QComboBox* AddDBComboBox(const QString& label, const QString& objectName, const QString& fieldName,
                             ComboValue mode = ComboValue::Text);
    // A radio group over the field, registered but not placed: the dialog
    // lays it out with its own caption.
    FieldRadioGroup* AddDBRadioGroup(const QString& fieldName, const QStringList& captions, const QVariantList& values,
                                     int columns);
    // Registers a control already bound to a field of the dialog's dataset, in
    // creation order (the order in which required fields are checked).
    void BindDataControl(QWidget* control, const QString& fieldName);
    // What F4 / Alt+Down (and a double click) do in an edit box: a lookup.
    void SetLookup(QLineEdit* edit, std::function<void()> lookup);
    QGridLayout* FieldsLayout;
    FormRules* Rules() const { return rules_; }

    // ---- Reactions, in the order of the base's slots.
    virtual void FormShow();
    virtual void btnInsertClick();
    virtual void btnOkClick();
    virtual void btnCancelClick();
    virtual void FormClose();
    virtual void dsOnNewRecord(ClientDataSet& dataSet);
    virtual void dsAfterInsert(ClientDataSet& dataSet);
    virtual void dsBeforeEdit(ClientDataSet& dataSet);
    virtual void dsBeforePost(ClientDataSet& dataSet);
    virtual void dsAfterPost(ClientDataSet& dataSet);
    virtual void dsBeforeScroll(ClientDataSet& dataSet);
    virtual void dsAfterScroll(ClientDataSet& dataSet);
    virtual void dsAfterApplyUpdates(ClientDataSet& dataSet);
    virtual void sDataChange(DataSource& source, Field* field);
    // Before the navigator moves ("first", "prior", "next", "last"): false
    // keeps the user on the row.
    virtual bool DBNavigator1BeforeAction(const QString& button);
    virtual void MyAfterApplyUpdates();

    // Moves in modify mode as the navigator would, asking to save first.
    void Navigate(const QString& button);

    // The values the server keeps for the row with the ID, in the order of the
    // fields they go to; empty without the row (AccountBalance, PartnerBalance).
    using ServerKeptReader = std::function<QVariantList(const QVariant& id)>;
    // After a save: re-reads values the server keeps (balances) for the
    // current row; when any differs, the row takes them and goes to the
    // server again with ITMP raised by one, so the list shows them at once.
    bool ReSaveServerKept(const ServerKeptReader& reread, const QStringList& fields);

    // Esc, 取消 and the close box: the cancel sequence, then the dialog closes.
    void reject() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool saveChanges(); // post and send; false when a check or the server stopped it
    void startRow();
    void buttonsLastInTabOrder();
    void copyOldValues();
    void installEvents();
    void restoreEvents();

    DataSource* source_;
    FormRules* rules_;
    QString designCaption_;
    SavedDataSetEvents saved_;
    std::function<void(DataSource&, Field*)> savedDataChange_;
    bool eventsInstalled_ = false;
    bool shown_ = false;
};

} // namespace sylvar::client

namespace sylvar::client::basic {

// Parameter dialogs: Enter moves on as in every form, Esc closes, F4 or Alt+Down in an edit box acts as a double click
// on it (derived dialogs open their lookups from EditDoubleClick).
class TfrmComForm : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    virtual void EditDoubleClick(QLineEdit* edit);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace sylvar::client::basic
