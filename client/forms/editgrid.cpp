#include "client/forms/editgrid.h"

#include "client/data/format.h"
#include "client/data/error_text.h"
#include "client/data/messages.h"
#include "client/data/model.h"
#include "client/data/user_options.h"
#include "client/forms/abort.h"
#include "common/values.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <algorithm>

namespace sylvar::client {

namespace {

bool sameValue(const QVariant& a, const QVariant& b) {
    if (IsNullValue(a) || IsNullValue(b))
        return IsNullValue(a) && IsNullValue(b);
    bool aNumber = false, bNumber = false;
    const double x = a.toDouble(&aNumber), y = b.toDouble(&bNumber);
    if (aNumber && bNumber && a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString)
        return x == y;
    return a == b;
}

bool isEditing(const ClientDataSet* ds) {
    return ds && (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert);
}

// Digits after the point that a number pattern shows ("#,0.00": 2, "#,0.###": 3).
int decimalsOf(const QString& pattern) {
    const qsizetype point = pattern.indexOf(u'.');
    if (point < 0)
        return 0;
    int n = 0;
    for (qsizetype i = point + 1; i < pattern.size(); ++i) {
        if (pattern[i] == u'0' || pattern[i] == u'#')
            ++n;
    }
    return n;
}

// The pattern numbers are typed in: no thousands separators.
QString editPatternOf(const Field& f) {
    return !f.EditFormat.isEmpty() ? f.EditFormat : EditFormatOf(f.DisplayFormat);
}

// The ellipsis button takes the right end of a cell, as wide as the cell is high.
int pickWidth(const QRect& cell) {
    return std::min(cell.height(), cell.width() / 2);
}

const QString kDateMask = QStringLiteral("9999-99-99;_");

// The column titles. Qt forgets a header's size hint whenever a cell's data
// changes and measures every title again at the next layout, which follows
// every new row: entering a long document measured the titles at each line.
// A cell's value is nothing to the titles unless a column sizes itself to
// its contents.
class Titles : public QHeaderView {
public:
    explicit Titles(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override {
        for (int i = 0; i < count(); ++i) {
            if (sectionResizeMode(i) == QHeaderView::ResizeToContents) {
                QHeaderView::dataChanged(topLeft, bottomRight, roles);
                return;
            }
        }
    }
};

} // namespace

// ---- The model: one column per grid column, one row per fetched dataset row ----------

class TEditGrid::Model : public DataSourceRowsModel {
public:
    Model(TEditGrid* grid, DataSource* source) : DataSourceRowsModel(source, grid), grid_(grid) {
        // A field change reaches further than its own cell: calculated amounts
        // and the window's change reactions rewrite the row.
        // Cells read the dataset when painted, so the view hears once, when
        // the events run, which rows to paint again: a window filling lines
        // sets many fields of many rows in one go.
        connect(source, &DataSource::dataChanged, this, [this](Field*) {
            ClientDataSet* ds = dataSet();
            const int row = ds ? ds->RecNo() : -1;
            if (row < 0 || row >= rows() || columnCount() == 0)
                return;
            if (changedFirst_ >= 0) {
                changedFirst_ = std::min(changedFirst_, row);
                changedLast_ = std::max(changedLast_, row);
                return;
            }
            changedFirst_ = changedLast_ = row;
            QMetaObject::invokeMethod(this, [this] { announceChanged(); }, Qt::QueuedConnection);
        });
    }

    void announceChanged() {
        const int first = changedFirst_, last = std::min(changedLast_, rows() - 1);
        changedFirst_ = changedLast_ = -1;
        if (first >= 0 && first <= last && columnCount() > 0)
            emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    }

    void ColumnsChanged() {
        beginResetModel();
        recount();
        endResetModel();
    }

    // The text an editor starts with: numbers in their typing pattern.
    QString EditText(int row, int column) const {
        ClientDataSet* ds = dataSet();
        Field* f = grid_->FieldOf(column);
        if (!ds || !f || row < 0 || row >= ds->RecordCount())
            return {};
        if (f->IsNumeric() && !f->OnGetText && !f->DisplayFormat.isEmpty()) {
            const QVariant v = ds->ValueAt(row, f->Index());
            return IsNullValue(v) ? QString() : FormatFloat(editPatternOf(*f), ToFloat(v));
        }
        return ds->EditTextAt(row, f->Index());
    }

    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(grid_->Columns().size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        ClientDataSet* ds = dataSet();
        Field* f = grid_->FieldOf(index.column());
        if (!ds || !f || index.row() >= ds->RecordCount() || isRemoving(index.row()))
            return {};
        const bool check = f->DataType() == FieldType::Boolean;
        switch (role) {
        case Qt::DisplayRole:
            return check ? QVariant() : QVariant(ds->DisplayTextAt(index.row(), f->Index()));
        case Qt::EditRole:
            return EditText(index.row(), index.column());
        case Qt::CheckStateRole:
            if (!check)
                return {};
            return ToFloat(ds->ValueAt(index.row(), f->Index())) != 0 ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(f->Alignment());
        case Qt::BackgroundRole:
            if (grid_->ColumnEditable(index.column()))
                return {};
            // Cells a user cannot type into look like the window behind them.
            {
                const QPalette& p = grid_->palette();
                const QColor base = p.color(QPalette::Base), window = p.color(QPalette::Window);
                return QColor((base.red() + window.red()) / 2, (base.green() + window.green()) / 2,
                              (base.blue() + window.blue()) / 2);
            }
        default:
            return {};
        }
    }

