/*
 * Keeps a field's list of prepared values, lets the user add, edit in place, delete and reorder
 * them, and writes a chosen value into the field. PickListModel holds the raw values and
 * NumberedDelegate paints each row's number in front of them. PickListView reports drops to
 * TfrmSelect::DropValue instead of moving rows itself. TfrmSelect wires toolbar actions, window
 * keys (through its event filter), the number box and the in-place editor edtValue. Prepare must
 * run before the modal loop. aSelectExecute writes into the dataset and accepts, and done stores
 * the list once per Prepare, only when it differs from what was read.
 */
#include "client/tools/select.h"

#include "client/data/dataset.h"
#include "client/data/error_text.h"
#include "client/data/messages.h"
#include "client/forms/abort.h"
#include "client/forms/fieldtools.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace sylvar::client {

namespace {

const QString kTitle = QStringLiteral("资料选择");
// Drags are recognised only by this format, so a drag carrying other data is refused by the view.
const QString kValueFormat = QStringLiteral("application/x-sylvar-pick-value");

// The number of digits the row numbers take: three, more for a longer list.
int numberDigits(int count) {
    // For example, 42 values give 3 digits and 12345 values give 5, since the count's decimal
    // length is taken when it exceeds three.
    return std::max(3, int(QString::number(count).size()));
}

// The text as a field of `size` characters takes it, as typing into the
// field's box would: cut after that many characters (a character outside the
// basic plane is one and never split). Size 0 (a memo) takes any length.
QString fitToSize(const QString& text, int size) {
    // A non-positive size means no limit; the caller passes 0 for every field that is not of text
    // type.
    if (size <= 0)
        return text;
    qsizetype at = 0;
    // `at` counts UTF-16 units and `characters` counts characters. For "abcdef" with size 4 the
    // loop reaches characters 4 at unit 4 and returns "abcd".
    for (int characters = 0; at < text.size(); ++characters) {
        if (characters == size)
            return text.left(at);
        // A high surrogate followed by a low one advances two units as one character; a lone
        // surrogate advances one.
        at += text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2 : 1;
    }
    // Text of at most `size` characters comes back whole.
    return text;
}

} // namespace

// ---- The list's values and their numbers ----------------------------------------------
// The values are kept as they are; the numbers are only drawn, so a value is
// never taken back out of its shown text.
class PickListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    const QStringList& values() const { return values_; }
    // Replaces every value at once; the view's current row is lost, so callers select a row again
    // afterwards.
    void reset(const QStringList& values) {
        beginResetModel();
        values_ = values;
        endResetModel();
    }
    void insert(int row, const QString& value) {
        beginInsertRows({}, row, row);
        values_.insert(row, value);
        endInsertRows();
        // Rows after the inserted one change their numbers, so all rows are reported changed.
        renumber();
    }
    void remove(int row) {
        beginRemoveRows({}, row, row);
        values_.removeAt(row);
        endRemoveRows();
        renumber();
    }
    // Moves the value of row `from` so that it ends at row `to`.
    void move(int from, int to) {
        if (from == to)
            return;
        // Qt's destination is counted before the move, while QList::move takes the final index.
        // Moving row 2 down to 3 therefore passes 4.
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        values_.move(from, to);
        endMoveRows();
        renumber();
    }
    // The row is not range-checked here; endEdit checks it against the count before calling.
    void setValue(int row, const QString& value) {
        values_[row] = value;
        emit dataChanged(index(row), index(row));
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(values_.size());
    }
    // The display text carries the number, but the delegate paints from the edit role, which is
    // the value alone.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= values_.size())
            return {};
        const QString& value = values_[index.row()];
        switch (role) {
        case Qt::DisplayRole:
            return TfrmSelect::NumberedText(index.row() + 1, value);
        case Qt::EditRole:
            return value;
        default:
            return {};
        }
    }
    // A dragged value names the list it comes from and its row.
    QStringList mimeTypes() const override { return {kValueFormat}; }
    // Only the first index is carried, as "<owner>/<row>", because the view starts drags from its
    // single current row.
    QMimeData* mimeData(const QModelIndexList& indexes) const override {
        if (indexes.isEmpty() || !indexes.first().isValid())
            return nullptr;
        auto* dragged = new QMimeData;
        dragged->setData(kValueFormat, owner() + '/' + QByteArray::number(indexes.first().row()));
        return dragged;
    }
    // The row a drag carries when it comes from this list, or -1.
    int draggedRow(const QMimeData* dragged) const {
        if (!dragged || !dragged->hasFormat(kValueFormat))
            return -1;
        const QList<QByteArray> parts = dragged->data(kValueFormat).split('/');
        // A payload from another model has a different owner and is refused, as is a malformed
        // one.
        if (parts.size() != 2 || parts[0] != owner())
            return -1;
        bool ok = false;
        const int row = parts[1].toInt(&ok);
        // A row outside the current list is refused as well, so callers can index values with the
        // result.
        return ok && row >= 0 && row < values_.size() ? row : -1;
    }

    // The space outside the rows accepts drops; rows are never editable through the view, since
    // editing goes through edtValue.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid())
            return Qt::ItemIsDropEnabled;
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
    }

