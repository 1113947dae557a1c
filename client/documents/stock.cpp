/*
 * A table of stock document kinds drives one shared document window and one shared list window.
 * Each entry in the table gives the kind's header boxes, the header fields copied to the lines,
 * the required fields, the rule for pricing a line when goods are entered, a stock check and the
 * two window factories. RegisterStockWindows registers both windows for every kind, and a document
 * viewer for each kind that has captions. The document window fills a line from a typed goods
 * code, prices it by the kind's rule, warns of stock limits, keeps the total, refuses a transfer
 * into the same warehouse and passes a changed price on to goods already given back. TfrmQtkcbd
 * adds a return-process command, and the lists read headers and lines through the datamodule's "s"
 * datasets.
 */
#include "client/documents/stock.h"

#include "client/documents/giveback.h"

#include "client/basic/masterdata/lookups.h"
#include "client/data/app_state.h"
#include "client/data/cash_documents.h"
#include "client/data/common.h"
#include "client/data/datamodule.h"
#include "client/data/document_lists.h"
#include "client/data/master_records.h"
#include "client/data/messages.h"
#include "client/documents/cash.h"
#include "client/documents/giveback.h"
#include "client/forms/abort.h"
#include "client/forms/bindings.h"
#include "client/forms/editgrid.h"
#include "client/forms/fieldchoices.h"
#include "client/forms/windows.h"
#include "client/tools/dbgrid.h"
#include "common/values.h"
#include "store/documents.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

#include <stdexcept>