    // Every write goes through the dataset: Edit, then the field, so that its
    // checks and the window's reactions run. A refusal is shown here.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        ClientDataSet* ds = dataSet();
        Field* f = grid_->FieldOf(index.column());
        if (!ds || !f || !grid_->ColumnEditable(index.column()) ||
            (role != Qt::EditRole && role != Qt::CheckStateRole))
            return false;
        const QString name = f->FieldName();
        try {
            if (ds->RecNo() != index.row())
                ds->SetRecNo(index.row());
            ds->Edit();
            Field& field = ds->FieldByName(name);
            if (role == Qt::CheckStateRole)
                field.SetValue(value.toInt() == Qt::Checked);
            else
                field.SetText(value.toString());
        } catch (const std::exception& e) {
            grid_->report(e);
            return false;
        }
        return true;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Vertical)
            return role == Qt::DisplayRole ? QVariant(QString()) : QVariant(); // the indicator is drawn
        if (section < 0 || section >= grid_->Columns().size())
            return {};
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        if (role != Qt::DisplayRole)
            return {};
        return grid_->titleOf(section);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (!grid_->ColumnEditable(index.column()))
            return flags;
        const Field* f = grid_->FieldOf(index.column());
        return flags |
               (f && f->DataType() == FieldType::Boolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
    }

private:
    TEditGrid* grid_;
    int changedFirst_ = -1; // the rows changed since the view last heard
    int changedLast_ = -1;
};

// ---- The delegate: editors by field type, check boxes, and the grid's keys -------------

class TEditGrid::Delegate : public QStyledItemDelegate {
public:
    Delegate(TEditGrid* grid, bool horizontalLines, bool verticalLines)
        : QStyledItemDelegate(grid), grid_(grid), horizontal_(horizontalLines), vertical_(verticalLines) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        Field* f = grid_->FieldOf(index.column());
        if (!f || f->DataType() == FieldType::Boolean || !grid_->ColumnEditable(index.column()))
            return nullptr;
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        edit->setAlignment(f->Alignment());
        switch (f->DataType()) {
        case FieldType::Text:
            if (f->Size > 0)
                edit->setMaxLength(f->Size);
            break;
        case FieldType::Integer:
        case FieldType::SmallInt:
        case FieldType::Float: {
            // As many decimals as the field shows, and no thousands separators.
            const bool whole = f->DataType() != FieldType::Float;
            const QString pattern = whole ? QString() : editPatternOf(*f);
            const int decimals = decimalsOf(pattern);
            const QString number = whole               ? QStringLiteral("-?\\d*")
                                   : pattern.isEmpty() ? QStringLiteral("-?\\d*\\.?\\d*")
                                   : decimals == 0     ? QStringLiteral("-?\\d*")
                                                   : QStringLiteral("-?\\d*(\\.\\d{0,%1})?").arg(decimals);
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(number), edit));
            break;
        }
        case FieldType::Date:
            edit->setInputMask(kDateMask);
            break;
        default:
            break;
        }
        grid_->editorOpened(edit, index);
        return edit;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // Filled once: a row rewritten while the editor is open keeps the typed text.
        if (editor->property("filled").toBool())
            return;
        editor->setProperty("filled", true);
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setText(index.data(Qt::EditRole).toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        grid_->writeEditor(editor, index);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override {
        QRect r = option.rect;
        if (grid_->ColumnHasPicker(index.column()))
            r.setRight(r.right() - pickWidth(r));
        editor->setGeometry(r);
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        grid_->editorClosing(editor);
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    // The grid's keys reach the grid from the editor too; everything else
    // is the editor's. Losing focus to another control stores the text.
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* editor = qobject_cast<QWidget*>(object);
        if (!editor)
            return false;
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            if (grid_->isGridKey(static_cast<QKeyEvent*>(event))) {
                event->accept();
                return true;
            }
            return false;
        case QEvent::KeyPress:
            if (grid_->isGridKey(static_cast<QKeyEvent*>(event))) {
                grid_->handleKey(static_cast<QKeyEvent*>(event));
                return true;
            }
            return false;
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // A message box or a picker window takes the focus only for a while.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                grid_->editorFocusLost(editor);
            return false;
        }
        default:
            return false;
        }
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        const Field* f = grid_->FieldOf(index.column());
        if (!f || f->DataType() != FieldType::Boolean)
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint()) &&
                grid_->ColumnEditable(index.column())) {
                const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
                model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            }
            return true;
        }
        return event->type() == QEvent::MouseButtonDblClick;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const Field* f = grid_->FieldOf(index.column());
        if (f && f->DataType() == FieldType::Boolean) {
            // A centred box rather than the item view's box at the left.
            QStyleOptionViewItem cell = option;
            initStyleOption(&cell, index);
            const bool on = cell.checkState == Qt::Checked;
            cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
            cell.text.clear();
            QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
            style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
            QStyleOptionButton box;
            box.state = on ? QStyle::State_On : QStyle::State_Off;
            if (grid_->ColumnEditable(index.column()))
                box.state |= QStyle::State_Enabled;
            const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, cell.widget);
            const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, cell.widget);
            box.rect = QRect(cell.rect.center().x() - w / 2, cell.rect.center().y() - h / 2, w, h);
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, cell.widget);
        } else if (index == grid_->currentIndex() && grid_->ColumnHasPicker(index.column())) {
            // The current cell's text clear of the pick button over its right end
            // (a number there would sit under it); the button covers the rest.
            QStyleOptionViewItem cell = option;
            cell.rect.setRight(option.rect.right() - pickWidth(option.rect));
            QStyledItemDelegate::paint(painter, cell, index);
        } else {
            QStyledItemDelegate::paint(painter, option, index);
        }
        // Only the grid lines a user keeps when one of the two kinds is off.
        if (horizontal_ == vertical_)
            return;
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        if (horizontal_)
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        else
            painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }

private:
    TEditGrid* grid_;
    bool horizontal_;
    bool vertical_;
};

// ---- The row indicator: the current row, a row being edited, a new row -----------------

class TEditGrid::Indicators : public QHeaderView {
public:
    explicit Indicators(TEditGrid* grid) : QHeaderView(Qt::Vertical, grid), grid_(grid) {
        setSectionsClickable(false);
        setHighlightSections(false);
    }

    // Every section is a row's height and the strip as narrow as the grid made
    // it: nothing to measure. The view asks for the header's size hint after
    // every inserted row, and measuring 200 sections' labels each time made
    // entering a long document slow.
    QSize sizeHint() const override { return {minimumWidth(), defaultSectionSize()}; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        // The style may leave its label clip behind, empty in a section this narrow.
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        const RowIndicator mark = grid_->Indicator(logicalIndex);
        if (mark == RowIndicator::None)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QColor ink = palette().color(QPalette::WindowText);
        painter->setPen(QPen(ink, 1.2));
        painter->setBrush(ink);
        const QPointF c = QRectF(rect).center();
        const qreal s = std::min(rect.width(), rect.height()) * 0.28;
        switch (mark) {
        case RowIndicator::Current: {
            const QPointF triangle[] = {
                {c.x() - s * 0.6, c.y() - s}, {c.x() + s * 0.7, c.y()}, {c.x() - s * 0.6, c.y() + s}};
            painter->drawPolygon(triangle, 3);
            break;
        }
        case RowIndicator::Editing: // a text cursor
            painter->drawLine(QPointF(c.x(), c.y() - s), QPointF(c.x(), c.y() + s));
            painter->drawLine(QPointF(c.x() - s * 0.5, c.y() - s), QPointF(c.x() + s * 0.5, c.y() - s));
            painter->drawLine(QPointF(c.x() - s * 0.5, c.y() + s), QPointF(c.x() + s * 0.5, c.y() + s));
            break;
        case RowIndicator::Inserting: // a star
            for (int i = 0; i < 3; ++i) {
                const QLineF arm = QLineF::fromPolar(s, 90 + 60 * i).translated(c);
                painter->drawLine(arm.p2(), c - (arm.p2() - c));
            }
            break;
        case RowIndicator::None:
            break;
        }
        painter->restore();
    }

private:
    TEditGrid* grid_;
};

// ---- The grid ------------------------------------------------------------------------------

TEditGrid::TEditGrid(const QString& name, QWidget* parent) : QTableView(parent) {
    setObjectName(name);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);

    const UserOptions& options = CurrentUserOptions();
    setFont(options.gridFont);
    QPalette p = palette();
    p.setColor(QPalette::Base, options.gridBackground);
    setPalette(p);
    setShowGrid(options.horizontalLines && options.verticalLines);
    delegate_ = new Delegate(this, options.horizontalLines, options.verticalLines);
    setItemDelegate(delegate_);

    setHorizontalHeader(new Titles(this));
    setVerticalHeader(new Indicators(this));
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(14);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(8);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { placePickButton(); });

    pickButton_ = new QToolButton(viewport());
    pickButton_->setObjectName(QStringLiteral("btnPick"));
    pickButton_->setText(QStringLiteral("…"));
    pickButton_->setFocusPolicy(Qt::NoFocus);
    pickButton_->setCursor(Qt::ArrowCursor);
    pickButton_->hide();
    connect(pickButton_, &QToolButton::clicked, this, [this] { Pick(); });
}

TEditGrid::~TEditGrid() = default;

