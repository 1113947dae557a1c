#include "client/forms/bindings.h"

#include "client/data/format.h"
#include "client/data/error_text.h"
#include "client/data/messages.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>

namespace sylvar::client {

namespace {

// Follows the source and re-reads the field by name: fields are created anew
// each time the dataset opens.
class FieldLink : public QObject {
public:
    FieldLink(QWidget* control, DataSource* source, QString fieldName, std::function<void(Field*)> show)
        : QObject(control), source_(source), name_(std::move(fieldName)), show_(std::move(show)) {
        auto refresh = [this] { showNow(); };
        connect(source, &DataSource::dataChanged, this, [this](Field* f) {
            if (f && f->FieldName().compare(name_, Qt::CaseInsensitive) != 0)
                return;
            if (f && Lazy && Lazy())
                showLater();
            else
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
            AppMessages().warning(QStringLiteral("系统提示"), TranslateErrorMessage(QString::fromUtf8(e.what())));
            showNow();
            return;
        }
        writing_ = false;
    }

    DataSource* source() const { return source_; }
    bool pending = false; // typed text not yet stored in the field
    // Whether a change of the field's value may be shown when the events
    // run: a total follows every line of a document being filled, and laying
    // its new text out at each line cost more than the line itself.
    std::function<bool()> Lazy;

    void showLater() {
        if (posted_)
            return;
        posted_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                posted_ = false;
                showNow();
            },
            Qt::QueuedConnection);
    }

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
    bool posted_ = false;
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
        if (IsDisplayOnly(edit)) {
            // A total or other shown value: always its display text, never typed into.
            edit->setReadOnly(true);
            const QString text = f ? f->DisplayText() : QString();
            if (edit->text() != text)
                edit->setText(text);
            return;
        }
        edit->setReadOnly(!f || f->ReadOnly || f->DataSet().ReadOnly);
        if (f && f->Size > 0 && f->DataType() == FieldType::Text)
            edit->setMaxLength(f->Size);
        // Numbers are typed without separators, so an edit shows the edit text
        // while the row is being edited and the display text otherwise.
        const QString text = !f ? QString() : (editing(f) || edit->hasFocus() ? f->EditText() : f->DisplayText());
        if (edit->text() != text)
            edit->setText(text);
    });
    link->Lazy = [edit] { return IsDisplayOnly(edit); };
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

void SetDisplayOnly(QLineEdit* edit) {
    edit->setProperty("sylvarDisplayOnly", true);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
}

bool IsDisplayOnly(const QLineEdit* edit) {
    return edit->property("sylvarDisplayOnly").toBool();
}

void CommitTyping(QLineEdit* edit) {
    emit edit->editingFinished(); // the binding's own commit, as when the box is left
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
