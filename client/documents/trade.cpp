/*
 * Builds the purchase and sales trade documents (orders, goods receipts and deliveries, returns
 * and settlements), their list windows, the picker that copies lines from an earlier document, and
 * the read-only windows that show what later documents did to one document. PurchaseSide and
 * SalesSide hold each side's texts and field names. The TradeDescs rows join a side to a kind's
 * header table, boxes, settings and window factories, and RegisterTradeWindows turns each row into
 * a list window, a document window and a report viewer. TfrmTradeDoc then works from its row: it
 * builds the header and grid, looks up the partner and goods as they are typed, keeps the
 * paid/open amounts and the TStamp in step with the header, and checks payment and credit before a
 * post. TfrmDocumentPicker feeds lines back into the document it was opened from through the
 * document's own reactions to a typed goods code.
 */
#include "client/documents/trade.h"

#include "client/basic/masterdata/kh.h"
#include "client/basic/masterdata/lookups.h"
#include "client/data/app_state.h"
#include "client/data/cash_documents.h"
#include "client/data/common.h"
#include "client/data/datamodule.h"
#include "client/data/master_records.h"
#include "client/data/messages.h"
#include "client/data/document_lists.h"
#include "client/data/format.h"
#include "client/data/trade_documents.h"
#include "client/documents/cash.h"
#include "client/documents/settlement.h"
#include "client/forms/abort.h"
#include "client/forms/bindings.h"
#include "client/forms/editgrid.h"
#include "client/forms/fieldchoices.h"
#include "client/forms/formrules.h"
#include "client/forms/windows.h"
#include "client/tools/dbgrid.h"
#include "common/values.h"
#include "store/catalogue.h"
#include "store/documents.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace sylvar::client {

namespace {

// The desc tables hold UTF-8 C strings, so every caption, stamp or history text from them reaches
// a widget through this conversion.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// One instantiation per window class gives a plain function that a TradeDesc row can store as its
// document factory.
template <typename Window>
TfrmTradeDoc* makeDocument(QWidget* parent, DocumentSources sources) {
    return new Window(parent, sources);
}

// The list counterpart of makeDocument, stored in a row's newList.
template <typename List>
TfrmTradeList* makeList(QWidget* parent) {
    return new List(parent);
}

// The dispatcher's type text of an order's deliveries.
const char* const kOrderDeliveries = "销售订单提货过程";

// The stamp's colours.
const QString kRed = QStringLiteral("#d00000");
// Green marks an order carried out or a goods document settled in full, blue one paid in cash, and
// red (above) a stopped order.
const QString kGreen = QStringLiteral("#008000");
const QString kBlue = QStringLiteral("#0000c0");

} // namespace

// The stamp is a child frame of the document window and stays hidden until Show gets text. The
// title widget only supplies the top edge the stamp lines up with.
TStamp::TStamp(QDialog* window, QWidget* title) : QFrame(window), label_(new QLabel(this)), title_(title) {
    setObjectName(QStringLiteral("pnlZt"));
    auto* layout = new QHBoxLayout(this);
    // The wide side margins leave room for the rounded border drawn by the style sheet in Show.
    layout->setContentsMargins(14, 4, 14, 4);
    layout->addWidget(label_);
    QFont big = label_->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    label_->setFont(big);
    // A new stamp reads as empty through Text() until Show puts text on it.
    hide();
}

// An empty text hides the stamp, which is how RefreshStamp clears it for a document that has no
// state to show.
void TStamp::Show(const QString& text, const QString& colour) {
    if (text.isEmpty()) {
        hide();
        return;
    }
    label_->setText(text);
    // The #pnlZt selector matches the object name set in the constructor, so the border is drawn
    // on the frame alone, and the QLabel rule gives the text the same colour.
    setStyleSheet(QStringLiteral("#pnlZt { border: 3px solid %1; border-radius: 22px; } QLabel { color: %1; }")
                      .arg(colour));
    // The size must be updated before moving, because the position is taken from width(). For
    // example, a parent 800 wide and a stamp 200 wide put the stamp at x = 800 − 200 − 24 = 576.
    adjustSize();
    // Over the header's right end, under the tool bar.
    move(parentWidget()->width() - width() - 24, title_->geometry().top());
    show();
    // Raised so that header boxes created after the stamp do not cover it.
    raise();
}

QString TStamp::Text() const {
    // The label keeps its last text after a hide, so the hidden state is checked first and a
    // hidden stamp reads as empty.
    return isHidden() ? QString() : label_->text();
}

// Built once on the first call. TradeDesc rows and HistoryDesc hold pointers to this object, so it
// must outlive them, which a function-local static does. The purchase side has sells false, so
// goodsTyped keeps a typed price and no customer card or credit check is set up.
const TradeSide& PurchaseSide() {
    static const TradeSide side{
        .party = store::Party::Supplier,
        .partyCaption = "供 应 商:",
        .partyCode = "aGYSBH",
        .partyName = "aGYSMC",
        .partyKey = "GYSID",
        .settleKind = "CGLX",
        .settleKindCaption = "采购类型:",
        .settled = "YFJE",
        .term = "FKQX",
        .cashStamp = "现款采购",
        .settledStamp = "付款完毕",
        .historyTitle = "采购单付款过程",
        .historyKind = "采购付款过程",
        .amountCaption = "采购单金额:",
        .paidCaption = "已付金额:",
        .openCaption = "未付金额:",
        .settledLine = "aYFJE",
        .openLine = "aMFJE",
        .historyAction = "aFkgc",
        .historyCaption = "付款过程(&H)",
        .returnPick = "引用收货单(&Z)",
        .sells = false,
        .goods = {"进货仓:", "付款方式:", "付款来源:", "收货后", false},
        .returns = {"退 货 仓:", "收款方式:", "收款帐户:", "退货后", true},
        .settlements = {"", "付款方式:", "付款来源:", "", false},
        .settlement = {"付款类型:",
                       "付款金额:",
                       "收货单",
                       "收货日期",
                       "aDDRQ",
                       "付款",
                       "已付",
                       "未付",
                       "结余款(含预付款):",
                       "自动付款(所有)",
                       "自动付款(当前收货单)",
                       "查看购进单(&H)",
                       {"可用总金额 = 付款金额 + 结余款(含预付款)", "付款后余额 = 可用总金额 - 付款总额（本次付款合计）"},
                       "可用总金额不能为零, 请输入'付款金额'或选择'使用结余额'!",
                       "付款金额没有付任何应付单据。（如果要进行预付付款，请选择'付款类型'为预付款）",
                       "本次付款总金额不应该大于可用总金额，请重新分配本次付款。",
                       "本次付款不应该大于收货单未付金额。",
                       "付款有结余，结余金额转入对应供应商预付款中?"},
    };
    return side;
}

// The selling side: sells true gives the customer card command, the delivery address box, selling
// prices on lines and the credit check on new credit deliveries.
const TradeSide& SalesSide() {
    static const TradeSide side{
        .party = store::Party::Customer,
        .partyCaption = "客    户:",
        .partyCode = "aKHBH",
        .partyName = "aKHMC",
        .partyKey = "KHID",
        .settleKind = "XSLX",
        .settleKindCaption = "销售类型:",
        .settled = "YSJE",
        .term = "SKQX",
        .cashStamp = "现款销售",
        .settledStamp = "收款完毕",
        .historyTitle = "销售单收款过程",
        .historyKind = "销售收款过程",
        .amountCaption = "销售单金额:",
        .paidCaption = "已收金额:",
        .openCaption = "未收金额:",
        .settledLine = "aYSJE",
        .openLine = "aMSJE",
        .historyAction = "aSkgc",
        .historyCaption = "收款过程(&H)",
        .returnPick = "引用销售单(&Z)",
        .sells = true,
        // Deliveries warn of nothing; goods coming back may pass the upper limit.
        .goods = {"送 货 仓:", "收款方式:", "收款去向:", "", false},
        .returns = {"退 入 仓:", "付款方式:", "退款帐户:", "退入后", false},
        .settlements = {"", "收款方式:", "收款去向:", "", false},
        .settlement = {"收款类型:",
                       "收款金额:",
                       "销售单",
                       "收款期限",
                       "aSKQX",
                       "收款",
                       "已收",
                       "未收",
                       "结余款(含预收款):",
                       "自动收款(所有)",
                       "自动收款(当前销售单)",
                       "查看销售单(&H)",
                       {"可用总金额 = 收款金额 + 结余款(含预收款)", "收款后余额 = 可用总金额 - 收款总额（本次收款合计）"},
                       "可用总金额不能为零, 请输入'收款金额'或选择'使用结余额'!",
                       "收款金额没有付任何应收单据。（如果要进行预收收款，请选择'收款类型'为预收款）",
                       "本次收款总金额不应该大于可用总金额，请重新分配本次收款。",
                       "本次收款不应该大于销售单未收金额。",
                       "收款有结余，结余金额转入对应客户预收款中?"},
    };
    return side;
}

