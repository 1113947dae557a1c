#pragma once
// The field tools of the run: the pick list, the date picker and the calculator
// pad, created once at start-up and reused by every dialog and document that
// opens one with F4 (the program installs them with SetAppFieldTools).

#include "client/forms/fieldtools.h"

#include <memory>

namespace sylvar::client {

class TfrmSelect;
class TfrmSetDate;
class TfrmSetCal;

class ToolWindows : public FieldTools {
public:
    ToolWindows();
    ~ToolWindows() override;

    void PickText(ClientDataSet& dataSet, const QString& fieldName) override;
    void PickDate(ClientDataSet& dataSet, const QString& fieldName, const QRect& box) override;
    void Calculate(ClientDataSet& dataSet, const QString& fieldName, const QRect& box) override;

    TfrmSelect& Select() const { return *select_; }
    TfrmSetDate& SetDate() const { return *setDate_; }
    TfrmSetCal& SetCal() const { return *setCal_; }

private:
    std::unique_ptr<TfrmSelect> select_;
    std::unique_ptr<TfrmSetDate> setDate_;
    std::unique_ptr<TfrmSetCal> setCal_;
};

} // namespace sylvar::client
