/*
 * Implements the helpers the master-data windows share: a radio-button status choice built into a
 * list window's top panel, a pre-post check that stops a record dialog on a repeated value, two
 * scans of the store catalogue's document tables for columns that refer to a row, and the placing
 * of the required note. The status choice is the only piece with state, its button group, and the
 * window owns it through QObject parenting.
 */
#include "client/basic/masterdata/mdcommon.h"

#include "client/data/master_records.h"
#include "client/data/messages.h"
#include "client/tools/dbgrid.h"
#include "store/catalogue.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace sylvar::client::masterdata {

// ---- StatusChoice ----------------------------------------------------------------------

StatusChoice::StatusChoice(TfrmComJbzl* window, const QStringList& captions)
    : QObject(window), group_(new QButtonGroup(this)) {
    // The buttons go into the window's TopControls widget, and the caption order gives the button
    // ids that Status() reads back, so the captions must list in use, not in use, then all.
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
    // Checking the first button directly emits no click, so building the choice does not reload
    // the list; at least one caption is needed for button(0) to exist.
    group_->button(0)->setChecked(true);
    connect(group_, &QButtonGroup::idClicked, this, [window](int) {
        // A click before the window is shown only records the choice, and the first OpenDataSet
        // then reads it through Status().
        if (!window->IsShown())
            return;
        window->OpenDataSet();
        window->DBGrid1->setFocus();
    });
}

RecordStatus StatusChoice::Status() const {
    // Id 0 means in use and 1 not in use; any other id, including 2 or -1 when nothing is checked,
    // means all.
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
    // An index with no button does nothing; click() emits idClicked like the user's click, so a
    // shown list reloads.
    if (QAbstractButton* b = group_->button(index))
        b->click();
}

// ---- Duplicates ---------------------------------------------------------------------------

void RejectDuplicates(TfrmComEdit& dialog, const QString& table, const QStringList& fields) {
    ClientDataSet& ds = dialog.EditDataSet();
    // The row's own ID is passed so that re-saving a record with its unchanged code does not count
    // as a duplicate.
    const qint64 id = ds.FieldByName(QStringLiteral("ID")).AsInteger();
    for (const QString& name : fields) {
        const Field& f = ds.FieldByName(name);
        // Blank values are skipped, so several rows may leave an optional field empty.
        if (f.AsString().trimmed().isEmpty())
            continue;
        if (!AnotherRowHolds(table, name, f.AsString(), id))
            continue;
        AppMessages().warning(QStringLiteral("录入错误"), QStringLiteral("已有重复资料!"));
        for (QWidget* w : dialog.findChildren<QWidget*>()) {
            // Every control bound to the field through its mdField property takes the focus in
            // turn, so the last one found keeps it.
            if (w->property("mdField").toString().compare(name, Qt::CaseInsensitive) == 0)
                w->setFocus();
        }
        if (name.compare(QStringLiteral("BH"), Qt::CaseInsensitive) == 0 ||
            name.compare(QStringLiteral("MC"), Qt::CaseInsensitive) == 0)
            dialog.DBEdit1->setFocus();
        // Only the first repeated field is reported, because EAbort ends the loop and the post.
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
                // The break lists a table once even when it holds several of the columns.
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
    // Conditions are padded with the last one given, or with empty strings: tables {A, B, C} with
    // conditions {"x"} give {"x", "x", "x"}, keeping both lists in step position by position.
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
        // A table with columns KHID and GYSID gives the condition "KHID = [ID] or GYSID = [ID]".
        conditions.append(named.join(QStringLiteral(" or ")));
    }
    return {tables.join(QStringLiteral("; ")), conditions.join(QStringLiteral("; "))};
}

// ---- Required note ---------------------------------------------------------------------------

QLabel* AddRequiredNote(TfrmComEdit* dialog, const QString& text) {
    QLabel* note = RequiredNote(dialog, text);
    // The note takes a new row under the existing fields, in column 1 where the field controls
    // sit.
    dialog->FieldsLayout->addWidget(note, dialog->FieldsLayout->rowCount(), 1);
    return note;
}

} // namespace sylvar::client::masterdata