// The row's header table must be in the store catalogue. Every Kind() call searches the catalogue
// again, and a missing table raises std::logic_error rather than returning a null kind.
const store::DocumentKind& TradeDesc::Kind() const {
    const store::DocumentKind* kind = store::findDocumentKind(QString::fromLatin1(headerTable));
    if (!kind)
        throw std::logic_error(std::string("a trade document of no kind: ") + headerTable);
    return *kind;
}

// Orders have no role texts, so they get a null pointer. For them Boxes leaves the warehouse,
// method and account captions empty, and checkQuantity and checkPayment do nothing.
const TradeRoleTexts* TradeDesc::RoleTexts() const {
    switch (Kind().role) {
    case store::DocumentRole::Goods:
        return &side->goods;
    case store::DocumentRole::Return:
        return &side->returns;
    case store::DocumentRole::Settlement:
        return &side->settlements;
    default:
        return nullptr;
    }
}

// Only empty captions are filled, from the side or the role, so a box declared with its own
// caption keeps it. For example, CGSHZB's empty warehouse caption becomes "进货仓:" and XSTHZB's
// becomes "退 入 仓:".
QList<HeaderBox> TradeDesc::Boxes() const {
    QList<HeaderBox> resolved = boxes;
    const TradeRoleTexts* role = RoleTexts();
    for (HeaderBox& b : resolved) {
        // A caption is a C string, so a non-null first character means the box was given one.
        if (*b.caption)
            continue;
        switch (b.kind) {
        case BoxKind::Party:
            b.caption = side->partyCaption;
            break;
        case BoxKind::Warehouse:
            b.caption = role ? role->warehouse : "";
            break;
        case BoxKind::Method:
            b.caption = role ? role->method : "";
            break;
        case BoxKind::Account:
            b.caption = role ? role->account : "";
            break;
        default:
            break;
        }
    }
    return resolved;
}

namespace {

// The header boxes of each role, the same on both sides but for the side's
// partner, its cash-or-credit column with the term, and a delivery's address.
QList<HeaderBox> orderBoxes(const TradeSide& s) {
    // The partner box's empty caption is filled by TradeDesc::Boxes. ZT is the tick that
    // sZbDataChange and RefreshStamp read to show a stopped order.
    return {{"", s.partyCode, BoxKind::Party},
            {"交货日期:", "JHRQ"},
            {"交货地点:", "JHDD"},
            {"业 务 员:", "YWY", BoxKind::Salesman},
            {"订单中止执行", "ZT", BoxKind::Tick, 1, "中止执行"}};
}

QList<HeaderBox> goodsBoxes(const TradeSide& s) {
    // The partner, warehouse, method and account boxes start with empty captions that
    // TradeDesc::Boxes fills from the side and the goods role texts.
    QList<HeaderBox> boxes = {{"", s.partyCode, BoxKind::Party},
                              {"业 务 员:", "YWY", BoxKind::Salesman},
                              {"", "CKID", BoxKind::Warehouse},
                              {"发票类型:", "FPLX", BoxKind::Choice}};
    // Only deliveries get an address box, and it goes before the settle kind so the box order
    // stays the same on both sides apart from it.
    if (s.sells)
        boxes.append(HeaderBox{"送货地址:", "JHDD"});
    // The settle-kind choice is what paidInCash reads. The method, account and ticket boxes on one
    // hand, and the term box on the other, are switched by RefreshFieldStates according to it.
    boxes += QList<HeaderBox>{{s.settleKindCaption, s.settleKind, BoxKind::Choice},
                              {"", "SFKFSID", BoxKind::Method},
                              {"", "ZHID", BoxKind::Account},
                              {"票    号:", "PH"},
                              {"收款期限:", s.term, BoxKind::Days}};
    return boxes;
}

QList<HeaderBox> returnBoxes(const TradeSide& s) {
    // A return has no term box; its THLX choice plays the settle kind's part in paidInCash and
    // HeaderChoiceMade.
    return {{"", s.partyCode, BoxKind::Party},    {"业 务 员:", "YWY", BoxKind::Salesman},
            {"", "CKID", BoxKind::Warehouse},     {"退款类型:", "THLX", BoxKind::Choice},
            {"", "SFKFSID", BoxKind::Method},     {"", "ZHID", BoxKind::Account},
            {"票    号:", "PH"}};
}

QList<HeaderBox> settlementBoxes(const TradeSide& s) {
    // The amount is a typed Amount box here. The document constructor skips the lines' total for
    // settlements, and TfrmTradeList skips its JE column when a row has such a box.
    return {{"", s.partyCode, BoxKind::Party},
            {s.settlement.kindCaption, "FKLX", BoxKind::Choice},
            {s.settlement.amountCaption, "JE", BoxKind::Amount},
            {"", "SFKFSID", BoxKind::Method},
            {"", "ZHID", BoxKind::Account},
            {"票    号:", "PH"},
            {"使用结余款", "SYJY", BoxKind::Tick}};
}

} // namespace

// The side references are taken before the static list is built, and the rows keep their
// addresses. The rows run purchase then sales, each as order, goods, return and settlement. Each
// row gives the header table, side, boxes, the header-to-line field pairs (documents with a
// warehouse also pass CKID down), the header's must-fill fields and the two window factories.
const QList<TradeDesc>& TradeDescs() {
    const TradeSide& buy = PurchaseSide();
    const TradeSide& sell = SalesSide();
    static const QList<TradeDesc> descs = {
        {"CGDDZB", &buy, orderBoxes(buy), "ID,ZBID; RQ,RQ", "DJBH; RQ; AGYSBH", makeDocument<TfrmCgdd>,
         makeList<TfrmCgddzb>},
        {"CGSHZB", &buy, goodsBoxes(buy), "ID,ZBID; RQ,RQ; CKID,CKID", "DJBH; RQ; AGYSBH; CKID; ACGLX; AFPLX",
         makeDocument<TfrmCgsh>, makeList<TfrmCgshzb>},
        {"CGTHZB", &buy, returnBoxes(buy), "ID,ZBID; RQ,RQ; CKID,CKID", "DJBH; RQ; AGYSBH; CKID; ATHLX",
         makeDocument<TfrmCgth>, makeList<TfrmCgthzb>},
        {"CGFKZB", &buy, settlementBoxes(buy), "ID,ZBID; RQ,RQ", "DJBH; RQ; AFKLX; AGYSBH; SFKFSID; ZHID",
         makeDocument<TfrmCgfk>, makeList<TfrmCgfkzb>},
        {"XSDDZB", &sell, orderBoxes(sell), "ID,ZBID; RQ,RQ", "DJBH; RQ; AKHBH", makeDocument<TfrmXsdd>,
         makeList<TfrmXsddzb>},
        {"XSKDZB", &sell, goodsBoxes(sell), "ID,ZBID; RQ,RQ; CKID,CKID", "DJBH; RQ; AKHBH; CKID; AXSLX; AFPLX",
         makeDocument<TfrmXskd>, makeList<TfrmXskdzb>},
        {"XSTHZB", &sell, returnBoxes(sell), "ID,ZBID; RQ,RQ; CKID,CKID", "DJBH; RQ; AKHBH; CKID; ATHLX",
         makeDocument<TfrmXSth>, makeList<TfrmXsthzb>},
        {"XSSKZB", &sell, settlementBoxes(sell), "ID,ZBID; RQ,RQ", "DJBH; RQ; AFKLX; AKHBH; SFKFSID; ZHID",
         makeDocument<TfrmXssk>, makeList<TfrmXsskzb>},
    };
    return descs;
}

// The match ignores case, so "cgshzb" finds the CGSHZB row. Any table that is not a trade header
// raises std::logic_error.
const TradeDesc& TradeDescOf(const QString& headerTable) {
    for (const TradeDesc& d : TradeDescs()) {
        if (headerTable.compare(QLatin1String(d.headerTable), Qt::CaseInsensitive) == 0)
            return d;
    }
    throw std::logic_error("no trade document of table " + headerTable.toStdString());
}

