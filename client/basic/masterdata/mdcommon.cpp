#include "client/basic/masterdata/mdcommon.h"

#include "client/data/datamodule.h"
#include "client/data/master_records.h"
#include "client/data/messages.h"
#include "client/tools/dbgrid.h"
#include "common/pinyin.h"
#include "store/catalogue.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

namespace sylvar::client::masterdata {

// ---- StatusChoice ----------------------------------------------------------------------

StatusChoice::StatusChoice(TfrmComJbzl* window, const QStringList& captions)
    : QObject(window), group_(new QButtonGroup(this)) {
    auto* box = new QHBoxLayout(window->findChild<QWidget*>(QStringLiteral("TopControls")));
    box->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(QStringLiteral("查看方式："));
    box->addWidget(caption);
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QRadioButton(captions[i]);
        b->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        b->setFocusPolicy(Qt::NoFocus);
        group_->addButton(b, i);
        box->addWidget(b);
    }
    box->addStretch();
    group_->button(0)->setChecked(true);
    connect(group_, &QButtonGroup::idClicked, this, [window](int) {
        if (!window->IsShown())
            return;
        window->OpenDataSet();
        window->DBGrid1->setFocus();
    });
}

RecordStatus StatusChoice::Status() const {
    switch (Selected()) {
    case 0:
        return RecordStatus::Active;
    case 1:
        return RecordStatus::Inactive;
    default:
        return RecordStatus::All;
    }
}

int StatusChoice::Selected() const {
    return group_->checkedId();
}

void StatusChoice::Select(int index) {
    if (QAbstractButton* b = group_->button(index))
        b->click();
}

// ---- FieldRadioGroup ----------------------------------------------------------------

FieldRadioGroup::FieldRadioGroup(TfrmComEdit* dialog, const QString& fieldName, const QStringList& captions,
                                 const QVariantList& values, int columns)
    : QWidget(dialog), dialog_(dialog), fieldName_(fieldName), values_(values), group_(new QButtonGroup(this)) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QRadioButton(captions[i], this);
        group_->addButton(b, i);
        grid->addWidget(b, i / columns, i % columns);
    }
    grid->setColumnStretch(columns, 1);
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) { Select(id); });
    DataSource* source = dialog->EditSource();
    connect(source, &DataSource::dataChanged, this, [this](Field* f) {
        if (!f || f->FieldName().compare(fieldName_, Qt::CaseInsensitive) == 0)
            Show();
    });
    connect(source, &DataSource::reset, this, [this] { Show(); });
    connect(source, &DataSource::stateChanged, this, [this] { Show(); });
    dialog->BindDataControl(this, fieldName);
    Show();
}

QRadioButton* FieldRadioGroup::Button(int index) const {
    return qobject_cast<QRadioButton*>(group_->button(index));
}

int FieldRadioGroup::Selected() const {
    return group_->checkedId();
}

void FieldRadioGroup::Select(int index) {
    if (index < 0 || index >= values_.size())
        return;
    ClientDataSet& ds = dialog_->EditDataSet();
    if (ds.State() == DataSetState::Browse)
        ds.Edit();
    Field& f = ds.FieldByName(fieldName_);
    if (f.Converted(values_[index]) != f.Value())
        f.SetValue(values_[index]);
    Show();
}

void FieldRadioGroup::StartNewRow() {
    ClientDataSet& ds = dialog_->EditDataSet();
    if (ds.State() == DataSetState::Insert && ds.FieldByName(fieldName_).IsNull())
        ds.FieldByName(fieldName_).SetValue(values_.value(0));
    Show();
}

void FieldRadioGroup::Show() {
    ClientDataSet& ds = dialog_->EditDataSet();
    Field* f = ds.Active() ? ds.FindField(fieldName_) : nullptr;
    int chosen = -1;
    if (f && !f->IsNull()) {
        for (int i = 0; i < values_.size(); ++i) {
            if (f->Converted(values_[i]) == f->Value())
                chosen = i;
        }
    }
    group_->setExclusive(false);
    for (QAbstractButton* b : group_->buttons())
        b->setChecked(group_->id(b) == chosen);
    group_->setExclusive(true);
}

// ---- Lookups --------------------------------------------------------------------------

void FillIdCombo(QComboBox* box, const QString& dataSetName, const QString& nameField) {
    ClientDataSet& ds = TData::Instance().DataSet(dataSetName);
    if (!ds.Active())
        ds.Open();
    ds.FetchAll();
    box->clear();
    const int id = ds.FieldByName(QStringLiteral("ID")).Index();
    const int name = ds.FieldByName(nameField).Index();
    // In the order the rows were entered, as the tables are read: a list
    // window shows rows it has just added at the top, the box does not.
    QList<int> rows;
    for (int row = 0; row < ds.RecordCount(); ++row)
        rows.append(row);
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        return ds.ValueAt(a, id).toLongLong() < ds.ValueAt(b, id).toLongLong();
    });
    for (const int row : rows)
        box->addItem(ds.ValueAt(row, name).toString(), ds.ValueAt(row, id));
}

