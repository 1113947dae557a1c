/*
 * This file holds the goods list window and its edit dialog. The list filters goods by status
 * through GoodsListQuery. While the 其它信息 panel is checked, it refills two read-only grids with the
 * current good's stock per warehouse and price per kind after each action that can move the
 * current row. The dialog edits the HP row together with two editable grids over the Hpkc and Hpsj
 * datasets, one row per warehouse and one per price kind. openRows fills those grids, and
 * completeRows copies the good's ID and totals into their rows while the good posts. saveAll and
 * the navigator hook then send the good and both line sets together through SaveWithLines.
 */
#include "client/basic/masterdata/hp.h"

#include "client/data/datamodule.h"
#include "client/data/format.h"
#include "client/data/goods.h"
#include "client/data/master_lists.h"
#include "client/data/messages.h"
#include "client/forms/editgrid.h"
#include "client/tools/dbgrid.h"
#include "common/values.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace sylvar::client::masterdata {

namespace {

// Thousands separator and up to three decimals: 1234.5 shows as 1,234.5.
const QString kQuantity = QStringLiteral("#,0.###");

// Datasets are taken by name from the shared TData, so the list and the dialog reach the same
// instances.
ClientDataSet& dataSet(const char* name) {
    return TData::Instance().DataSet(QString::fromLatin1(name));
}

// The good's rows of one kind: a row per warehouse (price kind) with one typed value.
struct GoodsRows {
    const char* dataSet;
    const char* source;
    const char* key;     // the warehouse's or price kind's ID
    const char* value;   // what is typed
    const char* caption; // of the name column
};
// kStock takes the opening quantity QCS per warehouse CKID; kPrices takes the price SJ per price
// kind SJZLID.
const GoodsRows kStock{"Hpkc", "sHpkc", "CKID", "QCS", "仓库"};
const GoodsRows kPrices{"Hpsj", "sHpsj", "SJZLID", "SJ", "售价种类"};

// Runs fn on every row, the grid over the dataset still; the current row stays.
template <typename Fn>
void eachRow(ClientDataSet& d, Fn fn) {
    // Controls are disabled so the grid does not follow each step. If an exception escapes fn,
    // they are re-enabled and the error rethrown without returning to the bookmark.
    const Bookmark here = d.GetBookmark();
    d.DisableControls();
    try {
        for (d.First(); !d.Eof(); d.Next())
            fn();
    } catch (...) {
        d.EnableControls();
        throw;
    }
    // If the bookmarked row is gone, the cursor stays where the loop ended.
    if (d.BookmarkValid(here))
        d.GotoBookmark(here);
    d.EnableControls();
}

// Opens the good's rows with one for every warehouse (price kind) in list
// order: the stored rows as read, named; the missing ones appended blank,
// waiting to be written with the good. The name and the order are the
// client's own fields, never sent.
void openRows(const GoodsRows& kind, const QVariant& good, const QList<GoodsEntry>& all,
              void (*open)(ClientDataSet&, const QVariant&)) {
    ClientDataSet& d = dataSet(kind.dataSet);
    // Two client-only fields are added: XH, the list position used for sorting, and MC, the name,
    // 40 long and carrying kind.caption.
    d.AddedFields = {{QStringLiteral("XH"), FieldType::Integer, FieldKind::ClientOnly, {}, {}, 0},
                     {QStringLiteral("MC"), FieldType::Text, FieldKind::ClientOnly, QString::fromUtf8(kind.caption),
                      {}, 40}};
    // The caller's open function reads the stored rows of the good; an unsaved good is passed as
    // 0.
    open(d, good);
    const QString key = QString::fromLatin1(kind.key);
    d.DisableControls();
    for (int i = 0; i < all.size(); ++i) {
        // With warehouses A, B and C and stored rows for A and C only, A and C are edited in place
        // while B is appended with CKID and HPID set. All three then get XH 0, 1 and 2 and their
        // names.
        if (d.Locate(key, {all[i].id})) {
            d.Edit();
        } else {
            d.Append();
            d.FieldByName(key).SetValue(all[i].id);
            d.FieldByName(QStringLiteral("HPID")).SetValue(good);
        }
        d.FieldByName(QStringLiteral("XH")).SetValue(i);
        d.FieldByName(QStringLiteral("MC")).SetValue(all[i].name);
        d.Post();
    }
    d.EnableControls();
    // Sorting by XH shows the rows in list order, whatever order they were read in.
    d.SortBy({QStringLiteral("XH")});
    d.First();
}

// Whether anything was typed into the rows: a stored row changed, or a value
// in a row still to be written.
bool typedInto(const GoodsRows& kind) {
    ClientDataSet& d = dataSet(kind.dataSet);
    // An inactive dataset counts as nothing typed.
    if (!d.Active())
        return false;
    bool typed = false;
    eachRow(d, [&] {
        const UpdateStatus status = d.CurrentUpdateStatus();
        // An appended row whose value is still null does not count, so opening and closing the
        // dialog is no change; an appended row with QCS 5 does count.
        typed = typed || status == UpdateStatus::Modified ||
                (status == UpdateStatus::Inserted && !d.FieldByName(QString::fromLatin1(kind.value)).IsNull());
    });
    return typed;
}

void cancelRows() {
    for (const GoodsRows* kind : {&kStock, &kPrices}) {
        ClientDataSet& d = dataSet(kind->dataSet);
        // Changes are cancelled only when a dataset has pending changes or a row not in Browse.
        if (d.Active() && (d.ChangeCount() > 0 || d.State() != DataSetState::Browse))
            d.CancelUpdates();
    }
}

TEditGrid* makeGrid(const GoodsRows& kind, const char* name, const char* valueTitle, QWidget* parent) {
    auto* grid = new TEditGrid(QString::fromLatin1(name), parent);
    grid->SetFixedRows(true);
    grid->SetDataSource(&TData::Instance().Source(QString::fromLatin1(kind.source)));
    grid->AddColumn(QStringLiteral("MC"), 120);
    grid->SetReadOnly(QStringLiteral("MC")); // the warehouse's or price kind's own name
    grid->AddColumn(QString::fromLatin1(kind.value), 90, QString::fromUtf8(valueTitle));
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setMinimumWidth(260);
    return grid;
}

} // namespace