// Every row gives three registrations: its list window, its document window and a viewer that
// opens a saved document from a report row. After the loop, the two settlement histories and the
// order deliveries are registered as viewers too.
void RegisterTradeWindows() {
    for (const TradeDesc& d : TradeDescs()) {
        // The lambdas keep the row's address in the static list, which lives as long as the
        // program, so it stays valid after this loop ends.
        const TradeDesc* desc = &d;
        RegisterWindow(d.Kind().listWindow, [desc](QWidget* parent) -> QWidget* { return desc->newList(parent); });
        // Opened by the lists; registered, the rights catalogue lists its actions.
        RegisterWindow(d.Kind().window,
                       [desc](QWidget* parent) -> QWidget* { return desc->newDocument(parent, {}); });
        // The viewer maps the kind's caption texts on report rows to this kind and reads the
        // header by id through the list query.
        const store::DocumentKind* kind = &d.Kind();
        RegisterDocumentViewer(DocumentViewer{
            .kinds = kind->captions,
            .headerDataSet = kind->headerDataSet(),
            .lineDataSet = kind->lineDataSet(),
            .headerQuery = [kind](qint64 id) { return DocumentQuery(TradeListQuery(*kind), id, true); },
            .window = [desc](qint64, const DocumentSources& sources, QWidget* parent) -> QDialog* {
                // The id is not used here; the viewer's sources already carry the data sets that
                // the document opens on.
                return desc->newDocument(parent, sources);
            },
            .message = kind->viewMessage,
        });
    }
    // The settlements of a goods document and the deliveries of an order, over its header.
    const QList<std::pair<const HistoryDesc*, QDialog* (*)(QWidget*, DocumentSources)>> histories = {
        {&SettlementHistoryOf(PurchaseSide()),
         [](QWidget* parent, DocumentSources sources) -> QDialog* { return new TfrmCgFkgc(parent, sources); }},
        {&SettlementHistoryOf(SalesSide()),
         [](QWidget* parent, DocumentSources sources) -> QDialog* { return new TfrmXsSkgc(parent, sources); }},
        {&OrderDeliveriesHistory(),
         [](QWidget* parent, DocumentSources sources) -> QDialog* { return new TfrmXsThgc(parent, sources); }},
    };
    // A history is viewed over the header of the document it belongs to (a goods document or an
    // order), while its lines come from the history's own data set.
    for (const auto& [history, make] : histories) {
        // The document kind is copied into a pointer so the header query can keep it after this
        // loop ends.
        const store::DocumentKind* document = history->document;
        RegisterDocumentViewer(DocumentViewer{
            .kinds = {history->kind},
            .headerDataSet = document->headerDataSet(),
            .lineDataSet = history->lineDataSet,
            .headerQuery = [document](qint64 id) { return DocumentQuery(TradeListQuery(*document), id, true); },
            .window = [make = make](qint64, const DocumentSources& sources, QWidget* parent) -> QDialog* {
                // Structured bindings cannot be captured directly before C++20, so make is copied
                // into the lambda under its own name.
                return make(parent, sources);
            },
            .message = history->message,
        });
    }
}

// ---- The document -----------------------------------------------------------------------

