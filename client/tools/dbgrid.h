#pragma once
// The data grid of every list window: a read-only table over a data source
// whose columns (field, title, width, alignment, order) are the window's own
// list rather than the dataset's fields. The list survives the dataset being
// closed and reopened, so a layout loaded before the rows arrive still applies.
// A column hidden by the user keeps its place with width 0; a column that is
// not visible in the design is never shown nor offered.

#include "client/data/dataset.h"
#include "client/forms/gridcolumns.h"

#include <QIdentityProxyModel>
#include <QList>
#include <QColor>
#include <QTableView>

#include <functional>

namespace sylvar::client {

class DataSetModel;
struct UserOptions;

// A column as a list window declares it: the field, its width on the screen
// and, only where the list names the field otherwise than the field itself
// does, the caption. The field's own caption is the catalogue's, which the
// dataset carries as the field's display label; a field the catalogue does not
// know (a name joined from another table, "aDQMC") needs one.
struct ColumnDecl {
    const char* field;
    int width;
    const char* caption = nullptr;
};

// The caption a dataset gives a field, also before it has opened: the open
// field's display label, else the caption of the first of its catalogue
// tables that has the column, else the caption of an added field, else the
// field name.
QString FieldCaption(const ClientDataSet& dataSet, const QString& fieldName);

class TDBGrid : public QTableView, public ColumnLayoutGrid {
    Q_OBJECT
public:
    TDBGrid(const QString& name, QWidget* parent = nullptr);

    void SetDataSource(DataSource* source);
    DataSource* Source() const { return source_; }
    ClientDataSet* DataSet() const { return source_ ? source_->DataSet() : nullptr; }

    // Designs the grid: one column per field, titled with the field's caption
    // (FieldCaption) when no title is given, DisplayWidth × 8 pixels wide when
    // no width is.
    void AddColumn(const QString& fieldName, const QString& title = {}, int width = -1,
                   Qt::Alignment alignment = {});
    // Designs the grid from a window's declarations, in their order (after SetDataSource).
    void DeclareColumns(const QList<ColumnDecl>& columns);
    // Designs one column per field of the open dataset (when none was added).
    void AddColumnsOfDataSet();

    // The columns in display order; after changing them call ApplyColumns.
    const QList<GridColumn>& Columns() const { return columns_; }
    QList<GridColumn>& Columns() { return columns_; }
    void SetColumns(const QList<GridColumn>& columns);
    void ApplyColumns();
    int IndexOfColumn(const QString& fieldName) const;

    // The field a column shows in the open dataset, or nullptr.
    Field* FieldOf(const GridColumn& column) const;
    // The column of the cell cursor (display order), -1 when none.
    int CurrentColumn() const;
    // Scrolls the view by whole columns (negative: to the left).
    void ScrollColumns(int delta);

    // The column layout: the column list itself, titles and alignments too.
    QString LayoutName() const override { return objectName(); }
    QList<GridColumn> LayoutColumns() const override { return columns_; }
    void SetLayoutColumns(const QList<GridColumn>& columns) override { SetColumns(columns); }
    // The field's display width × 8 (10 × 8 while the dataset is closed).
    int ShownWidth(const GridColumn& column) const override;

    // The user's grid font, background and lines (我的设置).
    void ApplyUserOptions(const UserOptions& options);

    // The colour a row's text is drawn in (white on it when selected), or an
    // invalid colour for the usual; rows count from 0 in the dataset.
    std::function<QColor(int row)> RowColour;

signals:
    void rowDoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    class TitleModel;
    void followDataSet();

    DataSource* source_ = nullptr;
    DataSetModel* model_ = nullptr;
    TitleModel* titles_ = nullptr;
    QList<GridColumn> columns_;
    bool applying_ = false;
    bool moving_ = false;
    bool removing_ = false; // the dataset is deleting a row: the view follows, never leads
};

} // namespace sylvar::client