void TEditGrid::SetDataSource(DataSource* source) {
    Model* old = model_;
    source_ = source;
    model_ = new Model(this, source);
    setModel(model_);
    delete old;
    // The rows are read again (reopened, changes cancelled, sorted): an open
    // cell belongs to a row that may be gone, so its typing goes unwritten.
    // Closed here, before the view hides it, the focus stays in the grid.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { CancelCell(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        followDataSet(true);
    });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] {
        removing_ = false;
        later(FollowLater);
    });
    connect(source, &DataSource::dataChanged, this, [this](Field* field) {
        if (!field) {
            viewport()->update();
            later(FollowLater);
        }
    });
    // A window posting while a cell is still open (its tool buttons take no
    // focus): the typed text goes in with the row.
    connect(source, &DataSource::aboutToPost, this, [this] {
        ClientDataSet* ds = DataSet();
        if (editor_ && !writing_ && ds && editorIndex_.row() == ds->RecNo() &&
            writeEditor(editor_, editorIndex_))
            CancelCell();
    });
    connect(source, &DataSource::stateChanged, this, [this] {
        // A new row is compared with itself as the dataset made it (with the
        // window's defaults) to tell whether anyone has filled it in.
        if (ClientDataSet* ds = DataSet(); ds && ds->State() == DataSetState::Insert) {
            if (!snapshotTaken_)
                takeSnapshot();
        } else {
            snapshotTaken_ = false;
        }
        verticalHeader()->viewport()->update();
        placePickButton();
    });
    applyColumns();
    followDataSet(true);
}

// ---- Design -------------------------------------------------------------------------------

void TEditGrid::AddColumn(EditGridColumn column) {
    columns_.append(std::move(column));
    if (model_)
        model_->ColumnsChanged();
}

void TEditGrid::AddColumn(const QString& fieldName, int width, const QString& title) {
    AddColumn(EditGridColumn{fieldName, title, width, false, {}});
}

void TEditGrid::SetReadOnly(const QString& fieldName, bool readOnly) {
    const int i = IndexOfColumn(fieldName);
    if (i < 0)
        return;
    columns_[i].ReadOnly = readOnly;
    viewport()->update();
    placePickButton();
}

void TEditGrid::SetPicker(const QString& fieldName, EditGridPicker picker) {
    const int i = IndexOfColumn(fieldName);
    if (i < 0)
        return;
    columns_[i].Picker = std::move(picker);
    viewport()->update();
    placePickButton();
}

