#include "client/basic/masterdata/hp.h"

#include "client/data/datamodule.h"
#include "client/data/format.h"
#include "client/data/goods.h"
#include "client/data/master_lists.h"
#include "client/data/messages.h"
#include "client/tools/dbgrid.h"
#include "common/values.h"

#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <vector>

namespace sylvar::client::masterdata {

namespace {

const QString kQuantity = QStringLiteral("#,0.###");

ClientDataSet& dataSet(const char* name) {
    return TData::Instance().DataSet(QString::fromLatin1(name));
}

QTableWidgetItem* fixedItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// A grid where one column is typed: Tab, Shift+Tab and Enter walk that
// column's cells, and leaving the last one moves on to the next control.
class EntryColumnGrid : public QTableWidget {
public:
    EntryColumnGrid(int columns, int entryColumn, QWidget* parent)
        : QTableWidget(0, columns, parent), entryColumn_(entryColumn) {}

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        if (action != MoveNext && action != MovePrevious)
            return QTableWidget::moveCursor(action, modifiers);
        const QModelIndex current = currentIndex();
        int row = current.isValid() ? current.row() : -1;
        if (!current.isValid() || current.column() == entryColumn_)
            row += action == MoveNext ? 1 : -1;
        else if (action == MovePrevious)
            row = -1; // from a name cell back out of the grid
        if (row < 0 || row >= rowCount())
            return {};
        return model()->index(row, entryColumn_);
    }

    void focusInEvent(QFocusEvent* event) override {
        if (rowCount() > 0 && (!currentIndex().isValid() || currentIndex().column() != entryColumn_)) {
            const int row = event->reason() == Qt::BacktabFocusReason ? rowCount() - 1 : 0;
            setCurrentIndex(model()->index(row, entryColumn_));
        }
        QTableWidget::focusInEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // From an open cell the editor's own Enter moves on once it has closed.
            if (state() != EditingState)
                focusNextPrevChild(true);
            event->accept();
            return;
        }
        QTableWidget::keyPressEvent(event);
    }

    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
        // Enter in a cell (SubmitModelCache) goes on like Tab; after the last cell either leaves the grid.
        if (hint != QAbstractItemDelegate::SubmitModelCache && hint != QAbstractItemDelegate::EditNextItem) {
            QTableWidget::closeEditor(editor, hint);
            return;
        }
        const QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
        QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (next.isValid())
            setCurrentIndex(next);
        else
            focusNextPrevChild(true);
    }

private:
    int entryColumn_;
};

QString cell(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// The good first, then its stock and price rows, in one request and one transaction.
int sendTogether(ClientDataSet& hp) {
    std::vector<ClientDataSet*> sets{&hp};
    for (const char* n : {"Hpkc", "Hpsj"}) {
        ClientDataSet& d = dataSet(n);
        if (d.Active() && d.ChangeCount() > 0)
            sets.push_back(&d);
    }
    return ApplyUpdatesTogether(std::span<ClientDataSet* const>(sets.data(), sets.size()), 0);
}

bool stagedPending() {
    for (const char* n : {"Hpkc", "Hpsj"}) {
        ClientDataSet& d = dataSet(n);
        if (d.Active() && d.ChangeCount() > 0)
            return true;
    }
    return false;
}

} // namespace

// ---- The list ----------------------------------------------------------------------------

TfrmHp::TfrmHp(QWidget* parent) : TfrmComLbzl(parent) {
    setObjectName(QStringLiteral("frmHp"));
    SetCaption(QStringLiteral("货品资料"));
    RadioGroup1 = new StatusChoice(this,
                                   {QStringLiteral("&1.使用中"), QStringLiteral("&2.非使用中"), QStringLiteral("&3.全部")});
    DBGrid1->SetDataSource(&TData::Instance().Source(QStringLiteral("sHp")));
    Columns({{"BH", 80}, {"aHPLBMC", 80, "类别"}, {"PM", 160}, {"DW", 40}, {"HPSXID", 70},
             {"aZKCL", 70, "总库存量"}, {"JJ", 70}, {"JJJ", 70}, {"JQJ", 70}, {"SX", 70}, {"XX", 70},
             {"ZT", 60}});

    // 其它信息: the panel of the base, with the stock and prices of the good under its lines.
    aList->setText(QStringLiteral("其它信息(&I)"));
    for (QAction* a : findChildren<QAction*>()) {
        if (a->objectName() == QStringLiteral("tbList"))
            a->setText(QStringLiteral("其它信息"));
        else if (a->objectName() == QStringLiteral("mnuList") || a->objectName() == QStringLiteral("pmnList"))
            a->setText(aList->text());
    }
    auto* panel = static_cast<QVBoxLayout*>(pnlList->layout());
    auto small = [&](const char* name, const char* title, const char* source,
                     const QList<ColumnDecl>& columns) {
        auto* caption = new QLabel(QString::fromUtf8(title), pnlList);
        caption->setStyleSheet(QStringLiteral("font-weight: bold; padding: 4px 4px 2px 4px;"));
        panel->addWidget(caption);
        auto* grid = new TDBGrid(QString::fromLatin1(name), pnlList);
        grid->SetDataSource(&TData::Instance().Source(QString::fromLatin1(source)));
        grid->DeclareColumns(columns);
        grid->setMaximumHeight(150);
        SetTag(grid, 1); // the designed columns, never a user's layout
        panel->addWidget(grid);
        return grid;
    };
    // MC is a warehouse's name in one and a price kind's in the other: the captions say which.
    dgCk = small("dgCk", "存货信息", "sHpCkXx", {{"MC", 100, "仓库"}, {"JCS", 90, "库存量"}});
    dgSj = small("dgSj", "售价信息", "sHpSjXx", {{"MC", 100, "售价种类"}, {"SJ", 90}});
    resize(1100, 600);
}

