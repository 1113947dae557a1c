#pragma once
// Choices over a field of a data source's current row: a radio group of a few
// coded values, and the drop-down of another table's names whose row ID the
// field holds.

#include "client/data/dataset.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QRadioButton;

namespace sylvar::client {

// A radio group that stores one of a few values in a field of the source's
// current row; a new row takes the first choice (StartNewRow).
class FieldRadioGroup : public QWidget {
    Q_OBJECT
public:
    FieldRadioGroup(DataSource* source, const QString& fieldName, const QStringList& captions,
                    const QVariantList& values, int columns, QWidget* parent = nullptr);
    QRadioButton* Button(int index) const;
    int Selected() const;
    void Select(int index); // as the user's click: the row goes into edit
    // The dataset's row changed: show its value.
    void Show();
    void StartNewRow(); // the first choice for a new row, without a click
    const QString& FieldName() const { return fieldName_; }

private:
    ClientDataSet* dataSet() const;

    QPointer<DataSource> source_;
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

} // namespace sylvar::client