// ---- The list ----------------------------------------------------------------------------

TfrmHp::TfrmHp(QWidget* parent) : TfrmComLbzl(parent) {
    setObjectName(QStringLiteral("frmHp"));
    SearchAllFields = true;
    SetCaption(QStringLiteral("货品资料"));
    // The three choices give the Status that OpenDataSet passes to GoodsListQuery.
    RadioGroup1 = new StatusChoice(this,
                                   {QStringLiteral("&1.使用中"), QStringLiteral("&2.非使用中"), QStringLiteral("&3.全部")});
    DBGrid1->SetDataSource(&TData::Instance().Source(QStringLiteral("sHp")));
    Columns({{"BH", 80}, {"aHPLBMC", 80, "类别"}, {"PM", 160}, {"DW", 40}, {"HPSXID", 70},
             {"aZKCL", 70, "总库存量"}, {"JJ", 70}, {"JJJ", 70}, {"JQJ", 70}, {"SX", 70}, {"XX", 70},
             {"ZT", 60}});

    // 其它信息: the panel of the base, with the stock and prices of the good under its lines.
    aList->setText(QStringLiteral("其它信息(&I)"));
    // The base's list action appears as a toolbar entry and as menu entries found by object name;
    // the toolbar gets the short text and the menus get aList's text with its accelerator.
    for (QAction* a : findChildren<QAction*>()) {
        if (a->objectName() == QStringLiteral("tbList"))
            a->setText(QStringLiteral("其它信息"));
        else if (a->objectName() == QStringLiteral("mnuList") || a->objectName() == QStringLiteral("pmnList"))
            a->setText(aList->text());
    }
    // The cast relies on pnlList having a QVBoxLayout.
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
    // The query is rebuilt from the status choice on every open, before the base opens it.
    MainDataSet->CommandText = GoodsListQuery(RadioGroup1->Status());
    TfrmComLbzl::OpenDataSet();
    // The format is set after the open; FindField leaves it unset when the query has no aZKCL.
    if (Field* f = MainDataSet->FindField(QStringLiteral("aZKCL")))
        f->DisplayFormat = kQuantity;
    FillStockAndPrices();
}

