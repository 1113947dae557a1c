/*
 * Builds and runs the query dialog: a four-column grid with one row per offered field, combo boxes
 * that float over the field, comparison and combination cells, and a history list placed by the
 * value cell. Each show runs Prepare, which gathers fields from the caller's dataset or grid and
 * rebuilds the rows, unless 保存查询内容 keeps the last caller's grid. eventFilter routes keys and focus
 * changes between the grid, the open combo (openBox_) and the list. btnOkClick checks every used
 * row, records values and comparisons, and joins the conditions into FilterText. done clears the
 * caller's grid and dataset pointers.
 */
#include "client/tools/filter.h"

#include "client/data/dataset.h"
#include "client/data/messages.h"
#include "client/forms/waitcursor.h"
#include "client/tools/dbgrid.h"
#include "client/tools/folders.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace sylvar::client {

namespace {

// Used both as the window title and as the caption of every warning the dialog shows.
const QString kTitle = QStringLiteral("资料查询");

// Matches the order of the header labels set in the constructor; every cell access goes through
// these indexes.
enum Column { ColField = 0, ColComparison = 1, ColValue = 2, ColCombination = 3 };

// A comparison whose caption contains 空值 tests for emptiness, so its row takes part without a
// value; colourRows, the Delete key and btnOkClick all rely on this.
bool emptinessCaption(const QString& caption) {
    return caption.contains(QStringLiteral("空值"));
}

// Every grid cell is made here; only value cells get ItemIsEditable, so the other three columns
// change only through their drop-downs or SetRow.
QTableWidgetItem* cell(const QString& text, bool editable) {
    auto* item = new QTableWidgetItem(text);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

} // namespace

TfrmFilter::TfrmFilter(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFilter"));
    setWindowTitle(kTitle);

    // Starts with no rows; rebuild adds them once the fields are known.
    StringGrid1 = new QTableWidget(0, 4, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("查询项目"), QStringLiteral("比较方式"), QStringLiteral("查询内容"), QStringLiteral("组合方式")});
    const int widths[] = {108, 90, 120, 64};
    for (int c = 0; c < 4; ++c)
        StringGrid1->setColumnWidth(c, widths[c]);
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    StringGrid1->verticalHeader()->setDefaultSectionSize(21);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Only the value column takes typing; the others are chosen from their lists.
    StringGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::DoubleClicked);

    // Each drop-down is a child of the viewport, so a visualItemRect can be used directly as its
    // geometry over the cell. It stays hidden until ShowDropDown. The event filter lets Enter, Esc
    // and focus-out close it, and picking an item closes it and keeps the choice.
    auto dropDown = [this](const char* name, const QStringList& items) {
        auto* box = new QComboBox(StringGrid1->viewport());
        box->setObjectName(QString::fromLatin1(name));
        box->addItems(items);
        box->hide();
        box->installEventFilter(this);
        connect(box, &QComboBox::activated, this, [this, box] { closeDropDown(box, true); });
        return box;
    };
    // Filled with the field captions by rebuild.
    cbXm = dropDown("cbXm", {});
    cbBjfs = dropDown("cbBjfs", ComparisonCaptions());
    cbZhfs = dropDown("cbZhfs", CombinationCaptions());

    // Takes no focus when clicked, so the grid keeps its current cell while the history opens.
    btnHistory = new QToolButton(StringGrid1->viewport());
    btnHistory->setObjectName(QStringLiteral("btnHistory"));
    btnHistory->setText(QStringLiteral("…"));
    btnHistory->setFocusPolicy(Qt::NoFocus);
    btnHistory->hide();
    connect(btnHistory, &QToolButton::clicked, this, [this] { ShowHistory(); });

    // A child of the dialog rather than of the viewport, so ShowHistory can place it past the
    // grid's edge; its position is therefore mapped into dialog coordinates.
    lstHistory = new QListWidget(this);
    lstHistory->setObjectName(QStringLiteral("lstHistory"));
    lstHistory->setMouseTracking(true);
    lstHistory->hide();
    lstHistory->installEventFilter(this);
    // The selection follows the mouse; a click takes the value.
    connect(lstHistory, &QListWidget::itemEntered, lstHistory,
            [this](QListWidgetItem* item) { lstHistory->setCurrentItem(item); });
    connect(lstHistory, &QListWidget::itemClicked, this, [this] { takeHistory(); });

    CheckBox1 = new QCheckBox(QStringLiteral("保存查询内容(&S)"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    btnClear = new QPushButton(QStringLiteral("清空内容(&D)"), this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnIni = new QPushButton(QStringLiteral("初始化"), this);
    btnIni->setObjectName(QStringLiteral("btnIni"));
    btnIni->setToolTip(QStringLiteral("初始化查询项目的排列顺序"));
    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // No button becomes the dialog's default when it takes focus; what Enter does inside the grid
    // is decided by eventFilter.
    for (QPushButton* b : {btnClear, btnIni, btnOk, btnCancel})
        b->setAutoDefault(false);
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    connect(btnIni, &QPushButton::clicked, this, [this] { btnIniClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    // Goes through the overridden reject, so an open list closes before the window does.
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox1);
    buttons->addStretch(1);
    buttons->addWidget(btnClear);
    buttons->addWidget(btnIni);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StringGrid1, 1);
    layout->addLayout(buttons);
    resize(480, 460);

    // The grid's own filter handles Enter, Delete and F4.
    StringGrid1->installEventFilter(this);
    // A click on a field, comparison or combination cell opens that column's list at once; the
    // value cell is typed into instead.
    connect(StringGrid1, &QTableWidget::cellClicked, this, [this](int, int column) {
        if (column != ColValue)
            ShowDropDown(column);
    });
    // Keeps the history button on the current value cell and hides it in other columns.
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this] { placeHistoryButton(); });
    // Recolours after any edit; colourRows blocks the grid's signals itself, so its own background
    // changes do not call it again.
    connect(StringGrid1, &QTableWidget::itemChanged, this, [this] { colourRows(); });
    // Enter after typing a value goes on to 确定.
    connect(StringGrid1->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                // SubmitModelCache is the hint the delegate sends when an edit is ended with
                // Enter. The queued call moves focus only after the editor has finished closing,
                // and only when the row now has a value.
                const int row = StringGrid1->currentRow();
                if (hint == QAbstractItemDelegate::SubmitModelCache && row >= 0 &&
                    !StringGrid1->item(row, ColValue)->text().trimmed().isEmpty())
                    QMetaObject::invokeMethod(btnOk, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
            });
}