TfrmTradeDoc::TfrmTradeDoc(const TradeDesc& desc, QWidget* parent, DocumentSources sources)
    : TfrmComDj(sources.Or(desc.Kind()).header, sources.Or(desc.Kind()).lines, parent), desc_(desc) {
    // The kind comes from the catalogue, and the boxes come from desc.Boxes() so their empty
    // captions are already filled. The callback makes the partner's code and name pair.
    const store::DocumentKind& kind = desc.Kind();
    setObjectName(kind.window);
    setWindowTitle(kind.title);
    BuildHeader(kind, desc.Boxes(),
                [this](const HeaderBox& b, int row, int column) { return makePartyBox(b, row, column); });
    // A settlement's amount is typed; the others' is the lines' total.
    if (kind.role != store::DocumentRole::Settlement)
        AddTotal(QStringLiteral("总金额:"), QStringLiteral("edJE"), QStringLiteral("JE"));

    // The stamp takes Label1's top edge as its vertical position, over the header's right end.
    pnlZt = new TStamp(this, Label1);

    // Settlements get no goods columns; only the other roles have lines of goods.
    if (kind.role != store::DocumentRole::Settlement) {
        // The goods code is the only typed goods column. Its picker passes the cell's text to
        // PickGoods, and typing a code is handled in sMxDataChange.
        DBGrid1->AddColumn(EditGridColumn{.FieldName = QStringLiteral("aBH"),
                                          .Title = QStringLiteral("货品编号"),
                                          .Width = 90,
                                          .ReadOnly = false,
                                          .Picker = [this](const EditGridPick& pick) { PickGoods(pick.Text); }});
        auto column = [this](const QString& field, const QString& title, int width, bool readOnly) {
            DBGrid1->AddColumn(EditGridColumn{
                .FieldName = field, .Title = title, .Width = width, .ReadOnly = readOnly, .Picker = {}});
        };
        column(QStringLiteral("aPM"), QStringLiteral("品名规格"), 180, true);
        column(QStringLiteral("aDW"), QStringLiteral("单位"), 50, true);
        column(QStringLiteral("SL"), {}, 80, false);
        column(QStringLiteral("DJ"), {}, 80, false);
        column(QStringLiteral("NSL"), QStringLiteral("折扣"), 60, false);
        column(QStringLiteral("cJE"), {}, 100, true);
        // On an order, the taken quantity comes from later documents and is shown only;
        // RefreshStamp compares it with SL.
        if (kind.role == store::DocumentRole::Order)
            column(TakenColumn(kind),
                   kind.party == store::Party::Supplier ? QStringLiteral("已收货") : QStringLiteral("已提货"), 80,
                   true);
        // A goods line taken from an order shows that order's number, read-only.
        if (kind.role == store::DocumentRole::Goods)
            column(QStringLiteral("cDDBH"), {}, 100, true);
    }

    const TradeSide& side = *desc.side;
    // The customer card needs the KHID column, which only the selling side's header has.
    if (side.sells)
        aKhXx = AddCommand(QStringLiteral("aKhXx"), QStringLiteral("客户资料(&K)"), QKeySequence(Qt::CTRL | Qt::Key_K),
                           QStringLiteral("客户资料"), [this] { ShowPartnerCard(); });
    // An unsaved order has id 0, so the command then does nothing.
    if (kind.role == store::DocumentRole::Order && side.sells)
        aGc = AddCommand(QStringLiteral("aGc"), QStringLiteral("提货过程(&H)"), QKeySequence(Qt::CTRL | Qt::Key_H),
                         QStringLiteral("提货过程"), [this] {
                             if (const qint64 id = DocumentId())
                                 OpenOrderDeliveries(id);
                         });
    // Goods documents take lines from orders and can show their settlements. The settlement
    // command opens the side's history kind for this document's id, and its status text is the
    // caption without its "(&H)".
    if (kind.role == store::DocumentRole::Goods) {
        aXzdd = AddCommand(QStringLiteral("aXzdd"), QStringLiteral("选择订单(&Z)"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                           QStringLiteral("选择订单"), [this] { TakeLines(); });
        const QString history = text(side.historyCaption);
        aSettlements = AddCommand(QString::fromLatin1(side.historyAction), history, QKeySequence(Qt::CTRL | Qt::Key_H),
                                  QString(history).remove(QStringLiteral("(&H)")), [this] {
                                      if (const qint64 id = DocumentId())
                                          OpenDocument(text(desc_.side->historyKind), id);
                                  });
    }
    // A return takes its lines from the same side's goods documents (see TakeLines).
    if (kind.role == store::DocumentRole::Return) {
        const QString pick = text(side.returnPick);
        aShd = AddCommand(QStringLiteral("aShd"), pick, QKeySequence(Qt::CTRL | Qt::Key_Z),
                          QString(pick).remove(QStringLiteral("(&Z)")), [this] { TakeLines(); });
    }

    ZbToMxFields = QString::fromLatin1(desc.zbToMxFields);
    ZbMustFields = QString::fromLatin1(desc.zbMustFields);
    // The partner code column in upper case is the header field that has a lookup.
    ZbHelpFields = QString::fromLatin1(desc.side->partyCode).toUpper();
    // A line cannot be saved without a goods code; HH numbers the lines.
    MxMustFields = QStringLiteral("ABH");
    MxHelpFields = QStringLiteral("ABH");
    MxLineNoField = QStringLiteral("HH");
    AutoID = true;
    FitGridName = QStringLiteral("DBGrid1");
}

// The partner's code with its picker, the name beside it (shown only).
QWidget* TfrmTradeDoc::makePartyBox(const HeaderBox& b, int row, int column) {
    // The code box gets the F4/double-click picker, and the name box goes in the next grid column,
    // shown only. The code box is returned so BuildHeader places it as the box's widget.
    const TradeSide& side = *desc_.side;
    const QString field = QString::fromLatin1(b.field);
    QLineEdit* code = AddHeaderEdit(text(b.caption), QStringLiteral("ed") + field, field, row, column);
    SetHeaderLookup(code, [this, code] { PickPartner(code->text()); });
    // The code is looked up once typed, when the box is left, not at every key.
    connect(code, &QLineEdit::editingFinished, this, [this, code] {
        if (ZbDataSet().IsEditing() && !code->text().isEmpty() && code->text() != partnerFound_)
            partnerTyped(code->text());
    });
    code->setToolTip(QStringLiteral("按 F4 或双击选择"));
    const QString nameField = QString::fromLatin1(side.partyName);
    QLineEdit* name = AddHeaderEdit(QString(), QStringLiteral("ed") + nameField, nameField, row, column + 1);
    SetDisplayOnly(name);
    return code;
}

// Gives the stamp's visible text, empty while it is hidden.
QString TfrmTradeDoc::Stamp() const {
    return pnlZt->Text();
}

// The base FormShow runs first so the data sets are open before box states and the stamp are
// worked out from them.
void TfrmTradeDoc::FormShow() {
    TfrmComDj::FormShow();
    // A document only looked at takes nothing in.
    if (IsViewMode()) {
        // Only the commands that take lines in are disabled; the history and card commands stay
        // usable in view mode.
        for (QAction* a : EditingCommands()) {
            SetTag(a, 1);
            a->setEnabled(false);
        }
    }
    RefreshFieldStates();
    RefreshStamp();
}

void TfrmTradeDoc::IniRecord() {
    // A saved partner is not looked up again when its box is left.
    ClientDataSet& zb = ZbDataSet();
    // The saved partner code is recorded before the base opens the record, so leaving the box
    // unchanged triggers no lookup.
    partnerFound_ = zb.Active() && !zb.IsEmpty() ? zb[QString::fromLatin1(desc_.side->partyCode)].toString() : QString();
    // The lines' query is set to this document's id before the base IniRecord runs, so the lines
    // read are this document's.
    MxDataSet().CommandText = TradeLinesQuery(Kind(), DocumentId());
    TfrmComDj::IniRecord();
    ClientDataSet& mx = MxDataSet();
    // The labels are set after the base has opened the lines, because the fields exist only then,
    // and any that are missing are skipped.
    const std::pair<const char*, const char*> labels[] = {{"aBH", "货品编号"}, {"aPM", "品名规格"}, {"aDW", "单位"}};
    for (const auto& [name, label] : labels) {
        if (Field* f = mx.FindField(QString::fromLatin1(name)))
            f->DisplayLabel = QString::fromUtf8(label);
    }
    RefreshFieldStates();
    RefreshStamp();
}

// Moving to another header record changes cash or credit and the document's state, so the boxes
// and the stamp follow.
void TfrmTradeDoc::ZbAfterScroll(ClientDataSet& ds) {
    TfrmComDj::ZbAfterScroll(ds);
    RefreshFieldStates();
    RefreshStamp();
}

// The method combo may be missing or empty; only then does a new refund or settlement start with
// no method.
void TfrmTradeDoc::ZbOnNewRecord(ClientDataSet& ds) {
    TfrmComDj::ZbOnNewRecord(ds);
    // A refund or a settlement goes through the first payment method.
    if (Kind().role == store::DocumentRole::Return || Kind().role == store::DocumentRole::Settlement) {
        if (QComboBox* method = Combo(QStringLiteral("SFKFSID")); method && method->count() > 0)
            ds.FieldByName(QStringLiteral("SFKFSID")).SetValue(method->itemData(0));
    }
}

// A null field means the whole record changed, for example on scroll or cancel, so the box states
// and stamp are refreshed. Changes made while header lists are being filled, or outside editing,
// are ignored.
void TfrmTradeDoc::sZbDataChange(Field* field) {
    TfrmComDj::sZbDataChange(field);
    ClientDataSet& zb = ZbDataSet();
    if (!field) {
        RefreshFieldStates();
        RefreshStamp();
        return;
    }
    if (FillingHeaderLists() || !zb.IsEditing())
        return;
    const QString& name = field->FieldName();
    auto is = [&name](const QString& other) { return name.compare(other, Qt::CaseInsensitive) == 0; };
    if (is(QString::fromLatin1(desc_.side->partyCode))) {
        // Typed into its box: looked up when the box is left.
        const QWidget* box = Box(field->FieldName());
        if (!box || !box->hasFocus())
            partnerTyped(field->AsString());
    } else if (is(QStringLiteral("ZT"))) {
        RefreshStamp();
    } else if (is(QStringLiteral("JE"))) {
        updateOpenAmounts();
        RefreshStamp();
    }
}

// The kind of settlement decides which payment boxes take typing.
void TfrmTradeDoc::HeaderChoiceMade(const HeaderBox& box) {
    // Only the settle kind (or THLX on a return) matters here. On a goods document, cash clears
    // the term and anything else clears the method and account; on a return, only the non-cash
    // case clears them.
    ClientDataSet& zb = ZbDataSet();
    const QString column = QString::fromLatin1(box.field);
    if (column.compare(QString::fromLatin1(desc_.side->settleKind), Qt::CaseInsensitive) == 0 ||
        column.compare(QStringLiteral("THLX"), Qt::CaseInsensitive) == 0) {
        // For example, choosing 2 as CGLX on a purchase receipt makes paidInCash false, so SFKFSID
        // and ZHID are set to 0 and the term box takes typing.
        const bool cash = paidInCash();
        if (Kind().role == store::DocumentRole::Goods) {
            if (cash) {
                zb.SetIfDiffers(QString::fromLatin1(desc_.side->term), 0);
            } else {
                zb.SetIfDiffers(QStringLiteral("SFKFSID"), 0);
                zb.SetIfDiffers(QStringLiteral("ZHID"), 0);
            }
        } else if (!cash) {
            zb.SetIfDiffers(QStringLiteral("SFKFSID"), 0);
            zb.SetIfDiffers(QStringLiteral("ZHID"), 0);
        }
        updateOpenAmounts();
        RefreshFieldStates();
        RefreshStamp();
    }
}

// With no record, the document counts as cash. For goods and returns, any value of the choice
// other than 2 counts as cash, and orders and settlements never do.
bool TfrmTradeDoc::paidInCash() const {
    ClientDataSet& zb = ZbDataSet();
    if (!zb.Active() || zb.IsEmpty())
        return true;
    switch (Kind().role) {
    case store::DocumentRole::Goods:
        return zb[QString::fromLatin1(desc_.side->settleKind)].toInt() != 2;
    case store::DocumentRole::Return:
        return zb[QStringLiteral("THLX")].toInt() != 2;
    default:
        return false;
    }
}

// A receipt's paid and open amounts as its list shows them: a cash receipt
// is paid in full at once.
void TfrmTradeDoc::updateOpenAmounts() {
    // Only goods documents carry the list's paid and open columns; any other role, or a header
    // without these fields, is left unchanged.
    if (Kind().role != store::DocumentRole::Goods)
        return;
    ClientDataSet& zb = ZbDataSet();
    // The paid column is the settled field's name with "1" added, such as YFJE1. For example, a
    // credit receipt with JE 1000 and YFJE 300 gets YFJE1 300 and MFJE 700, while a cash one with
    // JE 1000 gets 1000 and 0.
    Field* paid = zb.FindField(QString::fromLatin1(desc_.side->settled) + QStringLiteral("1"));
    Field* open = zb.FindField(Kind().party == store::Party::Supplier ? QStringLiteral("MFJE") : QStringLiteral("MSJE"));
    if (!paid || !open)
        return;
    const double amount = zb[QStringLiteral("JE")].toDouble();
    const double settled = paidInCash() ? amount : zb[QString::fromLatin1(desc_.side->settled)].toDouble();
    zb.SetIfDiffers(paid->FieldName(), settled);
    zb.SetIfDiffers(open->FieldName(), RoundValue(amount - settled, 2));
}

// In view mode every box here is disabled. Otherwise cash enables the method, account and ticket
// boxes, and credit enables the term box; a return has no term box, so Box gives null for it.
void TfrmTradeDoc::RefreshFieldStates() {
    const store::DocumentRole role = Kind().role;
    if (role != store::DocumentRole::Goods && role != store::DocumentRole::Return)
        return;
    const bool cash = paidInCash();
    const bool view = IsViewMode();
    for (const char* name : {"SFKFSID", "ZHID", "PH"}) {
        if (QWidget* w = Box(QString::fromLatin1(name)))
            w->setEnabled(cash && !view);
    }
    if (QWidget* term = Box(QString::fromLatin1(desc_.side->term)))
        term->setEnabled(!cash && !view);
}

// The stamp is cleared unless a record is open and its role has a state to show.
void TfrmTradeDoc::RefreshStamp() {
    ClientDataSet& zb = ZbDataSet();
    QString stamp;
    QString colour;
    if (zb.Active() && !zb.IsEmpty()) {
        switch (Kind().role) {
        case store::DocumentRole::Order: {
            ClientDataSet& mx = MxDataSet();
            QList<OrderLineTaken> lines;
            // The taken quantities are read only from the lines of a saved order, so an unsaved
            // order passes an empty list to OrderStateOf.
            if (mx.Active() && DocumentId() != 0) {
                const Field* taken = mx.FindField(TakenColumn(Kind()));
                const Field* ordered = mx.FindField(QStringLiteral("SL"));
                // If either column is missing, the loop test fails at once and the list stays
                // empty.
                for (int row = 0; taken && ordered && row < mx.RecordCount(); ++row)
                    lines.append({ToFloat(mx.ValueAt(row, ordered->Index())), ToFloat(mx.ValueAt(row, taken->Index()))});
            }
            switch (OrderStateOf(zb[QStringLiteral("ZT")].toBool(), lines)) {
            case OrderState::Stopped:
                stamp = QStringLiteral("中止执行");
                colour = kRed;
                break;
            case OrderState::Done:
                stamp = QStringLiteral("执行完毕");
                colour = kGreen;
                break;
            case OrderState::Running:
                break;
            }
            break;
        }
        case store::DocumentRole::Goods: {
            // Both figures are rounded to cents so that small floating-point differences do not
            // hide a full settlement. For example, JE 500 and YSJE 500.004 both give 500.00, which
            // gets the settled stamp.
            const double amount = RoundValue(zb[QStringLiteral("JE")].toDouble(), 2);
            const double settled = RoundValue(zb[QString::fromLatin1(desc_.side->settled)].toDouble(), 2);
            // The cash stamp comes before the settled one. A credit document shows the settled
            // stamp only when it is saved, its amount is not zero and the settled figure reaches
            // it.
            if (paidInCash()) {
                stamp = text(desc_.side->cashStamp);
                colour = kBlue;
            } else if (amount != 0 && settled >= amount && DocumentId() != 0) {
                stamp = text(desc_.side->settledStamp);
                colour = kGreen;
            }
            break;
        }
        default:
            break;
        }
    }
    pnlZt->Show(stamp, colour);
}

// A known code sets the partner's key and name, records the code so the box does not look it up
// again, and calls the PartnerFound hook.
void TfrmTradeDoc::partnerTyped(const QString& code) {
    ClientDataSet& zb = ZbDataSet();
    const TradeSide& side = *desc_.side;
    if (code.isEmpty())
        return;
    if (const std::optional<TradePartner> partner = TradePartnerByCode(side.party, code)) {
        partnerFound_ = code;
        zb.SetIfDiffers(QString::fromLatin1(side.partyKey), partner->id);
        zb.SetIfDiffers(QString::fromLatin1(side.partyName), partner->name);
        PartnerFound(*partner);
        return;
    }
    // An unknown code: the picker, once the typed value is in (and once only,
    // though the box loses the focus to it).
    if (partnerAsked_)
        return;
    // The flag is raised before the picker is queued, because the dialog takes the focus and
    // editingFinished fires again. Queuing lets the typed value finish going in first, and the
    // flag drops once the modal picker returns.
    partnerAsked_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, code] {
            PickPartner(code);
            partnerAsked_ = false;
        },
        Qt::QueuedConnection);
}

