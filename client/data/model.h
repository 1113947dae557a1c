#pragma once
// The item model of grids over a data source: it shows the fetched rows of the
// dataset, asks for the next packet as the grid scrolls towards the end, and
// writes edits into the dataset. The edit-control bindings are in
// client/forms/bindings.h.

#include "client/data/dataset.h"

#include <QAbstractTableModel>
#include <QPointer>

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

} // namespace sylvar::client