private:
    // The model's own address in hex tells its drags apart from those of any other model.
    QByteArray owner() const { return QByteArray::number(quintptr(this), 16); }
    // Every number after a change may move, and with the thousandth value all
    // of them widen.
    void renumber() {
        // Renumbering only touches the display role; an empty list has nothing to report.
        if (!values_.isEmpty())
            emit dataChanged(index(0), index(int(values_.size()) - 1), {Qt::DisplayRole});
    }

    QStringList values_;
};

namespace {

// Draws a row as its number right-aligned in the width of the numbers' digits,
// then ". " and the value, so the values line up in a proportional font.
class NumberedDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Where the value starts in a row's text rectangle.
    static int valueOffset(const QFontMetrics& metrics, int count) {
        // Matches where paint starts the value: the digits' width in '0's plus ". ". valueRect
        // uses this to place the editor.
        return metrics.horizontalAdvance(QString(numberDigits(count), u'0') + QStringLiteral(". "));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The style draws background, selection and focus with the text removed; number and value
        // are drawn below instead.
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        const QFontMetrics& metrics = opt.fontMetrics;
        const int count = index.model()->rowCount();
        // All rows share one number width, so with 1500 values every number takes four '0' widths
        // and the values align.
        const int numberWidth = metrics.horizontalAdvance(QString(numberDigits(count), u'0'));
        const QPalette::ColorGroup group =
            opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(
            group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QRect(text.left(), text.top(), numberWidth, text.height()),
                          Qt::AlignRight | Qt::AlignVCenter, QString::number(index.row() + 1));
        // The width is kept non-negative when the text rectangle is narrower than the numbers.
        const QRect rest(text.left() + numberWidth, text.top(), std::max(0, text.width() - numberWidth),
                         text.height());
        const QString value = QStringLiteral(". ") + index.data(Qt::EditRole).toString();
        // The value is elided on the right so it never runs past the row.
        painter->drawText(rest, Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(value, Qt::ElideRight, rest.width()));
        painter->restore();
    }
};

} // namespace

// ---- The list view: values dragged within it move ---------------------------------------
class PickListView : public QListView {
public:
    PickListView(TfrmSelect* window, PickListModel* model)
        : QListView(window), window_(window), model_(model) {
        setModel(model);
        setObjectName(QStringLiteral("ListBox1"));
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        // InternalMove lets the view start drags and show the indicator, but dropEvent below does
        // the moving.
        setDragDropMode(QAbstractItemView::InternalMove);
        setDefaultDropAction(Qt::MoveAction);
        setDropIndicatorShown(true);
        setUniformItemSizes(true);
    }

    // The row a value dropped at pos goes before.
    int dropRow(const QPoint& pos) const {
        // A point below the last row, where no index is found, drops after the last value.
        const QModelIndex index = indexAt(pos);
        if (!index.isValid())
            return model()->rowCount();
        // The lower half of a row drops after it: a point below the middle of row 2 gives 3.
        return index.row() + (pos.y() > visualRect(index).center().y() ? 1 : 0);
    }