// Only the commands this role created are returned: choosing an order on goods documents, or
// choosing a goods document on returns.
QList<QAction*> TfrmTradeDoc::EditingCommands() const {
    QList<QAction*> commands;
    for (QAction* a : {aXzdd, aShd}) {
        if (a)
            commands.append(a);
    }
    return commands;
}

// The picker is not opened on a read-only or closed header or in view mode, and the method then
// returns false. The dialog is pointed at the header's partner code, with BH as its source, and
// true means it was accepted.
bool TfrmTradeDoc::PickPartner(const QString& typed) {
    ClientDataSet& zb = ZbDataSet();
    if (IsViewMode() || zb.ReadOnly || !zb.Active())
        return false;
    std::unique_ptr<masterdata::TfrmPartnerHelp> help;
    if (desc_.side->party == store::Party::Supplier)
        help = std::make_unique<masterdata::TfrmGysHelp>(this);
    else
        help = std::make_unique<masterdata::TfrmKhHelp>(this);
    help->TargetDataSet = &zb;
    help->TargetFields = QString::fromLatin1(desc_.side->partyCode);
    help->SourceFields = QStringLiteral("BH");
    help->Edit1->setText(typed);
    return help->exec() == QDialog::Accepted;
}

// ---- Lines ----------------------------------------------------------------------------

void TfrmTradeDoc::MxOnNewRecord(ClientDataSet& ds) {
    // The base sets its own defaults first; the rate's initial value of 100 is put on top of them.
    TfrmComDj::MxOnNewRecord(ds);
    // A line counts in full until a discount or rate is typed: at 0 an order
    // or a return line would be worth nothing whatever its price.
    if (Field* rate = ds.FindField(QStringLiteral("NSL")))
        rate->SetInitialValue(100);
}

void TfrmTradeDoc::sMxDataChange(Field* field) {
    // The old value is taken before the base handler runs, so a quantity that did not change does
    // not warn again. A new line has no valid old value and is always checked.
    const QVariant before = field ? GetMxOldValue(*field) : QVariant();
    TfrmComDj::sMxDataChange(field);
    ClientDataSet& mx = MxDataSet();
    if (!field || !mx.IsEditing())
        return;
    const QString& name = field->FieldName();
    if (name.compare(QLatin1String("aBH"), Qt::CaseInsensitive) == 0) {
        // Clearing the code triggers no lookup, so the line keeps what it had.
        if (!field->AsString().isEmpty())
            goodsTyped(field->AsString());
    } else if (name.compare(QLatin1String("SL"), Qt::CaseInsensitive) == 0) {
        if (!before.isValid() || before.toDouble() != field->AsFloat())
            checkQuantity();
    }
}

void TfrmTradeDoc::goodsTyped(const QString& code) {
    ClientDataSet& mx = MxDataSet();
    // A known code fills the goods id, name and unit, and then the price according to the side; an
    // unknown one clears them and opens the goods picker with the text.
    if (const std::optional<StockGoods> goods = StockGoodsByCode(code)) {
        mx.SetIfDiffers(QStringLiteral("HPID"), goods->id);
        mx.SetIfDiffers(QStringLiteral("aPM"), goods->name);
        mx.SetIfDiffers(QStringLiteral("aDW"), goods->unit);
        if (desc_.side->sells) {
            // Sold at the first price kind's price, whatever was typed before;
            // goods leaving or coming back carry their cost.
            const qint64 priceKind = AppDefaults.PriceKindID ? AppDefaults.PriceKindID : FirstPriceKindId();
            mx.SetIfDiffers(QStringLiteral("DJ"), SellingPrice(goods->id, priceKind));
            // A CBDJ column is filled with the cost only when the line has one.
            if (mx.FindField(QStringLiteral("CBDJ")))
                mx.SetIfDiffers(QStringLiteral("CBDJ"), goods->cost);
        } else if (mx.FieldByName(QStringLiteral("DJ")).AsFloat() == 0) {
            // A price typed before the code is kept.
            mx.SetIfDiffers(QStringLiteral("DJ"), goods->purchasePrice);
        }
        // A new goods code may change the stock warning for the quantity already on the line.
        checkQuantity();
        return;
    }
    mx.SetIfDiffers(QStringLiteral("HPID"), 0);
    mx.SetIfDiffers(QStringLiteral("aPM"), QString());
    mx.SetIfDiffers(QStringLiteral("aDW"), QString());
    // The picker is queued so the cell edit that triggered it finishes first.
    QMetaObject::invokeMethod(this, [this, code] { PickGoods(code); }, Qt::QueuedConnection);
}

// The advisory warning of a quantity on a new line; the entry goes on.
void TfrmTradeDoc::checkQuantity() {
    // Orders have no role texts and some roles have an empty check text; both give no warning. For
    // example, a sales delivery gives none, and a sales return gives its check text with
    // goodsGoOut false.
    const TradeRoleTexts* role = desc_.RoleTexts();
    if (role && *role->checkVerb)
        WarnOfStockLimit(role->goodsGoOut, text(role->checkVerb));
}

double TfrmTradeDoc::lineAmount(double sl, double dj, double nsl) const {
    // The rate is a percentage. For example, SL 3, DJ 19.99 and NSL 90 give 3 × 19.99 × 0.9 =
    // 53.973, which becomes 53.97.
    return RoundValue(sl * dj * (nsl / 100), 2);
}

void TfrmTradeDoc::TotalField(QChar kind, Field* field) {
    // The three columns named are the ones whose change alters a line's amount, and lineAmount is
    // the formula KeepTotal applies to them.
    KeepTotal(kind, field, {QStringLiteral("SL"), QStringLiteral("DJ"), QStringLiteral("NSL")},
              [this](double sl, double dj, double nsl) { return lineAmount(sl, dj, nsl); });
}

// ---- Saving ---------------------------------------------------------------------------

void TfrmTradeDoc::ZbBeforePost(ClientDataSet& ds) {
    // The payment check runs before the base's checks. The credit question comes last, so it is
    // asked only when the base's checks have not thrown.
    checkPayment(ds);
    TfrmComDj::ZbBeforePost(ds);
    checkCredit(ds);
}

