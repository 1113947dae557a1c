#pragma once
// The tools F4 (or Alt+Down) opens on a field that has no lookup of its own:
// by the field's type, the pick list of a text field, the date picker or the
// calculator pad. Record dialogs and document windows call them through this
// interface; the tools floor implements it and the program installs it, so
// the forms floor needs no tool window.

#include "client/data/dataset.h"

#include <QRect>
#include <QString>

class QWidget;

namespace sylvar::client {

class FieldTools {
public:
    virtual ~FieldTools() = default;
    // The pick list of a text field (it places itself at the main window's
    // bottom-left corner). Writes the chosen value into the field.
    virtual void PickText(ClientDataSet& dataSet, const QString& fieldName) = 0;
    // The date picker, placed by PlaceToolWindow next to `box` (the global
    // rectangle of the control that shows the field).
    virtual void PickDate(ClientDataSet& dataSet, const QString& fieldName, const QRect& box) = 0;
    // The calculator pad, placed the same way; stores the confirmed number.
    virtual void Calculate(ClientDataSet& dataSet, const QString& fieldName, const QRect& box) = 0;
};

// The tools in use, or nullptr before the program installed them (F4 then
// does nothing).
FieldTools* AppFieldTools();
// Installs the tools (nullptr: none); the caller keeps ownership.
void SetAppFieldTools(FieldTools* tools);

// Whether a tool may write the field: the dataset and the field take typing
// (not read-only, not calculated).
bool FieldTakesInput(const ClientDataSet& dataSet, const QString& fieldName);

// Places a tool window just below `box`, its left edge 2 pixels left of the
// box's; a window that would leave the screen at the bottom goes above the box
// (its bottom 2 pixels above the box's top), one that would leave it at the
// right is moved left to end 2 pixels from the screen's edge.
void PlaceToolWindow(QWidget* window, const QRect& box);

} // namespace sylvar::client
