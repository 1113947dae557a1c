/*
 * Forwards each field-tool request to one of three tool windows, which the constructor creates and
 * the object owns until it is destroyed.
 */
#include "client/tools/tool_windows.h"

#include "client/tools/select.h"
#include "client/tools/setcal.h"
#include "client/tools/setdate.h"

namespace sylvar::client {

ToolWindows::ToolWindows()
    : select_(std::make_unique<TfrmSelect>()), setDate_(std::make_unique<TfrmSetDate>()),
      setCal_(std::make_unique<TfrmSetCal>()) {}

// Defaulted here, where the three window classes are complete, because unique_ptr needs their full
// types to delete them.
ToolWindows::~ToolWindows() = default;

void ToolWindows::PickText(ClientDataSet& dataSet, const QString& fieldName) {
    select_->Execute(dataSet, fieldName);
}

void ToolWindows::PickDate(ClientDataSet& dataSet, const QString& fieldName, const QRect& box) {
    setDate_->Execute(dataSet, fieldName, box);
}

void ToolWindows::Calculate(ClientDataSet& dataSet, const QString& fieldName, const QRect& box) {
    setCal_->Execute(dataSet, fieldName, box);
}

} // namespace sylvar::client