// A new delivery on credit that takes the customer past the credit limit is
// made only when the clerk says so. A saved one raised later is not asked.
void TfrmTradeDoc::checkCredit(ClientDataSet& header) {
    // The question applies only to a new delivery on credit; a cash sale, an edit of a saved one
    // or any other kind passes.
    if (!desc_.side->sells || Kind().role != store::DocumentRole::Goods || header.State() != DataSetState::Insert ||
        paidInCash())
        return;
    const CreditLimit credit = CustomerCredit(header[QString::fromLatin1(desc_.side->partyKey)].toLongLong());
    // A limit of 0 means the customer is not limited.
    if (credit.limit == 0)
        return;
    // For example, JE 2000, a balance of 9000 and a limit of 10000 give 11000 > 10000, so the
    // clerk is asked, and any answer but Yes throws EAbort and stops the post.
    const double owed = RoundValue(header[QStringLiteral("JE")].toDouble() + credit.balance, 2);
    if (owed <= RoundValue(credit.limit, 2))
        return;
    if (AppMessages().question(QStringLiteral("提醒你"),
                               QStringLiteral("客户欠款金额已经超过其信用额度, 是否续销售这批货品给该客户?"),
                               MessageButton::Yes | MessageButton::No) != MessageButton::Yes)
        throw EAbort();
}

void TfrmTradeDoc::ShowPartnerCard() {
    ClientDataSet& zb = ZbDataSet();
    // No record or no customer gives 0, and then no card opens.
    const qint64 customer = zb.Active() && !zb.IsEmpty() ? zb[QStringLiteral("KHID")].toLongLong() : 0;
    if (customer == 0)
        return;
    masterdata::TfrmKhXx card(customer, this);
    card.exec();
}

void OpenOrderDeliveries(qint64 orderId) {
    // The type text is the one OrderDeliveriesHistory registers as its kind, so this opens the
    // sales order's deliveries window on the order.
    OpenDocument(text(kOrderDeliveries), orderId);
}

// Money paid or refunded at once needs the method and the account it goes through.
void TfrmTradeDoc::checkPayment(ClientDataSet& header) {
    // Only cash goods documents and returns are checked; both the method and the account must be
    // non-zero. The warning names their captions without the trailing colon and puts the focus on
    // the method before the post is aborted.
    const TradeRoleTexts* role = desc_.RoleTexts();
    if (!role || !paidInCash())
        return;
    if (header[QStringLiteral("SFKFSID")].toLongLong() != 0 && header[QStringLiteral("ZHID")].toLongLong() != 0)
        return;
    AppMessages().warning(QStringLiteral("录入错误"), QStringLiteral("'%1'或'%2'未录入, 请继续录入!")
                                                          .arg(BareCaption(text(role->method)), BareCaption(text(role->account))));
    if (QWidget* method = Box(QStringLiteral("SFKFSID")))
        method->setFocus();
    throw EAbort();
}

// ---- Taking lines from earlier documents ------------------------------------------------

int TfrmTradeDoc::ExecPicker(TfrmDocumentPicker& picker) {
    // Runs the picker modally; TakeLines does not use its result.
    return picker.exec();
}

// Lines are taken only into an open, writable document with a header record, outside view mode.
void TfrmTradeDoc::TakeLines() {
    ClientDataSet& zb = ZbDataSet();
    ClientDataSet& mx = MxDataSet();
    if (IsViewMode() || mx.ReadOnly || !zb.Active() || zb.IsEmpty())
        return;
    // Goods documents take from the same side's orders and returns take from goods documents.
    const store::DocumentRole from =
        Kind().role == store::DocumentRole::Goods ? store::DocumentRole::Order : store::DocumentRole::Goods;
    const store::DocumentKind* source = store::findDocumentKind(Kind().party, from);
    if (!source)
        return;
    // A half-typed cell is committed first; if that fails, nothing is taken.
    if (!DBGrid1->CommitCell())
        return;
    TfrmDocumentPicker picker(*source, this);
    picker.TargetDataSet = &mx;
    const QDate date = zb[QStringLiteral("RQ")].toDate();
    // The picker opens on the 30 days up to the document's date (today when it has none), searched
    // by this document's partner name.
    picker.Offer(date.isValid() ? date : QDate::currentDate(), zb[QString::fromLatin1(desc_.side->partyName)].toString());
    ExecPicker(picker);
    // The document goes to the partner of the document the picker stood on.
    const QString code = picker.CurrentPartnerCode();
    // The header moves to the partner of the document the picker last stood on. Setting the code
    // while its box has no focus makes sZbDataChange look it up.
    if (!code.isEmpty() && code != zb[QString::fromLatin1(desc_.side->partyCode)].toString()) {
        if (zb.State() == DataSetState::Browse)
            zb.Edit();
        zb.FieldByName(QString::fromLatin1(desc_.side->partyCode)).SetValue(code);
    }
}

