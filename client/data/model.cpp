#include "client/data/model.h"

#include "client/data/format.h"
#include "client/data/messages.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace sylvar::client {

// ---- DataSetModel -----------------------------------------------------------------

DataSetModel::DataSetModel(DataSource* source, QObject* parent) : QAbstractTableModel(parent), source_(source) {
    rebuildColumns();
    connect(source, &DataSource::aboutToReset, this, [this] { beginResetModel(); });
    connect(source, &DataSource::reset, this, [this] {
        rebuildColumns();
        endResetModel();
    });
    connect(source, &DataSource::aboutToInsertRows, this, [this](int first, int count) {
        beginInsertRows({}, first, first + count - 1);
        rows_ += count;
    });
    connect(source, &DataSource::rowsInserted, this, [this] { endInsertRows(); });
    connect(source, &DataSource::aboutToRemoveRow, this, [this](int index) {
        beginRemoveRows({}, index, index);
        removing_ = index;
    });
    connect(source, &DataSource::rowRemoved, this, [this] {
        --rows_;
        removing_ = -1;
        endRemoveRows();
    });
    connect(source, &DataSource::dataChanged, this, [this](Field* field) {
        ClientDataSet* ds = dataSet();
        if (!ds || rows_ == 0 || columns_.isEmpty())
            return;
        // A field of the current row, or (moves, posts) the whole current row.
        const int row = ds->RecNo();
        if (row < 0 || row >= rows_)
            return;
        const int column = field ? int(columns_.indexOf(field->Index())) : -1;
        if (field && column < 0)
            return;
        emit dataChanged(index(row, field ? column : 0), index(row, field ? column : int(columns_.size()) - 1));
    });
}

void DataSetModel::rebuildColumns() {
    columns_.clear();
    ClientDataSet* ds = dataSet();
    rows_ = ds && ds->Active() ? ds->RecordCount() : 0;
    if (!ds || !ds->Active())
        return;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        if (ds->FieldAt(i).Visible)
            columns_.append(i);
    }
}

Field* DataSetModel::FieldOfColumn(int column) const {
    ClientDataSet* ds = dataSet();
    if (!ds || column < 0 || column >= columns_.size() || columns_[column] >= ds->FieldCount())
        return nullptr;
    return &ds->FieldAt(columns_[column]);
}

int DataSetModel::ColumnOfField(const QString& name) const {
    for (int c = 0; c < columns_.size(); ++c) {
        if (Field* f = FieldOfColumn(c); f && f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    ClientDataSet* ds = dataSet();
    Field* f = FieldOfColumn(index.column());
    if (!ds || !f || index.row() >= ds->RecordCount() || index.row() == removing_)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return ds->DisplayTextAt(index.row(), f->Index());
    case Qt::EditRole:
        return ds->EditTextAt(index.row(), f->Index());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(f->Alignment());
    default:
        return {};
    }
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    ClientDataSet* ds = dataSet();
    Field* f = FieldOfColumn(index.column());
    if (role != Qt::EditRole || !ds || !f || f->ReadOnly)
        return false;
    const QString name = f->FieldName();
    if (ds->RecNo() != index.row())
        ds->SetRecNo(index.row());
    ds->Edit();
    ds->FieldByName(name).SetText(value.toString());
    return true;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    Field* f = FieldOfColumn(section);
    if (!f)
        return {};
    if (role == Qt::DisplayRole)
        return f->DisplayLabel;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    ClientDataSet* ds = dataSet();
    Field* f = FieldOfColumn(index.column());
    if (ds && f && !ds->ReadOnly && !f->ReadOnly)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const {
    ClientDataSet* ds = dataSet();
    return !parent.isValid() && ds && ds->Active() && ds->HasMoreRows();
}

void DataSetModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent))
        dataSet()->FetchPacket();
}

// ---- Bindings ------------------------------------------------------------------------

