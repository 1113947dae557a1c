/*
 * A read-only table view over a dataset model. Its column order, widths, visibility, titles and
 * alignments come from its own GridColumn list, matched to model columns by field name regardless
 * of case. TitleModel sits between the DataSetModel and the view to supply titles and alignments
 * from that list. Delegates colour rows and draw a single kind of grid line. ApplyColumns pushes
 * the list onto the header, and the header's resize signal writes user widths back into the list.
 * The current row follows the dataset's record number both ways, and moving_ and removing_ stop
 * each side from echoing the other.
 */
#include "client/tools/dbgrid.h"

#include "client/data/user_options.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include "client/data/model.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

namespace sylvar::client {

// Titles and alignments come from the grid's columns, not from the fields.
class TDBGrid::TitleModel : public QIdentityProxyModel {
public:
    // The proxy is owned by the grid. As an identity proxy it keeps the source's rows and columns
    // one to one, so proxy column numbers go straight to FieldOfColumn.
    TitleModel(TDBGrid* grid, DataSetModel* source) : QIdentityProxyModel(grid), grid_(grid), model_(source) {
        setSourceModel(source);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Only the horizontal title and title alignment come from the list. A model column with no
        // designed column falls through to the source's header.
        if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::TextAlignmentRole)) {
            if (const GridColumn* c = columnOf(section)) {
                if (role == Qt::DisplayRole)
                    return c->Title;
                return QVariant::fromValue(c->TitleAlignment);
            }
        }
        // The narrow row indicator carries no row numbers: they would not fit.
        if (orientation == Qt::Vertical && role == Qt::DisplayRole)
            return QString();
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::TextAlignmentRole) {
            // The column gives its cells' alignment through CellAlignment, passed the field shown
            // in that model column, which may be null.
            if (const GridColumn* c = columnOf(index.column()))
                return QVariant::fromValue(c->CellAlignment(model_->FieldOfColumn(index.column())));
        }
        return QIdentityProxyModel::data(index, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // The editable flag is cleared, so cells stay read-only even if edit triggers are changed.
        return QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable;
    }

private:
    // Maps a model column to its field, then to its place in the grid's list. It returns null
    // without a field or a designed column. The pointer points into columns_ and is valid only
    // until that list changes.
    const GridColumn* columnOf(int section) const {
        Field* f = model_->FieldOfColumn(section);
        const int i = f ? grid_->IndexOfColumn(f->FieldName()) : -1;
        return i < 0 ? nullptr : &grid_->Columns()[i];
    }

    TDBGrid* grid_;
    DataSetModel* model_;
};

namespace {

// Draws a row in the colour the window gives it: the colour on white, or
// white on the colour when the row is selected.
class RowColourDelegate : public QStyledItemDelegate {
public:
    explicit RowColourDelegate(TDBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // With no RowColour function, or an invalid colour for the row, the style's own colours
        // stay.
        if (!grid_->RowColour)
            return;
        const QColor colour = grid_->RowColour(index.row());
        if (!colour.isValid())
            return;
        // Text and Highlight share the colour. An unselected row shows coloured text, and a
        // selected row shows the colour behind white text.
        option->palette.setColor(QPalette::Text, colour);
        option->palette.setColor(QPalette::Highlight, colour);
        option->palette.setColor(QPalette::HighlightedText, Qt::white);
    }

private:
    TDBGrid* grid_;
};

// Draws only the grid lines a user keeps when one of the two kinds is off.
class GridLinesDelegate : public RowColourDelegate {
public:
    GridLinesDelegate(bool horizontal, bool vertical, TDBGrid* grid)
        : RowColourDelegate(grid), horizontal_(horizontal), vertical_(vertical) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Draws the cell first, then a line along its bottom and/or right edge in the palette's
        // Mid colour. save/restore keep the pen from reaching the next cell.
        RowColourDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        if (horizontal_)
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        if (vertical_)
            painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }

private:
    bool horizontal_;
    bool vertical_;
};

} // namespace

void TDBGrid::ApplyUserOptions(const UserOptions& options) {
    setFont(options.gridFont);
    QPalette p = palette();
    p.setColor(QPalette::Base, options.gridBackground);
    setPalette(p);
    // Both kinds on: the table draws its own grid. One kind: the delegate draws only that one, and
    // since it derives from RowColourDelegate, row colours still apply. Neither kind: no lines,
    // and the delegate is left as it is.
    const bool both = options.horizontalLines && options.verticalLines;
    setShowGrid(both);
    if (!both && (options.horizontalLines || options.verticalLines))
        setItemDelegate(new GridLinesDelegate(options.horizontalLines, options.verticalLines, this));
}

