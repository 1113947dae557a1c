#pragma once
// Grids and edit controls over a data source. The item model shows the fetched
// rows of the dataset, asks for the next packet as the grid scrolls towards
// the end, and writes edits into the dataset; the bindings keep an edit
// control and a field of the current row in step, so windows never copy
// values by hand.

#include "client/data/dataset.h"

#include <QAbstractTableModel>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

namespace sylvar::client {

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(DataSource* source, QObject* parent = nullptr);

    DataSource* Source() const { return source_; }
    // The field shown in a column (visible fields in field order), or nullptr.
    Field* FieldOfColumn(int column) const;
    int ColumnOfField(const QString& name) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    void rebuildColumns();
    ClientDataSet* dataSet() const { return source_ ? source_->DataSet() : nullptr; }

    QPointer<DataSource> source_;
    QList<int> columns_; // field index per column
    int rows_ = 0;
    int removing_ = -1;
};

// Binds a control to a field of the source's current row. The binding is a
// child of the control and ends with it. The control shows the field again
// whenever the row, the dataset's state or (for a combo box) its items
// change, and showing never writes. Typing or choosing in a control puts the
// dataset into edit state and stores the value in the field.
void BindLineEdit(QLineEdit* edit, DataSource* source, const QString& fieldName);
void BindCheckBox(QCheckBox* box, DataSource* source, const QString& fieldName);
void BindDateEdit(QDateEdit* edit, DataSource* source, const QString& fieldName);

enum class ComboValue {
    Text,     // the field holds the chosen text
    Position, // the field holds the chosen position + 1 (coded lists such as 1 cash, 2 credit)
    ItemData, // the field holds the chosen item's data (an ID behind a shown name)
};
void BindComboBox(QComboBox* box, DataSource* source, const QString& fieldName, ComboValue mode = ComboValue::Text);

} // namespace sylvar::client
