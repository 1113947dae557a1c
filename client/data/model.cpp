/*
 * Adapts a DataSource's dataset to a Qt table model. DataSourceRowsModel turns the source's reset,
 * insert and remove signals into the model's begin and end calls and keeps its own row count,
 * rows_. That count changes only inside those call pairs, never read live from the dataset.
 * DataSetModel maps columns to the dataset's visible fields and answers display, edit, header and
 * flag requests. Columns are rebuilt in the constructor and on each reset through the sourceReset
 * hook, which runs before recount.
 */
#include "client/data/model.h"

#include "client/data/format.h"


namespace sylvar::client {

DataSourceRowsModel::DataSourceRowsModel(DataSource* source, QObject* parent)
    : QAbstractTableModel(parent), source_(source) {
    // recount runs before the null check, so a model without a source reports zero rows.
    recount();
    if (!source)
        return; // an empty model: the view's source was let go
    connect(source, &DataSource::aboutToReset, this, [this] { beginResetModel(); });
    connect(source, &DataSource::reset, this, [this] {
        // Columns and row count are both rebuilt between beginResetModel and endResetModel, so
        // views never pair old columns with new rows.
        sourceReset();
        recount();
        endResetModel();
    });
    connect(source, &DataSource::aboutToInsertRows, this, [this](int first, int count) {
        // The range covers first through first+count-1; for example, 3 rows at 10 announce rows 10
        // to 12.
        beginInsertRows({}, first, first + count - 1);
        rows_ += count;
    });
    connect(source, &DataSource::rowsInserted, this, [this] { endInsertRows(); });
    connect(source, &DataSource::aboutToRemoveRow, this, [this](int index) {
        beginRemoveRows({}, index, index);
        // Until rowRemoved clears this mark, data() returns an empty value for the row.
        removing_ = index;
    });
    connect(source, &DataSource::rowRemoved, this, [this] {
        --rows_;
        removing_ = -1;
        endRemoveRows();
    });
}

void DataSourceRowsModel::recount() {
    ClientDataSet* ds = dataSet();
    // A missing or inactive dataset counts as no rows.
    rows_ = ds && ds->Active() ? ds->RecordCount() : 0;
}

int DataSourceRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

bool DataSourceRowsModel::canFetchMore(const QModelIndex& parent) const {
    ClientDataSet* ds = dataSet();
    // Only the invisible root can fetch more, since the table has no child rows.
    return !parent.isValid() && ds && ds->Active() && ds->HasMoreRows();
}

void DataSourceRowsModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent))
        dataSet()->FetchPacket();
}

DataSetModel::DataSetModel(DataSource* source, QObject* parent) : DataSourceRowsModel(source, parent) {
    rebuildColumns();
    if (!source)
        return;
    // A null field means the whole current row changed. A field that is not shown as a column is
    // ignored.
    connect(source, &DataSource::dataChanged, this, [this](Field* field) {
        ClientDataSet* ds = dataSet();
        if (!ds || rows() == 0 || columns_.isEmpty())
            return;
        // A field of the current row, or (moves, posts) the whole current row.
        const int row = ds->RecNo();
        // The dataset's current record may lie outside the rows this model has counted, so such
        // rows are skipped.
        if (row < 0 || row >= rows())
            return;
        const int column = field ? int(columns_.indexOf(field->Index())) : -1;
        if (field && column < 0)
            return;
        // For example, with 5 visible columns and a null field, row RecNo is reported for columns
        // 0 to 4.
        emit dataChanged(index(row, field ? column : 0), index(row, field ? column : int(columns_.size()) - 1));
    });
}

void DataSetModel::rebuildColumns() {
    columns_.clear();
    ClientDataSet* ds = dataSet();
    if (!ds || !ds->Active())
        return;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        // Only visible fields get columns; for example, if fields 0 and 2 are visible, column 0
        // shows field 0 and column 1 shows field 2.
        if (ds->FieldAt(i).Visible)
            columns_.append(i);
    }
}

Field* DataSetModel::FieldOfColumn(int column) const {
    ClientDataSet* ds = dataSet();
    // columns_ holds field indexes as of the last rebuild, so each one is checked against the
    // current FieldCount.
    if (!ds || column < 0 || column >= columns_.size() || columns_[column] >= ds->FieldCount())
        return nullptr;
    return &ds->FieldAt(columns_[column]);
}

int DataSetModel::ColumnOfField(const QString& name) const {
    for (int c = 0; c < columns_.size(); ++c) {
        // Field names match with letter case ignored; -1 means no visible field has the name.
        if (Field* f = FieldOfColumn(c); f && f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    ClientDataSet* ds = dataSet();
    Field* f = FieldOfColumn(index.column());
    // The row is checked against the dataset's RecordCount as well as the removal mark.
    if (!ds || !f || index.row() >= ds->RecordCount() || isRemoving(index.row()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return ds->DisplayTextAt(index.row(), f->Index());
    case Qt::EditRole:
        return ds->EditTextAt(index.row(), f->Index());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(f->Alignment());
    default:
        return {};
    }
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    ClientDataSet* ds = dataSet();
    Field* f = FieldOfColumn(index.column());
    // Only EditRole writes, and a read-only field refuses the edit.
    if (role != Qt::EditRole || !ds || !f || f->ReadOnly)
        return false;
    const QString name = f->FieldName();
    // The current record moves to the edited row before Edit, so the text lands in that row. The
    // edit is left open for the dataset to post.
    if (ds->RecNo() != index.row())
        ds->SetRecNo(index.row());
    ds->Edit();
    ds->FieldByName(name).SetText(value.toString());
    return true;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers fall back to QAbstractTableModel, which numbers the rows from 1.
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    Field* f = FieldOfColumn(section);
    if (!f)
        return {};
    if (role == Qt::DisplayRole)
        return f->DisplayLabel;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    ClientDataSet* ds = dataSet();
    Field* f = FieldOfColumn(index.column());
    // A cell is editable only when both the dataset and the field allow it.
    if (ds && f && !ds->ReadOnly && !f->ReadOnly)
        flags |= Qt::ItemIsEditable;
    return flags;
}

} // namespace sylvar::client
