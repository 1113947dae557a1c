#pragma once
// The editable grid of a window's line dataset (a document's goods lines, a
// good's stock per warehouse). Its columns are the window's own list of fields;
// cells are typed in place and every value goes through the dataset (Edit, set
// the field), so the window's field checks, change reactions and new-record
// defaults run as they would for any other control. The keyboard walks only
// the cells a user may type into, and Enter past the last one adds a line,
// unless the grid's rows are fixed (SetFixedRows).
//
// A column layout (栏目布局) rewrites the column list itself: its order is the
// display order, so a column's index means the same to the model, the keys,
// the pickers and the window. A column the user hid has width 0 and is passed
// by like a read-only one.

#include "client/data/dataset.h"
#include "client/forms/gridcolumns.h"

#include <QList>
#include <QPointer>
#include <QTableView>

#include <functional>

class QToolButton;

namespace sylvar::client {

// What a column's picker is called with. The picker fills the row itself
// (Edit, set the fields); the cell's typed text is only offered, e.g. as the
// code to look up, and is not stored.
struct EditGridPick {
    int Row = -1;    // the dataset row (the current row when called)
    int Column = -1; // the column's index in the grid's Columns()
    QString FieldName;
    QString Text; // the editor's text when one was open, else the cell's edit text
};
using EditGridPicker = std::function<void(const EditGridPick&)>;

struct EditGridColumn {
    QString FieldName;
    QString Title;         // empty: the field's display label (the catalogue caption)
    int Width = -1;        // pixels; -1: the field's display width × 8; 0: hidden
    bool ReadOnly = false; // shown only; the keys pass it by
    EditGridPicker Picker; // an ellipsis button, F4 and Alt+Down in the column's cells
};

// The marker of a row in the indicator column.
enum class RowIndicator { None, Current, Editing, Inserting };

class TEditGrid : public QTableView, public ColumnLayoutGrid {
    Q_OBJECT
public:
    explicit TEditGrid(const QString& name, QWidget* parent = nullptr);
    ~TEditGrid() override;

    void SetDataSource(DataSource* source);
    DataSource* Source() const { return source_; }
    ClientDataSet* DataSet() const { return source_ ? source_->DataSet() : nullptr; }

    // ---- Design. Columns outlive the dataset closing and reopening.
    void AddColumn(EditGridColumn column);
    void AddColumn(const QString& fieldName, int width = -1, const QString& title = {});
    void SetReadOnly(const QString& fieldName, bool readOnly = true);
    void SetPicker(const QString& fieldName, EditGridPicker picker);
    // The columns in display order.
    const QList<EditGridColumn>& Columns() const { return columns_; }
    int IndexOfColumn(const QString& fieldName) const;
    // The field a column shows in the open dataset, or nullptr.
    Field* FieldOf(int column) const;
    // Whether a user may type into the column: not declared read-only, the
    // dataset and the field take edits, and the field is neither calculated
    // nor a derived "a…" column of another table, unless the column has a
    // picker (the code column where the good is typed or picked).
    bool ColumnEditable(int column) const;
    bool ColumnHasPicker(int column) const;

    // ---- The column layout: order, widths and hidden columns. Titles,
    // read-only marks and pickers stay the design's, whatever a file says;
    // the cursor stays on its field. No column is hidden by design.
    QString LayoutName() const override { return objectName(); }
    QList<GridColumn> LayoutColumns() const override;
    void SetLayoutColumns(const QList<GridColumn>& columns) override;
    // The field's display width × 8 (10 × 8 while the dataset is closed).
    int ShownWidth(const GridColumn& column) const override;

    // Fixed rows: the dataset's rows are all there is to fill in (a good's
    // stock per warehouse, its price per price kind). No row is appended,
    // inserted or deleted; Enter and Tab past the last typed cell leave the
    // grid for the window's next control, Shift+Enter and Shift+Tab before the
    // first one for the previous control. Tab into the grid lands on the first
    // typed cell (Shift+Tab on the last), and a typed cell reached by the keys
    // or a click opens its editor, so values are typed straight in as in the
    // window's other fields. Off by default: a document's lines grow.
    void SetFixedRows(bool fixed);
    bool FixedRows() const { return fixedRows_; }