void TfrmHp::FormShow() {
    // Each override below calls the base first and then refills, so the panel shows the row that
    // is current after the action.
    TfrmComLbzl::FormShow();
    FillStockAndPrices();
}

void TfrmHp::LoadEditForm(const QString& editKind) {
    EditForm = new TfrmHpEdit(this);
    TfrmComLbzl::LoadEditForm(editKind);
    FillStockAndPrices();
}

References GoodsReferences() {
    // Thirteen document tables, separated by semicolons, are all checked with the one condition
    // HPID = [ID].
    return {QStringLiteral("CGDD; CGSH; CGTH; XSDD; XSKD; XSTH; LL; TL; CPJC; QTKCBD; KCPD; CHTJ; CKDB"),
            QStringLiteral("HPID = [ID]")};
}

void TfrmHp::aDelExecute() {
    const References refs = GoodsReferences();
    ReferenceTables = refs.tables;
    ReferenceConditions = refs.conditions;
    TfrmComLbzl::aDelExecute();
    FillStockAndPrices();
}

// Every move of the current row reopens both panel datasets.
void TfrmHp::dsAfterScroll(ClientDataSet& ds) {
    TfrmComLbzl::dsAfterScroll(ds);
    FillStockAndPrices();
}

void TfrmHp::aSearchExecute() {
    TfrmComLbzl::aSearchExecute();
    FillStockAndPrices();
}

void TfrmHp::aAllExecute() {
    TfrmComLbzl::aAllExecute();
    FillStockAndPrices();
}

void TfrmHp::aListExecute() {
    TfrmComLbzl::aListExecute();
    FillStockAndPrices();
}

void TfrmHp::FillStockAndPrices() {
    // Nothing is read while the panel is unchecked; aListExecute refills once it is checked.
    if (!aList->isChecked() || !MainDataSet || !MainDataSet->Active())
        return;
    // An empty list, or a good still being inserted, reads with no good.
    const bool none = MainDataSet->IsEmpty() || MainDataSet->State() == DataSetState::Insert;
    // An empty list shows every warehouse and price kind with 0.
    const std::optional<QVariant> good =
        none ? std::nullopt : std::optional<QVariant>((*MainDataSet)[QStringLiteral("ID")]);
    OpenStockByWarehouse(dataSet("HpCkXx"), good);
    OpenPriceByKind(dataSet("HpSjXx"), good);
}

// ---- The dialog ----------------------------------------------------------------------------