namespace sylvar::client {

namespace {

// Builds one header box. A box given no kind is a plain edit box, and a box given no span takes
// one cell.
HeaderBox box(const char* caption, const char* field, BoxKind kind = BoxKind::Edit, int span = 1) {
    return HeaderBox{caption, field, kind, span};
}

// The table stores these factories so that each entry can name its own window and list classes
// without a separate switch on the kind.
template <typename Window>
TfrmStockDoc* makeDocument(QWidget* parent, DocumentSources sources) {
    return new Window(parent, sources);
}

template <typename List>
TfrmStockList* makeList(QWidget* parent) {
    return new List(parent);
}

// The texts of a direction and of the need for return, as the list shows them.
const QString kInbound = QStringLiteral("入库类(增加库存)");
const QString kOutbound = QStringLiteral("出库类(减少库存)");
const QString kNeedsReturn = QStringLiteral("需要");
const QString kNoReturn = QStringLiteral("不需要");

} // namespace

// Finds the store's kind by the header table name. A table that has no kind throws logic_error,
// because every entry in the table must have a kind.
const store::DocumentKind& StockDesc::Kind() const {
    const store::DocumentKind* kind = store::findDocumentKind(QString::fromLatin1(headerTable));
    if (!kind)
        throw std::logic_error(std::string("a stock document of no kind: ") + headerTable);
    return *kind;
}

const QList<StockDesc>& StockDescs() {
    using B = BoxKind;
    using P = PriceOnEntry;
    using C = StockCheck;
    // Built once, on the first call, and kept for the life of the program, so the pointers that
    // RegisterStockWindows captures stay valid. Each entry holds: the header table, its boxes, the
    // header-to-line field pairs ("ID,ZBID" copies ID into ZBID), the required header fields, the
    // required line fields, the price rule, the stock check, the check's verb, and the two
    // factories.
    static const QList<StockDesc> descs = {
        {"LLZB", {box("领料人:", "JSR", B::Employee), box("领料仓:", "CKID", B::Warehouse)},
         "ID,ZBID; RQ,RQ; CKID,CKID", "DJBH; RQ; CKID", "ABH", P::Always, C::Falls, "领料后",
         makeDocument<TfrmLl>, makeList<TfrmLlzb>},
        {"TLZB", {box("退料人:", "JSR", B::Employee), box("退料仓:", "CKID", B::Warehouse)},
         "ID,ZBID; RQ,RQ; CKID,CKID", "DJBH; RQ; CKID", "ABH", P::Always, C::Rises, "退料后",
         makeDocument<TfrmTl>, makeList<TfrmTlzb>},
        {"CPJCZB", {box("批号:", "PH"), box("进货仓:", "CKID", B::Warehouse)},
         "ID,ZBID; RQ,RQ; CKID,CKID", "DJBH; RQ; CKID", "ABH", P::WhenZero, C::Rises, "进仓后",
         makeDocument<TfrmCpjc>, makeList<TfrmCpjczb>},
        {"KCPDZB", {box("盘点仓:", "CKID", B::Warehouse)},
         "ID,ZBID; RQ,RQ; CKID,CKID", "DJBH; RQ; CKID", "ABH", P::WhenZero, C::None, "",
         makeDocument<TfrmKcpd>, makeList<TfrmKcpdzb>},
        {"CHTJZB", {},
         "ID,ZBID; RQ,RQ", "DJBH; RQ", "ABH; DJ", P::Revalue, C::None, "",
         makeDocument<TfrmChtj>, makeList<TfrmChtjzb>},
        {"CKDBZB", {box("调出仓:", "DCCID", B::Warehouse), box("调入仓:", "DRCID", B::Warehouse)},
         "ID,ZBID; RQ,RQ; DCCID,DCCID; DRCID,DRCID", "DJBH; RQ; DCCID; DRCID", "ABH", P::Always, C::None, "",
         makeDocument<TfrmCkdb>, makeList<TfrmCkdbzb>},
        {"QTKCBDZB",
         {box("变动仓库:", "CKID", B::Warehouse), box("库存变动类型:", "QTKCBDLXID", B::ChangeType),
          box("出入仓库类型:", "aCRLX", B::Shown), box("是否需要退还:", "aTH", B::Shown),
          box("相关信息:", "XGXX", B::Edit, 2)},
         "ID,ZBID; RQ,RQ; CKID,CKID; CRLX,CRLX", "DJBH; RQ; CKID; QTKCBDLXID", "ABH", P::WhenZero, C::None, "",
         makeDocument<TfrmQtkcbd>, makeList<TfrmQtkcbdzb>},
    };
    return descs;
}

// Matches the table name without regard to case, so "llzb" finds LLZB. A name that is not in the
// table throws.
const StockDesc& StockDescOf(const QString& headerTable) {
    for (const StockDesc& d : StockDescs()) {
        if (headerTable.compare(QLatin1String(d.headerTable), Qt::CaseInsensitive) == 0)
            return d;
    }
    throw std::logic_error("no stock document of table " + headerTable.toStdString());
}

void RegisterStockWindows() {
    for (const StockDesc& d : StockDescs()) {
        const store::DocumentKind& kind = d.Kind();
        // The lambdas below capture this pointer into the static table, not a copy of the entry.
        const StockDesc* desc = &d;
        RegisterWindow(kind.listWindow, [desc](QWidget* parent) -> QWidget* { return desc->newList(parent); });
        // Opened by the list; registered, the rights catalogue lists its actions.
        RegisterWindow(kind.window, [desc](QWidget* parent) -> QWidget* { return desc->newDocument(parent); });
        // A kind with no captions is opened from its list only, so it gets no document viewer.
        if (kind.captions.isEmpty())
            continue; // a kind no report row opens (存货调价)
        const store::DocumentKind* k = &kind;
        // The viewer's header query negates StockListReadsBareHeader and passes the result as its
        // third argument, the same switch the list uses for its date column and its order.
        RegisterDocumentViewer(DocumentViewer{
            .kinds = kind.captions,
            .headerDataSet = kind.headerDataSet(),
            .lineDataSet = kind.lineDataSet(),
            .headerQuery = [k](qint64 id) { return DocumentQuery(StockListQuery(*k), id, !StockListReadsBareHeader(*k)); },
            .window = [desc](qint64, const DocumentSources& sources, QWidget* parent) -> QDialog* {
                return desc->newDocument(parent, sources);
            },
            .message = kind.viewMessage,
        });
    }
}

// ---- The document -----------------------------------------------------------------------

TfrmStockDoc::TfrmStockDoc(const StockDesc& desc, QWidget* parent, DocumentSources sources)
    : TfrmComDj(sources.Or(desc.Kind()).header, sources.Or(desc.Kind()).lines, parent), desc_(desc) {
    // The base class has already chosen the datasets: the sources given, or else the kind's own
    // through sources.Or.
    const store::DocumentKind& kind = desc.Kind();
    setObjectName(kind.window);
    setWindowTitle(kind.title);

    BuildHeader(kind, desc.boxes);
    AddTotal(QStringLiteral("总金额:"), QStringLiteral("edJE"), QStringLiteral("JE"));

    // Adds a grid column that has no picker. An empty title leaves the caption to the field.
    auto column = [this](const char* field, const QString& title, int width, bool readOnly) {
        DBGrid1->AddColumn(EditGridColumn{
            .FieldName = QString::fromLatin1(field), .Title = title, .Width = width, .ReadOnly = readOnly, .Picker = {}});
    };
    // The goods code is the only column with a picker, and the picker passes the typed text on to
    // PickGoods.
    DBGrid1->AddColumn(EditGridColumn{.FieldName = QStringLiteral("aBH"),
                                      .Title = QStringLiteral("货品编号"),
                                      .Width = 90,
                                      .ReadOnly = false,
                                      .Picker = [this](const EditGridPick& pick) { PickGoods(pick.Text); }});
    column("aPM", QStringLiteral("品名规格"), 180, true);
    column("aDW", QStringLiteral("单位"), 50, true);
    // A cost adjustment shows quantity and old price read-only next to the editable new price.
    // Every other kind edits quantity and price directly.
    if (desc.price == PriceOnEntry::Revalue) {
        // Quantity and old cost are the database's at entry; only the new cost is typed.
        column("SL", {}, 90, true);
        column("JDJ", {}, 90, true);
        column("DJ", {}, 90, false);
    } else {
        column("SL", {}, 90, false);
        column("DJ", {}, 90, false);
    }
    column("cJE", {}, 110, true);
    // The column for goods given back appears only for kinds that have one.
    if (!kind.giveBack.lineColumn.isEmpty())
        DBGrid1->AddColumn(EditGridColumn{
            .FieldName = kind.giveBack.lineColumn, .Title = {}, .Width = 90, .ReadOnly = true, .Picker = {}});

    // The document's field rules come from the table entry. The header's ID is copied to each
    // line's ZBID, and the lines are numbered in HH.
    ZbToMxFields = QString::fromLatin1(desc.zbToMxFields);
    ZbMustFields = QString::fromLatin1(desc.zbMustFields);
    MxMustFields = QString::fromLatin1(desc.mxMustFields);
    MxHelpFields = QStringLiteral("ABH");
    MxLineNoField = QStringLiteral("HH");
    AutoID = true;
    FitGridName = QStringLiteral("DBGrid1");
}

void TfrmStockDoc::IniRecord() {
    ClientDataSet& mx = MxDataSet();
    // The line query for this document's id is set first, so the base initialisation works on this
    // document's lines.
    mx.CommandText = StockLinesQuery(Kind().lineTable, DocumentId());
    TfrmComDj::IniRecord();
    // The goods' columns come from the join: their captions for messages and layouts.
    const std::pair<const char*, const char*> labels[] = {{"aBH", "货品编号"}, {"aPM", "品名规格"}, {"aDW", "单位"}};
    // FindField may return null, so only the joined columns that are actually present get a label.
    for (const auto& [name, label] : labels) {
        if (Field* f = mx.FindField(QString::fromLatin1(name)))
            f->DisplayLabel = QString::fromUtf8(label);
    }
}

void TfrmStockDoc::sZbDataChange(Field* field) {
    TfrmComDj::sZbDataChange(field);
    ClientDataSet& zb = ZbDataSet();
    // Nothing follows a change with no field, a change made while the header lists are being
    // filled, or a change to a header that is not in edit mode.
    if (!field || FillingHeaderLists() || !zb.IsEditing())
        return;
    for (const HeaderBox& b : desc_.boxes) {
        // Only a change to the change-type box's own field (QTKCBDLXID for QTKCBDZB) leads to
        // ChangeTypeChosen.
        if (b.kind == BoxKind::ChangeType && field->FieldName().compare(QLatin1String(b.field), Qt::CaseInsensitive) == 0)
            ChangeTypeChosen(StockChangeTypeOf(field->AsInteger()));
    }
}

// Copies the chosen type into the header: its name, its direction, and the two texts shown for
// direction and return. An empty type clears all of them.
void TfrmStockDoc::ChangeTypeChosen(const std::optional<StockChangeType>& type) {
    ClientDataSet& zb = ZbDataSet();
    const HeaderBox* typeBox = nullptr;
    for (const HeaderBox& b : desc_.boxes) {
        if (b.kind == BoxKind::ChangeType)
            typeBox = &b;
    }
    if (typeBox)
        zb.SetIfDiffers(typeBox->NameField(), type ? type->name : QString());
    // The direction is 2 for inbound, 1 for outbound and 0 when no type is chosen. It is written
    // only for kinds that have a direction field.
    if (!Kind().direction.isEmpty())
        zb.SetIfDiffers(Kind().direction, type ? (type->inbound ? 2 : 1) : 0);
    zb.SetIfDiffers(QStringLiteral("aCRLX"), type ? (type->inbound ? kInbound : kOutbound) : QString());
    zb.SetIfDiffers(QStringLiteral("aTH"), type ? (type->needsReturn ? kNeedsReturn : kNoReturn) : QString());
}

// The base checks, the required fields among them, run before the transfer check.
void TfrmStockDoc::ZbBeforePost(ClientDataSet& ds) {
    TfrmComDj::ZbBeforePost(ds);
    checkTransfer(ds);
}

// Goods moved from a warehouse into the same one move nowhere: refused after
// the required fields, with the focus on the first warehouse.
void TfrmStockDoc::checkTransfer(ClientDataSet& header) {
    // Only kinds with two stock legs move goods from one warehouse to another.
    const QList<store::StockLeg>& legs = Kind().stock;
    if (legs.size() != 2)
        return;
    const Field& from = header.FieldByName(legs[0].warehouse);
    const Field& to = header.FieldByName(legs[1].warehouse);
    // DCCID 3 and DRCID 4 pass this check, while 3 and 3 fall through to the refusal.
    if (from.AsInteger() != to.AsInteger())
        return;
    // Each caption falls back to its field name and is replaced by the box's caption, stripped by
    // BareCaption, when a box names that field.
    QString fromCaption = legs[0].warehouse;
    QString toCaption = legs[1].warehouse;
    for (const HeaderBox& b : desc_.boxes) {
        if (legs[0].warehouse.compare(QLatin1String(b.field), Qt::CaseInsensitive) == 0)
            fromCaption = BareCaption(QString::fromUtf8(b.caption));
        if (legs[1].warehouse.compare(QLatin1String(b.field), Qt::CaseInsensitive) == 0)
            toCaption = BareCaption(QString::fromUtf8(b.caption));
    }
    AppMessages().warning(QStringLiteral("录入错误"),
                          QStringLiteral("'%1'与'%2'不能相同, 请重新录入!").arg(fromCaption, toCaption));
    // EAbort stops the post once the focus is on the first warehouse box.
    if (QWidget* control = Box(legs[0].warehouse))
        control->setFocus();
    throw EAbort();
}

// ---- Lines ----------------------------------------------------------------------------

void TfrmStockDoc::sMxDataChange(Field* field) {
    // The value last counted into the total: a quantity or price set again
    // unchanged (rounded when the line posts) is no new entry.
    const QVariant before = field ? GetMxOldValue(*field) : QVariant();
    // The old value is read before the base handler runs.
    TfrmComDj::sMxDataChange(field);
    ClientDataSet& mx = MxDataSet();
    if (!field || !mx.IsEditing())
        return;
    const QString& name = field->FieldName();
    auto is = [&name](QLatin1StringView other) { return name.compare(other, Qt::CaseInsensitive) == 0; };
    // A field with no old value counts as changed. Quantity 5 typed again as 5.0 does not count,
    // so no check runs.
    const bool changed = !before.isValid() || before.toDouble() != field->AsFloat();
    if (is(QLatin1StringView("aBH"))) {
        // An emptied code is left alone here. MxBeforePost handles it.
        if (!field->AsString().isEmpty())
            goodsTyped(field->AsString());
    } else if (is(QLatin1StringView("SL"))) {
        if (changed)
            checkQuantity();
    } else if (is(QLatin1StringView("DJ"))) {
        if (changed)
            updateGiveBackPrice();
    }
}

void TfrmStockDoc::goodsTyped(const QString& code) {
    // A known code fills the line at once.
    if (const std::optional<StockGoods> goods = StockGoodsByCode(code)) {
        GoodsEntered(*goods);
        return;
    }
    // An unknown code names no good: the line's good goes until one is picked.
    ClientDataSet& mx = MxDataSet();
    // The good's id, name and unit are cleared, so no old good stays on the line under a new code.
    mx.SetIfDiffers(QStringLiteral("HPID"), 0);
    mx.SetIfDiffers(QStringLiteral("aPM"), QString());
    mx.SetIfDiffers(QStringLiteral("aDW"), QString());
    // Queued, so the picker opens only after the current data-change handling has returned.
    QMetaObject::invokeMethod(this, [this, code] { PickGoods(code); }, Qt::QueuedConnection);
}

void TfrmStockDoc::GoodsEntered(const StockGoods& goods) {
    ClientDataSet& mx = MxDataSet();
    mx.SetIfDiffers(QStringLiteral("HPID"), goods.id);
    mx.SetIfDiffers(QStringLiteral("aPM"), goods.name);
    mx.SetIfDiffers(QStringLiteral("aDW"), goods.unit);
    // A typed price of 12.5 stays under WhenZero, which fills the cost only when the price is 0.
    // Always overwrites the price every time.
    switch (desc_.price) {
    case PriceOnEntry::Always:
        mx.SetIfDiffers(QStringLiteral("DJ"), goods.cost);
        break;
    case PriceOnEntry::WhenZero:
        if (mx.FieldByName(QStringLiteral("DJ")).AsFloat() == 0)
            mx.SetIfDiffers(QStringLiteral("DJ"), goods.cost);
        break;
    // Old and new price both start at the cost, so the line amount starts at SL × (DJ − JDJ) = 0
    // until a new price is typed.
    case PriceOnEntry::Revalue:
        mx.SetIfDiffers(QStringLiteral("SL"), goods.stock);
        mx.SetIfDiffers(QStringLiteral("JDJ"), goods.cost);
        mx.SetIfDiffers(QStringLiteral("DJ"), goods.cost);
        break;
    }
    // A quantity typed before the good is checked now.
    checkQuantity();
}

// A line whose HPID is 0 loses its code before the base post runs its checks.
void TfrmStockDoc::MxBeforePost(ClientDataSet& ds) {
    // A code without a good (typed, the picker left) is no code: the line asks for one.
    if (ds.FieldByName(QStringLiteral("HPID")).AsInteger() == 0)
        ds.SetIfDiffers(QStringLiteral("aBH"), QString());
    TfrmComDj::MxBeforePost(ds);
}

// Kinds with no check never warn. Falls checks against stock going down, Rises against stock going
// up, and the verb is used in the message.
void TfrmStockDoc::checkQuantity() {
    if (desc_.check != StockCheck::None)
        WarnOfStockLimit(desc_.check == StockCheck::Falls, QString::fromUtf8(desc_.checkVerb));
}

// The goods given back against a saved document carry the price of its line
// at once, whether or not the document's own changes are saved later.
void TfrmStockDoc::updateGiveBackPrice() {
    ClientDataSet& mx = MxDataSet();
    const qint64 document = DocumentId();
    const qint64 good = mx.FieldByName(QStringLiteral("HPID")).AsInteger();
    // A document not yet saved (id 0) or a line with no good has nothing to update.
    if (document == 0 || good == 0)
        return; // nothing can have been given back yet
    // Kinds without a give-back table skip the update.
    const QString& table = Kind().giveBack.table;
    if (table.isEmpty())
        return;
    // A failure becomes a warning and is not thrown, so the price change still stands on the line.
    try {
        UpdateGiveBackPrice(table, document, good, mx.FieldByName(QStringLiteral("DJ")).AsFloat());
    } catch (const std::exception& e) {
        // The line keeps its price; the records given back keep theirs.
        AppMessages().warning(QStringLiteral("系统提示"), ReconcileMessage(QString::fromUtf8(e.what())));
    }
}

// A cost adjustment values only the difference: SL 10, DJ 5.2, JDJ 5 gives 2.00. Every other kind
// values the full price: 10 × 5.2 gives 52.00. Both results are rounded to 2 places.
double TfrmStockDoc::lineAmount(double sl, double dj, double jdj) const {
    return RoundValue(desc_.price == PriceOnEntry::Revalue ? sl * (dj - jdj) : sl * dj, 2);
}

// KeepTotal receives the three fields in this order, matching lineAmount's parameters.
void TfrmStockDoc::TotalField(QChar kind, Field* field) {
    // Quantity, price and (the cost adjustment's) old price: what a line's amount is made of.
    KeepTotal(kind, field, {QStringLiteral("SL"), QStringLiteral("DJ"), QStringLiteral("JDJ")},
              [this](double sl, double dj, double jdj) { return lineAmount(sl, dj, jdj); });
}

// ---- The other stock change -------------------------------------------------------------

TfrmQtkcbd::TfrmQtkcbd(QWidget* parent, DocumentSources sources)
    : TfrmStockDoc(StockDescOf(QStringLiteral("QTKCBDZB")), parent, sources) {
    // The return-process command runs on Ctrl+T.
    aTh = AddCommand(QStringLiteral("aTh"), QStringLiteral("退还过程(&T)"), QKeySequence(Qt::CTRL | Qt::Key_T),
                     QStringLiteral("退还"), [this] { aThExecute(); });
}

void TfrmQtkcbd::SetButton() {
    // The base sets its buttons first, and then this command is enabled only while its tag is 0
    // and the saved change type needs a return.
    TfrmStockDoc::SetButton();
    // Offered for a change whose goods are to come back: other kinds have
    // nothing to give back.
    aTh->setEnabled(TagOf(aTh) == 0 && NeedsGiveBack());
}

void TfrmQtkcbd::ChangeTypeChosen(const std::optional<StockChangeType>& type) {
    TfrmStockDoc::ChangeTypeChosen(type);
    // The same rule is applied to the type just chosen, before the header is saved. An empty type
    // disables the command.
    aTh->setEnabled(TagOf(aTh) == 0 && type && type->needsReturn);
}

void TfrmQtkcbd::aThExecute() {
    if (!aTh->isEnabled())
        return;
    // Unsaved changes or a new header must be saved first. The question defaults to No, and
    // declining, or a failed save, stops here.
    if (CanSave() || ZbDataSet().State() == DataSetState::Insert) {
        if (AppMessages().question(QStringLiteral("提示"),
                                   QStringLiteral("登记'退还过程'之前，必须先保存本单据。现在就保存吗?"),
                                   MessageButton::Yes | MessageButton::No, MessageButton::No) != MessageButton::Yes)
            return;
        if (!aSaveExecute())
            return;
    }
    // The window is modal. After it closes, the document is saved again, and the result of that
    // save is not checked.
    ShowReturnProcess();
    aSaveExecute();
}

void TfrmQtkcbd::ShowReturnProcess() {
    // Over this window's header, which a viewer reads into a dataset of its own.
    TfrmThgc process(this, DocumentSources{.header = HeaderSource(), .lines = nullptr});
    // In view mode the process window opens as "V", and otherwise as "M".
    process.OpenMode = IsViewMode() ? QStringLiteral("V") : QStringLiteral("M");
    process.SingleDoc = true;
    process.exec();
}

std::optional<StockChangeType> TfrmQtkcbd::ChangeType() const {
    ClientDataSet& zb = ZbDataSet();
    // A closed or empty header has no type.
    if (!zb.Active() || zb.IsEmpty())
        return std::nullopt;
    return StockChangeTypeOf(zb.FieldByName(QStringLiteral("QTKCBDLXID")).AsInteger());
}

bool TfrmQtkcbd::NeedsGiveBack() const {
    const std::optional<StockChangeType> type = ChangeType();
    return type && type->needsReturn;
}

// ---- The lists ----------------------------------------------------------------------------

TfrmStockList::TfrmStockList(const StockDesc& desc, QWidget* parent) : TfrmComDczb(parent), desc_(desc) {
    // The list takes its name from the kind's list window and its caption from the kind's title
    // plus 总表.
    const store::DocumentKind& kind = desc.Kind();
    setObjectName(kind.listWindow);
    SetCaption(kind.title + QStringLiteral("总表"));
    // Both grids read the datamodule's datasets whose names are the kind's dataset names prefixed
    // with "s".
    DBGrid1->SetDataSource(&TData::Instance().Source(QStringLiteral("s") + kind.headerDataSet()));
    DBGrid1->AddColumn(QStringLiteral("DJBH"), {}, 100);
    DBGrid1->AddColumn(QStringLiteral("RQ"), {}, 80);
    // The header's boxes as the document captions them; warehouses and types by name.
    AddHeaderBoxColumns(*DBGrid1, desc.boxes);
    DBGrid1->AddColumn(QStringLiteral("JE"), {}, 90);
    DBGrid1->AddColumn(QStringLiteral("BZ"), {}, 160);
    DBGrid1->AddColumn(QStringLiteral("CZY"), {}, 70);

    DBGrid2->SetDataSource(&TData::Instance().Source(QStringLiteral("s") + kind.lineDataSet()));
    DBGrid2->AddColumn(QStringLiteral("HH"), QStringLiteral("行号"), 40);
    DBGrid2->AddColumn(QStringLiteral("aBH"), QStringLiteral("货品编号"), 90);
    DBGrid2->AddColumn(QStringLiteral("aPM"), QStringLiteral("品名规格"), 180);
    DBGrid2->AddColumn(QStringLiteral("aDW"), QStringLiteral("单位"), 50);
    DBGrid2->AddColumn(QStringLiteral("SL"), {}, 90);
    // Only a cost adjustment has an old price to show.
    if (desc.price == PriceOnEntry::Revalue)
        DBGrid2->AddColumn(QStringLiteral("JDJ"), {}, 90);
    DBGrid2->AddColumn(QStringLiteral("DJ"), {}, 90);
    DBGrid2->AddColumn(QStringLiteral("cJE"), {}, 110);
    if (!kind.giveBack.lineColumn.isEmpty())
        DBGrid2->AddColumn(kind.giveBack.lineColumn, {}, 90);
    // A line's share of the header's total is its calculated amount.
    LineAmountField = QStringLiteral("cJE");
    resize(1000, 620);
}

// The header query comes from the kind, the same query the viewer uses for a single document.
QString TfrmStockList::MasterQuery() const {
    return StockListQuery(desc_.Kind());
}

// The date column and the order both depend on whether the list reads the bare header table.
QString TfrmStockList::DateColumn() const {
    return DocumentDateColumn(!StockListReadsBareHeader(desc_.Kind()));
}

QString TfrmStockList::ListOrder() const {
    return DocumentListOrder(!StockListReadsBareHeader(desc_.Kind()));
}

// Lines are read with the same query the document window uses in IniRecord.
QString TfrmStockList::DetailQuery(qint64 headerId) const {
    return StockLinesQuery(desc_.Kind().lineTable, headerId);
}

// New documents come from the kind's own factory, with the list as their parent.
TfrmComDj* TfrmStockList::CreateDocument() {
    return desc_.newDocument(this);
}

} // namespace sylvar::client