// True only while focus sits in a QLineEdit inside the grid, which is the delegate's open editor.
bool TfrmFilter::editing() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus && focus != StringGrid1 && StringGrid1->isAncestorOf(focus) && qobject_cast<const QLineEdit*>(focus);
}

TfrmFilter::~TfrmFilter() = default;

// ---- The fields and the grid -------------------------------------------------------------

// Every data field with a caption, never an identifier; with the grid's
// dataset only what its visible columns show, under the column's title.
// Of two fields under one caption (a code beside its text) the grid's wins.
void TfrmFilter::offerFields() {
    // Rebuilt on every Prepare. Without an active dataset nothing is offered, so rebuild leaves
    // the grid empty.
    fields_.clear();
    ClientDataSet* ds = SourceDataSet ? SourceDataSet : (SourceGrid ? SourceGrid->DataSet() : nullptr);
    if (!ds || !ds->Active())
        return;
    // Keys are upper case, so grid columns match field names whatever their case. A column without
    // a title falls back to its field's DisplayLabel.
    QHash<QString, QString> shown; // field name, upper case → the column's title
    if (SourceGrid) {
        for (const GridColumn& c : SourceGrid->Columns()) {
            if (!c.Visible)
                continue;
            QString title = c.Title;
            if (title.isEmpty()) {
                if (const Field* f = ds->FindField(c.FieldName))
                    title = f->DisplayLabel;
            }
            shown.insert(c.FieldName.toUpper(), title);
        }
    }
    QHash<QString, int> byLabel;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        const Field& f = ds->FieldAt(i);
        const QString name = f.FieldName();
        const QString upper = name.toUpper();
        // Skips every name ending in ID, so "KHID" and "ID" are both dropped, as well as ITMP.
        if (upper.endsWith(QStringLiteral("ID")) || upper == QStringLiteral("ITMP"))
            continue;
        // Only plain data fields qualify: visible, Tag zero and not Boolean.
        if (f.Kind() != FieldKind::Data || !f.Visible || f.Tag != 0 || f.DataType() == FieldType::Boolean)
            continue;
        const bool inGrid = shown.contains(upper);
        // Without SourceDataSet, a field counts only when a visible grid column shows it.
        if (!SourceDataSet && !inGrid)
            continue;
        const QString label = inGrid ? shown.value(upper) : f.DisplayLabel;
        if (label.isEmpty() || label == name)
            continue; // no caption of its own: nothing a clerk would recognise
        QueryField q;
        q.name = name;
        q.label = label;
        // The kind sets how many rows the field gets (two for a date) and how CheckQueryValue
        // treats its value; only text keeps the field size.
        q.kind = f.IsNumeric() ? QueryValueKind::Number
                 : f.DataType() == FieldType::Date ? QueryValueKind::Date
                                                    : QueryValueKind::Text;
        q.size = q.kind == QueryValueKind::Text ? f.Size : 0;
        // The field's position in the dataset, not in fields_, which skips fields.
        q.index = i;
        // On a caption already taken, the earlier field stays unless it is missing from the grid
        // and this one is shown. For example, a code field labelled 客户 and not in the grid gives
        // way to a name field labelled 客户 that is, and the name field takes the code field's place
        // in the order.
        if (const auto at = byLabel.find(label); at != byLabel.end()) {
            if (inGrid && !shown.contains(fields_[*at].name.toUpper()))
                fields_[*at] = q;
            continue;
        }
        // byLabel holds the position in fields_, so a replacement keeps the first field's place.
        byLabel.insert(label, int(fields_.size()));
        fields_.append(q);
    }
}

