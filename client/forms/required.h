#pragma once
// The marks of required fields: a red caption, and a red note under the
// fields that says what red means.

#include <QString>

class QLabel;
class QWidget;

namespace sylvar::client {

// A red caption marks a required field.
void MarkRequired(QWidget* caption);
// The caption label of a control (the label whose buddy it is), or nullptr.
QLabel* CaptionOf(QWidget* control);
// A red "注：红色为必填" note, for the form to place under its fields.
QLabel* RequiredNote(QWidget* parent, const QString& text = QStringLiteral("注：红色为必填"));

} // namespace sylvar::client