    // The rectangle of a row's value, right of its number.
    QRect valueRect(int row) {
        // Rebuilds the option the delegate paints with, so the rectangle matches the drawn text.
        const QModelIndex index = model()->index(row, 0);
        QStyleOptionViewItem opt;
        initViewItemOption(&opt);
        opt.rect = visualRect(index);
        opt.text = index.data(Qt::DisplayRole).toString();
        opt.features |= QStyleOptionViewItem::HasDisplay;
        QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, this);
        // If the style yields no text area, the whole row is used.
        if (text.isEmpty())
            text = opt.rect;
        text.setLeft(text.left() + NumberedDelegate::valueOffset(opt.fontMetrics, model()->rowCount()));
        // The editor reaches the row's right edge whatever the text rectangle's width.
        text.setRight(opt.rect.right());
        return text;
    }

protected:
    void startDrag(Qt::DropActions) override {
        // Only the current row is dragged.
        const QModelIndex index = currentIndex();
        QMimeData* dragged = index.isValid() ? model()->mimeData({index}) : nullptr;
        if (!dragged)
            return;
        // The drag is parented to the view, which therefore owns it.
        auto* drag = new QDrag(this);
        drag->setMimeData(dragged);
        drag->exec(Qt::MoveAction);
    }
    void dragEnterEvent(QDragEnterEvent* event) override {
        QListView::dragEnterEvent(event);
        acceptIfOurs(event);
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        QListView::dragMoveEvent(event); // scrolling and the drop indicator
        acceptIfOurs(event);
    }
    // The window moves the value, so that the view does not take the dragged
    // row away a second time.
    void dropEvent(QDropEvent* event) override {
        // The base dropEvent is not called, so auto-scrolling and the drag state are ended here
        // and the viewport repainted to clear the indicator.
        stopAutoScroll();
        setState(NoState);
        viewport()->update();
        const int from = draggedRow(event->mimeData());
        if (from < 0) {
            event->ignore();
            return;
        }
        // The drop position becomes a row to insert before, which DropValue turns into the final
        // row.
        window_->DropValue(from, dropRow(event->position().toPoint()));
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }

private:
    int draggedRow(const QMimeData* dragged) const { return model_->draggedRow(dragged); }
    void acceptIfOurs(QDragMoveEvent* event) {
        // Drags from this model are accepted as moves; everything else is refused.
        if (draggedRow(event->mimeData()) >= 0) {
            event->setDropAction(Qt::MoveAction);
            event->accept();
        } else {
            event->ignore();
        }
    }

    TfrmSelect* window_;
    PickListModel* model_;
};

// ---- TfrmSelect ------------------------------------------------------------------------