    // ---- The cursor: a dataset row and a column of Columns().
    int CurrentRow() const;
    int CurrentColumn() const;
    // Moves to a cell; leaving the row posts it (an untouched new row is
    // dropped instead). False when the row could not be left.
    bool MoveTo(int row, int column);
    bool MoveTo(int row, const QString& fieldName) { return MoveTo(row, IndexOfColumn(fieldName)); }
    // Enter and Tab: the next editable cell, then the next row, then a new row
    // (none with fixed rows: false after the last cell).
    bool NextCell();
    // Shift+Enter and Shift+Tab.
    bool PriorCell();
    // F4: calls the current column's picker.
    bool Pick();
    // Insert and Ctrl+Delete, through the dataset; refused with fixed rows.
    bool InsertRow();
    bool DeleteRow();

    // ---- The in-place editor.
    bool IsEditing() const { return editor_ != nullptr; }
    QWidget* CellEditor() const { return editor_; }
    // Writes the editor's text into the field and closes it; a refused value
    // is reported and the editor stays open with the typed text.
    bool CommitCell();
    void CancelCell();

    RowIndicator Indicator(int row) const;
    QToolButton* PickButton() const {
        const_cast<TEditGrid*>(this)->settle();
        return pickButton_;
    }
    // Brings the view up to the dataset now instead of after the pending events.
    void settle();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    // Typing into a cell edits it; it never jumps to a row starting with the letter.
    void keyboardSearch(const QString&) override {}

private:
    class Model;
    class Delegate;
    class Indicators;
    friend class Model;
    friend class Delegate;

    bool handleKey(QKeyEvent* event);
    bool isGridKey(const QKeyEvent* event) const;
    void editorOpened(QWidget* editor, const QModelIndex& index);
    void editorClosing(QWidget* editor);
    bool writeEditor(QWidget* editor, const QModelIndex& index);
    void editorFocusLost(QWidget* editor);
    QString editorText(QWidget* editor) const;

    int nextEditable(int column, int step) const; // -1 when none that way
    int firstEditable() const;
    int lastEditable() const;
    bool lastRow(int row) const;
    bool changeRow(int& row);
    bool appendRow();
    bool addRow(bool insert);
    bool moveRows(int delta);
    bool toggleCheck();
    bool atFirstCell() const;
    bool atLastCell() const;
    void openCurrentCell();
    void setCursor(int row, int column);
    void followDataSet(bool force = false);
    void applyColumns();
    int designedWidth(int column) const;
    QString titleOf(int column) const;
    void placePickButton();
    void placePickButtonNow();
    enum { FollowLater = 1, PlaceLater = 2 };
    void later(int what);
    void takeSnapshot();
    bool rowUntouched() const;
    void report(const std::exception& error);

    QPointer<DataSource> source_;
    Model* model_ = nullptr;
    Delegate* delegate_ = nullptr;
    QToolButton* pickButton_ = nullptr;
    QList<EditGridColumn> columns_;
    QPointer<QWidget> editor_;
    QPersistentModelIndex editorIndex_;
    int column_ = -1;       // the column the cursor keeps across rows
    bool moving_ = false;   // the grid moves the dataset; the view follows, never leads
    bool removing_ = false; // the dataset is removing a row
    bool writing_ = false;  // a cell is being written (its errors may show boxes)
    QVariantList snapshot_; // a new row as the dataset made it, defaults and all
    bool snapshotTaken_ = false;
    bool fixedRows_ = false;
    int pending_ = 0;     // what the view still has to catch up with (FollowLater, PlaceLater)
    bool posted_ = false; // a settle is queued
};

} // namespace sylvar::client
