#pragma once
// Dataset filters (SetFilter): an expression over the result columns of a
// dataset, applied by the server to the rows it returns, so that derived
// columns can be filtered and the order of the rows stays.
//
// Grammar (keywords in any letter case):
//   expr       := and-expr { OR and-expr }
//   and-expr   := not-expr { AND not-expr }
//   not-expr   := NOT not-expr | '(' expr ')' | condition
//   condition  := field op value | field [NOT] LIKE value | field IS [NOT] NULL
//   op         := = | <> | < | > | <= | >=
//   field      := name | [name]
//   value      := 'text' | "text" | number | #date# | True | False | Null
// AND binds tighter than OR, so "a or b and c" is "a or (b and c)".
// Each value is read as the field's type: '5' is a number for a number field,
// '2004-3-5' (or #2004-3-5#) a date for a date field, True/False/1/0 for a
// yes/no field. "= null" holds for a null value (and an empty text), "<> null"
// for any other. Text comparisons and LIKE ignore letter case; LIKE uses % for
// any run of characters and _ for one character.

#include "store/catalogue.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace sylvar::sql {

struct FilterColumn {
    QString name;
    store::ColumnType type = store::ColumnType::Text;
};

class RowFilter {
public:
    struct Node;

    RowFilter();
    ~RowFilter();
    RowFilter(RowFilter&&) noexcept;
    RowFilter& operator=(RowFilter&&) noexcept;

    // Compiles the expression against the columns; an empty expression
    // accepts every row. Raises SqlError for a syntax error, an unknown field
    // or a value that the field's type cannot take. Compiling has no effect on
    // any other filter, so a caller keeps its previous one when this throws.
    static RowFilter compile(const QString& expression, const QList<FilterColumn>& columns);

    bool isEmpty() const { return !root_; }
    // Whether the row (values in the column order given to compile) passes.
    bool matches(const QVariantList& row) const;

private:
    std::shared_ptr<const Node> root_;
};

} // namespace sylvar::sql
