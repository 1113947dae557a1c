/*
 * Binds radio buttons and ID drop-downs to a field of a data source's current row. In
 * FieldRadioGroup, each button's id is the index of its value in values_. A click writes that
 * value through Select. Any data change of the field, reset or state change of the source re-runs
 * Show, which checks the button whose value equals the field's. FillIdCombo loads a whole dataset
 * and lists its names, with their IDs as item data, in ID order. ClearIdOnDelete makes Delete
 * write 0 into the ID field, and ShowNameOf copies the name for an ID into a name field.
 */
#include "client/forms/fieldchoices.h"

#include "client/data/datamodule.h"
#include "client/data/master_records.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QRadioButton>

#include <algorithm>

namespace sylvar::client {

// ---- FieldRadioGroup ----------------------------------------------------------------

FieldRadioGroup::FieldRadioGroup(DataSource* source, const QString& fieldName, const QStringList& captions,
                                 const QVariantList& values, int columns, QWidget* parent)
    : QWidget(parent), source_(source), fieldName_(fieldName), values_(values), group_(new QButtonGroup(this)) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QRadioButton(captions[i], this);
        group_->addButton(b, i);
        // Buttons fill rows left to right: with 3 columns, button 4 lands in row 1, column 1.
        // columns must be positive because it divides the index.
        grid->addWidget(b, i / columns, i % columns);
    }
    // The empty column after the last one takes the spare width, so the buttons stay packed to the
    // left.
    grid->setColumnStretch(columns, 1);
    // idClicked comes from clicks only, not from the setChecked calls in Show, so showing a value
    // never writes it back.
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) { Select(id); });
    connect(source, &DataSource::dataChanged, this, [this](Field* f) {
        // A null field stands for a change of the whole row. Names are compared ignoring case.
        if (!f || f->FieldName().compare(fieldName_, Qt::CaseInsensitive) == 0)
            Show();
    });
    connect(source, &DataSource::reset, this, [this] { Show(); });
    connect(source, &DataSource::stateChanged, this, [this] { Show(); });
    Show();
}

ClientDataSet* FieldRadioGroup::dataSet() const {
    return source_ ? source_->DataSet() : nullptr;
}

QRadioButton* FieldRadioGroup::Button(int index) const {
    return qobject_cast<QRadioButton*>(group_->button(index));
}

int FieldRadioGroup::Selected() const {
    return group_->checkedId();
}

void FieldRadioGroup::Select(int index) {
    // An index with no value, or a source without a dataset, leaves the row untouched.
    if (index < 0 || index >= values_.size())
        return;
    ClientDataSet* ds = dataSet();
    if (!ds)
        return;
    if (ds->State() == DataSetState::Browse)
        ds->Edit();
    Field& f = ds->FieldByName(fieldName_);
    // Writes only when the value differs, so choosing the current value again fires no change.
    // Show still runs to re-check the button.
    if (f.Converted(values_[index]) != f.Value())
        f.SetValue(values_[index]);
    Show();
}

void FieldRadioGroup::StartNewRow() {
    ClientDataSet* ds = dataSet();
    // Only an inserted row whose field is still null gets the first value. A filled field keeps
    // its value.
    if (ds && ds->State() == DataSetState::Insert && ds->FieldByName(fieldName_).IsNull())
        ds->FieldByName(fieldName_).SetValue(values_.value(0));
    Show();
}

void FieldRadioGroup::Show() {
    ClientDataSet* ds = dataSet();
    // A closed dataset or a missing field leaves chosen at -1, so no button is checked.
    Field* f = ds && ds->Active() ? ds->FindField(fieldName_) : nullptr;
    int chosen = -1;
    if (f && !f->IsNull()) {
        for (int i = 0; i < values_.size(); ++i) {
            // There is no break, so if two values match the field, the later button wins.
            if (f->Converted(values_[i]) == f->Value())
                chosen = i;
        }
    }
    // An exclusive group cannot uncheck its checked button. Exclusivity is off while the buttons
    // are set, so chosen -1 can clear them all.
    group_->setExclusive(false);
    for (QAbstractButton* b : group_->buttons())
        b->setChecked(group_->id(b) == chosen);
    group_->setExclusive(true);
}

// ---- Drop-downs --------------------------------------------------------------------------

void FillIdCombo(QComboBox* box, const QString& dataSetName, const QString& nameField) {
    ClientDataSet& ds = TData::Instance().DataSet(dataSetName);
    if (!ds.Active())
        ds.Open();
    // Every row is fetched so that RecordCount covers the whole table and not just the rows read
    // so far.
    ds.FetchAll();
    box->clear();
    const int id = ds.FieldByName(QStringLiteral("ID")).Index();
    const int name = ds.FieldByName(nameField).Index();
    // In the order the rows were entered, as the tables are read: a list
    // window shows rows it has just added at the top, the box does not.
    QList<int> rows;
    for (int row = 0; row < ds.RecordCount(); ++row)
        rows.append(row);
    // Rows are sorted by ID as integers. IDs 7, 3, 5 list as 3, 5, 7, and equal IDs keep their
    // read order.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        return ds.ValueAt(a, id).toLongLong() < ds.ValueAt(b, id).toLongLong();
    });
    for (const int row : rows)
        box->addItem(ds.ValueAt(row, name).toString(), ds.ValueAt(row, id));
}

namespace {

// Parented to its combo box, so the filter is deleted with the box.
class DeleteClears : public QObject {
public:
    DeleteClears(QComboBox* box, DataSource* source, QString fieldName)
        : QObject(box), source_(source), fieldName_(std::move(fieldName)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            ClientDataSet* ds = source_->DataSet();
            if (ds && ds->Active()) {
                if (ds->State() == DataSetState::Browse)
                    ds->Edit();
                ds->FieldByName(fieldName_).SetValue(0);
                // Index -1 blanks the box's text to match the cleared ID.
                static_cast<QComboBox*>(watched)->setCurrentIndex(-1);
            }
            // Delete is consumed even when the dataset is closed, so the box never handles that
            // key itself.
            return true;
        }
        return false;
    }

private:
    DataSource* source_;
    QString fieldName_;
};

} // namespace

void ClearIdOnDelete(QComboBox* box, DataSource* source, const QString& fieldName) {
    box->installEventFilter(new DeleteClears(box, source, fieldName));
}

void ShowNameOf(ClientDataSet& ds, const QString& idField, const QString& nameField, const QString& table) {
    Field* name = ds.FindField(nameField);
    if (!name)
        return;
    const qint64 id = ds.FieldByName(idField).AsInteger();
    // An ID of 0 empties the name without a lookup.
    const QString text = id == 0 ? QString() : RecordName(table, id);
    // Writes only on a difference, so an unchanged name fires no change.
    if (name->AsString() != text)
        name->SetValue(text);
}

} // namespace sylvar::client