void TfrmHp::OpenDataSet() {
    MainDataSet->CommandText = GoodsListQuery(RadioGroup1->Status());
    TfrmComLbzl::OpenDataSet();
    if (Field* f = MainDataSet->FindField(QStringLiteral("aZKCL")))
        f->DisplayFormat = kQuantity;
    FillStockAndPrices();
}

void TfrmHp::FormShow() {
    TfrmComLbzl::FormShow();
    FillStockAndPrices();
}

void TfrmHp::LoadEditForm(const QString& editKind) {
    EditForm = new TfrmHpEdit(this);
    TfrmComLbzl::LoadEditForm(editKind);
    FillStockAndPrices();
}

void TfrmHp::aDelExecute() {
    ReferenceTables = QStringLiteral("CGDD; CGSH; CGTH; XSDD; XSKD; XSTH; LL; TL; CPJC; QTKCBD; KCPD; CHTJ; CKDB");
    ReferenceConditions = QStringLiteral("HPID = [ID]");
    TfrmComLbzl::aDelExecute();
    FillStockAndPrices();
}

void TfrmHp::dsAfterScroll(ClientDataSet& ds) {
    TfrmComLbzl::dsAfterScroll(ds);
    FillStockAndPrices();
}

void TfrmHp::aSearchExecute() {
    TfrmComLbzl::aSearchExecute();
    FillStockAndPrices();
}

void TfrmHp::aListExecute() {
    TfrmComLbzl::aListExecute();
    FillStockAndPrices();
}

void TfrmHp::FillStockAndPrices() {
    if (!aList->isChecked() || !MainDataSet || !MainDataSet->Active())
        return;
    const bool none = MainDataSet->IsEmpty() || MainDataSet->State() == DataSetState::Insert;
    // An empty list shows every warehouse and price kind with 0.
    const std::optional<QVariant> good =
        none ? std::nullopt : std::optional<QVariant>((*MainDataSet)[QStringLiteral("ID")]);
    OpenStockByWarehouse(dataSet("HpCkXx"), good);
    OpenPriceByKind(dataSet("HpSjXx"), good);
}

// ---- The dialog ----------------------------------------------------------------------------