// The window name, title and search captions follow the source kind, and the buttons that would
// edit the source documents are hidden.
TfrmDocumentPicker::TfrmDocumentPicker(const store::DocumentKind& source, QWidget* parent)
    : TfrmComHelp(parent), source_(source) {
    const bool order = source.role == store::DocumentRole::Order;
    const QString party = store::partyTable(source.party);
    setObjectName(QStringLiteral("frm") + source.stem + QStringLiteral("Help"));
    setWindowTitle(order ? QStringLiteral("选择订单")
                         : source.party == store::Party::Supplier ? QStringLiteral("选择收货单")
                                                                  : QStringLiteral("选择销售单"));
    // The number and the partner's name search; the documents are not edited here.
    Label1->setText(order ? QStringLiteral("订单号") : QStringLiteral("单号"));
    SetSearchField(Edit1, QStringLiteral("DJBH"));
    Label2->setText(source.party == store::Party::Supplier ? QStringLiteral("供应商") : QStringLiteral("客户"));
    edPartner = Edit2;
    // The partner's name column of the source list is searched.
    SetSearchField(Edit2, QStringLiteral("%a") + party + QStringLiteral("MC"));
    for (QPushButton* b : {btnNew, btnModify, btnDel}) {
        SetTag(b, 1);
        b->hide();
    }
    auto* dateLabel = new QLabel(QStringLiteral("落单日期"), this);
    dtFrom = new QDateEdit(this);
    dtTo = new QDateEdit(this);
    for (QDateEdit* d : {dtFrom, dtTo}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        // Changing either date re-filters the list, but only once it is open, so setting the dates
        // in Offer before the list opens does not filter it.
        connect(d, &QDateEdit::dateChanged, this, [this] {
            if (LookupDataSet && LookupDataSet->Active())
                SetFilter();
        });
    }
    const int column = SearchLayout->columnCount();
    SearchLayout->addWidget(dateLabel, 0, column);
    SearchLayout->addWidget(dtFrom, 0, column + 1);
    SearchLayout->addWidget(new QLabel(QStringLiteral("至"), this), 0, column + 2);
    SearchLayout->addWidget(dtTo, 0, column + 3);

    DBGrid1->SetDataSource(&TData::Instance().Source(QStringLiteral("s") + source.stem + QStringLiteral("Help")));
    QList<ColumnDecl> columns = {{"DJBH", 110, order ? "订单号" : "单号"}, {"RQ", 80, "落单日期"}, {"JE", 90, "金额"}};
    if (order)
        columns.append({"JHRQ", 80, "交货日期"});
    else
        columns.append({source.party == store::Party::Supplier ? "aCGLX" : "aXSLX", 50, "类型"});
    // The declarations take these arrays' constData, so the arrays are kept as locals until
    // Columns has read them.
    const QByteArray code = (QStringLiteral("a") + party + QStringLiteral("BH")).toLatin1();
    const QByteArray name = (QStringLiteral("a") + party + QStringLiteral("MC")).toLatin1();
    if (!order)
        columns.append({code.constData(), 70, "编号"});
    columns.append({name.constData(), 150, source.party == store::Party::Supplier ? "供应商" : "客户"});
    Columns(columns);

    // The lines of the document the list stands on, read for this window alone.
    lines_ = std::make_unique<ClientDataSet>(objectName() + QStringLiteral("Lines"));
    lines_->SetRemoteServer(&TData::Instance().Cn());
    lines_->ProviderName = QStringLiteral("pTmp");
    lines_->CatalogueTables = {source.lineTable};
    lines_->ReadOnly = true;
    linesSource_ = std::make_unique<DataSource>(objectName() + QStringLiteral("LinesSource"));
    linesSource_->SetDataSet(lines_.get());
    DBGrid2 = new TDBGrid(QStringLiteral("DBGrid2"), this);
    DBGrid2->SetDataSource(linesSource_.get());
    QList<ColumnDecl> lineColumns = {{"aBH", 80, "货品编号"}, {"aPM", 160, "品名规格"}, {"aDW", 40, "单位"},
                                     {"SL", 70, "数量"},       {"DJ", 70, "单价"},       {"NSL", 50, "折扣"}};
    const QByteArray taken = TakenColumn(source).toLatin1();
    if (order)
        lineColumns.append({taken.constData(), 70, source.party == store::Party::Supplier ? "已收货" : "已提货"});
    DBGrid2->DeclareColumns(lineColumns);
    DBGrid2->setMaximumHeight(160);
    // Double-clicking a line acts like double-clicking the document in the list.
    connect(DBGrid2, &QTableView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    // Under the list, above the buttons.
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(box->indexOf(DBGrid1) + 1, DBGrid2);
    resize(760, 520);
}

TfrmDocumentPicker::~TfrmDocumentPicker() {
    // The grid is a child widget, which Qt deletes only after the members are gone, so it is
    // detached here before lines_ and linesSource_ are destroyed.
    DBGrid2->SetDataSource(nullptr);
}

void TfrmDocumentPicker::Offer(const QDate& documentDate, const QString& partnerName) {
    // The range covers the 30 days before the document date through the date itself.
    dtFrom->setDate(documentDate.addDays(-30));
    dtTo->setDate(documentDate);
    edPartner->setText(partnerName);
}

QString TfrmDocumentPicker::CurrentPartnerCode() const {
    // Once the list is closed or empty, the code saved by done is returned instead.
    if (!LookupDataSet || !LookupDataSet->Active() || LookupDataSet->IsEmpty())
        return partnerCode_;
    return (*LookupDataSet)[QStringLiteral("a") + store::partyTable(source_.party) + QStringLiteral("BH")].toString();
}

void TfrmDocumentPicker::done(int result) {
    // The code is read while the list is still on its record, before the base closes the dialog.
    partnerCode_ = CurrentPartnerCode();
    TfrmComHelp::done(result);
}

QString TfrmDocumentPicker::GetFilter() {
    // Both ends are included, with the dates written as yyyy-MM-dd between # marks.
    return QStringLiteral("RQ >= #%1# and RQ <= #%2#")
        .arg(dtFrom->date().toString(QStringLiteral("yyyy-MM-dd")), dtTo->date().toString(QStringLiteral("yyyy-MM-dd")));
}

void TfrmDocumentPicker::dsAfterScroll(ClientDataSet& ds) {
    TfrmComHelp::dsAfterScroll(ds);
    // The lines are closed on every move, so an empty or closed list shows no lines.
    lines_->Close();
    if (!ds.Active() || ds.IsEmpty())
        return;
    lines_->CommandText = TradeLinesQuery(source_, ds[QStringLiteral("ID")].toLongLong());
    lines_->Open();
    if (Field* rate = lines_->FindField(QStringLiteral("NSL")))
        rate->OnGetText = NSLGetText; // "100%", as the documents show it
}

// Each line taken is appended and filled as if typed (the goods code first,
// so the document's reaction fills name and unit), then gets the earlier
// document's quantity, price and rate; appending the next posts it.
void TfrmDocumentPicker::btnOkClick() {
    if (!btnOk->isEnabled())
        return;
    ClientDataSet* target = TargetDataSet;
    // Nothing is taken into a closed or read-only target, or when the list is empty; the dialog is
    // still accepted.
    if (target && target->Active() && !target->ReadOnly && LookupDataSet && !LookupDataSet->IsEmpty()) {
        // Only the lines of the document the list stands on are taken.
        for (const TakenLine& l : LinesToTake(source_, (*LookupDataSet)[QStringLiteral("ID")].toLongLong())) {
            target->Append();
            target->FieldByName(QStringLiteral("aBH")).SetValue(l.code);
            target->FieldByName(QStringLiteral("SL")).SetValue(l.quantity);
            target->FieldByName(QStringLiteral("DJ")).SetValue(l.price);
            target->FieldByName(QStringLiteral("NSL")).SetValue(l.rate);
            // A line that came from an order keeps that order's id in DDID.
            if (l.order != 0)
                target->FieldByName(QStringLiteral("DDID")).SetValue(l.order);
        }
        // Each Append posts the line before it, so only the last line needs an explicit post.
        if (target->State() != DataSetState::Browse)
            target->Post();
    }
    accept();
}

TfrmCgddHelp::TfrmCgddHelp(QWidget* parent)
    : TfrmDocumentPicker(*store::findDocumentKind(QStringLiteral("CGDDZB")), parent) {}

TfrmCgshHelp::TfrmCgshHelp(QWidget* parent)
    : TfrmDocumentPicker(*store::findDocumentKind(QStringLiteral("CGSHZB")), parent) {}

TfrmXsddHelp::TfrmXsddHelp(QWidget* parent)
    : TfrmDocumentPicker(*store::findDocumentKind(QStringLiteral("XSDDZB")), parent) {}

TfrmXskdHelp::TfrmXskdHelp(QWidget* parent)
    : TfrmDocumentPicker(*store::findDocumentKind(QStringLiteral("XSKDZB")), parent) {}

// ---- What later documents did to one document ------------------------------------------------

const HistoryDesc& SettlementHistoryOf(const TradeSide& side) {
    // Both histories are built once on the first call and the side's party picks one. The lines'
    // BCJE is summed as the share settled, and viewing a listed settlement uses the settlement
    // kind's message.
    static const auto make = [](const TradeSide& s) {
        const bool supplier = s.party == store::Party::Supplier;
        const QString settlement = supplier ? QStringLiteral("付款") : QStringLiteral("收款");
        return HistoryDesc{
            .window = supplier ? QStringLiteral("frmCgFkgc") : QStringLiteral("frmXsSkgc"),
            .title = text(s.historyTitle),
            .kind = text(s.historyKind),
            .document = store::findDocumentKind(s.party, store::DocumentRole::Goods),
            .lineDataSet = supplier ? QStringLiteral("CgFkgc") : QStringLiteral("XsSkgc"),
            .header = {{"单    号:", "DJBH"}, {"日    期:", "RQ"}, {s.partyCaption, s.partyName}},
            .columns = {{QStringLiteral("DJBH"), settlement + QStringLiteral("单号"), 120},
                        {QStringLiteral("RQ"), QStringLiteral("日期"), 90},
                        {QStringLiteral("ZJE"), settlement + QStringLiteral("单金额"), 110},
                        {QStringLiteral("BCJE"), QStringLiteral("本单") + settlement, 110}},
            .share = QStringLiteral("BCJE"),
            .figures = {text(s.amountCaption), text(s.paidCaption), text(s.openCaption)},
            .side = &s,
            .query = [](const store::DocumentKind& goods, qint64 id) { return SettlementHistoryQuery(goods, id); },
            .message = store::findDocumentKind(s.party, store::DocumentRole::Settlement)->viewMessage,
        };
    };
    static const HistoryDesc purchases = make(PurchaseSide());
    static const HistoryDesc sales = make(SalesSide());
    return side.party == store::Party::Supplier ? purchases : sales;
}

const HistoryDesc& OrderDeliveriesHistory() {
    // Built once on the first call. With no side, the deliveries window shows no stamp, and the JE
    // of its lines is summed as the amount delivered.
    static const HistoryDesc desc{
        .window = QStringLiteral("frmXsThgc"),
        .title = QStringLiteral("销售订单提货过程"),
        .kind = text(kOrderDeliveries),
        .document = store::findDocumentKind(store::Party::Customer, store::DocumentRole::Order),
        .lineDataSet = QStringLiteral("XsThgc"),
        .header = {{"订购单号:", "DJBH"}, {"日期:", "RQ"}, {"客户:", "aKHMC"}},
        .columns = {{QStringLiteral("RQ"), QStringLiteral("日期"), 90},
                    {QStringLiteral("DJBH"), QStringLiteral("单号"), 110},
                    {QStringLiteral("BH"), QStringLiteral("货品编号"), 90},
                    {QStringLiteral("PM"), QStringLiteral("品名规格"), 160},
                    {QStringLiteral("DW"), QStringLiteral("单位"), 50},
                    {QStringLiteral("SL"), QStringLiteral("数量"), 80},
                    {QStringLiteral("DJ"), QStringLiteral("单价"), 80},
                    {QStringLiteral("NSL"), QStringLiteral("折扣"), 60},
                    {QStringLiteral("JE"), QStringLiteral("金额"), 100}},
        .share = QStringLiteral("JE"),
        .figures = {QStringLiteral("订单金额:"), QStringLiteral("已提金额:"), QStringLiteral("未提金额:")},
        .side = nullptr,
        .query = [](const store::DocumentKind&, qint64 id) { return OrderDeliveriesQuery(id); },
        .message = QStringLiteral("要查看销售销售提货单，请在“销售提货”状态下查询"),
    };
    return desc;
}

namespace {

DocumentSources historySources(const HistoryDesc& desc, const DocumentSources& given) {
    // The given sources, or else the header of the document the history belongs to and the
    // history's own line data set.
    return given.Or(desc.document->headerDataSet(), desc.lineDataSet);
}

} // namespace

// The sources are worked out twice with the same result, once for the header and once for the
// lines.
TfrmDocumentHistory::TfrmDocumentHistory(const HistoryDesc& desc, QWidget* parent, DocumentSources sources)
    : TfrmComDj(historySources(desc, sources).header, historySources(desc, sources).lines, parent), desc_(desc) {
    setObjectName(desc.window);
    setWindowTitle(desc.title);
    int column = 0;
    // The header boxes run along row 0 and are display only.
    for (const auto& [caption, field] : desc.header) {
        const QString name = QString::fromLatin1(field);
        SetDisplayOnly(AddHeaderEdit(text(caption), QStringLiteral("ed") + name, name, 0, column++));
    }
    // What the later documents put on the document: worked out here, no field holds it.
    edAmount = AddFigure(desc.figures[0], QStringLiteral("edAmount"));
    edPaid = AddFigure(desc.figures[1], QStringLiteral("edPaid"));
    edOpen = AddFigure(desc.figures[2], QStringLiteral("edOpen"));
    pnlZt = new TStamp(this, Label1);
    // Every grid column is read-only; this window only shows lines.
    for (const HistoryColumn& c : desc.columns)
        DBGrid1->AddColumn(
            EditGridColumn{.FieldName = c.field, .Title = c.title, .Width = c.width, .ReadOnly = true, .Picker = {}});
}

QString TfrmDocumentHistory::Stamp() const {
    return pnlZt->Text();
}

void TfrmDocumentHistory::IniRecord() {
    ClientDataSet& zb = ZbDataSet();
    const qint64 id = DocumentId();
    // The lines' query is set before the base opens the record, so the lines belong to this
    // document.
    MxDataSet().CommandText = desc_.query(*desc_.document, id);
    TfrmComDj::IniRecord();
    ClientDataSet& mx = MxDataSet();
    if (Field* rate = mx.FindField(QStringLiteral("NSL")))
        rate->OnGetText = NSLGetText;
    double done = 0;
    // For example, JE 1000 with shares of 300 and 200 shows 1,000.00, 500.00 and 500.00.
    if (const Field* share = mx.FindField(desc_.share)) {
        for (int row = 0; row < mx.RecordCount(); ++row)
            done += ToFloat(mx.ValueAt(row, share->Index()));
    }
    done = RoundValue(done, 2);
    // An unsaved record (id 0) shows 0 as its amount.
    const double amount = id ? RoundValue(zb[QStringLiteral("JE")].toDouble(), 2) : 0;
    const QString pattern = QStringLiteral("#,0.00");
    edAmount->setText(FormatFloat(pattern, amount));
    edPaid->setText(FormatFloat(pattern, done));
    edOpen->setText(FormatFloat(pattern, RoundValue(amount - done, 2)));
    // A goods document paid in cash at once, or on credit and settled in full by the documents listed.
    QString stamp;
    QString colour;
    // Only settlement histories have a side and so a stamp. A settle kind of 1 gives the cash
    // stamp, and otherwise a non-zero amount matched exactly by the rounded sum gives the settled
    // one.
    if (const TradeSide* side = desc_.side) {
        if (id && zb[QString::fromLatin1(side->settleKind)].toInt() == 1) {
            stamp = text(side->cashStamp);
            colour = kBlue;
        } else if (id && amount != 0 && done == amount) {
            stamp = text(side->settledStamp);
            colour = kGreen;
        }
    }
    pnlZt->Show(stamp, colour);
}

// ---- The lists --------------------------------------------------------------------------

TfrmTradeList::TfrmTradeList(const TradeDesc& desc, QWidget* parent) : TfrmComDclbzb(parent), desc_(desc) {
    const store::DocumentKind& kind = desc.Kind();
    const TradeSide& side = *desc.side;
    setObjectName(kind.listWindow);
    SetCaption(kind.title + QStringLiteral("总表"));
    DBGrid1->SetDataSource(&TData::Instance().Source(QStringLiteral("s") + kind.headerDataSet()));
    const QString partner = BareCaption(text(side.partyCaption));
    DBGrid1->AddColumn(QStringLiteral("DJBH"), {}, 100);
    DBGrid1->AddColumn(QStringLiteral("RQ"), {}, 80);
    DBGrid1->AddColumn(QString::fromLatin1(side.partyCode), partner + QStringLiteral("编号"), 80);
    DBGrid1->AddColumn(QString::fromLatin1(side.partyName), partner + QStringLiteral("名称"), 160);
    // The header's boxes as the document captions them; what they refer to by name.
    AddHeaderBoxColumns(*DBGrid1, desc.Boxes());
    // The lines' total, unless the amount is one of the boxes (typed).
    if (!std::any_of(desc.boxes.begin(), desc.boxes.end(), [](const HeaderBox& b) { return b.kind == BoxKind::Amount; }))
        DBGrid1->AddColumn(QStringLiteral("JE"), QStringLiteral("总金额"), 90);
    if (kind.role == store::DocumentRole::Goods) {
        const QString settled = QString::fromLatin1(side.settled);
        const bool supplier = side.party == store::Party::Supplier;
        DBGrid1->AddColumn(settled + QStringLiteral("1"), supplier ? QStringLiteral("已付金额") : QStringLiteral("已收金额"), 90);
        DBGrid1->AddColumn(supplier ? QStringLiteral("MFJE") : QStringLiteral("MSJE"),
                           supplier ? QStringLiteral("未付金额") : QStringLiteral("未收金额"), 90);
    }
    DBGrid1->AddColumn(QStringLiteral("BZ"), {}, 160);
    DBGrid1->AddColumn(QStringLiteral("CZY"), {}, 70);

    DBGrid2->SetDataSource(&TData::Instance().Source(QStringLiteral("s") + kind.lineDataSet()));
    DBGrid2->AddColumn(QStringLiteral("HH"), QStringLiteral("行号"), 40);
    // A settlement's lines show the goods documents it pays, with their amounts and the share paid
    // this time.
    if (kind.role == store::DocumentRole::Settlement) {
        const SettlementTexts& t = side.settlement;
        const QString goods = text(t.goodsTitle);
        DBGrid2->AddColumn(QStringLiteral("aDDBH"), goods + QStringLiteral("号"), 120);
        DBGrid2->AddColumn(QString::fromLatin1(t.dateColumn), text(t.dateTitle), 90);
        DBGrid2->AddColumn(QStringLiteral("aDDJE"), goods + QStringLiteral("金额"), 110);
        DBGrid2->AddColumn(QString::fromLatin1(side.settledLine), text(t.paid) + QStringLiteral("金额"), 110);
        DBGrid2->AddColumn(QString::fromLatin1(side.openLine), text(t.open) + QStringLiteral("金额"), 110);
        DBGrid2->AddColumn(QStringLiteral("JE"), QStringLiteral("本次") + text(t.word), 110);
        // A settlement's amount is typed, not the lines' total: an allocation
        // deleted here moves its money to the partner's advance.
        LineAmountField = QStringLiteral("JE");
        // The deleted allocation is counted into JEB.
        HeaderTotalField = QStringLiteral("JEB");
        HeaderTotalDirection = 1;
    } else {
        DBGrid2->AddColumn(QStringLiteral("aBH"), QStringLiteral("货品编号"), 90);
        DBGrid2->AddColumn(QStringLiteral("aPM"), QStringLiteral("品名规格"), 180);
        DBGrid2->AddColumn(QStringLiteral("aDW"), QStringLiteral("单位"), 50);
        DBGrid2->AddColumn(QStringLiteral("SL"), {}, 80);
        DBGrid2->AddColumn(QStringLiteral("DJ"), {}, 80);
        DBGrid2->AddColumn(QStringLiteral("NSL"), QStringLiteral("折扣"), 60);
        DBGrid2->AddColumn(QStringLiteral("cJE"), {}, 100);
        if (kind.role == store::DocumentRole::Order)
            DBGrid2->AddColumn(TakenColumn(kind),
                               side.party == store::Party::Supplier ? QStringLiteral("已收货")
                                                                    : QStringLiteral("已提货"),
                               80);
        LineAmountField = QStringLiteral("cJE");
    }
    // A receipt paid by a payment stays while the payment names it.
    if (kind.role == store::DocumentRole::Goods) {
        const store::DocumentKind* settlement = store::findDocumentKind(kind.party, store::DocumentRole::Settlement);
        if (settlement) {
            ReferenceTables = settlement->lineTable;
            ReferenceConditions = QStringLiteral("DDID = [ID] and JE <> 0");
        }
    }
    resize(1000, 620);
}

QString TfrmTradeList::MasterQuery() const {
    return TradeListQuery(desc_.Kind());
}

QString TfrmTradeList::DetailQuery(qint64 headerId) const {
    return TradeLinesQuery(desc_.Kind(), headerId);
}

TfrmComDj* TfrmTradeList::CreateDocument() {
    // The new document opens over the data module's sources, with the list as its parent.
    return desc_.newDocument(this, {});
}

} // namespace sylvar::client