TfrmHpEdit::TfrmHpEdit(QWidget* parent, DataSource* source)
    : TfrmComEdit(source ? source : &TData::Instance().Source(QStringLiteral("sHp")), QStringLiteral("BH"), parent) {
    setObjectName(QStringLiteral("frmHpEdit"));
    setWindowTitle(QStringLiteral("货品"));
    Label1->setText(QStringLiteral("编号"));
    MarkRequired(Label1);
    // The hint sits in column 2 beside the BH edit on row 0, and FormShow refreshes it.
    Hint = new CodeHint(EditSource(), QStringLiteral("PM"), QStringLiteral("洗洁精"), this);
    FieldsLayout->addWidget(Hint, 0, 2);

    // Both ID drop-downs are filled in FormShow from Hplb and Hphsff.
    cbHplb = AddDBComboBox(QStringLiteral("类别"), QStringLiteral("cbHPLB"), QStringLiteral("HPLBID"),
                           ComboValue::ItemData);
    MarkRequired(CaptionOf(cbHplb));
    QLineEdit* pm = AddDBEdit(QStringLiteral("货品名称"), QStringLiteral("edPM"), QStringLiteral("PM"));
    MarkRequired(CaptionOf(pm));
    // DW is stored as text and may be typed freely; the first item is a prompt saying so.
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
    // Not bound to a field: showAttribute writes it from HPSXID.
    edHpsx->setReadOnly(true);
    {
        const int row = FieldsLayout->rowCount();
        auto* caption = new QLabel(QStringLiteral("货品属性"), this);
        caption->setBuddy(edHpsx);
        FieldsLayout->addWidget(caption, row, 0, Qt::AlignRight);
        FieldsLayout->addWidget(edHpsx, row, 1);
    }
    // It follows both field changes and resets of the source.
    connect(EditSource(), &DataSource::dataChanged, edHpsx, [this](Field*) { showAttribute(); });
    connect(EditSource(), &DataSource::reset, edHpsx, [this] { showAttribute(); });
    AddDBEdit(QStringLiteral("最近进价"), QStringLiteral("edJJ"), QStringLiteral("JJ"));
    AddDBEdit(QStringLiteral("旧进价"), QStringLiteral("edJJJ"), QStringLiteral("JJJ"));
    QLineEdit* jqj = AddDBEdit(QStringLiteral("加权价"), QStringLiteral("edJQJ"), QStringLiteral("JQJ"));
    // Only a click gives it focus, so Tab passes over it.
    jqj->setFocusPolicy(Qt::ClickFocus);
    jqj->setToolTip(QStringLiteral("核算成本用"));
    AddDBEdit(QStringLiteral("库存上限"), QStringLiteral("edSX"), QStringLiteral("SX"));
    AddDBEdit(QStringLiteral("库存下限"), QStringLiteral("edXX"), QStringLiteral("XX"));
    AddDBCheckBox(QStringLiteral("非使用中"), QStringLiteral("cbZT"), QStringLiteral("ZT"));
    AddRequiredNote(this, QStringLiteral("注：红色必填"));
    // Counted after every field row, so the grids span rows 1 to rows - 1 of column 3; with 13
    // rows they cover rows 1 to 12.
    const int rows = FieldsLayout->rowCount();

    sgKc = makeGrid(kStock, "sgKc", "期初库存", this);
    sgSj = makeGrid(kPrices, "sgSj", "售价", this);
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("期初库存"), this));
    side->addWidget(sgKc, 1);
    side->addWidget(new QLabel(QStringLiteral("售价"), this));
    side->addWidget(sgSj, 1);
    FieldsLayout->addLayout(side, 1, 3, rows - 1, 1);
    // Column 2 holds the hint on row 0 and is at least an 8-pixel gap below it; column 3 takes any
    // extra width.
    FieldsLayout->setColumnMinimumWidth(2, 8);
    FieldsLayout->setColumnStretch(3, 1);
}

void TfrmHpEdit::showAttribute() {
    ClientDataSet& ds = EditDataSet();
    Field* f = ds.Active() ? ds.FindField(QStringLiteral("HPSXID")) : nullptr;
    // Empty while the dataset is inactive or has no HPSXID field.
    edHpsx->setText(f ? ConverHphsff(*f, true) : QString());
}

void TfrmHpEdit::FormShow() {
    // Semicolon-separated, like the required list of the code lists.
    RequiredFields = QStringLiteral("BH;PM;HPHSFFID;HPLBID");
    AssignID = true;
    FillIdCombo(cbHplb, QStringLiteral("Hplb"));
    FillIdCombo(cbHphsff, QStringLiteral("Hphsff"));
    TfrmComEdit::FormShow();
    // The grids are filled after the base FormShow, for the row that is current by then.
    FillGrids();
    Hint->Update();
    showAttribute();
    // Half of each grid for the names.
    for (TEditGrid* grid : {sgKc, sgSj})
        grid->setColumnWidth(0, grid->viewport()->width() / 2);
}

