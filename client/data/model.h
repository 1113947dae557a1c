#pragma once
// The item model of grids over a data source: it shows the fetched rows of the
// dataset, asks for the next packet as the grid scrolls towards the end, and
// writes edits into the dataset. The edit-control bindings are in
// client/forms/bindings.h.

#include "client/data/dataset.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace sylvar::client {

// The fetched rows of a data source's dataset as the rows of a table model:
// it follows the dataset's resets, inserted rows and removed rows, and asks
// for the next packet as a view scrolls towards the end. Derived models give
// the columns.
class DataSourceRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    DataSource* Source() const { return source_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

protected:
    DataSourceRowsModel(DataSource* source, QObject* parent);
    ClientDataSet* dataSet() const { return source_ ? source_->DataSet() : nullptr; }
    // Inside a reset of the dataset, before its rows are counted anew.
    virtual void sourceReset() {}
    // Counts the dataset's rows anew (inside a reset of this model).
    void recount();
    int rows() const { return rows_; }
    // The row being removed, which a view may still paint: it shows nothing.
    bool isRemoving(int row) const { return row == removing_; }

private:
    QPointer<DataSource> source_;
    int rows_ = 0;
    int removing_ = -1;
};

class DataSetModel : public DataSourceRowsModel {
    Q_OBJECT
public:
    explicit DataSetModel(DataSource* source, QObject* parent = nullptr);

    // The field shown in a column (visible fields in field order), or nullptr.
    Field* FieldOfColumn(int column) const;
    int ColumnOfField(const QString& name) const;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void sourceReset() override { rebuildColumns(); }
    void rebuildColumns();

    QList<int> columns_; // field index per column
};

} // namespace sylvar::client