TfrmHpEdit::TfrmHpEdit(QWidget* parent)
    : TfrmComEdit(&TData::Instance().Source(QStringLiteral("sHp")), QStringLiteral("BH"), parent) {
    setObjectName(QStringLiteral("frmHpEdit"));
    setWindowTitle(QStringLiteral("货品"));
    Label1->setText(QStringLiteral("编号"));
    MarkRequired(Label1);
    Hint = new CodeHint(EditSource(), QStringLiteral("PM"), QStringLiteral("洗洁精"), this);
    FieldsLayout->addWidget(Hint, 0, 2);

    cbHplb = AddDBComboBox(QStringLiteral("类别"), QStringLiteral("cbHPLB"), QStringLiteral("HPLBID"),
                           ComboValue::ItemData);
    MarkRequired(CaptionOf(cbHplb));
    QLineEdit* pm = AddDBEdit(QStringLiteral("货品名称"), QStringLiteral("edPM"), QStringLiteral("PM"));
    MarkRequired(CaptionOf(pm));
    cbDw = AddDBComboBox(QStringLiteral("单位"), QStringLiteral("cbDW"), QStringLiteral("DW"));
    cbDw->setEditable(true);
    cbDw->addItems({QStringLiteral("可直接输入单位"), QStringLiteral("个"), QStringLiteral("台"), QStringLiteral("张"),
                    QStringLiteral("份"), QStringLiteral("瓶"), QStringLiteral("只"), QStringLiteral("袋"),
                    QStringLiteral("桶")});
    cbHphsff = AddDBComboBox(QStringLiteral("核算方法"), QStringLiteral("cbHPHSFF"), QStringLiteral("HPHSFFID"),
                             ComboValue::ItemData);
    MarkRequired(CaptionOf(cbHphsff));
    // The attribute follows the accounting method and shows as its text.
    edHpsx = new QLineEdit(this);
    edHpsx->setObjectName(QStringLiteral("edHPSX"));
    edHpsx->setReadOnly(true);
    {
        const int row = FieldsLayout->rowCount();
        auto* caption = new QLabel(QStringLiteral("货品属性"), this);
        caption->setBuddy(edHpsx);
        FieldsLayout->addWidget(caption, row, 0, Qt::AlignRight);
        FieldsLayout->addWidget(edHpsx, row, 1);
    }
    connect(EditSource(), &DataSource::dataChanged, edHpsx, [this](Field*) { showAttribute(); });
    connect(EditSource(), &DataSource::reset, edHpsx, [this] { showAttribute(); });
    AddDBEdit(QStringLiteral("最近进价"), QStringLiteral("edJJ"), QStringLiteral("JJ"));
    AddDBEdit(QStringLiteral("旧进价"), QStringLiteral("edJJJ"), QStringLiteral("JJJ"));
    QLineEdit* jqj = AddDBEdit(QStringLiteral("加权价"), QStringLiteral("edJQJ"), QStringLiteral("JQJ"));
    jqj->setFocusPolicy(Qt::ClickFocus);
    jqj->setToolTip(QStringLiteral("核算成本用"));
    AddDBEdit(QStringLiteral("库存上限"), QStringLiteral("edSX"), QStringLiteral("SX"));
    AddDBEdit(QStringLiteral("库存下限"), QStringLiteral("edXX"), QStringLiteral("XX"));
    AddDBCheckBox(QStringLiteral("非使用中"), QStringLiteral("cbZT"), QStringLiteral("ZT"));
    AddRequiredNote(this, QStringLiteral("注：红色必填"));
    const int rows = FieldsLayout->rowCount();

    auto makeGrid = [this](const char* name, int columns, const QStringList& titles) {
        auto* grid = new EntryColumnGrid(columns, columns - 1, this);
        grid->setObjectName(QString::fromLatin1(name));
        grid->setHorizontalHeaderLabels(titles);
        grid->verticalHeader()->hide();
        grid->verticalHeader()->setDefaultSectionSize(22);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
        for (int c = 0; c < columns - 2; ++c)
            grid->setColumnHidden(c, true);
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->setMinimumWidth(260);
        return grid;
    };
    sgKc = makeGrid("sgKc", 5, {QString(), QString(), QString(), QStringLiteral("仓库"), QStringLiteral("期初库存")});
    sgSj = makeGrid("sgSj", 4, {QString(), QString(), QStringLiteral("售价种类"), QStringLiteral("售价")});
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("期初库存"), this));
    side->addWidget(sgKc, 1);
    side->addWidget(new QLabel(QStringLiteral("售价"), this));
    side->addWidget(sgSj, 1);
    FieldsLayout->addLayout(side, 1, 3, rows - 1, 1);
    FieldsLayout->setColumnMinimumWidth(2, 8);
    FieldsLayout->setColumnStretch(3, 1);
}

void TfrmHpEdit::showAttribute() {
    ClientDataSet& ds = EditDataSet();
    Field* f = ds.Active() ? ds.FindField(QStringLiteral("HPSXID")) : nullptr;
    edHpsx->setText(f ? ConverHphsff(*f, true) : QString());
}

void TfrmHpEdit::FormShow() {
    RequiredFields = QStringLiteral("BH;PM;HPHSFFID;HPLBID");
    AssignID = true;
    FillIdCombo(cbHplb, QStringLiteral("Hplb"));
    FillIdCombo(cbHphsff, QStringLiteral("Hphsff"));
    TfrmComEdit::FormShow();
    FillGrids();
    Hint->Update();
    showAttribute();
    // Half of each grid for the names.
    sgKc->setColumnWidth(3, sgKc->width() / 2);
    sgSj->setColumnWidth(2, sgSj->width() / 2);
}