int TEditGrid::IndexOfColumn(const QString& fieldName) const {
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_[i].FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Field* TEditGrid::FieldOf(int column) const {
    ClientDataSet* ds = DataSet();
    if (!ds || !ds->Active() || column < 0 || column >= columns_.size())
        return nullptr;
    return ds->FindField(columns_[column].FieldName);
}

bool TEditGrid::ColumnEditable(int column) const {
    if (column < 0 || column >= columns_.size() || columns_[column].ReadOnly || isColumnHidden(column))
        return false;
    ClientDataSet* ds = DataSet();
    Field* f = FieldOf(column);
    if (!ds || ds->ReadOnly || !f || f->ReadOnly || f->Kind() == FieldKind::Calculated)
        return false;
    // A derived column names another table's row: it is typed only where the
    // window looks the typed code up (its picker column).
    const bool derived = f->Kind() == FieldKind::Data && f->FieldName().startsWith(u'a');
    return !derived || bool(columns_[column].Picker);
}

void TEditGrid::SetFixedRows(bool fixed) {
    fixedRows_ = fixed;
}

bool TEditGrid::ColumnHasPicker(int column) const {
    return column >= 0 && column < columns_.size() && bool(columns_[column].Picker) && ColumnEditable(column);
}

int TEditGrid::designedWidth(int column) const {
    const EditGridColumn& c = columns_[column];
    if (c.Width >= 0)
        return c.Width;
    const Field* f = FieldOf(column);
    return (f ? f->DisplayWidth : 10) * 8;
}

QString TEditGrid::titleOf(int column) const {
    const EditGridColumn& c = columns_[column];
    if (!c.Title.isEmpty())
        return c.Title;
    const Field* f = FieldOf(column);
    return f ? f->DisplayLabel : c.FieldName;
}

QList<GridColumn> TEditGrid::LayoutColumns() const {
    QList<GridColumn> layout;
    for (int i = 0; i < columns_.size(); ++i) {
        GridColumn c;
        c.FieldName = columns_[i].FieldName;
        c.Title = titleOf(i);
        // What the user sees: a width dragged in the header counts.
        const int width = designedWidth(i);
        c.Width = width > 0 && model_ && !isColumnHidden(i) ? columnWidth(i) : width;
        layout.append(c);
    }
    return layout;
}

// Reorders the list itself, so that every index (the model's columns, the
// keys' walk, a picker's column, the window's IndexOfColumn) is the display
// order. The model is laid out anew, which closes an open cell unwritten:
// a window commits it first.
void TEditGrid::SetLayoutColumns(const QList<GridColumn>& layout) {
    const int current = CurrentColumn() >= 0 ? CurrentColumn() : column_;
    const QString currentField =
        current >= 0 && current < columns_.size() ? columns_[current].FieldName : QString();
    QList<EditGridColumn> rest = columns_;
    QList<EditGridColumn> arranged;
    for (const GridColumn& c : layout) {
        for (qsizetype i = 0; i < rest.size(); ++i) {
            if (rest[i].FieldName.compare(c.FieldName, Qt::CaseInsensitive) != 0)
                continue;
            EditGridColumn column = rest.takeAt(i);
            column.Width = std::max(c.Width, 0);
            arranged.append(std::move(column));
            break;
        }
    }
    arranged.append(rest); // columns the layout does not name keep their design
    columns_ = arranged;
    column_ = currentField.isEmpty() ? -1 : IndexOfColumn(currentField);
    if (model_)
        model_->ColumnsChanged(); // applies the widths and puts the cursor back on its field
}

int TEditGrid::ShownWidth(const GridColumn& column) const {
    ClientDataSet* ds = DataSet();
    const Field* f = ds && ds->Active() ? ds->FindField(column.FieldName) : nullptr;
    return (f ? f->DisplayWidth : 10) * 8;
}

void TEditGrid::applyColumns() {
    for (int i = 0; i < columns_.size(); ++i) {
        const int width = designedWidth(i);
        setColumnHidden(i, width == 0);
        if (width > 0)
            setColumnWidth(i, width);
    }
    placePickButton();
}

// ---- Cursor ---------------------------------------------------------------------------------

int TEditGrid::CurrentRow() const {
    ClientDataSet* ds = DataSet();
    return ds && ds->Active() ? ds->RecNo() : -1;
}

int TEditGrid::CurrentColumn() const {
    const_cast<TEditGrid*>(this)->settle();
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : -1;
}

int TEditGrid::nextEditable(int column, int step) const {
    for (int c = column + step; c >= 0 && c < columns_.size(); c += step) {
        if (ColumnEditable(c))
            return c;
    }
    return -1;
}

int TEditGrid::firstEditable() const {
    return nextEditable(-1, 1);
}

int TEditGrid::lastEditable() const {
    return nextEditable(int(columns_.size()), -1);
}

bool TEditGrid::lastRow(int row) const {
    ClientDataSet* ds = DataSet();
    return row >= model_->rowCount() - 1 && !(ds && ds->HasMoreRows());
}

void TEditGrid::setCursor(int row, int column) {
    if (!model_ || row < 0 || row >= model_->rowCount())
        return;
    if (column < 0 || column >= columns_.size() || isColumnHidden(column)) {
        column = firstEditable();
        for (int c = 0; column < 0 && c < columns_.size(); ++c) {
            if (!isColumnHidden(c))
                column = c;
        }
        if (column < 0)
            return;
    }
    const QModelIndex index = model_->index(row, column);
    const bool was = moving_;
    moving_ = true;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    moving_ = was;
    column_ = column;
    scrollTo(index);
    placePickButton();
    verticalHeader()->viewport()->update();
}

void TEditGrid::followDataSet(bool force) {
    ClientDataSet* ds = DataSet();
    verticalHeader()->viewport()->update();
    if (!ds || !ds->Active() || moving_ || !model_)
        return;
    const int row = ds->RecNo();
    if (row < 0 || row >= model_->rowCount())
        return;
    const QModelIndex current = currentIndex();
    if (!force && current.isValid() && current.row() == row)
        return;
    setCursor(row, column_);
}

// Moves the dataset to another row. Leaving a row posts it; a new row nobody
// filled in is dropped instead, so a document never keeps empty lines.
bool TEditGrid::changeRow(int& row) {
    ClientDataSet* ds = DataSet();
    if (!ds || !ds->Active())
        return false;
    const bool was = moving_;
    moving_ = true;
    try {
        if (rowUntouched()) {
            const int at = ds->RecNo();
            ds->Cancel();
            if (row > at)
                --row;
        }
        if (ds->IsEmpty())
            ds->CheckBrowseMode();
        else
            ds->SetRecNo(std::max(row, 0));
    } catch (const std::exception& e) {
        moving_ = was;
        report(e);
        return false;
    }
    moving_ = was;
    row = ds->RecNo();
    return true;
}

bool TEditGrid::MoveTo(int row, int column) {
    if (!CommitCell())
        return false;
    ClientDataSet* ds = DataSet();
    if (!ds || !ds->Active() || !model_)
        return false;
    if (column < 0 || column >= columns_.size())
        column = column_;
    if (row != ds->RecNo() && !changeRow(row)) {
        followDataSet(true);
        return false;
    }
    if (row < 0 || row >= model_->rowCount()) {
        followDataSet(true);
        return false;
    }
    setCursor(row, column);
    return true;
}

bool TEditGrid::NextCell() {
    if (!CommitCell())
        return false;
    ClientDataSet* ds = DataSet();
    if (!ds || !ds->Active() || !model_)
        return false;
    if (model_->rowCount() == 0)
        return !fixedRows_ && appendRow();
    const int row = ds->RecNo();
    const int next = nextEditable(CurrentColumn(), 1);
    if (next >= 0) {
        setCursor(row, next);
        return true;
    }
    const int first = firstEditable();
    if (first < 0)
        return false;
    if (!lastRow(row))
        return MoveTo(row + 1, first);
    // Past the last cell: a new line, unless this one is still blank or the rows are fixed.
    if (fixedRows_ || rowUntouched())
        return false;
    return appendRow();
}

bool TEditGrid::PriorCell() {
    if (!CommitCell())
        return false;
    ClientDataSet* ds = DataSet();
    if (!ds || !ds->Active() || !model_ || model_->rowCount() == 0)
        return false;
    const int row = ds->RecNo();
    const int prior = nextEditable(CurrentColumn(), -1);
    if (prior >= 0) {
        setCursor(row, prior);
        return true;
    }
    if (row <= 0)
        return false;
    return MoveTo(row - 1, lastEditable());
}

bool TEditGrid::appendRow() {
    return addRow(false);
}

// Appends or inserts a row through the dataset, so the window's new-record
// defaults apply, and opens its first typed cell.
bool TEditGrid::addRow(bool insert) {
    ClientDataSet* ds = DataSet();
    if (fixedRows_ || !ds || !ds->Active() || ds->ReadOnly)
        return false;
    const bool was = moving_;
    moving_ = true;
    try {
        insert ? ds->Insert() : ds->Append();
    } catch (const std::exception& e) {
        moving_ = was;
        report(e);
        followDataSet(true);
        return false;
    }
    moving_ = was;
    takeSnapshot();
    setCursor(ds->RecNo(), firstEditable());
    return true;
}

bool TEditGrid::InsertRow() {
    if (!CommitCell() || rowUntouched())
        return false;
    return addRow(true);
}

bool TEditGrid::DeleteRow() {
    ClientDataSet* ds = DataSet();
    if (fixedRows_ || !ds || !ds->Active() || ds->ReadOnly || ds->IsEmpty())
        return false;
    CancelCell();
    const bool was = moving_;
    moving_ = true;
    bool deleted = true;
    try {
        ds->Delete();
    } catch (const std::exception& e) {
        report(e);
        deleted = false;
    }
    moving_ = was;
    followDataSet(true);
    return deleted;
}

// Up and Down; at either end the row being edited is posted where it is,
// except a blank new row, which waits to be filled in.
bool TEditGrid::moveRows(int delta) {
    if (!CommitCell())
        return false;
    ClientDataSet* ds = DataSet();
    if (!ds || !ds->Active() || !model_ || model_->rowCount() == 0)
        return false;
    const int row = ds->RecNo();
    int target = std::max(row + delta, 0);
    if (!ds->HasMoreRows())
        target = std::min(target, model_->rowCount() - 1);
    if (target != row)
        return MoveTo(target, CurrentColumn());
    if (isEditing(ds) && !rowUntouched()) {
        try {
            ds->Post();
        } catch (const std::exception& e) {
            report(e);
        }
    }
    return false;
}

bool TEditGrid::Pick() {
    const int column = CurrentColumn();
    ClientDataSet* ds = DataSet();
    if (!ColumnHasPicker(column) || !ds || ds->RecNo() < 0)
        return false;
    EditGridPick pick;
    pick.Row = ds->RecNo();
    pick.Column = column;
    pick.FieldName = columns_[column].FieldName;
    pick.Text = editor_ ? editorText(editor_) : model_->EditText(pick.Row, column);
    CancelCell();
    // A copy: the picker may change the grid's design while it runs.
    const EditGridPicker picker = columns_[column].Picker;
    try {
        picker(pick);
    } catch (const std::exception& e) {
        report(e);
    }
    if (ds->Active() && ds->RecNo() >= 0)
        setCursor(ds->RecNo(), column);
    return true;
}

bool TEditGrid::toggleCheck() {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !(model_->flags(current) & Qt::ItemIsUserCheckable))
        return false;
    const bool on = current.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model_->setData(current, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

RowIndicator TEditGrid::Indicator(int row) const {
    ClientDataSet* ds = DataSet();
    if (!ds || !ds->Active() || row < 0 || row != ds->RecNo())
        return RowIndicator::None;
    if (ds->State() == DataSetState::Insert)
        return RowIndicator::Inserting;
    if (ds->State() == DataSetState::Edit || editor_)
        return RowIndicator::Editing;
    return RowIndicator::Current;
}

// ---- New rows ----------------------------------------------------------------------------

void TEditGrid::takeSnapshot() {
    ClientDataSet* ds = DataSet();
    snapshot_.clear();
    snapshotTaken_ = ds && ds->State() == DataSetState::Insert;
    if (!snapshotTaken_)
        return;
    for (int i = 0; i < ds->FieldCount(); ++i)
        snapshot_.append(ds->FieldAt(i).Value());
}

bool TEditGrid::rowUntouched() const {
    ClientDataSet* ds = DataSet();
    if (!ds || ds->State() != DataSetState::Insert || !snapshotTaken_ || snapshot_.size() != ds->FieldCount())
        return false;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        if (!sameValue(ds->FieldAt(i).Value(), snapshot_[i]))
            return false;
    }
    return true;
}

// ---- The editor -----------------------------------------------------------------------------

void TEditGrid::editorOpened(QWidget* editor, const QModelIndex& index) {
    editor_ = editor;
    editorIndex_ = index;
    pickButton_->raise();
    verticalHeader()->viewport()->update();
}

void TEditGrid::editorClosing(QWidget* editor) {
    if (editor_ != editor)
        return;
    editor_ = nullptr;
    editorIndex_ = QPersistentModelIndex();
    verticalHeader()->viewport()->update();
}

QString TEditGrid::editorText(QWidget* editor) const {
    const auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit)
        return {};
    const QString text = edit->text();
    // A date mask left blank reads as its separators alone.
    if (edit->inputMask() == kDateMask &&
        std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }))
        return {};
    return text;
}

