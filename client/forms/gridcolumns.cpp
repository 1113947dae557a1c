/*
 * Chooses a column's cell alignment: the field's when asked for and known.
 */
#include "client/forms/gridcolumns.h"

#include "client/data/dataset.h"

namespace sylvar::client {

Qt::Alignment GridColumn::CellAlignment(const Field* field) const {
    return AlignToField && field ? field->Alignment() : Alignment;
}

} // namespace sylvar::client