void TfrmHpEdit::FormClose() {
    // Rows nobody typed into, or of a save given up, are not kept for the next good.
    cancelRows();
    TfrmComEdit::FormClose();
}

void TfrmHpEdit::dsOnNewRecord(ClientDataSet& ds) {
    TfrmComEdit::dsOnNewRecord(ds);
    // A new good starts with accounting method 1 and its attribute, and FillGrids then opens blank
    // rows for good 0.
    ds.FieldByName(QStringLiteral("HPHSFFID")).SetValue(1);
    ds.FieldByName(QStringLiteral("HPSXID")).SetValue(GoodsAttributeOf(1));
    FillGrids();
}

void TfrmHpEdit::dsAfterScroll(ClientDataSet& ds) {
    // Each move reopens the rows of the good that is now current.
    TfrmComEdit::dsAfterScroll(ds);
    FillGrids();
}

void TfrmHpEdit::sDataChange(DataSource& source, Field* field) {
    TfrmComEdit::sDataChange(source, field);
    ClientDataSet& ds = EditDataSet();
    // Only a named field changed while editing leads to a change here.
    if (!field || (ds.State() != DataSetState::Edit && ds.State() != DataSetState::Insert))
        return;
    const QString name = field->FieldName().toUpper();
    // Changing the method resets the attribute through GoodsAttributeOf.
    if (name == QStringLiteral("HPHSFFID")) {
        ds.FieldByName(QStringLiteral("HPSXID")).SetValue(GoodsAttributeOf(field->AsInteger()));
    } else if (name == QStringLiteral("HPLBID") && !field->IsNull()) {
        ShowNameOf(ds, QStringLiteral("HPLBID"), QStringLiteral("aHPLBMC"), QStringLiteral("HPLB"));
    }
}

void TfrmHpEdit::FillGrids() {
    ClientDataSet& ds = EditDataSet();
    // good is 0 unless a stored good is current, so a new good's rows carry HPID 0 until
    // completeRows writes the real ID.
    const bool stored = ds.Active() && ds.State() != DataSetState::Insert && !ds.IsEmpty();
    const QVariant good = stored ? ds[QStringLiteral("ID")] : QVariant(0);
    openRows(kStock, good, OpeningStockByWarehouse(good), OpenStockRowsOf);
    openRows(kPrices, good, PricesByKind(good), OpenPriceRowsOf);
}

void TfrmHpEdit::dsBeforePost(ClientDataSet& ds) {
    TfrmComEdit::dsBeforePost(ds);
    // BH must be unique in HP; completeRows runs after both checks.
    RejectDuplicates(*this, QStringLiteral("HP"), {QStringLiteral("BH")});
    completeRows(ds);
}