// Stores the editor's text unless it is what the cell already held; false
// when the field refused it (the message has been shown).
bool TEditGrid::writeEditor(QWidget* editor, const QModelIndex& index) {
    if (writing_)
        return false;
    if (!index.isValid())
        return true;
    const QString text = editorText(editor);
    if (text == model_->EditText(index.row(), index.column()))
        return true;
    writing_ = true;
    const bool ok = model_->setData(index, text, Qt::EditRole);
    writing_ = false;
    return ok;
}

bool TEditGrid::CommitCell() {
    QWidget* editor = editor_;
    if (!editor)
        return true;
    if (!writeEditor(editor, editorIndex_))
        return false;
    if (editor_ == editor)
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void TEditGrid::CancelCell() {
    if (QWidget* editor = editor_)
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TEditGrid::editorFocusLost(QWidget* editor) {
    if (editor != editor_ || writing_)
        return;
    QWidget* to = QApplication::focusWidget();
    if (!to || to == this || isAncestorOf(to))
        return;
    CommitCell();
}

void TEditGrid::report(const std::exception& error) {
    // A window that refused with its own message and EAbort has told the user already.
    if (dynamic_cast<const EAbort*>(&error))
        return;
    AppMessages().warning(QStringLiteral("系统提示"), TranslateErrorMessage(QString::fromUtf8(error.what())));
}

// ---- Keys ----------------------------------------------------------------------------------

bool TEditGrid::isGridKey(const QKeyEvent* event) const {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool none = mods == Qt::NoModifier;
    const bool shift = mods == Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        return none || shift;
    case Qt::Key_Backtab:
        return true;
    case Qt::Key_Down:
        return none || mods == Qt::AltModifier;
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_F4:
    case Qt::Key_Insert:
        return none;
    case Qt::Key_Delete:
        return mods == Qt::ControlModifier;
    case Qt::Key_Escape:
        // Nothing to undo: the key belongs to the window (closing a dialog).
        return none && (editor_ || isEditing(DataSet()));
    case Qt::Key_Left:
    case Qt::Key_Right:
        return none && !editor_;
    case Qt::Key_Home:
    case Qt::Key_End:
        return (none || mods == Qt::ControlModifier) && !editor_;
    case Qt::Key_Space: {
        const Field* f = FieldOf(CurrentColumn());
        return none && !editor_ && f && f->DataType() == FieldType::Boolean;
    }
    default:
        return false;
    }
}

bool TEditGrid::handleKey(QKeyEvent* event) {
    if (!isGridKey(event))
        return false;
    settle();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool back = event->key() == Qt::Key_Backtab || mods == Qt::ShiftModifier;
    const int row = CurrentRow();
    const int column = CurrentColumn();
    const bool walk = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                      event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (walk && fixedRows_ && (back ? atFirstCell() : atLastCell())) {
        // Past either end of fixed rows lie the window's other fields.
        if (CommitCell())
            QWidget::focusNextPrevChild(!back);
        event->accept();
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        back ? PriorCell() : NextCell();
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!back) {
            NextCell();
        } else if (row <= 0 && nextEditable(column, -1) < 0) {
            // Before the first cell lie the window's other controls (a document's header).
            if (CommitCell())
                QWidget::focusNextPrevChild(false);
        } else {
            PriorCell();
        }
        break;
    case Qt::Key_Up:
        moveRows(-1);
        break;
    case Qt::Key_Down:
        mods == Qt::AltModifier ? Pick() : moveRows(1);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int height = std::max(rowHeight(0), 1);
        const int page = std::max(viewport()->height() / height - 1, 1);
        moveRows(event->key() == Qt::Key_PageUp ? -page : page);
        break;
    }
    case Qt::Key_F4:
        Pick();
        break;
    case Qt::Key_Insert:
        InsertRow();
        break;
    case Qt::Key_Delete:
        DeleteRow();
        break;
    case Qt::Key_Escape:
        // First the cell's typing, then the row's changes (a new row goes).
        if (editor_) {
            CancelCell();
        } else {
            try {
                DataSet()->Cancel();
            } catch (const std::exception& e) {
                report(e);
            }
            followDataSet(true);
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int next = nextEditable(column, event->key() == Qt::Key_Left ? -1 : 1);
        if (next >= 0)
            setCursor(row, next);
        break;
    }
    case Qt::Key_Home:
    case Qt::Key_End: {
        const bool home = event->key() == Qt::Key_Home;
        if (mods == Qt::ControlModifier)
            MoveTo(home ? 0 : model_->rowCount() - 1, column);
        else if (const int target = home ? firstEditable() : lastEditable(); target >= 0)
            setCursor(row, target);
        break;
    }
    case Qt::Key_Space:
        toggleCheck();
        break;
    default:
        return false;
    }
    // The keys that move the cursor open the cell it reaches; Escape closed it on purpose.
    const bool moved = walk || event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp ||
                       event->key() == Qt::Key_PageDown || event->key() == Qt::Key_Left ||
                       event->key() == Qt::Key_Right || event->key() == Qt::Key_Home ||
                       event->key() == Qt::Key_End || (event->key() == Qt::Key_Down && mods == Qt::NoModifier);
    if (fixedRows_ && moved)
        openCurrentCell();
    event->accept();
    return true;
}

