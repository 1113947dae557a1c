#pragma once
// Edit controls bound to a field of a data source's current row: the bindings
// keep a control and the field in step, so forms never copy values by hand.

#include "client/data/dataset.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

namespace sylvar::client {

// Binds a control to a field of the source's current row. The binding is a
// child of the control and ends with it. The control shows the field again
// whenever the row, the dataset's state or (for a combo box) its items
// change, and showing never writes. Typing or choosing in a control puts the
// dataset into edit state and stores the value in the field.
void BindLineEdit(QLineEdit* edit, DataSource* source, const QString& fieldName);
// Marks a bound edit box as showing only (a total): the field's display text
// at all times, no typing, no focus. Call before or after binding.
void SetDisplayOnly(QLineEdit* edit);
bool IsDisplayOnly(const QLineEdit* edit);
void BindCheckBox(QCheckBox* box, DataSource* source, const QString& fieldName);
void BindDateEdit(QDateEdit* edit, DataSource* source, const QString& fieldName);

enum class ComboValue {
    Text,     // the field holds the chosen text
    Position, // the field holds the chosen position + 1 (coded lists such as 1 cash, 2 credit)
    ItemData, // the field holds the chosen item's data (an ID behind a shown name)
};
void BindComboBox(QComboBox* box, DataSource* source, const QString& fieldName, ComboValue mode = ComboValue::Text);

// Stores what is typed in a bound edit box but not stored yet (a number or a
// date is stored when the box is left), so a tool opened on the field sees
// what the box shows.
void CommitTyping(QLineEdit* edit);

} // namespace sylvar::client