TfrmSelect::TfrmSelect(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSelect"));
    setWindowTitle(kTitle);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // The actions get text and tool tips but no shortcuts; the keys are handled in eventFilter.
    auto action = [this](const char* name, const QString& text, const QString& tip) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(tip);
        return a;
    };
    // The keys are the window's (see eventFilter), not shortcuts of the
    // actions: Enter chooses from the list but ends an edit in place.
    aNew = action("aNew", QStringLiteral("增加"), QStringLiteral("增加 (Insert)"));
    aModify = action("aModify", QStringLiteral("修改"), QStringLiteral("修改 (Ctrl+Enter)"));
    aDel = action("aDel", QStringLiteral("删除"), QStringLiteral("删除 (Ctrl+Delete)"));
    aUp = action("aUp", QStringLiteral("上移"), QStringLiteral("上移 (Ctrl+Up)"));
    aDown = action("aDown", QStringLiteral("下移"), QStringLiteral("下移 (Ctrl+Down)"));
    aSelect = action("aSelect", QStringLiteral("选中"), QStringLiteral("选中 (Enter)"));
    aExit = action("aExit", QStringLiteral("返回"), QStringLiteral("返回 (Esc)"));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction* a : {aNew, aModify, aDel})
        ToolBar1->addAction(a);
    ToolBar1->addSeparator();
    ToolBar1->addAction(aUp);
    ToolBar1->addAction(aDown);
    ToolBar1->addSeparator();
    ToolBar1->addAction(aSelect);
    ToolBar1->addAction(aExit);
    // Tool buttons never take the focus: an edit in place stays open under a click.
    for (QAction* a : ToolBar1->actions()) {
        if (QWidget* w = ToolBar1->widgetForAction(a))
            w->setFocusPolicy(Qt::NoFocus);
    }

    edtXh = new QLineEdit(this);
    edtXh->setObjectName(QStringLiteral("edtXh"));
    // At most nine digits are accepted, so the typed number always fits before edtXhEdited clamps
    // it.
    edtXh->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), edtXh));
    // Wide enough for six digits plus a margin.
    edtXh->setFixedWidth(edtXh->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    edtXh->setAlignment(Qt::AlignRight);

    model_ = new PickListModel(this);
    view_ = new PickListView(this, model_);
    // ListBox1 is the same view, seen through its QListView type.
    ListBox1 = view_;
    view_->setItemDelegate(new NumberedDelegate(view_));
    view_->setMinimumSize(260, 240);

    // The editor is a child of the viewport, so the visual rectangles placeEditor uses are in its
    // own coordinates.
    edtValue = new QLineEdit(view_->viewport());
    edtValue->setObjectName(QStringLiteral("edtValue"));
    edtValue->hide();

    edtDefault = new QLineEdit(this);
    edtDefault->setObjectName(QStringLiteral("edtDefault"));
    edtDefault->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), edtDefault));
    // edtXh's width is already fixed, so both number boxes are equally wide.
    edtDefault->setFixedWidth(edtXh->width());
    edtDefault->setAlignment(Qt::AlignRight);
    CheckBox1 = new QCheckBox(QStringLiteral("自动更新"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));

    auto* numberRow = new QHBoxLayout;
    auto* labXh = new QLabel(QStringLiteral("序号: "), this);
    labXh->setBuddy(edtXh);
    numberRow->addWidget(labXh);
    numberRow->addWidget(edtXh);
    numberRow->addStretch(1);
    auto* settingsRow = new QHBoxLayout;
    auto* labDefault = new QLabel(QStringLiteral("默认行"), this);
    labDefault->setBuddy(edtDefault);
    settingsRow->addWidget(labDefault);
    settingsRow->addSpacing(4);
    settingsRow->addWidget(edtDefault);
    settingsRow->addStretch(1);
    settingsRow->addWidget(CheckBox1);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(6, 2, 6, 6);
    body->addLayout(numberRow);
    body->addWidget(view_, 1);
    body->addLayout(settingsRow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addLayout(body, 1);
    setTabOrder(edtXh, view_);
    setTabOrder(view_, edtDefault);
    setTabOrder(edtDefault, CheckBox1);

    connect(aNew, &QAction::triggered, this, &TfrmSelect::aNewExecute);
    connect(aModify, &QAction::triggered, this, &TfrmSelect::aModifyExecute);
    connect(aDel, &QAction::triggered, this, &TfrmSelect::aDelExecute);
    connect(aUp, &QAction::triggered, this, [this] { MoveSelected(-1); });
    connect(aDown, &QAction::triggered, this, [this] { MoveSelected(1); });
    connect(aSelect, &QAction::triggered, this, &TfrmSelect::aSelectExecute);
    connect(aExit, &QAction::triggered, this, &QDialog::reject);
    connect(view_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            aSelectExecute();
    });
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { showNumberOf(current.row()); });
    connect(edtXh, &QLineEdit::textEdited, this, &TfrmSelect::edtXhEdited);
    // After typing, the box shows the row actually selected: 999 typed into a list of 12 ends as
    // 12.
    connect(edtXh, &QLineEdit::editingFinished, this, [this] { showNumberOf(CurrentRow()); });
    // The editor does not scroll with the rows, so it is placed again whenever the list scrolls.
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeEditor(); });

    // Key presses reach eventFilter from the dialog and every child existing at this point,
    // edtValue and the viewport included.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    resize(sizeHint());
    // An empty list starts with the row commands and the number box disabled.
    setButtons();
}