bool TEditGrid::atFirstCell() const {
    return CurrentRow() <= 0 && nextEditable(CurrentColumn(), -1) < 0;
}

bool TEditGrid::atLastCell() const {
    return (!model_ || lastRow(CurrentRow())) && nextEditable(CurrentColumn(), 1) < 0;
}

// Opens the editor of the current cell when it takes typing and the focus is
// still the grid's (the keys may have left it).
void TEditGrid::openCurrentCell() {
    const QModelIndex current = currentIndex();
    if (editor_ || !model_ || !current.isValid() || !(model_->flags(current) & Qt::ItemIsEditable))
        return;
    QWidget* focus = QApplication::focusWidget();
    if (focus != this && !isAncestorOf(focus))
        return;
    edit(current);
}

void TEditGrid::keyPressEvent(QKeyEvent* event) {
    settle();
    if (handleKey(event))
        return;
    // Typing into a grid without lines starts the first one, as Enter would:
    // a clerk who jumps from the header to the lines types straight away.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (model_ && model_->rowCount() == 0 && mods == Qt::NoModifier && !event->text().isEmpty() &&
        event->text().front().isPrint() && !appendRow())
        return;
    QTableView::keyPressEvent(event);
}

bool TEditGrid::event(QEvent* event) {
    // The grid's keys are the grid's while it has the focus, whatever
    // shortcuts the window's actions carry.
    if (event->type() == QEvent::ShortcutOverride && isGridKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QTableView::event(event);
}

// ---- Mouse and view ---------------------------------------------------------------------

void TEditGrid::mousePressEvent(QMouseEvent* event) {
    settle();
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && index != currentIndex()) {
        const int rows = model_->rowCount();
        // A blank new row dropped on the way shifts the rows under the pointer:
        // the click has done its work by moving there.
        if (!MoveTo(index.row(), index.column()) || model_->rowCount() != rows) {
            event->accept();
            return;
        }
    }
    QTableView::mousePressEvent(event);
    if (fixedRows_ && index.isValid() && event->button() == Qt::LeftButton)
        openCurrentCell();
}

void TEditGrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    // Fixed rows are entered like a run of fields: from the front at the first
    // typed cell, from behind at the last one.
    const Qt::FocusReason reason = event->reason();
    if (!fixedRows_ || editor_ || !model_ || model_->rowCount() == 0 ||
        (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason))
        return;
    const bool back = reason == Qt::BacktabFocusReason;
    if (MoveTo(back ? model_->rowCount() - 1 : 0, back ? lastEditable() : firstEditable()))
        openCurrentCell();
}

void TEditGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    placePickButton();
    verticalHeader()->viewport()->update();
    if (moving_ || removing_ || !current.isValid())
        return;
    column_ = current.column();
    ClientDataSet* ds = DataSet();
    if (!ds || !ds->Active() || current.row() == ds->RecNo())
        return;
    // A move the view made by itself: the dataset follows, or the view goes back.
    int row = current.row();
    if (!changeRow(row) || row != current.row())
        QMetaObject::invokeMethod(
            this, [this] { followDataSet(true); }, Qt::QueuedConnection);
}

void TEditGrid::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    removing_ = true;
    QTableView::rowsAboutToBeRemoved(parent, start, end);
}

void TEditGrid::updateGeometries() {
    QTableView::updateGeometries();
    placePickButton();
}

void TEditGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    placePickButton();
}

// The view follows the dataset and places its pick button when the events of
// a burst of changes are done: a window or a paste filling thousands of lines
// would otherwise lay the view out and scroll it at every line. Whatever reads
// or moves the cursor (the keys, the mouse, the pickers) settles it first.
void TEditGrid::later(int what) {
    pending_ |= what;
    if (posted_)
        return;
    posted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            posted_ = false;
            settle();
        },
        Qt::QueuedConnection);
}

void TEditGrid::settle() {
    const int what = pending_;
    pending_ = 0;
    if (what & FollowLater)
        followDataSet();
    if (what & (FollowLater | PlaceLater))
        placePickButtonNow();
}

void TEditGrid::placePickButton() {
    later(PlaceLater);
}

void TEditGrid::placePickButtonNow() {
    if (!pickButton_)
        return;
    const QModelIndex current = currentIndex();
    const QRect cell = current.isValid() && ColumnHasPicker(current.column()) ? visualRect(current) : QRect();
    if (cell.isEmpty() || !viewport()->rect().intersects(cell)) {
        pickButton_->hide();
        return;
    }
    const int w = pickWidth(cell);
    pickButton_->setGeometry(cell.right() - w + 1, cell.top(), w, cell.height());
    pickButton_->show();
    pickButton_->raise();
}

} // namespace sylvar::client