namespace {

// Follows the source and re-reads the field by name: fields are created anew
// each time the dataset opens.
class FieldLink : public QObject {
public:
    FieldLink(QWidget* control, DataSource* source, QString fieldName, std::function<void(Field*)> show)
        : QObject(control), source_(source), name_(std::move(fieldName)), show_(std::move(show)) {
        auto refresh = [this] { showNow(); };
        connect(source, &DataSource::dataChanged, this, [this](Field* f) {
            if (!f || f->FieldName().compare(name_, Qt::CaseInsensitive) == 0)
                showNow();
        });
        connect(source, &DataSource::reset, this, refresh);
        connect(source, &DataSource::stateChanged, this, refresh);
        showNow();
    }

    Field* field() const {
        ClientDataSet* ds = source_ ? source_->DataSet() : nullptr;
        return ds && ds->Active() ? ds->FindField(name_) : nullptr;
    }

    // Stores a value typed into the control; a control never writes while it is
    // being filled from the field.
    template <typename Fn>
    void write(Fn&& store) {
        if (showing_)
            return;
        Field* f = field();
        if (!f || f->ReadOnly || f->DataSet().ReadOnly)
            return;
        ClientDataSet& ds = f->DataSet();
        writing_ = true;
        try {
            ds.Edit();
            store(ds.FieldByName(name_));
        } catch (const std::exception& e) {
            // A value the field refuses (a letter in a number) is reported here:
            // the signal that carried it cannot pass an error on.
            writing_ = false;
            AppMessages().warning(QStringLiteral("系统提示"), QString::fromUtf8(e.what()));
            showNow();
            return;
        }
        writing_ = false;
    }

    DataSource* source() const { return source_; }
    bool pending = false; // typed text not yet stored in the field

    void showNow() {
        if (writing_)
            return; // the control already shows what it is storing
        showing_ = true;
        show_(field());
        showing_ = false;
    }

private:
    QPointer<DataSource> source_;
    QString name_;
    std::function<void(Field*)> show_;
    bool showing_ = false;
    bool writing_ = false;
};

bool editing(Field* f) {
    return f && (f->DataSet().State() == DataSetState::Edit || f->DataSet().State() == DataSetState::Insert);
}

// Whether an item's data names the field's value. Data the field could not
// hold (a text behind a number field) names nothing.
bool holds(const Field& f, const QVariant& data) {
    try {
        return f.Converted(data) == f.Value();
    } catch (const std::exception&) {
        return false;
    }
}

// The item that stands for the field's value, or -1.
int itemOf(const QComboBox* box, const Field& f, ComboValue mode) {
    switch (mode) {
    case ComboValue::Text:
        return box->findText(f.AsString());
    case ComboValue::Position: {
        const qint64 p = f.AsInteger() - 1;
        return p >= 0 && p < box->count() ? int(p) : -1;
    }
    case ComboValue::ItemData:
        // The item shown already, when it is the one: a list being filled
        // row by row is not searched again for every row.
        if (box->currentIndex() >= 0 && holds(f, box->itemData(box->currentIndex())))
            return box->currentIndex();
        for (int i = 0; i < box->count(); ++i) {
            if (holds(f, box->itemData(i)))
                return i;
        }
        return -1;
    }
    return -1;
}

} // namespace

void BindLineEdit(QLineEdit* edit, DataSource* source, const QString& fieldName) {
    auto* link = new FieldLink(edit, source, fieldName, [edit](Field* f) {
        edit->setEnabled(f != nullptr);
        edit->setReadOnly(!f || f->ReadOnly || f->DataSet().ReadOnly);
        if (f && f->Size > 0 && f->DataType() == FieldType::Text)
            edit->setMaxLength(f->Size);
        // Numbers are typed without separators, so an edit shows the edit text
        // while the row is being edited and the display text otherwise.
        const QString text = !f ? QString() : (editing(f) || edit->hasFocus() ? f->EditText() : f->DisplayText());
        if (edit->text() != text)
            edit->setText(text);
    });
    // Texts are stored as typed; numbers and dates when the edit is left or the
    // row is posted, so that a half-typed number is never read back.
    auto commit = [link, edit] {
        if (!link->pending)
            return;
        link->pending = false;
        link->write([&](Field& f) { f.SetText(edit->text()); });
    };
    QObject::connect(edit, &QLineEdit::textEdited, link, [link](const QString& text) {
        Field* f = link->field();
        if (f && (f->DataType() == FieldType::Text || f->DataType() == FieldType::Memo)) {
            link->write([&](Field& field) { field.SetText(text); });
            return;
        }
        link->pending = true;
        link->write([](Field&) {});
    });
    QObject::connect(edit, &QLineEdit::editingFinished, link, commit);
    QObject::connect(link->source(), &DataSource::aboutToPost, link, commit);
}