TfrmSelect::~TfrmSelect() = default;

QString TfrmSelect::NumberedText(int number, const QString& value) {
    // The number is padded with spaces to three places: 7 gives "  7. value", while 1234 is not
    // cut and gives "1234. value".
    return QStringLiteral("%1").arg(number, 3) + QStringLiteral(". ") + value;
}

QStringList TfrmSelect::Values() const {
    return model_->values();
}

int TfrmSelect::CurrentRow() const {
    const QModelIndex index = view_->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void TfrmSelect::SelectRow(int row) {
    // A row outside the list is ignored, so selecting row 0 of an empty list does nothing.
    if (row < 0 || row >= model_->rowCount())
        return;
    const QModelIndex index = model_->index(row);
    // ClearAndSelect keeps exactly one selected row, which is also the current one.
    view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    view_->scrollTo(index);
}

bool TfrmSelect::Editing() const {
    return editRow_ >= 0;
}

bool TfrmSelect::Execute(ClientDataSet& dataSet, const QString& fieldName) {
    // Nothing is shown when preparation fails.
    if (!Prepare(dataSet, fieldName))
        return false;
    exec();
    // The dataset is referenced only while the window is open.
    dataSet_ = nullptr;
    // Set only by a successful choice in aSelectExecute during this showing.
    return written_;
}

bool TfrmSelect::Prepare(ClientDataSet& dataSet, const QString& fieldName) {
    // Tools write only where the user may type.
    if (!FieldTakesInput(dataSet, fieldName))
        return false;
    // editRow_ is cleared before hiding the editor, so the focus loss does not write leftover text
    // into the new list.
    editRow_ = -1;
    edtValue->hide();
    dataSet_ = &dataSet;
    dataSetName_ = dataSet.Name();
    fieldName_ = fieldName;
    written_ = false;
    // Kept false until setup is done, so done stores nothing for a half-prepared window.
    open_ = false;

    // A field with no stored list starts from an empty PickList.
    opened_ = ReadPickList(dataSetName_, fieldName_).value_or(PickList{});
    model_->reset(opened_.values);
    CheckBox1->setChecked(opened_.autoUpdate);
    // A default row of 0 shows as an empty box; current() reads the empty box back as 0, so an
    // untouched window compares equal.
    edtDefault->setText(opened_.defaultRow == 0 ? QString() : QString::number(opened_.defaultRow));
    SelectRow(0);
    view_->scrollToTop();
    edtXh->setText(QStringLiteral("1"));
    setButtons();
    // Placed before showing as well; showEvent repeats this once the frame is known.
    placeAtMainWindow();
    open_ = true;
    return true;
}

void TfrmSelect::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Again now that the window has its frame: its bottom edge is the frame's.
    placeAtMainWindow();
    if (edtXh->isEnabled()) {
        edtXh->setFocus();
        edtXh->selectAll();
    } else {
        view_->setFocus(); // an empty list: 增加 (Insert) is all there is to do
    }
}

void TfrmSelect::setButtons() {
    // 增加 and 返回 stay enabled on an empty list; the number box is disabled with the commands.
    const bool any = model_->rowCount() > 0;
    for (QAction* a : {aModify, aDel, aUp, aDown, aSelect})
        a->setEnabled(any);
    edtXh->setEnabled(any);
}

// ---- The number box follows the selection; typing in it selects ---------------------------

void TfrmSelect::showNumberOf(int row) {
    // While typing, the box keeps the user's text: typing 0 selects the first row but the box
    // still reads 0.
    if (typingXh_ || row < 0)
        return;
    edtXh->setText(QString::number(row + 1));
}

void TfrmSelect::edtXhEdited(const QString& text) {
    const int count = model_->rowCount();
    bool ok = false;
    const qint64 typed = text.toLongLong(&ok);
    // An empty box fails to convert and selects nothing.
    if (!ok || count == 0)
        return;
    endEdit(false);
    typingXh_ = true;
    // Out-of-range numbers clamp: 50 in a list of 12 selects the last value, and 0 selects the
    // first.
    SelectRow(int(std::clamp<qint64>(typed, 1, count)) - 1);
    typingXh_ = false;
}