namespace {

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
                static_cast<QComboBox*>(watched)->setCurrentIndex(-1);
            }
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
    const QString text = id == 0 ? QString() : RecordName(table, id);
    if (name->AsString() != text)
        name->SetValue(text);
}

void RejectDuplicates(TfrmComEdit& dialog, const QString& table, const QStringList& fields) {
    ClientDataSet& ds = dialog.EditDataSet();
    const qint64 id = ds.FieldByName(QStringLiteral("ID")).AsInteger();
    for (const QString& name : fields) {
        const Field& f = ds.FieldByName(name);
        if (f.AsString().trimmed().isEmpty())
            continue;
        if (!AnotherRowHolds(table, name, f.AsString(), id))
            continue;
        AppMessages().warning(QStringLiteral("录入错误"), QStringLiteral("已有重复资料!"));
        for (QWidget* w : dialog.findChildren<QWidget*>()) {
            if (w->property("mdField").toString().compare(name, Qt::CaseInsensitive) == 0)
                w->setFocus();
        }
        if (name.compare(QStringLiteral("BH"), Qt::CaseInsensitive) == 0 ||
            name.compare(QStringLiteral("MC"), Qt::CaseInsensitive) == 0)
            dialog.DBEdit1->setFocus();
        throw EAbort();
    }
}

// ---- References -------------------------------------------------------------------------

QStringList DocumentTablesWith(const QStringList& columns) {
    QStringList tables;
    for (const store::Table& t : store::tables()) {
        if (t.group != store::TableGroup::Document)
            continue;
        for (const QString& c : columns) {
            if (t.column(c)) {
                tables.append(t.name);
                break;
            }
        }
    }
    return tables;
}

References DocumentReferences(const QStringList& columns, const QStringList& extraTables,
                              const QStringList& extraConditions) {
    QStringList tables = extraTables;
    QStringList conditions = extraConditions;
    while (conditions.size() < tables.size())
        conditions.append(conditions.isEmpty() ? QString() : conditions.back());
    for (const store::Table& t : store::tables()) {
        if (t.group != store::TableGroup::Document)
            continue;
        QStringList named;
        for (const QString& c : columns) {
            if (t.column(c))
                named.append(c + QStringLiteral(" = [ID]"));
        }
        if (named.isEmpty())
            continue;
        tables.append(t.name);
        conditions.append(named.join(QStringLiteral(" or ")));
    }
    return {tables.join(QStringLiteral("; ")), conditions.join(QStringLiteral("; "))};
}

// ---- Code hint -------------------------------------------------------------------------------

CodeHint::CodeHint(TfrmComEdit* dialog, const QString& nameField, const QString& sample)
    : QLabel(dialog), dialog_(dialog), nameField_(nameField), sample_(sample) {
    setObjectName(QStringLiteral("labCodeHint"));
    setStyleSheet(QStringLiteral("color: gray;"));
    // A fixed width: the dialog must not grow and shift while the name is typed.
    const QFontMetrics fm(font());
    setFixedWidth(std::max(fm.horizontalAdvance(QStringLiteral("如：%1 → %2").arg(sample, PinyinInitials(sample))),
                           fm.horizontalAdvance(QStringLiteral("建议编号：WWWWWWWWWW"))));
    connect(dialog->EditSource(), &DataSource::dataChanged, this, [this](Field*) { Update(); });
    connect(dialog->EditSource(), &DataSource::reset, this, [this] { Update(); });
    Update();
}

void CodeHint::Update() {
    QString initials;
    ClientDataSet* ds = dialog_->EditSource()->DataSet();
    if (ds && ds->Active() && (ds->RecNo() >= 0 || ds->State() == DataSetState::Insert)) {
        if (const Field* f = ds->FindField(nameField_))
            initials = PinyinInitials(f->AsString());
    }
    setText(initials.isEmpty() ? QStringLiteral("如：%1 → %2").arg(sample_, PinyinInitials(sample_))
                               : QStringLiteral("建议编号：%1").arg(initials));
}

void MarkRequired(QWidget* caption) {
    if (caption)
        caption->setStyleSheet(QStringLiteral("color: red;"));
}

QLabel* CaptionOf(QWidget* control) {
    for (QLabel* l : control->window()->findChildren<QLabel*>()) {
        if (l->buddy() == control)
            return l;
    }
    return nullptr;
}

QLabel* AddRequiredNote(TfrmComEdit* dialog, const QString& text) {
    auto* note = new QLabel(text, dialog);
    note->setObjectName(QStringLiteral("labRequired"));
    note->setStyleSheet(QStringLiteral("color: red;"));
    dialog->FieldsLayout->addWidget(note, dialog->FieldsLayout->rowCount(), 1);
    return note;
}

} // namespace sylvar::client::masterdata