void TfrmFilter::rebuild() {
    const QMap<QString, QString> remembered = RememberedComparisons(WindowName);
    // Signals stay blocked while rows are half built: an itemChanged would run colourRows on rows
    // whose later cells do not exist yet.
    const QSignalBlocker quiet(StringGrid1);
    StringGrid1->clearContents();
    StringGrid1->setRowCount(0);
    // Every row gets all four items; the rest of the class calls item() without checking for null.
    auto addRow = [this](const QString& label, const QString& comparison) {
        const int row = StringGrid1->rowCount();
        StringGrid1->insertRow(row);
        StringGrid1->setItem(row, ColField, cell(label, false));
        StringGrid1->setItem(row, ColComparison, cell(comparison, false));
        StringGrid1->setItem(row, ColValue, cell(QString(), true));
        // Starts on the first combination caption, the same one SetRow writes when orNext is
        // false.
        StringGrid1->setItem(row, ColCombination, cell(CombinationCaptions().first(), false));
    };
    for (const QueryField& f : fields_) {
        if (f.kind == QueryValueKind::Date) {
            // A date is a range: from and to, whatever was used last time.
            addRow(f.label, ComparisonCaption(Comparison::AtLeast));
            addRow(f.label, ComparisonCaption(Comparison::AtMost));
            continue;
        }
        // A remembered comparison is used only if ComparisonOf still recognises its caption;
        // otherwise Equal. Date rows never read it.
        const QString last = remembered.value(f.label);
        addRow(f.label, ComparisonOf(last) ? last : ComparisonCaption(Comparison::Equal));
    }
    cbXm->clear();
    for (const QueryField& f : fields_)
        cbXm->addItem(f.label);
}

void TfrmFilter::Prepare() {
    FilterText.clear();
    UsedLabels.clear();
    offerFields();
    for (QComboBox* box : {cbXm, cbBjfs, cbZhfs})
        box->hide();
    lstHistory->hide();
    // The grid is kept only for the same caller, with 保存查询内容 ticked and rows present; the cursor
    // then goes to row 0. Otherwise the grid is rebuilt and the history file's 1-based row is
    // used: a stored 3 gives row 2, and anything out of range gives 0.
    const bool keep = WindowName == lastWindow_ && CheckBox1->isChecked() && StringGrid1->rowCount() > 0;
    int row = 0;
    if (!keep) {
        lastWindow_ = WindowName;
        CheckBox1->setChecked(false);
        rebuild();
        row = QueryHistoryFile(ProgramFolder(), WindowName).Row() - 1;
        if (row < 0 || row >= StringGrid1->rowCount())
            row = 0;
    }
    colourRows();
    if (StringGrid1->rowCount() > 0)
        StringGrid1->setCurrentCell(row, ColValue);
    StringGrid1->setFocus();
    placeHistoryButton();
}

void TfrmFilter::showEvent(QShowEvent* event) {
    // Prepare runs after the base show, so focus and button placement apply to the visible window.
    QDialog::showEvent(event);
    Prepare();
}

void TfrmFilter::done(int result) {
    // Every way of closing comes through here, so no floating control is still shown at the next
    // open, and the caller's grid and dataset are no longer referenced.
    for (QComboBox* box : {cbXm, cbBjfs, cbZhfs})
        box->hide();
    lstHistory->hide();
    SourceGrid = nullptr;
    SourceDataSet = nullptr;
    QDialog::done(result);
}

