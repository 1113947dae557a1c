/*
 * FormRules keeps the form's field controls in fill order, the required-field names as one
 * upper-case string, and a lookup per edit box. Every rule reaches the dataset through DataSet(),
 * which throws once the source or its dataset is gone. Dates are defaulted and remembered per
 * user, dataset and field, only for controls that are date boxes. The required check walks the
 * controls in order and stops at the first gap. WatchKeys installs the event filter, which turns
 * F4 and Alt+Down into a lookup, a combo list, or a tool from AppFieldTools chosen by the field's
 * type.
 */
#include "client/forms/formrules.h"

#include "client/data/app_state.h"
#include "client/data/app_tables.h"
#include "client/forms/bindings.h"
#include "client/forms/fieldtools.h"
#include "client/data/format.h"
#include "client/data/messages.h"
#include "common/values.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>

namespace sylvar::client {

FormRules::FormRules(DataSource* source, QObject* parent) : QObject(parent), source_(source) {}

ClientDataSet& FormRules::DataSet() const {
    if (!source_ || !source_->DataSet())
        throw DataSetError(QStringLiteral("Missing data source"));
    return *source_->DataSet();
}

void FormRules::AddControl(QWidget* control, const QString& fieldName) {
    controls_.append({control, fieldName});
}

QWidget* FormRules::ControlOf(const QString& fieldName) const {
    for (const Control& c : controls_) {
        // Controls whose widget was deleted are skipped. Names match ignoring case.
        if (c.widget && c.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c.widget;
    }
    return nullptr;
}

void FormRules::SetRequiredFields(const QString& fields) {
    // Example: "mc;bh" is kept as "MC;BH;". The final ";" lets each name be matched as name plus
    // ";".
    required_ = fields.toUpper();
    if (!required_.isEmpty() && !required_.endsWith(u';'))
        required_ += u';';
}

bool FormRules::IsRequired(const QString& fieldName) const {
    return required_.contains(fieldName.toUpper() + u';');
}

bool FormRules::isDateBox(const Control& control) const {
    // Only line edits and date edits count. A date field in a label or grid gets no default and is
    // not remembered.
    if (!qobject_cast<QLineEdit*>(control.widget) && !qobject_cast<QDateEdit*>(control.widget))
        return false;
    const Field* f = DataSet().FindField(control.fieldName);
    return f && f->DataType() == FieldType::Date;
}

void FormRules::DefaultDates() const {
    ClientDataSet& ds = DataSet();
    for (const Control& c : controls_) {
        if (!isDateBox(c))
            continue;
        Field& f = ds.FieldByName(c.fieldName);
        // With no default stored, the field keeps whatever the new row already has.
        if (const std::optional<QVariant> date = DefaultDate(CurrentUser.ID, ds.Name(), f.FieldName()))
            f.SetValue(*date);
    }
}

void FormRules::RoundNumbers() const {
    RoundToShownDecimals(DataSet());
}

namespace {

// The decimals a display pattern shows at most ("#,0.00" two, "0.##" two).
int shownDecimals(const QString& pattern) {
    // Example: for "#,0.00" the point is at index 3, and both characters after it count, giving 2.
    // A pattern without a point, such as "0", gives 0.
    const qsizetype point = pattern.indexOf(u'.');
    if (point < 0)
        return 0;
    int n = 0;
    for (qsizetype i = point + 1; i < pattern.size(); ++i)
        n += pattern[i] == u'0' || pattern[i] == u'#';
    return n;
}

} // namespace

// Each number becomes what its box shows, as if the shown text were typed
// back in; a number already so is left alone, so no reaction runs for it.
void RoundToShownDecimals(ClientDataSet& ds) {
    for (int i = 0; i < ds.FieldCount(); ++i) {
        Field& f = ds.FieldAt(i);
        if (!f.IsNumeric() || f.Kind() == FieldKind::Calculated)
            continue;
        // A null becomes 0 even for fields without a display format, which are then skipped.
        if (f.IsNull())
            f.SetValue(0);
        if (f.DisplayFormat.isEmpty())
            continue;
        const double value = f.AsFloat();
        const double shown = RoundValue(value, shownDecimals(f.DisplayFormat));
        // A value already at its shown decimals is left alone. Integer fields get the rounded
        // value as a whole number.
        if (shown != value)
            f.SetValue(f.DataType() == FieldType::Float ? QVariant(shown) : QVariant(qint64(shown)));
    }
}

void FormRules::CheckRequired() const {
    ClientDataSet& ds = DataSet();
    for (const Control& c : controls_) {
        Field* f = ds.FindField(c.fieldName);
        if (!f || !IsRequired(f->FieldName()))
            continue;
        bool missing = false;
        // What counts as empty depends on the type. Other types are never reported as missing.
        switch (f->DataType()) {
        case FieldType::Text:
        case FieldType::Memo:
            missing = f->AsString().isEmpty();
            break;
        case FieldType::Integer:
        case FieldType::SmallInt:
        case FieldType::Float:
            // A number field that is 0 is treated as not entered.
            missing = f->AsFloat() == 0;
            break;
        case FieldType::Date:
            missing = f->IsNull();
            break;
        default:
            break;
        }
        if (missing) {
            AppMessages().warning(QStringLiteral("录入错误"),
                                  QStringLiteral("'") + f->DisplayLabel + QStringLiteral("'未录入, 请继续录入!"));
            if (c.widget)
                c.widget->setFocus();
            // Focus moves first so the user lands on the field; EAbort then stops the post
            // quietly.
            throw EAbort();
        }
    }
}

void FormRules::RememberDates() const {
    ClientDataSet& ds = DataSet();
    for (const Control& c : controls_) {
        // Hidden date boxes are skipped, so only dates the user could see are remembered.
        if (!isDateBox(c) || !c.widget->isVisible())
            continue;
        const Field& f = ds.FieldByName(c.fieldName);
        if (!f.IsNull())
            RememberDate(CurrentUser.ID, ds.Name(), f.FieldName(), f.AsDate());
    }
}

void FormRules::SetLookup(QLineEdit* edit, std::function<void()> lookup) {
    lookups_.insert(edit, std::move(lookup));
}

void FormRules::WatchKeys(QWidget* form) {
    form_ = form;
    for (QWidget* w : form->findChildren<QWidget*>())
        w->installEventFilter(this);
}

bool FormRules::eventFilter(QObject* watched, QEvent* event) {
    // Until WatchKeys has named a form, no key is handled.
    if (event->type() != QEvent::KeyPress || !form_)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys of other windows, such as a combo box's popup, pass untouched.
    if (!widget || widget->window() != form_->window())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    // F4 counts with any modifiers; Down counts only with Alt alone, the keypad flag aside.
    if (key->key() != Qt::Key_F4 && (key->key() != Qt::Key_Down || mods != Qt::AltModifier))
        return false;
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // An edit box's own lookup comes before any tool.
    if (edit && lookups_.contains(edit)) {
        // A copy: the lookup may replace the form's lookups while it runs.
        const std::function<void()> lookup = lookups_.value(edit);
        lookup();
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(watched)) {
        combo->showPopup();
        return true;
    }
    // Widgets that are neither line edits nor combo boxes keep the key.
    if (!edit)
        return false;
    openTool(edit);
    return true;
}

void FormRules::openTool(QLineEdit* edit) {
    FieldTools* tools = AppFieldTools();
    QString fieldName;
    // The first control registered for this edit names the field.
    for (const Control& c : controls_) {
        if (c.widget == edit) {
            fieldName = c.fieldName;
            break;
        }
    }
    // Tools write only where the user may type.
    if (!tools || fieldName.isEmpty() || !edit->isEnabled() || edit->isReadOnly() || !source_ ||
        !source_->DataSet() || !FieldTakesInput(*source_->DataSet(), fieldName))
        return;
    ClientDataSet& ds = *source_->DataSet();
    // Text still being typed is stored first, so the tool starts from the value shown.
    CommitTyping(edit);
    const Field* field = ds.FindField(fieldName);
    if (!field)
        return;
    const QRect box(edit->mapToGlobal(QPoint(0, 0)), edit->size());
    switch (field->DataType()) {
    case FieldType::Text:
    case FieldType::Memo:
        tools->PickText(ds, fieldName);
        break;
    case FieldType::Date:
        tools->PickDate(ds, fieldName, box);
        break;
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::Float:
        tools->Calculate(ds, fieldName, box);
        break;
    // Other types open nothing, yet the key is still consumed by eventFilter.
    default:
        break;
    }
}

} // namespace sylvar::client
