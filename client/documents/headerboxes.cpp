/*
 * Turns a list of HeaderBox descriptions into working header controls of the document window and
 * keeps them in step with the header record. BuildHeader lays the boxes out after the date and
 * number, three cells to a row, binds each to its field and files it under the upper-cased field
 * name; it also stores the kind and the boxes, which every later method reads, so it must run
 * first, and without it (null headerKind_) the defaults and the change handling do nothing.
 * fillHeaderLists loads the combos' lists, headerBoxDefaults seeds a new record, headerBoxChanged
 * reacts to edited fields and headerBoxesBeforePost finishes employee codes. The free functions
 * derive the field names and captions a list grid uses.
 */
#include "client/documents/headerboxes.h"

#include "client/data/app_state.h"
#include "client/data/cash_documents.h"
#include "client/data/common.h"
#include "client/data/master_records.h"
#include "client/data/trade_documents.h"
#include "client/documents/comdj.h"
#include "client/forms/bindings.h"
#include "client/forms/fieldchoices.h"
#include "client/forms/formrules.h"
#include "client/tools/dbgrid.h"
#include "store/catalogue.h"
#include "store/documents.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <stdexcept>

namespace sylvar::client {

namespace {

// The texts of a coded column of a header table, in code order.
QList<store::CodeText> codeTexts(const QString& table, const char* column) {
    // Throws logic_error when the table or column is unknown or has no codes, so a caller that
    // takes first() always gets an element.
    const store::Table* t = store::findTable(table);
    const store::Column* c = t ? t->column(QString::fromLatin1(column)) : nullptr;
    if (!c || c->codes.isEmpty())
        throw std::logic_error(std::string("a choice without texts: ") + column);
    return c->codes;
}

// The table whose names a list box shows.
QString namesTable(BoxKind kind) {
    // Only the four kinds whose field holds an ID get a table; every other kind gets an empty
    // string, which isNamed uses as its test.
    switch (kind) {
    case BoxKind::Warehouse:
        return QStringLiteral("CK");
    case BoxKind::ChangeType:
        return QStringLiteral("QTKCBDLX");
    case BoxKind::Method:
        return QStringLiteral("SFKFS");
    case BoxKind::Account:
        return QStringLiteral("ZH");
    default:
        return {};
    }
}

bool isNamed(BoxKind kind) {
    return !namesTable(kind).isEmpty();
}

bool isEmployee(BoxKind kind) {
    return kind == BoxKind::Employee || kind == BoxKind::Salesman;
}

} // namespace

// A Choice's combo holds the text, so it is bound to "a" plus the coded column: CGLX gives aCGLX,
// while the code itself is set in headerBoxChanged.
QString HeaderBox::BoundField() const {
    const QString name = QString::fromLatin1(field);
    return kind == BoxKind::Choice ? QStringLiteral("a") + name : name;
}

// Worked case: a Warehouse box on CKID is named, ends in ID, is chopped to CK and gives aCKMC; a
// Tick on ZT gives aZT; an Edit on BZ stays BZ.
QString HeaderBox::NameField() const {
    QString name = QString::fromLatin1(field);
    if (kind == BoxKind::Choice || kind == BoxKind::Tick)
        return QStringLiteral("a") + name;
    if (!isNamed(kind))
        return name;
    if (name.endsWith(QStringLiteral("ID"), Qt::CaseInsensitive))
        name.chop(2);
    return QStringLiteral("a") + name + QStringLiteral("MC");
}

// Trims first so a colon followed by blanks is still found, drops one ASCII or full-width colon,
// then removes every ASCII space: "日    期:" becomes "日期".
QString BareCaption(const QString& caption) {
    QString text = caption.trimmed();
    if (text.endsWith(u':') || text.endsWith(QChar(0xFF1A)))
        text.chop(1);
    return text.remove(u' ');
}

// listCaption wins over caption when given; Edit columns are 120 wide, all others 90.
void AddHeaderBoxColumns(TDBGrid& grid, const QList<HeaderBox>& boxes) {
    for (const HeaderBox& b : boxes) {
        if (b.kind == BoxKind::Party)
            continue; // the window shows the partner's code and name its own way
        const QString caption = BareCaption(QString::fromUtf8(b.listCaption ? b.listCaption : b.caption));
        grid.AddColumn(b.NameField(), caption, b.kind == BoxKind::Edit ? 120 : 90);
    }
}

// Acts only while the header is in Edit or Insert, so browsing never writes. A code with no name,
// or a name already in the box, is left as it is.
void ReplaceEmployeeCode(Field* field) {
    if (!field || field->IsNull())
        return;
    const DataSetState state = field->DataSet().State();
    if (state != DataSetState::Edit && state != DataSetState::Insert)
        return;
    const QString name = EmployeeNameOfCode(field->AsString());
    if (!name.isEmpty() && name != field->AsString())
        field->SetValue(name);
}

// The combo must already be editable, as BuildHeader makes it just before this call; otherwise
// lineEdit() is null. The field is fetched through the callback at each leave rather than once.
void ReplaceEmployeeCodeOnLeave(QComboBox* box, std::function<Field*()> field) {
    QObject::connect(box->lineEdit(), &QLineEdit::editingFinished, box,
                     [field = std::move(field)] { ReplaceEmployeeCode(field()); });
}

// True only while the combo's own line edit has focus, meaning the user may still be typing a
// longer code.
bool IsTypingInto(const QComboBox* box) {
    return box && box->lineEdit() && box->lineEdit()->hasFocus();
}

// ---- The document window's side ----------------------------------------------------------

void TfrmComDj::BuildHeader(const store::DocumentKind& kind, const QList<HeaderBox>& boxes,
                            const std::function<QWidget*(const HeaderBox&, int, int)>& party) {
    headerKind_ = &kind;
    headerBoxes_ = boxes;
    edRQ = AddHeaderEdit(QStringLiteral("日    期:"), QStringLiteral("edRQ"), QStringLiteral("RQ"), 0, 0);
    edDJBH = AddHeaderEdit(QStringLiteral("单    号:"), QStringLiteral("edDJBH"), QStringLiteral("DJBH"), 0, 1);
    // Cells are counted 0, 1, 2 on row 0, then 3, 4, 5 on row 1; the date and the number take
    // cells 0 and 1.
    int position = 2;
    for (const HeaderBox& b : boxes) {
        // A box that does not fit in the rest of its row starts the next one: at position 2 a
        // Party (span 2) gives 2 + 2 > 3, so position moves to 3 (row 1, column 0) and then on to
        // 5.
        if (position % 3 + b.Span() > 3)
            position += 3 - position % 3;
        const int row = position / 3;
        const int column = position % 3;
        position += b.Span();
        const QString field = QString::fromLatin1(b.field);
        const QString caption = QString::fromUtf8(b.caption);
        QWidget* control = nullptr;
        switch (b.kind) {
        case BoxKind::Edit:
            control = AddHeaderEdit(caption, QStringLiteral("ed") + field, field, row, column, b.span);
            break;
        case BoxKind::Shown:
        case BoxKind::Amount: {
            QLineEdit* edit = AddHeaderEdit(caption, QStringLiteral("ed") + field, field, row, column, b.span);
            if (b.kind == BoxKind::Shown)
                SetDisplayOnly(edit);
            else
                edit->setAlignment(Qt::AlignRight);
            control = edit;
            break;
        }
        // Each grid cell is two layout columns, the label at column*2 and the control at
        // column*2+1, as the Days box places them by hand.
        case BoxKind::Days: {
            // The edit and its unit in one cell.
            auto* label = new QLabel(caption, Panel3);
            auto* cell = new QWidget(Panel3);
            auto* cellLayout = new QHBoxLayout(cell);
            cellLayout->setContentsMargins(0, 0, 0, 0);
            auto* edit = new QLineEdit(cell);
            edit->setObjectName(QStringLiteral("ed") + field);
            edit->setAlignment(Qt::AlignRight);
            cellLayout->addWidget(edit, 1);
            cellLayout->addWidget(new QLabel(QStringLiteral("天"), cell));
            label->setBuddy(edit);
            HeaderLayout->addWidget(label, row, column * 2, Qt::AlignRight);
            HeaderLayout->addWidget(cell, row, column * 2 + 1);
            BindLineEdit(edit, zbSource_, field);
            Rules()->AddControl(edit, field);
            edit->setProperty("sylvarField", field);
            control = edit;
            break;
        }
        // A tick carries its caption itself, so nothing goes in the label column.
        case BoxKind::Tick: {
            auto* tick = new QCheckBox(caption, Panel3);
            tick->setObjectName(QStringLiteral("cb") + field);
            HeaderLayout->addWidget(tick, row, column * 2 + 1);
            BindCheckBox(tick, zbSource_, field);
            control = tick;
            break;
        }
        case BoxKind::Employee:
        case BoxKind::Salesman: {
            QComboBox* combo = AddHeaderCombo(caption, QStringLiteral("cb") + field, field, row, column, b.span);
            combo->setEditable(true);
            ReplaceEmployeeCodeOnLeave(combo, [this, field] { return ZbDataSet().FindField(field); });
            control = combo;
            break;
        }
        case BoxKind::Warehouse:
        case BoxKind::ChangeType:
        case BoxKind::Method:
        case BoxKind::Account:
            // With ItemData the bound field holds the chosen item's data (the ID) while the list
            // shows names.
            control = AddHeaderCombo(caption, QStringLiteral("cb") + field, field, row, column, b.span,
                                     ComboValue::ItemData);
            break;
        // Items show the code's text with the code as item data; the combo is bound to the text
        // field, not the coded column.
        case BoxKind::Choice: {
            QComboBox* combo =
                AddHeaderCombo(caption, QStringLiteral("cb") + field, b.BoundField(), row, column, b.span);
            for (const store::CodeText& c : codeTexts(kind.headerTable, b.field))
                combo->addItem(c.text, c.value);
            control = combo;
            break;
        }
        case BoxKind::Party:
            if (!party)
                throw std::logic_error("a partner's box without its maker: " + field.toStdString());
            control = party(b, row, column);
            break;
        }
        // Keys are upper-cased so Box and Combo find a control whatever the case of the name asked
        // for.
        boxes_.insert(field.toUpper(), control);
    }
    // (position + 2) / 3 rounds the cells used up to whole rows: position 5 gives row 2, position
    // 6 also row 2. The remark then spans all three columns.
    edBZ = AddHeaderEdit(QStringLiteral("备注:"), QStringLiteral("edBZ"), QStringLiteral("BZ"), (position + 2) / 3, 0,
                         3);
}

// Null for a field without a box, and Combo is null too when the box is not a combo.
QWidget* TfrmComDj::Box(const QString& fieldName) const {
    return boxes_.value(fieldName.toUpper());
}

QComboBox* TfrmComDj::Combo(const QString& fieldName) const {
    return qobject_cast<QComboBox*>(Box(fieldName));
}

// Zero when the header is inactive or has no record.
qint64 TfrmComDj::DocumentId() const {
    ClientDataSet& zb = ZbDataSet();
    return zb.Active() && !zb.IsEmpty() ? zb[QStringLiteral("ID")].toLongLong() : 0;
}

void TfrmComDj::fillHeaderLists() {
    // Set while lists are cleared and refilled so that headerBoxChanged ignores the field changes
    // this causes.
    fillingLists_ = true;
    for (const HeaderBox& b : headerBoxes_) {
        // Combo is null for boxes that are not combos, but it is used only in the cases below,
        // which are all built as combos.
        QComboBox* combo = Combo(QString::fromLatin1(b.field));
        switch (b.kind) {
        case BoxKind::Employee:
        case BoxKind::Salesman:
            combo->clear();
            combo->addItems(b.kind == BoxKind::Employee ? EmployeeNames() : SalespeopleNames());
            break;
        case BoxKind::Warehouse:
            FillIdCombo(combo, QStringLiteral("Ck"));
            break;
        case BoxKind::ChangeType:
            FillIdCombo(combo, QStringLiteral("Qtkcbdlx"));
            break;
        case BoxKind::Method:
            FillIdCombo(combo, QStringLiteral("Sfkfs"));
            break;
        case BoxKind::Account:
            FillIdCombo(combo, QStringLiteral("Zh"));
            break;
        default:
            break;
        }
    }
    fillingLists_ = false;
}

// A new document is of today, by the user signed in, in the first warehouse;
// each choice at its first text, each tick off.
void TfrmComDj::headerBoxDefaults(ClientDataSet& ds) {
    if (!headerKind_)
        return;
    ds.FieldByName(QStringLiteral("RQ")).SetValue(QDate::currentDate());
    ds.FieldByName(QStringLiteral("CZY")).SetValue(CurrentUser.Name);
    for (const HeaderBox& b : headerBoxes_) {
        const QString field = QString::fromLatin1(b.field);
        switch (b.kind) {
        case BoxKind::Warehouse:
            // The first warehouse where the header names a single one.
            if (field == QStringLiteral("CKID")) {
                if (const qint64 first = FirstWarehouseId())
                    ds.FieldByName(field).SetValue(first);
            }
            break;
        case BoxKind::Choice: {
            // Both the text and the code are set, so the combo and the coded column agree from the
            // start.
            const store::CodeText first = codeTexts(headerKind_->headerTable, b.field).first();
            ds.FieldByName(b.BoundField()).SetValue(first.text);
            ds.FieldByName(field).SetValue(first.value);
            break;
        }
        case BoxKind::Tick:
            ds.FieldByName(field).SetValue(false);
            break;
        default:
            break;
        }
    }
}

void TfrmComDj::headerBoxChanged(Field* field) {
    ClientDataSet& zb = ZbDataSet();
    // Ignored while the lists fill or the header is not being edited, so loading a saved document
    // neither renumbers it nor rewrites its names.
    if (!headerKind_ || !field || fillingLists_ || !zb.IsEditing())
        return;
    const QString& name = field->FieldName();
    if (name.compare(QLatin1String("RQ"), Qt::CaseInsensitive) == 0) {
        // A document dated anew is numbered anew.
        if (!field->IsNull())
            zb.FieldByName(QStringLiteral("DJBH")).SetValue(NewDjbh(*headerKind_, field->AsDate()));
        return;
    }
    for (const HeaderBox& b : headerBoxes_) {
        // Matched on BoundField, so a Choice reacts to its text field (aCGLX), not to the code it
        // sets.
        if (name.compare(b.BoundField(), Qt::CaseInsensitive) != 0)
            continue;
        if (isNamed(b.kind))
            ShowNameOf(zb, name, b.NameField(), namesTable(b.kind));
        // Method 0 proposes nothing; otherwise each Account box gets the method's account unless
        // MethodAccount returns 0.
        if (b.kind == BoxKind::Method && field->AsInteger() != 0) {
            // A payment method proposes the account it goes through.
            for (const HeaderBox& account : headerBoxes_) {
                if (account.kind != BoxKind::Account)
                    continue;
                if (const qint64 id = MethodAccount(field->AsInteger()))
                    zb.FieldByName(QString::fromLatin1(account.field)).SetValue(id);
            }
        }
        // A code typed is replaced when the box is left, not at every keystroke.
        if (isEmployee(b.kind) && !IsTypingInto(Combo(name)))
            ReplaceEmployeeCode(field);
        // The code follows the chosen text; a text with no matching code leaves the code alone,
        // yet HeaderChoiceMade is still called.
        if (b.kind == BoxKind::Choice) {
            for (const store::CodeText& c : codeTexts(headerKind_->headerTable, b.field)) {
                if (c.text == field->AsString())
                    zb.SetIfDiffers(QString::fromLatin1(b.field), c.value);
            }
            HeaderChoiceMade(b);
        }
    }
}

// Catches a code still typed when the row is saved without the box ever being left.
void TfrmComDj::headerBoxesBeforePost(ClientDataSet& header) {
    for (const HeaderBox& b : headerBoxes_) {
        if (isEmployee(b.kind))
            ReplaceEmployeeCode(header.FindField(QString::fromLatin1(b.field)));
    }
}

} // namespace sylvar::client