// Esc closes an open list first, never the window under it.
void TfrmFilter::reject() {
    // An open drop-down closes without keeping its choice, and the dialog stays open.
    if (openBox_ && openBox_->isVisible()) {
        closeDropDown(openBox_, false);
        return;
    }
    if (lstHistory->isVisible()) {
        lstHistory->hide();
        StringGrid1->setFocus();
        return;
    }
    QDialog::reject();
}

const QueryField* TfrmFilter::fieldOf(const QString& label) const {
    // Returns the first match; offerFields leaves each caption only once in fields_.
    for (const QueryField& f : fields_) {
        if (f.label == label)
            return &f;
    }
    return nullptr;
}

int TfrmFilter::RowOf(const QString& label, int nth) const {
    for (int row = 0; row < StringGrid1->rowCount(); ++row) {
        // nth is decremented only on a matching caption, so nth counts matches from zero: for a
        // date, 0 gives the from row and 1 the to row. Returns -1 when there is no such row.
        if (StringGrid1->item(row, ColField)->text() == label && nth-- == 0)
            return row;
    }
    return -1;
}

void TfrmFilter::SetRow(int row, const QString& comparison, const QString& value, bool orNext) {
    // An empty comparison leaves the row's current one in place; the value is written as given.
    if (!comparison.isEmpty())
        StringGrid1->item(row, ColComparison)->setText(comparison);
    StringGrid1->item(row, ColValue)->setText(value);
    StringGrid1->item(row, ColCombination)->setText(CombinationCaptions().at(orNext ? 1 : 0));
}

// Rows that take part (a value, or a test for emptiness) stand out.
void TfrmFilter::colourRows() {
    const QSignalBlocker quiet(StringGrid1);
    // Used rows take the palette's tooltip background and the others white.
    const QColor marked = QApplication::palette().color(QPalette::ToolTipBase);
    for (int row = 0; row < StringGrid1->rowCount(); ++row) {
        const bool used = !StringGrid1->item(row, ColValue)->text().trimmed().isEmpty() ||
                          emptinessCaption(StringGrid1->item(row, ColComparison)->text());
        for (int c = 0; c < 4; ++c)
            StringGrid1->item(row, c)->setBackground(used ? marked : QColor(Qt::white));
    }
}

// ---- Drop-downs and the history ---------------------------------------------------------

void TfrmFilter::ShowDropDown(int column) {
    const int row = StringGrid1->currentRow();
    // The value column has no drop-down, so column 2 returns without doing anything.
    QComboBox* box = column == ColField ? cbXm : column == ColComparison ? cbBjfs : column == ColCombination ? cbZhfs
                                                                                                          : nullptr;
    if (!box || row < 0)
        return;
    // Makes the cell current, because closeDropDown writes back into the current row.
    StringGrid1->setCurrentCell(row, column);
    box->setGeometry(StringGrid1->visualItemRect(StringGrid1->item(row, column)));
    box->setCurrentText(StringGrid1->item(row, column)->text());
    // A cell text that is not among the items sets index -1 and an empty current text, and
    // closeDropDown then leaves the cell as it was.
    box->setCurrentIndex(box->findText(StringGrid1->item(row, column)->text()));
    openBox_ = box;
    box->show();
    box->raise();
    box->setFocus();
}

// The drop-down's text goes into its cell (unless dropped); the cursor moves
// on: right of the field and the comparison, to the next row's value after
// the combination, to 确定 after the last row.
void TfrmFilter::closeDropDown(QComboBox* box, bool keep) {
    // Ends a second close at once: hiding the box and refocusing the grid sends it a FocusOut that
    // comes back here.
    if (!box->isVisible())
        return;
    box->hide();
    openBox_ = nullptr;
    const int row = StringGrid1->currentRow();
    const int column = box == cbXm ? ColField : box == cbBjfs ? ColComparison : ColCombination;
    if (row < 0)
        return;
    if (keep && !box->currentText().isEmpty())
        StringGrid1->item(row, column)->setText(box->currentText());
    colourRows();
    StringGrid1->setFocus();
    // For example, closing the combination list on the last row focuses 确定; on any other row the
    // cursor moves to the next row's value.
    if (column == ColCombination) {
        if (row + 1 < StringGrid1->rowCount())
            StringGrid1->setCurrentCell(row + 1, ColValue);
        else
            btnOk->setFocus();
    } else {
        StringGrid1->setCurrentCell(row, column + 1);
    }
}