void TfrmHpEdit::dsOnNewRecord(ClientDataSet& ds) {
    TfrmComEdit::dsOnNewRecord(ds);
    ds.FieldByName(QStringLiteral("HPHSFFID")).SetValue(1);
    ds.FieldByName(QStringLiteral("HPSXID")).SetValue(GoodsAttributeOf(1));
    FillGrids();
}

void TfrmHpEdit::dsAfterScroll(ClientDataSet& ds) {
    TfrmComEdit::dsAfterScroll(ds);
    FillGrids();
}

void TfrmHpEdit::sDataChange(DataSource& source, Field* field) {
    TfrmComEdit::sDataChange(source, field);
    ClientDataSet& ds = EditDataSet();
    if (!field || (ds.State() != DataSetState::Edit && ds.State() != DataSetState::Insert))
        return;
    const QString name = field->FieldName().toUpper();
    if (name == QStringLiteral("HPHSFFID")) {
        ds.FieldByName(QStringLiteral("HPSXID")).SetValue(GoodsAttributeOf(field->AsInteger()));
    } else if (name == QStringLiteral("HPLBID") && !field->IsNull()) {
        ShowNameOf(ds, QStringLiteral("HPLBID"), QStringLiteral("aHPLBMC"), QStringLiteral("HPLB"));
    }
}

void TfrmHpEdit::FillGrids() {
    ClientDataSet& ds = EditDataSet();
    const bool stored = ds.Active() && ds.State() != DataSetState::Insert && !ds.IsEmpty();
    const QVariant good = stored ? ds[QStringLiteral("ID")] : QVariant(0);
    auto fill = [](QTableWidget* grid, const QList<GoodsEntry>& entries, int nameColumn) {
        grid->setRowCount(0);
        for (const GoodsEntry& e : entries) {
            const int row = grid->rowCount();
            grid->insertRow(row);
            const bool isNew = !e.value;
            const QString value = isNew ? QString() : FormatFloat(kQuantity, *e.value);
            grid->setItem(row, 0, fixedItem(QString::number(e.id)));
            grid->setItem(row, 1, fixedItem(isNew ? QStringLiteral("1") : QStringLiteral("0")));
            if (nameColumn == 3)
                grid->setItem(row, 2, fixedItem(isNew ? QStringLiteral("0") : value));
            grid->setItem(row, nameColumn, fixedItem(e.name));
            auto* typed = new QTableWidgetItem(value);
            typed->setData(Qt::UserRole, value); // what was shown, to see a change
            typed->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(row, nameColumn + 1, typed);
        }
    };
    fill(sgKc, OpeningStockByWarehouse(good), 3);
    fill(sgSj, PricesByKind(good), 2);
}

TfrmHpEdit::Typed TfrmHpEdit::readCells() {
    Typed typed;
    auto read = [](QTableWidget* grid, int column, QList<double>& values) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            QString text = cell(grid, row, column);
            text.remove(u',');
            text = text.trimmed();
            bool ok = true;
            const double value = text.isEmpty() ? 0 : text.toDouble(&ok);
            if (!ok) {
                AppMessages().warning(QStringLiteral("录入错误"), QStringLiteral("数据输入错误，请重输！"));
                grid->setCurrentCell(row, column);
                grid->setFocus();
                throw EAbort();
            }
            values.append(value);
        }
    };
    read(sgKc, 4, typed.stock);
    read(sgSj, 3, typed.prices);
    return typed;
}

bool TfrmHpEdit::cellsChanged() const {
    auto changed = [](const QTableWidget* grid, int column) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QTableWidgetItem* item = grid->item(row, column);
            if (item && item->text() != item->data(Qt::UserRole).toString())
                return true;
        }
        return false;
    };
    return changed(sgKc, 4) || changed(sgSj, 3);
}

void TfrmHpEdit::dsBeforePost(ClientDataSet& ds) {
    // Every cell is checked before the row is posted, so nothing is sent with a bad one.
    const Typed typed = readCells();
    TfrmComEdit::dsBeforePost(ds);
    RejectDuplicates(*this, QStringLiteral("HP"), {QStringLiteral("BH")});
    stage(ds, typed);
}

