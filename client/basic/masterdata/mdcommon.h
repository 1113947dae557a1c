#pragma once
// Pieces the master-data windows share: the 查看方式 status choice of the
// lists, radio groups over a field, drop-down lists of another table's names,
// the duplicate-code check, the reference lists of the document tables and
// the pinyin code hint beside a code box.

#include "client/basic/comedit.h"
#include "client/basic/comjbzl.h"
#include "client/data/master_lists.h"

#include <QButtonGroup>
#include <QLabel>
#include <QVariantList>

#include <functional>

class QComboBox;
class QRadioButton;

namespace sylvar::client::masterdata {

// "查看方式：" with three choices side by side in a list's top panel: in use
// (the default), not in use, all. Choosing one reopens the list and focuses
// the grid; the window's OpenDataSet reads Status() for its list query
// (master_lists.h).
class StatusChoice : public QObject {
    Q_OBJECT
public:
    StatusChoice(TfrmComJbzl* window, const QStringList& captions);

    RecordStatus Status() const;
    int Selected() const;
    void Select(int index); // as the user's click
    QButtonGroup* Group() const { return group_; }

private:
    QButtonGroup* group_;
};

// A radio group that stores one of a few values in a field of the dialog's
// data source; a new row takes the first choice.
class FieldRadioGroup : public QWidget {
    Q_OBJECT
public:
    FieldRadioGroup(TfrmComEdit* dialog, const QString& fieldName, const QStringList& captions,
                    const QVariantList& values, int columns);
    QRadioButton* Button(int index) const;
    int Selected() const;
    void Select(int index); // as the user's click: the row goes into edit
    // The dataset's row changed: show its value.
    void Show();
    void StartNewRow(); // the first choice for a new row, without a click
    const QString& FieldName() const { return fieldName_; }

private:
    TfrmComEdit* dialog_;
    QString fieldName_;
    QVariantList values_;
    QButtonGroup* group_;
};

// Fills a combo box with the ID and name of every row of a client dataset
// (opened when closed), for a binding in ComboValue::ItemData mode.
void FillIdCombo(QComboBox* box, const QString& dataSetName, const QString& nameField = QStringLiteral("MC"));

// The Delete key in the combo box clears the ID field to 0 (no choice).
void ClearIdOnDelete(QComboBox* box, DataSource* source, const QString& fieldName);

// Sets a name field (aZHMC) from the row of a table whose ID the field holds,
// or empties it for 0 and null.
void ShowNameOf(ClientDataSet& ds, const QString& idField, const QString& nameField, const QString& table);

// Whether another row of the table already holds the value of one of the
// fields; when so, "已有重复资料!" is shown, the control of the field takes the
// focus and EAbort stops the post.
void RejectDuplicates(TfrmComEdit& dialog, const QString& table, const QStringList& fields);

// The document tables (headers and lines) that have any of the columns, in
// catalogue order.
QStringList DocumentTablesWith(const QStringList& columns);
// Reference lists for TfrmComJbzl: every document table naming the row by
// one of the columns; extra tables and conditions go first.
struct References {
    QString tables;
    QString conditions;
};
References DocumentReferences(const QStringList& columns, const QStringList& extraTables = {},
                              const QStringList& extraConditions = {});

// The grey hint beside a code box: the pinyin initials of the name being
// typed, which the user may take as the code.
class CodeHint : public QLabel {
    Q_OBJECT
public:
    CodeHint(TfrmComEdit* dialog, const QString& nameField, const QString& sample);
    void Update();

private:
    TfrmComEdit* dialog_;
    QString nameField_;
    QString sample_;
};

// A red caption marks a required field.
void MarkRequired(QWidget* caption);
// The caption label of a control placed by AddDBEdit and its kin.
QLabel* CaptionOf(QWidget* control);
// A red "注：红色为必填" note under the fields.
QLabel* AddRequiredNote(TfrmComEdit* dialog, const QString& text = QStringLiteral("注：红色为必填"));

} // namespace sylvar::client::masterdata
