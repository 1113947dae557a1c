#pragma once
// The rules of a form over one data source: the record dialogs of the basic
// data and the header of a document window apply the same ones. The form
// owns a FormRules, tells it its field controls in the order a user fills
// them, and calls the rules from its dataset events:
//   OnNewRecord  DefaultDates   date fields take the user's default (AppDate)
//   BeforePost   RoundNumbers   numbers get no nulls and the decimals they show
//                CheckRequired  the first required field left empty stops the post
//   AfterPost    RememberDates  the dates entered, for "keep the last date"
// and WatchKeys lets F4 (or Alt+Down) open the lookup of an edit box, the
// list of a combo box, or the field's tool (pick list, date picker, calculator).

#include "client/data/dataset.h"
#include "client/forms/abort.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLineEdit;
class QWidget;

namespace sylvar::client {

// The current row's numbers (not calculated ones) get 0 for null and only the
// decimals their display form shows, so the row stores what the user saw.
void RoundToShownDecimals(ClientDataSet& dataSet);

class FormRules : public QObject {
    Q_OBJECT
public:
    explicit FormRules(DataSource* source, QObject* parent = nullptr);

    DataSource* Source() const { return source_; }
    // The source's dataset; throws DataSetError without one.
    ClientDataSet& DataSet() const;

    // A control showing a field of the source, in the order the form is filled
    // (the order in which required fields are checked).
    void AddControl(QWidget* control, const QString& fieldName);
    // The first control of the field, or nullptr.
    QWidget* ControlOf(const QString& fieldName) const;

    // ";"-separated field names, in any case; kept upper case with a final ";".
    void SetRequiredFields(const QString& fields);
    const QString& RequiredFields() const { return required_; }
    bool IsRequired(const QString& fieldName) const;

    // A new row: each date field shown in a date box (a line edit or a date
    // edit) takes the user's default for the dataset and field, when one is set.
    void DefaultDates() const;
    // Before a post: numbers (not calculated ones) get 0 for null and only the
    // decimals their display form shows, so the row stores what the user saw.
    void RoundNumbers() const;
    // Before a post: the first required field without a value (an empty text,
    // a zero number, no date) is named in a warning, its control takes the
    // focus and EAbort stops the post.
    void CheckRequired() const;
    // After a post: the dates in visible date boxes are remembered for a
    // default that keeps the last date entered.
    void RememberDates() const;

    // What F4 / Alt+Down (and a double click) do in an edit box: a lookup.
    void SetLookup(QLineEdit* edit, std::function<void()> lookup);
    // F4 / Alt+Down in the form's widgets (those it has now): an edit box with
    // a lookup opens it, a combo box opens its list; another edit box of a
    // field opens, by the field's type, the pick list of a text, the date
    // picker of a date or the calculator pad of a number (AppFieldTools), after
    // storing what was typed, and only where the user may type.
    void WatchKeys(QWidget* form);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Control {
        QPointer<QWidget> widget;
        QString fieldName;
    };
    bool isDateBox(const Control& control) const;
    void openTool(QLineEdit* edit);

    QPointer<DataSource> source_;
    QList<Control> controls_;
    QString required_;
    QHash<QWidget*, std::function<void()>> lookups_;
    QPointer<QWidget> form_;
};

} // namespace sylvar::client