TDBGrid::TDBGrid(const QString& name, QWidget* parent) : QTableView(parent) {
    setObjectName(name);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new RowColourDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    setAlternatingRowColors(false);
    // Applied before the row height is set, so fontMetrics reflects the user's grid font. Rows are
    // the font height plus 6 px.
    ApplyUserOptions(CurrentUserOptions());
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // A 14 px row indicator. TitleModel blanks its numbers.
    verticalHeader()->setFixedWidth(14);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(8);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // Skips the resizes ApplyColumns makes itself, any before a model exists, and sizes of 0,
        // so a column the user hides keeps the width it had in the list.
        if (applying_ || !model_ || size <= 0)
            return;
        if (Field* f = model_->FieldOfColumn(logical)) {
            const int i = IndexOfColumn(f->FieldName());
            if (i >= 0)
                columns_[i].Width = size;
        }
    });
}

void TDBGrid::SetDataSource(DataSource* source) {
    source_ = source;
    // Each call builds a fresh model and proxy over the source.
    model_ = new DataSetModel(source, this);
    titles_ = new TitleModel(this, model_);
    setModel(titles_);
    connect(titles_, &QAbstractItemModel::modelReset, this, [this] {
        // A reset can change the model's columns, so the list is matched again before the current
        // row is placed.
        ApplyColumns();
        followDataSet();
    });
    connect(titles_, &QAbstractItemModel::rowsRemoved, this, [this] {
        // Ends the span begun in rowsAboutToBeRemoved, then aligns the view with the dataset's
        // record again.
        removing_ = false;
        followDataSet();
    });
    // A grid let go of its source (its window closing) follows nothing.
    if (source) {
        connect(source, &DataSource::dataChanged, this, [this](Field* field) {
            // Only a change signalled without a field re-places the current row. Changes to single
            // fields do not.
            if (!field)
                followDataSet();
        });
    }
    // Applies the layout at once for a dataset that is already open.
    ApplyColumns();
    followDataSet();
}

QString FieldCaption(const ClientDataSet& dataSet, const QString& fieldName) {
    if (dataSet.Active()) {
        if (const Field* f = dataSet.FindField(fieldName))
            return f->DisplayLabel;
    }
    // As the dataset labels its fields when it opens.
    for (const QString& table : dataSet.CatalogueTables) {
        // Tables that are not found, or that lack the column, are skipped.
        const store::Table* t = store::findTable(table);
        if (const store::Column* c = t ? t->column(fieldName) : nullptr)
            return c->caption.isEmpty() ? c->name : c->caption;
    }
    for (const FieldDefinition& d : dataSet.AddedFields) {
        // Added fields match regardless of case. One with an empty caption is passed over, which
        // leaves the field name.
        if (d.name.compare(fieldName, Qt::CaseInsensitive) == 0 && !d.caption.isEmpty())
            return d.caption;
    }
    return fieldName;
}

void TDBGrid::AddColumn(const QString& fieldName, const QString& title, int width, Qt::Alignment alignment) {
    GridColumn c;
    c.FieldName = fieldName;
    Field* f = DataSet() && DataSet()->Active() ? DataSet()->FindField(fieldName) : nullptr;
    c.Title = !title.isEmpty() ? title : DataSet() ? FieldCaption(*DataSet(), fieldName) : fieldName;
    // Without a width: display width × 8, or 10 × 8 = 80 while the dataset is closed. A field with
    // a display width of 12 gives 96.
    c.Width = width >= 0 ? width : (f ? f->DisplayWidth : 10) * 8;
    // An explicit alignment wins, then the open field's horizontal alignment, then left. Each is
    // vertically centred.
    c.Alignment = alignment ? alignment : f ? (f->Alignment() | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter);
    // Set only when neither an explicit alignment nor an open field was available, so the column
    // can follow its field once the data is open.
    c.AlignToField = !alignment && !f;
    columns_.append(c);
    // Re-applied after each added column. Before SetDataSource there is no model and this does
    // nothing.
    ApplyColumns();
}

void TDBGrid::DeclareColumns(const QList<ColumnDecl>& columns) {
    for (const ColumnDecl& d : columns)
        AddColumn(QString::fromLatin1(d.field), d.caption ? QString::fromUtf8(d.caption) : QString(),
                  d.width);
}

void TDBGrid::AddColumnsOfDataSet() {
    ClientDataSet* ds = DataSet();
    // Only for a grid with no designed columns and an open dataset. Fields marked not visible are
    // left out.
    if (!columns_.isEmpty() || !ds || !ds->Active())
        return;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        if (ds->FieldAt(i).Visible)
            AddColumn(ds->FieldAt(i).FieldName());
    }
}