void TfrmFilter::placeHistoryButton() {
    const int row = StringGrid1->currentRow();
    if (row < 0 || StringGrid1->currentColumn() != ColValue || !StringGrid1->item(row, ColValue)) {
        btnHistory->hide();
        return;
    }
    const QRect r = StringGrid1->visualItemRect(StringGrid1->item(row, ColValue));
    // The button is square, as wide as the cell is high. For a cell 21 high whose right edge is at
    // 339, it covers x 319 to 339.
    const int w = r.height();
    btnHistory->setGeometry(r.right() - w + 1, r.top(), w, r.height());
    btnHistory->show();
    btnHistory->raise();
}

void TfrmFilter::ShowHistory() {
    const int row = StringGrid1->currentRow();
    if (row < 0)
        return;
    const QString label = StringGrid1->item(row, ColField)->text();
    // Values come from the history file for this row's caption. An empty history gets one blank
    // entry, so the list still opens and picking that entry clears the value.
    QStringList values = QueryHistoryValues(QueryHistoryFile(ProgramFolder(), WindowName).History(label));
    if (values.isEmpty())
        values.append(QString());
    lstHistory->clear();
    lstHistory->addItems(values);
    lstHistory->setCurrentRow(0);
    const QRect r = StringGrid1->visualItemRect(StringGrid1->item(row, ColValue));
    const QPoint below = StringGrid1->viewport()->mapTo(this, r.bottomLeft() + QPoint(0, 1));
    // For example, with rows 18 high, 5 values give 96 and 10 values would give 186, which is
    // capped at 160. The width is at least 160.
    const int height = std::min(lstHistory->sizeHintForRow(0) * int(values.size()) + 6, 160);
    QRect place(below, QSize(std::max(r.width(), 160), height));
    // Too near the window's bottom: above the cell.
    if (place.bottom() > this->height() - 22)
        place.moveBottom(StringGrid1->viewport()->mapTo(this, r.topLeft()).y() - 1);
    lstHistory->setGeometry(place);
    lstHistory->show();
    lstHistory->raise();
    lstHistory->setFocus();
}

void TfrmFilter::takeHistory() {
    // Copies the highlighted entry into the value cell and sends focus to 确定.
    const int row = StringGrid1->currentRow();
    if (row >= 0 && lstHistory->currentItem())
        StringGrid1->item(row, ColValue)->setText(lstHistory->currentItem()->text());
    lstHistory->hide();
    btnOk->setFocus();
}