void BindCheckBox(QCheckBox* box, DataSource* source, const QString& fieldName) {
    auto* link = new FieldLink(box, source, fieldName, [box](Field* f) {
        box->setEnabled(f && !f->ReadOnly && !f->DataSet().ReadOnly);
        box->setChecked(f && f->AsBoolean());
    });
    QObject::connect(box, &QCheckBox::toggled, link,
                     [link](bool on) { link->write([&](Field& f) { f.SetValue(on); }); });
}

void BindDateEdit(QDateEdit* edit, DataSource* source, const QString& fieldName) {
    // The lowest date stands for "no date" and shows as an empty box.
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setDisplayFormat(kDateFormat);
    auto* link = new FieldLink(edit, source, fieldName, [edit](Field* f) {
        edit->setEnabled(f != nullptr);
        edit->setReadOnly(!f || f->ReadOnly || f->DataSet().ReadOnly);
        const QDate d = f ? f->AsDate() : QDate();
        edit->setDate(d.isValid() ? d : edit->minimumDate());
    });
    QObject::connect(edit, &QDateEdit::dateChanged, link, [link, edit](const QDate& d) {
        link->write([&](Field& f) { f.SetValue(d == edit->minimumDate() ? QVariant() : QVariant(d)); });
    });
}

void BindComboBox(QComboBox* box, DataSource* source, const QString& fieldName, ComboValue mode) {
    auto* link = new FieldLink(box, source, fieldName, [box, mode](Field* f) {
        box->setEnabled(f && !f->ReadOnly && !f->DataSet().ReadOnly);
        const bool value = f && !f->IsNull();
        const int index = value ? itemOf(box, *f, mode) : -1;
        if (box->currentIndex() != index)
            box->setCurrentIndex(index);
        // A free text (a unit typed by hand) shows even when no item has it.
        if (box->isEditable() && mode == ComboValue::Text) {
            const QString text = value ? f->AsString() : QString();
            if (box->currentText() != text)
                box->setEditText(text);
        }
    });
    // Dialogs fill their lists after binding (names read when the dialog
    // shows), and a box left to itself takes its first item when filled or
    // a neighbour when its item goes: whenever the items change, the box shows
    // the field again. This only shows; only the user's choice writes.
    QAbstractItemModel* items = box->model();
    const auto reshow = [link] { link->showNow(); };
    QObject::connect(items, &QAbstractItemModel::rowsInserted, link, reshow);
    QObject::connect(items, &QAbstractItemModel::rowsRemoved, link, reshow);
    QObject::connect(items, &QAbstractItemModel::rowsMoved, link, reshow);
    QObject::connect(items, &QAbstractItemModel::modelReset, link, reshow);
    QObject::connect(items, &QAbstractItemModel::layoutChanged, link, reshow);
    QObject::connect(items, &QAbstractItemModel::dataChanged, link, reshow);
    QObject::connect(box, &QComboBox::activated, link, [link, box, mode](int index) {
        link->write([&](Field& f) {
            switch (mode) {
            case ComboValue::Text:
                f.SetValue(box->itemText(index));
                break;
            case ComboValue::Position:
                f.SetValue(qint64(index) + 1);
                break;
            case ComboValue::ItemData:
                f.SetValue(box->itemData(index));
                break;
            }
        });
    });
    if (mode == ComboValue::Text) {
        QObject::connect(box, &QComboBox::editTextChanged, link, [link, box](const QString& text) {
            if (box->isEditable() && box->lineEdit() && box->lineEdit()->hasFocus())
                link->write([&](Field& f) { f.SetValue(text); });
        });
    }
}

} // namespace sylvar::client