void TfrmHpEdit::completeRows(ClientDataSet& hp) {
    // Every line row gets the good's ID as it stands at post time.
    const QVariant good = hp[QStringLiteral("ID")];
    // Edits only when the value is null or differs, so a stored row whose values already match
    // keeps its update status.
    auto set = [](ClientDataSet& d, const QString& name, const QVariant& value) {
        Field& f = d.FieldByName(name);
        if (f.IsNull() || f.Value() != value) {
            d.Edit();
            f.SetValue(value);
        }
    };
    ClientDataSet& kc = dataSet(kStock.dataSet);
    ClientDataSet& sj = dataSet(kPrices.dataSet);
    // If either dataset is inactive, no row and no total is touched.
    if (!kc.Active() || !sj.Active())
        return;
    double sumQcs = 0, sumJcs = 0;
    eachRow(kc, [&] {
        const double quantity = kc[QStringLiteral("QCS")].toDouble();
        double stock = kc[QStringLiteral("JCS")].toDouble();
        // A stored row with JCS 30 and QCS 10 whose QCS is typed as 15 gets JCS 30 - 10 + 15 = 35.
        // A new row with QCS 15 gets JCS 15, and an untouched row keeps its JCS.
        switch (kc.CurrentUpdateStatus()) {
        case UpdateStatus::Inserted:
            stock = quantity;
            break;
        case UpdateStatus::Modified:
            // The opening quantity moves the current stock by its change, whatever else moved it.
            stock = kc.FieldByName(QStringLiteral("JCS")).OldValue().toDouble() -
                    kc.FieldByName(QStringLiteral("QCS")).OldValue().toDouble() + quantity;
            break;
        default:
            break;
        }
        set(kc, QStringLiteral("HPID"), good);
        set(kc, QStringLiteral("QCS"), quantity);
        set(kc, QStringLiteral("JCS"), stock);
        // Posts the row that set may have put into Edit before the loop moves on.
        kc.CheckBrowseMode();
        sumQcs += quantity;
        sumJcs += stock;
    });
    // aZKCL becomes the sum of the current stock over every warehouse row.
    hp.FieldByName(QStringLiteral("aZKCL")).SetValue(sumJcs);
    // QCJQJ is QCJE over the total opening quantity, rounded to 2 places: 100 over 30 gives 3.33.
    // A zero total leaves QCJQJ as it was.
    if (sumQcs != 0)
        hp.FieldByName(QStringLiteral("QCJQJ"))
            .SetValue(RoundValue(hp[QStringLiteral("QCJE")].toDouble() / sumQcs, 2));

    // A null SJ reads as 0, and set writes that 0 because the field is null; a row with SJ 12
    // already set is left untouched.
    eachRow(sj, [&] {
        set(sj, QStringLiteral("HPID"), good);
        set(sj, QStringLiteral("SJ"), sj[QStringLiteral("SJ")].toDouble());
        sj.CheckBrowseMode();
    });
}

bool TfrmHpEdit::postChanges() {
    // A cell that cannot be committed stops the save through EAbort, which both callers catch.
    for (TEditGrid* grid : {sgKc, sgSj}) {
        if (!grid->CommitCell())
            throw EAbort(); // the grid has shown why
    }
    ClientDataSet& hp = EditDataSet();
    // Typing in the grids changes the good too: its posting completes the rows and its totals.
    const bool typed = typedInto(kStock) || typedInto(kPrices);
    // With only a price typed for a stored good, the good is put into Edit so that its post runs
    // completeRows.
    if (typed && hp.State() == DataSetState::Browse && !hp.IsEmpty())
        hp.Edit();
    if (hp.State() == DataSetState::Edit || hp.State() == DataSetState::Insert)
        hp.Post();
    // True when anything was typed or the good has pending changes.
    return typed || hp.ChangeCount() > 0;
}

bool TfrmHpEdit::saveAll() {
    try {
        // Nothing to save counts as success, so OK still closes.
        if (!postChanges())
            return true;
        if (!SaveWithLines(EditDataSet(), {&dataSet(kStock.dataSet), &dataSet(kPrices.dataSet)}))
            return false; // the refused row was reported; everything stays pending for another try
    } catch (const EAbort&) {
        return false;
    }
    // After the save, the rows are reread for the good as now stored.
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

// Returning false keeps the navigator where it is.
bool TfrmHpEdit::DBNavigator1BeforeAction(const QString&) {
    try {
        if (!postChanges())
            return true;
    } catch (const EAbort&) {
        return false;
    }
    // Yes saves and runs MyAfterApplyUpdates, No drops the good's pending changes, and any other
    // answer keeps the navigator in place.
    switch (AppMessages().question(QStringLiteral("资料保存"), QStringLiteral("是否保存对当前资料的修改?"),
                                   MessageButton::Yes | MessageButton::No | MessageButton::Cancel)) {
    case MessageButton::Yes:
        if (!SaveWithLines(EditDataSet(), {&dataSet(kStock.dataSet), &dataSet(kPrices.dataSet)}))
            return false;
        MyAfterApplyUpdates();
        return true;
    case MessageButton::No:
        EditDataSet().CancelUpdates();
        FillGrids(); // read afresh, whether or not the navigator moves
        return true;
    default:
        return false;
    }
}

} // namespace sylvar::client::masterdata