// ---- Commands ------------------------------------------------------------------------------

void TfrmSelect::aNewExecute() {
    endEdit(false);
    // The new value goes after the current one; with no current row, -1 + 1 puts it at the top.
    const int row = model_->rowCount() == 0 ? 0 : CurrentRow() + 1;
    model_->insert(row, QString());
    setButtons();
    SelectRow(row);
    // The new, empty value opens straight into the editor.
    startEdit(row);
}

void TfrmSelect::aModifyExecute() {
    endEdit(false);
    // startEdit ignores -1, so this does nothing on an empty list.
    startEdit(CurrentRow());
}

void TfrmSelect::aDelExecute() {
    endEdit(false);
    const int row = CurrentRow();
    if (row < 0)
        return;
    model_->remove(row);
    setButtons();
    // The value that slid into the deleted place is selected, or the new last one; on an empty
    // list this is -1 and ignored.
    SelectRow(std::min(row, model_->rowCount() - 1));
    if (model_->rowCount() == 0)
        view_->setFocus();
}

void TfrmSelect::MoveSelected(int delta) {
    endEdit(false);
    const int row = CurrentRow();
    const int target = row + delta;
    // Moving the first value up or the last one down beeps and changes nothing.
    if (row < 0 || target < 0 || target >= model_->rowCount()) {
        QApplication::beep();
        return;
    }
    model_->move(row, target);
    SelectRow(target);
}

void TfrmSelect::DropValue(int from, int before) {
    endEdit(false);
    const int count = model_->rowCount();
    if (from < 0 || from >= count)
        return;
    before = std::clamp(before, 0, count);
    // Removing `from` shifts later rows up one: from 1 dropped before 4 ends at 3, while from 3
    // dropped before 1 ends at 1.
    const int target = before > from ? before - 1 : before;
    model_->move(from, target);
    SelectRow(target);
}

void TfrmSelect::aSelectExecute() {
    endEdit(false);
    const int row = CurrentRow();
    // The field is checked again at the moment of choosing, not only when the window opened.
    if (row < 0 || !dataSet_ || !FieldTakesInput(*dataSet_, fieldName_))
        return;
    ClientDataSet& ds = *dataSet_;
    try {
        ds.Edit();
        Field& field = ds.FieldByName(fieldName_);
        // Only a text field's size cuts the value; any other type gets it whole, through fitToSize
        // with 0.
        field.SetText(fitToSize(model_->values()[row], field.DataType() == FieldType::Text ? field.Size : 0));
    } catch (const EAbort&) {
        // An abort leaves the window open with nothing written and no message.
        return;
    } catch (const std::exception& e) {
        // Any other failure is shown translated and the window stays open for another choice.
        AppMessages().warning(QStringLiteral("系统提示"), TranslateErrorMessage(QString::fromUtf8(e.what())));
        return;
    }
    written_ = true;
    // accept goes through done, which stores the list if it changed.
    accept();
}

// ---- Editing in place ------------------------------------------------------------------------

void TfrmSelect::startEdit(int row) {
    if (row < 0 || row >= model_->rowCount())
        return;
    editRow_ = row;
    // Scrolling first keeps the row visible, so the editor is placed over it.
    view_->scrollTo(model_->index(row));
    edtValue->setText(model_->values()[row]);
    placeEditor();
    edtValue->show();
    edtValue->setFocus();
    // The cursor goes to the end with nothing selected, so typing extends the value.
    edtValue->end(false);
}

void TfrmSelect::placeEditor() {
    if (editRow_ < 0)
        return;
    const QRect rect = view_->valueRect(editRow_);
    // The editor starts three pixels left of the value and is widened by the same amount.
    edtValue->setGeometry(rect.left() - 3, rect.top(), rect.width() + 3, rect.height());
}