bool TfrmFilter::eventFilter(QObject* watched, QEvent* event) {
    // A combo losing focus closes and keeps its choice only while its popup is hidden, since
    // opening the popup also takes focus. The list hides when focus leaves it and its children.
    // Returning false lets the focus change go on.
    if (event->type() == QEvent::FocusOut) {
        if (auto* box = qobject_cast<QComboBox*>(watched); box && box == openBox_ && !box->view()->isVisible())
            closeDropDown(box, true);
        if (watched == lstHistory && lstHistory->isVisible() && !lstHistory->isAncestorOf(QApplication::focusWidget()))
            lstHistory->hide();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (auto* box = qobject_cast<QComboBox*>(watched)) {
        // Esc keeps the shown choice here, just as Enter does.
        if (enter || key->key() == Qt::Key_Escape) {
            closeDropDown(box, true);
            return true;
        }
        return false;
    }
    if (watched == lstHistory) {
        if (enter) {
            takeHistory();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            lstHistory->hide();
            StringGrid1->setFocus();
            return true;
        }
        return false;
    }
    if (watched != StringGrid1)
        return QDialog::eventFilter(watched, event);
    const int row = StringGrid1->currentRow();
    const int column = StringGrid1->currentColumn();
    if (row < 0)
        return false;
    // Enter on a field, comparison or combination cell opens its list. On a value cell with text
    // it moves to 确定. On an empty value the grid handles it.
    if (enter) {
        if (column != ColValue) {
            ShowDropDown(column);
            return true;
        }
        if (!StringGrid1->item(row, ColValue)->text().trimmed().isEmpty()) {
            btnOk->setFocus();
            return true;
        }
        return false;
    }
    // On an emptiness test Delete first puts back Equal; otherwise it clears the value, so a
    // second Delete on such a row clears the value.
    if (key->key() == Qt::Key_Delete) {
        QTableWidgetItem* comparison = StringGrid1->item(row, ColComparison);
        if (emptinessCaption(comparison->text()))
            comparison->setText(ComparisonCaption(Comparison::Equal));
        else
            StringGrid1->item(row, ColValue)->setText(QString());
        colourRows();
        return true;
    }
    if (key->key() == Qt::Key_F4 && column == ColValue) {
        ShowHistory();
        return true;
    }
    return false;
}

// ---- The commands ------------------------------------------------------------------------

void TfrmFilter::btnClearClick() {
    // Clears values only; comparisons and combinations stay, so an emptiness test still takes
    // part.
    for (int row = 0; row < StringGrid1->rowCount(); ++row)
        StringGrid1->item(row, ColValue)->setText(QString());
    colourRows();
}

void TfrmFilter::btnIniClick() {
    // Forgets the remembered comparisons and the kept caller, so the next Prepare rebuilds with
    // defaults; closes as cancelled with an empty FilterText.
    ForgetComparisons(WindowName);
    lastWindow_.clear();
    FilterText.clear();
    QDialog::reject();
}

void TfrmFilter::btnOkClick() {
    WaitCursor wait;
    // A value still being typed goes into its cell first (moving the cursor commits it).
    if (const int current = StringGrid1->currentRow(); current >= 0 && editing()) {
        const int column = StringGrid1->currentColumn();
        // Leaving for another column and coming back closes the open editor and commits its text;
        // from the field column it goes to the comparison column, so the move always changes
        // column.
        StringGrid1->setCurrentCell(current, column == ColField ? ColComparison : ColField);
        StringGrid1->setCurrentCell(current, column);
    }
    QueryHistoryFile history(ProgramFolder(), WindowName);
    QList<std::pair<QString, bool>> conditions;
    QStringList labels;
    bool recorded = false;
    for (int row = 0; row < StringGrid1->rowCount(); ++row) {
        QTableWidgetItem* valueCell = StringGrid1->item(row, ColValue);
        const QString value = valueCell->text().trimmed();
        // Writes the trimmed value back, so the cell shows what is checked and recorded.
        if (valueCell->text() != value)
            valueCell->setText(value);
        const std::optional<Comparison> comparison = ComparisonOf(StringGrid1->item(row, ColComparison)->text());
        const QueryField* field = fieldOf(StringGrid1->item(row, ColField)->text());
        // Skips a row whose comparison caption is not recognised or whose caption names no offered
        // field.
        if (!comparison || !field)
            continue;
        const bool emptiness = TestsEmptiness(*comparison);
        if (value.isEmpty() && !emptiness)
            continue;
        const QueryRow query{*field, *comparison, value,
                             StringGrid1->item(row, ColCombination)->text() == CombinationCaptions().at(1)};
        const QueryValueCheck check = CheckQueryValue(query);
        if (!check.ok) {
            // What passed before this row stays recorded.
            if (recorded)
                history.Save();
            AppMessages().warning(kTitle, check.message);
            // The cursor goes to the comparison cell if the check blames the comparison, and to
            // the value cell otherwise.
            StringGrid1->setCurrentCell(row, check.comparisonAtFault ? ColComparison : ColValue);
            StringGrid1->setFocus();
            return;
        }
        // Emptiness rows count in UsedLabels but put nothing into the history.
        labels.append(field->label);
        // Only a row that passed is remembered: its value, its row, its comparison.
        if (!emptiness) {
            // Stored 1-based, so the last row that passes wins: with rows 0 and 4 used, 5 is
            // stored and the next Prepare starts on row 4.
            history.SetRow(row + 1);
            history.Record(field->label, value);
            RememberComparison(WindowName, *field, *comparison);
            recorded = true;
        }
        // Uses the value as CheckQueryValue returned it, not the raw cell text.
        conditions.append({QueryCondition(query, check.value), query.orNext});
    }
    if (recorded)
        history.Save();
    const QString text = JoinQueryConditions(conditions);
    // No row made a condition: the caller gets a rejection and an empty FilterText.
    if (text.isEmpty()) {
        AppMessages().warning(kTitle, QStringLiteral("没有输入有效的查询条件, 本次查询将被取消."));
        FilterText.clear();
        QDialog::reject();
        return;
    }
    FilterText = text;
    UsedLabels = labels;
    accept();
}

TfrmFilter& QueryWindow() {
    // QPointer goes null if the window is deleted, and the next call then makes a new one; it has
    // no parent.
    static QPointer<TfrmFilter> window;
    if (!window)
        window = new TfrmFilter(nullptr);
    return *window;
}

} // namespace sylvar::client