void TDBGrid::SetColumns(const QList<GridColumn>& columns) {
    columns_ = columns;
    ApplyColumns();
}

int TDBGrid::IndexOfColumn(const QString& fieldName) const {
    // Linear and case-insensitive. The first match wins.
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_[i].FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Field* TDBGrid::FieldOf(const GridColumn& column) const {
    ClientDataSet* ds = DataSet();
    return ds && ds->Active() ? ds->FindField(column.FieldName) : nullptr;
}

int TDBGrid::ShownWidth(const GridColumn& column) const {
    const Field* f = FieldOf(column);
    // 10 stands in for the display width while the dataset is closed or lacks the field.
    return (f ? f->DisplayWidth : 10) * 8;
}

void TDBGrid::ApplyColumns() {
    if (!model_)
        return;
    // Tells the header's resize handler to ignore the resizes made below.
    applying_ = true;
    QHeaderView* header = horizontalHeader();
    // Designed columns first, in their order; fields not designed stay hidden at the end.
    int target = 0;
    for (const GridColumn& c : columns_) {
        const int logical = model_->ColumnOfField(c.FieldName);
        // A column whose field the model lacks is skipped and takes no position.
        if (logical < 0)
            continue;
        const int visual = header->visualIndex(logical);
        // Moves by visual index. With the list B, A over model columns A(0), B(1), B moves from
        // visual 1 to 0, after which A already sits at visual 1.
        if (visual != target)
            header->moveSection(visual, target);
        ++target;
        // A width of 0 hides the column but keeps its place in the list.
        const bool shown = c.Visible && c.Width > 0;
        setColumnHidden(logical, !shown);
        if (shown)
            header->resizeSection(logical, c.Width);
    }
    // Model columns whose field is not in the list are hidden. They end up after the designed
    // columns, which took the first positions.
    for (int logical = 0; logical < model_->columnCount(); ++logical) {
        Field* f = model_->FieldOfColumn(logical);
        if (!f || IndexOfColumn(f->FieldName()) < 0)
            setColumnHidden(logical, true);
    }
    header->viewport()->update();
    applying_ = false;
}

int TDBGrid::CurrentColumn() const {
    const QModelIndex current = currentIndex();
    Field* f = current.isValid() && model_ ? model_->FieldOfColumn(current.column()) : nullptr;
    // Returns a position in the grid's list, not a model or visual column.
    return f ? IndexOfColumn(f->FieldName()) : -1;
}

void TDBGrid::ScrollColumns(int delta) {
    QScrollBar* bar = horizontalScrollBar();
    // With per-item horizontal scrolling set in the constructor, scroll bar steps are columns.
    bar->setValue(bar->value() + delta);
}

void TDBGrid::followDataSet() {
    ClientDataSet* ds = DataSet();
    // Moves the view's current row to the dataset's record. It does nothing while a move started
    // by the grid itself is in progress.
    if (!ds || !ds->Active() || moving_)
        return;
    const int row = ds->RecNo();
    // A record number outside the model's rows, such as before rows arrive, is ignored.
    if (row < 0 || row >= model()->rowCount())
        return;
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    int column = current.isValid() ? current.column() : -1;
    // The current column is kept if it is visible. Otherwise the first visible designed column in
    // list order is used, else model column 0.
    if (column < 0 || isColumnHidden(column)) {
        column = 0;
        for (const GridColumn& c : columns_) {
            const int logical = model_->ColumnOfField(c.FieldName);
            if (logical >= 0 && !isColumnHidden(logical)) {
                column = logical;
                break;
            }
        }
    }
    // Keeps currentChanged from writing this move back into the dataset.
    moving_ = true;
    selectionModel()->setCurrentIndex(model()->index(row, column),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    moving_ = false;
}

void TDBGrid::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    // The selection moves off the removed row before the dataset has finished deleting it.
    removing_ = true;
    QTableView::rowsAboutToBeRemoved(parent, start, end);
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    ClientDataSet* ds = DataSet();
    // Ignores moves made by followDataSet, moves during a removal, and moves to the record already
    // current.
    if (moving_ || removing_ || !current.isValid() || !ds || !ds->Active() || ds->RecNo() == current.row())
        return;
    moving_ = true;
    try {
        ds->SetRecNo(current.row());
    } catch (...) {
        moving_ = false;
        throw;
    }
    moving_ = false;
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    // Emitted only when the double click lands on a cell, not on the blank area past the rows.
    if (indexAt(event->position().toPoint()).isValid())
        emit rowDoubleClicked();
}

} // namespace sylvar::client
