#pragma once
// What a column layout (栏目布局, the per-user layout files) sees of a grid:
// its columns in display order as GridColumn rows. Both the list windows'
// read-only grid and the editable line grid keep their columns as their own
// list, so a layout is a rewrite of that list and one implementation of the
// layout files and the column window serves both.

#include <QList>
#include <QString>
#include <Qt>

namespace sylvar::client {

class Field;

struct GridColumn {
    QString FieldName;
    QString Title;
    int Width = 64;
    bool Visible = true; // as designed
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment TitleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Added before its field was known: shown with the field's alignment
    // (numbers to the right).
    bool AlignToField = false;
    bool operator==(const GridColumn&) const = default;
    // How the column's cells are aligned, given its field (may be null).
    Qt::Alignment CellAlignment(const Field* field) const;
};

// A grid whose column layout a user arranges: order, widths, and columns
// hidden by the user, who keep their place with width 0.
class ColumnLayoutGrid {
public:
    virtual ~ColumnLayoutGrid() = default;

    // The grid's component name, part of its layout files' names.
    virtual QString LayoutName() const = 0;
    // Every column in display order, with the width it shows (0: hidden by
    // the user). Visible false: hidden by design, never shown nor offered.
    virtual QList<GridColumn> LayoutColumns() const = 0;
    // Takes a layout of the grid's own columns. The order, the widths and
    // hidden or shown always apply; a grid may take more (titles, alignments).
    virtual void SetLayoutColumns(const QList<GridColumn>& columns) = 0;
    // The width a column hidden by the user gets when shown again.
    virtual int ShownWidth(const GridColumn& column) const = 0;

    int Tag = 0; // 1: the column layout of this grid is not kept per user
};

} // namespace sylvar::client