// The stock and price rows of the good, read afresh and changed as typed; a
// warehouse or price kind without a row gets one (0 where nothing was typed).
void TfrmHpEdit::stage(ClientDataSet& hp, const Typed& typed) {
    const QVariant good = hp[QStringLiteral("ID")];
    ClientDataSet& kc = dataSet("Hpkc");
    OpenStockRowsOf(kc, good);
    double sumQcs = 0, sumJcs = 0;
    for (int row = 0; row < sgKc->rowCount(); ++row) {
        const qint64 warehouse = cell(sgKc, row, 0).toLongLong();
        const double quantity = typed.stock.value(row);
        if (kc.Locate(QStringLiteral("CKID"), {warehouse})) {
            const double old = kc[QStringLiteral("QCS")].toDouble();
            if (old != quantity) {
                kc.Edit();
                kc.FieldByName(QStringLiteral("QCS")).SetValue(quantity);
                // The opening quantity moves the current stock by its change, whatever else moved it.
                kc.FieldByName(QStringLiteral("JCS")).SetValue(kc[QStringLiteral("JCS")].toDouble() - old + quantity);
                kc.Post();
            }
        } else {
            kc.Append();
            kc.FieldByName(QStringLiteral("CKID")).SetValue(warehouse);
            kc.FieldByName(QStringLiteral("HPID")).SetValue(good);
            kc.FieldByName(QStringLiteral("QCS")).SetValue(quantity);
            kc.FieldByName(QStringLiteral("JCS")).SetValue(quantity);
            kc.Post();
        }
    }
    for (kc.First(); !kc.Eof(); kc.Next()) {
        sumQcs += kc[QStringLiteral("QCS")].toDouble();
        sumJcs += kc[QStringLiteral("JCS")].toDouble();
    }
    hp.FieldByName(QStringLiteral("aZKCL")).SetValue(sumJcs);
    if (sumQcs != 0)
        hp.FieldByName(QStringLiteral("QCJQJ"))
            .SetValue(RoundValue(hp[QStringLiteral("QCJE")].toDouble() / sumQcs, 2));

    ClientDataSet& sj = dataSet("Hpsj");
    OpenPriceRowsOf(sj, good);
    for (int row = 0; row < sgSj->rowCount(); ++row) {
        const qint64 kind = cell(sgSj, row, 0).toLongLong();
        const double price = typed.prices.value(row);
        if (sj.Locate(QStringLiteral("SJZLID"), {kind})) {
            if (sj[QStringLiteral("SJ")].toDouble() != price) {
                sj.Edit();
                sj.FieldByName(QStringLiteral("SJ")).SetValue(price);
                sj.Post();
            }
        } else {
            sj.Append();
            sj.FieldByName(QStringLiteral("SJZLID")).SetValue(kind);
            sj.FieldByName(QStringLiteral("HPID")).SetValue(good);
            sj.FieldByName(QStringLiteral("SJ")).SetValue(price);
            sj.Post();
        }
    }
}

void TfrmHpEdit::cancelStaged() {
    for (const char* n : {"Hpkc", "Hpsj"}) {
        ClientDataSet& d = dataSet(n);
        if (d.Active() && d.ChangeCount() > 0)
            d.CancelUpdates();
    }
}

bool TfrmHpEdit::saveAll() {
    ClientDataSet& hp = EditDataSet();
    try {
        if (hp.State() == DataSetState::Browse && !hp.IsEmpty() && cellsChanged())
            hp.Edit();
        if (hp.State() == DataSetState::Edit || hp.State() == DataSetState::Insert)
            hp.Post();
    } catch (const EAbort&) {
        return false;
    }
    if ((hp.ChangeCount() > 0 || stagedPending()) && sendTogether(hp) > 0)
        return false; // the refused row was reported; everything stays pending for another try
    FillGrids();
    return true;
}

void TfrmHpEdit::btnOkClick() {
    if (saveAll())
        TfrmComEdit::btnOkClick(); // nothing left to send: the base closes the dialog
}

void TfrmHpEdit::btnInsertClick() {
    if (saveAll())
        TfrmComEdit::btnInsertClick();
}

void TfrmHpEdit::btnCancelClick() {
    TfrmComEdit::btnCancelClick();
    cancelStaged();
}

bool TfrmHpEdit::DBNavigator1BeforeAction(const QString&) {
    ClientDataSet& hp = EditDataSet();
    try {
        if (hp.State() == DataSetState::Browse && !hp.IsEmpty() && cellsChanged())
            hp.Edit();
        if (hp.State() == DataSetState::Edit)
            hp.Post();
    } catch (const EAbort&) {
        return false;
    }
    if (hp.ChangeCount() == 0 && !stagedPending())
        return true;
    switch (AppMessages().question(QStringLiteral("资料保存"), QStringLiteral("是否保存对当前资料的修改?"),
                                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        if (sendTogether(hp) > 0)
            return false;
        MyAfterApplyUpdates();
        return true;
    case QMessageBox::No:
        hp.CancelUpdates();
        cancelStaged();
        return true;
    default:
        return false;
    }
}

} // namespace sylvar::client::masterdata