void TfrmSelect::endEdit(bool focusList) {
    if (editRow_ < 0)
        return;
    const int row = editRow_;
    editRow_ = -1; // hiding the editor takes its focus away, which ends the edit again
    // A pasted line break would split the value in two when the list is stored.
    QString text = edtValue->text();
    // "\r\n" is tried first, so a Windows line break becomes one space, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    text.replace(lineBreak, QStringLiteral(" "));
    // The row is checked against the count before the text is written back.
    if (row < model_->rowCount())
        model_->setValue(row, text);
    if (focusList)
        view_->setFocus();
    // Hidden after editRow_ is cleared, so the FocusOut this causes is ignored by eventFilter.
    edtValue->hide();
}

// ---- Keys ------------------------------------------------------------------------------------

bool TfrmSelect::eventFilter(QObject* watched, QEvent* event) {
    // The editor is handled first, so Enter and Esc end the edit instead of choosing or closing
    // the window.
    if (watched == edtValue) {
        // Clicking anywhere else ends the edit and keeps the text.
        if (event->type() == QEvent::FocusOut && editRow_ >= 0) {
            endEdit(false);
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        // Enter and Esc end the edit and keep the text; the other keys are the editor's.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
            endEdit(true);
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only key presses from this window's own widgets are handled as the window's keys.
    if (!widget || widget->window() != this)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is dropped so keypad Enter acts like Return.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Any key not handled here returns false and reaches its widget, such as digits typed into a
    // number box.
    if (mods == Qt::NoModifier) {
        if (key->key() == Qt::Key_Insert)
            aNewExecute();
        else if (enter)
            aSelectExecute();
        else if (key->key() == Qt::Key_Escape)
            reject();
        else
            return false;
        return true;
    }
    if (mods == Qt::ControlModifier) {
        if (enter)
            aModifyExecute();
        else if (key->key() == Qt::Key_Delete)
            aDelExecute();
        else if (key->key() == Qt::Key_Up)
            MoveSelected(-1);
        else if (key->key() == Qt::Key_Down)
            MoveSelected(1);
        else
            return false;
        return true;
    }
    // Other modifier combinations are left to the widgets.
    return false;
}

// ---- Placing, closing ---------------------------------------------------------------------

// At the bottom-left corner of the main window (the top-level window named
// frmMain), or of the screen when there is none.
void TfrmSelect::placeAtMainWindow() {
    QRect corner;
    // The first visible top-level window named frmMain other than this one is used.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != this && w->isVisible() && w->objectName() == QStringLiteral("frmMain")) {
            corner = w->frameGeometry();
            break;
        }
    }
    // The screen under the main window's centre is used, or the primary screen.
    QScreen* screen = corner.isValid() ? QGuiApplication::screenAt(corner.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    if (!corner.isValid())
        corner = area;
    const QSize size = frameGeometry().size();
    // QRect's bottom is inclusive, hence + 1: a corner bottom of 899 and a height of 300 give y
    // 600, ending at 899.
    QPoint at(corner.left(), corner.bottom() + 1 - size.height());
    if (area.isValid()) {
        // std::max keeps the upper bound from falling below the lower one when the window is
        // larger than the available area; it then sits at the area's left or top edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    }
    move(at);
}

PickList TfrmSelect::current() const {
    // An empty or non-numeric default box gives 0.
    return PickList{model_->values(), CheckBox1->isChecked(), edtDefault->text().toInt()};
}

// The list is stored however the window closes, but only when it or its
// settings changed since it was read: a plain choice must not write back an
// old copy over what another user saved meanwhile.
void TfrmSelect::storeIfChanged() {
    const PickList now = current();
    // A changed order, value, check box or default row all count as a change.
    if (now != opened_)
        SavePickList(dataSetName_, fieldName_, now);
}

void TfrmSelect::done(int result) {
    // An edit in progress is ended first, so its text is part of what gets stored.
    endEdit(false);
    if (open_) {
        // Cleared before storing, so a second done before the next Prepare stores nothing.
        open_ = false;
        try {
            storeIfChanged();
        } catch (const std::exception& e) {
            // A failed save is reported, but the window still closes with the given result.
            AppMessages().warning(QStringLiteral("资料保存"),
                                  TranslateErrorMessage(QString::fromUtf8(e.what())));
        }
    }
    QDialog::done(result);
}

} // namespace sylvar::client
